// The "Your first level" example of docs/levels.md, played through the whole program:
// the scene file loads with the shipped templates and animators and the stick steers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

// A throw-away assets folder: the fixture scene next to copies of the game's
// templates, animators, curves and physics settings (all read from the folder
// given with --assets).
struct LevelFolder {
    fs::path dir;
    LevelFolder() {
        const fs::path src(WS_SOURCE_DIR);
        dir = fs::temp_directory_path() / ("ws-minimal-level-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(src / "tests/fixtures/minimal_level/scene1.json", dir / "scene1.json");
        fs::copy(src / "assets/templates", dir / "templates", fs::copy_options::recursive);
        fs::copy(src / "assets/animators", dir / "animators", fs::copy_options::recursive);
        fs::copy(src / "assets/curves", dir / "curves", fs::copy_options::recursive);
        fs::copy(src / "assets/settings", dir / "settings", fs::copy_options::recursive);
    }
    ~LevelFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST(MinimalLevel, LoadsAndTheStickMovesTheSpider) {
    const LevelFolder level;
    const fs::path out = level.dir / "trace.jsonl";
    const fs::path err = level.dir / "stderr.txt";
    const std::string cmd = std::string("cd '") + WS_SOURCE_DIR + "' && '" + WS_BINARY_DIR +
                            "/webspinner' --headless --assets '" + level.dir.string() +
                            "' --level 1 --until 2 --script tests/fixtures/drag_right.txt"
                            " --trace - >'" +
                            out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(cmd.c_str());
    std::ifstream errIn(err);
    const std::string errText((std::istreambuf_iterator<char>(errIn)), {});
    ASSERT_TRUE(WIFEXITED(status)) << errText;
    ASSERT_EQ(WEXITSTATUS(status), 0) << errText;

    std::ifstream in(out);
    int moves = 0;
    bool loaded = false;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        if (j.contains("scene") && j["scene"] == 1) loaded = true;
        if (j.contains("event") && j["event"] == "OnMove") {
            ++moves;
            EXPECT_NEAR(j["dir"][0].get<double>(), 1.0, 1e-6);  // the drag goes right
        }
    }
    EXPECT_TRUE(loaded);
    EXPECT_GT(moves, 0);
}

}  // namespace
