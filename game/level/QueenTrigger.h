#pragma once
// QueenTrigger: the level's exit. When the spider queen (tagged "Queen") first
// enters its trigger volume, the wall behind it breaks apart 1.25 s later and the
// level is won 2.5 s after the entry.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TemplateRef.h"

namespace eng {
class Rigidbody;
}

namespace game {

class QueenTrigger : public eng::Component {
    WS_COMPONENT(QueenTrigger)
public:
    std::vector<eng::Ref<eng::Rigidbody>> rbs;  // the wall's pieces, kinematic until it breaks
    eng::TemplateRef fx;                        // copied where the wall breaks
    bool once = false;                          // the queen has entered

    // Delayed calls by name, scheduled on the queen's entry.
    void DestroyWall();
    void Win();

    void onTriggerEnter(eng::Collider& other) override;
};

}  // namespace game
