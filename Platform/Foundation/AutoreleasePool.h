#pragma once

// Stand-in for the platform's autorelease pool: on the device the objects a call
// makes inside the scope are released at its end. Nothing is autoreleased here,
// so the pool does nothing.
class AutoreleasePool
{
public:
    AutoreleasePool() {}
    // User-provided, as the device's drains the pool: a scope's pool is never "unused".
    ~AutoreleasePool() {}
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
};
