#pragma once
// TrapSpawner: the build spot of a web. In build mode the web is hidden and the
// spot shows its portal and logo; the player's spider standing inside the spot's
// trigger with a high enough level fills the build timer, and after `coldDown`
// seconds the web appears. In trap mode the standing spider works the web every
// physics step. When the web breaks (Gameplay's OnTrapDestroy with this spot's
// id) the spot takes it down and returns to build mode. Building costs nothing
// but the level and the time spent standing.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TemplateRef.h"

namespace eng {
class Collider;
class MeshRenderer;
class Object;
class WorldImage;
class WorldLabel;
}  // namespace eng

namespace game {

class Trap;

class TrapSpawner : public eng::Component {
    WS_COMPONENT(TrapSpawner)

    eng::Ref<eng::Object> trapParent;    // holds the web; hidden while no web is built
    float coldDown = 0;                  // seconds of standing to build the web
    eng::Ref<eng::Object> portal;        // the spot's marker
    eng::Ref<eng::Object> logo;          // icon shown while no web is built
    eng::TemplateRef vfx;                // effect shown when the web is built
    eng::Color colorDefault{1.0f};       // portal while the player is outside
    eng::Color colorInside{1.0f};        // player inside, level high enough
    eng::Color colorCant{1.0f};          // player inside, level too low
    int32_t levelRequired = 1;           // lowest displayed level that can build here
    eng::Ref<eng::WorldLabel> required;  // "LEVEL REQUIRED {0}"
    eng::Ref<eng::WorldImage> load;      // fill shows count / coldDown
    eng::Ref<Trap> trap;                 // the web, found at start
    bool onStay = false;                 // the spider stood here with the level since it last left
    bool trapMode = false;               // the web is built
    float count = 0;                     // seconds of build progress, kept when the spider leaves

public:
    // Handler of OnTrapDestroy: takes this spot's web down.
    void Respawn(int32_t idtrap);

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerStay(eng::Collider& other) override;
    void onTriggerLeave(eng::Collider& other) override;

    // Read-only views for the inspector and tests.
    bool OnStay() const { return onStay; }
    bool TrapMode() const { return trapMode; }
    float Count() const { return count; }
    int32_t LevelRequired() const { return levelRequired; }
    Trap* TrapOf() const { return trap.get(); }

private:
    // The displayed level (idLvl + 1) is below levelRequired.
    bool levelTooLow() const;
    eng::MeshRenderer& portalRenderer() const;
    void tweenPortalColor(eng::Color target);
    void build();

    bool labelHiding_ = false;  // the "LEVEL REQUIRED" label is shrinking away
};

}  // namespace game
