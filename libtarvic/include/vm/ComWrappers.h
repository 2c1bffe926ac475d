#pragma once

// Wrappers between managed objects and component objects.
//
// A COM-callable wrapper (`ManagedObject`) hands a managed object to native
// code: a small native object with four interface tables that keeps the
// object alive through a strong GC handle while its count is above 0. The
// collector's cache keeps one per object and destroys it when the object dies.
// A runtime-callable wrapper is a managed object of a class derived from
// "__TarvicComObject" holding a native object's identity interface; `RCW`
// keeps one per identity.

#include <atomic>
#include <cstdint>

#include "libtarvic/gc/ComInterfaces.h"

struct TarvicClass;
struct TarvicObject;

namespace tarvic::vm
{
// The operating system's services the wrappers ask for; this platform's are
// the stubs that report 0x80131539 (platform not supported).
struct ComPlatformServices
{
    int32_t (*createFreeThreadedMarshaler)(TarvicIUnknown* outer, TarvicIUnknown** marshal);
    int32_t (*createString)(const char16_t* text, uint32_t length, void** string);
};

// Null restores the system's services. Tests install fakes; not thread-safe.
void SetComPlatformServices(const ComPlatformServices* services);
const ComPlatformServices& GetComPlatformServices();

namespace details
{
// An empty position of a chain.
struct ComNil
{
};

// An interface the wrapper answers to but does not list in GetIids.
template <typename Interface> struct HiddenInterface : Interface
{
};

// A list of interfaces: each link derives from its interface and the rest, so
// an object gets one interface pointer per link, in order.
template <typename Interface, typename Rest = ComNil> struct ComChain : Interface, Rest
{
};

template <typename Interface> struct ComChain<Interface, ComNil> : Interface
{
};

template <typename Chain> struct ComInterface : Chain
{
};
} // namespace details

// The object's interface pointers: the hidden managed-object interface (also
// its IUnknown), the hidden holder interface, the main interface, and a bare
// IUnknown that ends the chain.
template <typename Derived, typename Interface>
class ComObjectBase
    : public details::ComInterface<details::ComChain<details::HiddenInterface<TarvicIManagedObject>,
                                                     details::ComChain<details::HiddenInterface<TarvicIManagedObjectHolder>,
                                                                       details::ComChain<Interface, details::ComChain<TarvicIUnknown>>>>>
{
protected:
    TarvicIManagedObject* ManagedObjectInterface() { return this; }
    TarvicIManagedObjectHolder* HolderInterface() { return this; }
    Interface* MainInterface() { return this; }
};

class ManagedObject final : public ComObjectBase<ManagedObject, TarvicIInspectable>
{
public:
    explicit ManagedObject(TarvicObject* object) : m_Object(object) {}

    int32_t QueryInterface(const TarvicGuid& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    int32_t GetSerializedBuffer(char16_t** buffer) override;
    int32_t GetObjectIdentity(char16_t** guid, int32_t* domainId, intptr_t* ccw) override;
    void Destroy() override;
    int32_t GetIids(uint32_t* count, TarvicGuid** iids) override;
    int32_t GetRuntimeClassName(void** className) override;
    int32_t GetTrustLevel(int32_t* trustLevel) override;
    TarvicObject* GetManagedObject() override;

    TarvicIManagedObjectHolder* Holder() { return HolderInterface(); }
    // Asks the platform for the free-threaded marshaler; its status.
    int32_t CreateMarshaler();
    uint32_t StrongHandle() const { return m_Handle; }

private:
    std::atomic<int32_t> m_RefCount{0};
    TarvicIUnknown* m_FreeThreadedMarshaler = nullptr;
    TarvicObject* m_Object;
    uint32_t m_Handle = 0; // strong, while the count is above 0
};

class CCW
{
public:
    // The holder interface of a new wrapper of the object (the class's own
    // factory when it names one). Raises through RaiseFromHResult when the
    // memory or the free-threaded marshaler cannot be had.
    static TarvicIManagedObjectHolder* CreateCCW(TarvicObject* object);
};

class RCW
{
public:
    // The one managed wrapper of the native object's identity, made as an
    // instance of the class on first request; this runtime's own wrappers give
    // back the object they wrap. Raises for a native object without identity
    // and for Windows Runtime objects.
    static TarvicObject* GetOrCreateFromIUnknown(TarvicIUnknown* native, TarvicClass* klass);
    // Drops the wrapper's cache entry once its weak handle has no target.
    static void Cleanup(TarvicObject* wrapper);
};

// Installs the wrapper factory and the raise of the collector's wrapper cache
// (start-up).
void InstallComCallableWrapperHooks();
} // namespace tarvic::vm
