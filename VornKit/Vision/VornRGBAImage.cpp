/*
 * Builds single-colour RGBA images and checks that a buffer's length fits its stated size.
 */
#include "VornKit/Vision/VornRGBAImage.h"

VornRGBAImage VornRGBAImage::filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    VornRGBAImage image;
    // The result is the default 0 by 0 image without pixels, which isValid() rejects.
    if (width <= 0 || height <= 0) {
        return image;
    }
    image.width = width;
    image.height = height;
    // Widened before multiplying: 30000 x 30000 x 4 is 3,600,000,000, too much for a 32-bit int.
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = 255;
    }
    return image;
}

bool VornRGBAImage::isValid() const {
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}
