#pragma once
// Reads the frame just drawn back from the bound framebuffer (call before the
// swap) and writes it as a PNG, top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct FrameImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
    // The pixel at (x, y) counted from the bottom-left, as GL and Input count.
    const uint8_t* at(int x, int y) const {
        return &rgba[size_t((height - 1 - y) * width + x) * 4];
    }
};

FrameImage readFramebuffer(int width, int height);
// Throws std::runtime_error naming the file when it cannot be written.
void writePng(const FrameImage& image, const std::string& path);

}  // namespace eng
