#pragma once
// The camera that draws the scene, and the projection helpers the renderer,
// the UI and tests share. The main camera is the live Camera on the object
// tagged "MainCamera", else the first live Camera.
//
// Camera space: x right, y up, z forward (the object's +z axis points into
// the screen). Screen positions are pixels from the bottom-left corner.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

// Objects with this tag are the debug overlay's free camera: the windowed run
// shows them while the overlay is on and hides them otherwise.
inline constexpr const char* kFreeCameraTag = "DebugCamera";

class Camera : public Component {
    WS_COMPONENT(Camera)
public:
    float fov = 50.0f;  // vertical field of view, degrees
    // The horizontal field of view, in degrees, the camera keeps at least: on a
    // screen narrower than fov allows (a portrait phone), the vertical field of
    // view widens until the picture is this wide. 0 keeps `fov` on every screen.
    float minHorizontalFov = 0.0f;
    float near = 0.1f;
    float far = 300.0f;
    Color skyColor{0.49f, 0.72f, 0.93f, 1.0f};     // clear colour, top of the sky
    Color horizonColor{1.0f, 0.88f, 0.72f, 1.0f};  // bottom of the sky, and the fog
    float fogStart = 45.0f;  // distance where fog begins; fogEnd <= fogStart: no fog
    float fogEnd = 140.0f;
    // Seconds to blend when another virtual camera takes over; 0 cuts.
    float blendTime = 0.0f;

    Mat4 view() const;
    // The vertical field of view, degrees, used on a screen of this width ÷ height.
    float verticalFov(float aspect) const;
    Mat4 projection(float aspect) const;

    void onEnable() override;
    void onDisable() override;
};

// World to camera space for a camera at `position` turned by `rotation`.
Mat4 viewMatrix(Vec3 position, Quat rotation);
// Perspective for camera space with z forward; clip z from -1 (near) to 1 (far).
Mat4 projectionMatrix(float fovDegrees, float aspect, float near, float far);
// The vertical field of view that shows at least `minHorizontalDegrees` across a
// screen of `aspect` (width ÷ height), and at least `verticalDegrees`; at most 179.
float fitVerticalFov(float verticalDegrees, float minHorizontalDegrees, float aspect);

// Projects a world point: x, y in pixels from the bottom-left of a screen of
// `screenSize`, z the distance in front of the camera (z <= 0: behind it,
// where x and y mean nothing).
Vec3 worldToScreen(const Camera& camera, Vec3 point, Vec2 screenSize);

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};
// The ray from the camera through a screen point (pixels, bottom-left origin).
Ray screenToRay(const Camera& camera, Vec2 screenPoint, Vec2 screenSize);

}  // namespace eng
