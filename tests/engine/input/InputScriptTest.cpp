// Input scripts: parsing, faults, replay timing, and record-then-replay.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/TypeInfo.h"
#include "engine/input/InputScript.h"

namespace {

using eng::InputScript;
using eng::Key;
using eng::ScriptEvent;
using eng::Vec2;
using T = ScriptEvent::Type;

// Frame n ends at n / 60 seconds of game time, which the replay tests below use to name the frame
// an event must show up in.
constexpr float kDt = 1.0f / 60.0f;

TEST(InputScript, ParsesEventsPositionsAndDrags) {
    // Written out of time order on purpose. The screen line applies only to the lines after it, so
    // the tap above it keeps its pixels as they are while the later up is scaled.
    const InputScript s = InputScript::parse(
        "# a comment line\n"
        "\n"
        "1.0 keydown space   # trailing comment\n"
        "0.5 down 0.5 0.25\n"
        "0.5 tap 2 640px 360px\n"
        "screen 640 360\n"
        "2 up 3 320px 180px\n"
        "3 drag 1 0 0 1 0.5 1.0 4\n"
        "1.0 keyup Space\n",
        "s.txt");
    const auto& e = s.events();
    // A tap counts as two events and the drag as six, a down, four moves and an up; with the down,
    // the two key events and the single up that makes 12.
    ASSERT_EQ(e.size(), 12u);
    // Sorted by time; equal times keep their written order.
    EXPECT_EQ(e[0].type, T::PointerDown);
    // No id was written on that line, so the pointer is 0.
    EXPECT_EQ(e[0].pointerId, 0);
    EXPECT_TRUE(e[0].fraction);
    // A fraction is resolved against the screen at the time of asking: 0.5 × 1280 = 640 and 0.25 ×
    // 720 = 180.
    EXPECT_EQ(e[0].pixels(Vec2(1280, 720)), Vec2(640, 180));
    EXPECT_EQ(e[1].type, T::PointerDown);  // tap = down + up
    EXPECT_EQ(e[2].type, T::PointerUp);
    EXPECT_EQ(e[2].pointerId, 2);
    EXPECT_EQ(e[2].pixels(Vec2(1920, 1080)), Vec2(640, 360));  // no screen line: as written
    EXPECT_EQ(e[3].type, T::KeyDown);
    // The script spells the key in two ways, "space" and "Space"; letter case doesn't matter.
    EXPECT_EQ(e[3].key, Key::Space);
    EXPECT_EQ(e[4].type, T::KeyUp);
    EXPECT_EQ(e[5].type, T::PointerUp);
    EXPECT_EQ(e[5].pixels(Vec2(1280, 720)), Vec2(640, 360));  // scaled from 640x360
    // Comments and blank lines count too, so a fault points at the line an editor shows.
    EXPECT_EQ(e[5].line, 7);

    // drag: down, 4 moves in equal steps, up at the end.
    EXPECT_EQ(e[6].type, T::PointerDown);
    EXPECT_DOUBLE_EQ(e[6].time, 3.0);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(e[size_t(6 + i)].type, T::PointerMove);
        // The drag lasts 1.0 s in 4 steps, so the moves are 0.25 s apart. The last one falls at
        // 4.0 together with the up and stays before it, as equal times keep their order.
        EXPECT_DOUBLE_EQ(e[size_t(6 + i)].time, 3.0 + 0.25 * i);
        EXPECT_FLOAT_EQ(e[size_t(6 + i)].position.x, 0.25f * float(i));
        EXPECT_FLOAT_EQ(e[size_t(6 + i)].position.y, 0.125f * float(i));
    }
    EXPECT_EQ(e[11].type, T::PointerUp);
    EXPECT_EQ(e[11].position, Vec2(1, 0.5f));
    EXPECT_DOUBLE_EQ(s.duration(), 4.0);
}

TEST(InputScript, FaultsNameFileAndLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;  // a part of it
    };
    const Case cases[] = {
        {"0 keydown Spcae", 1, "unknown key \"Spcae\""},
        {"\n\nabc down 0.5 0.5", 3, "expected a time in seconds"},
        {"-1 down 0.5 0.5", 1, "must not be negative"},
        {"0.5", 1, "expected an event"},
        {"0 jump 0.5 0.5", 1, "unknown event \"jump\""},
        {"0 down 0.5", 1, "needs [pointer id] x y"},
        {"0 down 1 2 3 4", 1, "needs [pointer id] x y"},
        {"0 down 1.5 0.5", 1, "within 0..1"},
        {"0 down 10px 0.5", 1, "both be fractions or both pixels"},
        {"0 down x 0.5", 1, "expected a position"},
        {"0 down -1 0.5 0.5", 1, "pointer id must be a whole number"},
        {"0 down 1.5 0.5 0.5", 1, "pointer id must be a whole number"},
        {"0 keydown", 1, "needs one key name"},
        {"0 drag 0 0 1 1 1", 1, "drag needs"},
        {"0 drag 0 0 1 1 -1 4", 1, "duration"},
        {"0 drag 0 0 1 1 1 0", 1, "steps must be a whole number"},
        {"0 drag 0 0 1 1 1 2.5", 1, "steps must be a whole number"},
        {"0 drag 0 0 10px 10px 1 2", 1, "same units"},
        {"screen 0 720", 1, "screen size"},
        {"screen 1280", 1, "screen needs"},
        {"0 down nan 0.5", 1, "expected a position"},
        {"inf keydown A", 1, "expected a time"},
        {"1e400 keydown A", 1, "expected a time"},
        {"0 down 1e300px 5px", 1, "pixels must be within -1000000..1000000"},
        {"0 move 5px -2e6px", 1, "pixels must be within"},
        {"\x01\xff\xc3\xa4 keydown A", 1, "found \"\\x01\\xff\xc3\xa4\""},
        {"0 keydown Sp\x1b[2Jace", 1, "unknown key \"Sp\\x1b[2Jace\""},
        {"0 drag 0 0 1 1 1 100000\n0 drag 0 0 1 1 1 100000\n0 drag 0 0 1 1 1 100000\n"
         "0 drag 0 0 1 1 1 100000\n0 drag 0 0 1 1 1 100000\n0 drag 0 0 1 1 1 100000\n"
         "0 drag 0 0 1 1 1 100000\n0 drag 0 0 1 1 1 100000\n0 drag 0 0 1 1 1 100000\n"
         "0 drag 0 0 1 1 1 100000\n",
         10, "more than 1000000 events in one script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            InputScript::parse(c.text, "run.txt");
            // Reached only when parse accepts the text. Without it, a case that throws nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const eng::AssetError& e) {
            EXPECT_EQ(e.file(), "run.txt");
            // The error's pointer field, which names a place within the file, holds the line
            // number for scripts.
            EXPECT_EQ(e.pointer(), "line " + std::to_string(c.line));
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
        }
    }
}

TEST(InputScript, MissingFileOrFolderIsAnAssetError) {
    // A pipe would wait for a writer for ever, a device never end: only files are read.
    const std::string fifo = testing::TempDir() + "script-fifo-" + std::to_string(getpid());
    // The process id in the name keeps test runs that go on at the same time from meeting on one
    // pipe. An existing pipe would make mkfifo fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/dir/run.txt", "file not found"},
        {WS_SOURCE_DIR "/tests/engine/input", "cannot read file: it is a folder"},
        {fifo, "cannot read file: not a regular file"},
        {"/dev/zero", "cannot read file: not a regular file"},
    };
    for (auto& [path, message] : cases) {
        try {
            InputScript::load(path);
            ADD_FAILURE() << "no error for " << path;
        } catch (const eng::AssetError& e) {
            // The path must come back as it was given, so that the message names the file the user
            // typed.
            EXPECT_EQ(e.file(), path);
            EXPECT_EQ(e.message(), message);
        }
    }
    unlink(fifo.c_str());
}

// A UTF-8 byte-order mark at the start (some editors write one) is not part of the script.
TEST(InputScript, AByteOrderMarkIsSkipped) {
    // The string is split after the three bytes because a hex escape takes in all hex digits that
    // follow. In the second script below, the 1 of "1 keyup" would otherwise become part of the
    // last byte.
    const InputScript s = InputScript::parse(
        "\xef\xbb\xbf"
        "# recorded\n0.5 keydown A\n",
        "bom.txt");
    ASSERT_EQ(s.events().size(), 1u);
    EXPECT_EQ(s.events()[0].time, 0.5);
    // Only at the very start: elsewhere it is a fault like any stray word.
    EXPECT_THROW(InputScript::parse("0.5 keydown A\n\xef\xbb\xbf"
                                    "1 keyup A\n",
                                    "bom.txt"),
                 eng::AssetError);
}

TEST(InputScriptPlayer, EventsAreSeenByTheFirstFrameThatReachesTheirTime) {
    eng::Engine engine;
    eng::Input& input = engine.service<eng::Input>();
    engine.service<eng::InputScriptPlayer>().play(
        InputScript::parse("0 keydown A\n"
                           "0.5 keydown B\n"
                           "0.51 down 1 0.5 0.5\n",
                           "t.txt"));
    // Zero stands for "not seen yet", which is why the frames are counted from 1. Only the first
    // sighting is kept, as a held pointer is found again in the frames that follow.
    int frameA = 0, frameB = 0, framePointer = 0;
    for (int f = 1; f <= 40; ++f) {
        engine.frame(kDt);
        if (!frameA && input.keyDown(Key::A)) frameA = f;
        if (!frameB && input.keyDown(Key::B)) frameB = f;
        if (!framePointer && input.pointer(1)) framePointer = f;
    }
    EXPECT_EQ(frameA, 1);
    EXPECT_EQ(frameB, 30);        // 30/60 s = 0.5
    EXPECT_EQ(framePointer, 31);  // 0.51 s falls within frame 31 (0.5 .. 0.5167)
    // The event has the fraction 0.5, and the engine's screen was not set here, so this also
    // relies on a default size of 1280 × 720.
    EXPECT_EQ(input.pointer(1)->position, Vec2(640, 360));
    // The player stops by itself once its last event has been handed over.
    EXPECT_FALSE(engine.service<eng::InputScriptPlayer>().playing());
}

TEST(InputScriptPlayer, FollowsGameTimeNotRealTime) {
    eng::Engine engine;
    engine.time().timeScale = 0.5f;
    eng::Input& input = engine.service<eng::Input>();
    engine.service<eng::InputScriptPlayer>().play(InputScript::parse("0.25 keydown Q", "t.txt"));
    int frame = 0;
    for (int f = 1; f <= 60 && !frame; ++f) {
        engine.frame(kDt);
        if (input.keyDown(Key::Q)) frame = f;
    }
    // At half speed, 0.25 s of game time takes 0.5 s of real time, so frame 30. A player that
    // followed real time would press the key in frame 15.
    EXPECT_EQ(frame, 30);
}

// A snapshot of what the game saw in one frame.
std::string snapshot(const eng::Input& in) {
    // Keys at rest write nothing. A key that has just gone down adds its name and 110, for held,
    // down and up. Positions are printed with the stream's usual six significant digits, so
    // smaller differences between recording and replay don't count.
    std::ostringstream s;
    for (size_t k = 0; k < eng::kKeyCount; ++k)
        if (in.key(Key(k)) || in.keyDown(Key(k)) || in.keyUp(Key(k)))
            s << eng::keyName(Key(k)) << in.key(Key(k)) << in.keyDown(Key(k)) << in.keyUp(Key(k))
              << ' ';
    for (auto& e : in.frameEvents())
        s << int(e.type) << ':' << e.id << '@' << e.position.x << ',' << e.position.y << ' ';
    return s.str();
}

TEST(InputRecorder, ReplayReproducesTheRecordedSession) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ws_record_" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    std::vector<std::string> original;
    {
        // The recording engine lives in its own block and is gone before the replay starts, so the
        // file is all that the two runs share.
        eng::Engine engine;
        engine.service<eng::Screen>().setSize(1000, 500);
        auto& rec = engine.service<eng::InputRecorder>();
        rec.start();
        for (int f = 0; f < 90; ++f) {
            // What a person did between frames, as the window layer reports it.
            if (f == 3) rec.press(Key::W);
            if (f == 10) rec.pointerDown(1, Vec2(100.5f, 200.25f));
            if (f > 10 && f < 40) rec.pointerMove(1, Vec2(100.5f + float(f) / 3.0f, 200.25f));
            if (f == 40) rec.pointerUp(1, Vec2(113.0f, 201.0f));
            if (f == 41) {
                // The frame that lets go of W also has a whole press and release of Space, so the
                // replay must keep several events in one frame and in their order.
                rec.release(Key::W);
                rec.press(Key::Space);
                rec.release(Key::Space);
            }
            // Variable frame lengths, as in a windowed run.
            engine.frame(f % 3 == 0 ? 0.02f : 1.0f / 70.0f);
            original.push_back(snapshot(engine.service<eng::Input>()));
        }
        // Frames 11 to 39 give 29 moves. With the pointer's down and up and the two presses and
        // two releases of keys, that makes 35.
        EXPECT_EQ(rec.eventCount(), 35u);
        rec.save(path);
    }
    std::vector<std::string> replayed;
    {
        eng::Engine engine;
        // The same size as in the recording, so pixels come back unscaled and can be compared as
        // they are.
        engine.service<eng::Screen>().setSize(1000, 500);
        engine.service<eng::InputScriptPlayer>().play(InputScript::load(path));
        for (int f = 0; f < 90; ++f) {
            // The frame lengths must repeat those of the recording exactly. With others, the
            // events would fall into different frames and the snapshots would no longer line up.
            engine.frame(f % 3 == 0 ? 0.02f : 1.0f / 70.0f);
            replayed.push_back(snapshot(engine.service<eng::Input>()));
        }
    }
    // Removed before the comparison, so the file doesn't stay behind when the replay differs.
    std::filesystem::remove(path);
    EXPECT_EQ(replayed, original);
}

TEST(InputRecorder, RecordingScalesToAnotherScreen) {
    eng::Engine rec;
    rec.service<eng::Screen>().setSize(640, 360);
    auto& r = rec.service<eng::InputRecorder>();
    r.start();
    r.pointerDown(0, Vec2(320, 90));
    rec.frame(kDt);
    const std::string text = r.text();
    // The recording names the screen it was made on, and this line is what lets the player scale
    // the pixels elsewhere.
    EXPECT_NE(text.find("screen 640 360\n"), std::string::npos) << text;

    eng::Engine play;
    play.service<eng::Screen>().setSize(1280, 720);
    play.service<eng::InputScriptPlayer>().play(InputScript::parse(text, "rec.txt"));
    play.frame(kDt);
    ASSERT_NE(play.service<eng::Input>().pointer(0), nullptr);
    // Twice the size in both directions: (320, 90) on 640 × 360 becomes (640, 180) on 1280 × 720.
    EXPECT_EQ(play.service<eng::Input>().pointer(0)->position, Vec2(640, 180));
}

TEST(InputRecorder, UnwritableFileIsAnAssetError) {
    eng::Engine e;
    // Nothing was recorded before the call; the error must come from the folder that does not
    // exist.
    EXPECT_THROW(e.service<eng::InputRecorder>().save("/nonexistent/dir/rec.txt"), eng::AssetError);
}

}  // namespace
