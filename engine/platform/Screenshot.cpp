#include "engine/platform/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <stdexcept>

namespace eng {

FrameImage readFramebuffer(int width, int height) {
    FrameImage img;
    img.width = width;
    img.height = height;
    img.rgba.resize(size_t(width) * size_t(height) * 4);
    if (width <= 0 || height <= 0) return img;
    std::vector<uint8_t> rows(img.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL counts rows from the bottom; images start at the top.
    const size_t stride = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(&img.rgba[size_t(y) * stride], &rows[size_t(height - 1 - y) * stride], stride);
    // The window may keep alpha it never shows; a screenshot is opaque.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

void writePng(const FrameImage& img, const std::string& path) {
    if (img.width <= 0 || img.height <= 0) throw std::runtime_error(path + ": empty image");
    if (!stbi_write_png(path.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4))
        throw std::runtime_error(path + ": cannot write the screenshot");
}

}  // namespace eng
