/*
 * Sorts device calls into those open to every thread and those reserved for the owning thread, and
 * reports a call that breaks the rule.
 */
#include "Runtime/GfxDevice/ThreadCheckedGfxDevice.h"

#include <cstdio>

#include "Runtime/Logging/Assert.h"

bool IsGfxDeviceCallFromAnyThread(GfxDeviceCall call)
{
    switch (call)
    {
    case GfxDeviceCall::IsValidState:
    case GfxDeviceCall::CreateDynamicVBO:
    case GfxDeviceCall::GetVertexDeclaration:
    case GfxDeviceCall::GetDeviceKeyValue:
    case GfxDeviceCall::CalculateDeviceProjectionMatrix:
    case GfxDeviceCall::AcquireThreadOwnership:
    // An atomic counter: textures are made on the loading thread too.
    case GfxDeviceCall::CreateTextureID:
        return true;
    // A call newly added to the list is owner-only until it is named above.
    default:
        return false;
    }
}

void FailGfxDeviceThreadCheck(GfxDeviceCall call)
{
    // A message longer than 159 characters is cut off, still with its terminator.
    char message[160];
    std::snprintf(message, sizeof(message), "GfxDevice::%s called on a thread that does not own the device", GetGfxDeviceCallName(call));
    AssertDetail::Fail("the device's owning thread", message, __FILE__, __LINE__);
}
