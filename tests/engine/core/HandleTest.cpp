// Handles read empty once their target is gone, even when its slot is taken
// again, and copying them costs no allocation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/alloc/AllocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace {

TEST(Handles, ReadEmptyAfterADestroyEvenWhenTheSlotIsReused) {
    eng::Engine engine;
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "handles"));
    eng::Object& a = s.create("a");
    eng::Ref<eng::Object> ref(&a);
    const uint32_t id = a.id();
    EXPECT_EQ(ref.id(), id);
    a.destroy();
    EXPECT_EQ(ref.get(), &a);  // destroyed at the end of the frame, as before
    engine.frame(1.0f / 60);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(ref.id(), 0u);
    EXPECT_THROW((void)ref->name, eng::MissingReference);

    // New objects take freed slots; the old handle stays empty.
    std::vector<eng::Ref<eng::Object>> fresh;
    for (int i = 0; i < 4; ++i) fresh.emplace_back(&s.create("b"));
    EXPECT_EQ(ref.get(), nullptr);
    for (auto& r : fresh) EXPECT_NE(r.get(), nullptr);
}

TEST(Handles, AHandleThatOutlivesItsSceneReadsEmpty) {
    eng::Ref<eng::Object> ref;
    {
        eng::Engine engine;
        eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "gone"));
        ref.reset(&s.create("a"));
        EXPECT_TRUE(ref);
    }
    EXPECT_FALSE(ref);
}

TEST(Handles, CopyingAndReadingAllocateNothing) {
    eng::Engine engine;
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "copies"));
    eng::Object& a = s.create("a");
    std::vector<eng::Ref<eng::Object>> refs(64);
    const uint64_t before = eng::allocationCount();
    for (auto& r : refs) r = eng::Ref<eng::Object>(&a);
    int live = 0;
    for (auto r : refs) live += r ? 1 : 0;
    EXPECT_EQ(eng::allocationCount() - before, 0u);
    EXPECT_EQ(live, 64);
}

}  // namespace
