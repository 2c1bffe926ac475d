#pragma once

#include <cstdint>

// The graphics device as the frame steps, start-up and shutdown use it. The
// graphics subsystem implements it behind this interface; until a real back end
// is installed the platform layer creates the null device below, so the whole
// frame runs headless. Main thread only (a threaded device records behind the
// same interface).

// Every operation the engine core issues on the device, once: the interface,
// the null device's call counters and the tests' expectations expand this list.
#define KORVA_GFX_DEVICE_CALLS(X)                                                                                                          \
    X(IsReadyToBeginFrame)                                                                                                                 \
    X(BeginFrame)                                                                                                                          \
    X(EndFrame)                                                                                                                            \
    X(IsValidState)                                                                                                                        \
    X(HandleInvalidState)                                                                                                                  \
    X(PresentFrameWithFlags)                                                                                                               \
    X(SetInvertProjectionMatrix)                                                                                                           \
    X(ResetFrameStats)                                                                                                                     \
    X(Finish)                                                                                                                              \
    X(InvalidateState)                                                                                                                     \
    X(SyncAllGeometryJobs)                                                                                                                 \
    X(DynamicVBOFrameEnd)                                                                                                                  \
    X(GetSRGBWrite)                                                                                                                        \
    X(SetSRGBWrite)                                                                                                                        \
    X(EndsDynamicGeometryOnMainThread)

enum class GfxDeviceCall : int32_t
{
#define KORVA_GFX_DEVICE_CALL_ENUMERATOR(name) name,
    KORVA_GFX_DEVICE_CALLS(KORVA_GFX_DEVICE_CALL_ENUMERATOR)
#undef KORVA_GFX_DEVICE_CALL_ENUMERATOR
        Count
};

// Renderer types of the back ends; the null device has a type of its own.
constexpr int32_t kGfxRendererOpenGLES2 = 8;
constexpr int32_t kGfxRendererOpenGLES3 = 11;
constexpr int32_t kGfxRendererMetal = 16;
constexpr int32_t kGfxRendererOpenGLES31 = 17;
constexpr int32_t kGfxRendererNull = 4;

class GfxDevice
{
public:
    virtual ~GfxDevice() = default;

    virtual int32_t GetRenderer() const = 0;
    virtual bool IsReadyToBeginFrame() = 0;
    // Sets the in-frame flag.
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    bool IsInsideFrame() const { return m_InsideFrame; }
    virtual bool IsValidState() = 0;
    // Tries to recover a lost device; true when it is usable again.
    virtual bool HandleInvalidState() = 0;
    virtual void PresentFrameWithFlags(uint32_t flags) = 0;
    virtual void SetInvertProjectionMatrix(bool invert) = 0;
    virtual void ResetFrameStats() = 0;
    // Waits until the graphics processor has finished all work.
    virtual void Finish() = 0;
    virtual void InvalidateState() = 0;
    virtual void SyncAllGeometryJobs() = 0;
    // The device's housekeeping of one dynamic-geometry frame.
    virtual void DynamicVBOFrameEnd(uint64_t frameValue) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetSRGBWrite(bool enabled) = 0;
    // True on the direct devices.
    virtual bool EndsDynamicGeometryOnMainThread() = 0;

protected:
    bool m_InsideFrame = false;
};

// A device that draws nothing and counts every call, ready and valid unless a
// test or a flag says otherwise. A lost device stays lost until it is told it
// may recover.
class NullGfxDevice : public GfxDevice
{
public:
    int32_t GetRenderer() const override { return m_Renderer; }
    bool IsReadyToBeginFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void PresentFrameWithFlags(uint32_t flags) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void ResetFrameStats() override;
    void Finish() override;
    void InvalidateState() override;
    void SyncAllGeometryJobs() override;
    void DynamicVBOFrameEnd(uint64_t frameValue) override;
    bool GetSRGBWrite() override;
    void SetSRGBWrite(bool enabled) override;
    bool EndsDynamicGeometryOnMainThread() override;

    // Lost: IsValidState is false; recoverable: HandleInvalidState brings it back.
    void SetLost(bool lost, bool recoverable = false)
    {
        m_Lost = lost;
        m_Recoverable = recoverable;
    }
    void SetReadyToBeginFrame(bool ready) { m_Ready = ready; }
    // The type the device reports, so tests can stand in for a back end.
    void SetRenderer(int32_t renderer) { m_Renderer = renderer; }

    int64_t GetCallCount(GfxDeviceCall call) const { return m_Calls[static_cast<int32_t>(call)]; }
    int64_t GetPresentCount() const { return GetCallCount(GfxDeviceCall::PresentFrameWithFlags); }
    bool GetInvertProjectionMatrix() const { return m_InvertProjection; }
    void ResetCallCounts();

private:
    void Count(GfxDeviceCall call) { ++m_Calls[static_cast<int32_t>(call)]; }

    int64_t m_Calls[static_cast<int32_t>(GfxDeviceCall::Count)] = {};
    int32_t m_Renderer = kGfxRendererNull;
    bool m_Lost = false;
    bool m_Recoverable = false;
    bool m_Ready = true;
    bool m_SRGBWrite = false;
    bool m_InvertProjection = false;
};

// The main-thread device, installed by the platform layer when it creates the
// device and removed (null) when it destroys it; the caller keeps ownership.
void SetGfxDevice(GfxDevice* device);
// Null while no device exists.
GfxDevice* GetGfxDevicePtr();
bool IsGfxDevice();
// The device that executes commands: the main-thread one while none runs threaded.
GfxDevice* GetRealGfxDevicePtr();
