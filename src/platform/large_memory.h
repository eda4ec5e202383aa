#pragma once

#include <cstddef>

namespace krb::largememory {

// Memory for large arrays (the column values of big tables) straight from the system:
// zero pages that cost nothing until written. Where the system has huge pages (Linux) the
// array starts on one, so the writes that fill it can take them.

// Zeroed memory for bytes bytes; nullptr when the system has none to give.
void* allocate(size_t bytes);
// Gives back what allocate(bytes) gave, with the same bytes.
void release(void* memory, size_t bytes);
// The first bytes of memory (from allocate) are about to be filled: asks for huge pages
// behind them, where the system has them and the part is large enough to take one.
void expectFill(const void* memory, size_t bytes);

}  // namespace krb::largememory
