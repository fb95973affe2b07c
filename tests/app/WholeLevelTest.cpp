// Whole levels played by the player bot through the real program, headless: both
// levels are won with the chain of play in the trace and its fixed gaps, and runs
// repeat byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;

struct Ran {
    int code = -1;
    std::string out;
};

// Runs webspinner with `args` in the repository root; stdout is kept.
Ran webspinner(const std::string& args) {
    const std::string cmd = std::string("cd '") + WS_SOURCE_DIR + "' && '" + WS_BINARY_DIR +
                            "/webspinner' " + args + " </dev/null";
    Ran r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<json> parseTrace(const std::string& text) {
    std::vector<json> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        out.push_back(json::parse(text.substr(pos, end - pos)));  // throws on a bad line
        pos = end + 1;
    }
    return out;
}

// FNV-1a, 64 bits: a fingerprint of a whole trace.
uint64_t fingerprint(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

double firstTime(const std::vector<json>& trace, const char* event, int id = -1) {
    for (const json& j : trace)
        if (j.value("event", "") == event && (id < 0 || j.value("id", -1) == id))
            return j["t"].get<double>();
    return -1;
}

struct LevelCase {
    int level;
    bool buys;  // coins enough lie on the bot's way for an upgrade in the nest panel
};

class BotWinsLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(BotWinsLevel, FromTheStartWithTheWholeChainInOrder) {
    const int level = GetParam().level;
    const Ran r =
        webspinner("--headless --bot --until win --trace - --level " + std::to_string(level));
    ASSERT_EQ(r.code, 0) << "level " << level << " was not won";
    const std::vector<json> trace = parseTrace(r.out);

    const double cocoon = firstTime(trace, "OnCocoonCompleted");
    const double sold = firstTime(trace, "OnDestroyBug");
    const double arrival = firstTime(trace, "OnUpgrade", 0);  // a slave spider at the nest
    const double over = firstTime(trace, "OnGameOver");
    const double shake = firstTime(trace, "OnShake");
    const double win = firstTime(trace, "OnWin");
    ASSERT_GE(cocoon, 0);
    EXPECT_LT(cocoon, sold);
    EXPECT_LT(sold, arrival);
    EXPECT_LT(arrival, over);
    EXPECT_EQ(shake, over);  // raised together at the end of the nest
    // The nest shakes 2.5 s before the queen walks out; the exit waits 2.5 s after
    // her entry: the win is at least 5 s after game over, and it is the last event.
    EXPECT_GE(win - over, 5.0 - kFrame);
    EXPECT_LT(win - over, 60.0);
    EXPECT_EQ(trace.back().value("event", ""), "OnWin");
    // A person takes 5 to 10 minutes; the bot must not take longer.
    EXPECT_LT(win, 600.0);

    int shakes = 0, salesGaps = 0, bought = 0;
    double lastSale = -1;
    int decisions = 0;
    for (const json& j : trace) {
        decisions += j.contains("bot");
        const std::string e = j.value("event", "");
        if (e == "OnUpgrade" && j["id"] != 0) ++bought;  // a buy in the nest panel
        if (e == "OnShake") {
            ++shakes;
            EXPECT_EQ(j["amplitude"], 5.0);
            EXPECT_EQ(j["seconds"], 3.0);
        }
        if (e == "OnDestroyBug") {
            // Cocoons of one sale go 500 ms apart (a frame's rounding either way).
            const double t = j["t"].get<double>();
            if (lastSale >= 0 && t - lastSale < 1.0) {
                EXPECT_NEAR(t - lastSale, 0.5, kFrame + 1e-6) << "sale at " << t;
                ++salesGaps;
            }
            lastSale = t;
        }
    }
    EXPECT_EQ(shakes, 1);
    EXPECT_GT(salesGaps, 3);
    EXPECT_GT(decisions, 5);
    if (GetParam().buys) {
        EXPECT_GT(bought, 0);
    }
    std::printf("level %d won at %.1f s of game time, %d bot decisions\n", level, win, decisions);
}

INSTANTIATE_TEST_SUITE_P(BothLevels, BotWinsLevel,
                         testing::Values(LevelCase{1, false}, LevelCase{2, true}),
                         [](const testing::TestParamInfo<LevelCase>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// Seeds whose prey came slowly or where the bot used to stall: 8 was not won within
// 600 s (it never left its first web), 10 and 12 were among the slowest.
class BotWinsSeed : public testing::TestWithParam<int> {};

TEST_P(BotWinsSeed, LevelTwoInBoundedTime) {
    const Ran r = webspinner("--headless --bot --level 2 --until win --trace - --seed " +
                             std::to_string(GetParam()));
    ASSERT_EQ(r.code, 0) << "seed " << GetParam() << " did not win level 2";
    const double win = firstTime(parseTrace(r.out), "OnWin");
    EXPECT_GT(win, 0.0);
    EXPECT_LT(win, 520.0);
    std::printf("seed %d won level 2 at %.1f s\n", GetParam(), win);
}

INSTANTIATE_TEST_SUITE_P(SlowSeeds, BotWinsSeed, testing::Values(8, 10, 12));

// After a win the bot presses the win panel's next button and plays the other level.
TEST(BotPlaysOn, NextButtonAfterTheWinLoadsTheOtherLevel) {
    // Seed 1 wins level 1 at 446.3 s (see BotWinsLevel): 34 s more see the next level
    // played, without a second whole level (this test runs under the sanitizers too).
    const Ran r = webspinner("--headless --bot --level 1 --seed 1 --until 480 --trace -");
    ASSERT_EQ(r.code, 0);
    const std::vector<json> trace = parseTrace(r.out);
    size_t i = 0;
    auto find = [&](auto&& pred) {
        while (i < trace.size() && !pred(trace[i])) ++i;
        return i < trace.size();
    };
    ASSERT_TRUE(find([](const json& j) { return j.value("event", "") == "OnWin"; }))
        << "no win by 480 s: if level 1 now takes longer, give this run more time";
    const double win = trace[i]["t"].get<double>();
    ASSERT_TRUE(find([](const json& j) { return j.value("bot", "") == "level won: next"; }));
    ASSERT_TRUE(find([](const json& j) { return j.value("scene", -1) == 2; }));
    // The panel is looked at for a moment, then tapped.
    EXPECT_GT(trace[i]["t"].get<double>() - win, 1.0);
    EXPECT_LT(trace[i]["t"].get<double>() - win, 5.0);
    ASSERT_TRUE(find([](const json& j) { return j.value("bot", "") == "level 2: play"; }));
    // ...and a web of level 2 built and at work.
    EXPECT_TRUE(find([](const json& j) { return j.value("event", "") == "OnCocoonProgress"; }));
}

// The same seed and the same input give the same trace, byte for byte: for the
// bot and for an input script. The fingerprint of a fixed bot run is kept here; it
// changes only when the game deliberately changes (say so in the commit).
TEST(Determinism, SameSeedAndInputGiveTheSameTrace) {
    const std::string botRun = "--headless --bot --level 1 --until 60 --seed 7 --trace -";
    const Ran a = webspinner(botRun), b = webspinner(botRun);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    ASSERT_GT(a.out.size(), 1000u);
    EXPECT_TRUE(a.out == b.out) << "two bot runs differ";
    EXPECT_NE(a.out.find("\"bot\":"), std::string::npos);
    EXPECT_NE(a.out.find("OnCocoonCompleted"), std::string::npos);

    const std::string scriptRun =
        "--headless --level 1 --script tests/fixtures/first_web.txt --until 20 --trace -";
    const Ran c = webspinner(scriptRun), d = webspinner(scriptRun);
    ASSERT_EQ(c.code, 0);
    EXPECT_TRUE(c.out == d.out) << "two script runs differ";
}

TEST(Determinism, GoldenFingerprintOfAFixedBotRun) {
    const Ran r = webspinner("--headless --bot --level 1 --until 60 --seed 1 --trace -");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(fingerprint(r.out), 0x131672a46fc64eeaull)
        << "the bot's 60 s on level 1 changed: if the game changed on purpose, put " << std::hex
        << fingerprint(r.out) << " here and say so in the commit";
}

// The prey of a level at 15 s: kind and position, from a scene snapshot.
std::vector<std::string> preyAt15(uint64_t seed) {
    const std::string file = testing::TempDir() + "prey-seed-" + std::to_string(seed) + ".json";
    const Ran r = webspinner("--headless --level 1 --until 16 --at 15 --snapshot '" + file +
                             "' --seed " + std::to_string(seed));
    std::vector<std::string> prey;
    if (r.code != 0) return prey;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return prey;
    std::string text;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::remove(file.c_str());
    const json snap = json::parse(text);
    for (const json& o : snap["objects"])
        for (const json& c : o["components"]) {
            const std::string type = c["type"];
            if (type == "fly" || type == "ladybug" || type == "cricket") {
                char at[64];
                std::snprintf(at, sizeof at, " %.2f %.2f", o["position"][0].get<double>(),
                              o["position"][2].get<double>());
                prey.push_back(type + at);
            }
        }
    return prey;
}

TEST(Determinism, DifferentSeedsGiveDifferentWaves) {
    const std::vector<std::string> one = preyAt15(1), again = preyAt15(1), two = preyAt15(2);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(one, again);
    EXPECT_NE(one, two);
}

}  // namespace
