/*
 * Turns script text into a time-sorted list of events, plays such a list back into Input, and
 * records live input in the same format. The parser works line by line, stamps each event with its
 * line number and, for pixel positions, the `screen` size in force, and throws AssetError at the
 * first fault. The player copies the events and, each time it is pumped, delivers those that are
 * due, turning positions into pixels at that moment. The recorder forwards each call to Input at
 * once but holds its text back until beginFrame, which adds the game time.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/AssetFile.h"
#include "engine/core/Chars.h"

namespace eng {

namespace {

// The results are views into `line`, so they are valid only while that text lives. '\r' counts as
// a blank, so CRLF files parse like LF ones.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        // Blanks at the end of the line leave j == i; without this test they would add an empty
        // word.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A word of the script, quoted for a message.
std::string quoted(std::string_view s) {
    return "\"" + excerpt(s) + "\"";
}

template <class T>
std::string shortest(T v) {
    char buf[64];
    auto [end, ec] = eng::toChars(buf, buf + sizeof buf, v);
    // The text is copied out because `buf` is local. A failed conversion yields "0", so the caller
    // still writes a number.
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

class Parser {
public:
    Parser(const std::string& fileName) : file_(fileName) {}

    // Good for one call per Parser: the events are moved out at the end and the line count is not
    // reset.
    std::vector<ScriptEvent> run(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            ++line_;
            std::string_view l = raw;
            // Editors may start a UTF-8 file with a byte-order mark; it is no part of the text.
            if (line_ == 1 && l.substr(0, 3) == "\xef\xbb\xbf") l.remove_prefix(3);
            // Cut before splitting, so a line holding just a comment yields no words and is
            // skipped, though it still counts for line numbers.
            if (size_t hash = l.find('#'); hash != std::string_view::npos) l = l.substr(0, hash);
            auto t = tokens(l);
            if (t.empty()) continue;
            parseLine(t);
        }
        // Lines may be written in any time order. The sort must be stable: a tap's down and up
        // share one time, and swapping them would leave the pointer held.
        std::stable_sort(out_.begin(), out_.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
            return a.time < b.time;
        });
        return std::move(out_);
    }

private:
    [[noreturn]] void fail(const std::string& msg) const {
        throw AssetError(file_, "line " + std::to_string(line_), msg);
    }

    void parseLine(const std::vector<std::string_view>& t) {
        if (t[0] == "screen") {
            if (t.size() != 3) fail("screen needs a width and a height in pixels");
            double w, h;
            if (!parseFiniteNumber(t[1], w) || !parseFiniteNumber(t[2], h) || w < 1 || h < 1 ||
                w != std::trunc(w) || h != std::trunc(h) || w > 100000 || h > 100000)
                fail("screen size must be two whole numbers of pixels, 1 or more");
            // Holds for pixel positions on the lines below, up to the next `screen` line; events
            // already read keep the size they were given.
            screen_ = Vec2(float(w), float(h));
            return;
        }
        double time;
        if (!parseFiniteNumber(t[0], time))
            fail("expected a time in seconds or \"screen\", found " + quoted(t[0]));
        if (time < 0) fail("time must not be negative");
        if (t.size() < 2) fail("expected an event after the time");
        const std::string_view what = t[1];
        std::vector<std::string_view> args(t.begin() + 2, t.end());

        using T = ScriptEvent::Type;
        if (what == "keydown" || what == "keyup") {
            if (args.size() != 1) fail(std::string(what) + " needs one key name");
            auto k = keyFromName(args[0]);
            if (!k) fail("unknown key " + quoted(args[0]));
            ScriptEvent e = base(time, what == "keydown" ? T::KeyDown : T::KeyUp);
            e.key = *k;
            add(e);
        } else if (what == "down" || what == "move" || what == "up" || what == "tap") {
            if (args.size() != 2 && args.size() != 3)
                fail(std::string(what) + " needs [pointer id] x y");
            // Two arguments are x and y for pointer 0; three put the id first. That is why x and y
            // are taken from the end of the list.
            const int id = args.size() == 3 ? pointerId(args[0]) : 0;
            ScriptEvent e = pointerEvent(time, id, args[args.size() - 2], args.back());
            if (what == "tap") {
                e.type = T::PointerDown;
                add(e);
                e.type = T::PointerUp;
            } else {
                e.type = what == "down"   ? T::PointerDown
                         : what == "move" ? T::PointerMove
                                          : T::PointerUp;
            }
            add(e);
        } else if (what == "drag") {
            if (args.size() != 6 && args.size() != 7)
                fail("drag needs [pointer id] x1 y1 x2 y2 duration steps");
            // Offset of x1: an explicit pointer id moves the other six arguments along by one.
            const size_t o = args.size() == 7 ? 1 : 0;
            const int id = o ? pointerId(args[0]) : 0;
            ScriptEvent a = pointerEvent(time, id, args[o], args[o + 1]);
            ScriptEvent b = pointerEvent(time, id, args[o + 2], args[o + 3]);
            // The moves are interpolated between the two positions, which has no meaning between a
            // fraction and a pixel count.
            if (a.fraction != b.fraction) fail("drag start and end must use the same units");
            double duration, steps;
            if (!parseFiniteNumber(args[o + 4], duration) || duration < 0)
                fail("drag duration must be a number of seconds, 0 or more");
            if (!parseFiniteNumber(args[o + 5], steps) || steps < 1 || steps != std::trunc(steps) ||
                steps > 100000)
                fail("drag steps must be a whole number, 1 or more");
            // The cast is exact, as the checks above leave a whole number from 1 to 100000.
            const int n = int(steps);
            // Counts the n moves plus the down and the up, so an oversized drag is refused before
            // its first event is stored.
            if (out_.size() + size_t(n) + 2 > InputScript::kMaxEvents) tooMany();
            a.type = T::PointerDown;
            add(a);
            for (int i = 1; i <= n; ++i) {
                ScriptEvent m = a;
                // The moves run from 1/n to n/n, as the down already covers the start. For example
                // "1 drag 0 0 1 1 2 4" gives a down at 1, moves at 1.5, 2, 2.5 and 3 to 0.25, 0.5,
                // 0.75 and 1 on both axes, and an up at 3.
                const float f = float(i) / float(n);
                m.type = T::PointerMove;
                m.time = time + duration * double(i) / double(n);
                m.position = a.position + (b.position - a.position) * f;
                add(m);
            }
            b.type = T::PointerUp;
            b.time = time + duration;
            add(b);
        } else {
            fail("unknown event " + quoted(what) +
                 " (expected down, move, up, tap, drag, keydown or keyup)");
        }
    }

    void add(const ScriptEvent& e) {
        if (out_.size() >= InputScript::kMaxEvents) tooMany();
        out_.push_back(e);
    }
    [[noreturn]] void tooMany() const {
        fail("more than " + std::to_string(InputScript::kMaxEvents) +
             " events in one script (drag steps count each)");
    }

    ScriptEvent base(double time, ScriptEvent::Type type) const {
        ScriptEvent e;
        e.time = time;
        e.type = type;
        e.line = line_;
        return e;
    }

    int pointerId(std::string_view s) const {
        double v;
        // The upper bound matters for the cast below: converting a double outside the range of int
        // is undefined behaviour.
        if (!parseFiniteNumber(s, v) || v < 0 || v != std::trunc(v) ||
            v > double(std::numeric_limits<int>::max()))
            fail("pointer id must be a whole number, 0 or more, found " + quoted(s));
        return int(v);
    }

    // One coordinate: "0.25" (a fraction of the screen) or "320px".
    float coordinate(std::string_view s, bool& fraction) const {
        // Reports the unit through `fraction`. A bare "px" has no digits, so it is taken as a
        // fraction and then refused as not a number.
        fraction = !(s.size() > 2 && s.substr(s.size() - 2) == "px");
        double v;
        if (!parseFiniteNumber(fraction ? s : s.substr(0, s.size() - 2), v))
            fail("expected a position, found " + quoted(s));
        if (fraction && (v < 0 || v > 1))
            fail("a fraction of the screen must be within 0..1 (write pixels as " + excerpt(s) +
                 "px)");
        // Pixels may be negative or beyond the screen, unlike fractions; just their size is
        // limited.
        if (!fraction && std::abs(v) > InputScript::kMaxPixels)
            fail("pixels must be within -1000000..1000000, found " + quoted(s));
        return float(v);
    }

    ScriptEvent pointerEvent(double time, int id, std::string_view x, std::string_view y) const {
        // PointerMove is a placeholder that the callers overwrite with the real type.
        ScriptEvent e = base(time, ScriptEvent::Type::PointerMove);
        e.pointerId = id;
        bool fx, fy;
        e.position = Vec2(coordinate(x, fx), coordinate(y, fy));
        if (fx != fy) fail("x and y must both be fractions or both pixels");
        e.fraction = fx;
        // With no `screen` line so far this stays zero, which pixels() takes as "use the numbers
        // as written".
        if (!fx) e.reference = screen_;
        return e;
    }

    std::string file_;
    int line_ = 0;
    Vec2 screen_{0.0f};
    std::vector<ScriptEvent> out_;
};

}  // namespace

Vec2 ScriptEvent::pixels(Vec2 screen) const {
    // A fraction follows the current screen: x = 0.25 on a width of 1280 gives 320.
    if (fraction) return position * screen;
    // Example: x = 320 written under a width of 640 becomes 640 on a width of 1280. The test for
    // zero also prevents a division by zero.
    if (reference.x > 0 && reference.y > 0 && reference != screen)
        return position * (screen / reference);
    return position;
}

InputScript InputScript::parse(const std::string& text, const std::string& fileName) {
    InputScript s;
    s.fileName_ = fileName;
    s.events_ = Parser(fileName).run(text);
    return s;
}

InputScript InputScript::load(const std::string& path) {
    // A script is a file: a device (/dev/zero, a terminal) or a pipe never ends or
    // waits for ever.
    std::error_code ec;
    // With the error code, status() does not throw. A missing path or a directory passes the check
    // below and is left to readAssetText.
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_directory(st) &&
        !std::filesystem::is_regular_file(st))
        throw AssetError(path, "", "cannot read file: not a regular file");
    return parse(readAssetText(path), path);
}

// ---- player ----

InputScriptPlayer::InputScriptPlayer(Engine& engine)
    : engine_(engine), screen_(engine.service<Screen>()) {
    // Registers this object as an input source; pump() is the entry point for that role.
    engine.service<Input>().addSource(this);
}

void InputScriptPlayer::play(const InputScript& script) {
    // A copy, so the script may be destroyed while it is being played.
    events_ = script.events();
    next_ = 0;
}

void InputScriptPlayer::stop() {
    events_.clear();
    next_ = 0;
}

void InputScriptPlayer::pump(Input& input) {
    const double now = engine_.time().time;
    const Vec2 screen = screen_.size();
    // Delivers every event that is due, so a long frame catches up on several at once, in order.
    // `next_` marks the first event not yet delivered.
    while (next_ < events_.size() && waitPassed(now, events_[next_].time)) {
        const ScriptEvent& e = events_[next_++];
        // Positions are converted here and not in play(), so a screen that changes size during
        // playback is respected.
        deliverInput(InputEvent{e.type, e.pointerId, e.pixels(screen), e.key}, input);
    }
}

// ---- recorder ----

InputRecorder::InputRecorder(Engine& engine)
    : engine_(engine), input_(engine.service<Input>()), screen_(engine.service<Screen>()) {}

void InputRecorder::start() {
    recording_ = true;
    pending_.clear();
    lines_.clear();
    // No real screen has this size, so the first recorded event is preceded by a `screen` line.
    screenW_ = screenH_ = 0;
    eventCount_ = 0;
}

void InputRecorder::stop() {
    // Entries still pending are kept, and the next beginFrame writes them out.
    recording_ = false;
}

void InputRecorder::add(std::string what) {
    if (recording_) pending_.push_back(std::move(what));
}

namespace {
// Builds the part of a line after the time, such as "down 0 320px 180px". The id is written even
// when it is 0.
std::string pointerText(const char* what, int id, Vec2 p) {
    return std::string(what) + " " + std::to_string(id) + " " + shortest(p.x) + "px " +
           shortest(p.y) + "px";
}
}  // namespace

void InputRecorder::press(Key k) {
    // Input gets the key whether or not a recording runs; add() drops the text when none does.
    input_.press(k);
    add(std::string("keydown ") + keyName(k));
}
void InputRecorder::release(Key k) {
    input_.release(k);
    add(std::string("keyup ") + keyName(k));
}
void InputRecorder::pointerDown(int id, Vec2 p) {
    input_.pointerDown(id, p);
    // A negative id still reaches Input but is not recorded, because the parser refuses negative
    // ids and the whole script would fail to load.
    if (id >= 0) add(pointerText("down", id, p));
}
void InputRecorder::pointerMove(int id, Vec2 p) {
    input_.pointerMove(id, p);
    if (id >= 0) add(pointerText("move", id, p));
}
void InputRecorder::pointerUp(int id, Vec2 p) {
    input_.pointerUp(id, p);
    if (id >= 0) add(pointerText("up", id, p));
}

void InputRecorder::beginFrame() {
    // Without this, a change of screen size would write a `screen` line with no event under it.
    if (pending_.empty()) return;
    const Screen& screen = screen_;
    // Must come before the events below, since a `screen` line applies to what follows it.
    if (screen.width != screenW_ || screen.height != screenH_) {
        screenW_ = screen.width;
        screenH_ = screen.height;
        lines_.push_back("screen " + std::to_string(screenW_) + " " + std::to_string(screenH_));
    }
    // One time for the whole batch: these events arrived since the last frame and are stamped with
    // the frame now starting. Their order is kept on replay by the stable sort.
    const std::string t = shortest(engine_.time().time);
    for (auto& p : pending_) lines_.push_back(t + " " + p);
    eventCount_ += pending_.size();
    pending_.clear();
}

std::string InputRecorder::text() const {
    // The heading starts with '#', so the parser skips it. Events still pending have no time yet
    // and are left out.
    std::string out = "# webspinner input recording: game time, event\n";
    for (auto& l : lines_) out += l + "\n";
    return out;
}

void InputRecorder::save(const std::string& path) const {
    // Binary mode keeps "\n" as it is on each platform; an existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw AssetError(path, "", "cannot write the input recording");
    out << text();
    // Writes are buffered, so a full disk may show up only at the flush; the stream is tested
    // again after it.
    out.flush();
    if (!out) throw AssetError(path, "", "cannot write the input recording");
}

}  // namespace eng
