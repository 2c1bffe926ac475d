// Internal calls of KorvaEngine.Analytics.CustomEventData and
// KorvaAnalyticsHandler. An event's record is its UserCustomEvent; a handler's
// record is one counted reference to the analytics client, or null when the
// player has no analytics, in which case every send answers 1 (no client).

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Analytics.h"

// Neither type is defined here. They only give the pointers distinct types, so that an event
// cannot be passed where a handler is expected.
struct KorvaEngine_Analytics_CustomEventData;
struct KorvaEngine_Analytics_KorvaAnalyticsHandler;

namespace
{
constexpr int32_t kAnalyticsNoClientResult = 1;

// Gives the event behind a script object or raises. The Add calls resolve through it before they
// convert the key, so a destroyed event is reported whatever the key is.
UserCustomEvent& ResolveCustomEvent(KorvaEngine_Analytics_CustomEventData* self)
{
    UserCustomEvent* event = korva::bindings::RecordOrNull<UserCustomEvent>(self);
    // Must not return, as the line below dereferences the pointer.
    if (event == nullptr)
        RaiseNullReferenceException("UserCustomEvent has already been destroyed");
    return *event;
}

// The 8-, 16- and 32-bit kinds all become one signed 32-bit parameter.
int32_t AddCustomEventInt(KorvaEngine_Analytics_CustomEventData* self, System_String* key, int32_t value)
{
    UserCustomEvent& event = ResolveCustomEvent(self);
    return korva::bindings::BooleanResult(event.AddInt(korva::bindings::ToEngineString(key), value));
}

// Shared by AddInt64 and AddUInt64. Like AddCustomEventInt it calls the event directly, where the
// string, bool, unsigned 32-bit and double kinds go through the analytics services.
int32_t AddCustomEventInt64(KorvaEngine_Analytics_CustomEventData* self, System_String* key, int64_t value)
{
    UserCustomEvent& event = ResolveCustomEvent(self);
    return korva::bindings::BooleanResult(event.AddInt64(korva::bindings::ToEngineString(key), value));
}
} // namespace

namespace korva::icalls::KorvaEngine::Analytics::CustomEventData
{
void InternalCreate(KorvaEngine_Analytics_CustomEventData* self, System_String* name)
{
    // Checked before the event is created, so a null self cannot leave behind an event that no
    // record owns.
    if (self == nullptr)
        RaiseNullExceptionObject(nullptr);
    bindings::StoreRecord(self, GetAnalyticsServices().CustomEventDataCreate(bindings::ToEngineString(name)));
}

// Takes the record out of the object and deletes the event, which ends the ownership that began in
// InternalCreate. An Add call on the same object must come before this.
void InternalDestroy(KorvaEngine_Analytics_CustomEventData* self)
{
    UserCustomEvent* event = bindings::TakeRecord<UserCustomEvent>(self);
    KORVA_DELETE(event, MemLabel::Default);
}

int32_t AddString(KorvaEngine_Analytics_CustomEventData* self, System_String* key, System_String* value)
{
    UserCustomEvent& event = ResolveCustomEvent(self);
    return bindings::BooleanResult(
        GetAnalyticsServices().CustomEventDataAddString(event, bindings::ToEngineString(key), bindings::ToEngineString(value)));
}

int32_t AddBool(KorvaEngine_Analytics_CustomEventData* self, System_String* key, int32_t value)
{
    UserCustomEvent& event = ResolveCustomEvent(self);
    // Booleans arrive as 32-bit integers and any value but 0 counts as true: 2 is added as true.
    return bindings::BooleanResult(GetAnalyticsServices().CustomEventDataAddBool(event, bindings::ToEngineString(key), value != 0));
}

// A character is its 16-bit code.
int32_t AddChar(KorvaEngine_Analytics_CustomEventData* self, System_String* key, char16_t value)
{
    // 'A' is added as the number 65, not as text. A character that needs two UTF-16 units does not
    // fit in one call.
    return AddCustomEventInt(self, key, static_cast<int32_t>(value));
}

int32_t AddByte(KorvaEngine_Analytics_CustomEventData* self, System_String* key, uint8_t value)
{
    // Widening keeps the value: 255 stays 255.
    return AddCustomEventInt(self, key, static_cast<int32_t>(value));
}

int32_t AddSByte(KorvaEngine_Analytics_CustomEventData* self, System_String* key, int8_t value)
{
    // The sign is kept: -1 stays -1, not 255.
    return AddCustomEventInt(self, key, static_cast<int32_t>(value));
}

int32_t AddInt16(KorvaEngine_Analytics_CustomEventData* self, System_String* key, int16_t value)
{
    return AddCustomEventInt(self, key, static_cast<int32_t>(value));
}

int32_t AddUInt16(KorvaEngine_Analytics_CustomEventData* self, System_String* key, uint16_t value)
{
    // Every 16-bit unsigned value fits a signed 32-bit one, so 65535 stays 65535.
    return AddCustomEventInt(self, key, static_cast<int32_t>(value));
}

int32_t AddInt32(KorvaEngine_Analytics_CustomEventData* self, System_String* key, int32_t value)
{
    return AddCustomEventInt(self, key, value);
}

// Has a service call of its own because the upper half of the range does not fit the signed kind:
// 4294967295 would turn into -1 in AddCustomEventInt.
int32_t AddUInt32(KorvaEngine_Analytics_CustomEventData* self, System_String* key, uint32_t value)
{
    UserCustomEvent& event = ResolveCustomEvent(self);
    return bindings::BooleanResult(GetAnalyticsServices().CustomEventDataAddUInt32(event, bindings::ToEngineString(key), value));
}

int32_t AddInt64(KorvaEngine_Analytics_CustomEventData* self, System_String* key, int64_t value)
{
    return AddCustomEventInt64(self, key, value);
}

// One 64-bit kind for both: the bits are kept.
int32_t AddUInt64(KorvaEngine_Analytics_CustomEventData* self, System_String* key, uint64_t value)
{
    // Values up to 9223372036854775807 keep their meaning; above that the same bits read as
    // negative, so 18446744073709551615 is added as -1.
    return AddCustomEventInt64(self, key, static_cast<int64_t>(value));
}

// The value is passed on as it is: NaN and the infinities are not filtered at this level.
int32_t AddDouble(KorvaEngine_Analytics_CustomEventData* self, System_String* key, double value)
{
    UserCustomEvent& event = ResolveCustomEvent(self);
    return bindings::BooleanResult(GetAnalyticsServices().CustomEventDataAddDouble(event, bindings::ToEngineString(key), value));
}
} // namespace korva::icalls::KorvaEngine::Analytics::CustomEventData

namespace korva::icalls::KorvaEngine::Analytics::KorvaAnalyticsHandler
{
// The record stays null unless analytics is enabled and its client exists.
void InternalCreate(KorvaEngine_Analytics_KorvaAnalyticsHandler* self)
{
    // Comes before the analytics check, so a null self raises on a player without analytics too.
    if (self == nullptr)
        RaiseNullExceptionObject(nullptr);
    AnalyticsServices& services = GetAnalyticsServices();
    if (!services.IsAnalyticsEnabled())
        return;
    ::Object* manager = services.GetAnalyticsManager();
    // The manager can be null even with analytics enabled, and GetAnalyticsClient takes a
    // reference, so it is asked only when there is one.
    KorvaAnalytics* client = manager != nullptr ? services.GetAnalyticsClient(*manager) : nullptr;
    if (client == nullptr)
        return;
    // The reference is counted before the pointer is stored, so the record never holds a client it
    // has no share in. InternalDestroy hands that share back.
    services.RetainAnalyticsClient(*client);
    bindings::StoreRecord(self, client);
}

void InternalDestroy(KorvaEngine_Analytics_KorvaAnalyticsHandler* self)
{
    // A handler created without a client has a null record and nothing to give back.
    if (KorvaAnalytics* client = bindings::TakeRecord<KorvaAnalytics>(self))
        GetAnalyticsServices().AnalyticsHandlerDestroy(*client);
}

// The name is checked before the client, so a script learns of a null name
// also on a player without analytics.
int32_t SendCustomEventName(KorvaEngine_Analytics_KorvaAnalyticsHandler* self, System_String* customEventName)
{
    if (bindings::IsNullString(customEventName))
        RaiseNullReferenceException("customEventName is null");
    KorvaAnalytics* client = bindings::RecordOrNull<KorvaAnalytics>(self);
    if (client == nullptr)
        return kAnalyticsNoClientResult;
    // From here on the service's own result code goes back to the script unchanged.
    return GetAnalyticsServices().AnalyticsHandlerSendCustomEventName(*client, bindings::ToEngineString(customEventName));
}

// As in SendCustomEventName, the argument is checked before the client, so a missing event raises
// even where there is no analytics. The event is only borrowed: its record stays with eventData,
// whose InternalDestroy still has to delete it.
int32_t SendCustomEvent(KorvaEngine_Analytics_KorvaAnalyticsHandler* self, KorvaEngine_Analytics_CustomEventData* eventData)
{
    UserCustomEvent* event = bindings::RecordOrNull<UserCustomEvent>(eventData);
    if (event == nullptr)
        RaiseNullReferenceException("UserCustomEvent is null");
    KorvaAnalytics* client = bindings::RecordOrNull<KorvaAnalytics>(self);
    if (client == nullptr)
        return kAnalyticsNoClientResult;
    return GetAnalyticsServices().AnalyticsHandlerSendCustomEvent(*client, *event);
}
} // namespace korva::icalls::KorvaEngine::Analytics::KorvaAnalyticsHandler
