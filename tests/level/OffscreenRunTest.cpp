// The windowed game on an offscreen software driver: frames are finished one by
// one, so a long run keeps its memory instead of queueing frame after frame.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/platform/GlFixture.h"

namespace {

struct ChildRun {
    int code = -1;
    long maxRssKb = 0;
};

// Runs the game with `args` offscreen and reports its exit code and peak memory.
ChildRun runOffscreen(std::vector<std::string> args) {
    args.insert(args.begin(), WS_BINARY_DIR "/webspinner");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (chdir(WS_SOURCE_DIR) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ChildRun r;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.maxRssKb = usage.ru_maxrss;
    }
    return r;
}

TEST_F(GlTest, AnOffscreenLevelRunOfFiveSecondsStaysUnder300MB) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory is counted as resident";
#endif
    const ChildRun r = runOffscreen({"--level", "1", "--until", "5"});
    ASSERT_EQ(r.code, 0);
    EXPECT_LT(r.maxRssKb, 300L * 1024) << "peak resident memory " << r.maxRssKb / 1024 << " MB";
}

}  // namespace

// --snapshot works in a window as headless: the scene as JSON at --at, then the end.
TEST_F(GlTest, AWindowedRunWritesItsSnapshotAndEnds) {
    const std::string file = testing::TempDir() + "windowed-snapshot-" + std::to_string(getpid());
    const ChildRun r = runOffscreen({"--level", "1", "--snapshot", file, "--at", "0.5"});
    ASSERT_EQ(r.code, 0);
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text(64, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    std::remove(file.c_str());
    EXPECT_EQ(text.rfind("{\n \"frame\":", 0), 0u) << text;
}
