/*
 * Subscribes listeners to an event, raises it with a number and compares what they logged with an
 * expected list. Listeners share one Calls vector and push their name plus the number, so a single
 * comparison covers who ran, how often and in what order. The cases cover entries added and
 * removed before a raise, changes made while a raise is running, subscribers that have died or
 * that throw, and an event that only its owner may raise.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/TypeInfo.h"

namespace eventtest {

using Calls = std::vector<std::string>;

// A plain (non-component) subscriber that logs its name on every call.
struct Listener {
    std::string name;
    // Not owned: the vector has to outlive every raise that can still reach this listener.
    Calls* calls;
    void Hear(int v) { calls->push_back(name + std::to_string(v)); }
    void Other(int v) { calls->push_back(name + "o" + std::to_string(v)); }
};

// A component subscriber, to check that a destroyed one is skipped.
struct EventListener : eng::Component {
    WS_COMPONENT(EventListener)
public:
    // A running sum. Raising with 1, 2 and 4 makes the total tell which raises arrived: 3 means
    // the first two, 7 means all three.
    int heard = 0;
    void Hear(int v) { heard += v; }
};
void EventListener::describe(eng::TypeBuilder<EventListener>&) {}
WS_COMPONENT_IMPL(EventListener)

// A class with its own event, raised only through its operation.
struct Hub {
    eng::OwnedEvent<Hub, int> OnHit;
    void OnHitSuccess(int v) { OnHit.raise(v); }
};
// Checked from outside any class, so a raise that is not accessible here makes the concept false
// instead of stopping the build.
template <class E>
concept Raisable = requires(E& e) {
    e.raise(1);
};
template <class E>
concept Callable = requires(E& e) {
    e(1);
};

// Clears the log first, so the returned copy holds the calls of this raise alone and successive
// raises can be compared separately.
Calls raise(eng::Event<int>& ev, Calls& calls, int v) {
    calls.clear();
    ev.raise(v);
    return calls;
}

}  // namespace eventtest

using eventtest::Calls;
using eventtest::EventListener;
using eventtest::Listener;

// Subscription sequences and what one raise then calls, in order.
TEST(Event, SubscribeAndUnsubscribeSequences) {
    struct Case {
        const char* what;
        std::vector<std::string> ops;  // "+a" subscribe a.Hear, "-a" unsubscribe, "+a.o" Other
        Calls expected;
    };
    // Order matters in the expected lists. For +a +b +a -a the entries are a, b, a; dropping the
    // newest leaves a1 b1, while dropping the oldest would give b1 a1. The last case also
    // unsubscribes once more from an empty list, which must do nothing.
    const std::vector<Case> cases = {
        {"nobody subscribed", {}, {}},
        {"in subscription order", {"+a", "+b"}, {"a1", "b1"}},
        {"twice subscribed runs twice", {"+a", "+a"}, {"a1", "a1"}},
        {"one unsubscription leaves one", {"+a", "+a", "-a"}, {"a1"}},
        {"unknown unsubscription changes nothing", {"+a", "-b"}, {"a1"}},
        {"same object, other operation is another entry", {"+a", "-a.o"}, {"a1"}},
        {"other operation kept", {"+a", "+a.o", "-a"}, {"ao1"}},
        {"the most recently added entry goes", {"+a", "+b", "+a", "-a"}, {"a1", "b1"}},
        {"all gone", {"+a", "+b", "-b", "-a", "-a"}, {}},
    };
    for (const auto& c : cases) {
        Calls calls;
        Listener a{"a", &calls}, b{"b", &calls};
        eng::Event<int> ev;
        for (const std::string& op : c.ops) {
            // The second character picks the listener; anything longer than two characters, as in
            // "+a.o", means the Other operation.
            Listener* who = op[1] == 'a' ? &a : &b;
            const bool other = op.size() > 2;
            if (op[0] == '+')
                other ? ev.subscribe<&Listener::Other>(who) : ev.subscribe<&Listener::Hear>(who);
            else
                other ? ev.unsubscribe<&Listener::Other>(who)
                      : ev.unsubscribe<&Listener::Hear>(who);
        }
        EXPECT_EQ(eventtest::raise(ev, calls, 1), c.expected) << c.what;
        // Every entry logs exactly once per raise, so the length of the expected log is also the
        // number of entries left.
        EXPECT_EQ(ev.size(), c.expected.size()) << c.what;
    }
}

// Changes made by subscribers during a raise take effect from the next raise.
TEST(Event, ChangesDuringARaiseApplyFromTheNextRaise) {
    struct Case {
        const char* what;
        int action;  // 0 unsubscribe itself, 1 unsubscribe the other, 2 subscribe a third
        Calls first, second;
    };
    const std::vector<Case> cases = {
        {"unsubscribes itself", 0, {"x1", "y1"}, {"y2"}},
        {"unsubscribes the other", 1, {"x1", "y1"}, {"x2"}},
        {"subscribes another", 2, {"x1", "y1"}, {"x2", "y2", "z2"}},
    };
    for (const auto& c : cases) {
        Calls calls;
        eng::Event<int> ev;
        struct Actor {
            eng::Event<int>* ev;
            Listener* other;
            Listener* third;
            Listener me;
            int action;
            // Limits the change to the first call, so the second raise shows only the effect of
            // that one change.
            bool done = false;
            void Hear(int v) {
                // Logs before changing anything, so x1 is in the first list even when the actor
                // unsubscribes itself.
                me.Hear(v);
                if (done) return;
                done = true;
                if (action == 0) ev->unsubscribe<&Actor::Hear>(this);
                if (action == 1) ev->unsubscribe<&Listener::Hear>(other);
                if (action == 2) ev->subscribe<&Listener::Hear>(third);
            }
        };
        Listener y{"y", &calls}, z{"z", &calls};
        Actor x{&ev, &y, &z, Listener{"x", &calls}, c.action};
        // The actor goes first, so y is still waiting its turn when the list changes. That y1 runs
        // even after y was unsubscribed shows that the raise under way keeps the entries it
        // started with.
        ev.subscribe<&Actor::Hear>(&x);
        ev.subscribe<&Listener::Hear>(&y);
        EXPECT_EQ(eventtest::raise(ev, calls, 1), c.first) << c.what;
        EXPECT_EQ(eventtest::raise(ev, calls, 2), c.second) << c.what;
    }
}

// A subscriber raising the same event again (nested raise) while the list changes: the
// outer raise keeps its list; lists replaced meanwhile are freed after it (checked by ASan).
TEST(Event, NestedRaiseKeepsEachRaisesList) {
    Calls calls;
    eng::Event<int> ev;
    Listener late{"late", &calls};
    struct Reentrant {
        eng::Event<int>* ev;
        Listener* late;
        Calls* calls;
        void Hear(int v) {
            calls->push_back("r" + std::to_string(v));
            // Only the outer raise changes the list and raises again; the nested call arrives with
            // 2 and just logs, which ends the recursion.
            if (v == 1) {
                ev->subscribe<&Listener::Hear>(late);
                ev->raise(2);  // sees `late`
                ev->unsubscribe<&Reentrant::Hear>(this);
            }
        }
    } r{&ev, &late, &calls};
    ev.subscribe<&Reentrant::Hear>(&r);
    ev.raise(1);
    // The outer raise logs r1, then the nested one walks the new list and logs r2 and late2. There
    // is no late1, because the outer raise started when r was the only entry.
    EXPECT_EQ(calls, (Calls{"r1", "r2", "late2"}));
    EXPECT_FALSE(ev.raising());
    EXPECT_EQ(eventtest::raise(ev, calls, 3), (Calls{"late3"}));
}

TEST(Event, DestroyedComponentSubscriberIsSkipped) {
    eng::Engine engine;
    eng::Scene& scene = engine.setScene(std::make_unique<eng::Scene>(engine, 0, "events"));
    auto& kept = scene.create("kept").add<EventListener>();
    auto& gone = scene.create("gone").add<EventListener>();
    eng::Event<int> ev;
    ev.subscribe<&EventListener::Hear>(&kept);
    ev.subscribe<&EventListener::Hear>(&gone);
    ev.raise(1);
    // Only marks the object, so its component can still be read until the frame below ends.
    scene.destroy(gone.object());
    ev.raise(2);  // destruction happens at the end of the frame: still called
    EXPECT_EQ(gone.heard, 3);
    engine.frame(1.0f / 60);
    ev.raise(4);  // must not touch the freed component
    EXPECT_EQ(kept.heard, 7);
    EXPECT_EQ(ev.size(), 2u);  // never unsubscribed; skipped, not removed
}

TEST(Event, FreeFunctionWithContextAndReferencePayload) {
    // The int travels by reference, so subscribers add to the caller's own n and the sum shows
    // which of them ran.
    eng::Event<int&, float> ev;
    auto bump = [](void* ctx, int& n, float f) { n += int(f) * *static_cast<int*>(ctx); };
    int one = 1, ten = 10;
    ev.subscribe(bump, &one);
    ev.subscribe(bump, &ten);
    // A free function entry is matched by function and context together, so this removes the one
    // with &one and leaves the one with &ten.
    ev.unsubscribe(bump, &one);
    ev.subscribe(bump, &one);
    int n = 0;
    ev.raise(n, 2.0f);
    // 0 + 2 * 10 + 2 * 1 = 22: each context counted once after the removal and the new
    // subscription.
    EXPECT_EQ(n, 22);

    // A watched free-function subscriber is skipped once its token is gone.
    auto token = std::make_shared<eng::LifeToken>();
    int hundred = 100;
    ev.subscribe(bump, &hundred, token);
    // This was the last owner of the token, so the event must not be keeping it alive itself. Were
    // the entry still called, the sum below would be 111 instead of 11.
    token.reset();
    n = 0;
    ev.raise(n, 1.0f);
    EXPECT_EQ(n, 11);
}

TEST(Event, AThrowingSubscriberDoesNotStopTheOthers) {
    Calls calls;
    eng::Event<int> ev;
    struct Thrower {
        void Hear(int) { throw std::runtime_error("bad"); }
    } t;
    Listener a{"a", &calls}, b{"b", &calls};
    ev.subscribe<&Listener::Hear>(&a);
    // Placed between the two listeners, so b1 in the log proves that the raise went on past the
    // exception and passed it to the caller only afterwards.
    ev.subscribe<&Thrower::Hear>(&t);
    ev.subscribe<&Listener::Hear>(&b);
    EXPECT_THROW(ev.raise(1), std::runtime_error);
    EXPECT_EQ(calls, (Calls{"a1", "b1"}));
    EXPECT_FALSE(ev.raising());
}

TEST(Event, OwnedEventIsRaisedOnlyByItsOwner) {
    // The plain event satisfies both concepts, which shows that the two refusals below come from
    // ownership and not from a wrong argument type.
    static_assert(eventtest::Raisable<eng::Event<int>> && eventtest::Callable<eng::Event<int>>);
    static_assert(!eventtest::Raisable<eng::OwnedEvent<eventtest::Hub, int>>);
    static_assert(!eventtest::Callable<eng::OwnedEvent<eventtest::Hub, int>>);

    Calls calls;
    Listener a{"a", &calls};
    eventtest::Hub hub;
    // Subscribing, unsubscribing and reading the size stay open to outsiders; only raising goes
    // through the hub.
    hub.OnHit.subscribe<&Listener::Hear>(&a);
    hub.OnHit.subscribe<&Listener::Hear>(&a);
    hub.OnHitSuccess(3);
    EXPECT_EQ(calls, (Calls{"a3", "a3"}));
    hub.OnHit.unsubscribe<&Listener::Hear>(&a);
    EXPECT_EQ(hub.OnHit.size(), 1u);
}
