/*
 * Tests the spline class against reference curves from a JSON file and against geometric rules
 * that hold for any curve. With four or more points the curve runs from the second to the
 * next-to-last point, and the outer two just shape its ends; with fewer it is a straight line
 * through all of them. Positions are asked for by distance or by fraction of the length, so even
 * movement, tangents and behaviour past the ends can each be checked with simple sums.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/tween/Spline.h"

namespace {

using eng::Spline;
using eng::Vec3;

Vec3 vec(const nlohmann::json& j) {
    return Vec3(j.at(0), j.at(1), j.at(2));
}

// Compares one axis at a time, so a failure shows which coordinate is off; the text tells which
// case or sample it belongs to.
void expectNear(Vec3 a, Vec3 b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(Spline, MatchesTheReferenceCurves) {
    const std::string path =
        std::string(WS_SOURCE_DIR) + "/tests/fixtures/reference/catmull_rom.json";
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot open " << path;
    const auto doc = nlohmann::json::parse(in);
    // Guards against a file with few or no cases, for which the loop below would pass without
    // testing much.
    ASSERT_GE(doc.at("cases").size(), 4u);
    int n = 0;
    for (const auto& c : doc.at("cases")) {
        std::vector<Vec3> points;
        for (const auto& p : c.at("points")) points.push_back(vec(p));
        const Spline s(points);
        const std::string name = "case " + std::to_string(n++);
        EXPECT_NEAR(s.length(), c.at("length").get<float>(), 2e-4f) << name;
        // The ends are the second and next-to-last points, exactly.
        EXPECT_EQ(s.start(), vec(c.at("start"))) << name;
        EXPECT_EQ(s.end(), vec(c.at("end"))) << name;
        // Half of the length, which on an uneven curve is not the same place as the middle of the
        // point list.
        expectNear(s.pointAtFraction(0.5f), vec(c.at("pointAtHalfLength")), 5e-4f, name);
        // Duration is length divided by speed: a curve of length 5 at speed 10 takes 0.5 s.
        EXPECT_NEAR(s.length() / 10.0f, c.at("durationAtSpeed10").get<float>(), 1e-4f) << name;
    }
}

TEST(Spline, EqualFractionsCoverEqualArcLengths) {
    // The points are unevenly spaced on purpose: a curve walked by its raw parameter would take
    // longer steps between distant points and fail the check on each step. The walk goes from (1,
    // 0, 0) to (9, 0, 6).
    const Spline s({{0, 0, 0}, {1, 0, 0}, {3, 4, 1}, {6, 4, 5}, {9, 0, 6}, {10, 0, 6}});
    constexpr int kSteps = 200;
    const float chord = s.length() / kSteps;
    float walked = 0;
    Vec3 prev = s.start();
    for (int i = 1; i <= kSteps; ++i) {
        // The cast matters: i / kSteps in integers would be 0 until the last step.
        const Vec3 p = s.pointAtFraction(float(i) / kSteps);
        const float d = glm::length(p - prev);
        // Fine steps: every chord is nearly the same length.
        EXPECT_NEAR(d, chord, chord * 0.01f) << "step " << i;
        walked += d;
        prev = p;
    }
    // Straight chords cut the bends, so their sum may fall slightly short of the true length; with
    // 200 steps the gap has to stay within a ten-thousandth.
    EXPECT_NEAR(walked, s.length(), s.length() * 1e-4f);
}

TEST(Spline, TangentFollowsTheCurveAndOvershootContinuesAlongIt) {
    const Spline s({{-2, 0, 0}, {0, 0, 0}, {4, 3, 0}, {6, 3, 0}});
    const Vec3 t0 = s.tangentAtDistance(0.0f);
    EXPECT_NEAR(glm::length(t0), 1.0f, 1e-5f);
    // The ends head along the outer points' directions: (4, 3) - (-2, 0) at the start.
    expectNear(t0, glm::normalize(Vec3(6, 3, 0)), 1e-5f, "start tangent");
    // A distance below 0 goes straight back along the start tangent. As the tangent has length 1,
    // a distance of -1 lies exactly one unit before the start.
    expectNear(s.pointAtDistance(-1.0f), s.start() - t0, 1e-5f, "before the start");
    const Vec3 t1 = s.tangentAtFraction(1.0f);
    // The same rule at the other end: half a unit past the length is the end point plus half the
    // end tangent.
    expectNear(s.pointAtFraction(1.0f) + t1 * 0.5f, s.pointAtDistance(s.length() + 0.5f), 1e-5f,
               "past the end");
    // Along the middle the tangent matches the direction between close points.
    const float mid = s.length() * 0.4f;
    // The direction between points 0.01 before and after the place approximates the tangent there,
    // hence the looser tolerance of 1e-3.
    const Vec3 chord =
        glm::normalize(s.pointAtDistance(mid + 0.01f) - s.pointAtDistance(mid - 0.01f));
    expectNear(s.tangentAtDistance(mid), chord, 1e-3f, "middle tangent");
}

TEST(Spline, FewerThanFourPointsGiveAStraightPolyline) {
    struct Case {
        std::vector<Vec3> points;
        float length;
        Vec3 start, end, half;
    };
    // No points give the origin and one point gives itself, both with length 0. Three points form
    // a polyline of 3 + 3 = 6, whose half way mark at distance 3 is the corner (3, 0, 0). The two
    // equal points check that a length of 0 is not divided by.
    const std::vector<Case> cases = {
        {{}, 0.0f, Vec3(0), Vec3(0), Vec3(0)},
        {{{1, 2, 3}}, 0.0f, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
        {{{0, 0, 0}, {0, 0, 4}}, 4.0f, {0, 0, 0}, {0, 0, 4}, {0, 0, 2}},
        {{{0, 0, 0}, {3, 0, 0}, {3, 0, 3}}, 6.0f, {0, 0, 0}, {3, 0, 3}, {3, 0, 0}},
        {{{1, 1, 1}, {1, 1, 1}}, 0.0f, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Spline s(c.points);
        const std::string name = "case " + std::to_string(i);
        EXPECT_FALSE(s.isCurve()) << name;
        EXPECT_FLOAT_EQ(s.length(), c.length) << name;
        expectNear(s.start(), c.start, 1e-6f, name);
        expectNear(s.end(), c.end, 1e-6f, name);
        expectNear(s.pointAtFraction(0.5f), c.half, 1e-5f, name);
        // Never a crash or a NaN, whatever is asked.
        for (float d : {-1.0f, 0.0f, 0.3f, 100.0f, std::nanf("")}) {
            const Vec3 p = s.pointAtDistance(d);
            const Vec3 t = s.tangentAtDistance(d);
            EXPECT_FALSE(glm::any(glm::isnan(p)) || glm::any(glm::isnan(t))) << name << " d=" << d;
        }
    }
    // A degenerate curve (all points equal) has no length and no direction.
    const Spline still({{2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(still.length(), 0.0f);
    EXPECT_EQ(still.pointAtFraction(0.7f), Vec3(2, 0, 0));
    EXPECT_EQ(still.tangentAtFraction(0.7f), Vec3(0));
}

}  // namespace
