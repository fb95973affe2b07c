#pragma once
// Tweens: values that glide from where they are to a target over a duration or
// at a speed, along an easing curve.
//
//   auto& tw = eng::tweens(scene);
//   tw.moveLocal(cocoon, {0, 0.25f * k, 0}, 0.25f).ease(eng::Ease::InSine);
//   tw.scale(popup, eng::Vec3(1), 0.5f).ease(eng::Ease::OutBack);
//   tw.scale(popup, eng::Vec3(0), 0.5f).ease(eng::Ease::InBack)
//       .onComplete([p = popup.ref()] { if (p) p.get()->setActive(false); });
//   tw.rotateAxis(fly, eng::Axis::X, -90.0f, 0.5f).ease(eng::Ease::OutSine);
//   tw.move(nestModel, home + eng::Vec3(0.1f), 0.1f).ease(eng::Ease::Shake).loops(25);
//   tw.value(hud, 0.0f, 1.0f, 0.5f, [](float v) { ... });
//   tw.path(queen, points, 10.0f).speedBased().faceAlongPath().delay(0.5f);
//   tw.cancel(head);
//
// Properties. move / moveLocal: world / local position; moveY: world height
// only (x and z are left to whoever else moves the object); rotate /
// rotateLocal: world / local rotation, the short way round; rotateAxis: one
// local Euler angle (the engine's eulerDegrees convention) from its current
// value to the given number of degrees, literally (no wrapping, so 360 is a
// full turn), the other two angles kept; scale: local scale; color: a colour
// read and written through a getter and a setter (renderers own colours);
// value: a plain number handed to a setter; path: the world position along a
// constant-pace Catmull-Rom Spline through the points (see Spline.h), with the
// easing applied to the progress, optionally turned to look along the curve.
//
// Timing. Every tween belongs to an object: it ends silently (no update, no
// completion) once that object is destroyed, and cancel(object) stops all of
// the object's tweens without completion steps. A tween advances in the
// scene's tween step (frame step 5) from the frame after the one it was made
// in, by the scaled frame time, or by the unscaled one with realTime(), so
// real-time tweens run while the time scale is 0. Start values are read when
// the tween starts, after its delay; the frame that ends the delay already
// moves it by what is left of the frame. The number passed to a starter is the
// duration in seconds, or the speed with speedBased(): then the duration is
// the distance to cover / speed (units per second; degrees per second for
// rotations; the spline's length for paths), worked out at the start. A zero
// duration, zero distance or non-positive speed finishes at the start.
//
// Loops. loops(n) plays n times in a row, each time from the same start
// value; completion follows the last play; loops(-1) plays until cancelled.
//
// Ends. The last update of a tween sets exactly the target (for the punch and
// shake easings, which return to where they began: exactly the start value);
// then its update step runs, then its completion step, all in that frame.
// Callbacks may start and cancel tweens, also of the same object; tweens
// started inside the tween step advance from the next frame. A missing
// reference thrown by a callback is counted by the scene and skips only that
// callback. Callbacks that touch other objects should hold Ref<> handles.
//
// Options set on the returned Tween take effect when set before the tween
// starts (the same frame, in practice); on a finished tween they do nothing.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Spline.h"

namespace eng {

class Object;
class TweenSystem;

// Identifies one tween; 0 is no tween.
using TweenId = uint32_t;

enum class Axis { X, Y, Z };

// A handle to a tween just made, for setting its options in a chain. Cheap to
// copy; safe to keep while its scene lives: once the tween is over, setters do
// nothing. Keep the TweenId instead where the handle could outlive the scene.
class Tween {
public:
    Tween() = default;

    Tween& ease(Ease e);
    // Seconds to wait before starting (game time, or real time with realTime).
    Tween& delay(float seconds);
    Tween& loops(int count);
    Tween& realTime(bool on = true);
    // The starter's number is a speed instead of a duration.
    Tween& speedBased(bool on = true);
    // Path tweens: turn the object to look along the curve's tangent; with
    // `flat`, along its horizontal part only (no pitching up and down).
    Tween& faceAlongPath(bool on = true, bool flat = false);
    // After every change of the value, the last one included.
    Tween& onUpdate(std::function<void()> fn);
    // Once, after the last update; never for a cancelled tween.
    Tween& onComplete(std::function<void()> fn);

    TweenId id() const { return id_; }
    // Waiting for its delay or running.
    bool isActive() const;
    void cancel();

private:
    friend class TweenSystem;
    Tween(TweenSystem* system, uint32_t slot, TweenId id) : system_(system), slot_(slot), id_(id) {}
    template <class F>
    Tween& set(F&& f);

    TweenSystem* system_ = nullptr;
    uint32_t slot_ = 0;
    TweenId id_ = 0;
};

class TweenSystem : public SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::tweens;
    explicit TweenSystem(Scene& scene);
    ~TweenSystem() override;

    Tween move(Object& obj, Vec3 target, float duration);
    Tween moveLocal(Object& obj, Vec3 localTarget, float duration);
    Tween moveY(Object& obj, float worldY, float duration);
    Tween rotate(Object& obj, Quat target, float duration);
    Tween rotateLocal(Object& obj, Quat localTarget, float duration);
    Tween rotateAxis(Object& obj, Axis axis, float degrees, float duration);
    Tween scale(Object& obj, Vec3 localTarget, float duration);
    Tween color(Object& obj, std::function<Color()> get, std::function<void(Color)> set,
                Color target, float duration);
    Tween value(Object& obj, float from, float to, float duration, std::function<void(float)> set);
    // Moves along the spline through `points` (world positions).
    Tween path(Object& obj, std::vector<Vec3> points, float duration);

    // Stops every tween of `obj`, without completion steps.
    void cancel(const Object& obj);
    void cancel(TweenId id);
    bool isTweening(const Object& obj) const;
    bool isActive(TweenId id) const;
    // Tweens waiting for their delay or running, on objects that still exist.
    size_t activeCount() const;

    void frame() override;

private:
    friend class Tween;
    enum class Kind {
        Move,
        MoveLocal,
        MoveY,
        Rotate,
        RotateLocal,
        RotateAxis,
        Scale,
        Color,
        Value,
        Path
    };
    struct Record {
        TweenId id = 0;
        Ref<Object> target;
        uint32_t targetId = 0;
        Kind kind = Kind::Value;
        Ease ease = Ease::Linear;
        Axis axis = Axis::X;
        bool realTime = false;
        bool speedBased = false;
        bool faceAlongPath = false;
        bool faceFlat = false;
        bool started = false;
        bool dead = false;
        int loops = 1;
        int loopsDone = 0;
        uint64_t createdFrame = 0;
        float amount = 0;    // duration, or speed when speed based
        float duration = 0;  // worked out at the start
        double delayLeft = 0;
        double elapsed = 0;  // within the current play
        Vec4 from{0.0f}, to{0.0f};
        Vec3 euler{0.0f};  // rotateAxis: the start's Euler angles, degrees
        Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
        Spline spline;
        std::function<Color()> getColor;
        std::function<void(Color)> setColor;
        std::function<void(float)> setValue;
        std::function<void()> onUpdate;
        std::function<void()> onComplete;
    };

    Tween make(Object& obj, Kind kind, float amount);
    Record* record(uint32_t slot, TweenId id);
    const Record* findLive(TweenId id) const;
    void advance(Record& r, float dt);
    void begin(Record& r, Object& o);
    void apply(Record& r, Object& o, float progress, bool last);
    void kill(Record& r);
    void compact();

    Scene& scene_;
    // Slots never move (deque), so a callback may add tweens while the record
    // that called it is in use; dead slots are recycled after the tween step.
    std::deque<Record> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;  // slots in creation order
    size_t dying_ = 0;              // tweens ended since the last compact()
    TweenId lastId_ = 0;
};

// The tween system of `scene`.
inline TweenSystem& tweens(Scene& scene) {
    return scene.system<TweenSystem>();
}

}  // namespace eng
