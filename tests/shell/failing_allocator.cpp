/*
 * Routes the program's operator new and delete through Allocate and Release, which keep a running
 * total of the memory held. Before taking memory, Allocate asks three independent triggers, a
 * countdown, a byte limit and an alignment threshold, and throws std::bad_alloc when one fires. A
 * test arms a trigger, runs the code under test and then calls EndAllocationFailure, which
 * switches all three off and tells whether one fired. The state is in atomics, since allocations
 * may come from several threads.
 */
#include "tests/shell/failing_allocator.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The allocations to pass before the failing one; below zero: none is armed.
std::atomic<int64_t> g_allocationsLeft{-1};
std::atomic<bool> g_failed{false};
// The memory held through the allocation functions, and the most it may hold (below zero: no
// limit).
std::atomic<int64_t> g_heldBytes{0};
std::atomic<int64_t> g_heldLimit{-1};
// Allocations aligned to this or more fail (0: none).
std::atomic<std::size_t> g_failedAlignment{0};

// Reaching the limit exactly is still allowed: with 1000 bytes held and a limit of 1100, a request
// for 100 passes and one for 101 fails.
bool OverLimit(std::size_t size) {
    const int64_t limit = g_heldLimit.load();
    if (limit < 0 || g_heldBytes.load() + static_cast<int64_t>(size) <= limit) {
        return false;
    }
    g_failed.store(true);
    return true;
}

void Release(void* memory) {
    if (memory != nullptr) {
        // The usable size must be read before the free. Allocate adds the same figure, so the
        // total balances even where delete is not told a size.
        g_heldBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(memory)));
        std::free(memory);
    }
}

bool ShouldFail() {
    int64_t left = g_allocationsLeft.load();
    // A failed exchange reloads left, and a successful one leaves the old value in it. From 2, two
    // allocations pass, and the third sees 0, stores -1 and fails, which also disarms the
    // countdown.
    while (left >= 0 && !g_allocationsLeft.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 0) {
        return false;
    }
    g_failed.store(true);
    return true;
}

bool AlignmentFails(std::size_t alignment) {
    const std::size_t failed = g_failedAlignment.load();
    if (failed == 0 || alignment < failed) {
        return false;
    }
    g_failed.store(true);
    return true;
}

void* Allocate(std::size_t size, std::size_t alignment) {
    if (ShouldFail() || OverLimit(size) || AlignmentFails(alignment)) {
        throw std::bad_alloc();
    }
    // operator new must return a non-null pointer even for size 0, whereas malloc(0) may return
    // null, which would look like exhausted memory here.
    const std::size_t bytes = size == 0 ? 1 : size;
    // Plain new passes alignment 0 and so takes malloc. aligned_alloc gets a size rounded up to a
    // multiple of the alignment: 100 bytes at 64 become 128.
    void* memory =
        alignment <= alignof(std::max_align_t)
            ? std::malloc(bytes)
            : std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    g_heldBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(memory)));
    return memory;
}

void* AllocateNoThrow(std::size_t size, std::size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace test_support {

void FailAllocationAfter(int64_t count) {
    g_failed.store(false);
    // A negative count would mean disarmed, so it is raised to 0 and the next allocation fails.
    g_allocationsLeft.store(count < 0 ? 0 : count);
}

void LimitAllocations(int64_t bytes) {
    g_failed.store(false);
    g_heldLimit.store(g_heldBytes.load() + std::max<int64_t>(bytes, 0));
}

void FailAlignedAllocations(std::size_t alignment) {
    g_failed.store(false);
    g_failedAlignment.store(alignment);
}

bool EndAllocationFailure() {
    g_allocationsLeft.store(-1);
    g_heldLimit.store(-1);
    g_failedAlignment.store(0);
    // Reads and clears the flag in one step, so a second call returns false unless a trigger has
    // fired again.
    return g_failed.exchange(false);
}

} // namespace test_support

void* operator new(std::size_t size) {
    return Allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(size, static_cast<std::size_t>(alignment));
}

// free accepts blocks from both malloc and aligned_alloc, so the delete forms can ignore the size
// and alignment they are given.
void operator delete(void* memory) noexcept {
    Release(memory);
}
void operator delete[](void* memory) noexcept {
    Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    Release(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    Release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    Release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    Release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    Release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    Release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    Release(memory);
}
