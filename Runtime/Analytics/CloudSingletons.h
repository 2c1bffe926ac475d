#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

// A receiver of the advertising identifier; the connect client and the
// connect service implement it.
class IAdsIdListener
{
public:
    virtual void OnAdsIdReceived(const EngineString& advertisingId, bool trackingEnabled, const EngineString& errorText) = 0;
    virtual ~IAdsIdListener() = default;
};

// Collects the askers and answers each with the platform's identifier and
// tracking flag. Any thread: the list and the values change under the mutex,
// and the listeners are called while it is held, on the requesting thread; a
// listener does not request again from within its answer.
class AdsIdHandler
{
public:
    // Asks the platform again and answers every pending listener in request
    // order, then empties the list; true.
    bool RequestAdsId(IAdsIdListener* listener);

    const EngineString& GetAdvertisingId() const { return m_AdvertisingId; }
    bool GetTrackingEnabled() const { return m_TrackingEnabled; }

private:
    EngineString m_AdvertisingId;
    bool m_TrackingEnabled = false;
    // No step of this platform sets it.
    EngineString m_ErrorText;
    std::vector<IAdsIdListener*> m_Pending;
    Mutex m_Mutex;
};

// The holder of one process-wide object: made at once (mode 0), by the
// registry's initialisation (mode 1, unless it exists already) or by its
// getter on first use (mode 2); every mode registers the clean-up, which
// destroys the object, frees it with the holder's label and clears the
// pointer. The object is untyped, so a holder can be declared before its
// class is built; the maker and destroyer say how.
class RuntimeStatic
{
public:
    using Maker = void* (*)(MemoryLabel label, uint32_t alignment);
    using Destroyer = void (*)(void* object, MemoryLabel label);

    static constexpr int32_t kCreateNow = 0;
    static constexpr int32_t kCreateAtInitialization = 1;
    static constexpr int32_t kCreateOnFirstUse = 2;
    static constexpr size_t kNameSize = 32;

    RuntimeStatic(MemoryLabel label, Maker maker, Destroyer destroyer) : m_Label(label), m_Maker(maker), m_Destroyer(destroyer) {}
    RuntimeStatic(const RuntimeStatic&) = delete;
    RuntimeStatic& operator=(const RuntimeStatic&) = delete;

    // Declares the mode in the table (the process-wide one for the holders
    // of the cloud services).
    void Initialize(int32_t mode, InitCleanupRegistry::Table& table, int32_t order = 0);
    // The object, made when missing and the mode makes it on first use.
    void* Get();
    void* GetIfExists() const { return m_Object; }
    // Makes the object when missing and a maker exists.
    void CreateIfMissing();
    void Destroy();
    // The maker and destroyer of an object whose class comes later; the
    // holder of such an object makes nothing until they are set.
    void SetMaker(Maker maker, Destroyer destroyer);

    MemoryLabel GetLabel() const { return m_Label; }
    uint32_t GetAlignment() const { return m_Alignment; }
    int32_t GetMode() const { return m_Mode; }

private:
    void* m_Object = nullptr;
    MemoryLabel m_Label;
    uint32_t m_Alignment = 16;
    // Kept for diagnostics; empty for every holder here.
    char m_Name[kNameSize] = {};
    char m_Area[kNameSize] = {};
    int32_t m_Mode = kCreateNow;
    Maker m_Maker;
    Destroyer m_Destroyer;
};

// The maker and destroyer of a class that is complete here.
template <class T> void* MakeRuntimeStaticObject(MemoryLabel label, uint32_t alignment)
{
    void* memory = KORVA_MALLOC_ALIGNED(label, sizeof(T), alignment);
    return memory != nullptr ? new (memory) T() : nullptr;
}
template <class T> void DestroyRuntimeStaticObject(void* object, MemoryLabel label)
{
    static_cast<T*>(object)->~T();
    KORVA_FREE(label, object);
}

// The platform layer's application facts, cached for the cloud services;
// made filled with zeros.
struct AppInfoCache
{
    EngineString bundleIdentifier;
    EngineString bundleVersion;
    EngineString installStore;
    int32_t installMode = 0;
};

class KorvaConnectClient;
class KorvaConnectService;
class HardwareReportSender;

// The holders of the cloud services, in the process-wide registry at order 0.
AdsIdHandler& GetAdsIdHandler();
AppInfoCache& GetAppInfoCache();
// The connect client, made on first use; null until its class installs its
// maker.
KorvaConnectClient* GetConnectClient();
// The connect service and the hardware-report sender, made at initialisation
// once their classes installed their makers; null before.
KorvaConnectService* GetConnectService();
HardwareReportSender* GetHardwareReportSender();
RuntimeStatic& GetConnectClientHolder();
RuntimeStatic& GetConnectServiceHolder();
RuntimeStatic& GetHardwareReportSenderHolder();
