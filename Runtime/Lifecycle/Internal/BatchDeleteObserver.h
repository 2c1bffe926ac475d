#pragma once

#include <cstdint>

// Sees every committed delete batch (its capacity and filled count) on the main
// thread; for diagnostics and tests. Null removes it.
using DeleteBatchObserver = void (*)(uint32_t capacity, uint32_t count);
void SetDeleteBatchObserver(DeleteBatchObserver observer);
