#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace krb {

// Memory for the value arrays of a column.
//
// Large arrays are mapped straight from the kernel, aligned to huge pages: their pages are
// zero and cost nothing until written, and a column that is null in every row of a loaded
// file never takes memory at all (see assignZeros). Small arrays come from calloc, zeroed
// as well.
//
// New elements are left as the memory holds them unless a value is given: resize(n, 0)
// writes zeros, resize(n) does not, so it is only for elements about to be written (or
// memory known to be fresh, as in assignZeros).
template <typename T>
class ColumnAllocator
{
public:
    using value_type = T;

    ColumnAllocator() = default;
    template <typename U>
    ColumnAllocator(const ColumnAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kMapped) {
            void* p = std::calloc(n ? n : 1, sizeof(T));
            if (!p) throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        // Map a huge page more than asked and give back the parts before the first aligned
        // address and after the end, so exactly [p, p + length) stays mapped.
        const size_t length = mappedLength(bytes);
        void* raw = ::mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto begin = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = (begin + kHuge - 1) & ~(kHuge - 1);
        if (aligned > begin) ::munmap(raw, aligned - begin);
        const uintptr_t tail = aligned + length;
        const uintptr_t end = begin + length + kHuge;
        if (end > tail) ::munmap(reinterpret_cast<void*>(tail), end - tail);
        return reinterpret_cast<T*>(aligned);
    }

    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMapped)
            std::free(p);
        else
            ::munmap(p, mappedLength(bytes));
    }

    // Default-initialised: a plain number is not written.
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const ColumnAllocator&, const ColumnAllocator&) { return true; }

private:
    static constexpr size_t kMapped = size_t(1) << 20;
    static constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    static constexpr size_t kPage = 4096;

    static size_t mappedLength(size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }
};

template <typename T>
using ColumnValues = std::vector<T, ColumnAllocator<T>>;

// Makes v hold n zeros in fresh memory with room for `room` values, without writing them:
// a large array stays untouched zero pages until rows are written.
template <typename T>
void assignZeros(ColumnValues<T>& v, size_t n, size_t room)
{
    ColumnValues<T> fresh;
    fresh.reserve(room > n ? room : n);
    fresh.resize(n);  // fresh memory is zero
    v.swap(fresh);
}

}  // namespace krb
