/*
 * Ties the time manager to the object model: loading repairs and wakes the wrapped manager, and
 * registration installs the lookup through which GetTimeManager reaches it.
 */
#include "Runtime/TimeManager/TimeManagerObject.h"

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(TimeManagerObject)

namespace
{
TimeManager* FindTimeManagerInTable()
{
    TimeManagerObject* manager = GetManagerOfClass<TimeManagerObject>(TimeManagerObject::kManagerTableIndex);
    // The null test keeps a missing manager null, so GetTimeManager can fall back to the one
    // recorded with SetGlobalTimeManager.
    return manager != nullptr ? &manager->GetTime() : nullptr;
}
} // namespace

TimeManagerObject::TimeManagerObject(MemoryLabel label, ObjectCreationMode mode) : TimeManagerObjectBase(label, mode)
{
}

TimeManagerObject::~TimeManagerObject() = default;

void TimeManagerObject::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    TimeManagerObjectBase::AwakeAfterLoad(mode);
    // Must precede the inner wake-up, which then sees a fixed timestep of at least 0.0001 even if
    // 0 was stored.
    m_Time.CheckConsistency();
    m_Time.AwakeAfterLoad(mode);
}

void RegisterTimeManagerObjectClass()
{
    RegisterObjectTransferFunctions(TimeManagerObject::kClassID, ObjectTransfersOf<TimeManagerObject>::Get());
    SetTimeManagerLookup(&FindTimeManagerInTable);
}

void UnregisterTimeManagerObjectClass()
{
    // From here on GetTimeManager no longer consults the manager table.
    SetTimeManagerLookup(nullptr);
    UnregisterObjectTransferFunctions(TimeManagerObject::kClassID);
}
