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

// AVX2 byte shuffles reorder each 16-byte half of a register independently.
// The processor is asked at run time, so the build needs no machine flags.

// The shuffle control that fills 16-byte vector `to` of a run of pixels from
// vector `from`: each lane names its source lane, or 0x80 (zero) when the
// source lies in another vector. The same control serves both halves.
__attribute__((target("avx2"))) __m256i laneMask(int to, int from, int bytesPerPixel) {
    alignas(16) unsigned char lanes[16];
    for (int lane = 0; lane < 16; ++lane) {
        const int target = to * 16 + lane;
        const int inPixel = target % bytesPerPixel;
        const int source = inPixel == 0 ? target + 2 : inPixel == 2 ? target - 2 : target;
        lanes[lane] = source / 16 == from ? static_cast<unsigned char>(source % 16) : 0x80;
    }
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes)));
}

// Four whole pixels in every 16 bytes: one shuffle per 32 bytes.
__attribute__((target("avx2"))) std::size_t swapRgba(unsigned char* data, std::size_t size) {
    const __m256i mask = laneMask(0, 0, 4);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(data + i);
        _mm256_storeu_si256(at, _mm256_shuffle_epi8(_mm256_loadu_si256(at), mask));
    }
    return i;
}

// 16 RGB pixels fill 48 bytes, three vectors a, b, c; a pixel that straddles
// two vectors takes its swapped byte from the neighbour, hence the pairs of
// shuffles. The low halves of the registers carry one 48-byte run, the high
// halves the next, so both halves need the same controls.
__attribute__((target("avx2"))) std::size_t swapRgb(unsigned char* data, std::size_t size) {
    const __m256i aFromA = laneMask(0, 0, 3), aFromB = laneMask(0, 1, 3);
    const __m256i bFromA = laneMask(1, 0, 3), bFromB = laneMask(1, 1, 3),
                  bFromC = laneMask(1, 2, 3);
    const __m256i cFromB = laneMask(2, 1, 3), cFromC = laneMask(2, 2, 3);
    std::size_t i = 0;
    for (; i + 96 <= size; i += 96) {
        auto* low = reinterpret_cast<__m128i*>(data + i);
        auto* high = reinterpret_cast<__m128i*>(data + i + 48);
        const __m256i a = _mm256_loadu2_m128i(high, low);
        const __m256i b = _mm256_loadu2_m128i(high + 1, low + 1);
        const __m256i c = _mm256_loadu2_m128i(high + 2, low + 2);
        const __m256i outA =
            _mm256_or_si256(_mm256_shuffle_epi8(a, aFromA), _mm256_shuffle_epi8(b, aFromB));
        const __m256i outB = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(a, bFromA), _mm256_shuffle_epi8(b, bFromB)),
            _mm256_shuffle_epi8(c, bFromC));
        const __m256i outC =
            _mm256_or_si256(_mm256_shuffle_epi8(b, cFromB), _mm256_shuffle_epi8(c, cFromC));
        _mm256_storeu2_m128i(high, low, outA);
        _mm256_storeu2_m128i(high + 1, low + 1, outB);
        _mm256_storeu2_m128i(high + 2, low + 2, outC);
    }
    return i;
}

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

}  // namespace
#endif

void swapRedBlue(unsigned char* data, std::size_t size, int bytesPerPixel) {
    std::size_t done = 0;
#ifdef HAVE_X86_SHUFFLE
    if (hasAvx2()) {
        done = bytesPerPixel == 4   ? swapRgba(data, size)
               : bytesPerPixel == 3 ? swapRgb(data, size)
                                    : 0;
    }
#endif
    // Whole blocks end on a pixel boundary, so the tail starts on one too.
    swapRedBlueReference(data + done, size - done, bytesPerPixel);
}
