/*
 * Implements the null device as a few flags plus one counter per operation, and holds the pointer
 * to the current device without owning it. Operations in the call list count themselves first and
 * then set or answer from the flags, so a test can arrange a condition, run a frame and read back
 * what was issued.
 */
#include "Runtime/Player/GfxDevice.h"

namespace
{
GfxDevice* s_Device = nullptr;
} // namespace

bool NullGfxDevice::IsReadyToBeginFrame()
{
    Count(GfxDeviceCall::IsReadyToBeginFrame);
    return m_Ready;
}

void NullGfxDevice::BeginFrame()
{
    Count(GfxDeviceCall::BeginFrame);
    m_InsideFrame = true;
}

void NullGfxDevice::EndFrame()
{
    Count(GfxDeviceCall::EndFrame);
    m_InsideFrame = false;
}

bool NullGfxDevice::IsValidState()
{
    Count(GfxDeviceCall::IsValidState);
    return !m_Lost;
}

bool NullGfxDevice::HandleInvalidState()
{
    Count(GfxDeviceCall::HandleInvalidState);
    // After SetLost(true, true) the first call clears the loss and returns true; after
    // SetLost(true) calls return false until SetLost changes the flags. A device that was not lost
    // gives true.
    if (m_Lost && m_Recoverable)
        m_Lost = false;
    return !m_Lost;
}

void NullGfxDevice::PresentFrameWithFlags(uint32_t)
{
    Count(GfxDeviceCall::PresentFrameWithFlags);
}

void NullGfxDevice::SetInvertProjectionMatrix(bool invert)
{
    Count(GfxDeviceCall::SetInvertProjectionMatrix);
    m_InvertProjection = invert;
}

void NullGfxDevice::ResetFrameStats()
{
    Count(GfxDeviceCall::ResetFrameStats);
}

void NullGfxDevice::Finish()
{
    Count(GfxDeviceCall::Finish);
}

void NullGfxDevice::InvalidateState()
{
    Count(GfxDeviceCall::InvalidateState);
}

void NullGfxDevice::SyncAllGeometryJobs()
{
    Count(GfxDeviceCall::SyncAllGeometryJobs);
}

void NullGfxDevice::DynamicVBOFrameEnd(uint64_t)
{
    Count(GfxDeviceCall::DynamicVBOFrameEnd);
}

bool NullGfxDevice::GetSRGBWrite()
{
    Count(GfxDeviceCall::GetSRGBWrite);
    return m_SRGBWrite;
}

void NullGfxDevice::SetSRGBWrite(bool enabled)
{
    Count(GfxDeviceCall::SetSRGBWrite);
    m_SRGBWrite = enabled;
}

bool NullGfxDevice::EndsDynamicGeometryOnMainThread()
{
    Count(GfxDeviceCall::EndsDynamicGeometryOnMainThread);
    return true;
}

void NullGfxDevice::ResetCallCounts()
{
    // Clears the counters only; the lost, ready and in-frame flags keep their values.
    for (int64_t& count : m_Calls)
        count = 0;
}

void SetGfxDevice(GfxDevice* device)
{
    s_Device = device;
}

GfxDevice* GetGfxDevicePtr()
{
    return s_Device;
}

bool IsGfxDevice()
{
    return s_Device != nullptr;
}

GfxDevice* GetRealGfxDevicePtr()
{
    return s_Device;
}
