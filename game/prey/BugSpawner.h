#pragma once
// BugSpawner: makes prey in waves. Every `seconds` it destroys its prey that no
// web has caught and makes a fresh wave; caught prey stay until they are sold.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TemplateRef.h"

namespace game {

class Bug;

class BugSpawner : public eng::Component {
    WS_COMPONENT(BugSpawner)
public:
    // One wave step: forget the free prey, make a new wave.
    void UpdateList();
    void SpawnBugs();
    // Handler of OnDestroyBug: forgets and destroys a prey.
    void DeleteBug(Bug& x);

    void onFirstFrame() override;

    // For tests and tools.
    int waveIndex() const { return index; }
    const std::vector<eng::Ref<Bug>>& bugs() const { return list; }

private:
    std::vector<eng::TemplateRef> prefabs;         // each copy picks one
    std::vector<eng::Ref<eng::Object>> positions;  // spawn centres
    std::vector<eng::Ref<eng::Object>> waypoints;  // handed to every copy
    std::vector<int32_t> amounts;                  // prey per wave; the last entry repeats
    float radius = 0;                              // scatter around the centre, in a sphere
    float seconds = 0;                             // between two waves
    // Run-time.
    int32_t index = 0;
    std::vector<eng::Ref<Bug>> list;
};

}  // namespace game
