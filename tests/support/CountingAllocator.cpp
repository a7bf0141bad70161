/*
 * Puts malloc and its relatives in front of glibc's internal entry points, so that blocks taken
 * pass through Count and blocks given back through Release. While the flag is off both leave the
 * totals alone. A start clears the totals before it raises the flag, and a stop lowers it but
 * keeps them, so the bytes held can still be read afterwards.
 */
#include "CountingAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

#include <malloc.h>

namespace {
// Constant-initialised, because malloc is already called before the program's constructors run.
std::atomic<long> allocations{0};
std::atomic<long long> bytesHeld{0};
std::atomic<bool> counting{false};

// A block taken; null counts as an attempt without bytes.
void* Count(void* p)
{
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
        if (p)
            bytesHeld.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
    return p;
}

// A block about to be given back (or moved by realloc).
void Release(void* p)
{
    if (p && counting.load(std::memory_order_relaxed))
        bytesHeld.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
} // namespace

// glibc's own allocator under the counting one.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size)
{
    return Count(__libc_malloc(size));
}
void* calloc(std::size_t count, std::size_t size)
{
    return Count(__libc_calloc(count, size));
}
void* realloc(void* p, std::size_t size)
{
    // Must come before the call, since the size of the old block cannot be read once it has moved.
    // Growing a block from 100 to 200 usable bytes thus adds 200 - 100 = 100.
    Release(p);
    void* moved = __libc_realloc(p, size);
    // A failed realloc keeps the old block.
    if (!moved && size != 0 && p) {
        // Adds back the bytes subtracted above; the failed attempt still counts as an allocation.
        Count(p);
        return nullptr;
    }
    return Count(moved);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    return Count(__libc_memalign(alignment, size));
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return Count(__libc_memalign(alignment, size));
}
int posix_memalign(void** p, std::size_t alignment, std::size_t size)
{
    *p = Count(__libc_memalign(alignment, size));
    return *p ? 0 : ENOMEM;
}
void free(void* p)
{
    Release(p);
    __libc_free(p);
}
}

namespace tirilo {

void StartCountingAllocations()
{
    allocations.store(0, std::memory_order_relaxed);
    bytesHeld.store(0, std::memory_order_relaxed);
    counting.store(true, std::memory_order_relaxed);
}

long StopCountingAllocations()
{
    counting.store(false, std::memory_order_relaxed);
    return allocations.load(std::memory_order_relaxed);
}

long long CountedBytesHeld()
{
    return bytesHeld.load(std::memory_order_relaxed);
}

} // namespace tirilo
