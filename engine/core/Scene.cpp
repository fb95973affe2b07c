/*
 * Owns the objects of a scene, drives the life of their components and runs the steps of a frame.
 * Registration enters a component in the id map and in one list per hook it overrides; onCreate,
 * onEnable and onFirstFrame then follow in that order, the last through a queue of ids. The run
 * methods walk the hook lists, the systems, the delayed calls and the scheduler. Destroying only
 * marks and queues, and runEndOfFrame later runs the final hooks, frees the memory and packs the
 * lists. A tree version and a count of starts tell the cached walks when to look again.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Gizmos.h"
#include "engine/core/RefRemap.h"

namespace eng {

std::string objectPath(const Object& o) {
    std::string path = o.name;
    for (const Object* p = o.parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

Component* findComponentOfType(Object& o, const TypeInfo& t) {
    // Destroyed components stay in the list until the end of the frame, so they have to be skipped
    // here.
    for (auto& c : o.components())
        if (!c->destroyed() && c->type().isA(t)) return c.get();
    return nullptr;
}

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(engine), buildIndex_(buildIndex), name_(std::move(name)), scheduler_(engine.time()) {
    // Room for the delayed calls of a level's roaming prey, so the list does not
    // grow (and allocate) in the middle of play when many are due at once.
    invocations_.reserve(256);
    // Only MissingReference is absorbed and counted; another exception leaves this handler and
    // reaches whoever called the scheduler. The component that owns the sequence is not known
    // here, so the report names none.
    scheduler_.onError = [this](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const MissingReference& e) {
            missed(nullptr, e);
        }
    };
}

void Scene::missed(const Component* who, const MissingReference& e) {
    ++missingReferences_;
    MissingReport report;
    if (who) {
        report.object = objectPath(who->object());
        report.component = who->type().name;
    }
    report.what = e.what();
    engine_.noteMissing(std::move(report));
}

// Torn down in the destructor body, while the lists and the scheduler that destroy hooks may use
// still exist.
Scene::~Scene() {
    teardown();
}

// The counter is shared by all scenes, so two scenes do not get the same version. The first one is
// 1.
uint64_t Scene::nextTreeVersion() {
    static uint64_t last = 0;
    return ++last;
}

// ---- objects ----

void Scene::registerObject(Object& o) {
    o.id_ = engine_.nextId();
    if (o.life_) o.life_->id = o.id_;
    objectById_.set(o.id(), &o);
    treeChanged();
}

void Scene::registerComponent(Component& c) {
    c.id_ = engine_.nextId();
    c.time_ = &engine_.time();
    if (c.life_) c.life_->id = c.id_;
    componentById_.set(c.id(), &c);
    // Remembers where the pointer sits, so finishDestroy can null the entry without a search.
    c.slot_ = uint32_t(components_.size());
    components_.push_back(&c);
    for (int b = 0; b < Component::kHookCount; ++b)
        if (c.hooks_ & (1u << b)) {
            c.hookSlot_[b] = uint32_t(hookLists_[b].size());
            hookLists_[b].push_back(&c);
        }
    ++liveComponentCount_;
    // Only type lists that exist already are extended; one made later picks this component up in
    // its own scan.
    for (TypeList& l : typeLists_)
        if (l.is(&c)) l.items.push_back(&c);
    treeChanged();
}

// Scans the registered components once. From then on registerComponent and finishDestroy keep the
// list current with the same test, so its answer for a component must not change during that
// component's life.
const std::vector<Component*>& Scene::makeTypeList(const void* key,
                                                   bool (*is)(const Component*)) const {
    TypeList l{key, is, {}};
    for (Component* c : components_)
        if (c && is(c)) l.items.push_back(c);
    typeLists_.push_back(std::move(l));
    return typeLists_.back().items;
}

Object& Scene::create(std::string name, Object* parent) {
    auto o = std::unique_ptr<Object>(new Object(*this));
    Object& ref = *o;
    ref.name = std::move(name);
    registerObject(ref);
    objects_.push_back(std::move(o));
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
    }
    return ref;
}

// A dormant root is left out of roots and find until awaken clears the flag, so a half-built tree
// is not handed out. No hook runs here.
Object& Scene::createDormant(std::string name, Object* parent) {
    Object& o = create(std::move(name), parent);
    o.dormant_ = true;
    treeChanged();
    return o;
}

void Scene::awaken(Object& root) {
    std::vector<Object*> order;
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->dormant_ = false;
        order.push_back(o);
        treeChanged();
        // Pushed in reverse so the stack yields children in their own order: a parent, then its
        // first child with that child's whole subtree, then the second. The hooks below follow
        // this order.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    // Every creation hook of the tree runs before any enable hook, so enable
    // hooks find their neighbours created.
    for (Object* o : order)
        for (size_t i = 0; i < o->components_.size(); ++i) createHook(*o->components_[i]);
    // Both hook loops go by index and read the size again each time, because a hook may add
    // components to the object it runs on.
    for (Object* o : order)
        for (size_t i = 0; i < o->components_.size(); ++i) enableIfLive(*o->components_[i]);
}

// The flag is set before the call, so a hook that leads back here cannot run onCreate twice.
void Scene::createHook(Component& c) {
    if (c.created_ || c.destroyed_) return;
    c.created_ = true;
    guarded(&c, [&] { c.onCreate(); });
}

// Does nothing until onCreate has run and the component is live. onEnable runs once per showing,
// as disableHook clears the flag again, while queueStart lets onFirstFrame happen only once in a
// lifetime.
void Scene::enableIfLive(Component& c) {
    if (!c.created_ || c.enabledHookRan_ || !c.isLive()) return;
    c.enabledHookRan_ = true;
    guarded(&c, [&] { c.onEnable(); });
    queueStart(c);
}

// The counterpart of enableIfLive: a component that was never enabled gets no onDisable, even when
// it is destroyed.
void Scene::disableHook(Component& c) {
    if (!c.enabledHookRan_) return;
    c.enabledHookRan_ = false;
    guarded(&c, [&] { c.onDisable(); });
}

// Keeps the id and not the pointer, because the component may be freed before runFirstFrames looks
// it up. startQueued_ prevents a second entry when it is hidden and shown again in between.
void Scene::queueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    pendingStart_.push_back(c.id());
}

// Copies src and its subtree, leaving out what is marked for destruction, and runs no creation or
// enable hooks. References are left to instantiate, which remaps them once the whole tree exists,
// since a field may refer to something copied later. Old ids lead to new pointers in map, and made
// lists the new components whose fields still need that step.
Object& Scene::cloneTree(const Object& src, Object* parent, RefRemap& map,
                         std::vector<std::pair<Component*, const Component*>>& made) {
    Object& o = createDormant(src.name, parent);
    o.tag = src.tag;
    o.layer = src.layer;
    o.activeSelf_ = src.activeSelf_;
    treeChanged();
    src.settlePose();
    o.localPosition_ = src.localPosition_;
    o.localRotation_ = src.localRotation_;
    o.localScale_ = src.localScale_;
    o.moved();
    map.objects[src.id()] = &o;
    for (auto& sc : src.components_) {
        if (sc->destroyed_) continue;
        const TypeInfo& t = sc->type();
        if (!t.create) throw std::logic_error("cannot copy abstract component " + t.name);
        Component& nc = o.addComponent(t.create(), false);
        nc.enabled_ = sc->enabled_;
        for (auto& f : t.fields) f.copy(nc, *sc);
        map.components[sc->id()] = &nc;
        made.emplace_back(&nc, sc.get());
    }
    for (Object* ch : src.children_)
        if (!ch->destroyPending_) cloneTree(*ch, &o, map, made);
    return o;
}

Object& Scene::instantiate(const Object& source, Vec3 position, Quat rotation, Object* parent) {
    RefRemap map;
    std::vector<std::pair<Component*, const Component*>> made;
    Object& root = cloneTree(source, nullptr, map, made);
    // Attached only after the copy: if parent lies inside source, linking it earlier would grow a
    // children list that cloneTree is iterating. Position and rotation are set after this, so they
    // have the last word.
    if (parent) root.setParent(parent, false);
    root.setPosition(position);
    root.setRotation(rotation);
    for (auto& [nc, sc] : made)
        for (auto& f : nc->type().fields) f.remap(*nc, map);
    // Awakened last, so that onCreate and onEnable find the parent, the pose and the remapped
    // references in place.
    awaken(root);
    return root;
}

Object& Scene::instantiate(const Object& source, Object* parent) {
    return instantiate(source, source.position(), source.rotation(), parent);
}

Object& Scene::instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Object* parent) {
    return instantiate(t.root.require(), position, rotation, parent);
}

void Scene::addTemplate(const std::string& name, Object& root) {
    // A later template of the same name replaces the earlier one.
    templates_[name] = &root;
}

TemplateRef Scene::templateNamed(const std::string& name) const {
    auto it = templates_.find(name);
    // An unknown name gives an empty TemplateRef and no error.
    if (it == templates_.end()) return {};
    return TemplateRef{Ref<Object>(it->second), name};
}

// Marks the whole subtree at once, so lookups and walks pass over it from now on. No hook runs and
// nothing is freed yet.
void Scene::markDestroy(Object& o) {
    treeChanged();
    o.destroyPending_ = true;
    for (auto& c : o.components_) c->destroyed_ = true;
    o.forgetLookups();
    for (Object* ch : o.children_) markDestroy(*ch);
}

void Scene::destroy(Object& o) {
    if (o.destroyPending_) return;
    markDestroy(o);
    // Only the top of the tree is queued; runEndOfFrame reaches the rest through children_.
    // Destroying a descendant afterwards returns early, as it is marked already.
    destroyQueue_.push_back(&o);
}

void Scene::destroy(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    if (c.object_) c.object_->forgetLookups();
    treeChanged();
    componentDestroyQueue_.push_back(&c);
}

// Runs the last hooks, then removes the ways to reach the component: delayed calls, sequences, id
// and list entries. Cancelling comes after the hooks so that what they started is dropped as well.
// onDestroy is skipped when onCreate never ran. The memory stays with the object until
// runEndOfFrame lets it go.
void Scene::finishDestroy(Component& c) {
    disableHook(c);
    if (c.created_) guarded(&c, [&] { c.onDestroy(); });
    cancelInvoke(c, {});
    scheduler_.cancelOwner(c.id());
    componentById_.erase(c.id());
    // Nulled and not erased, so that the slots of other components and the indices of a running
    // walk stay right until runEndOfFrame packs the lists.
    components_[c.slot_] = nullptr;
    for (TypeList& l : typeLists_)
        if (l.is(&c)) std::erase(l.items, &c);
    for (int b = 0; b < Component::kHookCount; ++b)
        if (c.hooks_ & (1u << b)) hookLists_[b][c.hookSlot_[b]] = nullptr;
    componentsDirty_ = true;
    --liveComponentCount_;
    treeChanged();
}

// Takes the subtree out of the id map, children first, and cuts its links. For the sweep in
// runEndOfFrame, a marked object that is absent from this map is ready to be freed.
void Scene::eraseObject(Object& o) {
    for (Object* ch : o.children_) {
        ch->parent_ = nullptr;
        ch->moved();
        eraseObject(*ch);
    }
    o.children_.clear();
    objectById_.erase(o.id());
    treeChanged();
}

std::vector<Object*> Scene::roots() const {
    std::vector<Object*> out;
    roots(out);
    return out;
}

void Scene::roots(std::vector<Object*>& out) const {
    for (auto& o : objects_)
        if (!o->parent_ && !o->dormant_ && !o->destroyPending_) out.push_back(o.get());
}

Object* Scene::find(std::string_view path) const {
    // For "Player/arm/hand" the root must be named Player, and "arm/hand" is searched below it.
    // Root names need not be unique, so when the rest is not found under one match the search goes
    // on to the next.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& o : objects_) {
        if (o->parent_ || o->dormant_ || o->destroyPending_ || o->name != head) continue;
        if (slash == std::string_view::npos) return o.get();
        if (Object* f = o->find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

// Objects are kept in creation order, so the oldest active match wins.
Object* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->tag == tag && !o->destroyPending_ && o->activeInHierarchy()) return o.get();
    return nullptr;
}

// ---- timers ----

void Scene::invoke(Component& c, std::string_view op, float delay) {
    const Operation* o = c.type().op(op);
    if (!o)
        throw std::invalid_argument(c.type().name + " has no operation named " + std::string(op));
    // A delayed call has no argument to give.
    if (o->takesArgument)
        throw std::invalid_argument(c.type().name + "'s operation " + std::string(op) +
                                    " needs an argument, so it cannot be invoked by name");
    if (c.destroyed_) return;
    // The due time is absolute: a call made at 10.0 with a delay of 0.5 is due at 10.5. The same
    // operation may be queued several times, each entry firing by itself.
    invocations_.push_back({&c, c.id(), std::string(op), engine_.time().time + double(delay)});
}

// An empty op matches all delayed calls of the component, which is how finishDestroy clears them.
void Scene::cancelInvoke(const Component& c, std::string_view op) {
    auto match = [&](const Invocation& i) {
        return i.targetId == c.id() && (op.empty() || i.op == op);
    };
    invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(), match),
                       invocations_.end());
    // Calls that runTimers has already taken out sit in firing_, which it walks by index, so they
    // are voided in place and not erased.
    for (auto& f : firing_)
        if (match(f)) f.target = nullptr;
}

bool Scene::isInvoking(const Component& c, std::string_view op) const {
    for (auto& i : invocations_)
        if (i.targetId == c.id() && (op.empty() || i.op == op)) return true;
    return false;
}

// ---- frame steps ----

// Calls `hook` on the live, started components whose class overrides it, in
// creation order. Components added during the walk wait for the next one.
template <class Hook>
void Scene::forLive(int hookBit, Hook hook) {
    // hookBit must have exactly one bit set; its position is the list index, so a value of 8
    // selects list 3.
    int b = 0;
    while ((1 << b) != hookBit) ++b;
    const std::vector<Component*>& list = hookLists_[b];
    const size_t n = list.size();
    // The live ones as of now: found again only after the tree changed or
    // something started.
    LiveHooks& live = liveHooks_[b];
    if (live.treeVersion != treeVersion_ || live.starts != starts_ || live.listSize != n) {
        live.at.clear();
        for (size_t i = 0; i < n; ++i)
            if (Component* c = list[i]; c && c->started_ && c->isLive())
                live.at.push_back(uint32_t(i));
        live.treeVersion = treeVersion_;
        live.starts = starts_;
        live.listSize = n;
    }
    // While both numbers hold, the cached indices are still valid and the loop can skip asking
    // each component whether it is live.
    const uint64_t version = treeVersion_, starts = starts_;
    auto unchanged = [&] { return treeVersion_ == version && starts_ == starts; };
    size_t next = 0;  // the first index of `list` not yet passed
    for (size_t k = 0; k < live.at.size() && unchanged(); ++k) {
        const size_t i = live.at[k];
        next = i + 1;
        Component* c = list[i];
        guarded(c, [&] { hook(*c); });
    }
    if (unchanged()) return;
    // A hook changed the tree: the rest of the walk asks each component, as
    // the change may have shown, hidden or destroyed any of them.
    for (size_t i = next; i < n; ++i) {
        Component* c = list[i];
        if (c && c->started_ && c->isLive()) guarded(c, [&] { hook(*c); });
    }
}

void Scene::placeSystem(SceneSystem& s, SystemPhase phase) {
    // Phases and systems are parallel vectors, so both inserts use the same position. Equal phases
    // keep their order of arrival: with phases 1, 2, 2, 3 a new 2 goes in at position 3.
    auto at = std::upper_bound(systemPhases_.begin(), systemPhases_.end(), phase);
    const size_t pos = size_t(at - systemPhases_.begin());
    systemPhases_.insert(at, phase);
    systemOrder_.insert(systemOrder_.begin() + std::ptrdiff_t(pos), &s);
    // Made in front of a running walk: the walk's position moves with it.
    if (systemWalk_ != kNoWalk && pos <= systemWalk_) ++systemWalk_;
}

template <class Step>
void Scene::forSystems(Step step) {
    // Saved and put back at the end, so a walk started from inside a step does not lose the
    // position of the outer one.
    const size_t outer = systemWalk_;
    // By index: a hook may create a system (first use), which grows the list.
    for (systemWalk_ = 0; systemWalk_ < systemOrder_.size(); ++systemWalk_) {
        SceneSystem* s = systemOrder_[systemWalk_];
        guarded([&] { step(*s); });
    }
    systemWalk_ = outer;
}

void Scene::runInput() {
    forSystems([](SceneSystem& s) { s.input(); });
}

void Scene::runFirstFrames() {
    std::vector<uint32_t> ids;
    // Swapped out first, so a start queued by one of these hooks waits for the next call and the
    // loop does not run over a growing list.
    ids.swap(pendingStart_);
    for (uint32_t id : ids) {
        Component* c = findComponent(id);
        if (!c) continue;
        c->startQueued_ = false;
        if (c->started_ || !c->isLive()) continue;  // queued again when shown
        // Set before the hook, so the component already counts as started while it runs. Raising
        // starts_ makes forLive find its live components again.
        c->started_ = true;
        ++starts_;
        guarded(c, [&] { c->onFirstFrame(); });
    }
}

void Scene::runPhysicsStep(float dt) {
    forLive(Component::kHookPhysicsStep, [](Component& c) { c.onPhysicsStep(); });
    forSystems([dt](SceneSystem& s) { s.physicsStep(dt); });
    forSystems([](SceneSystem& s) { s.afterPhysicsStep(); });
    // Sequences resume only after all systems have finished both passes. They are due once
    // physicsStepCount exceeds the value stored when they began to wait, so the count has to be
    // raised before this call, or they wait one step more.
    scheduler_.resumeAfterPhysics();
}

void Scene::runFrame() {
    forLive(Component::kHookFrame, [](Component& c) { c.onFrame(); });
}

void Scene::runTimers() {
    const double now = engine_.time().time;
    // Due delayed calls, earliest first; a call made now waits for a later frame.
    auto due = [now](const Invocation& i) { return waitPassed(now, i.due); };
    firing_.clear();
    for (auto& i : invocations_)
        if (due(i)) firing_.push_back(i);
    if (!firing_.empty()) {
        // Removed before the first call runs, so an operation that invokes itself again adds a new
        // entry that this cleanup cannot take away.
        invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(), due),
                           invocations_.end());
        // Stable insertion sort: the list is short, and std::stable_sort would take a
        // heap buffer on every frame that fires a call.
        for (size_t k = 1; k < firing_.size(); ++k)
            for (size_t j = k; j > 0 && firing_[j].due < firing_[j - 1].due; --j)
                std::swap(firing_[j], firing_[j - 1]);
        // Entries with equal due times run in the order they were invoked, because the sort above
        // swaps only on a strict less-than.
        for (size_t k = 0; k < firing_.size(); ++k) {
            Invocation inv = firing_[k];
            // An earlier call of this batch may have cancelled this one, which leaves its target
            // null.
            if (!inv.target || !findComponent(inv.targetId)) continue;
            Component* c = inv.target;
            if (auto* op = c->type().op(inv.op)) guarded(c, [&] { (*op)(*c, Json()); });
        }
        firing_.clear();
    }
    // Sequences resume after the delayed calls, and the systems' frame step comes last, so it
    // works on the state both have left.
    scheduler_.resumeFrame();
    forSystems([](SceneSystem& s) { s.frame(); });
}

void Scene::runAfterFrame() {
    forLive(Component::kHookAfterFrame, [](Component& c) { c.onAfterFrame(); });
    forSystems([](SceneSystem& s) { s.afterFrame(); });
}

void Scene::drawGizmos(Gizmos& g) {
    forLive(Component::kHookGizmos, [&](Component& c) { c.onDrawGizmos(g); });
}

void Scene::runEndOfFrame() {
    // Destroy hooks may destroy more; keep going until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> comps;
        // Swapped out, so that whatever the hooks destroy goes into an empty queue and is handled
        // in the next round.
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) finishDestroy(*c);
        // Freed in a second loop, so that the hooks run above could still reach the other
        // components of the batch.
        for (Component* c : comps) {
            Object& owner = c->object();
            auto& list = owner.components_;
            list.erase(
                std::remove_if(list.begin(), list.end(),
                               [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
                list.end());
            owner.forgetLookups();  // c is freed now
        }
        std::vector<Object*> objs;
        objs.swap(destroyQueue_);
        for (Object* root : objs) {
            // Grows while it is walked, which gives the root first and then its descendants level
            // by level.
            std::vector<Object*> tree{root};
            for (size_t i = 0; i < tree.size(); ++i)
                for (Object* ch : tree[i]->children_) tree.push_back(ch);
            // The disable hooks of the whole tree run before its first destroy hook, so onDisable
            // still finds its neighbours undestroyed. finishDestroy does not repeat them, since
            // the flag is cleared.
            for (Object* o : tree)
                for (auto& c : o->components_) disableHook(*c);
            for (Object* o : tree)
                for (auto& c : o->components_) {
                    // Presence in the id map means the component is not finished yet, so its
                    // destroy hook cannot run twice.
                    if (componentById_.contains(c->id())) finishDestroy(*c);
                }
            // A parent that survives must drop its pointer before the root is freed.
            if (root->parent_) {
                auto& sib = root->parent_->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
                root->parent_ = nullptr;
                root->moved();
            }
            eraseObject(*root);
        }
        if (!objs.empty())
            objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                          [this](const std::unique_ptr<Object>& o) {
                                              // A marked object that is still in the id map was
                                              // destroyed by a hook during this round, so it is
                                              // kept until its own tree is processed.
                                              return o->destroyPending_ &&
                                                     !objectById_.contains(o->id());
                                          }),
                           objects_.end());
    }
    // Packing keeps creation order, but entries behind a hole move forward, so the stored slots
    // are rewritten: after slot 1 of 0, 1, 2 is gone, the component at 2 gets slot 1.
    if (componentsDirty_) {
        components_.erase(std::remove(components_.begin(), components_.end(), nullptr),
                          components_.end());
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = uint32_t(i);
        for (int b = 0; b < Component::kHookCount; ++b) {
            auto& list = hookLists_[b];
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            for (size_t i = 0; i < list.size(); ++i) list[i]->hookSlot_[b] = uint32_t(i);
        }
        componentsDirty_ = false;
    }
    forSystems([](SceneSystem& s) { s.endOfFrame(); });
}

void Scene::teardown() {
    tearingDown_ = true;
    // Objects made by destroy hooks are destroyed too; a few rounds at most.
    for (int round = 0; round < 16 && !objects_.empty(); ++round) {
        // Destroying the roots is enough, as marking covers their children.
        for (auto& o : objects_)
            if (!o->parent_) destroy(*o);
        runEndOfFrame();
    }
    objects_.clear();
    // These lists hold plain pointers into the objects just freed, so they are emptied along with
    // them.
    components_.clear();
    typeLists_.clear();
    for (auto& list : hookLists_) list.clear();
    for (auto& live : liveHooks_) live = LiveHooks{};
}

}  // namespace eng
