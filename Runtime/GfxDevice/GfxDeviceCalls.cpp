/*
 * Answers lookups of an operation's name and recorded mark from one constant table, built from the
 * same two lists as the enum so that an enumerator's value is its index.
 */
#include "Runtime/GfxDevice/GfxDeviceCalls.h"

namespace
{
struct GfxDeviceCallInfo
{
    const char* name;
    bool recorded;
};

#define KORVA_GFX_DEVICE_CALL_INFO(name, result, parameters, arguments, kind, recorded) {#name, (recorded) != 0},
const GfxDeviceCallInfo kGfxDeviceCallInfo[] = {KORVA_GFX_DEVICE_CALLS(KORVA_GFX_DEVICE_CALL_INFO)
                                                    KORVA_GFX_THREADABLE_DEVICE_CALLS(KORVA_GFX_DEVICE_CALL_INFO)};
#undef KORVA_GFX_DEVICE_CALL_INFO
static_assert(sizeof(kGfxDeviceCallInfo) / sizeof(kGfxDeviceCallInfo[0]) == static_cast<size_t>(GfxDeviceCall::Count));

// The unsigned cast rejects both ends with one comparison: -1 becomes 4294967295, and Count itself
// fails too.
bool IsListedCall(GfxDeviceCall call)
{
    return static_cast<uint32_t>(call) < static_cast<uint32_t>(GfxDeviceCall::Count);
}
} // namespace

const char* GetGfxDeviceCallName(GfxDeviceCall call)
{
    return IsListedCall(call) ? kGfxDeviceCallInfo[static_cast<int32_t>(call)].name : "";
}

bool IsGfxDeviceCallRecorded(GfxDeviceCall call)
{
    return IsListedCall(call) && kGfxDeviceCallInfo[static_cast<int32_t>(call)].recorded;
}
