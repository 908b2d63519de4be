#include "AllocCounter.hpp"

#include <cstdlib>
#include <new>

namespace ot::test {
std::atomic<long> allocations{0};
std::atomic<bool> countingAllocations{false};
}  // namespace ot::test

void* operator new(std::size_t n) {
    if (ot::test::countingAllocations.load(std::memory_order_relaxed))
        ot::test::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The no-throw forms too: a library (the GL driver's compiler) that allocates with them and
// frees with the plain delete must find both ends here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (ot::test::countingAllocations.load(std::memory_order_relaxed))
        ot::test::allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
