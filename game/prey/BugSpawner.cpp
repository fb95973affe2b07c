/*
 * Keeps prey coming in waves. Each wave step destroys the listed prey that no web has caught,
 * creates a new batch and schedules the next step by name, so the cycle runs on its own once the
 * first frame has started it. Caught prey stay in the list and pass from wave to wave until
 * DeleteBug, which also handles the game state's OnDestroyBug event, removes them.
 */
#include "game/prey/BugSpawner.h"

#include <algorithm>

#include "engine/core/MissingReference.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"
#include "game/core/Gameplay.h"
#include "game/prey/Bug.h"

namespace game {

void BugSpawner::describe(eng::TypeBuilder<BugSpawner>& b) {
    b.field("prefabs", &BugSpawner::prefabs);
    b.field("positions", &BugSpawner::positions);
    b.field("waypoints", &BugSpawner::waypoints);
    b.field("amounts", &BugSpawner::amounts, eng::atLeast(0));
    b.field("radius", &BugSpawner::radius, eng::atLeast(0));
    b.field("seconds", &BugSpawner::seconds, eng::atLeast(0));
    b.op("UpdateList", &BugSpawner::UpdateList);
}

WS_COMPONENT_IMPL(BugSpawner)

void BugSpawner::onFirstFrame() {
    Gameplay::I().OnDestroyBug.subscribe<&BugSpawner::DeleteBug>(this);
    UpdateList();
}

void BugSpawner::UpdateList() {
    // Walk a copy: DeleteBug changes the list. Handles of prey destroyed by
    // someone else read empty and are dropped on the way.
    const std::vector<eng::Ref<Bug>> walk = list;
    std::erase_if(list, [](const eng::Ref<Bug>& b) { return !b; });
    for (const auto& r : walk)
        if (Bug* b = r.get(); b && !b->captured) DeleteBug(*b);
    SpawnBugs();
}

void BugSpawner::SpawnBugs() {
    // Checked before any indexing: with an empty amounts the clamp below would get an upper bound
    // of -1, under its lower one.
    if (amounts.empty() || positions.empty() || prefabs.empty())
        throw eng::MissingReference(
            "BugSpawner: prefabs, positions and amounts need an entry each");
    eng::Scene& s = scene();
    const int n = amounts[size_t(std::clamp<int32_t>(index, 0, int32_t(amounts.size()) - 1))];
    for (int k = 0; k < n; ++k) {
        const int pi = random().range(0, int(positions.size()));
        const eng::Vec3 centre = positions[size_t(pi)]->position();
        const eng::Vec3 offset = random().insideUnitSphere() * radius;
        const int ti = random().range(0, int(prefabs.size()));
        eng::Object& copy =
            s.instantiate(prefabs[size_t(ti)], centre + offset, eng::Quat(1, 0, 0, 0));
        Bug* bug = copy.get<Bug>();
        // A bad template leaves no stray object behind, but the throw also skips the invoke at the
        // end, so no further wave is scheduled.
        if (!bug) {
            copy.destroy();
            throw eng::MissingReference("BugSpawner: template '" + prefabs[size_t(ti)].name +
                                        "' has no prey component");
        }
        bug->waypoints = waypoints;
        list.push_back(eng::Ref<Bug>(bug));
    }
    // Stops at the last entry: amounts of {3, 5} give waves of 3, 5, 5 and so on.
    index = std::min(index + 1, int32_t(amounts.size()) - 1);
    invoke("UpdateList", seconds);
}

void BugSpawner::DeleteBug(Bug& x) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const eng::Ref<Bug>& r) { return r.get() == &x; });
    // A prey that is not listed is still destroyed below.
    if (it != list.end()) list.erase(it);
    x.object().destroy();
}

}  // namespace game
