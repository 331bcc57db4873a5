// Shows "Image.tga" on a square facing the viewer, full screen, until Escape.
#include <cstdio>
#include <cstdlib>

#include "opengl.h"
#include "tga.h"

namespace {

constexpr unsigned char kEscape = 27;
static_assert(TGA::rgb == GL_RGB && TGA::rgba == GL_RGBA, "the loader's formats are GL's");

// The image goes into the default texture object, which stays bound.
GLuint textureID = 0;

void init();
void SetTextureParameters(GLuint texture);
void display();
void keyboard(unsigned char key, int x, int y);

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE);
    glutCreateWindow("Texture");
    glutFullScreen();
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    init();
    glutMainLoop();
    return 0;
}

namespace {

void init() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Still the window's initial size: full screen takes effect later, and no
    // reshape callback updates the aspect ratio, so the square stretches with it.
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    gluPerspective(45.0, static_cast<float>(width) / static_cast<float>(height), 0.5, 150.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    SetTextureParameters(textureID);
}

void SetTextureParameters(GLuint texture) {
    TGA image;
    const int result = image.readTGA("Image.tga");
    if (result > TGA::loaded) {
        std::printf("Error occurred = %d\n", result);
        std::fflush(stdout);
        std::exit(EXIT_FAILURE);
    }

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // rows of 3-byte texels are not padded
    glBindTexture(GL_TEXTURE_2D, texture);
    gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(image.format), image.width, image.height,
                      image.format, GL_UNSIGNED_BYTE, image.pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
}

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0, 0, 6, 0, 0, 0, 0, 1, 0);

    // The image's first row (t = 0) runs along the bottom edge.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 0);
    glEnd();

    glutSwapBuffers();
}

void keyboard(unsigned char key, int /*x*/, int /*y*/) {
    if (key == kEscape) {
        glutDestroyWindow(glutGetWindow());
        std::exit(EXIT_SUCCESS);
    }
}

}  // namespace
