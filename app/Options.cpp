/*
 * Turns the command line into an AppOptions, or throws a UsageError whose one-line message names
 * the offending flag or argument. A table maps each flag name to whether it takes a value and to a
 * function that checks the value and stores it. parseOptions walks the arguments from left to
 * right, splits name from value and calls the matching entry, so a repeated flag overrides its
 * earlier use. Rules that tie several flags together are tested after the loop, which makes them
 * independent of the order of the flags.
 */
#include "app/Options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

#include "engine/core/AssetFile.h"  // parseFiniteNumber

namespace app {

namespace {

// A value from the command line, quoted for a message: escaped and cut.
std::string quoted(const std::string& v) {
    return "'" + eng::excerpt(v, kMaxQuotedValue) + "'";
}

std::string got(const std::string& v) {
    return ", got " + quoted(v);
}

// The text in what completes the sentence "expected ...". Non-finite input has to be refused here:
// a NaN makes every comparison false and would slip through the callers' range checks.
double parseNumber(const std::string& flag, const std::string& v, const char* what) {
    double d;
    if (!eng::parseFiniteNumber(v, d)) throw UsageError(flag + ": expected " + what + got(v));
    return d;
}

uint64_t parseWhole(const std::string& flag, const std::string& v) {
    // Digits only, because strtoull itself accepts a sign and would wrap "-1" to a huge number.
    bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number. 18446744073709551615 passes, one more throws.
    errno = 0;
    unsigned long long n = digits ? std::strtoull(v.c_str(), nullptr, 10) : 0;
    if (!digits || errno == ERANGE) throw UsageError(flag + ": expected a whole number" + got(v));
    return n;
}

void parseSize(const std::string& flag, const std::string& v, AppOptions& o) {
    const std::string what = ": expected WIDTHxHEIGHT such as 1280x720";
    // The first 'x' splits the text: "1280x720" gives "1280" and "720", while "1280x720x2" leaves
    // "720x2", which fails the digit test.
    size_t x = v.find('x');
    if (x == std::string::npos) throw UsageError(flag + what + got(v));
    std::string w = v.substr(0, x), h = v.substr(x + 1);
    auto dim = [&](const std::string& s) {
        // At most five digits keeps atoi within int. Text that fails becomes 0 and is caught by
        // the range test below, so both mistakes share one message.
        bool digits =
            !s.empty() && s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos;
        int n = digits ? std::atoi(s.c_str()) : 0;
        if (n < 1 || n > 16384) throw UsageError(flag + what + got(v));
        return n;
    };
    o.width = dim(w);
    o.height = dim(h);
}

// One row of the table. With takesValue false, apply receives an empty value; the flag name is
// passed along for use in error messages.
struct Flag {
    bool takesValue;
    std::function<void(AppOptions&, const std::string& flag, const std::string& value)> apply;
};

// Built on the first call and kept until the program ends, so references into it stay valid.
// Lookup is by exact name: abbreviated flags are unknown.
const std::map<std::string, Flag>& flags() {
    static const std::map<std::string, Flag> table{
        {"--headless", {false, [](AppOptions& o, auto&, auto&) { o.headless = true; }}},
        {"--fullscreen", {false, [](AppOptions& o, auto&, auto&) { o.fullscreen = true; }}},
        {"--bot", {false, [](AppOptions& o, auto&, auto&) { o.bot = true; }}},
        {"--help", {false, [](AppOptions& o, auto&, auto&) { o.help = true; }}},
        {"--version", {false, [](AppOptions& o, auto&, auto&) { o.version = true; }}},
        {"--until",
         {true,
          [](AppOptions& o, const std::string& f, const std::string& v) {
              // Each form of --until clears the other, so the last one counts. runHeadless looks
              // at untilSeconds first; seconds left over from "--until 30 --until win" would cut
              // the wait for the win short.
              if (v == "win") {
                  o.untilWin = true;
                  o.untilSeconds.reset();
                  return;
              }
              double s = parseNumber(f, v, "'win' or a number of seconds");
              if (s <= 0 || s > kMaxUntilSeconds)
                  throw UsageError(f + ": expected 'win' or a number of seconds above 0 (at most " +
                                   std::to_string(int(kMaxUntilSeconds)) + ")" + got(v));
              o.untilSeconds = s;
              o.untilWin = false;
          }}},
        {"--level",
         {true,
          [](AppOptions& o, const std::string& f, const std::string& v) {
              uint64_t n = parseWhole(f, v);
              // Tested before the cast to int, which could otherwise turn 4294967296 into scene 0.
              if (n > 1000)
                  throw UsageError(f + ": expected a scene number such as 0, 1 or 2" + got(v));
              o.level = int(n);
              o.levelGiven = true;
          }}},
        {"--seed", {true, [](AppOptions& o, auto& f, auto& v) { o.seed = parseWhole(f, v); }}},
        {"--speed",
         {true,
          [](AppOptions& o, const std::string& f, const std::string& v) {
              double s = parseNumber(f, v, "a number above 0");
              // A speed so small it is 0 as a float would stop the game.
              if (s <= 0 || s > 1000 || float(s) == 0.0f)
                  throw UsageError(f + ": expected a number above 0 (at most 1000)" + got(v));
              o.speed = float(s);
          }}},
        {"--fps",
         {true,
          [](AppOptions& o, const std::string& f, const std::string& v) {
              uint64_t n = parseWhole(f, v);
              if (n > 1000)
                  throw UsageError(f + ": expected frames a second from 0 (no cap) to 1000" +
                                   got(v));
              o.maxFps = int(n);
          }}},
        {"--size", {true, [](AppOptions& o, auto& f, auto& v) { parseSize(f, v, o); }}},
        {"--at",
         {true,
          [](AppOptions& o, const std::string& f, const std::string& v) {
              double s = parseNumber(f, v, "a number of seconds");
              // Zero is allowed here, unlike for --until.
              if (s < 0) throw UsageError(f + ": expected a number of seconds, 0 or more" + got(v));
              if (s > kMaxUntilSeconds)
                  throw UsageError(f + ": at most " + std::to_string(int(kMaxUntilSeconds)) +
                                   " seconds" + got(v));
              o.screenshotAt = s;
          }}},
        {"--screenshot", {true, [](AppOptions& o, auto&, auto& v) { o.screenshotFile = v; }}},
        {"--snapshot", {true, [](AppOptions& o, auto&, auto& v) { o.snapshotFile = v; }}},
        {"--script", {true, [](AppOptions& o, auto&, auto& v) { o.scriptFile = v; }}},
        {"--record", {true, [](AppOptions& o, auto&, auto& v) { o.recordFile = v; }}},
        {"--trace", {true, [](AppOptions& o, auto&, auto& v) { o.traceFile = v; }}},
        {"--assets", {true, [](AppOptions& o, auto&, auto& v) { o.assetsDir = v; }}},
    };
    return table;
}

}  // namespace

AppOptions parseOptions(const std::vector<std::string>& args) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The only short option, taken before the test below, which refuses whatever lacks two
        // dashes.
        if (arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            if (!arg.empty() && arg[0] == '-')
                throw UsageError("unknown option " + quoted(arg) + " (see --help)");
            throw UsageError("unexpected argument " + quoted(arg) + " (see --help)");
        }
        // Only the first '=' separates, so "--trace=a=b.txt" has the value "a=b.txt". Without one,
        // substr up to npos yields the whole argument.
        size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        auto it = flags().find(name);
        if (it == flags().end())
            throw UsageError("unknown option " + quoted(name) + " (see --help)");
        const Flag& flag = it->second;
        std::string value;
        if (eq != std::string::npos) {
            if (!flag.takesValue) throw UsageError(name + ": takes no value");
            value = arg.substr(eq + 1);
        } else if (flag.takesValue) {
            // The next argument is taken whatever it looks like. This lets "--trace -" work, but
            // also makes "--trace --bot" name a file "--bot".
            if (i + 1 >= args.size()) throw UsageError(name + ": missing value");
            value = args[++i];
        }
        // Catches both "--record=" and an empty following argument. An empty string in AppOptions
        // means the flag was not given, so an empty file name would otherwise be ignored silently.
        if (flag.takesValue && value.empty()) throw UsageError(name + ": empty value");
        flag.apply(o, name, value);
    }
    if (!o.screenshotFile.empty() && !o.screenshotAt)
        throw UsageError("--screenshot: needs --at SECONDS too");
    // runHeadless dereferences screenshotAt whenever snapshotFile is set and relies on this check.
    if (!o.snapshotFile.empty() && !o.screenshotAt)
        throw UsageError("--snapshot: needs --at SECONDS too");
    if (o.screenshotAt && o.screenshotFile.empty() && o.snapshotFile.empty())
        throw UsageError("--at: needs --screenshot FILE or --snapshot FILE too");
    if (o.headless && !o.screenshotFile.empty())
        throw UsageError("--screenshot: needs a window; leave out --headless");
    // Equal times pass: "--until 60 --at 60" is fine. With no --until seconds there is nothing to
    // compare; a headless run then extends its default, so --at 90 runs to max(60, 90) = 90.
    if (o.screenshotAt && o.untilSeconds && *o.screenshotAt > *o.untilSeconds) {
        // A stream prints 2.5 as "2.5", where std::to_string would give "2.500000".
        std::ostringstream m;
        m << "--at " << *o.screenshotAt << ": after the end of the run (--until " << *o.untilSeconds
          << ")";
        throw UsageError(m.str());
    }
    return o;
}

// Starts at 1 to skip the program name; an argc of 0 or 1 gives the defaults.
AppOptions parseOptions(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args);
}

// The limits and defaults in this text are typed by hand. Change them together with
// kMaxUntilSeconds, kHeadlessDefaultSeconds, kWinTimeoutSeconds and the initial values in
// AppOptions.
std::string usageText() {
    return R"(Usage: webspinner [OPTIONS]

Steer a spider, catch prey in webs, sell the cocoons and grow the nest.
Opens a window unless --headless is given.

Options (a value may also be given as --flag=value):
  --headless            run without a window, as fast as possible, with fixed
                        frames of 1/60 s and a simulated wall clock
  --until win|SECONDS   stop after SECONDS of game time (at most 86400), or when
                        the level is won (headless default: 60 s; 'win' gives up
                        after 600 s)
  --level N             first scene to load (0 start-up, 1 and 2 the levels)
  --seed N              seed of the random numbers (default 1)
  --speed X             game speed factor for windowed runs (default 1)
  --fps N               windowed frame-rate cap where the display does not
                        pace the frames (default 60; 0 for no cap)
  --size WxH            window size (default 1280x720)
  --fullscreen          open the window full screen
  --screenshot FILE     write a PNG of the frame at the time given by --at, then
                        end the run (windowed runs)
  --snapshot FILE       write the scene as JSON (objects, places, components)
                        at the time given by --at, then end the run
  --at SECONDS          when to take the screenshot or snapshot (game time, at
                        most 86400; a headless run without --until goes on to it)
  --script FILE         replay the input events of an input script
  --record FILE         record the input events of this run as an input script
  --trace FILE|-        write every game event as one JSON line to FILE
                        ('-' for standard output)
  --assets DIR          folder with the scene files (default: the assets folder
                        next to the program or above it, else ./assets)
  --bot                 let the player bot play (windowed: until a touch or a key)
  -h, --help            show this help and exit
  --version             show the version and exit

Exit codes: 0 done, 1 failure (also: --until win without a win, a trace that
            cannot be written), 2 bad command line, 3 asset error (bad or
            missing file). A trace reader that goes away (--trace - | head)
            ends the run quietly with 0.
)";
}

}  // namespace app
