#include "platform/large_memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace krb::largememory {

namespace {

constexpr uintptr_t kHuge = uintptr_t(2) << 20;
constexpr size_t kPage = 4096;

size_t mappedLength(size_t bytes)
{
    return (bytes + kPage - 1) & ~(kPage - 1);
}

}  // namespace

void* allocate(size_t bytes)
{
    // Map a huge page more than asked and give back the parts before the first aligned
    // address and after the end, so exactly [p, p + length) stays mapped.
    const size_t length = mappedLength(bytes);
    void* raw =
        ::mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto begin = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (begin + kHuge - 1) & ~(kHuge - 1);
    if (aligned > begin) ::munmap(raw, aligned - begin);
    const uintptr_t tail = aligned + length;
    const uintptr_t end = begin + length + kHuge;
    if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
    return reinterpret_cast<void*>(aligned);
}

void release(void* memory, size_t bytes)
{
    ::munmap(memory, mappedLength(bytes));
}

void expectFill(const void* memory, size_t bytes)
{
    // A million-row column is then touched in a few hundred faults instead of thousands.
    // Only the part aligned to huge pages can take them; where the kernel declines, nothing
    // changes.
#ifdef MADV_HUGEPAGE
    if (bytes < 2 * kHuge) return;
    const auto begin = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (begin + bytes) & ~(kHuge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

}  // namespace krb::largememory
