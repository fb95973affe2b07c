// Renders the real level 1 offscreen: the spider shows where the camera projects
// it, and the joystick base is drawn only while a drag lasts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/AssetPaths.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraSystem.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/input/Input.h"
#include "engine/loader/SceneLoader.h"
#include "engine/platform/Screenshot.h"
#include "game/GameTypes.h"
#include "game/core/Gameplay.h"
#include "tests/engine/platform/GlFixture.h"
#include "tests/support/GameLevel.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr float kDt = 1.0f / 60.0f;

// The shared offscreen window of the renderer tests, with level 1 loaded.
class LevelRender : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        support::registerAllTypes(registry_);
        const eng::Viewport vp = window().viewport();
        support::GameLevelOptions o;
        o.width = vp.width;
        o.height = vp.height;
        support::loadGameLevel(engine_, registry_, 1, o);
    }
    eng::FrameImage render() { return renderToImage(*engine_.scene()); }
    void seconds(float s) { engine_.runFrames(int(s / kDt + 0.5f), kDt); }
    static int difference(const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }

    eng::ComponentRegistry registry_;
    eng::Engine engine_;
};

TEST_F(LevelRender, TheSpiderShowsWhereTheCameraProjectsIt) {
    seconds(1.0f);
    eng::Object* player = engine_.scene()->findWithTag("Player");
    ASSERT_NE(player, nullptr);
    eng::Camera* cam = engine_.scene()->system<eng::CameraSystem>().mainCamera();
    ASSERT_NE(cam, nullptr);
    const eng::FrameImage with = render();
    const Vec3 p = eng::worldToScreen(*cam, player->position() + Vec3(0, 0.2f, 0),
                                      {float(with.width), float(with.height)});
    ASSERT_GT(p.z, 0.0f);
    ASSERT_GE(p.x, 0.0f);
    ASSERT_LT(p.x, float(with.width));
    ASSERT_GE(p.y, 0.0f);
    ASSERT_LT(p.y, float(with.height));

    // The same frame without the spider's model shows the ground there instead.
    for (auto* m : player->getAllInChildren<eng::MeshRenderer>()) m->visible = false;
    const eng::FrameImage without = render();
    const uint8_t* a = with.at(int(p.x), int(p.y));
    const uint8_t* b = without.at(int(p.x), int(p.y));
    EXPECT_GT(difference(a, b), 60)
        << "spider " << int(a[0]) << "," << int(a[1]) << "," << int(a[2]) << " ground " << int(b[0])
        << "," << int(b[1]) << "," << int(b[2]);
    eng::writePng(with, testing::TempDir() + "level1.png");
}

// One soft shadow under each spider, in the start-up scene and in both levels.
TEST_F(LevelRender, ASpiderCastsOneShadow) {
    const std::string assets = std::string(WS_SOURCE_DIR) + "/assets";
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        engine_.setScene(eng::loadSceneFile(engine_, registry_, assets, index));
        seconds(0.2f);
        eng::Scene& scene = *engine_.scene();
        eng::Object* spider = index == 0 ? scene.find("Spider") : scene.findWithTag("Player");
        ASSERT_NE(spider, nullptr);
        render();
        int under = 0;
        for (const auto& shadow : renderer().shadows()) {
            const Vec3 at(shadow.model[3]);
            if (glm::distance(Vec2(at.x, at.z), Vec2(spider->position().x, spider->position().z)) <
                1.0f)
                ++under;
        }
        EXPECT_EQ(under, 1);
    }
}

TEST_F(LevelRender, TheJoystickBaseIsDrawnOnlyWhileADragLasts) {
    seconds(0.5f);
    eng::Object* base = engine_.scene()->find("Canvas/Joystick/Base");
    ASSERT_NE(base, nullptr);
    // A press low on the screen, left of the middle, away from the spider.
    const eng::Viewport vp = window().viewport();
    const Vec2 press(float(vp.width) * 0.3f, float(vp.height) * 0.2f);
    auto knobAt = [&](const eng::FrameImage& img) {
        const uint8_t* px = img.at(int(press.x), int(press.y));
        return px[0] > 200 && px[1] > 200 && px[2] > 195;  // the knob is near white
    };
    EXPECT_FALSE(base->activeInHierarchy());
    EXPECT_FALSE(knobAt(render()));

    auto& input = engine_.service<eng::Input>();
    input.pointerDown(0, press);
    engine_.frame(kDt);
    EXPECT_TRUE(base->activeInHierarchy());
    EXPECT_TRUE(knobAt(render()));

    input.pointerUp(0, press);
    engine_.frame(kDt);
    EXPECT_FALSE(base->activeInHierarchy());
    EXPECT_FALSE(knobAt(render()));
}

}  // namespace

// The end of level 1 as the player sees it: the end camera takes the view, and the
// nest, the queen's path and the exit wall are all inside it.
TEST_F(LevelRender, TheEndCameraShowsTheNestTheQueenAndTheWall) {
    seconds(0.5f);
    eng::Scene& s = *engine_.scene();
    eng::Object* nest = s.find("Nest");
    eng::Object* wall = s.find("NestEnd/Exit/Wall");
    ASSERT_TRUE(nest && wall);
    const std::string dir = testing::TempDir();
    // Every arrival the nest needs, a level at a time.
    auto* gameplay = s.findFirst<game::Gameplay>();
    ASSERT_NE(gameplay, nullptr);
    for (int price : gameplay->priceLvl) {
        for (int i = 0; i < price; ++i) gameplay->OnUpgradeSuccess(0);
        seconds(0.6f);
    }
    seconds(0.9f);  // blended to the end camera, shaking
    eng::Camera* cam = s.system<eng::CameraSystem>().mainCamera();
    ASSERT_NE(cam, nullptr);
    const eng::FrameImage shake = render();
    eng::writePng(shake, dir + "level1_end_shake.png");
    const Vec2 size{float(shake.width), float(shake.height)};
    std::vector<Vec3> stones;
    for (eng::Object* b : wall->children()) stones.push_back(b->position());
    ASSERT_GE(stones.size(), 12u);
    for (eng::Object* o : {nest, wall}) {
        const Vec3 p = eng::worldToScreen(*cam, o->position(), size);
        EXPECT_GT(p.z, 0.0f) << o->name;
        EXPECT_GT(p.x, 0.0f) << o->name;
        EXPECT_LT(p.x, size.x) << o->name;
        EXPECT_GT(p.y, 0.0f) << o->name;
        EXPECT_LT(p.y, size.y) << o->name;
    }
    seconds(2.5f);  // the queen is out and walking
    eng::writePng(render(), dir + "level1_end_queen.png");
    seconds(3.0f);  // she has leapt into the exit
    eng::writePng(render(), dir + "level1_end_leap.png");
    seconds(0.9f);  // the wall breaks
    eng::writePng(render(), dir + "level1_end_wall.png");
    size_t thrown = 0;
    for (size_t k = 0; k < stones.size(); ++k)
        if (glm::distance(wall->children()[k]->position(), stones[k]) > 0.5f) ++thrown;
    EXPECT_EQ(thrown, stones.size());
    seconds(1.5f);  // won
    eng::writePng(render(), dir + "level1_end_win.png");
}
