#include "channel_swap.h"

#include <utility>

void swapRedBlueReference(unsigned char* data, std::size_t size, int bytesPerPixel) {
    const auto step = static_cast<std::size_t>(bytesPerPixel);
    for (std::size_t i = 0; i + 2 < size; i += step) {
        std::swap(data[i], data[i + 2]);
    }
}

void swapRedBlue(unsigned char* data, std::size_t size, int bytesPerPixel) {
    swapRedBlueReference(data, size, bytesPerPixel);
}
