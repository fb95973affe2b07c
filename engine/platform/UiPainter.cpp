/*
 * Paints a scene's UI into an ImGui draw list. paint draws the world images first, then the world
 * labels, then the screen graphics in the order UiSystem gives, so later items cover earlier ones.
 * Screen rectangles and projected points arrive with y pointing up and are turned to ImGui's
 * y-down coordinates before drawing. Text from labels and Text elements meets in drawText, which
 * takes its font from the sizes the constructor loaded into the atlas. The constructor needs a
 * current ImGui context.
 */
#include "engine/platform/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/CameraSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WorldImage.h"
#include "engine/ui/WorldLabel.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
// Atlas sizes; text in between is drawn from the next size up, scaled down.
constexpr float kFontSizes[] = {16.0f, 28.0f, 48.0f, 80.0f};
// From this size up, labels use the bold face: big game text reads better bold.
constexpr float kBoldFrom = 22.0f;

// Clamps before scaling so that out-of-range colours cannot spill into another channel, then
// rounds to nearest: 0.5 gives 128.
ImU32 toColor(Color c) {
    auto b = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// The error_code overload reports a failed lookup as false instead of throwing.
bool readable(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// The element's rectangle in ImGui coordinates (top-left origin).
struct ImRect {
    ImVec2 min, max;
    float w() const { return max.x - min.x; }
    float h() const { return max.y - min.y; }
    ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};
// The top edge of the y-up rectangle becomes min.y. In a viewport 600 high, a rectangle from y 100
// to 150 becomes 450 to 500.
ImRect flip(const Rect& r, float height) {
    return {ImVec2(r.min.x, height - r.max().y), ImVec2(r.max().x, height - r.min.y)};
}

// A filled ellipse as an anti-aliased convex path.
void ellipse(ImDrawList& d, ImVec2 c, ImVec2 radius, ImU32 col) {
    const float r = std::max(radius.x, radius.y);
    // The number of points grows with the larger radius: 100 pixels gives 75 points, while small
    // shapes keep 24 and huge ones stop at 160.
    const int n = std::clamp(int(r * 0.75f), 24, 160);
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * float(i) / float(n);
        d.PathLineTo(ImVec2(c.x + std::cos(a) * radius.x, c.y + std::sin(a) * radius.y));
    }
    d.PathFillConvex(col);
}

// Uses the same points as ellipse. The loop stops one step short of the full turn, so the closed
// flag is what joins the last point to the first.
void ellipseOutline(ImDrawList& d, ImVec2 c, ImVec2 radius, ImU32 col, float thickness) {
    const float r = std::max(radius.x, radius.y);
    const int n = std::clamp(int(r * 0.75f), 24, 160);
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * kPi * float(i) / float(n);
        d.PathLineTo(ImVec2(c.x + std::cos(a) * radius.x, c.y + std::sin(a) * radius.y));
    }
    d.PathStroke(col, ImDrawFlags_Closed, thickness);
}

// A pie slice clockwise from the top, as one triangle fan (no seams between
// pieces), with an anti-aliased rim along the arc.
void sector(ImDrawList& d, ImVec2 c, ImVec2 radius, float fill, ImU32 col) {
    const float r = std::max(radius.x, radius.y);
    // Takes the share of a full circle's steps that the slice covers: radius 100 at half fill
    // gives 37. At least 2 keeps a thin slice drawable.
    const int steps = std::max(2, int(std::clamp(r * 0.75f, 24.0f, 160.0f) * fill));
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // The reservation must match what is written below: three indices per triangle, and one centre
    // plus steps + 1 rim vertices.
    d.PrimReserve(steps * 3, steps + 2);
    // Read before the first vertex is written, since PrimWriteVtx advances the counter. base is
    // thus the centre, and rim point i has index base + 1 + i.
    const auto base = ImDrawIdx(d._VtxCurrentIdx);
    d.PrimWriteVtx(c, uv, col);
    auto at = [&](int i) {
        // Screen y points down, so increasing angles turn clockwise; start at the top.
        const float a = -kPi / 2 + 2.0f * kPi * fill * float(i) / float(steps);
        return ImVec2(c.x + std::cos(a) * radius.x, c.y + std::sin(a) * radius.y);
    };
    for (int i = 0; i <= steps; ++i) d.PrimWriteVtx(at(i), uv, col);
    for (int i = 0; i < steps; ++i) {
        d.PrimWriteIdx(base);
        d.PrimWriteIdx(ImDrawIdx(base + 1 + i));
        d.PrimWriteIdx(ImDrawIdx(base + 2 + i));
    }
    for (int i = 0; i <= steps; ++i) d.PathLineTo(at(i));
    d.PathStroke(col, 0, 1.0f);
}

// Colour of an image that is also a button: dimmed when it cannot be used,
// darker while held.
Color buttonTint(const Image& img) {
    Color c = img.color;
    if (const Button* b = img.object().get<Button>()) {
        if (!b->interactable) {
            // Moves the colour 60% towards its own average, then darkens it. Pure red (1, 0, 0)
            // becomes about (0.48, 0.16, 0.16), with alpha cut to three quarters.
            const float grey = (c.r + c.g + c.b) / 3.0f;
            c = Color(glm::mix(Vec3(c), Vec3(grey), 0.6f) * 0.8f, c.a * 0.75f);
        } else if (b->pressed()) {
            c = Color(Vec3(c) * 0.8f, c.a);
        }
    }
    return c;
}

// The vertical scale stands for the whole element when sizing fonts, corners and rims. The
// absolute value keeps those sizes positive when the element is mirrored.
float elementScale(const Object& o) {
    return std::abs(o.lossyScale().y);
}

}  // namespace

UiPainter::UiPainter(const std::string& fontPath, const std::string& boldFontPath) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Clearing removes the fonts the atlas already held, so ImFont pointers obtained before this
    // must not be used afterwards.
    atlas->Clear();
    atlas->AddFontDefault();  // the fallback when the DejaVu files are missing
    std::string missing;
    for (int face = 0; face < 2; ++face) {
        const std::string& path = face == 0 ? fontPath : boldFontPath;
        if (!readable(path)) {
            missing += (missing.empty() ? "" : ", ") + path;
            continue;
        }
        for (float size : kFontSizes) {
            ImFontConfig cfg;
            // The 16 and 28 pixel sizes get double horizontal sampling and whole-pixel advances.
            // The larger ones go without, which saves atlas space where the difference shows less.
            cfg.OversampleH = size < 30 ? 2 : 1;
            cfg.OversampleV = 1;
            cfg.PixelSnapH = size < 30;
            std::snprintf(cfg.Name, sizeof(cfg.Name), "%s %.0f", face ? "bold" : "regular", size);
            // A size that fails to load is simply left out, and fontFor then chooses among the
            // others.
            if (ImFont* f = atlas->AddFontFromFileTTF(path.c_str(), size, &cfg,
                                                      atlas->GetGlyphRangesDefault()))
                fonts_.push_back({size, face == 1, f});
        }
    }
    if (!missing.empty())
        fontWarning_ = "font not found: " + missing + " (using the built-in font)";
    // The overlay's windows read better in DejaVu than in ImGui's pixel font.
    for (const SizedFont& f : fonts_)
        if (!f.bold && f.size == kFontSizes[0]) ImGui::GetIO().FontDefault = f.font;
    // Building comes last because it rasterises the fonts added so far.
    atlas->Build();
}

// Picks the smallest loaded size that is at least as large as asked, so glyphs are scaled down
// rather than up: 30 pixels uses the 48 font. Beyond the largest size there is no such choice, so
// 100 pixels scales the 80 font up.
ImFont* UiPainter::fontFor(float pixels, bool bold) const {
    ImFont* best = nullptr;
    float bestSize = 0;
    ImFont* largest = nullptr;
    float largestSize = 0;
    for (int pass = 0; pass < 2 && !best; ++pass) {
        // Prefer the wanted face; fall back to the other if it did not load.
        const bool face = pass == 0 ? bold : !bold;
        for (const SizedFont& f : fonts_) {
            if (f.bold != face) continue;
            if (f.size >= pixels && (!best || f.size < bestSize)) best = f.font, bestSize = f.size;
            if (f.size > largestSize) largest = f.font, largestSize = f.size;
        }
        // A face with any loaded size yields a result here, so the second pass runs when the
        // wanted face has none.
        if (!best && largest) best = largest;
    }
    // With neither face loaded, this is the built-in font, which the constructor adds first.
    return best ? best : ImGui::GetIO().Fonts->Fonts[0];
}

// tl is the top-left corner of the box with y pointing down. ax and ay choose the alignment on
// each axis: negative for left or top, zero for centre, positive for right or bottom. Text larger
// than the box is not clipped here.
void UiPainter::drawText(ImDrawList& d, std::string_view s, float px, Vec2 tl, Vec2 box, int ax,
                         int ay, Color color) {
    if (s.empty() || px <= 0.5f || color.a <= 0) return;
    ImFont* font = fontFor(px, px >= kBoldFrom);
    // Lines laid out one by one so that each is aligned on its own.
    const float lineH = px * 1.15f;
    // A newline at the end counts as one more, empty line. The loop below agrees, since its <=
    // test also visits the empty rest after the last newline.
    int lines = 1;
    for (char ch : s) lines += ch == '\n';
    const float total = lineH * float(lines);
    // One line at 20 pixels takes 23, so in a box 100 high it starts 77 below the top when bottom
    // aligned and 38.5 when centred.
    float y = ay < 0 ? tl.y : ay > 0 ? tl.y + box.y - total : tl.y + (box.y - total) * 0.5f;
    const ImU32 col = toColor(color);
    const ImU32 shadow = toColor(Color(0, 0, 0, 0.35f * color.a));
    const float off = std::max(1.0f, px * 0.06f);
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string_view::npos) end = s.size();
        const char* b = s.data() + start;
        const char* e = s.data() + end;
        const ImVec2 size = font->CalcTextSizeA(px, FLT_MAX, 0.0f, b, e);
        const float x = ax < 0   ? tl.x
                        : ax > 0 ? tl.x + box.x - size.x
                                 : tl.x + (box.x - size.x) * 0.5f;
        // The shadow goes first so that the text covers it. Its alpha follows the text's, so both
        // fade together.
        d.AddText(font, px, ImVec2(x + off, y + off), shadow, b, e);
        d.AddText(font, px, ImVec2(x, y), col, b, e);
        y += lineH;
        start = end + 1;
    }
}

// A full image is drawn as its whole shape with optional shadow and rim. A partial one is either
// the same shape seen through a clip rectangle or a pie slice.
void UiPainter::image(ImDrawList& d, const Image& img, float height) {
    const Color c = buttonTint(img);
    const float fill = img.fill();
    if (c.a <= 0.0f || fill <= 0.0f) return;
    const ImRect r = flip(img.screenRect(), height);
    if (r.w() <= 0 || r.h() <= 0) return;
    const ImU32 col = toColor(c);
    const float scale = elementScale(img.object());
    // Limited to half the shorter side, where the corners meet: radius 20 at scale 2 on a 100x50
    // image gives 25, not 40.
    const float rounding = std::min(img.cornerRadius * scale, std::min(r.w(), r.h()) * 0.5f);
    const ImVec2 radius(r.w() * 0.5f, r.h() * 0.5f);

    // Draws the complete shape whatever the fill. The horizontal and vertical cases below clip it,
    // so corners and curves stay in place instead of being squeezed as the fill changes.
    auto shapeFill = [&] {
        switch (img.shape) {
            case ImageShape::Circle:
                ellipse(d, r.centre(), radius, col);
                break;
            case ImageShape::Rounded:
                d.AddRectFilled(r.min, r.max, col, rounding);
                break;
            case ImageShape::Rect:
                d.AddRectFilled(r.min, r.max, col);
                break;
        }
    };

    if (fill >= 1.0f) {
        // Circles under 24 pixels on their shorter side get neither shadow nor rim.
        const bool ring = img.shape == ImageShape::Circle && std::min(r.w(), r.h()) >= 24;
        if (ring) {
            // A soft shadow under round controls (the joystick) keeps them
            // readable over a bright field.
            for (int k = 2; k >= 1; --k)
                ellipse(d, ImVec2(r.centre().x, r.centre().y + 2.0f * float(k)),
                        ImVec2(radius.x + float(k), radius.y + float(k)),
                        toColor(Color(0, 0, 0, 0.07f * c.a)));
        }
        shapeFill();
        if (ring) {
            // A thin rim: darker on light colours, lighter on dark ones.
            const float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            // White has a luminance of 1 and gets a rim of 0.72 grey. A dark grey of 0.2 moves 35%
            // towards white, to 0.48.
            const Vec3 rim = lum > 0.6f ? Vec3(c) * 0.72f : glm::mix(Vec3(c), Vec3(1), 0.35f);
            ellipseOutline(d, r.centre(), ImVec2(radius.x - 1, radius.y - 1),
                           toColor(Color(rim, std::min(1.0f, c.a * 1.5f))),
                           std::max(1.5f, scale * 2.0f));
        }
        return;
    }
    switch (img.fillMethod) {
        case FillMethod::Horizontal:
            // Fills from the left: at 0.25 a 200 pixel wide image shows its left 50. The last
            // argument intersects this with the clip rectangle already in force.
            d.PushClipRect(r.min, ImVec2(r.min.x + r.w() * fill, r.max.y), true);
            shapeFill();
            d.PopClipRect();
            break;
        case FillMethod::Vertical:
            // Fills from the bottom. As y points down, the clip's top edge moves: at 0.3 an image
            // 100 high is visible from 30 above its lower edge.
            d.PushClipRect(ImVec2(r.min.x, r.max.y - r.h() * fill), r.max, true);
            shapeFill();
            d.PopClipRect();
            break;
        case FillMethod::Radial:
            if (img.shape == ImageShape::Circle) {
                sector(d, r.centre(), radius, fill, col);
            } else {
                d.PushClipRect(r.min, r.max, true);
                // The slice must reach the corners, so its radius is half the diagonal plus a
                // pixel: 51 for a 60x80 rectangle. The clip rectangle cuts off what sticks out.
                const float reach = std::sqrt(radius.x * radius.x + radius.y * radius.y) + 1;
                sector(d, r.centre(), ImVec2(reach, reach), fill, col);
                d.PopClipRect();
            }
            break;
    }
}

// A slider with steps is drawn as separate pills. Otherwise it is one rounded track with the
// filled part over it.
void UiPainter::slider(ImDrawList& d, const Slider& s, float height) {
    const ImRect r = flip(s.screenRect(), height);
    if (r.w() <= 0 || r.h() <= 0) return;
    const float round = r.h() * 0.5f;
    if (const int steps = s.stepCount(); steps > 0) {
        // One pill per step with a small gap between them; the filled ones first.
        const float gap = std::min(r.h() * 0.35f, r.w() / float(steps) * 0.2f);
        const float w = (r.w() - gap * float(steps - 1)) / float(steps);
        const int filled = s.filledSteps();
        for (int k = 0; k < steps; ++k) {
            const Color c = k < filled ? s.fillColor : s.color;
            if (c.a <= 0) continue;
            const float x = r.min.x + float(k) * (w + gap);
            d.AddRectFilled(ImVec2(x, r.min.y), ImVec2(x + w, r.max.y), toColor(c),
                            std::min(round, w * 0.5f));
        }
        return;
    }
    if (s.color.a > 0) d.AddRectFilled(r.min, r.max, toColor(s.color), round);
    const float v = s.normalizedValue();
    if (v > 0 && s.fillColor.a > 0) {
        // The fill is the whole rounded bar clipped at the value, so its left end keeps the
        // track's curve even at small values.
        d.PushClipRect(r.min, ImVec2(r.min.x + r.w() * v, r.max.y), true);
        d.AddRectFilled(r.min, r.max, toColor(s.fillColor), round);
        d.PopClipRect();
    }
}

// Turns the alignment into the signs drawText expects, then draws in the flipped rectangle,
// fitting the text first when wrapping or shrinking is on.
void UiPainter::text(ImDrawList& d, const Text& t, float height) {
    const ImRect r = flip(t.screenRect(), height);
    const float px = t.fontSize * elementScale(t.object());
    int ax = 0, ay = 0;
    switch (t.alignment) {
        case TextAlignment::TopLeft:
            ax = -1, ay = -1;
            break;
        case TextAlignment::Top:
            ax = 0, ay = -1;
            break;
        case TextAlignment::TopRight:
            ax = 1, ay = -1;
            break;
        case TextAlignment::Left:
            ax = -1, ay = 0;
            break;
        case TextAlignment::Center:
            break;
        case TextAlignment::Right:
            ax = 1, ay = 0;
            break;
        case TextAlignment::BottomLeft:
            ax = -1, ay = 1;
            break;
        case TextAlignment::Bottom:
            ax = 0, ay = 1;
            break;
        case TextAlignment::BottomRight:
            ax = 1, ay = 1;
            break;
    }
    if (t.wrap || t.shrinkToFit) {
        // Fitting may change both the line breaks and the font size, so drawText must get the
        // fitted text together with its pixels.
        const FittedText f = fitText(t.text, px, Vec2(r.w(), r.h()), t.wrap, t.shrinkToFit);
        drawText(d, f.text, f.pixels, Vec2(r.min.x, r.min.y), Vec2(r.w(), r.h()), ax, ay, t.color);
        return;
    }
    drawText(d, t.text, px, Vec2(r.min.x, r.min.y), Vec2(r.w(), r.h()), ax, ay, t.color);
}

// Returns the text with its final line breaks, the font size to draw it at and a measured size.
// Wrapping is greedy: words join a line until the next would pass the box width.
UiPainter::FittedText UiPainter::fitText(std::string_view s, float px, Vec2 box, bool wrap,
                                         bool shrink) const {
    // Chooses the face by the same kBoldFrom rule as drawText; otherwise the measured widths would
    // not match the drawn ones.
    auto measure = [&](std::string_view line, float size) {
        return fontFor(size, size >= kBoldFrom)
            ->CalcTextSizeA(size, FLT_MAX, 0.0f, line.data(), line.data() + line.size())
            .x;
    };
    FittedText out{std::string(s), px, Vec2(0.0f)};
    // Wrapping at a smaller size may need fewer lines: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        // Each round wraps the source text anew, because breaks found at a larger size may be
        // needless at the smaller one.
        if (wrap) {
            out.text.clear();
            size_t start = 0;
            while (start <= s.size()) {
                size_t end = s.find('\n', start);
                if (end == std::string_view::npos) end = s.size();
                std::string line;
                size_t w = start;
                while (w < end) {
                    size_t we = s.find(' ', w);
                    if (we == std::string_view::npos || we > end) we = end;
                    const std::string_view word = s.substr(w, we - w);
                    std::string tried =
                        line.empty() ? std::string(word) : line + " " + std::string(word);
                    // A word that alone is wider than the box stays whole on its own line, since
                    // an empty line is never broken.
                    if (!line.empty() && measure(tried, out.pixels) > box.x) {
                        out.text += line + "\n";
                        line = std::string(word);
                    } else {
                        line = std::move(tried);
                    }
                    w = we + 1;
                }
                out.text += line;
                // Line breaks in the source are kept, including one at the very end.
                if (end < s.size()) out.text += "\n";
                start = end + 1;
            }
        }
        float widest = 0;
        int lines = 0;
        for (size_t a = 0; a <= out.text.size(); ++lines) {
            size_t e = out.text.find('\n', a);
            if (e == std::string::npos) e = out.text.size();
            widest =
                std::max(widest, measure(std::string_view(out.text).substr(a, e - a), out.pixels));
            a = e + 1;
        }
        // The factor 1.15 has to stay equal to the line height in drawText, or the height checked
        // here would not be the height drawn.
        out.size = Vec2(widest, out.pixels * 1.15f * float(lines));
        if (!shrink || (out.size.x <= box.x && out.size.y <= box.y)) break;
        // The tighter axis decides: text of 300x50 in a 200x100 box gives min(0.67, 2), about
        // 0.67. The upper clamp makes each round shrink at least a little, and the lower one keeps
        // the size above zero.
        const float k = std::min(out.size.x > 0 ? box.x / out.size.x : 1.0f,
                                 out.size.y > 0 ? box.y / out.size.y : 1.0f);
        out.pixels *= std::clamp(k, 0.05f, 0.999f);
        // Without wrapping the breaks cannot change, so one scaling is enough and the measured
        // size is scaled along instead of measured again.
        if (!wrap) {
            out.size *= out.pixels / px;
            break;
        }
    }
    return out;
}

// Centres the label on its projected position. Without a main camera nothing is drawn or counted.
void UiPainter::worldLabel(ImDrawList& d, const WorldLabel& l, Scene& scene, const Viewport& vp) {
    auto* cams = scene.findSystem<CameraSystem>();
    Camera* cam = cams ? cams->mainCamera() : nullptr;
    if (!cam || l.text.empty()) return;
    const Vec3 p = worldToScreen(*cam, l.worldPosition(), Vec2(float(vp.width), float(vp.height)));
    if (p.z <= cam->near) return;  // behind the camera
    // A pixel ratio below 1 counts as 1, so labels are not reduced on its account.
    const float px = l.fontSize * l.scaleFactor() * std::max(vp.pixelRatio, 1.0f);
    if (px < 1.0f) return;  // scaled away
    // The box has no width and is px high around the point, so centring puts the text on it. At 20
    // pixels the box spans 10 above to 10 below, and the 23 pixel line overlaps it evenly.
    drawText(d, l.text, px, Vec2(p.x, float(vp.height) - p.y) - Vec2(0, px * 0.5f), Vec2(0, px), 0,
             0, l.color);
    ++drawn_;
}

// Draws the background shape and then the filled part over it, centred on the projected point. The
// size is in screen pixels after scaling and does not follow the image's distance unless
// scaleFactor does.
void UiPainter::worldImage(ImDrawList& d, const WorldImage& img, Scene& scene, const Viewport& vp) {
    auto* cams = scene.findSystem<CameraSystem>();
    Camera* cam = cams ? cams->mainCamera() : nullptr;
    if (!cam) return;
    const Vec3 p =
        worldToScreen(*cam, img.worldPosition(), Vec2(float(vp.width), float(vp.height)));
    if (p.z <= cam->near) return;
    const float k = img.scaleFactor() * std::max(vp.pixelRatio, 1.0f);
    const ImVec2 half(img.size.x * k * 0.5f, img.size.y * k * 0.5f);
    // Images less than one pixel wide or high are skipped.
    if (half.x < 0.5f || half.y < 0.5f) return;
    const ImVec2 c(p.x, float(vp.height) - p.y);
    const float fill = img.fill();
    const ImU32 back = toColor(img.backColor);
    const ImU32 col = toColor(img.color);
    const bool round = img.shape == ImageShape::Circle;
    if (round && img.ringWidth > 0) {
        // A ring: the track, then the filled arc clockwise from the top.
        const float w = img.ringWidth * k;
        // A stroke is centred on its path, so the radius is drawn in by half the width to keep the
        // ring inside the image: half size 20 and width 6 give radius 17, covering 14 to 20.
        const float r = std::max(std::min(half.x, half.y) - w * 0.5f, 1.0f);
        if (img.backColor.a > 0) {
            d.PathArcTo(c, r, 0.0f, 2.0f * kPi, 48);
            d.PathStroke(back, ImDrawFlags_Closed, w);
        }
        if (fill > 0 && img.color.a > 0) {
            // Uses segments in proportion to the arc, 12 for a quarter, and no fewer than 4 so
            // that short arcs stay curved.
            const int n = std::max(4, int(48 * fill));
            d.PathArcTo(c, r, -kPi / 2, -kPi / 2 + 2.0f * kPi * fill, n);
            d.PathStroke(col, 0, w);
        }
    } else if (round) {
        if (img.backColor.a > 0) ellipse(d, c, half, back);
        if (fill > 0 && img.color.a > 0) sector(d, c, half, fill, col);
    } else {
        const ImVec2 mn(c.x - half.x, c.y - half.y), mx(c.x + half.x, c.y + half.y);
        // Half of the shorter half-side: an 80x40 image gets a corner radius of 10.
        const float rounding =
            img.shape == ImageShape::Rounded ? std::min(half.x, half.y) * 0.5f : 0.0f;
        if (img.backColor.a > 0) d.AddRectFilled(mn, mx, back, rounding);
        if (fill > 0 && img.color.a > 0) {
            // Fill methods other than Vertical, Radial included, run left to right here. Circles
            // do not consult the method and fill clockwise.
            if (img.fillMethod == FillMethod::Vertical)
                d.PushClipRect(ImVec2(mn.x, mx.y - (mx.y - mn.y) * fill), mx, true);
            else
                d.PushClipRect(mn, ImVec2(mn.x + (mx.x - mn.x) * fill, mx.y), true);
            d.AddRectFilled(mn, mx, col, rounding);
            d.PopClipRect();
        }
    }
    ++drawn_;
}

// Entry point for one frame. drawn_ restarts at zero, and the lists of world elements are searched
// for again when the scene or its tree version differs from the last call.
void UiPainter::paint(Scene& scene, ImDrawList& d, const Viewport& vp) {
    drawn_ = 0;
    const float h = float(vp.height);
    // World labels sit under the screen UI.
    if (labelsScene_ != &scene || labelsVersion_ != scene.treeVersion()) {
        // These raw pointers are kept between frames, so the tree version has to change when such
        // a component is added or destroyed.
        worldImages_ = scene.findAll<WorldImage>();
        worldLabels_ = scene.findAll<WorldLabel>();
        labelsScene_ = &scene;
        labelsVersion_ = scene.treeVersion();
    }
    // Visibility is asked anew each frame, so showing or hiding an element needs no new search.
    for (WorldImage* w : worldImages_)
        if (w->shown()) worldImage(d, *w, scene, vp);
    for (WorldLabel* l : worldLabels_)
        if (l->shown()) worldLabel(d, *l, scene, vp);
    auto* ui = scene.findSystem<UiSystem>();
    // A scene without a UiSystem still gets its world images and labels.
    if (!ui) return;
    for (Graphic* g : ui->drawOrder()) {
        if (auto* s = dynamic_cast<Slider*>(g))
            slider(d, *s, h);
        else if (auto* i = dynamic_cast<Image*>(g))
            image(d, *i, h);
        else if (auto* t = dynamic_cast<Text*>(g))
            text(d, *t, h);
        else
            continue;
        // Counts graphics of the three known kinds as they are handed over, even if the painter
        // skipped one for being transparent or empty. Other kinds are passed over uncounted.
        ++drawn_;
    }
}

}  // namespace eng
