// Runs the built `webspinner` binary and checks what it prints and returns.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kBinary = WS_BINARY_DIR "/webspinner";

// The code stays -1 unless the command exits normally, so a test that expects a real exit code
// fails when there was none.
struct Result {
    int code = -1;
    std::string out, err;
};

// Reads in binary mode so that outputs can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scratch folder, removed with the object.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the unique name over the six X's in place, so it needs a buffer of our
        // own that can be changed; the path is taken from it afterwards.
        std::string tmpl = (fs::temp_directory_path() / "webspinner-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the whole test program.
        fs::remove_all(path, ec);
    }
};

// Runs `binary args` in `cwd` (the repository root by default).
Result run(const std::string& args, const std::string& binary = kBinary,
           const std::string& cwd = WS_SOURCE_DIR) {
    // Holds the two captured streams. It must live until both are read below, and is removed on
    // return.
    TempDir tmp;
    const fs::path out = tmp.path / "out", err = tmp.path / "err";
    // The folder and the binary are quoted, but args goes in as it is: the shell splits it into
    // words and expands it, which the table of bad flags uses to pass control characters. Input
    // comes from /dev/null, so a run cannot wait for the terminal.
    const std::string cmd = "cd '" + cwd + "' && '" + binary + "' " + args + " >'" + out.string() +
                            "' 2>'" + err.string() + "' </dev/null";
    int status = std::system(cmd.c_str());
    Result r;
    // std::system returns a wait status, not the exit code, so the code has to be unpacked before
    // it can be compared with 2 or 3.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// The newline that ends the last line adds no empty entry: "a\nb\n" gives two lines, and an empty
// text gives none. The counts in the tests below rely on this.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
}

}  // namespace

struct BadFlag {
    std::string args;
    std::string message;  // the one line on stderr, after "webspinner: "
};
// GoogleTest finds this function through the parameter's type and prints the arguments in failure
// messages, instead of the raw bytes of the struct.
void PrintTo(const BadFlag& b, std::ostream* os) {
    *os << b.args;
}

class BadFlags : public testing::TestWithParam<BadFlag> {};

// Standard error is compared whole, so a second line, a missing newline or a stray warning fails
// the case. The empty standard output shows that nothing was printed there before the refusal.
TEST_P(BadFlags, ExitWithCode2AndOneLineSayingWhatIsWrong) {
    Result r = run(GetParam().args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.err, "webspinner: " + GetParam().message + "\n");
    EXPECT_EQ(r.out, "");
}

// Each row is a piece of shell text and the message it must give. Relative paths count from the
// repository root, where run starts the binary. Escapes pass through two readers: "a\\nb" reaches
// printf as a\nb, which makes a real newline, and the message must show that byte as \x0a.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFlags,
    testing::Values(
        BadFlag{"--seed x", "--seed: expected a whole number, got 'x'"},
        BadFlag{"--seed=-3", "--seed: expected a whole number, got '-3'"},
        BadFlag{"--frobnicate", "unknown option '--frobnicate' (see --help)"},
        BadFlag{"-x", "unknown option '-x' (see --help)"},
        BadFlag{"level", "unexpected argument 'level' (see --help)"},
        BadFlag{"--headless --level", "--level: missing value"},
        BadFlag{"--headless --level=", "--level: empty value"},
        BadFlag{"--headless --level 1.5", "--level: expected a whole number, got '1.5'"},
        BadFlag{"--headless --level 9", "--level: no scene 9 (assets/scene9.json not found)"},
        BadFlag{"--headless=yes", "--headless: takes no value"},
        BadFlag{"--until soon", "--until: expected 'win' or a number of seconds, got 'soon'"},
        BadFlag{"--until 0",
                "--until: expected 'win' or a number of seconds above 0 (at most 86400), got '0'"},
        BadFlag{"--until 1e12",
                "--until: expected 'win' or a number of seconds above 0 (at most "
                "86400), got '1e12'"},
        BadFlag{"--speed 0", "--speed: expected a number above 0 (at most 1000), got '0'"},
        BadFlag{"--speed=fast", "--speed: expected a number above 0, got 'fast'"},
        BadFlag{"--size 800", "--size: expected WIDTHxHEIGHT such as 1280x720, got '800'"},
        BadFlag{"--size 0x600", "--size: expected WIDTHxHEIGHT such as 1280x720, got '0x600'"},
        BadFlag{"--screenshot shot.png", "--screenshot: needs --at SECONDS too"},
        BadFlag{"--at 2", "--at: needs --screenshot FILE or --snapshot FILE too"},
        BadFlag{"--snapshot s.json", "--snapshot: needs --at SECONDS too"},
        BadFlag{"--snapshot s.json --at 61 --until 60",
                "--at 61: after the end of the run (--until 60)"},
        BadFlag{"--snapshot s.json --at 100000", "--at: at most 86400 seconds, got '100000'"},
        BadFlag{"--headless --screenshot a.png --at 1",
                "--screenshot: needs a window; leave out --headless"},
        BadFlag{"--at=-1 --screenshot a.png",
                "--at: expected a number of seconds, 0 or more, got '-1'"},
        BadFlag{"--headless --assets tests/fixtures/nowhere",
                "--assets: no folder 'tests/fixtures/nowhere'"},
        BadFlag{"--headless --trace /nonexistent/folder/trace.jsonl",
                "--trace: cannot write '/nonexistent/folder/trace.jsonl': no folder "
                "'/nonexistent/folder'"},
        BadFlag{"--headless --trace tests", "--trace: cannot write 'tests': it is a folder"},
        BadFlag{"--headless --record /nonexistent/folder/run.script",
                "--record: cannot write '/nonexistent/folder/run.script': no folder "
                "'/nonexistent/folder'"},
        BadFlag{"--screenshot README.md/shot.png --at 1",
                "--screenshot: cannot write 'README.md/shot.png': 'README.md' is not a folder"},
        BadFlag{"--headless --level 7", "--level: no scene 7 (assets/scene7.json not found)"},
        BadFlag{"--headless --level 99999999999999999999",
                "--level: expected a whole number, got '99999999999999999999'"},
        BadFlag{"--seed -1", "--seed: expected a whole number, got '-1'"},
        BadFlag{"--seed 99999999999999999999",
                "--seed: expected a whole number, got '99999999999999999999'"},
        BadFlag{"--until -3",
                "--until: expected 'win' or a number of seconds above 0 (at most 86400), got '-3'"},
        // Values are escaped and cut: the message stays one short printable line.
        BadFlag{"--seed \"$(printf 'a\\nb')\"", "--seed: expected a whole number, got 'a\\x0ab'"},
        BadFlag{"--speed \"$(printf '\\033[31m')\"",
                "--speed: expected a number above 0, got '\\x1b[31m'"},
        BadFlag{"\"--$(printf '\\033')x\"", "unknown option '--\\x1bx' (see --help)"},
        BadFlag{"--seed " + std::string(100000, '9'),
                "--seed: expected a whole number, got '" + std::string(60, '9') + "...'"},
        BadFlag{"--until 1e400", "--until: expected 'win' or a number of seconds, got '1e400'"},
        BadFlag{"--until nan", "--until: expected 'win' or a number of seconds, got 'nan'"},
        BadFlag{"--size 0x0", "--size: expected WIDTHxHEIGHT such as 1280x720, got '0x0'"},
        BadFlag{"--size 100000x100000",
                "--size: expected WIDTHxHEIGHT such as 1280x720, got '100000x100000'"},
        BadFlag{"--speed nan", "--speed: expected a number above 0, got 'nan'"},
        BadFlag{"--speed 0x10", "--speed: expected a number above 0, got '0x10'"},
        BadFlag{"--speed 1e-300",
                "--speed: expected a number above 0 (at most 1000), got '1e-300'"}),
    [](const testing::TestParamInfo<BadFlag>& info) {
        // Test names may hold only letters, digits and underscores, so a case is named by its
        // place in the table: the first is case0. A row added in the middle renumbers those after
        // it.
        return "case" + std::to_string(info.index);
    });

TEST(App, HelpAndVersion) {
    Result help = run("--help");
    EXPECT_EQ(help.code, 0);
    // Only the presence of each word is checked, so the help text can be reworded or laid out anew
    // without touching this test. The version line below is compared exactly.
    for (const char* flag : {"--headless", "--until", "--level", "--seed", "--bot", "--script",
                             "--record", "--trace", "--screenshot", "--at", "--speed", "--size",
                             "--assets", "--fullscreen", "--version", "Exit codes"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    Result version = run("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("webspinner ") + WS_VERSION + "\n");
}

// The message must name the file and then the JSON pointer to the faulty value: object 0, its
// component 0, the field coins.
TEST(App, AssetErrorsExitWithCode3NamingTheFileAndThePointer) {
    const std::string fault =
        "webspinner: tests/fixtures/broken_assets/scene1.json: /objects/0/components/0/coins: "
        "expected a number\n";
    // Straight into the broken level, and through the start-up scene's load at 1 s.
    for (const char* args : {"--level 1", "--until 3"}) {
        Result r = run(std::string("--headless --assets tests/fixtures/broken_assets ") + args);
        EXPECT_EQ(r.code, 3) << args;
        EXPECT_EQ(r.err, fault) << args;
    }
}

// The binary is copied to an empty folder and started from there, so that neither the working
// folder nor the one beside the binary holds assets.
TEST(App, NoAssetsFolderIsAnAssetError) {
    TempDir dir;
    const fs::path copy = dir.path / "webspinner";
    fs::copy_file(kBinary, copy);
    Result r = run("--headless", copy.string(), dir.path.string());
    EXPECT_EQ(r.code, 3);
    // One line with the hint is enough here; the rest of the wording is left open.
    EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("use --assets DIR"), std::string::npos) << r.err;
}

TEST(App, HeadlessRunTracesTheStartUpThenLevelOneAtOneSecond) {
    // With "-" the trace goes to standard output, so every line of r.out must parse as JSON. A
    // plain message printed there would make the parse throw and fail the test.
    Result r = run("--headless --until 3 --trace -");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> trace = lines(r.out);
    ASSERT_FALSE(trace.empty());
    // One JSON object per line, each with the game time and the frame; the scene
    // loads are among them.
    std::vector<nlohmann::json> loads;
    for (auto& l : trace) {
        nlohmann::json j = nlohmann::json::parse(l);
        ASSERT_TRUE(j.is_object()) << l;
        EXPECT_TRUE(j.contains("t") && j.contains("frame")) << l;
        if (j.contains("scene")) loads.push_back(j);
    }
    // An assertion that stops the test, because the checks below index both entries.
    ASSERT_EQ(loads.size(), 2u) << r.out;
    EXPECT_EQ(loads[0]["scene"], 0);
    EXPECT_EQ(loads[0]["t"], 0.0);
    EXPECT_EQ(loads[1]["scene"], 1);
    // Together with the next check this allows 1.0 up to about 1.033 s: the load may come up to
    // two frames of 1/60 s late, but never early.
    EXPECT_NEAR(loads[1]["t"].get<double>(), 1.0, 1.0 / 30);
    EXPECT_GE(loads[1]["t"].get<double>(), 1.0);
}

// Two separate processes are compared byte for byte, so anything that differs between runs, such
// as a clock time or an address in the trace, would fail here.
TEST(App, SameSeedGivesTheSameTraceBytes) {
    Result a = run("--headless --until 2 --seed 7 --trace -");
    Result b = run("--headless --until 2 --seed 7 --trace -");
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    // Without this, two empty traces would count as equal.
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);

    TempDir dir;
    const fs::path file = dir.path / "trace.jsonl";
    // The same run once more, with the --flag=value spelling and a file as the target. The bytes
    // must match those sent to standard output, which now stays empty.
    Result c = run("--headless --until=2 --seed=7 --trace=" + file.string());
    ASSERT_EQ(c.code, 0) << c.err;
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(slurp(file), a.out);
}

// No bot and no script steers this run, so the level stays unwon and the limit of 600 s of game
// time ends it. Giving up is exit 1, apart from the 2 of a bad flag and the 3 of an asset error.
TEST(App, UntilWinGivesUpWithCode1WhenNothingWins) {
    Result r = run("--headless --until win --level 1");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "webspinner: --until win: the level was not won within 600 s of game time\n");
}

TEST(App, BotPlaysQuietlyOnTheStartUpScene) {
    // Half a second ends the run before level one is loaded at 1 s, so the bot meets only the
    // start-up scene and must cope with it without a warning.
    Result r = run("--headless --bot --until 0.5 --assets assets");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(App, UntilWinStopsOnTheFrameTheLevelIsWon) {
    // A scripted click at 2 s on a button bound to OnWinSuccess.
    Result r =
        run("--headless --assets tests/fixtures/win_assets --script "
            "tests/fixtures/win_assets/win.script "
            "--until win --trace -");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> trace = lines(r.out);
    // The win has to be the last of exactly two lines: a run that went on after it could add more.
    ASSERT_EQ(trace.size(), 2u) << r.out;
    nlohmann::json win = nlohmann::json::parse(trace.back());
    EXPECT_EQ(win["event"], "OnWin");
    // The click at 2 s falls on frame 120 at 60 frames a second, and the win is traced on that
    // same frame.
    EXPECT_EQ(win["frame"], 120);
}

// An input script counts as an asset, so a bad one gives exit 3 and not the 2 of a bad flag. The
// pointer is a bare "/" because the fault lies with the file as a whole.
TEST(App, BadInputScriptIsAnAssetError) {
    const std::pair<const char*, const char*> cases[] = {
        {"tests/fixtures/nowhere.script",
         "webspinner: tests/fixtures/nowhere.script: /: file not found\n"},
        {"tests/fixtures", "webspinner: tests/fixtures: /: cannot read file: it is a folder\n"},
    };
    for (auto& [script, message] : cases) {
        Result r = run(std::string("--headless --script ") + script);
        EXPECT_EQ(r.code, 3) << script;
        EXPECT_EQ(r.err, message);
    }
}

TEST(App, SceneFileThatIsAFolderIsAnAssetError) {
    TempDir dir;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the binary starts.
    std::ofstream(dir.path / "scene0.json") << R"({"objects": []})";
    // A folder by that name exists, so a check for existence alone would let it pass; the error
    // has to come from trying to read it.
    fs::create_directory(dir.path / "scene1.json");
    Result r = run("--headless --level 1 --assets " + dir.path.string());
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "webspinner: " + (dir.path / "scene1.json").string() +
                         ": /: cannot read file: it is a folder\n");
}

// ---- outputs, trace failures, snapshots, warnings ----

// An output file that is one of the run's inputs would be written over: refused
// before anything is opened, with exit 2, and the input is left whole.
TEST(App, OutputsThatAreInputsAreRefused) {
    TempDir dir;
    const std::string script = (dir.path / "s.txt").string();
    std::ofstream(script) << "0.5 keydown A\n";
    // Both files are read before the runs, so the checks at the end can show that they were left
    // unchanged.
    const std::string scene = slurp(fs::path(WS_SOURCE_DIR) / "assets/scene1.json");
    const std::string player = slurp(fs::path(WS_SOURCE_DIR) / "assets/templates/Player.json");
    // The second case reaches the assets folder by way of "..", so comparing the start of the path
    // as typed would not be enough. The last one has no input at all: two outputs of one run must
    // not share a file either.
    const std::pair<std::string, std::string> cases[] = {
        {"--trace assets/scene1.json",
         "--trace: will not write 'assets/scene1.json': it is in the assets folder 'assets' this "
         "run reads"},
        {"--trace assets/../assets/templates/Player.json",
         "--trace: will not write 'assets/../assets/templates/Player.json': it is in the assets "
         "folder 'assets' this run reads"},
        {"--script " + script + " --trace " + script,
         "--trace: will not write '" + script + "': it is the input script (--script)"},
        {"--script " + script + " --snapshot " + script + " --at 1",
         "--snapshot: will not write '" + script + "': it is the input script (--script)"},
        {"--trace " + (dir.path / "x").string() + " --snapshot " + (dir.path / "x").string() +
             " --at 1",
         "--snapshot: will not write '" + (dir.path / "x").string() + "': --trace writes it too"},
    };
    for (auto& [args, message] : cases) {
        Result r = run("--headless --until 1 " + args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.err, "webspinner: " + message + "\n");
    }
    EXPECT_EQ(slurp(script), "0.5 keydown A\n");
    EXPECT_EQ(slurp(fs::path(WS_SOURCE_DIR) / "assets/scene1.json"), scene);
    EXPECT_EQ(slurp(fs::path(WS_SOURCE_DIR) / "assets/templates/Player.json"), player);
}

// Runs `args` with standard output into `head -1` and returns the game's own exit
// code and its standard error.
Result runIntoHead(const std::string& args) {
    TempDir tmp;
    const fs::path err = tmp.path / "err", code = tmp.path / "code";
    const std::string cmd =
        "cd '" WS_SOURCE_DIR "' && bash -c \"'" + kBinary + "' " + args + " 2>'" + err.string() +
        "' | head -1 >/dev/null; echo \\${PIPESTATUS[0]} >'" + code.string() + "'\"";
    // The last command is the echo, so this status tells only whether the wrapper worked. The
    // game's code comes from the file.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    Result r;
    r.code = std::atoi(slurp(code).c_str());
    r.err = slurp(err);
    return r;
}

TEST(App, ATraceThatCannotBeWrittenFailsTheRun) {
    // A full disk: exit 1 and one line saying so.
    Result full = run("--headless --until 3 --trace /dev/full");
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "webspinner: --trace: cannot write '/dev/full': No space left on device\n");
    // The reader went away on purpose (head has its line): a quiet end with 0, long
    // before the 60 s of game time are up.
    Result head = runIntoHead("--headless --trace -");
    EXPECT_EQ(head.code, 0);
    EXPECT_EQ(head.err, "");
}

// A small assets folder written by the test: `files` maps names to contents.
using Files = std::vector<std::pair<std::string, std::string>>;
// Owns its folder through TempDir, so the object must outlive each run that is given its path.
struct Assets {
    TempDir dir;
    explicit Assets(const Files& files) {
        for (auto& [name, text] : files) {
            // Makes the folders in between first, so a name may hold a subfolder, such as
            // "templates/Player.json".
            fs::create_directories((dir.path / name).parent_path());
            std::ofstream(dir.path / name) << text;
        }
    }
    std::string path() const { return dir.path.string(); }
};

// Without --level the missing scene 0 is the fault of the assets folder, hence exit 3. A scene
// number asked for by flag and not found is a bad flag with exit 2, as in the table above.
TEST(App, NoStartUpSceneIsAnAssetErrorNotABadLevelFlag) {
    Assets a(Files{{"scene1.json", R"({"objects": []})"}});
    Result r = run("--headless --assets " + a.path());
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.err, "webspinner: " + a.path() +
                         "/scene0.json: /: file not found (the start-up scene; --level N starts "
                         "at a level)\n");
}

TEST(App, AnIncompleteLevelLoadsWithWarnings) {
    Assets a(Files{{"scene0.json", R"({"objects": []})"}, {"scene1.json", R"({"objects": []})"}});
    Result r = run("--headless --until 0.5 --level 1 --assets " + a.path());
    EXPECT_EQ(r.code, 0);
    const std::string file = a.path() + "/scene1.json";
    // Both warnings are compared in full and in order, yet the exit code stays 0: an empty level
    // can still be run.
    EXPECT_EQ(r.err, "webspinner: warning: " + file +
                         ": no Gameplay component: steering and the game's events do nothing\n"
                         "webspinner: warning: " +
                         file + ": no object tagged 'Player': there is no spider to steer\n");
    // The start-up scene needs neither.
    Result start = run("--headless --until 0.5 --assets " + a.path());
    EXPECT_EQ(start.err, "");
}

// A spider without an animator misses it on every physics step: said once on
// standard error, and once in the trace.
TEST(App, MissingReferencesAreReportedOncePerCause) {
    Assets a(Files{{"scene0.json", R"({"objects": []})"}, {"scene1.json", R"({"objects": [
                  {"name": "Gameplay", "components": [{"type": "Gameplay"}]},
                  {"name": "Player", "tag": "Player", "components": [
                      {"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "SpiderBase"}]}]})"}});
    // One second holds many physics steps, each of which misses the animator, so a report per step
    // would show up as many lines.
    Result r = run("--headless --until 1 --level 1 --trace - --assets " + a.path());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err,
              "webspinner: warning: 'Player' (SpiderBase): missing reference (Animator); that step "
              "was skipped (shown once)\n");
    int missing = 0;
    for (const std::string& l : lines(r.out)) {
        nlohmann::json j = nlohmann::json::parse(l);
        // Scene loads and other events share the trace, so only the lines with this key are
        // counted.
        if (!j.contains("missing")) continue;
        ++missing;
        EXPECT_EQ(j["missing"], "missing reference (Animator)");
        EXPECT_EQ(j["object"], "Player");
        EXPECT_EQ(j["component"], "SpiderBase");
        // The reference is missed while the game is running, so the report carries a later frame
        // than the 0 of the start.
        EXPECT_GT(j["frame"].get<int>(), 0);
    }
    EXPECT_EQ(missing, 1) << r.out;
}

// A snapshot later than the headless default of 60 s is taken: the run goes on to it.
// A run that ends before it (here a win) writes none and says so.
TEST(App, SnapshotAfterTheDefaultEndIsTakenAndOneNeverReachedFails) {
    TempDir dir;
    const fs::path file = dir.path / "late.json";
    // No --until is given: 61 s lies just past the default end, so a run that kept to 60 s would
    // write no file.
    Result late = run("--headless --level 1 --snapshot " + file.string() + " --at 61");
    ASSERT_EQ(late.code, 0) << late.err;
    EXPECT_NEAR(nlohmann::json::parse(slurp(file))["time"].get<double>(), 61.0, 1.0 / 60);
    const fs::path never = dir.path / "never.json";
    Result won =
        run("--headless --assets tests/fixtures/win_assets --script "
            "tests/fixtures/win_assets/win.script --until win --snapshot " +
            never.string() + " --at 500");
    // The script wins at about 2 s, long before 500, and --until win ends the run there. The win
    // does not make it a success, because the snapshot asked for was not taken.
    EXPECT_EQ(won.code, 1);
    EXPECT_NE(won.err.find("--snapshot: the run ended at"), std::string::npos) << won.err;
    EXPECT_NE(won.err.find("before --at 500; no snapshot written"), std::string::npos) << won.err;
    // The file must not exist at all; an empty one left behind could be taken for a snapshot.
    EXPECT_FALSE(fs::exists(never));
}

TEST(App, SnapshotWritesTheSceneAtTheGivenTimeAndEndsTheRun) {
    TempDir dir;
    const fs::path file = dir.path / "snap.json";
    // No --until here: taking the snapshot is what ends the run, and the time inside it may be off
    // by one frame at most.
    Result r = run("--headless --level 1 --script tests/fixtures/drag_right.txt --snapshot " +
                   file.string() + " --at 2.5");
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json snap = nlohmann::json::parse(slurp(file));
    EXPECT_NEAR(snap["time"].get<double>(), 2.5, 1.0 / 60);
    EXPECT_EQ(snap["scene"], 1);
    // Points into snap, which therefore has to stay alive and unchanged for the rest of the test.
    // It remains null when no object has that path, and the assertion after the loop stops the
    // test before it is used.
    const nlohmann::json* player = nullptr;
    for (const auto& o : snap["objects"])
        if (o["path"] == "Player") player = &o;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ((*player)["tag"], "Player");
    EXPECT_EQ((*player)["active"], true);
    // The scripted drag walked it along +x, facing that way.
    EXPECT_GT((*player)["position"][0].get<double>(), 1.0);
    // The entry at index 1 is the turn about the y axis in degrees; 90 means facing along +x, the
    // way the drag went.
    EXPECT_NEAR((*player)["rotation"][1].get<double>(), 90.0, 1.0);
    // The flag shows that the component was found. Without it, a snapshot that lacks SpiderBase
    // would skip the checks inside the loop and pass.
    bool spider = false;
    for (const auto& c : (*player)["components"])
        if (c["type"] == "SpiderBase") {
            spider = true;
            EXPECT_EQ(c["head"], "Player/head");
            EXPECT_GT(c["speed"].get<double>(), 0.0);
        }
    EXPECT_TRUE(spider);
    // Children carry their path; templates kept aside for copies are not listed.
    bool head = false;
    for (const auto& o : snap["objects"]) head = head || o["path"] == "Player/head";
    EXPECT_TRUE(head);
}

// `make play` with no display runs headless and says how to see the game anyway.
TEST(App, NoDisplaySaysHowToGetAPictureOrATrace) {
#if !WS_HAVE_RENDER
    // Skipping returns from the test at once, so nothing below it runs in such a build.
    GTEST_SKIP() << "built without a window: there is no display to miss";
#endif
    // Here env is the program that run starts, and the game's path is part of its arguments. The
    // three variables are removed for the child alone, so the result does not depend on the
    // desktop or the build machine the tests run on.
    Result r = run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" + kBinary + "' --until 0.5",
                   "/usr/bin/env");
    EXPECT_EQ(r.code, 0);
#if WS_HAVE_RENDER
    const std::string why = "no display (DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER are unset)";
#else
    const std::string why = "built without a window";
#endif
    // Compared in full, since the line tells the user the exact options to type for a picture or a
    // trace. The exit code stays 0: falling back to headless is not an error.
    EXPECT_EQ(
        r.err,
        "webspinner: " + why +
            "; running headless instead, without a picture (for one: SDL_VIDEODRIVER=offscreen "
            "webspinner --screenshot FILE --at SECONDS; for the events: --trace -)\n");
}
