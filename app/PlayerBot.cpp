#include "app/PlayerBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/MissingReference.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Gameplay.h"
#include "game/player/Joystick.h"
#include "game/player/JumpTrigger.h"
#include "game/player/SpiderBase.h"
#include "game/prey/Bug.h"
#include "game/trade/Coin.h"
#include "game/trade/Nest.h"
#include "game/trade/Seller.h"
#include "game/trade/Toad.h"
#include "game/traps/Trap.h"
#include "game/traps/TrapSpawner.h"
#include "game/ui/UIController.h"

namespace app {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// How close to a spot's centre the spider stops (its trigger is 1.8 units wide).
constexpr float kSpotRadius = 0.35f;
// Seconds on a spot with nothing caught before the bot sells what it carries.
constexpr double kIdleWebSeconds = 12.0;
// Progress check: the goal must come this much nearer every kProgressSeconds.
constexpr double kProgressSeconds = 2.0;
constexpr float kProgressDistance = 0.4f;
// Walking worth one nest arrival (what a buyer pays for a cocoon), and a web still
// to build: a web built is one more catching prey while the bot spins at another.
constexpr float kValueMetres = 4.0f;
constexpr float kBuildMetres = 12.0f;
// The most nest arrivals a load given to the toad may cost.
constexpr float kToadLoad = 3.0f;
// What a goal without a path costs on top of its straight distance.
constexpr float kNoPathMetres = 100.0f;
// A goal given up is left alone this long.
constexpr double kBlockSeconds = 20.0;
// Paths are asked for anew this often while walking.
constexpr double kRepathSeconds = 0.5;

float flatDistance(eng::Vec3 a, eng::Vec3 b) {
    return glm::length(eng::Vec2(a.x - b.x, a.z - b.z));
}

std::string metres(float d) {
    char buf[32];
    if (std::isfinite(d))
        std::snprintf(buf, sizeof buf, "%.1f m", double(d));
    else
        std::snprintf(buf, sizeof buf, "no path");
    return buf;
}

const char* goalName(int g) {
    static const char* names[] = {"none", "build", "work", "sell", "coin", "nest", "wander"};
    return names[g];
}

// Every component of type T in the scene, shown or not, as handles.
template <class T>
std::vector<eng::Ref<T>> gather(const eng::Scene& scene) {
    std::vector<eng::Ref<T>> out;
    for (T* c : scene.findAll<T>(true)) out.emplace_back(c);
    return out;
}

// The live, shown components of a gathered list.
template <class T, class F>
void forShown(const std::vector<eng::Ref<T>>& list, F&& f) {
    for (const eng::Ref<T>& r : list)
        if (T* c = r.get(); c && c->object().activeInHierarchy() && !c->object().destroyed()) f(*c);
}

int carryLimit(const game::SpiderBase& spider, const game::Gameplay& g) {
    return int(spider.maxAmount + float(g.idPower));
}

}  // namespace

PlayerBot::PlayerBot(eng::Engine& engine, TraceSink trace)
    : engine_(engine), input_(engine.service<eng::Input>()), trace_(std::move(trace)) {
    input_.addSource(this);
    // Scenes are told apart by their loads, not their addresses (a new scene may take
    // the old one's place in memory).
    engine_.onSceneLoaded.push_back([this](eng::Scene&) { ++loads_; });
}

PlayerBot::~PlayerBot() = default;

void PlayerBot::note(const std::string& line) {
    ++decisions_;
    if (trace_) trace_(line);
}

void PlayerBot::handBack() {
    if (!playing_) return;
    if (down_) lift();
    playing_ = false;
    note("a person took over");
}

// ---- the finger ----

void PlayerBot::touch(eng::Vec2 at) {
    input_.pointerDown(kFinger, at);
    down_ = true;
    pressAt_ = fingerAt_ = at;
}

void PlayerBot::moveFinger(eng::Vec2 at) {
    // A finger rests between frames: only a real movement is an event.
    if (glm::length(at - fingerAt_) < 1.5f) return;
    input_.pointerMove(kFinger, at);
    fingerAt_ = at;
}

void PlayerBot::lift() {
    if (!down_) return;
    input_.pointerUp(kFinger, fingerAt_);
    down_ = false;
}

void PlayerBot::tap(eng::Vec2 at) {
    if (down_) lift();
    touch(at);
    tapPhase_ = 1;
}

// ---- the frame ----

void PlayerBot::pump(eng::Input&) {
    if (!playing_) return;
    // A tap is a press in one frame and a release in the next.
    if (tapPhase_ == 1) {
        lift();
        tapPhase_ = 0;
        return;
    }
    eng::Scene* scene = engine_.scene();
    if (!scene || engine_.loadPending()) {
        lift();
        return;
    }
    if (loads_ != seenLoads_) {
        // A new scene: everything the bot knew belongs to the old one.
        seenLoads_ = loads_;
        target_ = {};
        blocked_.clear();
        path_.clear();
        lift();  // a finger still down belongs to the old scene's UI
        wonSeen_ = false;
        waitingSince_ = -1;
        panelDoneCoins_ = -1;
        nextChoice_ = 0;
        look(*scene);
        if (game::Gameplay::i) note("level " + std::to_string(scene->buildIndex()) + ": play");
        // The scene's components set themselves up in its first frame (the HUD shrinks
        // its panels then): the bot looks from the next one.
        return;
    }
    try {
        decide(*scene);
    } catch (const eng::MissingReference& e) {
        // Something the bot reads is missing from the level (an emptied designer
        // reference): this frame's look ends, as a component's step would.
        lift();
        if (lastMissing_ != e.what()) {
            lastMissing_ = e.what();
            note(std::string("cannot see: ") + e.what());
        }
    }
}

void PlayerBot::look(eng::Scene& scene) {
    seen_ = {};
    for (game::SpiderBase* s : scene.findAll<game::SpiderBase>(true))
        if (s->object().compareTag("Player")) seen_.spider = s;
    seen_.joystick = scene.findFirst<game::Joystick>(true);
    seen_.spots = gather<game::TrapSpawner>(scene);
    seen_.coins = gather<game::Coin>(scene);
    seen_.sellers = gather<game::Seller>(scene);
    seen_.toads = gather<game::Toad>(scene);
    seen_.pads = gather<game::JumpTrigger>(scene);
    seen_.nest = scene.findFirst<game::Nest>(true);
    seen_.hud = scene.findFirst<game::UIController>(true);
}

void PlayerBot::decide(eng::Scene& scene) {
    if (!game::Gameplay::i) return;  // the start-up scene plays itself
    if (pressButtons(scene)) return;
    game::SpiderBase* spider = seen_.spider.get();
    if (!spider || !spider->object().activeInHierarchy()) return;
    const double now = engine_.time().time;
    if (now >= nextChoice_ || !target_.object) {
        Target t = choose(scene);
        nextChoice_ = now + 0.25;
        if (t.goal != target_.goal || t.object != target_.object.get()) setTarget(std::move(t), "");
    }
    steer(scene, spider->object());
}

namespace {

// Shown, and done growing or shrinking: what a finger can aim at.
bool settled(const eng::Ref<eng::Object>& panel) {
    const eng::Object* o = panel.get();
    return o && o->activeInHierarchy() && std::abs(o->localScale().x - 1.0f) < 0.01f;
}

bool usable(const eng::Ref<eng::Button>& b) {
    const eng::Button* button = b.get();
    return button && button->interactable && button->enabled() &&
           button->object().activeInHierarchy();
}

}  // namespace

void PlayerBot::tapButton(const eng::Button& button) {
    const eng::RectTransform* rect = button.object().get<eng::RectTransform>();
    if (!rect) return;
    tap(rect->screenRect().center());
}

bool PlayerBot::pressButtons(eng::Scene&) {
    game::UIController* ui = seen_.hud.get();
    if (!ui) return false;
    const double now = engine_.time().time;

    // The win panel: a moment to look at it, then the next level.
    if (ui->winPanel && ui->winPanel->activeInHierarchy()) {
        lift();
        if (!wonSeen_) {
            wonSeen_ = true;
            nextTap_ = now + 1.5;
            note("level won: next");
        }
        if (now >= nextTap_ && usable(ui->next)) {
            tapButton(*ui->next);
            nextTap_ = now + 2.0;  // tap again if the first did not take
        }
        return true;
    }

    // The nest panel: buy what helps, then close it.
    // (A panel shrunk to nothing is closed, shown or not.)
    const eng::Object* panel = ui->nestPanel.get();
    if (panel && panel->activeInHierarchy() && panel->localScale().x > 0.01f) {
        lift();
        if (!settled(ui->nestPanel) || now < nextTap_) return true;
        // Carrying more first, then walking faster, then bigger webs. The level row
        // buys a single arrival: slave spiders do that better.
        struct Row {
            const eng::Ref<eng::Button>* button;
            const char* name;
        };
        const Row rows[] = {
            {&ui->btnPower, "power"}, {&ui->btnSpeed, "speed"}, {&ui->btnTraps, "traps"}};
        for (const Row& r : rows)
            if (usable(*r.button)) {
                note(std::string("buy ") + r.name);
                tapButton(**r.button);
                nextTap_ = now + 0.6;
                return true;
            }
        if (usable(ui->nestClose)) {
            note("close the nest panel");
            tapButton(*ui->nestClose);
        }
        panelDoneCoins_ = game::Gameplay::i->coins;
        nextTap_ = now + 1.0;
        if (target_.goal == Goal::Nest) target_ = {};
        return true;
    }
    return false;
}

void PlayerBot::setTarget(Target t, const std::string& why) {
    target_ = std::move(t);
    targetSince_ = engine_.time().time;
    path_.clear();
    pathAt_ = -1;
    progressAt_ = targetSince_;
    progressBest_ = kInf;
    stuckCount_ = 0;
    sidestepUntil_ = -1;
    onSpot_ = false;
    std::string line = goalName(int(target_.goal));
    if (!target_.name.empty()) line += " " + target_.name;
    if (!why.empty()) line += " (" + why + ")";
    note(line);
}

bool PlayerBot::isBlocked(const eng::Object& o) const {
    const double now = engine_.time().time;
    for (const Blocked& b : blocked_)
        if (b.object.get() == &o && b.until > now) return true;
    return false;
}

float PlayerBot::pathLength(eng::Scene& scene, eng::Vec3 from, eng::Vec3 to) {
    eng::NavSystem* nav = scene.findSystem<eng::NavSystem>();
    if (!nav || !nav->built()) return flatDistance(from, to);
    return nav->pathLength(from, to);
}

float PlayerBot::reachLength(eng::Scene& scene, eng::Vec3 from, eng::Vec3 to) {
    const float d = pathLength(scene, from, to);
    if (std::isfinite(d)) return d;
    // No path: the spider stands where the mesh has no way down (a raised top it
    // leapt onto). A straight walk over the edge is the last resort, taken only
    // when nothing can be reached by path.
    return flatDistance(from, to) + kNoPathMetres;
}

PlayerBot::Target PlayerBot::choose(eng::Scene& scene) {
    game::Gameplay& g = *game::Gameplay::i;
    game::SpiderBase& spider = *seen_.spider;
    const eng::Vec3 at = spider.object().position();
    const int carried = spider.indexCocoon;
    const int limit = carryLimit(spider, g);
    const double now = engine_.time().time;

    // Standing on a web whose prey is being spun: stay.
    auto onSpot = [&](const game::TrapSpawner& s) {
        return flatDistance(s.object().position(), at) < 0.9f;
    };
    const game::TrapSpawner* current =
        (target_.goal == Goal::Work || target_.goal == Goal::Build) && target_.object
            ? target_.object->get<game::TrapSpawner>()
            : nullptr;

    // The best web to go to: one the nest's level allows, near, with prey worth
    // much waiting, or one still to build (every web built catches prey while the
    // bot spins at another). A built web with nothing caught is only a place to wait.
    Target best, wait;
    float bestScore = kInf, waitScore = kInf;
    forShown(seen_.spots, [&](game::TrapSpawner& spot) {
        game::TrapSpawner* s = &spot;
        if (s->LevelRequired() > g.idLvl + 1 || isBlocked(s->object())) return;
        const game::Trap* trap = s->TrapOf();
        const bool built = s->TrapMode();
        const float value = built && trap ? webValue(*trap) : 0.0f;
        const float d = onSpot(*s) ? 0.0f : reachLength(scene, at, s->object().position());
        Target t;
        t.goal = built ? Goal::Work : Goal::Build;
        t.object = &s->object();
        t.name = s->object().name + " (" + metres(d) + ")";
        if (built && value <= 0.0f) {
            const float score = d - (s == current ? 4.0f : 0.0f);
            if (score < waitScore) {
                waitScore = score;
                wait = std::move(t);
            }
            return;
        }
        // Spinning takes as long for a fly as for a cricket: the web whose next
        // prey is worth most wins, a cricket a long walk, a fly a short one. A new
        // web is worth a few flies: not a long walk away from a web with prey.
        float score = d - (built ? kValueMetres * value : kBuildMetres);
        if (s == current) score -= 4.0f;  // no dithering between two close webs
        if (score < bestScore) {
            bestScore = score;
            best = std::move(t);
        }
    });

    // Selling: stay in the station until the back is empty (or nothing more goes).
    if (target_.goal == Goal::Sell && target_.object && carried > 0) {
        if (carried < lastCarried_) sellProgressAt_ = now;
        lastCarried_ = carried;
        if (now - sellProgressAt_ < 3.0) return target_;
    }

    // Keep spinning while there is room on the back, something to spin and no web
    // whose next prey is worth the walk; on an empty web, wait only while no other
    // web has prey or is still to build. A web being built is finished first.
    if (current && onSpot(*current) && carried < limit) {
        const game::Trap* trap = current->TrapOf();
        const bool busy =
            !current->TrapMode() || (trap && (trap->QueueCount() > 0 || trap->CurrentBug()));
        if (busy)
            waitingSince_ = -1;
        else if (waitingSince_ < 0)
            waitingSince_ = now;
        const bool idleLong = waitingSince_ >= 0 && now - waitingSince_ > kIdleWebSeconds;
        const bool better = best.goal != Goal::None && best.object != &current->object();
        if ((busy && (!better || !current->TrapMode())) ||
            (best.goal == Goal::None && (!idleLong || carried == 0))) {
            Target t = target_;
            t.goal = current->TrapMode() ? Goal::Work : Goal::Build;
            t.name = current->object().name;
            return t;
        }
    } else {
        waitingSince_ = -1;
    }

    // A full back, or cocoons and a web that stays empty: sell at the nearest buyer,
    // or give the toad what makes it leave when it is not far out of the way.
    const bool idleOnWeb = waitingSince_ >= 0 && now - waitingSince_ > kIdleWebSeconds;
    if (carried > 0 && (carried >= limit || idleOnWeb || best.goal == Goal::None)) {
        Target sell = nearestBuyer(scene, at);
        Target toad = toadToFeed(scene, spider, at);
        if (toad.goal != Goal::None &&
            (sell.goal == Goal::None || toadLength_ < sellLength_ + 10.0f))
            return toad;
        if (sell.goal != Goal::None) return sell;
    }

    // Coins enough for an upgrade: to the nest, whose zone opens the nest panel.
    if (target_.goal == Goal::Nest && target_.object && now - targetSince_ < 30.0) return target_;
    if (carried == 0 && seen_.hud && seen_.nest && g.coins > panelDoneCoins_ && canUpgrade(g)) {
        Target nest;
        nest.goal = Goal::Nest;
        nest.object = &seen_.nest->object();
        nest.name = seen_.nest->object().name + " (" + std::to_string(int(g.coins)) + " coins)";
        return nest;
    }

    // A coin close by is worth a few steps, more of them while the web waits for prey.
    const bool nothingToSpin =
        best.goal == Goal::None || (waitingSince_ >= 0 && now - waitingSince_ > 4.0);
    if (target_.goal == Goal::Coin && target_.object && coinTakeable(*target_.object))
        return target_;
    if (carried < limit || nothingToSpin) {
        Target coin = nearestCoin(scene, at, nothingToSpin ? 10.0f : 4.0f);
        if (coin.goal != Goal::None) return coin;
    }

    if (best.goal != Goal::None) return best;
    if (wait.goal != Goal::None) return wait;
    Target wander;
    wander.goal = Goal::Wander;
    return wander;
}

float PlayerBot::arriveRadius() const {
    // Well inside a buyer's trigger (3.4 units wide) is enough: its middle is the stall.
    if (target_.goal == Goal::Sell) return 1.0f;
    if (target_.goal == Goal::Coin) return 0.3f;
    if (target_.goal == Goal::Nest) return 1.0f;
    return kSpotRadius;
}

bool PlayerBot::coinTakeable(const eng::Object& o) const {
    const game::Coin* coin = o.get<game::Coin>();
    const eng::Collider* volume = o.get<eng::Collider>();
    return coin && volume && volume->enabled() && o.activeInHierarchy() && !o.destroyed();
}

PlayerBot::Target PlayerBot::nearestCoin(eng::Scene& scene, eng::Vec3 at, float within) {
    Target t;
    float best = within;
    forShown(seen_.coins, [&](game::Coin& c) {
        eng::Object& o = c.object();
        if (!coinTakeable(o) || isBlocked(o)) return;
        // A cheap look first: the path is never shorter than the straight line.
        if (flatDistance(at, o.position()) >= best) return;
        const float d = pathLength(scene, at, o.position());
        if (d < best) {
            best = d;
            t.goal = Goal::Coin;
            t.object = &o;
            t.name = o.name + " (" + metres(d) + ")";
        }
    });
    return t;
}

PlayerBot::Target PlayerBot::nearestBuyer(eng::Scene& scene, eng::Vec3 at) {
    Target t;
    float best = kInf;
    sellLength_ = kInf;
    forShown(seen_.sellers, [&](game::Seller& s) {
        eng::Object& o = s.object();
        if (isBlocked(o)) return;
        const float d = reachLength(scene, at, o.position());
        if (d < best) {
            best = d;
            t.goal = Goal::Sell;
            t.object = &o;
            t.name = o.name + " (" + metres(d) + ")";
        }
    });
    sellLength_ = best;
    if (t.goal == Goal::Sell) {
        sellProgressAt_ = engine_.time().time;
        lastCarried_ = std::numeric_limits<int>::max();
    }
    return t;
}

float PlayerBot::preyValue(const eng::Object* prey) const {
    const game::Bug* bug = prey ? prey->get<game::Bug>() : nullptr;
    if (!bug) return 0.0f;
    // What a buyer's panel says the cocoon brings; one when no buyer is shown.
    float value = 1.0f;
    bool found = false;
    forShown(seen_.sellers, [&](game::Seller& s) {
        if (found) return;
        for (const game::Prices& p : s.LstBugs())
            if (p.Type() == bug->type && p.Changes() > 0) {
                value = float(p.Value()) / float(p.Changes());
                found = true;
            }
    });
    return value;
}

float PlayerBot::webValue(const game::Trap& trap) const {
    // The prey being spun, else the oldest caught: the web spins them in that order.
    if (const eng::Object* prey = trap.CurrentBug()) return preyValue(prey);
    for (const eng::Ref<eng::Object>& prey : trap.Queue())
        if (prey) return preyValue(prey.get());
    return 0.0f;
}

bool PlayerBot::canUpgrade(const game::Gameplay& g) const {
    auto affordable = [&](int32_t level, const std::vector<int32_t>& prices) {
        return level >= 0 && size_t(level) < prices.size() &&
               g.coins >= float(prices[size_t(level)]);
    };
    return affordable(g.idPower, g.pricePower) || affordable(g.idSpeed, g.priceSpeed) ||
           affordable(g.idTraps, g.priceTraps);
}

PlayerBot::Target PlayerBot::toadToFeed(eng::Scene& scene, const game::SpiderBase& spider,
                                        eng::Vec3 at) {
    Target t;
    int carried[3] = {0, 0, 0};
    float load = 0;  // nest arrivals the load would bring at a buyer
    for (const eng::Ref<game::Bug>& b : spider.LstCocoons())
        if (const game::Bug* bug = b.get()) {
            const int k = int(bug->type);
            if (k >= 0 && k < 3) ++carried[k];
            load += preyValue(&bug->object());
        }
    toadLength_ = kInf;
    // The toad takes the whole load and pays nothing for the nest: only a cheap load
    // (a few flies) goes there.
    if (load > kToadLoad) return t;
    forShown(seen_.toads, [&](game::Toad& toad) {
        if (toad.Completed() || isBlocked(toad.object())) return;
        // Worth the walk when what is carried ends one of its wants: then it leaves.
        bool ends = false;
        for (const game::Prices& p : toad.LstBugs()) {
            const int k = int(p.Type());
            if (k >= 0 && k < 3 && p.Changes() > 0 && carried[k] >= p.Changes()) ends = true;
        }
        if (!ends) return;
        const float d = pathLength(scene, at, toad.object().position());
        if (d < toadLength_) {
            toadLength_ = d;
            t.goal = Goal::Sell;
            t.object = &toad.object();
            t.name = toad.object().name + " (" + metres(d) + ")";
        }
    });
    if (t.goal == Goal::Sell) {
        sellProgressAt_ = engine_.time().time;
        lastCarried_ = std::numeric_limits<int>::max();
    }
    return t;
}

bool PlayerBot::arrived(const eng::Object& spider) const {
    if (!target_.object) return false;
    // Once there, a small drift inside the trigger does not start a walk.
    return flatDistance(spider.position(), target_.object->position()) <
           (onSpot_ ? 0.7f : arriveRadius());
}

void PlayerBot::avoidPads(std::vector<eng::Vec3>& path) const {
    if (path.size() < 2) return;
    const eng::Vec3 goal = path.back();
    // A pad's trigger is 1.3 units square: its half diagonal and the spider's body.
    constexpr float kClear = 1.6f, kAround = 2.0f;
    forShown(seen_.pads, [&](game::JumpTrigger& pad) {
        const eng::Vec3 p = pad.object().position();
        if (flatDistance(p, goal) < kAround + 0.5f || flatDistance(p, path.front()) < kClear)
            return;  // going there, or standing on it already
        for (size_t i = 0; i + 1 < path.size() && path.size() < 64; ++i) {
            const eng::Vec2 a(path[i].x, path[i].z), b(path[i + 1].x, path[i + 1].z);
            const eng::Vec2 c(p.x, p.z), ab = b - a;
            const float len2 = glm::dot(ab, ab);
            const float k =
                len2 > 1e-6f ? std::clamp(glm::dot(c - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            const eng::Vec2 near = a + ab * k;
            if (glm::length(near - c) >= kClear) continue;
            // Pass on the side the path already leans to.
            eng::Vec2 side = near - c;
            if (glm::length(side) < 1e-3f) side = eng::Vec2(-ab.y, ab.x);
            side = glm::normalize(side) * kAround;
            path.insert(path.begin() + std::ptrdiff_t(i) + 1,
                        eng::Vec3(c.x + side.x, path[i].y, c.y + side.y));
            break;
        }
    });
}

float PlayerBot::remainingPath(eng::Vec3 at) const {
    if (!target_.object) return kInf;
    if (path_.size() < 2) return flatDistance(at, target_.object->position());
    // From the spider to the nearest corner ahead, then along the corners.
    size_t next = 1;
    float best = kInf;
    for (size_t i = 1; i < path_.size(); ++i)
        if (const float d = flatDistance(at, path_[i]); d < best) {
            best = d;
            next = i;
        }
    float d = flatDistance(at, path_[next]);
    for (size_t i = next; i + 1 < path_.size(); ++i) d += flatDistance(path_[i], path_[i + 1]);
    return d;
}

void PlayerBot::walkTowards(eng::Vec3 from, eng::Vec3 to, float arriveRadius) {
    eng::Scene* scene = engine_.scene();
    const double now = engine_.time().time;
    if (path_.empty() || now - pathAt_ > kRepathSeconds || glm::length(to - pathGoal_) > 0.5f) {
        eng::NavSystem* nav = scene ? scene->findSystem<eng::NavSystem>() : nullptr;
        path_.clear();
        if (!nav || !nav->findPath(from, to, path_)) path_ = {from, to};
        avoidPads(path_);
        pathGoal_ = to;
        pathAt_ = now;
    }
    // Aim at the first corner that is not under the spider's feet.
    eng::Vec3 aim = to;
    for (size_t i = 1; i < path_.size(); ++i)
        if (flatDistance(path_[i], from) > 0.25f || i + 1 == path_.size()) {
            aim = path_[i];
            break;
        }
    if (now < sidestepUntil_) aim = from + sidestep_;

    eng::Vec2 dir(aim.x - from.x, aim.z - from.z);
    const float left = flatDistance(from, to);
    if (left < arriveRadius && now >= sidestepUntil_) {
        lift();
        return;
    }
    dir = eng::normalizeOrZero(dir);
    // Slow down over the last unit so the spider stops inside small triggers.
    const float speed = std::clamp(left / 1.0f, 0.35f, 1.0f);

    game::Joystick* stick = seen_.joystick.get();
    eng::RectTransform* area = stick ? stick->object().get<eng::RectTransform>() : nullptr;
    if (!stick || !area || !stick->joy) return;
    // Touch the middle of the visible part of the joystick's area.
    const eng::Vec2 screen = engine_.service<eng::Screen>().size();
    const eng::Rect r = area->screenRect();
    const eng::Vec2 lo = glm::max(r.min, eng::Vec2(0.0f));
    const eng::Vec2 hi = glm::min(r.max(), screen);
    if (hi.x <= lo.x || hi.y <= lo.y) return;
    const eng::Vec2 start = (lo + hi) * 0.5f;
    // The knob's travel in pixels: a quarter of the base's drawn width.
    const float travel = 0.25f * stick->joy->screenRect().size.x;
    if (!down_) {
        touch(start);
        touchedAt_ = engine_.time().frameCount;
        return;  // the drag begins with the press; the stick moves from the next frame
    }
    // A touch the stick did not take (something lay over it, the screen was not laid
    // out yet): lift the finger and touch again.
    if (!stick->dragging() && engine_.time().frameCount > touchedAt_ + 2) {
        lift();
        return;
    }
    // Screen right is world +x, screen up is world +z.
    moveFinger(pressAt_ + dir * (travel * speed));
}

void PlayerBot::checkProgress(eng::Object& spider) {
    const double now = engine_.time().time;
    // Along the path: a way round a wall first leads away from the goal.
    const float d = std::min(flatDistance(spider.position(), target_.object->position()),
                             remainingPath(spider.position()));
    if (d < progressBest_ - kProgressDistance) {
        progressBest_ = d;
        progressAt_ = now;
        return;
    }
    if (now - progressAt_ < kProgressSeconds) return;
    progressAt_ = now;
    ++stuckCount_;
    if (stuckCount_ <= 2) {
        // Step aside, left then right of the way ahead, and try again.
        eng::Vec3 ahead = target_.object->position() - spider.position();
        ahead.y = 0;
        ahead = eng::normalizeOrZero(ahead);
        const float side = stuckCount_ == 1 ? 1.0f : -1.0f;
        sidestep_ = eng::Vec3(-ahead.z * side, 0.0f, ahead.x * side) * 2.0f;
        sidestepUntil_ = now + 0.8;
        path_.clear();
        note("no progress towards " + target_.name + ": step aside");
        return;
    }
    note("no progress towards " + target_.name + ": give it up for a while");
    blocked_.push_back({target_.object, now + kBlockSeconds});
    target_ = {};
    lift();
}

void PlayerBot::steer(eng::Scene&, eng::Object& spider) {
    if (target_.goal == Goal::None || target_.goal == Goal::Wander || !target_.object) {
        lift();
        return;
    }
    const bool standing =
        target_.goal == Goal::Work || target_.goal == Goal::Build || target_.goal == Goal::Sell;
    if (standing && arrived(spider)) {
        onSpot_ = true;
        lift();
        progressAt_ = engine_.time().time;
        return;
    }
    onSpot_ = false;
    walkTowards(spider.position(), target_.object->position(), arriveRadius());
    if (target_.object) checkProgress(spider);
}

}  // namespace app
