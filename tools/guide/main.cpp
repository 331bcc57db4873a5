// usage: guide MASKING_PROGRAM IMAGE_FOLDER OUT_FOLDER
// Draws the pictures of docs/how-it-works.md into OUT_FOLDER: the wall and
// floor images as the loader delivers them, one wall and the room's plan as
// the texture coordinates lay the images out, and the overlay pass by pass
// from the real masking program on a private X server.
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>

#include "overlay_panels.h"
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
    if (argc != 4) {
        std::cerr << "usage: guide MASKING_PROGRAM IMAGE_FOLDER OUT_FOLDER\n";
        return 2;
    }
    const std::string masking = std::filesystem::absolute(argv[1]).string();
    const std::filesystem::path images = std::filesystem::absolute(argv[2]);
    const std::filesystem::path out = argv[3];
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                          ("guide." + std::to_string(std::random_device()()));
    try {
        std::filesystem::create_directories(out);
        const Picture wall = loadImage(images / "Wall.tga");
        const Picture floor = loadImage(images / "floor.tga");
        save(enlarged(wall, 2), out, "wall");
        save(enlarged(floor, 2), out, "floor");
        save(drawWallStrip(wall), out, "wall-strip");
        save(drawRoomPlan(floor, wall), out, "room-plan");
        for (const Panel& panel : drawOverlayPanels(masking, images.string(), scratch.string())) {
            save(panel.picture, out, panel.name);
        }
    } catch (const std::exception& error) {
        std::cerr << "guide: " << error.what() << "\n";
        std::filesystem::remove_all(scratch);
        return 1;
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
