#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/analytics/Analytics.h"
#include "engine/core/Engine.h"
#include "game/core/Splash.h"

namespace {

using eng::analytics::CoreService;
using eng::analytics::LogLevel;
using eng::analytics::ReportingService;

constexpr float kFrame = 1.0f / 60.0f;

// Scene 0 holds a Splash; the levels are empty.
struct Launch {
    eng::Engine engine;
    std::vector<std::pair<int, uint64_t>> loads;  // build index, frame
    std::vector<double> loadTimes;
    Launch() {
        engine.setSceneFactory([](eng::Engine& e, int index) {
            auto s = std::make_unique<eng::Scene>(e, index, "scene" + std::to_string(index));
            if (index == 0) s->create("Splash").add<game::Splash>();
            return s;
        });
        engine.onSceneLoaded.push_back([this](eng::Scene& s) {
            loads.emplace_back(s.buildIndex(), engine.time().frameCount);
            loadTimes.push_back(engine.time().time);
        });
        engine.loadSceneNow(0);
    }
};

// Every string the two services show.
std::vector<std::string> exposed(eng::Engine& e) {
    auto& core = e.service<CoreService>();
    auto& rep = e.service<ReportingService>();
    std::vector<std::string> out{core.describe(), rep.describe(), rep.maskedKey(), rep.lastError()};
    out.insert(out.end(), core.log().begin(), core.log().end());
    out.insert(out.end(), rep.log().begin(), rep.log().end());
    return out;
}

// The build's key, from the CMake cache of this build.
std::string buildKey() {
    std::ifstream cache(std::string(WS_BINARY_DIR) + "/CMakeCache.txt");
    std::string line;
    const std::string prefix = "WS_ANALYTICS_KEY:STRING=";
    while (std::getline(cache, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return {};
}

}  // namespace

TEST(Splash, LoadsTheFirstLevelOneSecondAfterItsFirstFrame) {
    // The pause does not depend on what the services say: the same with services that
    // were already running, and with a reporting service that refused a key.
    enum class Before { nothing, started, refused };
    for (Before before : {Before::nothing, Before::started, Before::refused}) {
        SCOPED_TRACE(int(before));
        Launch l;
        auto& rep = l.engine.service<ReportingService>();
        if (before == Before::started) {
            l.engine.service<CoreService>().initialize();
            rep.start("ZZZZ9999ZZZZ9999ZZZZ");
        }
        if (before == Before::refused) rep.start("not a key");
        l.engine.runFrames(200, kFrame);
        // First frame at frame 1 (t = 1/60); the wait ends on the first frame at which a
        // second has passed, frame 61; the load happens at the end of that frame.
        ASSERT_EQ(l.loads.size(), 2u);  // scene 0, then scene 1 only once
        EXPECT_EQ(l.loads[1], (std::pair<int, uint64_t>{1, 61}));
        EXPECT_NEAR(l.loadTimes[1], 61.0 / 60.0, 1e-5);
    }
}

TEST(Splash, StartsBothServicesOncePerLaunch) {
    Launch l;
    auto& core = l.engine.service<CoreService>();
    auto& rep = l.engine.service<ReportingService>();
    EXPECT_FALSE(core.started());
    l.engine.frame(kFrame);
    EXPECT_TRUE(core.started());
    EXPECT_TRUE(rep.started()) << rep.lastError();
    EXPECT_TRUE(rep.crashReporting());
    EXPECT_TRUE(rep.logging());
    EXPECT_EQ(rep.logLevel(), LogLevel::Verbose);
    EXPECT_TRUE(rep.pushMessaging());

    l.engine.runFrames(70, kFrame);
    l.engine.loadSceneNow(0);  // the start-up scene a second time
    l.engine.runFrames(70, kFrame);
    EXPECT_EQ(l.engine.activeSceneIndex(), 1);
    EXPECT_EQ(core.startCount(), 1);
    EXPECT_EQ(rep.startCount(), 1);
}

TEST(Splash, TheKeyNeverShows) {
    Launch l;
    l.engine.frame(kFrame);
    auto& rep = l.engine.service<ReportingService>();
    ASSERT_TRUE(rep.started());
    EXPECT_TRUE(std::regex_match(rep.maskedKey(), std::regex("[A-Z0-9]{4}\\*{16}")));
    const std::string key = buildKey();
    const std::regex keyLike("[A-Z0-9]{20}");
    for (const std::string& s : exposed(l.engine)) {
        if (!key.empty()) {
            EXPECT_EQ(s.find(key), std::string::npos) << s;
        }
        EXPECT_FALSE(std::regex_search(s, keyLike)) << s;
    }
}

TEST(ReportingService, StartsOnlyWithAWellFormedKey) {
    struct Case {
        std::string key;
        bool starts;
    };
    const std::vector<Case> cases = {
        {"ABCDEFGHIJ0123456789", true},   {"0123456789ABCDEFGHIJ", true}, {"", false},
        {"ABCDEFGHIJ012345678", false},    // 19
        {"ABCDEFGHIJ0123456789A", false},  // 21
        {"abcdefghij0123456789", false},   // lower case
        {"ABCDEFGHIJ-123456789", false},   // a symbol
        {"ABCDEFGHIJ 123456789", false},   // a space
        {std::string(20, '\0'), false},
    };
    for (const auto& c : cases) {
        eng::Engine e;
        auto& rep = e.service<ReportingService>();
        rep.setLogging(true);
        rep.setLogLevel(LogLevel::Verbose);
        rep.start(c.key);
        EXPECT_EQ(rep.started(), c.starts) << c.key;
        EXPECT_EQ(rep.lastError().empty(), c.starts) << c.key;
        if (c.key.size() > 4) {
            for (const std::string& s : exposed(e))
                EXPECT_EQ(s.find(c.key), std::string::npos) << s;
        }
        // A later good key still starts a service that refused a bad one.
        rep.start("ZZZZ9999ZZZZ9999ZZZZ");
        EXPECT_TRUE(rep.started());
        EXPECT_EQ(rep.maskedKey(),
                  c.starts ? ReportingService::mask(c.key) : "ZZZZ****************");
    }
}
