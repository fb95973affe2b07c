#pragma once
// WalkingBug: the prey that walks on the ground and pauses at every waypoint it
// reaches. Cricket and Ladybug are both this, with their own designer values.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "game/prey/Bug.h"

namespace game {

class WalkingBug : public Bug {
public:
    void ExtraStart() override;
    void CocoonProgress(int32_t id, float progress) override;
    void CocoonEnd() override;
    // While free: walks on towards a waypoint drawn anew.
    void NewDestine();
    // Caught: stops for good, pinned at `lastPosition`.
    void CanMove(eng::Vec3 lastPosition);

    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;

protected:
    // Fields and operations, in order, under the kind's heading.
    template <class T>
    static void describeKind(eng::TypeBuilder<T>& b, const char* caption);

    std::vector<eng::Ref<eng::Object>> desactives;  // body parts hidden on the finished cocoon
    eng::TemplateRef spiderwebFX;
    float secondsWait = 0;  // pause at every reached waypoint
    // Run-time.
    bool once = false;  // a web took it
    bool walk = false;  // walking (not pausing)

    void OnCocoon() { onCoocon = true; }
};

template <class T>
void WalkingBug::describeKind(eng::TypeBuilder<T>& b, const char* caption) {
    using Objects = std::vector<eng::Ref<eng::Object>>;
    b.template base<Bug>();
    b.caption(caption);
    b.field("desactives", static_cast<Objects T::*>(&WalkingBug::desactives));
    b.field("spiderwebFX", static_cast<eng::TemplateRef T::*>(&WalkingBug::spiderwebFX));
    b.field("secondsWait", static_cast<float T::*>(&WalkingBug::secondsWait), eng::atLeast(0));
    b.op("NewDestine", static_cast<void (T::*)()>(&WalkingBug::NewDestine));
    b.op("OnCocoon", static_cast<void (T::*)()>(&WalkingBug::OnCocoon));
}

}  // namespace game
