// TGA stores pixels as B, G, R (, A); GL wants R, G, B (, A).
#pragma once

#include <cstddef>

// Exchanges the first and third byte of every pixel in place; size is a
// whole number of pixels. Picks the fastest routine the processor offers.
void swapRedBlue(unsigned char* data, std::size_t size, int bytesPerPixel);

// The plain byte-by-byte exchange: the reference the fast routine must match.
void swapRedBlueReference(unsigned char* data, std::size_t size, int bytesPerPixel);
