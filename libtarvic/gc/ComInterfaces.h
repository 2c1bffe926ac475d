#pragma once

// The component-object interfaces that managed objects are handed out through
// and native objects are wrapped by, laid out as such interfaces: abstract
// classes of pure virtual operations. Identifiers are compared byte-wise in
// the in-memory layout of a GUID.

#include <cstdint>
#include <cstring>

struct TarvicObject;

// An interface identifier; the registration records list them too
// (libtarvic/include/vm/Registration.h). The collector's wrappers answer
// queries by them, so the layout sits with the collector.
struct TarvicGuid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

namespace tarvic::vm
{
constexpr int32_t kComOk = 0;
constexpr int32_t kComNotImplemented = static_cast<int32_t>(0x80004001u);
constexpr int32_t kComNoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t kComPointer = static_cast<int32_t>(0x80004003u);
constexpr int32_t kComOutOfMemory = static_cast<int32_t>(0x8007000Eu);

constexpr TarvicGuid kIUnknownId = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr TarvicGuid kIInspectableId = {0xAF86E2E0, 0xB12D, 0x4C6A, {0x9C, 0x5A, 0xD7, 0xAA, 0x65, 0x10, 0x1E, 0x90}};
constexpr TarvicGuid kIMarshalId = {0x00000003, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr TarvicGuid kIManagedObjectId = {0xC3FCC19E, 0xA970, 0x11D2, {0x8B, 0x5A, 0x00, 0xA0, 0xC9, 0xB7, 0xC9, 0xC4}};
constexpr TarvicGuid kIManagedObjectHolderId = {0xD4BBC1C8, 0xF5BF, 0x4647, {0x94, 0x95, 0x2E, 0x5C, 0x0F, 0x20, 0xF7, 0x5D}};

inline bool SameInterfaceId(const TarvicGuid& a, const TarvicGuid& b)
{
    static_assert(sizeof(TarvicGuid) == 16);
    return std::memcmp(&a, &b, sizeof(TarvicGuid)) == 0;
}
} // namespace tarvic::vm

// The interface classes have no destructor of their own: objects behind them
// end through Release or Destroy, never through delete on an interface.

class TarvicIUnknown
{
public:
    virtual int32_t QueryInterface(const TarvicGuid& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};

class TarvicIManagedObject : public TarvicIUnknown
{
public:
    virtual int32_t GetSerializedBuffer(char16_t** buffer) = 0;
    virtual int32_t GetObjectIdentity(char16_t** guid, int32_t* domainId, intptr_t* ccw) = 0;
};

class TarvicIManagedObjectHolder : public TarvicIUnknown
{
public:
    virtual TarvicObject* GetManagedObject() = 0;
    virtual void Destroy() = 0;
};

class TarvicIInspectable : public TarvicIUnknown
{
public:
    virtual int32_t GetIids(uint32_t* count, TarvicGuid** iids) = 0;
    virtual int32_t GetRuntimeClassName(void** className) = 0;
    virtual int32_t GetTrustLevel(int32_t* trustLevel) = 0;
};
