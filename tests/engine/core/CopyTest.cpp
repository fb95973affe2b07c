/*
 * Checks how object trees are copied, how handles behave once their object is gone, and how
 * world-space moves turn into local placements. Each test builds its own World, so no objects are
 * shared between tests. Copies are made through instantiate, either from a named template or from
 * a live object, and are inspected without running a frame first. The handle test does run one
 * after the destroy, before it expects the handles to read empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "TestComponents.h"

using coretest::Recorder;
using coretest::World;

TEST(Copy, CopiesTheTreeWithDesignerFieldsAndRemapsInnerReferences) {
    World w;
    eng::Object& outside = w.scene->create("outside");
    eng::Object& tmpl = w.scene->createDormant("Tmpl");
    eng::Object& head = w.scene->createDormant("Head", &tmpl);
    head.setLocalPosition({0, 1, 0});
    auto& r = static_cast<Recorder&>(tmpl.addComponent(std::make_unique<Recorder>(), false));
    r.speed = 7.5f;
    r.target = head.ref();
    // One reference into the copied tree and one out of it, so that the list shows both outcomes.
    r.targets = {head.ref(), outside.ref()};
    r.ticks = 99;  // run-time state is not copied
    w.scene->addTemplate("Tmpl", tmpl);

    eng::TemplateRef t = w.scene->templateNamed("Tmpl");
    ASSERT_TRUE(t);
    eng::Object& copy = w.scene->instantiate(t, {3, 0, 0}, eng::Quat(1, 0, 0, 0));
    auto* rc = copy.get<Recorder>();
    ASSERT_NE(rc, nullptr);
    EXPECT_FLOAT_EQ(rc->speed, 7.5f);
    EXPECT_EQ(rc->ticks, 0);
    ASSERT_NE(copy.child("Head"), nullptr);
    EXPECT_EQ(rc->target.get(), copy.child("Head"));  // inner reference remapped
    EXPECT_EQ(rc->targets[0].get(), copy.child("Head"));
    EXPECT_EQ(rc->targets[1].get(), &outside);  // outer reference kept
    // The copy is placed at (3, 0, 0) unturned, and the head sits one unit up in local space,
    // which gives (3, 1, 0).
    EXPECT_NEAR(glm::distance(copy.child("Head")->position(), eng::Vec3(3, 1, 0)), 0.0f, 1e-6f);
    // The template itself stays dormant: never live, never found.
    EXPECT_FALSE(tmpl.activeInHierarchy());
    // Even with inactive objects included, only the copy's component is counted.
    EXPECT_EQ(w.scene->findAll<Recorder>(true).size(), 1u);
}

TEST(Copy, CreationHooksRunInsideTheCopyCall) {
    World w;
    Recorder& src = w.recorder("src");
    w.engine.frame(0.02f);
    src.log = nullptr;
    struct Counting : Recorder {
        int created = 0;
    };
    // No frame runs between this call and the checks, so the component must already be live when
    // the call returns.
    eng::Object& copy = w.scene->instantiate(src.object());
    auto* rc = copy.get<Recorder>();
    ASSERT_NE(rc, nullptr);
    EXPECT_TRUE(rc->isLive());
    EXPECT_NE(copy.id(), src.object().id());
    EXPECT_NE(rc->id(), src.id());
}

TEST(Handles, ReadEmptyAfterDestroyAndThrowWhenRequired) {
    World w;
    eng::Object& o = w.scene->create("o");
    eng::Ref<eng::Object> h = o.ref();
    // A second handle to the same object must go empty along with the first.
    eng::Ref<eng::Object> copy = h;
    uint32_t id = o.id();
    EXPECT_EQ(h.id(), id);
    EXPECT_EQ(w.scene->findObject(id), &o);
    o.destroy();
    w.engine.frame(0.02f);
    EXPECT_FALSE(h);
    EXPECT_FALSE(copy);
    EXPECT_EQ(h.id(), 0u);
    EXPECT_EQ(w.scene->findObject(id), nullptr);
    EXPECT_THROW(h.require(), eng::MissingReference);
    eng::Ref<eng::Object> never;
    // A handle that was never set throws on access instead of following a null pointer.
    EXPECT_THROW((void)never->name, eng::MissingReference);
}

TEST(Handles, IdsAreUniqueAcrossObjectsAndComponents) {
    World w;
    // Objects and components share one set, so an id used once for each kind would fail as well.
    std::set<uint32_t> ids;
    for (int i = 0; i < 50; ++i) {
        eng::Object& o = w.scene->create("o");
        auto& r = o.add<Recorder>();
        EXPECT_TRUE(ids.insert(o.id()).second);
        EXPECT_TRUE(ids.insert(r.id()).second);
    }
}

TEST(Transform, SettingAPositionUnderAParentScaledToNothingKeepsTheLocalOne) {
    World w;
    eng::Object& panel = w.scene->create("panel");
    eng::Object& child = w.scene->create("child", &panel);
    child.setLocalPosition({1, 2, 3});
    // With a scale of zero, every local position lands on the same world point. The parent's
    // matrix has no inverse, so no local position can be worked out for (5, 5, 5).
    panel.setLocalScale(eng::Vec3(0));
    child.setPosition({5, 5, 5});
    EXPECT_EQ(child.localPosition(), eng::Vec3(1, 2, 3));
    EXPECT_FALSE(std::isnan(child.position().x));
}

TEST(Transform, TranslateLocalMovesAlongOwnAxesInWorldUnits) {
    World w;
    eng::Object& parent = w.scene->create("parent");
    parent.setLocalScale(eng::Vec3(4));
    parent.setLocalRotation(eng::eulerDegrees({0, 90, 0}));
    eng::Object& o = w.scene->create("o", &parent);
    const eng::Vec3 before = o.position();
    // The parent's scale of 4 must not stretch the step: to move one world unit, the local
    // position may change by only 0.25.
    o.translateLocal({0, 0, 1});  // forward is world +x under the turned parent
    EXPECT_NEAR(glm::distance(o.position(), before + eng::Vec3(1, 0, 0)), 0.0f, 1e-5f);
}
