// A scripted drag through the whole program: the trace shows the stick's events.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the program in a shell, keeps the trace lines that name an event, and checks one scripted
// drag against them. runTrace turns a command line into a TraceRun holding the exit code and the
// events in output order; the test splits those by event name and then compares a second run with
// the first.
struct TraceRun {
    int code = -1;
    std::vector<nlohmann::json> events;  // trace lines naming an event
};

TraceRun runTrace(const std::string& args) {
    // The process id keeps test processes running side by side from sharing a file; runs within
    // one process reuse the name in turn.
    const fs::path out =
        fs::temp_directory_path() / ("ws-player-trace-" + std::to_string(::getpid()));
    const std::string cmd = std::string("cd '") + WS_SOURCE_DIR + "' && '" + WS_BINARY_DIR +
                            "/webspinner' " + args + " >'" + out.string() +
                            "' 2>/dev/null </dev/null";
    const int status = std::system(cmd.c_str());
    TraceRun r;
    // A run ended by a signal has no exit code and stays at -1, so a check for 0 fails.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a line that is not JSON comes back discarded and is skipped.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.contains("event")) r.events.push_back(j);
    }
    fs::remove(out);
    return r;
}

TEST(PlayerTrace, ScriptedDragRightShowsMovesThenOneStop) {
    const TraceRun r =
        runTrace("--headless --level 1 --script tests/fixtures/drag_right.txt --trace -");
    ASSERT_EQ(r.code, 0);
    std::vector<nlohmann::json> moves, stops;
    for (const auto& e : r.events) {
        // Indexing a const json needs the key to exist; runTrace kept only lines that have
        // "event".
        if (e["event"] == "OnMove") moves.push_back(e);
        if (e["event"] == "OnStopMove") stops.push_back(e);
    }
    // One OnMove per drag movement (three in the script), all to the right.
    ASSERT_EQ(moves.size(), 3u);
    for (const auto& m : moves) {
        EXPECT_NEAR(m["dir"][0].get<double>(), 1.0, 1e-6);
        EXPECT_NEAR(m["dir"][1].get<double>(), 0.0, 1e-6);
        EXPECT_NEAR(m["dir"][2].get<double>(), 0.0, 1e-6);
        EXPECT_GT(m["speed"].get<double>(), 0.0);
        EXPECT_LE(m["speed"].get<double>(), 1.0);
    }
    EXPECT_LT(moves[0]["speed"].get<double>(), 1.0);  // a short first pull
    EXPECT_EQ(moves.back()["speed"].get<double>(), 1.0);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_GT(stops[0]["t"].get<double>(), moves.back()["t"].get<double>());
    EXPECT_NEAR(stops[0]["t"].get<double>(), 3.8, 0.02);

    // The same run again gives the same events.
    const TraceRun again =
        runTrace("--headless --level 1 --script tests/fixtures/drag_right.txt --trace -");
    // Compares whole events in order, times included.
    EXPECT_EQ(again.events, r.events);
}

}  // namespace
