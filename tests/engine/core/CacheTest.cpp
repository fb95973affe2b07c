// What the objects and the scene keep between calls (world matrices, component
// lookups, per-type lists, systems) answers exactly as working it out afresh
// would, after every kind of change.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace cachetest {

struct Base : eng::Component {
    WS_COMPONENT(Base)
};
void Base::describe(eng::TypeBuilder<Base>&) {}
WS_COMPONENT_IMPL(Base)

struct Derived : Base {
    WS_COMPONENT(Derived)
};
void Derived::describe(eng::TypeBuilder<Derived>&) {}
WS_COMPONENT_IMPL(Derived)

// An interface that is not a component: found by cross-cast.
struct Marked {
    virtual ~Marked() = default;
};
struct Other : eng::Component, Marked {
    WS_COMPONENT(Other)
};
void Other::describe(eng::TypeBuilder<Other>&) {}
WS_COMPONENT_IMPL(Other)

}  // namespace cachetest

namespace {

using namespace cachetest;
using coretest::World;
using eng::Mat4;
using eng::Object;
using eng::Quat;
using eng::Vec3;

// The world matrix worked out from the local placements, nothing cached: the
// parent's world times the local matrix, from the top down.
Mat4 freshWorld(const Object& o) {
    Mat4 m = glm::translate(Mat4(1.0f), o.localPosition()) * glm::mat4_cast(o.localRotation());
    m = glm::scale(m, o.localScale());
    return o.parent() ? freshWorld(*o.parent()) * m : m;
}

Quat freshRotation(const Object& o) {
    return o.parent() ? glm::normalize(freshRotation(*o.parent()) * o.localRotation())
                      : o.localRotation();
}

template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(TransformCache, ReadsMatchAFreshComputationAfterEveryKindOfMove) {
    World w;
    Object& root = w.scene->create("root");
    Object& mid = w.scene->create("mid", &root);
    Object& leaf = w.scene->create("leaf", &mid);
    Object& other = w.scene->create("other");
    root.setLocalPosition(Vec3(1, 2, 3));
    mid.setLocalRotation(glm::angleAxis(0.7f, Vec3(0, 1, 0)));
    mid.setLocalScale(Vec3(2, 2, 2));
    leaf.setLocalPosition(Vec3(0.5f, 0, -1));

    struct Case {
        const char* name;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"root position", [&] { root.setLocalPosition(Vec3(-4, 0, 1)); }},
        {"root rotation", [&] { root.setLocalRotation(glm::angleAxis(1.1f, Vec3(1, 0, 0))); }},
        {"mid scale", [&] { mid.setLocalScale(Vec3(1, 3, 0.5f)); }},
        {"leaf world position", [&] { leaf.setPosition(Vec3(7, 8, 9)); }},
        {"leaf world rotation", [&] { leaf.setRotation(glm::angleAxis(0.3f, Vec3(0, 0, 1))); }},
        {"mid turned about itself", [&] { mid.rotateLocal(Vec3(0, 1, 0), 30.0f); }},
        {"root moved by world position", [&] { root.setPosition(Vec3(0, -2, 0)); }},
        {"mid moved under other, keeping world", [&] { mid.setParent(&other); }},
        {"other moved", [&] { other.setLocalPosition(Vec3(3, 3, 3)); }},
        {"mid back under root, local kept", [&] { mid.setParent(&root, false); }},
        {"leaf to the top", [&] { leaf.setParent(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read everything first so the caches are filled, then move.
        for (Object* o : {&root, &mid, &leaf, &other}) {
            (void)o->localToWorld();
            (void)o->rotation();
            (void)o->worldToLocal();
        }
        c.move();
        for (Object* o : {&root, &mid, &leaf, &other}) {
            SCOPED_TRACE(o->name);
            EXPECT_TRUE(sameBits(o->localToWorld(), freshWorld(*o)));
            EXPECT_TRUE(sameBits(o->worldToLocal(), glm::inverse(freshWorld(*o))));
            EXPECT_TRUE(sameBits(o->rotation(), freshRotation(*o)));
            if (const Object* p = o->parent()) {
                EXPECT_TRUE(sameBits(o->position(),
                                     Vec3(freshWorld(*p) * eng::Vec4(o->localPosition(), 1.0f))));
            }
        }
    }
}

TEST(TransformCache, TheClockTellsWhetherAnythingUpTheChainMoved) {
    World w;
    Object& root = w.scene->create("root");
    Object& leaf = w.scene->create("leaf", &root);
    const uint64_t at = Object::transformClock();
    EXPECT_TRUE(leaf.unmovedSince(at));
    // The same value again is no move.
    leaf.setLocalPosition(leaf.localPosition());
    root.setLocalRotation(root.localRotation());
    EXPECT_TRUE(leaf.unmovedSince(at));
    root.setLocalScale(Vec3(2.0f));
    EXPECT_FALSE(leaf.unmovedSince(at));
    EXPECT_FALSE(root.unmovedSince(at));
    const uint64_t later = Object::transformClock();
    Object& other = w.scene->create("other");
    EXPECT_TRUE(leaf.unmovedSince(later));
    leaf.setParent(&other);  // a new chain of parents is a move
    EXPECT_FALSE(leaf.unmovedSince(later));
}

TEST(ComponentLookup, FollowsAddsAndDestroysAtOnce) {
    World w;
    Object& o = w.scene->create("o");
    // Misses are remembered too: they must not survive an add.
    EXPECT_EQ(o.get<Base>(), nullptr);
    EXPECT_EQ(o.get<Marked>(), nullptr);
    Derived& d = o.add<Derived>();
    EXPECT_EQ(o.get<Base>(), &d);
    EXPECT_EQ(o.get<Derived>(), &d);
    EXPECT_EQ(o.get<Marked>(), nullptr);
    Other& m = o.add<Other>();
    EXPECT_EQ(o.get<Marked>(), static_cast<Marked*>(&m));
    EXPECT_EQ(o.get<Base>(), &d);  // the first one still
    Base& b = o.add<Base>();
    // More types than the cache holds: answers stay right as entries are reused.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(o.get<Derived>(), &d);
        EXPECT_EQ(o.get<Other>(), &m);
        EXPECT_EQ(o.get<coretest::Recorder>(), nullptr);
        EXPECT_EQ(o.get<Base>(), &d);
        EXPECT_EQ(o.get<Marked>(), static_cast<Marked*>(&m));
        EXPECT_EQ(o.get<eng::Component>(), &d);
    }
    // A destroyed component is gone from lookups now, not at the end of the frame.
    w.scene->destroy(d);
    EXPECT_EQ(o.get<Derived>(), nullptr);
    EXPECT_EQ(o.get<Base>(), &b);
    w.engine.frame(1.0f / 60);
    EXPECT_EQ(o.get<Base>(), &b);
    EXPECT_EQ(o.getAll<eng::Component>().size(), 2u);
    w.scene->destroy(o);
    EXPECT_EQ(o.get<Base>(), nullptr);
    EXPECT_EQ(o.get<Marked>(), nullptr);
}

TEST(SceneQueries, PerTypeListsGiveWhatAFullScanGives) {
    World w;
    eng::Scene& s = *w.scene;
    Object& a = s.create("a");
    Derived& da = a.add<Derived>();
    // Asked before the rest exists: the list grows with the scene.
    EXPECT_EQ(s.findAll<Base>().size(), 1u);
    Object& hidden = s.create("hidden");
    Base& bh = hidden.add<Base>();
    hidden.setActive(false);
    Object& b = s.create("b");
    Base& bb = b.add<Base>();
    Other& ob = b.add<Other>();
    Object& tmpl = s.createDormant("template");
    tmpl.add<Base>();

    EXPECT_EQ(s.findAll<Base>(), (std::vector<Base*>{&da, &bb}));
    EXPECT_EQ(s.findAll<Base>(true), (std::vector<Base*>{&da, &bh, &bb}));
    EXPECT_EQ(s.findAll<Derived>(true), (std::vector<Derived*>{&da}));
    EXPECT_EQ(s.findAll<Marked>(), (std::vector<Marked*>{&ob}));
    EXPECT_EQ(s.findFirst<Base>(), &da);
    EXPECT_EQ(s.findFirst<coretest::Recorder>(true), nullptr);

    // Into a caller's buffer: appended, its room kept.
    std::vector<Base*> buffer;
    buffer.reserve(8);
    const Base* const* room = buffer.data();
    s.findAll<Base>(buffer, true);
    s.findAll<Base>(buffer);
    EXPECT_EQ(buffer, (std::vector<Base*>{&da, &bh, &bb, &da, &bb}));
    EXPECT_EQ(buffer.data(), room);

    // Destroyed: gone at once, and for good after the end of the frame.
    s.destroy(da);
    EXPECT_EQ(s.findFirst<Base>(), &bb);
    EXPECT_TRUE(s.findAll<Derived>(true).empty());
    w.engine.frame(1.0f / 60);
    s.destroy(b);
    w.engine.frame(1.0f / 60);
    EXPECT_EQ(s.findAll<Base>(true), (std::vector<Base*>{&bh}));
    EXPECT_TRUE(s.findAll<Marked>(true).empty());
    // Made after the destroys: in creation order behind the survivors.
    Object& c = s.create("c");
    Derived& dc = c.add<Derived>();
    EXPECT_EQ(s.findAll<Base>(true), (std::vector<Base*>{&bh, &dc}));
    EXPECT_EQ(s.findFirst<Derived>(), &dc);
    // The roots the same way: shown or hidden, not templates, not destroyed.
    std::vector<Object*> roots{&c};
    s.roots(roots);
    EXPECT_EQ(roots, (std::vector<Object*>{&c, &a, &hidden, &c}));
    EXPECT_EQ(s.roots(), (std::vector<Object*>{&a, &hidden, &c}));
}

struct Probe : eng::SceneSystem {
    explicit Probe(eng::Scene&) {}
};

TEST(SceneQueries, ASystemLookedForBeforeItExistsIsFoundOnceMade) {
    World w;
    EXPECT_EQ(w.scene->findSystem<Probe>(), nullptr);
    Probe& p = w.scene->system<Probe>();
    EXPECT_EQ(w.scene->findSystem<Probe>(), &p);
    EXPECT_EQ(&w.scene->system<Probe>(), &p);
}

}  // namespace
