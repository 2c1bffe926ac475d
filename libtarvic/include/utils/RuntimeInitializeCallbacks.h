#pragma once

namespace tarvic::utils
{
using RuntimeInitializeCallback = void (*)();

// A static registration object: the generated code defines one with its
// registration function, so the function joins the set before main. The set
// is ordered by the function's address and holds each function once.
struct RegisterRuntimeInitializeCallback
{
    explicit RegisterRuntimeInitializeCallback(RuntimeInitializeCallback callback);
};

// Calls every registered function in set order (runtime start, after the
// metadata allocator and the main thread's record exist). Nothing registered:
// nothing happens.
void ExecuteRuntimeInitializeCallbacks();
} // namespace tarvic::utils
