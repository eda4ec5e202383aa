#pragma once

#include "platform/large_memory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace krb {

// Memory for the value arrays of a column.
//
// Large arrays come straight from the system (largememory: aligned to huge pages where
// there are any): their pages are zero and cost nothing until written, and a column that
// is null in every row of a loaded file never takes memory at all (see assignZeros). Small
// arrays come from calloc, zeroed as well.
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
        void* p = largememory::allocate(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kMapped)
            std::free(p);
        else
            largememory::release(p, bytes);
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
