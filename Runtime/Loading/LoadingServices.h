#pragma once

#include <cstdint>

class Object;

// What the loading thread and the main-thread integration need of the managed
// runtime and of the texture subsystem. The defaults do nothing; the subsystems
// install their own at start-up and tests install recording fakes.
class ILoadingScriptingServices
{
public:
    virtual ~ILoadingScriptingServices() = default;
    // The current managed domain; null without a managed runtime.
    virtual void* GetDomain() { return nullptr; }
    // Attach the calling thread to the domain, and detach it again.
    virtual void AttachThread(void*) {}
    virtual void DetachCurrentThread() {}
};

class ILoadingTextureServices
{
public:
    virtual ~ILoadingTextureServices() = default;
    // Passes the quality level's upload time slice and buffer size on.
    virtual void ApplyUploadQualitySettings() {}
    // True when the upload has moved past the fence.
    virtual bool IsUploadPending(uint64_t /*uploadCommand*/, uint64_t /*fence*/) { return true; }
    // The procedural-texture system: present, busy, and its per-frame work.
    virtual bool HasSubstanceSystem() { return false; }
    virtual bool IsSubstanceSystemBusy() { return false; }
    virtual void UpdateSubstanceSystem(bool /*stopping*/) {}
    // The procedural-texture system's count of loads, one per load operation.
    virtual void CountSubstanceLoad() {}
    // A texture's upload in flight: true with its command and fence.
    virtual bool GetPendingUpload(Object& /*object*/, uint64_t& /*command*/, uint64_t& /*fence*/) { return false; }
};

// Null restores the default.
void SetLoadingScriptingServices(ILoadingScriptingServices* services);
ILoadingScriptingServices& GetLoadingScriptingServices();
void SetLoadingTextureServices(ILoadingTextureServices* services);
ILoadingTextureServices& GetLoadingTextureServices();

// The tick clock of loading-thread timing, the platform's by default; tests set
// their own. The source is called from both threads.
using LoadingTickSource = uint64_t (*)();
void SetLoadingTickSource(LoadingTickSource source);
uint64_t GetLoadingTicks();
// Ticks to nanoseconds through the time base read on first use; 0 when the
// time base's denominator is 0.
uint64_t AbsoluteTicksToNanoseconds(uint64_t ticks);
