// The masking program: a textured room seen from a movable eye, with a
// crosshair laid over it by a multiply pass (mask) and an add pass (colour).
#pragma once

#include "opengl.h"

// Texture slots of g_Texture.
enum TextureSlot { kWall = 0, kFloor = 1, kCrosshairMask = 2, kCrosshair = 3, kTextureCount = 4 };

extern GLuint g_Texture[kTextureCount];
extern float g_zoom;     // eye position along z, 0 to 13
extern float g_rotateY;  // the room's turn about its vertical axis, in degrees
extern bool g_bNightVision;

// Loads the image and stores a new mipmapped texture's name in table[slot];
// an image that will not load ends the program.
void CreateTexture(GLuint* table, const char* fileName, int slot);

void display();
