#pragma once
// A scene: the objects of one loaded level, its timers and its systems
// (physics world, tweens, UI...). The frame order lives in Engine::frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/IdMap.h"
#include "engine/core/Object.h"
#include "engine/core/OnePerType.h"
#include "engine/core/Routine.h"

namespace eng {

class Engine;
class Scene;

// The declared place of each scene system in the frame. Inside every step that
// walks the systems (input, physics step, frame, after-frame, end of frame) they
// run in this order, whatever the scene happened to create first; systems of
// one phase run in creation order. Only the order of the systems that take part
// in a step matters there:
//   input:       nav (the mesh exists before a click can send an agent), ui
//   physics:     physics (the world steps, then delivers triggers)
//   frame:       nav (the crowd moves), tweens
//   after-frame: cameras (they follow where the frame steps left their targets),
//                animators (poses, animation events), ik (corrects the posed
//                legs), ui (layout last, over the frame's final state)
// Engine::frame (engine/core/Engine.cpp) fixes the steps themselves.
enum class SystemPhase : int {
    render,  // what is drawn (no step of its own)
    cameras,
    nav,
    physics,
    animators,
    ik,
    ui,
    fx,  // effect templates (no step of its own)
    tweens,
    other,  // systems that declare no phase (tests, tools): after all of these
};

// A per-scene subsystem. Created on first use through Scene::system<T>(); it
// declares its place with `static constexpr SystemPhase kPhase`.
class SceneSystem {
public:
    static constexpr SystemPhase kPhase = SystemPhase::other;
    virtual ~SceneSystem() = default;
    virtual void input() {}                // frame step 1: pointer dispatch
    virtual void physicsStep(float dt) {}  // after the components' physics steps
    virtual void afterPhysicsStep() {}     // trigger notifications
    virtual void frame() {}                // frame step 5, after timers: tweens
    virtual void afterFrame() {}           // after the components' after-frame steps
    virtual void endOfFrame() {}           // after destroys
};

class Scene {
public:
    Scene(Engine& engine, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    // What the loader found odd but not wrong, one line each ("<file>: <pointer>: ...").
    std::vector<std::string>& loadWarnings() { return loadWarnings_; }

    // ---- objects ----
    Object& create(std::string name, Object* parent = nullptr);
    // A dormant object: its components are not created until awaken() (used
    // by the loader, which sets designer fields first, and for templates).
    Object& createDormant(std::string name, Object* parent = nullptr);
    // Runs creation hooks, then enable hooks, on every component of the tree not
    // created yet, in tree order; marks the tree as no longer dormant.
    void awaken(Object& root);
    // Copies a template (or any object) with all its children and components'
    // designer fields; references into the copied tree point at the copy. The
    // copy's creation hooks run inside this call.
    Object& instantiate(const Object& source, Vec3 position, Quat rotation,
                        Object* parent = nullptr);
    Object& instantiate(const Object& source, Object* parent = nullptr);
    Object& instantiate(const TemplateRef& t, Vec3 position, Quat rotation,
                        Object* parent = nullptr);
    // Marks for destruction at the end of the frame (the whole subtree).
    void destroy(Object& o);
    void destroy(Component& c);

    Object* findObject(uint32_t id) const { return objectById_.find(id); }
    Component* findComponent(uint32_t id) const { return componentById_.find(id); }
    // By path of names from a root ("Canvas/Joystick"); shown or hidden.
    Object* find(std::string_view path) const;
    Object* findWithTag(std::string_view tag) const;
    std::vector<Object*> roots() const;
    void roots(std::vector<Object*>& out) const;  // appends to a caller-owned buffer
    size_t objectCount() const { return objects_.size(); }

    // Components of type T, in creation order, not templates, shown ones
    // unless asked for. The scene keeps a list per type asked for, brought up
    // to date as components are added and removed, so a query casts nothing.
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        findAll<T>(out, includeInactive);
        return out;
    }
    // Appends to a caller-owned buffer (no allocation once it has grown).
    template <class T>
    void findAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (Component* c : typeList<T>())
            if (visible(*c, includeInactive)) out.push_back(cast<T>(c));
    }
    template <class T>
    T* findFirst(bool includeInactive = false) const {
        for (Component* c : typeList<T>())
            if (visible(*c, includeInactive)) return cast<T>(c);
        return nullptr;
    }

    // Templates loaded for this scene, by name.
    void addTemplate(const std::string& name, Object& root);
    TemplateRef templateNamed(const std::string& name) const;

    // ---- systems ----
    template <class T>
    T& system() {
        if (T* t = systems_.find<T>()) return *t;
        T& made = systems_.get<T>(*this);
        placeSystem(made, T::kPhase);
        return made;
    }
    template <class T>
    T* findSystem() const {
        return systems_.find<T>();
    }
    // In frame order (see SystemPhase).
    const std::vector<SceneSystem*>& systems() const { return systemOrder_; }

    // ---- timers ----
    void invoke(Component& c, std::string_view op, float delay);
    void cancelInvoke(const Component& c, std::string_view op);  // empty op: all
    bool isInvoking(const Component& c, std::string_view op) const;
    Scheduler& scheduler() { return scheduler_; }

    // ---- frame steps, called by Engine::frame in order ----
    void runInput();
    void runFirstFrames();
    void runPhysicsStep(float dt);
    void runFrame();
    void runTimers();
    void runAfterFrame();
    void runEndOfFrame();
    void drawGizmos(Gizmos& g);

    // Calls a hook, counting a missing designer reference instead of failing.
    template <class F>
    void guarded(F&& f) {
        guarded(nullptr, std::forward<F>(f));
    }
    // The same for a step of `who`, which a miss then names (see Engine::onMissingReference).
    template <class F>
    void guarded(const Component* who, F&& f) {
        try {
            f();
        } catch (const MissingReference& e) {
            missed(who, e);
        }
    }
    void missed(const Component* who, const MissingReference& e);
    uint64_t missingReferences() const { return missingReferences_; }

    // Counts changes to the tree: objects made or destroyed, re-parented, shown
    // or hidden; components added, enabled, disabled or destroyed. Caches of
    // what the tree holds (the UI's draw order, shown states) compare it.
    // Numbers are never reused across scenes, so a cache keyed on (scene,
    // version) cannot mistake a new scene at the same address for the old one.
    uint64_t treeVersion() const { return treeVersion_; }
    void treeChanged() { treeVersion_ = nextTreeVersion(); }
    // Destroys every object now (the destructor does it too). The engine calls it
    // before reading the count, so misses in destroy hooks at a scene load are kept.
    void unload() { teardown(); }
    // True while the scene destroys everything (an unload, a scene load, its end):
    // destroy hooks can tell a removal in play from the level going away.
    bool tearingDown() const { return tearingDown_; }
    size_t componentCount() const { return liveComponentCount_; }

private:
    friend class Object;
    friend class Component;
    void registerObject(Object& o);
    void registerComponent(Component& c);
    void createHook(Component& c);
    void enableIfLive(Component& c);
    void disableHook(Component& c);
    void queueStart(Component& c);
    void markDestroy(Object& o);
    void finishDestroy(Component& c);
    void eraseObject(Object& o);
    void teardown();
    Object& cloneTree(const Object& src, Object* parent, RefRemap& map,
                      std::vector<std::pair<Component*, const Component*>>& made);
    template <class Hook>
    void forLive(int hookBit, Hook hook);
    void placeSystem(SceneSystem& s, SystemPhase phase);
    // Calls `step` on every system in frame order. A system made during the walk
    // joins it when its phase comes later, else it starts with the next walk.
    template <class Step>
    void forSystems(Step step);

    // Per-type lists for findAll/findFirst.
    struct TypeList {
        const void* key;
        bool (*is)(const Component*);
        std::vector<Component*> items;  // creation order
    };
    template <class T>
    struct TypeKey {
        static constexpr char key = 0;
    };
    template <class T>
    static bool isA(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }
    template <class T>
    static T* cast(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
    static bool visible(const Component& c, bool includeInactive) {
        return !c.destroyed() && !c.object().isTemplate() &&
               (includeInactive || c.object().activeInHierarchy());
    }
    template <class T>
    const std::vector<Component*>& typeList() const {
        const void* key = &TypeKey<T>::key;
        for (const TypeList& l : typeLists_)
            if (l.key == key) return l.items;
        return makeTypeList(key, &isA<T>);
    }
    const std::vector<Component*>& makeTypeList(const void* key,
                                                bool (*is)(const Component*)) const;

    struct Invocation {
        Component* target;
        uint32_t targetId;
        std::string op;
        double due;
    };

    Engine& engine_;
    int buildIndex_;
    std::string name_;
    // Systems are declared first so that they outlive the objects at teardown.
    OnePerType<SceneSystem> systems_;
    std::vector<SceneSystem*> systemOrder_;  // by phase, then creation
    std::vector<SystemPhase> systemPhases_;  // systemOrder_'s phases
    static constexpr size_t kNoWalk = size_t(-1);
    size_t systemWalk_ = kNoWalk;  // the walk's position in systemOrder_
    Scheduler scheduler_;
    std::vector<std::unique_ptr<Object>> objects_;  // creation order
    IdMap<Object> objectById_;
    IdMap<Component> componentById_;
    std::vector<Component*> components_;  // creation order; null once removed
    mutable std::vector<TypeList> typeLists_;
    // Per hook, the components whose class overrides it; creation order, null once removed.
    std::vector<Component*> hookLists_[Component::kHookCount];
    // Per hook, where in hookLists_ the live, started components are, as found at
    // a tree version and count of starts: the tree changes in few frames, so most
    // walks call these without looking at each component's object.
    struct LiveHooks {
        uint64_t treeVersion = 0;
        uint64_t starts = 0;
        size_t listSize = 0;
        std::vector<uint32_t> at;
    };
    LiveHooks liveHooks_[Component::kHookCount];
    uint64_t starts_ = 0;                 // first-frame steps run so far
    std::vector<uint32_t> pendingStart_;  // component ids
    std::vector<Invocation> firing_;
    std::vector<Invocation> invocations_;
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::map<std::string, Object*> templates_;
    std::vector<std::string> loadWarnings_;
    uint64_t missingReferences_ = 0;
    uint64_t treeVersion_ = nextTreeVersion();
    static uint64_t nextTreeVersion();
    size_t liveComponentCount_ = 0;
    bool tearingDown_ = false;
    bool componentsDirty_ = false;
};

}  // namespace eng
