// usage: guide IMAGE_FOLDER OUT_FOLDER
// Draws the drawn pictures of docs/how-it-works.md into OUT_FOLDER: the wall
// and floor images as the loader delivers them, and one wall and the room's
// plan as the texture coordinates lay the images out.
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "png_file.h"
#include "room_plan.h"
#include "tga.h"

namespace {

// The loader's buffer starts with the bottom row; a picture with the top one.
Picture loadImage(const std::filesystem::path& path) {
    TGA image;
    const int result = image.readTGA(path.string().c_str());
    if (result != TGA::loaded) {
        throw std::runtime_error("cannot load " + path.string() + ": " + std::to_string(result));
    }
    const int bytesPerPixel = image.format == TGA::rgba ? 4 : 3;
    Picture picture(image.width, image.height);
    for (int row = 0; row < image.height; ++row) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* texel =
                image.pixels + (static_cast<std::size_t>(row) * image.width + x) * bytesPerPixel;
            picture.at(x, image.height - 1 - row) = {texel[0], texel[1], texel[2], 255};
        }
    }
    return picture;
}

void save(const Picture& picture, const std::filesystem::path& folder, const std::string& name) {
    const std::string path = (folder / (name + ".png")).string();
    if (!savePng(picture, path)) {
        throw std::runtime_error("cannot write " + path);
    }
    std::cout << path << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: guide IMAGE_FOLDER OUT_FOLDER\n";
        return 2;
    }
    const std::filesystem::path images = argv[1];
    const std::filesystem::path out = argv[2];
    try {
        std::filesystem::create_directories(out);
        const Picture wall = loadImage(images / "Wall.tga");
        const Picture floor = loadImage(images / "floor.tga");
        save(enlarged(wall, 2), out, "wall");
        save(enlarged(floor, 2), out, "floor");
        save(drawWallStrip(wall), out, "wall-strip");
        save(drawRoomPlan(floor, wall), out, "room-plan");
    } catch (const std::exception& error) {
        std::cerr << "guide: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
