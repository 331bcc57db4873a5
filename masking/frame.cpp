// Draws one frame: the room from the eye, then the crosshair overlay.
#include <cstddef>

#include "mask.h"
#include "opengl.h"

namespace {

// The overlay's own coordinate space, stretched over the whole window.
constexpr int kOverlayWidth = 640;
constexpr int kOverlayHeight = 480;
constexpr float kLookAhead = 5.0f;

struct Vertex {
    GLfloat s, t, x, y, z;
};

void DrawRoom();
template <std::size_t count>
void DrawQuads(GLuint texture, const Vertex (&vertices)[count]);
void DrawScreenQuad();
void OrthoMode(int left, int top, int right, int bottom);
void PerspectiveMode();

}  // namespace

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0, 0, g_zoom, 0, 0, g_zoom + kLookAhead, 0, 1, 0);
    // After the camera: the room turns about its own centre, not about the eye.
    glRotatef(g_rotateY, 0, 1, 0);

    // The colour modulates every texel of the frame, the overlay included.
    if (g_bNightVision) {
        glColor4f(0, 1, 0, 1);
    } else {
        glColor4f(1, 1, 1, 1);
    }
    DrawRoom();

    OrthoMode(0, 0, kOverlayWidth, kOverlayHeight);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);  // scene x mask: black under the crosshair
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, g_Texture[kCrosshairMask]);
    DrawScreenQuad();
    glBlendFunc(GL_ONE, GL_ONE);  // + crosshair colour, black elsewhere
    glBindTexture(GL_TEXTURE_2D, g_Texture[kCrosshair]);
    DrawScreenQuad();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    PerspectiveMode();

    glutSwapBuffers();
}

namespace {

// Four 30-unit walls around the origin, 2 units high, and the floor between them.
void DrawRoom() {
    // The wall image repeats 12 times along each wall, the floor's 16 times each way.
    static const Vertex kWallVertices[] = {
        {0, 1, -15, 1, -15}, {0, 0, -15, -1, -15}, {12, 0, 15, -1, -15}, {12, 1, 15, 1, -15},
        {0, 1, -15, 1, 15},  {0, 0, -15, -1, 15},  {12, 0, 15, -1, 15},  {12, 1, 15, 1, 15},
        {0, 1, -15, 1, -15}, {0, 0, -15, -1, -15}, {12, 0, -15, -1, 15}, {12, 1, -15, 1, 15},
        {0, 1, 15, 1, -15},  {0, 0, 15, -1, -15},  {12, 0, 15, -1, 15},  {12, 1, 15, 1, 15},
    };
    static const Vertex kFloorVertices[] = {
        {0, 16, -15, -1, -15}, {0, 0, -15, -1, 15}, {16, 0, 15, -1, 15}, {16, 16, 15, -1, -15}};

    DrawQuads(g_Texture[kWall], kWallVertices);
    DrawQuads(g_Texture[kFloor], kFloorVertices);
}

// One GL_QUADS primitive from a table of texture coordinates and positions.
template <std::size_t count>
void DrawQuads(GLuint texture, const Vertex (&vertices)[count]) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    for (const Vertex& v : vertices) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

// Covers the overlay space; y grows downward there, so the image's first
// row (t = 0) lies along the bottom of the screen.
void DrawScreenQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(0, 0);
    glVertex2f(0, kOverlayHeight);
    glTexCoord2f(1, 0);
    glVertex2f(kOverlayWidth, kOverlayHeight);
    glTexCoord2f(1, 1);
    glVertex2f(kOverlayWidth, 0);
    glEnd();
}

// Saves the perspective projection and switches to a 2-D one; each call is
// paired with PerspectiveMode, which restores it.
void OrthoMode(int left, int top, int right, int bottom) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void PerspectiveMode() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace
