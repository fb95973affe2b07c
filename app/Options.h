#pragma once
// The command line of `webspinner`, GNU style: `--flag value` or `--flag=value`.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    bool untilWin = false;               // --until win
    std::optional<double> untilSeconds;  // --until SECONDS (game time)
    std::string traceFile;               // "-" = stdout
    uint64_t seed = 1;
    int level = 0;            // build index of the first scene
    bool levelGiven = false;  // --level was on the command line
    std::string assetsDir;
    std::string scriptFile, recordFile, screenshotFile, snapshotFile;
    std::optional<double> screenshotAt;  // --at: when the screenshot and the snapshot are taken
    int width = 1280, height = 720;
    bool fullscreen = false;
    float speed = 1;
    int maxFps = 60;  // --fps: windowed frame-rate cap, 0 for none
    bool bot = false;
    bool help = false, version = false;
};

// A bad command line. The message is one line without the program name, e.g.
// "--seed: expected a whole number, got 'x'".
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest run --until accepts, in seconds of game time: a day.
inline constexpr double kMaxUntilSeconds = 86400;
// How much of a flag value a message quotes.
inline constexpr size_t kMaxQuotedValue = 60;

// Exit codes of the program.
enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitAsset = 3 };

// Parses the arguments after the program name. Throws UsageError.
AppOptions parseOptions(const std::vector<std::string>& args);
AppOptions parseOptions(int argc, const char* const* argv);

// What --help prints.
std::string usageText();

}  // namespace app
