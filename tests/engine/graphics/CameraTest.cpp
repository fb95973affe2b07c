/*
 * Builds small scenes, steps the engine by fixed frame times and checks where the main camera ends
 * up. Virtual cameras compete by priority, and the camera system copies the winner's pose onto the
 * real camera, with a cut or a blend. Following, damping and noise change the pose on its way
 * there, so most checks read the camera's position after a frame rather than the virtual camera's
 * own. The later tests call the noise function, the projection helpers and the field of view
 * directly, with numbers that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraNoise.h"
#include "engine/graphics/CameraSystem.h"
#include "engine/graphics/VirtualCamera.h"

namespace {

using eng::Vec3;

// Sixty frames make one second, so the tests below turn seconds into frame counts: 30 frames for a
// blend of one second to be half done.
constexpr float kDt = 1.0f / 60.0f;

// One engine with a scene and a tagged main camera. The engine owns the scene, which holds the
// objects, so the raw pointers here are borrowed and valid only while this World lives.
struct World {
    eng::Engine engine;
    eng::Scene* scene;
    eng::Camera* cam;
    World() {
        scene = &engine.setScene(std::make_unique<eng::Scene>(engine, 1, "test"));
        eng::Object& o = scene->create("Main Camera");
        o.tag = "MainCamera";
        cam = &o.add<eng::Camera>();
    }
    // The object is active from its creation, so the order of calls to vcam is the order in which
    // the cameras are shown. The tests of equal priority rely on that.
    eng::VirtualCamera& vcam(const std::string& name, int priority, Vec3 at) {
        eng::Object& o = scene->create(name);
        o.setPosition(at);
        auto& v = o.add<eng::VirtualCamera>();
        v.priority = priority;
        return v;
    }
    Vec3 camPos() const { return cam->object().position(); }
};

TEST(CameraSystem, ShowsTheLiveVirtualCameraOfHighestPriority) {
    struct Case {
        const char* what;
        int a, b, c;      // priorities, enabled in this order
        bool hideWinner;  // hide the first pick and look again
        const char* expect;
    };
    const Case cases[] = {
        {"highest wins", 10, 20, 5, false, "b"},
        {"tie goes to the most recently shown", 10, 10, 10, false, "c"},
        {"tie among the highest only", 30, 30, 10, false, "b"},
        {"hidden winner gives way", 10, 20, 15, true, "c"},
        {"negative priorities still count", -5, -1, -3, false, "b"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        World w;
        // A braced list is evaluated from left to right, so a, b and c are shown in that order.
        // Plain function arguments would leave the order open and make the tie cases random.
        eng::VirtualCamera* v[] = {&w.vcam("a", k.a, {1, 0, 0}), &w.vcam("b", k.b, {2, 0, 0}),
                                   &w.vcam("c", k.c, {3, 0, 0})};
        w.engine.frame(kDt);
        if (k.hideWinner) {
            // For priorities 10, 20, 15 the first frame picks b. With b hidden, the next frame
            // must pick c at 15, not fall back to a, which was created first.
            w.scene->system<eng::CameraSystem>().activeVirtualCamera()->object().setActive(false);
            w.engine.frame(kDt);
        }
        eng::VirtualCamera* active = w.scene->system<eng::CameraSystem>().activeVirtualCamera();
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->object().name, k.expect);
        const Vec3 expectPos = active->object().position();
        // Exact equality after a single frame, also after the winner was hidden, holds only while
        // a camera left at its default blendTime cuts instead of blending.
        EXPECT_EQ(w.camPos(), expectPos);
        (void)v;
    }
}

TEST(CameraSystem, ReshowingACameraMakesItTheMostRecentOfItsPriority) {
    World w;
    auto& a = w.vcam("a", 10, {1, 0, 0});
    w.vcam("b", 10, {2, 0, 0});
    w.engine.frame(kDt);
    EXPECT_EQ(w.camPos(), Vec3(2, 0, 0));
    // Off and on again with no frame between. The order of showing must therefore be renewed by
    // the activation itself; a system that only compared states once per frame would see no change
    // and keep b.
    a.object().setActive(false);
    a.object().setActive(true);
    w.engine.frame(kDt);
    EXPECT_EQ(w.camPos(), Vec3(1, 0, 0));
}

TEST(CameraSystem, MainCameraIsTheTaggedOneElseTheFirst) {
    eng::Engine engine;
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "t"));
    auto& first = s.create("first").add<eng::Camera>();
    auto& tagged = s.create("tagged").add<eng::Camera>();
    tagged.object().tag = "MainCamera";
    auto& sys = s.system<eng::CameraSystem>();
    // No frame has run yet: mainCamera() has to answer from the present state. The tagged camera
    // wins although it was created second.
    EXPECT_EQ(sys.mainCamera(), &tagged);
    // A disabled component and, further down, an inactive object both take a camera out of the
    // choice. With none left the result is null, so callers have to check it.
    tagged.setEnabled(false);
    EXPECT_EQ(sys.mainCamera(), &first);
    first.object().setActive(false);
    EXPECT_EQ(sys.mainCamera(), nullptr);
}

TEST(VirtualCamera, FollowsWithOffsetAndLooksAtItsTarget) {
    World w;
    eng::Object& player = w.scene->create("player");
    player.setPosition({4, 0, 2});
    // The position given here does not show in the result, since following replaces it with the
    // target's position plus the offset: (4, 0, 2) + (0, 6, -5) = (4, 6, -3).
    auto& v = w.vcam("v", 10, {0, 0, 0});
    v.follow = player.ref();
    v.offset = {0, 6, -5};
    v.lookAt = player.ref();
    w.engine.frame(kDt);
    EXPECT_NEAR(glm::distance(w.camPos(), Vec3(4, 6, -3)), 0.0f, 1e-5f);
    // The camera's forward points at the player.
    const Vec3 fwd = w.cam->object().forward();
    const Vec3 want = glm::normalize(player.position() - w.camPos());
    // Both vectors have length one, so their dot product is the cosine of the angle between them
    // and reaches 1 only when they point the same way.
    EXPECT_NEAR(glm::dot(fwd, want), 1.0f, 1e-5f);

    player.setPosition({10, 0, 2});
    w.engine.frame(kDt);
    EXPECT_NEAR(glm::distance(w.camPos(), Vec3(10, 6, -3)), 0.0f, 1e-5f);

    // Without a look target the camera keeps its object's rotation.
    v.lookAt = nullptr;
    // Pitched by 30 degrees so that the rotation differs from the identity; otherwise a camera
    // that ignored its object's rotation would pass too.
    v.object().setRotation(eng::eulerDegrees({30, 0, 0}));
    w.engine.frame(kDt);
    EXPECT_NEAR(glm::dot(w.cam->object().forward(), v.object().forward()), 1.0f, 1e-5f);
}

TEST(VirtualCamera, DampingJumpsFirstThenCatchesUpWithinItsTime) {
    World w;
    eng::Object& player = w.scene->create("player");
    auto& v = w.vcam("v", 10, {0, 0, 0});
    v.follow = player.ref();
    v.offset = {0, 5, -5};
    // Damping is a time in seconds. The test asks that a gap of 10 units has shrunk to 0.1, one
    // percent, once that time has passed.
    v.damping = 0.5f;
    w.engine.frame(kDt);
    EXPECT_EQ(w.camPos(), Vec3(0, 5, -5));  // no slide in from the origin

    player.setPosition({10, 0, 0});
    w.engine.frame(kDt);
    const float afterOne = w.camPos().x;
    EXPECT_GT(afterOne, 0.0f);
    // One frame may cover less than half of the gap. This fails when damping is ignored, as the
    // camera would then already be at x = 10.
    EXPECT_LT(afterOne, 5.0f);
    w.engine.runFrames(30, kDt);  // 0.5 s more
    EXPECT_NEAR(w.camPos().x, 10.0f, 0.1f);
}

TEST(VirtualCamera, MissingFollowTargetLeavesTheCameraWhereItWas) {
    World w;
    eng::Object& player = w.scene->create("player");
    player.setPosition({3, 0, 0});
    auto& v = w.vcam("v", 10, {0, 0, 0});
    v.follow = player.ref();
    v.offset = {0, 1, 0};
    w.engine.frame(kDt);
    player.destroy();
    // Two frames: one that meets the destroyed target and one more to show that the pose stays put
    // and does not drift or fall back to the origin.
    w.engine.frame(kDt);
    w.engine.frame(kDt);
    EXPECT_EQ(w.camPos(), Vec3(3, 1, 0));
    // A follow target that was destroyed counts as no target, not as a broken reference, so the
    // engine's counter must stay at zero.
    EXPECT_EQ(w.engine.missingReferences(), 0u);
}

TEST(CameraSystem, BlendsToANewCameraOverTheBlendTime) {
    World w;
    w.cam->blendTime = 1.0f;
    w.vcam("a", 10, {0, 0, 0});
    auto& b = w.vcam("b", 5, {10, 0, 0});
    w.engine.frame(kDt);
    EXPECT_EQ(w.camPos(), Vec3(0, 0, 0));  // the first camera cuts in
    // Raising the priority of a camera already shown is enough to make it win; it need not be
    // hidden and shown again.
    b.priority = 20;
    w.engine.runFrames(30, kDt);
    // Half a second into a one-second blend. The wide range around 5 leaves the easing curve free
    // and only rules out a cut or a blend that has not begun.
    EXPECT_GT(w.camPos().x, 2.0f);
    EXPECT_LT(w.camPos().x, 8.0f);
    // 61 frames in all, one more than the blend needs, so that rounding in the summed frame times
    // cannot leave it just short of its end.
    w.engine.runFrames(31, kDt);
    EXPECT_NEAR(w.camPos().x, 10.0f, 1e-4f);
}

// ---- noise ----

struct NoisyWorld : World {
    eng::VirtualCamera* v;
    eng::CameraNoise* noise;
    // The World base is built first, so the scene that vcam uses exists by now. The noise sits on
    // the same object as the virtual camera it shakes.
    NoisyWorld() {
        v = &vcam("v", 10, {1, 2, 3});
        noise = &v->object().add<eng::CameraNoise>();
    }
};

TEST(CameraNoise, OffsetsOnlyWhileTheAmplitudeGainIsAboveZero) {
    NoisyWorld w;
    w.noise->amplitudeGain = 0;
    for (int i = 0; i < 50; ++i) {
        w.engine.frame(kDt);
        // Exact comparison on purpose: at zero gain the pose must pass through untouched, not
        // merely with a very small offset. The next check asks the same of the rotation.
        ASSERT_EQ(w.camPos(), Vec3(1, 2, 3));
        ASSERT_NEAR(glm::dot(w.cam->object().forward(), Vec3(0, 0, 1)), 1.0f, 1e-6f);
    }
    w.noise->amplitudeGain = 5;
    float maxOffset = 0;
    for (int i = 0; i < 120; ++i) {
        w.engine.frame(kDt);
        maxOffset = std::max(maxOffset, glm::distance(w.camPos(), Vec3(1, 2, 3)));
    }
    EXPECT_GT(maxOffset, 0.02f);
    // Bounded by the profile times the gain.
    EXPECT_LE(maxOffset, 5.0f * glm::length(w.noise->positionAmplitude) + 1e-4f);
    // The virtual camera itself is not moved by its noise.
    EXPECT_EQ(w.v->object().position(), Vec3(1, 2, 3));

    w.noise->amplitudeGain = 0;
    // One frame is enough to get back to the exact position, which works because the offset is
    // added afresh to the pose and never accumulated in it.
    w.engine.frame(kDt);
    EXPECT_EQ(w.camPos(), Vec3(1, 2, 3));
}

TEST(CameraNoise, IsDeterministicAndSmooth) {
    auto run = [](int frames) {
        NoisyWorld w;
        w.noise->amplitudeGain = 3;
        std::vector<Vec3> path;
        for (int i = 0; i < frames; ++i) {
            w.engine.frame(kDt);
            path.push_back(w.camPos());
        }
        return path;
    };
    // Two separate engines with the same settings and frame times must give bit-equal paths, so
    // the noise may not draw on a wall clock or on a random state shared between runs.
    const auto a = run(200), b = run(200);
    ASSERT_EQ(a, b);
    // Smooth: consecutive frames move far less than the full swing.
    for (size_t i = 1; i < a.size(); ++i) ASSERT_LT(glm::distance(a[i], a[i - 1]), 0.1f);
}

TEST(CameraNoise, FrequencyGainSpeedsTheNoiseClock) {
    eng::Engine engine;
    eng::Scene& s = engine.setScene(std::make_unique<eng::Scene>(engine, 1, "t"));
    auto& n = s.create("n").add<eng::CameraNoise>();
    n.frequency = 2;
    n.frequencyGain = 0;
    engine.runFrames(10, 0.1f);
    EXPECT_EQ(n.clock(), 0.0);
    n.frequencyGain = 3;
    engine.runFrames(10, 0.1f);
    // One second at frequency 2 and gain 3 adds 6. The second before it, at gain 0, added nothing:
    // the clock sums up steps. Multiplying the total time by the present gain would give 12 here
    // and make the noise jump whenever the gain changes.
    EXPECT_NEAR(n.clock(), 6.0, 1e-5);
}

TEST(ValueNoise, StaysInRangeAndDiffersByChannel) {
    int differ = 0;
    for (int i = 0; i < 1000; ++i) {
        const double t = i * 0.037;
        const float a = eng::valueNoise(0, t, 3), b = eng::valueNoise(1, t, 3);
        ASSERT_GE(a, -1.0f);
        ASSERT_LE(a, 1.0f);
        // Two unrelated channels may cross now and then, so up to a tenth of the samples may be
        // nearly equal. Channels that shared their values would give no differences at all.
        differ += std::abs(a - b) > 1e-3f;
        ASSERT_EQ(a, eng::valueNoise(0, t, 3));
    }
    EXPECT_GT(differ, 900);
}

// ---- projection ----

TEST(WorldToScreen, ProjectsLikeTheCameraSees) {
    World w;
    w.cam->fov = 90;
    w.cam->object().setPosition({0, 0, 0});  // looking along +z
    const eng::Vec2 screen(800, 400);
    struct Case {
        const char* what;
        Vec3 point;
        Vec3 expect;  // x, y pixels, z depth
    };
    // fov 90: at depth 10 the half-height is 10; aspect 2: half-width 20.
    const Case cases[] = {
        {"straight ahead is the centre", {0, 0, 10}, {400, 200, 10}},
        {"world +x is screen right", {10, 0, 10}, {600, 200, 10}},
        {"world up is screen up", {0, 5, 10}, {400, 300, 10}},
        {"corner", {-20, -10, 10}, {0, 0, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Pixels count from the bottom left, with y upwards. For (10, 0, 10) the point lies at
        // half of the half-width 20, so x = 400 + 0.5 × 400 = 600; for (0, 5, 10), y = 200 + 0.5 ×
        // 200 = 300.
        const Vec3 p = eng::worldToScreen(*w.cam, k.point, screen);
        EXPECT_NEAR(p.x, k.expect.x, 1e-3f);
        EXPECT_NEAR(p.y, k.expect.y, 1e-3f);
        EXPECT_NEAR(p.z, k.expect.z, 1e-4f);
    }
    // The sign of z is how a caller tells a point behind the camera, so it must be checked before
    // x and y are used.
    EXPECT_LT(eng::worldToScreen(*w.cam, {0, 0, -5}, screen).z, 0.0f);  // behind

    // A turned and moved camera: the ray through a pixel projects back onto it.
    w.cam->object().setPosition({3, 7, -9});
    // The direction is the negated position, so the camera looks straight at the origin, which
    // must then land in the middle of the screen.
    w.cam->object().setRotation(eng::lookRotation(Vec3(-3, -7, 9)));
    EXPECT_NEAR(eng::worldToScreen(*w.cam, {0, 0, 0}, screen).x, 400, 1e-2f);
    const eng::Ray ray = eng::screenToRay(*w.cam, {123, 321}, screen);
    const Vec3 back = eng::worldToScreen(*w.cam, ray.origin + ray.direction * 12.0f, screen);
    EXPECT_NEAR(back.x, 123, 1e-2f);
    EXPECT_NEAR(back.y, 321, 1e-2f);
    // Depth is measured along the camera's forward, not along the ray, so 12 units along an
    // off-centre ray give less than 12. The equation also requires the ray to start at depth zero.
    EXPECT_NEAR(back.z, 12.0f * glm::dot(ray.direction, w.cam->object().forward()), 1e-3f);
}

TEST(Camera, KeepsItsMinimumHorizontalFovOnTallScreens) {
    World w;
    w.cam->fov = 50;
    w.cam->minHorizontalFov = 70;
    w.cam->object().setPosition({0, 0, 0});  // looking along +z
    struct Case {
        const char* what;
        eng::Vec2 screen;
        float horizontal;  // degrees the picture spans across
        float vertical;
    };
    // tan(25°) × 16/9 = tan(39.66°): a 16:9 window already shows 79.3° across.
    const Case cases[] = {
        {"desktop 16:9 keeps fov", {1280, 720}, 79.32f, 50.0f},
        {"phone sideways keeps fov", {844, 390}, 90.52f, 50.0f},
        {"square widens to 70 across", {500, 500}, 70.0f, 70.0f},
        {"phone upright widens to 70 across", {390, 844}, 70.0f, 113.16f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const float aspect = k.screen.x / k.screen.y;
        // Where the width would fall short, the vertical angle is 2 × atan(tan(35°) / aspect). For
        // 390 × 844 the aspect is 0.462, so tan(35°) = 0.700 becomes 1.515, an angle of 56.58° and
        // 113.16° in full.
        EXPECT_NEAR(w.cam->verticalFov(aspect), k.vertical, 0.01f);
        // A point at the half-width angle lands on the screen's right edge.
        const float half = glm::radians(k.horizontal * 0.5f);
        const Vec3 edge = eng::worldToScreen(*w.cam, {std::tan(half) * 10, 0, 10}, k.screen);
        EXPECT_NEAR(edge.x, k.screen.x, 0.5f);
        // The middle of the right edge, the counterpart of the projected point above: both
        // directions of the conversion must use the widened field of view, or picking would drift
        // from the picture on tall screens.
        const eng::Ray ray = eng::screenToRay(*w.cam, {k.screen.x, k.screen.y * 0.5f}, k.screen);
        EXPECT_NEAR(glm::degrees(std::atan2(ray.direction.x, ray.direction.z)), k.horizontal * 0.5f,
                    0.01f);
    }
    w.cam->minHorizontalFov = 0;  // off: the vertical field of view on every screen
    EXPECT_FLOAT_EQ(w.cam->verticalFov(390.0f / 844.0f), 50.0f);
    // Asking for 178.9° across at aspect 0.01 works out at about 179.99° vertically, so the limit
    // applies. At 180° the tangent used for the projection has no finite value.
    EXPECT_FLOAT_EQ(eng::fitVerticalFov(50, 178.9f, 0.01f), 179.0f);  // never past 179
}

}  // namespace

namespace {
// The end of a level: a hidden virtual camera of higher priority with a noise
// stage is shown; the main camera blends to it, then the gain shakes it.
TEST(CameraSystem, ShownHigherPriorityCameraBlendsInThenItsNoiseGainShakesIt) {
    World w;
    w.cam->blendTime = 1.0f;
    w.vcam("play", 10, {0, 0, 0});
    auto& end = w.vcam("end", 20, {0, 10, 0});
    auto& noise = end.object().add<eng::CameraNoise>();
    // Silent during the blend, so that the position at its end can be compared closely with the
    // camera's own place.
    noise.amplitudeGain = 0;
    end.object().setActive(false);
    // The hidden camera has the higher priority, yet the one at 10 stays live: only shown cameras
    // take part in the choice.
    w.engine.runFrames(10, kDt);
    EXPECT_EQ(w.camPos(), Vec3(0, 0, 0));
    end.object().setActive(true);
    w.engine.runFrames(30, kDt);  // half-way through the blend
    EXPECT_GT(w.camPos().y, 3.0f);
    EXPECT_LT(w.camPos().y, 7.0f);
    w.engine.runFrames(31, kDt);
    EXPECT_NEAR(w.camPos().y, 10.0f, 1e-4f);
    EXPECT_NEAR(w.camPos().x, 0.0f, 1e-4f);
    // The blend is over by now, so movement away from (0, 10, 0) can only come from the noise.
    noise.amplitudeGain = 5;
    float moved = 0;
    for (int i = 0; i < 30; ++i) {
        w.engine.frame(kDt);
        moved = std::max(moved, glm::length(w.camPos() - Vec3(0, 10, 0)));
    }
    EXPECT_GT(moved, 0.05f);
    noise.amplitudeGain = 0;
    w.engine.frame(kDt);
    EXPECT_NEAR(glm::length(w.camPos() - Vec3(0, 10, 0)), 0.0f, 1e-5f);
}
}  // namespace
