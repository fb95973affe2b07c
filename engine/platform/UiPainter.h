#pragma once
// Draws the retained UI of a scene into a Dear ImGui draw list: images
// (colour, fill amount, rect/rounded/circle shapes), panels, sliders, text
// labels in DejaVu Sans sized by the canvas scale, and world-space labels
// projected with the main camera. No ImGui windows: our own layout.
//
// UI positions are screen pixels from the bottom-left; ImGui's are from the
// top-left, so every y is flipped here.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/graphics/Renderer.h"

struct ImDrawList;
struct ImFont;

namespace eng {

class Scene;
class Image;
class Slider;
class Text;
class WorldLabel;
class WorldImage;
struct Rect;

class UiPainter {
public:
    // Adds the fonts to the current ImGui context's atlas. A missing font
    // file falls back to ImGui's built-in font, noted in fontWarning().
    UiPainter(const std::string& fontPath, const std::string& boldFontPath);

    void paint(Scene& scene, ImDrawList& draw, const Viewport& viewport);
    const std::string& fontWarning() const { return fontWarning_; }
    // Elements drawn by the last paint (for tests and the overlay).
    int drawnCount() const { return drawn_; }

    // The atlas font to draw `pixels`-high text with (the nearest size at or
    // above it, scaled down, so text stays crisp).
    ImFont* fontFor(float pixels, bool bold) const;

private:
    void image(ImDrawList& d, const Image& img, float height);
    void slider(ImDrawList& d, const Slider& s, float height);
    void text(ImDrawList& d, const Text& t, float height);
    void worldLabel(ImDrawList& d, const WorldLabel& l, Scene& scene, const Viewport& vp);
    void worldImage(ImDrawList& d, const WorldImage& img, Scene& scene, const Viewport& vp);
    void drawText(ImDrawList& d, std::string_view text, float pixels, Vec2 topLeft, Vec2 boxSize,
                  int alignX, int alignY, Color color);

public:
    // The lines and the font size a text is drawn with in a box of `box` pixels:
    // wrapped between words if `wrap`, shrunk to fit the box if `shrink`.
    struct FittedText {
        std::string text;
        float pixels;
        Vec2 size;  // of the widest line × all lines
    };
    FittedText fitText(std::string_view text, float pixels, Vec2 box, bool wrap, bool shrink) const;

private:
    struct SizedFont {
        float size;
        bool bold;
        ImFont* font;
    };
    std::vector<SizedFont> fonts_;
    std::string fontWarning_;
    int drawn_ = 0;
    // The scene's world images and labels, found again only when its tree changed.
    const Scene* labelsScene_ = nullptr;
    uint64_t labelsVersion_ = 0;
    std::vector<WorldImage*> worldImages_;
    std::vector<WorldLabel*> worldLabels_;
};

}  // namespace eng
