/*
 * Forwards each allocation to glibc's own __libc_ entry point and keeps a running total of the
 * usable sizes of live blocks. A block is added once glibc has handed it out and subtracted before
 * it goes back; each addition may raise the high-water mark. Both totals are atomic because
 * threads allocate concurrently.
 */
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<std::size_t> current{0};
std::atomic<std::size_t> highWater{0};

void* counted(void* block) {
    if (block != nullptr) {
        const std::size_t now = current += malloc_usable_size(block);
        std::size_t seen = highWater.load();
        // A failed exchange reloads seen, so the loop ends once another thread has stored a higher
        // mark: with now 300 and seen 200, a rival's 350 stops it.
        while (now > seen && !highWater.compare_exchange_weak(seen, now)) {
        }
    }
    return block;
}

void uncount(void* block) {
    if (block != nullptr) {
        current -= malloc_usable_size(block);
    }
}

}  // namespace

namespace heap {

std::size_t inUse() {
    return current.load();
}
void resetPeak() {
    highWater = current.load();
}
std::size_t peak() {
    return highWater.load();
}

}  // namespace heap

extern "C" {

void* malloc(std::size_t size) noexcept {
    return counted(__libc_malloc(size));
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    return counted(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size) noexcept {
    // Must come first: the size can be read only while the block is still valid, and realloc may
    // release it.
    uncount(block);
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr && size != 0) {
        counted(block);  // the old block is still ours
        return nullptr;
    }
    return counted(moved);
}

void free(void* block) noexcept {
    uncount(block);
    __libc_free(block);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    return counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
    void* aligned = memalign(alignment, size);
    if (aligned == nullptr) {
        return 12;  // ENOMEM
    }
    *block = aligned;
    return 0;
}

}  // extern "C"
