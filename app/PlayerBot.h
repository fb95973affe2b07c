#pragma once
// PlayerBot: plays the game through the player's own inputs. Every frame it reads
// the scene as a player reads the screen (the build spots and their webs, the
// prey caught, what the spider carries, the buyers, the coins, the nest, the
// head-up display's buttons), decides what to do, and moves one finger: a drag on
// the joystick area to walk, a tap on a button to press it. The finger's events go
// into the engine's Input as a person's touches do; the bot never moves objects or
// calls game code.
//
// It walks along a path of its own from the navigation mesh, not in a straight
// line, and when it has made no progress for a while it sidesteps, then gives the
// goal up for a while and picks another. Every decision is one line handed to
// the trace callback, e.g. "walk to build spot Spot1 (6.2 m)".
//
// It lives as long as the engine and goes on across scene loads, so a run of
// several levels in a row (a soak) only keeps stepping the engine.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace eng {
class Engine;
class Object;
class Scene;
}  // namespace eng

namespace eng {
class Button;
}

namespace game {
class Coin;
class Gameplay;
class Nest;
class Toad;
class UIController;
class Joystick;
class JumpTrigger;
class Seller;
class SpiderBase;
class Trap;
class TrapSpawner;
}  // namespace game

namespace app {

class PlayerBot : public eng::InputSource {
public:
    // The finger the bot touches with; a person's fingers count from 1 up.
    static constexpr int kFinger = 7;

    using TraceSink = std::function<void(std::string_view)>;

    // Registers itself as a source of `engine`'s Input. `trace` gets one line per
    // decision (may be empty).
    PlayerBot(eng::Engine& engine, TraceSink trace);
    ~PlayerBot() override;
    PlayerBot(const PlayerBot&) = delete;
    PlayerBot& operator=(const PlayerBot&) = delete;

    // A person touched or pressed a key: the bot lifts its finger and stops for good.
    void handBack();
    bool playing() const { return playing_; }
    // Decisions taken so far (trace lines written).
    uint64_t decisions() const { return decisions_; }
    // Levels won while the bot played.
    int wins() const { return wins_; }

    void pump(eng::Input& input) override;

private:
    enum class Goal { None, Build, Work, Sell, Coin, Nest, Wander };
    struct Target {
        Goal goal = Goal::None;
        eng::Ref<eng::Object> object;
        std::string name;
    };
    struct Blocked {
        eng::Ref<eng::Object> object;
        double until = 0;
    };

    // What the bot looks at in a scene, found once when the scene is loaded.
    struct Seen {
        eng::Ref<game::SpiderBase> spider;
        eng::Ref<game::Joystick> joystick;
        std::vector<eng::Ref<game::TrapSpawner>> spots;
        std::vector<eng::Ref<game::Coin>> coins;
        std::vector<eng::Ref<game::Seller>> sellers;
        std::vector<eng::Ref<game::Toad>> toads;
        std::vector<eng::Ref<game::JumpTrigger>> pads;
        eng::Ref<game::Nest> nest;
        eng::Ref<game::UIController> hud;
    };

    void look(eng::Scene& scene);
    void decide(eng::Scene& scene);
    bool pressButtons(eng::Scene& scene);
    Target choose(eng::Scene& scene);
    void setTarget(Target t, const std::string& why);
    void steer(eng::Scene& scene, eng::Object& spider);
    void walkTowards(eng::Vec3 from, eng::Vec3 to, float arriveRadius);
    // Bends a path round the shown jump pads it crosses (a pad launches the spider
    // somewhere else), unless the goal lies on one.
    void avoidPads(std::vector<eng::Vec3>& path) const;
    float remainingPath(eng::Vec3 at) const;
    bool arrived(const eng::Object& spider) const;
    float arriveRadius() const;
    bool coinTakeable(const eng::Object& o) const;
    Target nearestCoin(eng::Scene& scene, eng::Vec3 at, float within);
    Target nearestBuyer(eng::Scene& scene, eng::Vec3 at);
    Target toadToFeed(eng::Scene& scene, const game::SpiderBase& spider, eng::Vec3 at);
    bool canUpgrade(const game::Gameplay& g) const;
    // Nest arrivals the cocoon of a caught prey brings, and those of the web's next
    // cocoon.
    float preyValue(const eng::Object* prey) const;
    float webValue(const game::Trap& trap) const;
    void tapButton(const eng::Button& button);
    void checkProgress(eng::Object& spider);
    bool isBlocked(const eng::Object& o) const;
    float pathLength(eng::Scene& scene, eng::Vec3 from, eng::Vec3 to);
    // The path's length, or the straight distance and a large surcharge without one.
    float reachLength(eng::Scene& scene, eng::Vec3 from, eng::Vec3 to);

    // The finger.
    void touch(eng::Vec2 at);
    void moveFinger(eng::Vec2 at);
    void lift();
    void tap(eng::Vec2 at);

    void note(const std::string& line);

    eng::Engine& engine_;
    eng::Input& input_;
    TraceSink trace_;
    bool playing_ = true;
    uint64_t decisions_ = 0;
    int wins_ = 0;

    uint64_t loads_ = 0;                 // scene loads since the bot began
    uint64_t seenLoads_ = ~uint64_t(0);  // the load last looked at (none yet)
    Seen seen_;
    Target target_;
    std::vector<Blocked> blocked_;
    double targetSince_ = 0;
    double nextChoice_ = 0;      // game time of the next look for a better goal
    double waitingSince_ = -1;   // standing on a spot with nothing caught, since
    double sellProgressAt_ = 0;  // the last cocoon handed over at a buyer
    int lastCarried_ = 0;
    float sellLength_ = 0, toadLength_ = 0;  // walks to the nearest buyer and toad
    float panelDoneCoins_ = -1;              // the coins when the nest panel was last closed

    // Walking.
    std::vector<eng::Vec3> path_;
    eng::Vec3 pathGoal_{0.0f};
    double pathAt_ = -1;
    double progressAt_ = 0;
    float progressBest_ = 0;
    int stuckCount_ = 0;
    double sidestepUntil_ = -1;
    eng::Vec3 sidestep_{0.0f};

    // Finger state.
    bool down_ = false;
    eng::Vec2 pressAt_{0.0f};
    eng::Vec2 fingerAt_{0.0f};
    uint64_t touchedAt_ = 0;  // frame of the last touch on the joystick
    int tapPhase_ = 0;        // 1: pressed this frame, lift on the next
    double nextTap_ = 0;
    bool wonSeen_ = false;
    bool onSpot_ = false;
    std::string lastMissing_;  // the last missing reference noted, said once  // standing on the
                               // spot of a build or work goal
};

}  // namespace app
