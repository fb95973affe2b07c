// The program's operator new and delete: plain malloc/free plus a count of
// allocations, which the debug overlay shows per frame. The count is one
// process-wide atomic because operator new itself is process-wide.
#include "engine/alloc/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// A function-local static, so the count is usable even when static constructors in other files
// allocate before main. Nothing here may itself call operator new, or counting would recurse.
std::atomic<uint64_t>& counter() {
    static std::atomic<uint64_t> n{0};
    return n;
}

// Counts the attempt before malloc runs, so a failed one counts too. A size of 0 becomes 1,
// because malloc(0) may return null and orThrow would take that for failure.
void* allocate(std::size_t size) {
    counter().fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    counter().fetch_add(1, std::memory_order_relaxed);
    // Size 20 with alignment 16 becomes (20 + 15) / 16 * 16 = 32; size 0 is taken as 1 and becomes
    // 16.
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = ((size ? size : 1) + a - 1) / a * a;
    return std::aligned_alloc(a, rounded);
}

// Used by the throwing forms only; the nothrow forms pass the null on to their caller.
void* orThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace eng {
// A running total that deletes never lower, so callers subtract two readings to measure a span.
uint64_t allocationCount() {
    return counter().load(std::memory_order_relaxed);
}
}  // namespace eng

void* operator new(std::size_t n) {
    return orThrow(allocate(n));
}
void* operator new[](std::size_t n) {
    return orThrow(allocate(n));
}
// Must not go through orThrow: an exception leaving a noexcept function ends the program.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return orThrow(allocateAligned(n, a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return orThrow(allocateAligned(n, a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocateAligned(n, a);
}

// Every delete form ends in free, which accepts null and memory from both malloc and
// aligned_alloc. A change of allocator above has to change all of them.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
