// Small painting toolkit: colour arithmetic, soft edges and tileable noise.
#pragma once

#include "picture.h"

struct Colour {
    float r = 0, g = 0, b = 0;
};

Colour mix(Colour a, Colour b, float t);
Colour scale(Colour c, float k);
Rgba toRgba(Colour c);
Colour fromRgba(Rgba c);

float clamp01(float v);
float smoothstep(float edge0, float edge1, float v);

// Blends colour over the texel with the given coverage (0 to 1).
void blend(Picture& picture, int x, int y, Colour colour, float coverage);

// Integer hash to [0, 1), for per-brick and per-plank variation.
float hash01(int x, int y, int seed);

// Value noise over a texture's unit square (u, v from 0 to 1) with a lattice of
// cellsX by cellsY cells that wraps at the edges, so the texture tiles without seams.
float tileableNoise(float u, float v, int cellsX, int cellsY, int seed);

// Octaves of tileableNoise, each with twice the cells and half the weight.
float tileableFractal(float u, float v, int cellsX, int cellsY, int octaves, int seed);
