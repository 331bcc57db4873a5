// usage: icongen masking|texture SIZE FILE
// Writes a program's icon, SIZE pixels square, as a 24-bit TGA file stored top
// row first (as image converters expect); the build turns it into the PNG
// files that the web app manifest and the desktop menus take.
#include <cstdlib>
#include <iostream>
#include <string>

#include "icon.h"
#include "tga_encoder.h"

int main(int argc, char** argv) {
    const std::string program = argc == 4 ? argv[1] : "";
    const int size = argc == 4 ? std::atoi(argv[2]) : 0;
    if ((program != "masking" && program != "texture") || size < 16 || size > 1024) {
        std::cerr << "usage: icongen masking|texture SIZE FILE (SIZE from 16 to 1024)\n";
        return 2;
    }
    const Picture icon = program == "masking" ? drawMaskingIcon(size) : drawTextureIcon(size);
    if (!writeFile(argv[3], encodeTga(icon, 24, RowOrder::topDown))) {
        std::cerr << "icongen: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
