/*
 * Takes one component through creation, frames, copying, a delayed call, a routine and destruction
 * in a single pass, logging its hooks to a vector the test owns.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace {
struct Probe : eng::Component {
    WS_COMPONENT(Probe)
public:
    std::vector<std::string>* log = nullptr;
    float speed = 1;
    eng::Ref<eng::Object> target;
    int ticks = 0;
    void onCreate() override { if (log) log->push_back("create"); }
    void onEnable() override { if (log) log->push_back("enable"); }
    void onFirstFrame() override { if (log) log->push_back("first"); }
    void onPhysicsStep() override { if (log) log->push_back("phys"); }
    void onFrame() override { if (log) log->push_back("frame"); }
    void onDestroy() override { if (log) log->push_back("destroy"); }
    void Tick() { ++ticks; }
    // Runs up to the co_await inside startRoutine itself, so seq0 is logged before any frame
    // passes.
    eng::Routine Seq() {
        if (log) log->push_back("seq0");
        co_await eng::WaitSeconds(0.05f);
        if (log) log->push_back("seq1");
    }
};
void Probe::describe(eng::TypeBuilder<Probe>& b) {
    // The strings given to invoke and startRoutine are looked up among these names.
    b.field("speed", &Probe::speed).field("target", &Probe::target).op("Tick", &Probe::Tick).routine("Seq", &Probe::Seq);
}
WS_COMPONENT_IMPL(Probe)
}  // namespace

TEST(Smoke, LifecycleOrderAndCopy) {
    eng::Engine e;
    auto& s = e.setScene(std::make_unique<eng::Scene>(e, 0, "t"));
    std::vector<std::string> log;
    auto& o = s.create("a");
    auto& p = o.add<Probe>();
    p.log = &log;  // set after create; creation hook already ran with null
    e.frame(0.02f);
    EXPECT_EQ((std::vector<std::string>{"first", "phys", "frame"}), log);
    p.target = o.ref();
    auto& c = s.instantiate(o);
    auto* cp = c.get<Probe>();
    ASSERT_NE(cp, nullptr);
    // The original pointed at its own object, so the copy must point at itself and not back at the
    // original.
    EXPECT_EQ(cp->target.get(), &c);
    // Due after 0.03 seconds: not yet at 0.02, but reached at 0.04.
    p.invoke("Tick", 0.03f);
    e.frame(0.02f);
    EXPECT_EQ(p.ticks, 0);
    e.frame(0.02f);
    EXPECT_EQ(p.ticks, 1);
    log.clear();
    p.startRoutine("Seq");
    EXPECT_EQ(log.back(), "seq0");
    eng::Ref<eng::Object> h = o.ref();
    o.destroy();
    EXPECT_TRUE(h);
    e.frame(0.02f);
    EXPECT_FALSE(h);
}
