/*
 * Builds a scene from JSON text and gives tests short ways to drive the HUD and read it back.
 * hudScene() writes the text, and the HudWorld constructor loads it, looks up the Gameplay and
 * UIController inside and runs one frame. Tests then raise events or set fields on g, advance time
 * with frame() or seconds(), and read the outcome through ui and the per-row helpers. Rows share
 * one numbering: 0 level, 1 speed, 2 power, 3 traps.
 */
#pragma once
// The level's HUD template loaded into a small scene: a game state with short
// price tables, the joystick canvas the HUD hides at game over, and the HUD.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "game/ui/UIController.h"

namespace hudtest {

inline constexpr float kFrame = 1.0f / 60.0f;

// gameplay is pasted unchanged behind a comma, so it must be a non-empty run of JSON members
// without a trailing comma.
inline std::string hudScene(const std::string& gameplay, bool buySpends) {
    return R"({"objects": [
        {"name": "Gameplay", "components": [{"type": "Gameplay", )" +
           gameplay + R"(}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Joystick", "components": [{"type": "RectTransform"}]}]},
        {"name": "HUD", "template": "HUD", "components": [
            {"type": "UIController", "buySpends": )" +
           std::string(buySpends ? "true" : "false") + "}]}]}";
}

struct HudWorld {
    eng::ComponentRegistry registry;
    eng::Engine engine;
    // These three point into the scene that engine holds and own nothing.
    eng::Scene* scene = nullptr;
    game::Gameplay* g = nullptr;
    game::UIController* ui = nullptr;
    int upgrades[4] = {0, 0, 0, 0};

    explicit HudWorld(const std::string& gameplay =
                          R"("priceLvl": [3, 6], "priceSpeed": [10, 20], "pricePower": [5],
                             "priceTraps": [], "coins": 0)",
                      bool buySpends = false) {
        eng::registerEngineTypes(registry);
        game::registerGameTypes(registry);
        engine.service<eng::Screen>().setSize(1280, 720);
        scene = &engine.setScene(eng::loadSceneText(engine, registry, hudScene(gameplay, buySpends),
                                                    "hud.json",
                                                    std::string(WS_SOURCE_DIR) + "/assets", 1));
        g = scene->find("Gameplay")->get<game::Gameplay>();
        ui = scene->find("HUD")->get<game::UIController>();
        // The subscription is bound to this object's address, so a HudWorld must not be copied or
        // moved while in use.
        g->OnUpgrade.subscribe<&HudWorld::onUpgrade>(this);
        frame();
    }
    void onUpgrade(int32_t id) { ++upgrades[id]; }
    void frame() { engine.frame(kFrame); }
    // The half rounds to the nearest frame, so 0.25 s gives 15 frames even if the division lands
    // just under 15.
    void seconds(float s) { engine.runFrames(int(s / kFrame + 0.5f), kFrame); }
    eng::Object& obj(const std::string& path) { return *scene->find(path); }
    std::string coinText() { return ui->txtCoins->text; }
    eng::Button& buy(int id) {
        return id == 0   ? *ui->btnLevel
               : id == 1 ? *ui->btnSpeed
               : id == 2 ? *ui->btnPower
                         : *ui->btnTraps;
    }
    eng::Text& price(int id) {
        return id == 0   ? *ui->txtLevel
               : id == 1 ? *ui->txtSpeed
               : id == 2 ? *ui->txtPower
                         : *ui->txtTraps;
    }
    eng::Slider& bar(int id) {
        return id == 0   ? *ui->sliLvl
               : id == 1 ? *ui->sliSpeed
               : id == 2 ? *ui->sliPower
                         : *ui->sliTraps;
    }
    float panelScale() { return ui->nestPanel->localScale().x; }
};

}  // namespace hudtest
