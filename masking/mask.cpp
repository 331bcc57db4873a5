// Entry, one-time set-up and keyboard input of the masking program.
#include "mask.h"

#include <cstdlib>

#include "opengl.h"

GLuint g_Texture[kTextureCount];
float g_zoom;
float g_rotateY;
bool g_bNightVision;

namespace {

constexpr unsigned char kEscape = 27;
constexpr unsigned char kSpace = 32;
constexpr float kZoomStep = 0.5f;
constexpr float kZoomLimit = 13.0f;  // keeps the eye 2 units short of the far wall
constexpr float kTurnStep = 2.0f;

void init();
void keyboard(unsigned char key, int x, int y);
void arrowkeys(int key, int x, int y);

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutCreateWindow("Masking");
    glutFullScreen();
    glutDisplayFunc(display);
    glutSpecialFunc(arrowkeys);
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
    // reshape callback updates the aspect ratio.
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, width, height);
    gluPerspective(45.0, static_cast<float>(width) / static_cast<float>(height), 0.5, 150.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    CreateTexture(g_Texture, "Wall.tga", kWall);
    CreateTexture(g_Texture, "floor.tga", kFloor);
    CreateTexture(g_Texture, "CrossHairMask.tga", kCrosshairMask);
    CreateTexture(g_Texture, "CrossHair.tga", kCrosshair);

    glClearColor(0.4f, 0.0f, 1.0f, 1.0f);  // violet sky: the room has no ceiling
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}

void keyboard(unsigned char key, int /*x*/, int /*y*/) {
    switch (key) {
        case kEscape:
            glDeleteTextures(kTextureCount, g_Texture);
            glutDestroyWindow(glutGetWindow());
            std::exit(EXIT_SUCCESS);
        case kSpace:
            g_bNightVision = !g_bNightVision;
            glutPostRedisplay();
            break;
        default:
            break;
    }
}

void arrowkeys(int key, int /*x*/, int /*y*/) {
    switch (key) {
        case GLUT_KEY_LEFT:
            g_rotateY -= kTurnStep;
            break;
        case GLUT_KEY_UP:
            if (g_zoom < kZoomLimit) {
                g_zoom += kZoomStep;
            }
            break;
        case GLUT_KEY_RIGHT:
            g_rotateY += kTurnStep;
            break;
        case GLUT_KEY_DOWN:
            if (g_zoom > 0.0f) {
                g_zoom -= kZoomStep;
            }
            break;
        default:
            return;  // not ours: no redraw
    }
    glutPostRedisplay();
}

}  // namespace
