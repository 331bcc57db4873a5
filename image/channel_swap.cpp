#include "channel_swap.h"

#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define HAVE_X86_SHUFFLE 1
#endif

void swapRedBlueReference(unsigned char* data, std::size_t size, int bytesPerPixel) {
    const auto step = static_cast<std::size_t>(bytesPerPixel);
    for (std::size_t i = 0; i + 2 < size; i += step) {
        std::swap(data[i], data[i + 2]);
    }
}

#ifdef HAVE_X86_SHUFFLE
namespace {

// Byte shuffles (SSSE3) reorder 16 bytes at once. The processor is asked at
// run time, so the build needs no machine-specific flags.

// For output vector `to` of a block of `vectors` x 16 bytes: which lane of
// input vector `from` lands in each lane, or 0x80 (zero) if none does.
__attribute__((target("ssse3"))) __m128i laneMask(int to, int from, int bytesPerPixel) {
    alignas(16) unsigned char lanes[16];
    for (int lane = 0; lane < 16; ++lane) {
        const int target = to * 16 + lane;
        const int inPixel = target % bytesPerPixel;
        const int source = inPixel == 0 ? target + 2 : inPixel == 2 ? target - 2 : target;
        lanes[lane] = source / 16 == from ? static_cast<unsigned char>(source % 16) : 0x80;
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
}

__attribute__((target("ssse3"))) std::size_t swapRgba(unsigned char* data, std::size_t size) {
    const __m128i mask = laneMask(0, 0, 4);
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(data + i);
        _mm_storeu_si128(at, _mm_shuffle_epi8(_mm_loadu_si128(at), mask));
    }
    return i;
}

// 16 RGB pixels fill three vectors exactly; a pixel that straddles two
// vectors takes its swapped byte from the neighbour, hence the pairs of masks.
__attribute__((target("ssse3"))) std::size_t swapRgb(unsigned char* data, std::size_t size) {
    const __m128i aFromA = laneMask(0, 0, 3), aFromB = laneMask(0, 1, 3);
    const __m128i bFromA = laneMask(1, 0, 3), bFromB = laneMask(1, 1, 3),
                  bFromC = laneMask(1, 2, 3);
    const __m128i cFromB = laneMask(2, 1, 3), cFromC = laneMask(2, 2, 3);
    std::size_t i = 0;
    for (; i + 48 <= size; i += 48) {
        auto* at = reinterpret_cast<__m128i*>(data + i);
        const __m128i a = _mm_loadu_si128(at);
        const __m128i b = _mm_loadu_si128(at + 1);
        const __m128i c = _mm_loadu_si128(at + 2);
        _mm_storeu_si128(at,
                         _mm_or_si128(_mm_shuffle_epi8(a, aFromA), _mm_shuffle_epi8(b, aFromB)));
        _mm_storeu_si128(at + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, bFromA),
                                                           _mm_shuffle_epi8(b, bFromB)),
                                              _mm_shuffle_epi8(c, bFromC)));
        _mm_storeu_si128(at + 2,
                         _mm_or_si128(_mm_shuffle_epi8(b, cFromB), _mm_shuffle_epi8(c, cFromC)));
    }
    return i;
}

bool hasSsse3() {
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

}  // namespace
#endif

void swapRedBlue(unsigned char* data, std::size_t size, int bytesPerPixel) {
    std::size_t done = 0;
#ifdef HAVE_X86_SHUFFLE
    if (hasSsse3()) {
        done = bytesPerPixel == 4   ? swapRgba(data, size)
               : bytesPerPixel == 3 ? swapRgb(data, size)
                                    : 0;
    }
#endif
    // Whole blocks end on a pixel boundary, so the tail starts on one too.
    swapRedBlueReference(data + done, size - done, bytesPerPixel);
}
