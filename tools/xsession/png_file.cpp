/*
 * Converts between Picture and PNG files through libpng's simplified API, in which one png_image
 * structure describes the pixels and a single call moves them all. Saving drops alpha and packs
 * three bytes per texel, while loading asks for four, so a picture that is saved and read back
 * comes out opaque.
 */
#include "png_file.h"

#include <png.h>

#include <vector>

bool savePng(const Picture& picture, const std::string& path) {
    std::vector<png_byte> rgb;
    rgb.reserve(static_cast<std::size_t>(picture.width()) * picture.height() * 3);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const Rgba& texel = picture.at(x, y);
            rgb.insert(rgb.end(), {texel.r, texel.g, texel.b});
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width());
    image.height = static_cast<png_uint_32>(picture.height());
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

std::optional<Picture> loadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    // Set between the two read calls: it makes libpng convert whatever the file holds, and
    // PNG_IMAGE_SIZE computes the buffer from it, 2 x 3 texels giving 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const png_byte* texel = &rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
            picture.at(x, y) = {texel[0], texel[1], texel[2], texel[3]};
        }
    }
    return picture;
}
