/*
 * Checks the easing functions in four ways: against a reference table read from a CSV file, at and
 * beyond the ends of the unit range, by the shape of the two springy curves, and by the uniqueness
 * of their names and values. The table's header names the curves, and easeNamed() turns those
 * names into enum values through the same EnumNames list that the other tests walk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tween/Easing.h"

namespace {

using eng::Ease;

Ease easeNamed(const std::string& name) {
    for (auto& [n, e] : eng::EnumNames<Ease>::get())
        if (name == n) return e;
    // ADD_FAILURE marks the test as failed but lets it go on, and unlike ASSERT it is allowed in a
    // function that returns a value. The Linear below just gives the caller something valid.
    ADD_FAILURE() << "no easing named " << name;
    return Ease::Linear;
}

// Plain split at commas, without quoting. "a,,b" gives three cells, the middle one empty, while an
// empty cell after a last comma is dropped: "a,b," gives two.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) out.push_back(cell);
    return out;
}

TEST(Easing, MatchesTheReferenceTable) {
    const std::string path = std::string(WS_SOURCE_DIR) + "/tests/fixtures/reference/easing.csv";
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot open " << path;
    std::string line;
    std::vector<Ease> columns;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto cells = splitCsv(line);
        // An empty column list means the header has not been read yet, so the first line that is
        // neither blank nor a comment is taken as the header.
        if (columns.empty()) {
            ASSERT_EQ(cells.at(0), "t");
            for (size_t c = 1; c < cells.size(); ++c) columns.push_back(easeNamed(cells[c]));
            continue;
        }
        // Stops at a row of the wrong width, since a short one would make cells[c + 1] below read
        // past the end.
        ASSERT_EQ(cells.size(), columns.size() + 1) << line;
        const float t = std::stof(cells[0]);
        for (size_t c = 0; c < columns.size(); ++c)
            EXPECT_NEAR(eng::ease(columns[c], t), std::stod(cells[c + 1]), 1e-6)
                << "t=" << t << " column " << c + 1;
        ++rows;
    }
    // Without these two counts an empty or cut-off table would pass, because the loop would have
    // compared little or nothing.
    EXPECT_EQ(columns.size(), 10u);
    EXPECT_EQ(rows, 21);
}

TEST(Easing, ProgressOutsideTheUnitRangeIsClamped) {
    for (auto& [name, e] : eng::EnumNames<Ease>::get()) {
        // Equality is exact: progress of -0.5 must give the very value of 0, also for curves that
        // leave the 0 to 1 range on the way.
        EXPECT_EQ(eng::ease(e, -0.5f), eng::ease(e, 0.0f)) << name;
        EXPECT_EQ(eng::ease(e, 7.0f), eng::ease(e, 1.0f)) << name;
    }
}

TEST(Easing, SpringyCurvesPulseAndSettleBackAtTheStart) {
    struct Case {
        Ease e;
        float crestT;
        float minBelow;  // how far the first back-swing goes
    };
    for (const Case& c : {Case{Ease::Punch, 0.1f, -0.6f}, Case{Ease::Shake, 1.0f / 14.0f, -0.9f}}) {
        EXPECT_TRUE(eng::endsAtStart(c.e));
        EXPECT_EQ(eng::ease(c.e, 0.0f), 0.0f);
        EXPECT_EQ(eng::ease(c.e, 1.0f), 0.0f);
        // The crest is where the curve touches its target, a tenth of the way for Punch and a
        // fourteenth for Shake.
        EXPECT_NEAR(eng::ease(c.e, c.crestT), 1.0f, 1e-6);
        float lo = 0, hi = 0;
        for (int i = 0; i <= 1000; ++i) {
            const float v = eng::ease(c.e, i / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_LE(hi, 1.0f + 1e-6f);
        EXPECT_LT(lo, c.minBelow);
        EXPECT_GE(lo, -1.0f);
        // It has settled well before the end.
        EXPECT_LT(std::abs(eng::ease(c.e, 0.97f)), 0.01f);
    }
    // OutBack also overshoots, but it ends on the target, so it must not be treated like the two
    // above.
    EXPECT_FALSE(eng::endsAtStart(Ease::OutBack));
}

TEST(Easing, EveryCurveHasAUniqueSceneFileName) {
    std::set<std::string> names;
    std::set<int> values;
    for (auto& [n, e] : eng::EnumNames<Ease>::get()) {
        names.insert(n);
        values.insert(int(e));
    }
    // Sets drop duplicates, so a repeated name or two names for one value would leave fewer than
    // 12 entries.
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(values.size(), 12u);
    EXPECT_EQ(easeNamed("inOutBack"), Ease::InOutBack);
    EXPECT_EQ(easeNamed("shake"), Ease::Shake);
}

}  // namespace
