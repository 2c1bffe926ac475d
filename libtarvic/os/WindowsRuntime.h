#pragma once

#include <cstdint>

namespace tarvic::os
{
// The Windows Runtime interface that this platform does not have: every
// operation reports 0x80131539 (platform not supported).
class WindowsRuntime
{
public:
    static constexpr int32_t kPlatformNotSupported = static_cast<int32_t>(0x80131539u);

    // Raises the managed exception of an error code; the runtime core installs
    // it at start-up.
    using RaiseHook = void (*)(int32_t hresult);
    static void SetRaiseHook(RaiseHook hook);

    // Clears the out pointer.
    static int32_t CreateFreeThreadedMarshaler(void* outer, void** marshal);
    static int32_t CreateHString(const char16_t* text, uint32_t length, void** hstring);
    // Refuses a Windows Runtime object when a native object is wrapped: raises
    // the managed exception of the code (logs an error while no raise hook is
    // installed).
    static void RefuseRuntimeObject();
};

// Layer start and stop; nothing to do on this platform.
void Initialize();
void Uninitialize();
} // namespace tarvic::os
