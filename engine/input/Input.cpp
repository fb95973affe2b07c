/*
 * Collects key and pointer changes in a queue and turns them into per-frame state when beginFrame
 * runs. The injection calls only append; apply is the one place that changes held states,
 * positions and the frame's event list. Queue order is kept, so a press and release queued
 * together both show: down and up are set while held ends false.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace eng {

namespace {

// Indexed by Key.
constexpr const char* kKeyNames[] = {
    "A",         "B",       "C",        "D",   "E",         "F",         "G",          "H",
    "I",         "J",       "K",        "L",   "M",         "N",         "O",          "P",
    "Q",         "R",       "S",        "T",   "U",         "V",         "W",          "X",
    "Y",         "Z",       "0",        "1",   "2",         "3",         "4",          "5",
    "6",         "7",       "8",        "9",   "Left",      "Right",     "Up",         "Down",
    "Space",     "Escape",  "Enter",    "Tab", "Backspace", "LeftShift", "RightShift", "LeftCtrl",
    "RightCtrl", "LeftAlt", "RightAlt", "F1",  "F2",        "F3",        "F4",         "F5",
    "F6",        "F7",      "F8",       "F9",  "F10",       "F11",       "F12",
};
// Checks only the count; the names must also follow the order of Key, since both lookups use the
// index.
static_assert(std::size(kKeyNames) == kKeyCount, "one name per key");

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const char* keyName(Key k) {
    // Key::Count and anything beyond it gives "?" instead of reading past the table.
    return size_t(k) < kKeyCount ? kKeyNames[size_t(k)] : "?";
}

std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 0; i < kKeyCount; ++i)
        if (equalsIgnoreCase(name, kKeyNames[i])) return Key(i);
    static const std::pair<const char*, Key> kAliases[] = {
        {"Shift", Key::LeftShift}, {"Ctrl", Key::LeftCtrl}, {"Alt", Key::LeftAlt},
        {"Esc", Key::Escape},      {"Return", Key::Enter},
    };
    for (auto& [alias, k] : kAliases)
        if (equalsIgnoreCase(name, alias)) return k;
    return std::nullopt;
}

Input::Input(Engine&) {}

void Input::press(Key k) {
    queue_.push_back({Op::Press, k, 0, Vec2(0.0f)});
}
void Input::release(Key k) {
    queue_.push_back({Op::Release, k, 0, Vec2(0.0f)});
}
void Input::pointerDown(int id, Vec2 p) {
    // Key::A only fills the key slot here; apply does not use it to change key state for pointer
    // operations.
    if (id >= 0) queue_.push_back({Op::Down, Key::A, id, p});
}
void Input::pointerMove(int id, Vec2 p) {
    if (id >= 0) queue_.push_back({Op::Move, Key::A, id, p});
}
void Input::pointerUp(int id, Vec2 p) {
    if (id >= 0) queue_.push_back({Op::Up, Key::A, id, p});
}
void Input::releaseAll() {
    // Queued like the rest, so it also releases presses queued before it, but not those queued
    // after.
    queue_.push_back({Op::ReleaseAll, Key::A, 0, Vec2(0.0f)});
}

void Input::addSource(InputSource* source) {
    // A source added twice would be pumped twice a frame, so duplicates and null are skipped.
    if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

float Input::axis(std::string_view name) const {
    // Two keys for the same direction count once: Right with D is 1, and adding Left brings it to
    // 0.
    auto held = [this](Key a, Key b) { return key(a) || key(b); };
    float v = 0.0f;
    if (name == "Horizontal") {
        v = (held(Key::Right, Key::D) ? 1.0f : 0.0f) - (held(Key::Left, Key::A) ? 1.0f : 0.0f);
    } else if (name == "Vertical") {
        v = (held(Key::Up, Key::W) ? 1.0f : 0.0f) - (held(Key::Down, Key::S) ? 1.0f : 0.0f);
    }
    return v;
}

const PointerState* Input::pointer(int id) const {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

// The result points into pointers_, so it must not be kept across a push_back or erase.
PointerState* Input::find(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

void Input::beginFrame() {
    // Sources run before the queue is swapped, which is what gets their events into this same
    // frame, after those already waiting.
    for (InputSource* s : sources_) s->pump(*this);

    for (auto& k : keys_) k.down = k.up = false;
    // Runs before this frame's releases are applied, so a lifted finger stays readable with its up
    // flag for one full frame.
    std::erase_if(pointers_, [](const PointerState& p) { return !p.held && p.id != 0; });
    for (auto& p : pointers_) {
        p.down = p.up = false;
        p.delta = Vec2(0.0f);
    }
    frameEvents_.clear();

    // Apply from a second buffer: a source or handler may queue more while we go.
    applying_.swap(queue_);
    for (const Queued& q : applying_) apply(q);
    applying_.clear();
}

void Input::apply(const Queued& q) {
    switch (q.op) {
        case Op::Press: {
            KeyState& k = keys_[size_t(q.key)];
            if (!k.held) k.held = k.down = true;  // a repeat of a held key changes nothing
            return;
        }
        case Op::Release: {
            KeyState& k = keys_[size_t(q.key)];
            if (k.held) {
                k.held = false;
                k.up = true;
            }
            return;
        }
        case Op::ReleaseAll:
            // Going through apply sets the up flags and records Up events, as for ordinary
            // releases. Releasing never grows pointers_, so the index loops stay valid.
            for (size_t i = 0; i < kKeyCount; ++i)
                if (keys_[i].held) apply({Op::Release, Key(i), 0, Vec2(0.0f)});
            for (size_t i = 0; i < pointers_.size(); ++i)
                if (pointers_[i].held)
                    apply({Op::Up, Key::A, pointers_[i].id, pointers_[i].position});
            return;
        case Op::Down: {
            PointerState* p = find(q.id);
            // Treated as a move, so pressPosition and the down flag keep describing the original
            // press.
            if (p && p->held) return apply({Op::Move, q.key, q.id, q.position});
            if (!p) {
                int held = 0;
                for (auto& s : pointers_) held += s.held ? 1 : 0;
                if (held >= kMaxPointers) return;
                // Starts at the event's position, so the delta added below is zero for a new
                // pointer.
                pointers_.push_back(PointerState{q.id, q.position});
                p = &pointers_.back();
            }
            p->delta += q.position - p->position;
            p->position = q.position;
            p->pressPosition = q.position;
            p->held = p->down = true;
            frameEvents_.push_back({PointerEventType::Down, q.id, q.position});
            return;
        }
        case Op::Move: {
            PointerState* p = find(q.id);
            if (!p) {
                // A move may come before any press, as with a hovering mouse; the new entry is not
                // held.
                pointers_.push_back(PointerState{q.id, q.position});
                p = &pointers_.back();
            }
            // Deltas add up over the frame: x going from 10 to 15 and then 12 gives 5 - 3 = 2.
            p->delta += q.position - p->position;
            p->position = q.position;
            frameEvents_.push_back({PointerEventType::Move, q.id, q.position});
            return;
        }
        case Op::Up: {
            PointerState* p = find(q.id);
            // A stray release leaves no up flag and no event.
            if (!p || !p->held) return;
            p->delta += q.position - p->position;
            p->position = q.position;
            p->held = false;
            p->up = true;
            frameEvents_.push_back({PointerEventType::Up, q.id, q.position});
            return;
        }
    }
}

}  // namespace eng
