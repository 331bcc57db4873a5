// Writes the five images of the two programs into the folder given on the
// command line, as uncompressed bottom-up TGA files.
#include <iostream>
#include <string>

#include "overlay.h"
#include "scenery.h"
#include "tga_encoder.h"

namespace {

bool save(const std::string& folder, const std::string& name, const Picture& picture) {
    if (writeFile(folder + "/" + name, encodeTga(picture, 24))) {
        return true;
    }
    std::cerr << "imagegen: cannot write " << folder << "/" << name << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: imagegen FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const CrosshairPair crosshair = drawCrosshair(256);
    const bool saved = save(folder, "Image.tga", drawLandscape(256)) &&
                       save(folder, "Wall.tga", drawBrickWall(128)) &&
                       save(folder, "floor.tga", drawPlankFloor(128)) &&
                       save(folder, "CrossHairMask.tga", crosshair.mask) &&
                       save(folder, "CrossHair.tga", crosshair.colour);
    return saved ? 0 : 1;
}
