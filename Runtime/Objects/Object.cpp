#include "Runtime/Objects/Object.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Allocator/LabelledHashAllocator.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// Robert Jenkins' 32-bit integer mix.
struct InstanceIDHash
{
    size_t operator()(InstanceID instanceID) const
    {
        uint32_t a = static_cast<uint32_t>(instanceID);
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        a = (a ^ 0xb55a4f09) ^ (a >> 16);
        return a;
    }
};

using InstanceIDMap = google::dense_hash_map<InstanceID, Object*, InstanceIDHash, std::equal_to<InstanceID>,
                                             LabelledHashAllocator<std::pair<const InstanceID, Object*>, MemLabel::STL>>;

constexpr size_t kExpectedObjectCount = 0x20000;

// Guards every insertion into and erasure from the map, identifier allocation and
// the destruction of objects. The main thread reads the map without it. Its place
// in the lock order: Runtime/Threads/LockRanks.inc.
OrderedMutex s_ObjectCreationLock(LockRank::kObjectCreation);
InstanceIDMap* s_IDToObject = nullptr;
// Decremented by 2 before each use: the first run-time identifier is -12.
InstanceID s_LastRunTimeInstanceID = -10;
int32_t s_ImmediateDestructionBits = 0;

void CreateObjectModel(void*)
{
    CreateClassRegistry();
    if (s_IDToObject == nullptr)
    {
        s_IDToObject = KORVA_NEW(InstanceIDMap, MemLabel::BaseObject, kExpectedObjectCount);
        s_IDToObject->set_empty_key(-1);
        s_IDToObject->set_deleted_key(-2);
    }

    ClassRegistration object;
    object.record.className = "Object";
    object.record.classID = ClassID::kObject;
    object.record.size = static_cast<int32_t>(sizeof(Object));
    object.record.isAbstract = true;
    object.staticRecord = &Object::s_ClassRecord;
    GetClassRegistry()->RegisterClass(object);
}

void DestroyObjectModel(void*)
{
    KORVA_DELETE(s_IDToObject, MemLabel::BaseObject);
    s_IDToObject = nullptr;
    DestroyClassRegistry();
}

InitCleanupRegistration s_ObjectModelRegistration(&CreateObjectModel, &DestroyObjectModel);
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(Object)

Object::Object(MemoryLabel label, ObjectCreationMode)
    : m_InstanceID(0), m_Bits((kUnregisteredTypeIndex << kTypeIndexShift) | (static_cast<uint32_t>(label) & kLabelMask)),
      m_EventIndex(nullptr), m_ScriptingGCHandle(kNoScriptingGCHandle), m_CachedScriptingObject(nullptr)
{
}

Object::~Object()
{
}

size_t GetOffsetOfInstanceIDInObject()
{
    // The managed side reads identifiers straight from native objects.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(Object, m_InstanceID) == 8, "the instance identifier follows the virtual-table pointer");
    static_assert(sizeof(Object) == 40, "the object header is 40 bytes");
    return offsetof(Object, m_InstanceID);
#pragma GCC diagnostic pop
}

void Object::SetHideFlags(uint32_t flags)
{
    m_Bits = (m_Bits & ~(kHideFlagsMask << kHideFlagsShift)) | ((flags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetCachedScriptingObject(ScriptingObject* wrapper)
{
    // A previous binding is released first: its handle would otherwise keep the
    // old wrapper alive for ever.
    if (m_CachedScriptingObject != nullptr && m_CachedScriptingObject != wrapper)
        ReleaseScriptingObject();
    if (wrapper == nullptr || wrapper == m_CachedScriptingObject)
        return;
    m_ScriptingGCHandle = GetScriptingBridge().GCHandleNew(wrapper);
    m_CachedScriptingObject = wrapper;
}

void Object::ReleaseScriptingObject()
{
    ScriptingBridge& bridge = GetScriptingBridge();
    bridge.SetCachedPtrInScriptingWrapper(m_CachedScriptingObject, nullptr);
    bridge.GCHandleFree(m_ScriptingGCHandle);
    m_ScriptingGCHandle = kNoScriptingGCHandle;
    m_CachedScriptingObject = nullptr;
}

const char* Object::GetClassName() const
{
    const ClassRegistry* registry = GetClassRegistry();
    const ClassRecord* record = registry != nullptr ? registry->GetClassAtRuntimeTypeIndex(GetRuntimeTypeIndex()) : nullptr;
    return record != nullptr ? record->className : "";
}

void Object::SetRuntimeTypeIndexFromClass()
{
    const int32_t index = GetClassRecord().runtimeTypeIndex;
    // An unnumbered class keeps the all-ones index, which no class range covers.
    const uint32_t packed =
        index >= 0 && index < static_cast<int32_t>(kUnregisteredTypeIndex) ? static_cast<uint32_t>(index) : kUnregisteredTypeIndex;
    m_Bits = (m_Bits & ~(kUnregisteredTypeIndex << kTypeIndexShift)) | (packed << kTypeIndexShift);
}

Object* Object::AllocateAndAssignInstanceID(Object* object)
{
    OrderedMutex::AutoLock lock(s_ObjectCreationLock);
    object->m_InstanceID = NextInstanceID();
    object->SetRuntimeTypeIndexFromClass();
    RegisterInstanceID(object);
    return object;
}

void Object::RegisterInstanceID(Object* object)
{
    if (s_IDToObject == nullptr)
    {
        ErrorString("An object was registered before the object model started; it cannot be found by its instance identifier.");
        return;
    }
    s_IDToObject->insert(std::make_pair(object->m_InstanceID, object));
}

void Object::RegisterInstanceIDLocked(Object* object)
{
    OrderedMutex::AutoLock lock(s_ObjectCreationLock);
    RegisterInstanceID(object);
}

void Object::SetTypeIndexAndRegister(Object* object)
{
    object->SetRuntimeTypeIndexFromClass();
    RegisterInstanceID(object);
}

void Object::PrepareForDestroy(Object* object)
{
    if (object->m_EventIndex != nullptr)
    {
        EventManager::InvokeObjectEvents(*object, kWillDestroyEvent);
        EventManager::ClearObjectEvents(*object);
    }
    if (s_IDToObject != nullptr)
        s_IDToObject->erase(object->m_InstanceID);
    object->CleanupBeforeDestroy();
    object->m_InstanceID = 0;
    if (object->m_CachedScriptingObject != nullptr)
        object->SetCachedScriptingObject(nullptr);
}

Object* Object::IDToPointer(InstanceID instanceID)
{
    if (s_IDToObject == nullptr)
        return nullptr;
    InstanceIDMap::const_iterator found = s_IDToObject->find(instanceID);
    return found != s_IDToObject->end() ? found->second : nullptr;
}

namespace
{
template <class Visit> void ForEachObjectOfType(const ClassRecord& parent, Visit visit)
{
    if (s_IDToObject == nullptr)
        return;
    for (const auto& entry : *s_IDToObject)
    {
        if (entry.second != nullptr && entry.second->IsDerivedFrom(parent))
            visit(entry.second);
    }
}
} // namespace

void Object::FindInstanceIDsOfType(const ClassRecord& parent, dynamic_array<InstanceID>& out, bool sort)
{
    const size_t first = out.size();
    ForEachObjectOfType(parent, [&](Object* object) { out.push_back(object->m_InstanceID); });
    if (sort)
        std::sort(out.begin() + first, out.end());
}

void Object::FindObjectsOfType(const ClassRecord& parent, dynamic_array<Object*>& out, bool sort)
{
    const size_t first = out.size();
    ForEachObjectOfType(parent, [&](Object* object) { out.push_back(object); });
    if (sort)
        std::sort(out.begin() + first, out.end(), [](const Object* a, const Object* b) { return a->m_InstanceID < b->m_InstanceID; });
}

size_t Object::GetLoadedObjectCount()
{
    return s_IDToObject != nullptr ? s_IDToObject->size() : 0;
}

Object* CreateObjectFromClassRecord(const ClassRecord* record, InstanceID instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    if (record == nullptr || record->factory == nullptr)
        return nullptr;

    // A factory that ran out of memory has already been reported; there is
    // nothing to register.
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        object->SetRuntimeTypeIndexFromClass();
        if (mode == kCreateObjectDefault)
            Object::RegisterInstanceIDLocked(object);
        else if (mode == kCreateObjectLockHeld)
            Object::RegisterInstanceID(object);
        return object;
    }

    if (mode == kCreateObjectLockHeld)
    {
        object->m_InstanceID = NextInstanceID();
        Object::SetTypeIndexAndRegister(object);
        return object;
    }
    return Object::AllocateAndAssignInstanceID(object);
}

InstanceID NextInstanceID()
{
    s_LastRunTimeInstanceID -= 2;
    return s_LastRunTimeInstanceID;
}

void LockObjectCreation()
{
    s_ObjectCreationLock.Lock();
}

void UnlockObjectCreation()
{
    s_ObjectCreationLock.Unlock();
}

void SetIsPersistent(Object* object, bool persistent)
{
    if (persistent)
        object->m_Bits |= Object::kPersistentBit;
    else
        object->m_Bits &= ~Object::kPersistentBit;
}

Object* DereferenceInstanceID(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return LoadPersistentObject(instanceID);
}

Object* LoadPersistentObject(InstanceID instanceID)
{
    if (instanceID <= 0)
        return nullptr;
    return GetIPersistentManager().ReadObjectForPPtr(instanceID);
}

Object* InstanceIDToObject(InstanceID instanceID, bool threaded)
{
    if (threaded)
        return GetIPersistentManager().LoadObjectFromInstanceID(instanceID);
    return DereferenceInstanceID(instanceID);
}

Object* InstanceIDToObjectLocked(InstanceID instanceID, bool lock)
{
    if (!lock)
        return DereferenceInstanceID(instanceID);
    {
        OrderedMutex::AutoLock guard(s_ObjectCreationLock);
        if (Object* object = Object::IDToPointer(instanceID))
            return object;
    }
    return GetIPersistentManager().FindObjectAwaitingIntegration(instanceID);
}

Object* FindObjectByInstanceID(InstanceID instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return LoadPersistentObject(instanceID);
}

bool IsObjectAvailable(InstanceID instanceID)
{
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    return GetIPersistentManager().IsObjectAvailableOnDisk(instanceID);
}

void ClearLoadedInstanceIDs(InstanceID* instanceIDs, int32_t count)
{
    if (s_IDToObject == nullptr || instanceIDs == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        if (s_IDToObject->find(instanceIDs[i]) != s_IDToObject->end())
            instanceIDs[i] = 0;
    }
}

void InstanceIDToFileIDAndPathID(InstanceID instanceID, FileIDAndPathID& out)
{
    GetIPersistentManager().InstanceIDToLocalFileIdentifier(instanceID, out);
}

void FileIDAndPathIDToInstanceID(const FileIDAndPathID& reference, InstanceID& out)
{
    GetIPersistentManager().ResolveLocalIDInLoadingFile(reference, out);
}

void FindAllDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& out, bool onlyNonAbstract)
{
    if (const ClassRegistry* registry = GetClassRegistry())
        registry->FindAllDerivedClassIDs(classID, out, onlyNonAbstract);
}

const char* GetClassNameOfClassID(int32_t classID)
{
    const ClassRecord* record = FindClassByClassID(classID);
    return record != nullptr ? record->className : "";
}

int32_t ClassNameToClassID(const char* name)
{
    const ClassRecord* record = FindClassByName(name);
    return record != nullptr ? record->classID : -1;
}

const ClassRecord* GetClassRecordOfClassID(int32_t classID)
{
    return FindClassByClassID(classID);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        GetIPersistentManager().DetachObjectFromFile(object->GetInstanceID(), 1);
    OrderedMutex::AutoLock lock(s_ObjectCreationLock);
    DestroyObjectWithoutLock(object);
}

void DestroyObjectByInstanceID(InstanceID instanceID)
{
    GetIPersistentManager().DetachObjectFromFile(instanceID, 0);
    OrderedMutex::AutoLock lock(s_ObjectCreationLock);
    DestroyObjectWithoutLock(Object::IDToPointer(instanceID));
}

void DestroyObjectWithoutLock(Object* object)
{
    if (object == nullptr)
        return;
    Object::PrepareForDestroy(object);
    DestructAndFreeObject(object);
}

void DestructAndFreeObject(Object* object)
{
    if (object == nullptr)
        return;
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

int32_t IsImmediateDestructionDisallowed()
{
    return s_ImmediateDestructionBits;
}

int32_t SetDisallowImmediateDestruction(int32_t value)
{
    const int32_t previous = s_ImmediateDestructionBits;
    s_ImmediateDestructionBits = value;
    return previous;
}
