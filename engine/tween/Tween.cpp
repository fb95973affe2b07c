/*
 * Runs timed changes of object properties: a starter fills a record slot, the returned handle sets
 * options on it by slot and id, and frame() moves the active records forward. For each one,
 * advance() counts down the delay, has begin() read the start value and work out the duration,
 * then turns elapsed time into eased progress for apply(). Ending takes two steps: kill() only
 * marks the record, and compact(), at the end of frame(), clears it and frees the slot. That split
 * lets callbacks start or cancel tweens in the middle of the loop.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace eng {

namespace {

// Slack for float frame steps summing to a duration (15 x 1/60 s = 0.25 s).

// Inverse of eulerDegrees: q = Ry * Rx * Rz. At x = +-90 degrees y and z turn
// about the same axis; all of it goes to y then.
Vec3 eulerDegreesOf(Quat q) {
    // The third column is the rotated z axis, (sin y cos x, -sin x, cos y cos x), which gives x
    // and y. The angle z comes from the middle row, which a turn about y leaves alone.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[column][row]
    // Rounding can push the sine a hair past 1, where asin would give NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    Vec3 r;
    r.x = std::asin(sx);
    // Past about 89.7 degrees cos x is close to zero, so both arguments of each atan2 nearly
    // vanish and y and z can't be told apart.
    if (std::abs(sx) < 0.99999f) {
        r.y = std::atan2(m[2][0], m[2][2]);
        r.z = std::atan2(m[0][1], m[1][1]);
    } else {
        r.y = std::atan2(-m[0][2], m[0][0]);
        r.z = 0.0f;
    }
    return glm::degrees(r);
}

float angleDegrees(Quat a, Quat b) {
    // q and -q are the same rotation, hence the absolute value: it picks the short way round. The
    // dot product is the cosine of half the angle, so a 90 degree turn gives 0.707, acos 45
    // degrees, doubled to 90.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

}  // namespace

// ---- Tween ----

template <class F>
Tween& Tween::set(F&& f) {
    // The id check in record() makes a setter on a finished or recycled slot do nothing, while the
    // chain still gets its handle back.
    if (system_)
        if (auto* r = system_->record(slot_, id_)) f(*r);
    return *this;
}

Tween& Tween::ease(Ease e) {
    return set([&](auto& r) { r.ease = e; });
}
Tween& Tween::delay(float seconds) {
    return set([&](auto& r) {
        // The delay is used up before the start, so a later change is ignored. Negative and
        // non-finite waits count as none.
        if (!r.started) r.delayLeft = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0;
    });
}
Tween& Tween::loops(int count) {
    // Zero plays would have no last update, so 0 becomes one play. Negative counts are kept and
    // mean endless.
    return set([&](auto& r) { r.loops = count == 0 ? 1 : count; });
}
Tween& Tween::realTime(bool on) {
    return set([&](auto& r) { r.realTime = on; });
}
Tween& Tween::speedBased(bool on) {
    // Read once, in begin(), where it decides whether amount is a speed or a duration.
    return set([&](auto& r) { r.speedBased = on; });
}
Tween& Tween::faceAlongPath(bool on, bool flat) {
    return set([&](auto& r) {
        r.faceAlongPath = on;
        r.faceFlat = flat;
    });
}
Tween& Tween::onUpdate(std::function<void()> fn) {
    return set([&](auto& r) { r.onUpdate = std::move(fn); });
}
Tween& Tween::onComplete(std::function<void()> fn) {
    return set([&](auto& r) { r.onComplete = std::move(fn); });
}
bool Tween::isActive() const {
    return system_ && system_->isActive(id_);
}
void Tween::cancel() {
    if (system_) system_->cancel(id_);
}

// ---- TweenSystem ----

TweenSystem::TweenSystem(Scene& scene) : scene_(scene) {}
TweenSystem::~TweenSystem() = default;

// Expects a reused slot to be in its default state, which compact() sees to; only the fields
// common to all kinds are filled here. The starter adds the end value right after.
Tween TweenSystem::make(Object& obj, Kind kind, float amount) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    Record& r = slots_[slot];
    r.id = ++lastId_;
    // The counter is unsigned and wraps to 0 after its largest value, so that one value is
    // skipped.
    if (r.id == 0) r.id = ++lastId_;  // 0 means "no tween"
    r.target = obj.ref();
    r.targetId = obj.id();
    r.kind = kind;
    r.amount = amount;
    r.createdFrame = scene_.engine().time().frameCount;
    active_.push_back(slot);
    return Tween(this, slot, r.id);
}

// Finds a record directly by slot. The id must match too, because the slot may have passed to a
// newer tween since the handle was made.
TweenSystem::Record* TweenSystem::record(uint32_t slot, TweenId id) {
    if (id == 0 || slot >= slots_.size()) return nullptr;
    Record& r = slots_[slot];
    return r.id == id && !r.dead ? &r : nullptr;
}

// Searches the active list, since a bare id doesn't say which slot it belongs to.
const TweenSystem::Record* TweenSystem::findLive(TweenId id) const {
    if (id == 0) return nullptr;
    for (uint32_t slot : active_) {
        const Record& r = slots_[slot];
        if (r.id == id && !r.dead) return &r;
    }
    return nullptr;
}

// Stores only the end value, like most starters; the start value is unknown until begin() reads it
// from the object.
Tween TweenSystem::move(Object& obj, Vec3 target, float duration) {
    Tween t = make(obj, Kind::Move, duration);
    slots_[t.slot_].to = Vec4(target, 0);
    return t;
}
Tween TweenSystem::moveLocal(Object& obj, Vec3 localTarget, float duration) {
    Tween t = make(obj, Kind::MoveLocal, duration);
    slots_[t.slot_].to = Vec4(localTarget, 0);
    return t;
}
Tween TweenSystem::moveY(Object& obj, float worldY, float duration) {
    Tween t = make(obj, Kind::MoveY, duration);
    slots_[t.slot_].to = Vec4(worldY, 0, 0, 0);
    return t;
}
Tween TweenSystem::rotate(Object& obj, Quat target, float duration) {
    Tween t = make(obj, Kind::Rotate, duration);
    // Both slerp and the exact final value in apply() use this quaternion as it is, so it has to
    // be of unit length.
    slots_[t.slot_].qTo = glm::normalize(target);
    return t;
}
Tween TweenSystem::rotateLocal(Object& obj, Quat localTarget, float duration) {
    Tween t = make(obj, Kind::RotateLocal, duration);
    slots_[t.slot_].qTo = glm::normalize(localTarget);
    return t;
}
Tween TweenSystem::rotateAxis(Object& obj, Axis axis, float degrees, float duration) {
    Tween t = make(obj, Kind::RotateAxis, duration);
    Record& r = slots_[t.slot_];
    r.axis = axis;
    r.to = Vec4(degrees, 0, 0, 0);
    return t;
}
Tween TweenSystem::scale(Object& obj, Vec3 localTarget, float duration) {
    Tween t = make(obj, Kind::Scale, duration);
    slots_[t.slot_].to = Vec4(localTarget, 0);
    return t;
}
Tween TweenSystem::color(Object& obj, std::function<Color()> get, std::function<void(Color)> set,
                         Color target, float duration) {
    Tween t = make(obj, Kind::Color, duration);
    Record& r = slots_[t.slot_];
    r.getColor = std::move(get);
    r.setColor = std::move(set);
    r.to = target;
    return t;
}
Tween TweenSystem::value(Object& obj, float from, float to, float duration,
                         std::function<void(float)> set) {
    Tween t = make(obj, Kind::Value, duration);
    Record& r = slots_[t.slot_];
    // A plain number has no property to read back, so its start value is set here and begin()
    // leaves it as it is.
    r.from = Vec4(from, 0, 0, 0);
    r.to = Vec4(to, 0, 0, 0);
    r.setValue = std::move(set);
    return t;
}
Tween TweenSystem::path(Object& obj, std::vector<Vec3> points, float duration) {
    Tween t = make(obj, Kind::Path, duration);
    slots_[t.slot_].spline.setPoints(std::move(points));
    return t;
}

// Leaves the callbacks and the slot in place, because the record may be the one whose callback is
// running. Counting a record once, however often it is killed, keeps dying_ equal to the number of
// marked records that compact() has to clear.
void TweenSystem::kill(Record& r) {
    if (!r.dead) ++dying_;
    r.dead = true;
}

void TweenSystem::cancel(const Object& obj) {
    const uint32_t id = obj.id();
    for (uint32_t slot : active_) {
        Record& r = slots_[slot];
        // Compares ids instead of following the reference, so records are matched without touching
        // their target.
        if (!r.dead && r.targetId == id) kill(r);
    }
}

void TweenSystem::cancel(TweenId id) {
    if (id == 0) return;
    for (uint32_t slot : active_) {
        Record& r = slots_[slot];
        if (r.id == id && !r.dead) kill(r);
    }
}

bool TweenSystem::isTweening(const Object& obj) const {
    const uint32_t id = obj.id();
    for (uint32_t slot : active_) {
        const Record& r = slots_[slot];
        if (!r.dead && r.targetId == id && r.target) return true;
    }
    return false;
}

bool TweenSystem::isActive(TweenId id) const {
    const Record* r = findLive(id);
    // A destroyed target counts as inactive at once, even though the record is only marked dead
    // when advance() next reaches it.
    return r && r->target;
}

size_t TweenSystem::activeCount() const {
    size_t n = 0;
    for (uint32_t slot : active_) {
        const Record& r = slots_[slot];
        if (!r.dead && r.target) ++n;
    }
    return n;
}

void TweenSystem::frame() {
    const Time& time = scene_.engine().time();
    // Tweens made by the callbacks below wait for the next frame; they are
    // appended, so the count taken here leaves them out.
    const size_t count = active_.size();
    // Goes by index because a callback may append to active_ and make the vector reallocate, which
    // would break iterators.
    for (size_t i = 0; i < count; ++i) {
        Record& r = slots_[active_[i]];
        // A tween made earlier in this frame waits too, so it doesn't receive frame time that
        // passed before it existed.
        if (r.dead || r.createdFrame == time.frameCount) continue;
        advance(r, r.realTime ? time.unscaledDeltaTime : time.frameDeltaTime);
    }
    compact();
}

void TweenSystem::compact() {
    if (dying_ == 0) return;  // nothing ended since the last pass: the list stays as it is
    dying_ = 0;
    // Closes the gaps in place and keeps creation order: slots 4, 7, 2 with 7 dead become 4, 2,
    // and 7 goes to free_. The write position never overtakes the read position.
    size_t keep = 0;
    for (uint32_t slot : active_) {
        Record& r = slots_[slot];
        if (r.dead) {
            // This also sets the id back to 0, so old handles to the slot no longer match.
            r = Record{};  // lets go of the callbacks and what they hold
            free_.push_back(slot);
        } else {
            active_[keep++] = slot;
        }
    }
    active_.resize(keep);
}

// Takes the start value and the distance to the target. It has to run after the delay, so that the
// tween sets off from where the object is by then.
void TweenSystem::begin(Record& r, Object& o) {
    r.started = true;
    r.elapsed = 0;
    r.loopsDone = 0;
    float distance = 0;
    switch (r.kind) {
        case Kind::Move:
            r.from = Vec4(o.position(), 0);
            distance = glm::length(Vec3(r.to - r.from));
            break;
        case Kind::MoveLocal:
            r.from = Vec4(o.localPosition(), 0);
            distance = glm::length(Vec3(r.to - r.from));
            break;
        case Kind::MoveY:
            r.from = Vec4(o.position().y, 0, 0, 0);
            distance = std::abs(r.to.x - r.from.x);
            break;
        case Kind::Scale:
            r.from = Vec4(o.localScale(), 0);
            distance = glm::length(Vec3(r.to - r.from));
            break;
        case Kind::Rotate:
            r.qFrom = o.rotation();
            distance = angleDegrees(r.qFrom, r.qTo);
            break;
        case Kind::RotateLocal:
            r.qFrom = o.localRotation();
            distance = angleDegrees(r.qFrom, r.qTo);
            break;
        case Kind::RotateAxis:
            // All three angles are captured once; apply() replaces one of them and rebuilds the
            // rotation, so the other two stay as they were at the start.
            r.euler = eulerDegreesOf(o.localRotation());
            r.from = Vec4(r.euler[int(r.axis)], 0, 0, 0);
            distance = std::abs(r.to.x - r.from.x);
            break;
        case Kind::Color:
            if (r.getColor) scene_.guarded([&] { r.from = r.getColor(); });
            distance = glm::length(r.to - r.from);
            break;
        case Kind::Value:
            distance = std::abs(r.to.x - r.from.x);
            break;
        case Kind::Path:
            distance = r.spline.length();
            break;
    }
    // With a speed, 10 units at 4 per second take 2.5 s. A speed of zero or less gives duration 0,
    // which advance() treats as an immediate finish for a finite number of plays.
    float d = r.speedBased ? (r.amount > 0.0f ? distance / r.amount : 0.0f) : r.amount;
    r.duration = std::isfinite(d) && d > 0.0f ? d : 0.0f;
}

void TweenSystem::apply(Record& r, Object& o, float p, bool last) {
    // The last update lands exactly on the end value; punch and shake end
    // where they began.
    const bool back = endsAtStart(r.ease);
    // On the last update p is ignored and the stored value used, so no rounding error remains.
    // Otherwise p may leave 0..1, as overshooting easings do, and the value then passes the
    // target.
    const Vec4 v = last ? (back ? r.from : r.to) : r.from + (r.to - r.from) * p;
    switch (r.kind) {
        case Kind::Move:
            o.setPosition(Vec3(v));
            break;
        case Kind::MoveLocal:
            o.setLocalPosition(Vec3(v));
            break;
        case Kind::MoveY: {
            // Reads the position afresh each time, so x and z changes made by other code survive.
            Vec3 pos = o.position();
            pos.y = v.x;
            o.setPosition(pos);
            break;
        }
        case Kind::Scale:
            o.setLocalScale(Vec3(v));
            break;
        case Kind::Rotate:
        case Kind::RotateLocal: {
            const Quat q = last ? (back ? r.qFrom : r.qTo) : glm::slerp(r.qFrom, r.qTo, p);
            if (r.kind == Kind::Rotate)
                o.setRotation(q);
            else
                o.setLocalRotation(q);
            break;
        }
        case Kind::RotateAxis: {
            Vec3 e = r.euler;
            e[int(r.axis)] = v.x;
            o.setLocalRotation(eulerDegrees(e));
            break;
        }
        case Kind::Color:
            if (r.setColor) scene_.guarded([&] { r.setColor(v); });
            break;
        case Kind::Value:
            if (r.setValue) scene_.guarded([&] { r.setValue(v.x); });
            break;
        case Kind::Path: {
            const Spline& s = r.spline;
            const float f = last ? (back ? 0.0f : 1.0f) : p;
            o.setPosition(last ? (back ? s.start() : s.end()) : s.pointAtFraction(f));
            if (r.faceAlongPath) {
                // The tangent is only asked for within the curve, although an overshooting easing
                // may carry f outside 0..1.
                Vec3 dir = s.tangentAtFraction(std::clamp(f, 0.0f, 1.0f));
                if (r.faceFlat) dir = normalizeOrZero(Vec3(dir.x, 0.0f, dir.z));
                // A vertical stretch flattened to the ground has no direction left; the object
                // then keeps its last rotation.
                if (dir != Vec3(0.0f)) o.setRotation(lookRotation(dir));
            }
            break;
        }
    }
}

void TweenSystem::advance(Record& r, float dt) {
    Object* o = r.target.get();
    if (!o) {
        kill(r);  // its object is gone: end without a word
        return;
    }
    // A negative or non-finite frame time counts as no time at all, so it can't run a tween
    // backwards or spoil elapsed.
    double step = std::isfinite(dt) ? std::max(0.0f, dt) : 0.0;
    if (!r.started) {
        // With 0.1 s of delay left and a step of 0.25 s, delayLeft becomes -0.15 and the first
        // play begins with 0.15 s already gone.
        r.delayLeft -= step;
        if (!waitLeftIsCrumb(r.delayLeft)) return;
        // What is left of this frame; float steps summing to the delay leave crumbs.
        step = waitLeftIsCrumb(-r.delayLeft) ? 0.0 : -r.delayLeft;
        r.delayLeft = 0;
        begin(r, *o);
        if (r.dead || !r.target) return;  // the colour getter may have cancelled it
    }
    r.elapsed += step;
    const bool forever = r.loops < 0;
    bool last = false;
    float progress = 1.0f;
    // Handled apart because the loop below could never use up a zero duration and the division
    // would fail. Endless tweens stay at full progress until cancelled.
    if (r.duration <= 0.0f) {
        last = !forever;
    } else {
        // One long frame may cover several plays. With duration 0.25, three loops and a step of
        // 0.6, two plays are used up, 0.1 s remains and progress is 0.4.
        while (waitPassed(r.elapsed, r.duration)) {
            if (!forever && r.loopsDone + 1 >= r.loops) {
                last = true;
                break;
            }
            // The next play starts over from the same start value.
            r.elapsed = std::max(0.0, r.elapsed - r.duration);
            // Endless tweens don't count their plays, so the counter can't overflow.
            if (!forever) ++r.loopsDone;
        }
        if (!last) progress = float(r.elapsed / r.duration);
    }
    apply(r, *o, ease(r.ease, progress), last);
    // A colour or value setter run by apply() may have cancelled this tween; no further callback
    // may follow then.
    if (r.dead) return;
    if (r.onUpdate) scene_.guarded([&] { r.onUpdate(); });
    if (!last || r.dead) return;
    // Dead before its completion step, so that step sees the object as no
    // longer tweening; the slot is recycled only after the tween step.
    kill(r);
    if (r.onComplete) scene_.guarded([&] { r.onComplete(); });
}

}  // namespace eng
