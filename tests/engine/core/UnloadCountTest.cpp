#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"

namespace unloadtest {

// Uses an empty designer reference when destroyed.
struct LooseEnd : eng::Component {
    WS_COMPONENT(LooseEnd)
public:
    eng::Ref<eng::Object> target;
    void onDestroy() override { (void)target->name; }
};
void LooseEnd::describe(eng::TypeBuilder<LooseEnd>&) {}
WS_COMPONENT_IMPL(LooseEnd)

}  // namespace unloadtest

// Destroy hooks that run when a scene is replaced still count their missing references.
TEST(SceneUnload, MissingReferencesInDestroyHooksAtALoadAreCounted) {
    eng::Engine engine;
    engine.setSceneFactory([](eng::Engine& e, int index) {
        auto s = std::make_unique<eng::Scene>(e, index, "s");
        s->create("loose").add<unloadtest::LooseEnd>();
        return s;
    });
    engine.loadSceneNow(0);
    engine.loadSceneNow(1);
    EXPECT_EQ(engine.missingReferences(), 1u);
    engine.setScene(std::make_unique<eng::Scene>(engine, 2, "empty"));
    EXPECT_EQ(engine.missingReferences(), 2u);
}
