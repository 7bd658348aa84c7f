/*
 * Replaces the global operator new and delete so that the malloc_usable_size of each block is
 * added to or taken from a running total, whose high-water mark peak() reports relative to the
 * last resetPeak().
 */
#include "HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> most{0};
std::atomic<std::size_t> base{0};

void* take(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p) throw std::bad_alloc();
    const std::size_t now = held.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t seen = most.load();
    // A failed exchange reloads seen, so the loop ends once this total is stored or another thread
    // has stored one at least as large.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    return p;
}

void give(void* p) noexcept {
    if (!p) return;
    held.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return take(size); }
void* operator new[](std::size_t size) { return take(size); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }

namespace orvane::bench::heap {

void resetPeak() {
    base.store(held.load());
    most.store(base.load());
}
std::size_t peak() { return most.load() - base.load(); }

}  // namespace orvane::bench::heap
