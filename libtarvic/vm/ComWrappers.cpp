/*
 * Bridges managed objects and COM in both directions. A managed object given to native code is
 * fronted by a class-specific wrapper or a ManagedObject, whose reference count holds a GC handle
 * on the object. A native object coming in gets a managed wrapper that stores its identity pointer
 * right after the object header. One cache under one mutex maps each identity to a weak handle of
 * that wrapper, so repeated conversions find the same managed object while it lives. RCW::Cleanup
 * later drops the entries of dead wrappers.
 */
#include "libtarvic/include/vm/ComWrappers.h"

#include <cstring>
#include <new>
#include <string>

#include "Runtime/Threads/LockRank.h"
#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/utils/AddressMap.h"
#include "libtarvic/include/utils/Memory.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/PlatformInvoke.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/os/WindowsRuntime.h"

namespace tarvic::vm
{
namespace
{
// A runtime-callable wrapper's identity interface, first after the header.
constexpr size_t kIdentityOffset = sizeof(TarvicObject);

// The pointer is borrowed: no reference is added, so a caller that keeps it beyond the wrapper's
// life must call AddRef itself.
TarvicIUnknown* IdentityOf(const TarvicObject* wrapper)
{
    TarvicIUnknown* identity = nullptr;
    std::memcpy(&identity, reinterpret_cast<const uint8_t*>(wrapper) + kIdentityOffset, sizeof(identity));
    return identity;
}

int32_t SystemFreeThreadedMarshaler(TarvicIUnknown* outer, TarvicIUnknown** marshal)
{
    return os::WindowsRuntime::CreateFreeThreadedMarshaler(outer, reinterpret_cast<void**>(marshal));
}

int32_t SystemString(const char16_t* text, uint32_t length, void** string)
{
    return os::WindowsRuntime::CreateHString(text, length, string);
}

constexpr ComPlatformServices kSystemServices = {&SystemFreeThreadedMarshaler, &SystemString};
const ComPlatformServices* s_Services = &kSystemServices;

// Identity interface to the weak handle of its managed wrapper.
using RCWCacheMap = utils::AddressMap<TarvicIUnknown, uint32_t>;

RCWCacheMap& RCWCache()
{
    // Allocated on first use and never deleted, so the map stays usable while other statics are
    // being destroyed at exit.
    static RCWCacheMap* cache = utils::NewAddressMap<TarvicIUnknown, uint32_t>();
    return *cache;
}

os::FastMutex& RCWCacheMutex()
{
    static os::FastMutex* mutex = new os::FastMutex(LockRank::kRuntimeCallableWrappers);
    return *mutex;
}

TarvicIManagedObjectHolder* CreateForCollector(TarvicObject* object)
{
    return CCW::CreateCCW(object);
}

TarvicIUnknown* ComImportIdentity(TarvicObject* object)
{
    // The flag is tested first because the bytes after the header are an identity pointer only in
    // such classes; elsewhere they are ordinary object data.
    return HasClassFlag(object->klass, ClassFlag::ComImportOrWindowsRuntime) ? IdentityOf(object) : nullptr;
}

void RaiseStatus(int32_t hresult)
{
    Exception::RaiseFromHResult(hresult);
}
} // namespace

void SetComPlatformServices(const ComPlatformServices* services)
{
    // Only the pointer is kept, so the caller's table must outlive its use. Null restores the
    // system services.
    s_Services = services != nullptr ? services : &kSystemServices;
}

const ComPlatformServices& GetComPlatformServices()
{
    return *s_Services;
}

int32_t ManagedObject::QueryInterface(const TarvicGuid& iid, void** object)
{
    if (object == nullptr)
        return kComPointer;
    // Both ids give the same pointer, as COM requires that each query for IUnknown on one object
    // return one address.
    if (SameInterfaceId(iid, kIUnknownId) || SameInterfaceId(iid, kIManagedObjectId))
        *object = ManagedObjectInterface();
    else if (SameInterfaceId(iid, kIInspectableId))
        *object = MainInterface();
    else if (SameInterfaceId(iid, kIManagedObjectHolderId))
        *object = HolderInterface();
    else if (SameInterfaceId(iid, kIMarshalId))
    {
        if (m_FreeThreadedMarshaler == nullptr)
        {
            *object = nullptr;
            return kComNoInterface;
        }
        // The marshaler's own QueryInterface accounts for the reference it hands out, so this path
        // returns before the AddRef below.
        return m_FreeThreadedMarshaler->QueryInterface(iid, object);
    }
    else
    {
        *object = nullptr;
        return kComNoInterface;
    }
    AddRef();
    return kComOk;
}

// The step from 0 to 1 creates the handle that keeps the managed object from being collected; the
// step from 1 to 2 leaves it alone.
uint32_t ManagedObject::AddRef()
{
    const int32_t count = m_RefCount.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (count == 1)
        m_Handle = gc::GCHandle::New(m_Object, false);
    return uint32_t(count);
}

// The step from 1 to 0 frees the handle but not the wrapper, so a later AddRef can start again
// with a new handle. Memory goes only through Destroy.
uint32_t ManagedObject::Release()
{
    const int32_t count = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
    {
        gc::GCHandle::Free(m_Handle);
        m_Handle = 0;
    }
    return uint32_t(count);
}

int32_t ManagedObject::GetSerializedBuffer(char16_t** buffer)
{
    if (buffer == nullptr)
        return kComPointer;
    *buffer = nullptr;
    return kComNotImplemented;
}

int32_t ManagedObject::GetObjectIdentity(char16_t** guid, int32_t* domainId, intptr_t* ccw)
{
    // Nothing is written unless all three outputs are present.
    if (guid == nullptr || domainId == nullptr || ccw == nullptr)
        return kComPointer;
    *guid = nullptr;
    *domainId = 0;
    *ccw = reinterpret_cast<intptr_t>(gc::GCHandle::GetTarget(m_Handle));
    return kComOk;
}

void ManagedObject::Destroy()
{
    if (m_FreeThreadedMarshaler != nullptr)
        m_FreeThreadedMarshaler->Release();
    // The wrapper was built by placement new in memory from Memory::Malloc, so the destructor and
    // the free are separate steps; delete would use the wrong allocator.
    this->~ManagedObject();
    utils::Memory::Free(this);
}

int32_t ManagedObject::GetIids(uint32_t* count, TarvicGuid** iids)
{
    if (count == nullptr || iids == nullptr)
        return kComPointer;
    *count = 0;
    *iids = static_cast<TarvicGuid*>(MarshalAlloc::Allocate(0));
    return kComOk;
}

int32_t ManagedObject::GetRuntimeClassName(void** className)
{
    const std::string name = std::string(Class::GetNamespace(m_Object->klass)) + "." + Class::GetName(m_Object->klass);
    // The length passed on counts UTF-16 units without the terminator: namespace "Game" and name
    // "Player" give "Game.Player", length 11.
    const std::u16string text = utils::StringUtils::Utf8ToUtf16(name.data(), name.size());
    return GetComPlatformServices().createString(text.c_str(), uint32_t(text.size()), className);
}

int32_t ManagedObject::GetTrustLevel(int32_t* trustLevel)
{
    if (trustLevel == nullptr)
        return kComPointer;
    *trustLevel = 0;
    return kComOk;
}

TarvicObject* ManagedObject::GetManagedObject()
{
    return m_Object;
}

int32_t ManagedObject::CreateMarshaler()
{
    // This wrapper is passed as the outer object of the marshaler. The stored result later answers
    // queries for IMarshal.
    return GetComPlatformServices().createFreeThreadedMarshaler(ManagedObjectInterface(), &m_FreeThreadedMarshaler);
}

TarvicIManagedObjectHolder* CCW::CreateCCW(TarvicObject* object)
{
    const int32_t factoryIndex = object->klass->typeDefinition != nullptr ? object->klass->typeDefinition->ccwFunctionIndex : -1;
    // A factory registered for the class takes precedence; the general ManagedObject is the
    // fallback. A class without a type definition asks with index -1.
    if (const TarvicMethodPointer factory = MetadataCache::GetCcwFactory(factoryIndex))
        return reinterpret_cast<TarvicIManagedObjectHolder* (*)(TarvicObject*)>(factory)(object);
    void* memory = utils::Memory::Malloc(sizeof(ManagedObject));
    if (memory == nullptr)
        Exception::RaiseFromHResult(kComOutOfMemory);
    auto* wrapper = new (memory) ManagedObject(object);
    const int32_t status = wrapper->CreateMarshaler();
    // An HRESULT fails by its sign bit: 0x80004001 is negative as an int32_t, while 0 and 1 are
    // both successes.
    if (status < 0)
    {
        // Nothing refers to the wrapper yet: it goes before the error is raised.
        wrapper->Destroy();
        Exception::RaiseFromHResult(status);
    }
    return wrapper->Holder();
}

TarvicObject* RCW::GetOrCreateFromIUnknown(TarvicIUnknown* native, TarvicClass* klass)
{
    if (native == nullptr)
        return nullptr;
    void* holderPointer = nullptr;
    // A native pointer that is really a wrapper around a managed object is unwrapped to that
    // object instead of being wrapped a second time.
    if (native->QueryInterface(kIManagedObjectHolderId, &holderPointer) >= 0 && holderPointer != nullptr)
    {
        auto* holder = static_cast<TarvicIManagedObjectHolder*>(holderPointer);
        // The object is read before Release, which may free the handle that this reference kept.
        TarvicObject* object = holder->GetManagedObject();
        holder->Release();
        return object;
    }
    void* identityPointer = nullptr;
    // Two interface pointers of one COM object can differ, but its IUnknown pointer does not, so
    // only that one serves as the cache key.
    const int32_t status = native->QueryInterface(kIUnknownId, &identityPointer);
    if (status < 0)
        Exception::RaiseFromHResult(status);
    auto* identity = static_cast<TarvicIUnknown*>(identityPointer);

    // Held to the end of the function, so lookup and insertion are one step and two threads cannot
    // each create a wrapper for one identity.
    os::FastAutoLock lock(&RCWCacheMutex());
    RCWCacheMap& cache = RCWCache();
    const auto it = cache.find(identity);
    if (it != cache.end())
    {
        if (TarvicObject* known = gc::GCHandle::GetTarget(it->second))
        {
            // The cached wrapper already owns a reference to the identity; the one just obtained
            // is surplus.
            identity->Release();
            return known;
        }
        // No target means the old wrapper was collected. Its entry goes so that the new wrapper
        // can take the key.
        gc::GCHandle::Free(it->second);
        cache.erase(it);
    }

    void* inspectablePointer = nullptr;
    if (native->QueryInterface(kIInspectableId, &inspectablePointer) >= 0 && inspectablePointer != nullptr)
    {
        auto* inspectable = static_cast<TarvicIInspectable*>(inspectablePointer);
        void* className = nullptr;
        const int32_t nameStatus = inspectable->GetRuntimeClassName(&className);
        inspectable->Release();
        if (nameStatus >= 0 && className != nullptr)
        {
            // The identity reference would have gone to the wrapper.
            identity->Release();
            Exception::RaiseFromHResult(os::WindowsRuntime::kPlatformNotSupported);
        }
    }

    TarvicObject* wrapper = Object::New(klass);
    // The reference from QueryInterface passes to the wrapper here, hence no Release.
    std::memcpy(reinterpret_cast<uint8_t*>(wrapper) + kIdentityOffset, &identity, sizeof(identity));
    // Weak, since a strong handle would keep each wrapper alive through the cache.
    cache.insert({identity, gc::GCHandle::NewWithType(wrapper, gc::GCHandleType::Weak)});
    return wrapper;
}

void RCW::Cleanup(TarvicObject* wrapper)
{
    if (wrapper == nullptr)
        return;
    os::FastAutoLock lock(&RCWCacheMutex());
    RCWCacheMap& cache = RCWCache();
    const auto it = cache.find(IdentityOf(wrapper));
    // A live target can be a newer wrapper made for the same identity after this one died; its
    // entry must stay.
    if (it == cache.end() || gc::GCHandle::GetTarget(it->second) != nullptr)
        return;
    gc::GCHandle::Free(it->second);
    cache.erase(it);
}

void InstallComCallableWrapperHooks()
{
    gc::GarbageCollector::SetComHooks({&CreateForCollector, &ComImportIdentity, &RaiseStatus});
}
} // namespace tarvic::vm
