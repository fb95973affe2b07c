/*
 * Common steps of a catchable bug: it subscribes to cocoon progress on its first frame, offers
 * itself to a web, shows its cocoon growing, and is finally marked as ready to carry.
 * SpiderBase::Catch ignores a bug until that last mark is set.
 */
#include "game/prey/Bug.h"

#include "engine/anim/Animator.h"
#include "engine/core/MissingReference.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "engine/fx/DestroyAfter.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/core/Gameplay.h"
#include "game/prey/BugCatcher.h"

namespace game {

void Bug::describe(eng::TypeBuilder<Bug>& b) {
    b.caption("MAIN SETUP");
    b.field("hitFX", &Bug::hitFX);
    b.field("weight", &Bug::weight);
    b.field("cocoon", &Bug::cocoon);
    b.field("type", &Bug::type);
    b.field("waypoints", &Bug::waypoints);
}

WS_COMPONENT_IMPL(Bug)

void Bug::onFirstFrame() {
    Gameplay& g = Gameplay::I();
    g.OnCocoonProgress.subscribe<&Bug::CocoonProgress>(this);
    subscribedTo_.reset(&g);

    anim.reset(object().get<eng::Animator>());
    agent.reset(object().get<eng::NavAgent>());
    rb.reset(object().get<eng::Rigidbody>());

    // Runs last, after the component lookups and the subscription.
    ExtraStart();
}

void Bug::onDestroy() {
    // Uses the instance stored at subscription rather than Gameplay::I(), so the handler is
    // removed from the same object it was added to.
    if (Gameplay* g = subscribedTo_.get())
        g->OnCocoonProgress.unsubscribe<&Bug::CocoonProgress>(this);
    subscribedTo_.reset();
}

bool Bug::OfferToWeb(eng::Collider& other, bool& once) {
    auto* web = other.object().get<BugCatcher>();
    if (!web || once) return false;
    if (!web->AddBug(object(), weight)) return false;  // refused: roams on
    // Set only once the web accepts, so a refused bug can be offered again with the same flag.
    once = true;
    return true;
}

void Bug::ShowCocoonProgress(int32_t id, float progress) {
    // Progress is matched by object id, so a bug ignores reports meant for others, and its own
    // after completion.
    if (id != int32_t(object().id()) || cocoonCompleted) return;
    eng::Object& c = cocoon.require();
    if (!c.activeSelf()) c.setActive(true);
    // Only the height grows: progress 0.4 gives a scale of (1, 0.4, 1). At 1 or more the scale
    // stays as it was.
    if (progress < 1.0f) c.setLocalScale(eng::Vec3(1.0f, progress, 1.0f));
}

void Bug::FinishCocoon(const std::vector<eng::Ref<eng::Object>>& desactives,
                       const eng::TemplateRef& spiderwebFX) {
    onCoocon = true;
    ShowEffect(spiderwebFX, object().position(), 3.0f);
    for (const auto& d : desactives) d->setActive(false);
}

void Bug::HeadForRandomWaypoint() {
    // Checked before drawing an index, as an empty list has none to offer.
    if (waypoints.empty()) throw eng::MissingReference("Bug: no waypoints");
    const int i = random().range(0, int(waypoints.size()));
    destine = waypoints[size_t(i)]->position();
    agent->setDestination(destine);
}

void Bug::ShowEffect(const eng::TemplateRef& fx, eng::Vec3 at, float seconds) {
    eng::Scene& s = scene();
    eng::Object& copy = s.instantiate(fx, at, eng::Quat(1, 0, 0, 0));
    eng::destroyAfter(copy, seconds);
}

}  // namespace game
