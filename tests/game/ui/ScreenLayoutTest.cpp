// The real levels' HUD and the start-up title laid out on phone screens held
// both ways and on the desktop window: rectangle math only, no drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "tests/support/GameLevel.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// w and h are pixels; dividing a pixel length by pixelsPerDp gives dp, so the 1170x2532 phone at 3
// is 390x844 dp.
struct Size {
    int w, h;
    float pixelsPerDp;
};
// Phones upright and sideways (at one and three pixels a dp) and the desktop window.
const Size kSizes[] = {{390, 844, 1},   {844, 390, 1}, {360, 640, 1},
                       {1170, 2532, 3}, {640, 360, 1}, {1280, 720, 1}};

std::string name(const Size& s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h) + "@" +
           std::to_string(int(s.pixelsPerDp));
}

// A whole level at one screen size. Tests build a new one for each size, so no panel state or
// layout carries over from the size before.
struct LevelWorld {
    eng::ComponentRegistry registry;
    eng::Engine engine;

    LevelWorld(int level, const Size& s) {
        support::registerAllTypes(registry);
        support::loadGameLevel(engine, registry, level, {s.w, s.h, s.pixelsPerDp});
        engine.runFrames(10, kDt);
    }
    // A missing object is reported here. One without a RectTransform only yields a default
    // rectangle, so the caller's own check has to catch it.
    eng::Rect rect(const std::string& path) {
        eng::Object* o = engine.scene()->find(path);
        EXPECT_NE(o, nullptr) << path;
        eng::RectTransform* r = o ? o->get<eng::RectTransform>() : nullptr;
        return r ? r->screenRect() : eng::Rect{};
    }
    // Opens the nest panel as the NEST button does, past its opening tween.
    void openNest() {
        // The call goes through the static Gameplay::i, not through this world's engine, so only
        // one LevelWorld should be alive at a time. 90 frames are 1.5 s.
        game::Gameplay::i->OnNestShowSuccess(true);
        engine.runFrames(90, kDt);
    }
    void closeNest() {
        game::Gameplay::i->OnNestShowSuccess(false);
        engine.runFrames(90, kDt);
    }
    void showWin() {
        game::Gameplay::i->OnWinSuccess();
        engine.runFrames(90, kDt);
    }
};

// Rectangles that only touch do not overlap.
bool overlap(const eng::Rect& a, const eng::Rect& b) {
    // The slack makes shared edges count as apart: with a ending at x = 100 and b starting at 100,
    // 100 + 0.01 < 100 is false.
    constexpr float e = 0.01f;
    return a.min.x + e < b.max().x && b.min.x + e < a.max().x && a.min.y + e < b.max().y &&
           b.min.y + e < a.max().y;
}

bool inside(const eng::Rect& r, const Size& s) {
    // A positive size is required as well, so an element squeezed to nothing fails although it
    // lies within the bounds. The slack absorbs rounding at the edges.
    constexpr float e = 0.01f;
    return r.size.x > 0 && r.size.y > 0 && r.min.x >= -e && r.min.y >= -e &&
           r.max().x <= float(s.w) + e && r.max().y <= float(s.h) + e;
}

TEST(ScreenLayout, HudElementsStayApartAndOnScreen) {
    const char* always[] = {"HUD/CoinCounter", "HUD/DataPanel/NestButton"};
    for (int level : {1, 2})
        for (const Size& s : kSizes) {
            SCOPED_TRACE("level " + std::to_string(level) + " at " + name(s));
            LevelWorld w(level, s);
            const eng::Rect coins = w.rect(always[0]);
            const eng::Rect nest = w.rect(always[1]);
            EXPECT_FALSE(overlap(coins, nest));
            for (const char* p : always) EXPECT_TRUE(inside(w.rect(p), s)) << p;
            // The panels, each shown on its own, fit the screen with their buttons.
            w.openNest();
            for (const char* p :
                 {"HUD/NestPanel", "HUD/NestPanel/Close", "HUD/NestPanel/TrapsRow/BuyTraps"})
                EXPECT_TRUE(inside(w.rect(p), s)) << p;
            w.closeNest();
            w.showWin();
            for (const char* p : {"HUD/WinPanel/Card", "HUD/WinPanel/Card/Next"})
                EXPECT_TRUE(inside(w.rect(p), s)) << p;
        }
}

TEST(ScreenLayout, EveryHudButtonKeepsTheTouchFloor) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(name(s));
        LevelWorld w(1, s);
        w.openNest();
        int buttons = 0;
        for (eng::Button* b : w.engine.scene()->findAll<eng::Button>(true)) {
            const eng::RectTransform* r = b->object().get<eng::RectTransform>();
            // Buttons under another canvas, and those without a RectTransform, are not measured.
            if (!r || !r->canvas() || r->canvas()->object().name != "HUD") continue;
            // Hidden buttons are skipped, so the win panel's Next is measured further down, once
            // the win has shown it.
            if (!b->object().activeInHierarchy()) continue;
            ++buttons;
            // screenRect() is in pixels: at 3 pixels a dp a button must be 144 pixels tall to
            // reach 48 dp. Only the height is held to this.
            EXPECT_GE(r->screenRect().size.y / s.pixelsPerDp, 48.0f - 0.01f) << b->object().name;
        }
        // Without this count the test would also pass if the filters above let no button through.
        EXPECT_GE(buttons, 6);  // nest, close, four buys
        w.closeNest();
        w.showWin();
        const eng::Rect next = w.rect("HUD/WinPanel/Card/Next");
        EXPECT_GE(next.size.y / s.pixelsPerDp, 48.0f - 0.01f);
    }
}

TEST(ScreenLayout, StartUpTitleAndTaglineFitTheScreen) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(name(s));
        // Level 0 is the start-up scene; its texts sit under Canvas, not HUD.
        LevelWorld w(0, s);
        const eng::Rect title = w.rect("Canvas/Title");
        const eng::Rect tagline = w.rect("Canvas/Subtitle");
        EXPECT_TRUE(inside(title, s));
        EXPECT_TRUE(inside(tagline, s));
        EXPECT_FALSE(overlap(title, tagline));
    }
}

}  // namespace
