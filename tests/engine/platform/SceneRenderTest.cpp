/*
 * Renders small scenes offscreen and checks the result by reading single pixels. Most tests build
 * a TinyScene, change a component, run an engine frame, render through the fixture and use
 * worldToScreen to find the pixel where a known world point should appear. Colours are compared
 * with margins rather than exact values, because lighting shifts them. Where pixels say too
 * little, the renderer's counts and shadow list are checked instead. One test repeats the picture
 * with a second renderer in an OpenGL ES context.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "GlFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screenshot.h"

namespace {

using eng::Vec3;

// A tiny scene: green ground box, an orange sphere, a sun, a camera looking at it.
struct TinyScene {
    // The engine holds the scene, so the raw pointers below are good only as long as this struct
    // lives.
    eng::Engine engine;
    eng::Scene* scene;
    eng::Camera* cam;
    eng::MeshRenderer* sphere;
    TinyScene() {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "tiny"));
        eng::Object& ground = scene->create("Ground");
        // The box is 1 high and centred at -0.5, which puts its top face at y = 0; the sample
        // points on the ground rely on that.
        ground.setPosition({0, -0.5f, 0});
        auto& g = ground.add<eng::MeshRenderer>();
        g.mesh = eng::MeshKind::Box;
        g.size = {40, 1, 40};
        g.color = {0.35f, 0.7f, 0.3f, 1};

        eng::Object& ball = scene->create("Ball");
        // With radius 1 the ball just touches the ground, and its centre is the point the camera
        // looks at.
        ball.setPosition({0, 1, 0});
        sphere = &ball.add<eng::MeshRenderer>();
        sphere->mesh = eng::MeshKind::Sphere;
        sphere->radius = 1;
        sphere->color = {1.0f, 0.45f, 0.1f, 1};
        sphere->castShadow = true;

        eng::Object& sun = scene->create("Sun");
        sun.setRotation(eng::eulerDegrees({50, -30, 0}));
        sun.add<eng::Light>();

        eng::Object& c = scene->create("Main Camera");
        c.tag = "MainCamera";
        c.setPosition({0, 5, -8});
        c.lookAt({0, 1, 0});
        cam = &c.add<eng::Camera>();
    }
};

TEST_F(GlTest, SphereShowsWhereTheCameraProjectsIt) {
    TinyScene t;
    t.engine.frame(1.0f / 60);
    const eng::FrameImage img = renderToImage(*t.scene);

    // The projected y counts from the bottom of the picture, as does img.at, so the result indexes
    // the image without a flip.
    const Vec3 ball = eng::worldToScreen(*t.cam, {0, 1, 0}, {float(img.width), float(img.height)});
    const Vec3 ground =
        eng::worldToScreen(*t.cam, {6, 0, 3}, {float(img.width), float(img.height)});
    const uint8_t* b = img.at(int(ball.x), int(ball.y));
    const uint8_t* g = img.at(int(ground.x), int(ground.y));
    // Orange sphere: red well above blue; green ground: green above red.
    EXPECT_GT(b[0], b[2] + 60) << "sphere pixel " << int(b[0]) << "," << int(b[1]) << ","
                               << int(b[2]);
    EXPECT_GT(g[1], g[0]) << "ground pixel " << int(g[0]) << "," << int(g[1]) << "," << int(g[2]);
    // Adds up the three channel differences, so the two pixels must differ clearly overall and not
    // just in the order of their channels.
    const int diff = std::abs(b[0] - g[0]) + std::abs(b[1] - g[1]) + std::abs(b[2] - g[2]);
    EXPECT_GT(diff, 100);
    // The top row is sky (warm at the horizon), not ground.
    const uint8_t* sky = img.at(img.width / 2, img.height - 2);
    EXPECT_GT(sky[2], g[2] + 40);
    EXPECT_GT(sky[0], g[0] + 40);

    const std::string path = testing::TempDir() + "tiny_scene.png";
    eng::writePng(img, path);
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    // Hidden: the ground shows through where the sphere was.
    t.sphere->visible = false;
    // No engine frame runs in between: the renderer must pick up the changed flag from the
    // component itself.
    const eng::FrameImage hidden = renderToImage(*t.scene);
    const uint8_t* h = hidden.at(int(ball.x), int(ball.y));
    EXPECT_GT(h[1], h[0]);
}

TEST_F(GlTest, ColourChangesShowOnTheNextFrameAndShapesAreCached) {
    TinyScene t;
    t.engine.frame(1.0f / 60);
    (void)renderToImage(*t.scene);
    // Taken after a first render, when the scene's shapes are already in the cache; a mere colour
    // change must not add to it.
    const size_t meshes = renderer().stats().cachedMeshes;
    t.sphere->color = {0.1f, 0.2f, 1.0f, 1};
    const eng::FrameImage img = renderToImage(*t.scene);
    const Vec3 ball = eng::worldToScreen(*t.cam, {0, 1, 0}, {float(img.width), float(img.height)});
    const uint8_t* b = img.at(int(ball.x), int(ball.y));
    EXPECT_GT(b[2], b[0] + 60);
    EXPECT_EQ(renderer().stats().cachedMeshes, meshes);
    // The ball is the one object here that asks for a shadow.
    EXPECT_EQ(renderer().stats().shadows, 1);
}

TEST_F(GlTest, BlobShadowDarkensTheGroundUnderACaster) {
    TinyScene t;
    t.engine.frame(1.0f / 60);
    // Look straight down past the sphere's side so the shadow's rim shows.
    t.sphere->object().setPosition({0, 2.5f, 0});
    t.sphere->radius = 0.5f;
    t.sphere->shadowRadius = 2.0f;
    const eng::FrameImage img = renderToImage(*t.scene);
    const eng::Vec2 size(float(img.width), float(img.height));
    // This point lies about 1.52 from the spot below the ball (the root of 1.4² + 0.6²): inside
    // the shadow's radius of 2 but well outside the ball's 0.5. The other point, about 6 away, is
    // lit ground.
    const Vec3 under = eng::worldToScreen(*t.cam, {1.4f, 0, -0.6f}, size);
    const Vec3 away = eng::worldToScreen(*t.cam, {6, 0, -0.6f}, size);
    const uint8_t* u = img.at(int(under.x), int(under.y));
    const uint8_t* a = img.at(int(away.x), int(away.y));
    // The sum is an int, so adding the margin cannot wrap as a byte would.
    EXPECT_LT(u[1] + 15, a[1]) << int(u[1]) << " vs " << int(a[1]);
}

TEST_F(GlTest, LinesDrawAsRibbons) {
    TinyScene t;
    // The line runs through the ball's centre, so a visible ball would cover the midpoint sampled
    // below.
    t.sphere->visible = false;
    eng::Object& web = t.scene->create("Web");
    auto& l = web.add<eng::LineRenderer>();
    l.points = {{-3, 1, 0}, {3, 1, 0}};
    l.width = 0.2f;
    l.color = {1, 0, 1, 1};
    t.engine.frame(1.0f / 60);
    const eng::FrameImage img = renderToImage(*t.scene);
    const Vec3 mid = eng::worldToScreen(*t.cam, {0, 1, 0}, {float(img.width), float(img.height)});
    const uint8_t* p = img.at(int(mid.x), int(mid.y));
    EXPECT_GT(p[0], 200);
    EXPECT_GT(p[2], 200);
    // Low green tells the magenta ribbon from the green ground behind it.
    EXPECT_LT(p[1], 80);
}

}  // namespace

namespace {

// Each case builds its own scene with the ball at y = 3 and reads back the height at which the
// renderer placed the shadow. Together they show that a static collider catches it, while triggers
// and rigid bodies let it through.
TEST_F(GlTest, BlobShadowsLandOnTheStaticSurfaceBelow) {
    struct Case {
        const char* what;
        bool physics;   // a static ground collider at y = 0
        bool platform;  // a box whose top is at y = 1 under the caster
        bool trigger;   // ... as a trigger volume
        bool body;      // ... as a dynamic body
        bool expectShadow;
        float expectY;
    };
    const Case cases[] = {
        {"no physics: on the plane y = 0", false, false, false, false, true, 0.0f},
        {"on the ground collider", true, false, false, false, true, 0.0f},
        {"on a platform", true, true, false, false, true, 1.0f},
        {"through a trigger to the ground", true, true, true, false, true, 0.0f},
        {"through a moving body to the ground", true, true, false, true, true, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TinyScene t;
        t.sphere->object().setPosition({0, 3, 0});
        if (k.physics) {
            eng::Object& g = t.scene->create("GroundCollider");
            g.setPosition({0, -0.5f, 0});
            g.add<eng::BoxCollider>().size = {40, 1, 40};
        }
        if (k.platform) {
            eng::Object& p = t.scene->create("Platform");
            p.setPosition({0, 0.5f, 0});
            auto& c = p.add<eng::BoxCollider>();
            c.isTrigger = k.trigger;
            // Kinematic, so the box does not fall during the frame and stays between the ball and
            // the ground.
            if (k.body) p.add<eng::Rigidbody>().isKinematic = true;
        }
        t.engine.frame(1.0f / 60);
        (void)renderToImage(*t.scene);
        // An ASSERT, so a missing shadow ends the test before the first entry is read.
        ASSERT_EQ(renderer().shadows().size(), k.expectShadow ? 1u : 0u);
        // Column 3 of the model matrix is its translation. The tolerance is far smaller than the 1
        // unit between platform and ground.
        EXPECT_NEAR(renderer().shadows()[0].model[3].y, k.expectY, 0.05f);
    }
}

}  // namespace

namespace {

// Opening a second window changes the current GL context, so each way out of this test makes the
// shared window current again for the tests that follow.
TEST_F(GlTest, ShadersAlsoBuildAsGlslEs300) {
    std::unique_ptr<eng::Window> es;
    try {
        eng::WindowOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.msaa = 0;
        o.vsync = false;
        o.preferEs = true;
        es = std::make_unique<eng::Window>(o);
    } catch (const std::exception& e) {
        window().makeCurrent();
        GTEST_SKIP() << "no OpenGL ES context here: " << e.what();
    }
    // Asking for ES is a preference only: the window can open with desktop GL, and then there is
    // nothing to test here.
    if (es->dialect() != eng::gl::Dialect::Es300) {
        es.reset();
        window().makeCurrent();
        GTEST_SKIP() << "the ES context was refused (desktop GL instead)";
    }
    {
        // The inner block destroys this renderer while its own window and context still exist; es
        // is reset only after it.
        eng::GlRenderer esRenderer(es->dialect());
        TinyScene t;
        t.engine.frame(1.0f / 60);
        const eng::Viewport vp = es->viewport();
        esRenderer.render(*t.scene, vp);
        const eng::FrameImage img = eng::readFramebuffer(vp.width, vp.height);
        const Vec3 ball =
            eng::worldToScreen(*t.cam, {0, 1, 0}, {float(img.width), float(img.height)});
        const uint8_t* b = img.at(int(ball.x), int(ball.y));
        EXPECT_GT(b[0], b[2] + 60);
    }
    es.reset();
    window().makeCurrent();
}

}  // namespace
