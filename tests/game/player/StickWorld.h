/*
 * Extends the shared player test world with a UI scene in which a Joystick component sits on an
 * area above its base and knob. The constructor hands both rects to the stick before it runs a
 * frame, so a test starts with a wired joystick. Tests then build their pointer events with the
 * static helper and read the results through the kept pointers.
 */
#pragma once
// A canvas with the joystick's area on its lower half, the base (200 wide, so the
// knob travels 50) and the knob.
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/player/Joystick.h"
#include "tests/game/player/PlayerTestWorld.h"

namespace playertest {

struct StickWorld : playertest::World {
    eng::Object* base = nullptr;
    eng::Object* knob = nullptr;
    game::Joystick* stick = nullptr;

    StickWorld() {
        eng::Object& canvas = scene->create("Canvas");
        canvas.add<eng::Canvas>();
        eng::Object& area = scene->create("JoystickArea", &canvas);
        auto& art = area.add<eng::RectTransform>();
        art.anchor = eng::Vec2(0.5f, 0.0f);
        art.pivot = eng::Vec2(0.5f, 0.0f);
        art.size = eng::Vec2(1280, 360);
        area.add<eng::Image>().color = eng::Color(0, 0, 0, 0);
        stick = &area.add<game::Joystick>();

        base = &scene->create("Base", &area);
        auto& brt = base->add<eng::RectTransform>();
        brt.size = eng::Vec2(200, 200);  // knob travel r = 50
        base->add<eng::Image>().shape = eng::ImageShape::Circle;
        knob = &scene->create("Knob", base);
        auto& krt = knob->add<eng::RectTransform>();
        krt.size = eng::Vec2(80, 80);
        knob->add<eng::Image>().shape = eng::ImageShape::Circle;

        stick->joy.reset(&brt);
        stick->pad.reset(&krt);
        frames(1);
    }
    // The point fills both position fields with a zero vector between them. A test with several
    // pointers must pass its own ids, since the default is always 0.
    static eng::PointerEvent at(eng::Vec2 p, int id = 0) {
        return eng::PointerEvent{id, p, eng::Vec2(0), p};
    }
};

}  // namespace playertest
