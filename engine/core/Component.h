#pragma once
// Component: the unit of behaviour on a scene object. Hooks are opt-in virtuals;
// see docs/architecture.md for when each runs within a frame.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace eng {

class Object;
class Scene;
class Engine;
class Collider;
class Gizmos;
struct Time;
struct TypeInfo;
class Random;
template <class T>
class TypeBuilder;

class Component {
public:
    static constexpr const char* kKindName = "component";

    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    virtual const TypeInfo& type() const = 0;

    uint32_t id() const { return id_; }
    HandleKey handleKey() const { return handle_.key(); }
    Object& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;
    // The engine's clocks (kept from when the component joined its scene: read
    // by most frame steps).
    const Time& time() const { return *time_; }
    Random& random() const;
    // The time step the running code should use: the physics step inside a
    // physics step, the scaled frame time otherwise.
    float deltaTime() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object shown in the hierarchy, and not being destroyed.
    bool isLive() const;
    bool destroyed() const { return destroyed_; }

    // Calls the named operation of this component's class after `delay` seconds
    // of game time (at the earliest on the next frame).
    void invoke(std::string_view op, float delay);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();  // all of this component's pending calls
    bool isInvoking(std::string_view op) const;

    // Starts a timed sequence owned by this component; its first part runs now.
    void startRoutine(Routine routine);
    // Starts the named sequence of this component's class.
    void startRoutine(std::string_view name);
    void stopAllRoutines();

    // Made on first use (an event subscription watching this one); dies with it.
    const std::shared_ptr<LifeToken>& lifeToken() const {
        if (!life_) life_ = std::make_shared<LifeToken>(LifeToken{id_});
        return life_;
    }

    // The per-frame hooks a class overrides. The scene calls each hook only on
    // the components whose class overrides it, so a component without a frame
    // step costs nothing per frame.
    enum Hook : uint8_t {
        kHookPhysicsStep = 1,
        kHookFrame = 2,
        kHookAfterFrame = 4,
        kHookGizmos = 8,
        kHookTriggers = 16,  // any of the trigger notifications; no list of its own
        kAllHooks = 31,
    };
    static constexpr int kHookCount = 4;  // the hooks with a list in the scene
    // Found from the member types: `&T::onFrame` names Component's own hook
    // unless T or one of its bases declares it again. A hook that cannot be
    // named from here (private in a class without WS_COMPONENT) counts as
    // overridden, so it is always called.
    template <class T>
    static constexpr uint8_t hooksOf() {
        uint8_t m = 0;
        if constexpr (requires { &T::onPhysicsStep; }) {
            if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>)
                m |= kHookPhysicsStep;
        } else {
            m |= kHookPhysicsStep;
        }
        if constexpr (requires { &T::onFrame; }) {
            if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>)
                m |= kHookFrame;
        } else {
            m |= kHookFrame;
        }
        if constexpr (requires { &T::onAfterFrame; }) {
            if constexpr (!std::is_same_v<decltype(&T::onAfterFrame), void (Component::*)()>)
                m |= kHookAfterFrame;
        } else {
            m |= kHookAfterFrame;
        }
        if constexpr (requires { &T::onDrawGizmos; }) {
            if constexpr (!std::is_same_v<decltype(&T::onDrawGizmos), void (Component::*)(Gizmos&)>)
                m |= kHookGizmos;
        } else {
            m |= kHookGizmos;
        }
        using Trigger = void (Component::*)(Collider&);
        if constexpr (requires {
                          &T::onTriggerEnter;
                          &T::onTriggerStay;
                          &T::onTriggerLeave;
                      }) {
            if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), Trigger> ||
                          !std::is_same_v<decltype(&T::onTriggerStay), Trigger> ||
                          !std::is_same_v<decltype(&T::onTriggerLeave), Trigger>)
                m |= kHookTriggers;
        } else {
            m |= kHookTriggers;
        }
        return m;
    }
    // Called when a component of class T is made (add<T>(), the type table's
    // factory); components made otherwise get every hook called.
    template <class T>
    void useHooksOf() {
        hooks_ = hooksOf<T>();
    }
    uint8_t hooks() const { return hooks_; }

    // Lifecycle hooks.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onFirstFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onFrame() {}
    virtual void onAfterFrame() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerLeave(Collider& other) {}
    virtual void onDrawGizmos(Gizmos& g) {}

    // Reads its object's placement only to draw it (mesh, line, light): never in
    // a step of its own. Objects that hold only such components may have their
    // pose written when read instead of every frame (see Object::deferPose).
    virtual bool readsPlacementOnlyToDraw() const { return false; }

private:
    // Writes the pose this component deferred on its object (Object::deferPose).
    virtual void writeDeferredPose() {}

    friend class Scene;
    friend class Object;
    HandleSlot handle_;
    uint32_t id_ = 0;
    uint32_t slot_ = 0;  // index in the scene's component list
    mutable std::shared_ptr<LifeToken> life_;
    Object* object_ = nullptr;
    const Time* time_ = nullptr;  // the engine's, set when registered in the scene
    bool enabled_ = true;
    bool created_ = false;  // onCreate has run
    bool started_ = false;  // onFirstFrame has run
    bool startQueued_ = false;
    bool enabledHookRan_ = false;  // onEnable ran without a matching onDisable
    bool destroyed_ = false;
    uint8_t hooks_ = kAllHooks;
    uint32_t hookSlot_[kHookCount] = {};  // index in the scene's list of each hook
};

}  // namespace eng

// Declares the reflection entry point of a component class. Put in the class body;
// define `void T::describe(eng::TypeBuilder<T>&)` and WS_COMPONENT_IMPL(T) in the .cpp.
#define WS_COMPONENT(T)                                                \
    friend class ::eng::Component; /* finds which hooks T overrides */ \
                                                                       \
public:                                                                \
    [[maybe_unused]] static constexpr const char* kKindName = #T;      \
    static const ::eng::TypeInfo& staticType();                        \
    const ::eng::TypeInfo& type() const override {                     \
        return staticType();                                           \
    }                                                                  \
    static void describe(::eng::TypeBuilder<T>& b);                    \
                                                                       \
private:

// For abstract components: reflection without a factory.
#define WS_ABSTRACT_COMPONENT(T)                                       \
    friend class ::eng::Component; /* finds which hooks T overrides */ \
                                                                       \
public:                                                                \
    [[maybe_unused]] static constexpr const char* kKindName = #T;      \
    static const ::eng::TypeInfo& staticType();                        \
    static void describe(::eng::TypeBuilder<T>& b);                    \
                                                                       \
private:
