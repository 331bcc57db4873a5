// Turns the program's image files into GL textures.
#include <cstdio>
#include <cstdlib>

#include "mask.h"
#include "opengl.h"
#include "tga.h"

static_assert(TGA::rgb == GL_RGB && TGA::rgba == GL_RGBA, "the loader's formats are GL's");

void CreateTexture(GLuint* table, const char* fileName, int slot) {
    TGA image;
    if (fileName == nullptr) {
        std::printf("Error occurred, bad file name \n");
        std::fflush(stdout);
        return;
    }
    const int result = image.readTGA(fileName);
    if (result > TGA::loaded) {
        std::printf("Error occurred = %d%s\n", result, fileName);
        std::fflush(stdout);
        std::exit(EXIT_FAILURE);
    }

    glGenTextures(1, &table[slot]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of 3-byte texels are not padded
    glBindTexture(GL_TEXTURE_2D, table[slot]);
    // Three components: the overlay blends by colour alone, so alpha is dropped.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, image.format, GL_UNSIGNED_BYTE,
                      image.pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Wrapping stays at GL's default, repeat, which tiles the walls and floor.
}
