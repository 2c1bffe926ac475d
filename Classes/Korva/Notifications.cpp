/*
 * Carries notifications between the platform's value objects and the scripts' managed objects, and
 * keeps the received ones until they are cleared. Raw remote bytes are checked and parsed into a
 * dictionary, and recording a payload splits it into known fields and user information. Local
 * notifications live behind holders that own them, and the getters and setters work through the
 * holder. Two recursive conversions, one for each direction, carry user information across and
 * raise a managed exception for a type they do not support. The last function hands the available
 * screens to the managed display list.
 */
#include "Classes/Korva/Notifications.h"

#include <cstdio>
#include <unordered_map>
#include <utility>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Classes/Korva/PlayerPrefs.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/tarvic-api.h"

namespace
{
// The index list's identifiers; from 7 on they exist from system 4.0, which
// every supported system is.
const char* const kCalendarIdentifiers[kCalendarIndexCount] = {"NSGregorianCalendar", "NSBuddhistCalendar",        "NSChineseCalendar",
                                                               "NSHebrewCalendar",    "NSIslamicCalendar",         "NSIslamicCivilCalendar",
                                                               "NSJapaneseCalendar",  "NSRepublicOfChinaCalendar", "NSPersianCalendar",
                                                               "NSIndianCalendar",    "NSISO8601Calendar"};

// Both lists grow in order of arrival and are emptied together. No lock guards them, so recording,
// reading and clearing belong on one thread.
std::vector<UILocalNotification> s_ReceivedLocal;
std::vector<RemoteNotificationData> s_ReceivedRemote;

// Null and kinds other than text and number read as empty, so a payload with an unexpected type in
// a text field still parses.
EngineString TextOf(const NSObjectRef& value)
{
    if (value == nullptr)
        return EngineString();
    if (value->Is(NSValueObject::Kind::String))
        return EngineString(value->bytes.c_str());
    // A number's text, as a description would give it.
    if (value->Is(NSValueObject::Kind::Number))
        return EngineString(std::to_string(value->integer).c_str());
    return EngineString();
}

// The accessors below reach the notification through this check: with an empty holder, getters
// give their default and setters do nothing.
UILocalNotification* NotificationOf(LocalNotificationHolder& holder)
{
    return holder.notification != nullptr ? &holder.notification->notification : nullptr;
}

// ---- The conversions' steps ----

const char* const kInvalidKeyValueType = "Invalid key/value type.";

const CoreLibraryClasses& CoreClasses()
{
    return GetScriptingManager()->GetCoreLibraryClasses();
}

// Being noreturn, it can stand at the end of a conversion in place of a return value.
[[noreturn]] void RaiseInvalidKeyValueType()
{
    RaiseKorvaException("%s", kInvalidKeyValueType);
}

// A step's managed exception goes on into the calling managed code, so that
// nothing partial comes back.
ScriptingObjectPtr InvokeOrRaise(ScriptingInvocation& call)
{
    // Not logged here, because the exception is not finished: it is raised again for the managed
    // caller, which may catch it.
    call.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception);
    if (exception != nullptr)
        tarvic_raise_exception(exception);
    return result;
}

// The method by name, else by its second (explicit interface) name.
ScriptingMethodPtr MethodNamed(ScriptingClassPtr klass, const char* name, int32_t argumentCount, const char* otherName = nullptr)
{
    // A null class gives a null method, so the result of a class lookup can be passed in
    // unchecked.
    if (klass == nullptr)
        return ScriptingMethodPtr();
    ScriptingMethodPtr method = scripting_class_get_method_from_name(klass, name, argumentCount);
    if (!method && otherName != nullptr)
        method = scripting_class_get_method_from_name(klass, otherName, argumentCount);
    return method;
}

ScriptingObjectPtr NewWithDefaultConstructor(ScriptingClassPtr klass)
{
    // Allocation alone does not run the constructor; it is a call of its own. If it throws, the
    // exception is raised and no caller gets the half-made object.
    ScriptingObjectPtr object = scripting_object_new(klass);
    ScriptingInvocation construct(object, MethodNamed(klass, ".ctor", 0));
    InvokeOrRaise(construct);
    return object;
}

ScriptingObjectPtr AsObject(ScriptingStringPtr string)
{
    return reinterpret_cast<ScriptingObjectPtr>(string);
}

ScriptingStringPtr ManagedStringOf(const std::string& utf8)
{
    return scripting_string_new_len(utf8.data(), static_cast<uint32_t>(utf8.size()));
}

// The box is filled from the value's address, so T must have the managed type's exact width:
// uint8_t for a Boolean, int64_t for a DateTime's ticks.
template <class T> ScriptingObjectPtr Box(ScriptingClassPtr klass, T value)
{
    return scripting_value_box(klass, &value);
}

// Null reads as zero or false, which callers rely on when a getter is missing. T must fit the
// boxed type, as nothing here checks it.
template <class T> T Unboxed(ScriptingObjectPtr boxed)
{
    return boxed != nullptr ? *static_cast<const T*>(scripting_object_unbox(boxed)) : T();
}

// An exact match that ignores base classes. Null matches nothing, which is how an empty list fails
// the byte test in ManagedToNSObject.
bool IsOfClass(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    return object != nullptr && klass != nullptr && scripting_object_get_class(object) == klass;
}

// The enumerator's elements, each handed to the visitor in order.
template <class Visit> void ForEachManaged(ScriptingObjectPtr enumerable, const char* name, const char* otherName, Visit&& visit)
{
    ScriptingObjectPtr enumerator =
        InvokeManagedGetter(MethodNamed(scripting_object_get_class(enumerable), name, 0, otherName), enumerable);
    if (enumerator == nullptr)
        return;
    // Each collection has its own enumerator type, so the methods are looked up on the object
    // actually returned. The visitor gets the class too, to find its current element, key or
    // value.
    const ScriptingClassPtr klass = scripting_object_get_class(enumerator);
    const ScriptingMethodPtr moveNext = MethodNamed(klass, "MoveNext", 0);
    // If MoveNext is not found, the getter call gives null, which unboxes to false, and the loop
    // ends before the first visit.
    while (Unboxed<bool>(InvokeManagedGetter(moveNext, enumerator)))
        visit(enumerator, klass);
}

// A managed DateTime in universal time: through its own "ToUniversalTime"
// when the core library has one, else through the current time zone's.
ScriptingObjectPtr UniversalTimeOf(ScriptingObjectPtr dateTime)
{
    const CoreLibraryClasses& core = CoreClasses();
    if (const ScriptingMethodPtr own = MethodNamed(core.dateTime, "ToUniversalTime", 0))
        return InvokeManagedGetter(own, dateTime);
    const ScriptingClassPtr timeZoneClass = scripting_class_from_name(scripting_get_corlib(), "System", "TimeZone");
    ScriptingInvocation currentCall(MethodNamed(timeZoneClass, "get_CurrentTimeZone", 0));
    ScriptingObjectPtr zone = InvokeOrRaise(currentCall);
    // Without a current time zone the date is taken as it stands, as if it were universal time
    // already.
    if (zone == nullptr)
        return dateTime;
    ScriptingInvocation convert(zone, MethodNamed(scripting_object_get_class(zone), "ToUniversalTime", 1));
    // The method takes its DateTime by value, so it is given the data inside the box, not the box.
    convert.AddStruct(scripting_object_unbox(dateTime));
    ScriptingObjectPtr universal = InvokeOrRaise(convert);
    return universal != nullptr ? universal : dateTime;
}
} // namespace

// Splits a payload at its "aps" entry. For example, aps {alert {body "Hi"}, badge 3} beside id 7
// gives the alert body "Hi", the badge number 3 and user information holding just id 7. Fields the
// payload does not mention keep their defaults.
RemoteNotificationData ParseRemoteNotificationPayload(const NSValueObject& payload)
{
    RemoteNotificationData data;
    std::vector<std::pair<NSObjectRef, NSObjectRef>> other;
    bool anyOther = false;
    for (const auto& entry : payload.entries)
    {
        const bool isAps = entry.first != nullptr && entry.first->Is(NSValueObject::Kind::String) && entry.first->bytes == "aps";
        if (!isAps)
        {
            // Whatever is not under the text key "aps" belongs to the game and is kept unchanged,
            // in the payload's order.
            other.push_back(entry);
            anyOther = true;
            continue;
        }
        const NSObjectRef& aps = entry.second;
        if (aps == nullptr)
            continue;
        if (const NSObjectRef alert = aps->Lookup("alert"))
        {
            // The alert may be a plain text or a dictionary with the text under "body"; only the
            // dictionary form can set hasAction.
            if (alert->Is(NSValueObject::Kind::Dictionary))
            {
                if (const NSObjectRef body = alert->Lookup("body"))
                    data.alertBody = TextOf(body);
                if (const NSObjectRef showView = alert->Lookup("show-view"))
                    data.hasAction = showView->BoolValue() ? 1 : 0;
            }
            else
                data.alertBody = TextOf(alert);
        }
        if (const NSObjectRef badge = aps->Lookup("badge"))
            data.applicationIconBadgeNumber = static_cast<int32_t>(badge->IntegerValue());
        if (const NSObjectRef sound = aps->Lookup("sound"))
            data.soundName = TextOf(sound);
    }
    // A payload with nothing beside "aps" leaves userInfo unset instead of giving it an empty
    // dictionary.
    if (anyOther)
        data.userInfo = NSValueObject::Dictionary(std::move(other));
    return data;
}

// Zero seconds gives kTicksAtReferenceDate itself, and negative seconds give dates before it.
// ReferenceSecondsFromManagedTicks goes the other way.
int64_t ManagedTicksFromReferenceSeconds(double seconds)
{
    // Truncated to whole ticks; dates beyond the managed range are clamped to it.
    const double ticks = seconds * static_cast<double>(kTicksPerSecond);
    // The reference offset is taken off the upper limit because it is added back after the cast.
    // The sum then stays near 9.2e18 at most, below the int64_t maximum of about 9.22e18. The
    // bounds have to be applied before the cast, since casting a double that is out of range is
    // undefined.
    const double limit = 9.2e18 - static_cast<double>(kTicksAtReferenceDate);
    const double bounded =
        ticks > limit ? limit : (ticks < -static_cast<double>(kTicksAtReferenceDate) ? -static_cast<double>(kTicksAtReferenceDate) : ticks);
    return static_cast<int64_t>(bounded) + kTicksAtReferenceDate;
}

double ReferenceSecondsFromManagedTicks(int64_t ticks)
{
    // The subtraction is done in integers first; turning two large tick counts into doubles before
    // it could round away the small difference.
    return static_cast<double>(ticks - kTicksAtReferenceDate) / static_cast<double>(kTicksPerSecond);
}

// An identifier that is not in the list reads as 0, the Gregorian calendar.
int32_t CalendarIndexByIdentifier(const std::string& identifier)
{
    for (int32_t i = 0; i < kCalendarIndexCount; ++i)
    {
        if (identifier == kCalendarIdentifiers[i])
            return i;
    }
    return 0;
}

// An index outside the list, such as -1, gives an empty string, which
// LocalNotificationSetRepeatCalendar takes as a refusal.
std::string CalendarIdentifierByIndex(int32_t index)
{
    return index >= 0 && index < kCalendarIndexCount ? kCalendarIdentifiers[index] : std::string();
}

void KorvaRecordLocalNotification(const UILocalNotification& notification)
{
    s_ReceivedLocal.push_back(notification);
}

void KorvaRecordRemoteNotification(const NSValueObject& payload)
{
    s_ReceivedRemote.push_back(ParseRemoteNotificationPayload(payload));
}

// This is the live list, not a copy: recording another notification may move its elements and
// clearing removes them, so hold no element across either.
const std::vector<UILocalNotification>& GetReceivedLocalNotifications()
{
    return s_ReceivedLocal;
}

const std::vector<RemoteNotificationData>& GetReceivedRemoteNotifications()
{
    return s_ReceivedRemote;
}

void ClearReceivedNotifications()
{
    s_ReceivedLocal.clear();
    s_ReceivedRemote.clear();
}

// A null result means refusal and comes with a message in error; on success error is left
// untouched.
NSObjectRef ReadRemoteNotificationPayload(const std::string& bytes, std::string& error)
{
    // Checked before parsing, so an oversized payload never reaches the parser. One of exactly the
    // limit passes.
    if (bytes.size() > kRemotePayloadLimit)
    {
        error = "A remote notification payload of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                std::to_string(kRemotePayloadLimit) + " and was refused.";
        return nullptr;
    }
    NSObjectRef payload = NSObjectFromPropertyList(bytes.data(), bytes.size(), kRemotePayloadLimit);
    // A property list may also have an array or a single value at its root. Those are refused,
    // because the split into fields works on dictionary entries.
    if (payload == nullptr || !payload->Is(NSValueObject::Kind::Dictionary))
    {
        error = "A remote notification payload that is no property-list dictionary was refused.";
        return nullptr;
    }
    return payload;
}

// ---- Local notifications ------------------------------------------------------------------

void LocalNotificationInitWrapper(LocalNotificationHolder& holder)
{
    // Frees an earlier notification, so a second initialisation does not leak it. The holder's
    // pointer must therefore be null or owned before the first call.
    LocalNotificationDestroy(holder);
    holder.notification = new ShellLocalNotification();
}

void LocalNotificationDestroy(LocalNotificationHolder& holder)
{
    delete holder.notification;
    // Cleared so that a second destroy deletes null, which does nothing, and later accessors see
    // an empty holder.
    holder.notification = nullptr;
}

// An unset date reads as 0.0, the same as a date set to the reference moment, so the result alone
// cannot tell them apart.
double LocalNotificationGetFireDate(LocalNotificationHolder& holder)
{
    const UILocalNotification* notification = NotificationOf(holder);
    return notification != nullptr && notification->fireDate ? *notification->fireDate : 0.0;
}

void LocalNotificationSetFireDate(LocalNotificationHolder& holder, double seconds)
{
    if (UILocalNotification* notification = NotificationOf(holder))
        notification->fireDate = seconds;
}

// An empty holder and a notification without a time zone both give no text.
ShellText LocalNotificationGetTimeZone(LocalNotificationHolder& holder)
{
    const UILocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr || !notification->timeZone)
        return std::nullopt;
    return EngineString(notification->timeZone->c_str());
}

void LocalNotificationSetTimeZone(LocalNotificationHolder& holder, const EngineString* name)
{
    UILocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr)
        return;
    // An unknown name gives no time zone.
    if (name != nullptr && UIKitTimeZoneKnown(name->c_str()))
        notification->timeZone = std::string(name->c_str());
    else
        notification->timeZone.reset();
}

// The caller names the field by a pointer to member, so one getter serves the optional text
// properties.
ShellText LocalNotificationGetText(LocalNotificationHolder& holder, std::optional<std::string> UILocalNotification::*property)
{
    const UILocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr || !(notification->*property))
        return std::nullopt;
    return EngineString((notification->*property)->c_str());
}

void LocalNotificationSetText(LocalNotificationHolder& holder, std::optional<std::string> UILocalNotification::*property,
                              const EngineString* text)
{
    if (UILocalNotification* notification = NotificationOf(holder))
    {
        // Null removes the text, while an empty text is stored and reads back as present but
        // empty.
        if (text != nullptr)
            notification->*property = std::string(text->c_str());
        else
            (notification->*property).reset();
    }
}

int32_t LocalNotificationGetRepeatCalendar(LocalNotificationHolder& holder)
{
    const UILocalNotification* notification = NotificationOf(holder);
    if (notification != nullptr && notification->repeatCalendar)
        return CalendarIndexByIdentifier(*notification->repeatCalendar);
    // With no repeat calendar set, the answer is the user's current calendar, so a script cannot
    // see that none was chosen.
    return CalendarIndexByIdentifier(UIKitCurrentCalendarIdentifier());
}

void LocalNotificationSetRepeatCalendar(LocalNotificationHolder& holder, int32_t index)
{
    UILocalNotification* notification = NotificationOf(holder);
    const std::string identifier = CalendarIdentifierByIndex(index);
    // An empty holder, an index outside the list and a calendar the system does not know all leave
    // the previous choice in place.
    if (notification == nullptr || identifier.empty() || !UIKitCalendarKnown(identifier))
        return;
    notification->repeatCalendar = identifier;
}

// ---- Conversions ---------------------------------------------------------------------------

ScriptingObjectPtr NSObjectToManaged(const NSValueObject* value)
{
    // Null in gives null out, and the container cases leave such elements out instead of storing
    // null.
    if (value == nullptr)
        return nullptr;
    const CoreLibraryClasses& core = CoreClasses();
    switch (value->kind)
    {
    case NSValueObject::Kind::Dictionary:
        return NSDictionaryToManagedHashtable(value);
    case NSValueObject::Kind::Array:
    {
        ScriptingObjectPtr list = NewWithDefaultConstructor(core.arrayList);
        const ScriptingMethodPtr add = MethodNamed(core.arrayList, "Add", 1);
        for (const NSObjectRef& element : value->elements)
        {
            ScriptingObjectPtr converted = NSObjectToManaged(element.get());
            // The list closes up over a skipped element: three elements of which one converts to
            // null give a list of two, with later indexes moved down.
            if (converted == nullptr)
                continue;
            ScriptingInvocation call(list, add);
            call.AddObject(converted);
            InvokeOrRaise(call);
        }
        return list;
    }
    case NSValueObject::Kind::String:
        return AsObject(ManagedStringOf(value->bytes));
    case NSValueObject::Kind::Data:
    {
        // Data becomes a list of boxed bytes, which ManagedToNSObject recognises by its first
        // element and turns back into data. Empty data has no first element, so it comes back as
        // an empty array.
        ScriptingObjectPtr list = NewWithDefaultConstructor(core.arrayList);
        const ScriptingMethodPtr add = MethodNamed(core.arrayList, "Add", 1);
        for (const char byte : value->bytes)
        {
            ScriptingInvocation call(list, add);
            call.AddObject(Box(core.byte, static_cast<uint8_t>(byte)));
            InvokeOrRaise(call);
        }
        return list;
    }
    case NSValueObject::Kind::Date:
    {
        // A DateTime is a value type, so its constructor runs directly on this storage, which must
        // be as wide as the managed struct. The same bytes are then boxed.
        int64_t date = 0;
        ScriptingInvocation construct(static_cast<void*>(&date), MethodNamed(core.dateTime, ".ctor", 1));
        construct.AddLong(ManagedTicksFromReferenceSeconds(value->seconds));
        InvokeOrRaise(construct);
        return Box(core.dateTime, date);
    }
    case NSValueObject::Kind::Number:
    {
        // The encoding is the number's one-letter C type. A longer one, or a letter without a case
        // below, gives null, so the number is left out of its container rather than raising.
        if (value->encoding.size() != 1)
            return nullptr;
        switch (value->encoding[0])
        {
        case 'c':
            // The 'c' encoding is read as a Boolean, not as a small integer: any value but zero
            // becomes true.
            return Box(core.boolean, static_cast<uint8_t>(value->integer != 0 ? 1 : 0));
        case 'd':
            return Box(core.doubleClass, value->real);
        case 'f':
            return Box(core.single, static_cast<float>(value->real));
        case 'i':
            return Box(core.int32, static_cast<int32_t>(value->integer));
        case 'q':
            return Box(core.int64, value->integer);
        default:
            return nullptr;
        }
    }
    }
    // Reached by a kind that has no case above; the raise ends the whole conversion, nested
    // containers included.
    RaiseInvalidKeyValueType();
}

ScriptingObjectPtr NSDictionaryToManagedHashtable(const NSValueObject* dictionary)
{
    const CoreLibraryClasses& core = CoreClasses();
    ScriptingObjectPtr table = NewWithDefaultConstructor(core.hashtable);
    // No dictionary still gives a table, an empty one, so scripts that read user information need
    // no null check for it.
    if (dictionary == nullptr)
        return table;
    const ScriptingMethodPtr add = MethodNamed(core.hashtable, "Add", 2);
    for (const auto& [key, value] : dictionary->entries)
    {
        // One key that is not a text fails the whole table, unlike a value that converts to null,
        // which costs only its own entry.
        if (key == nullptr || !key->Is(NSValueObject::Kind::String))
            RaiseInvalidKeyValueType();
        ScriptingObjectPtr converted = NSObjectToManaged(value.get());
        if (converted == nullptr)
            continue;
        ScriptingInvocation call(table, add);
        call.AddStringObject(ManagedStringOf(key->bytes));
        call.AddObject(converted);
        InvokeOrRaise(call);
    }
    return table;
}

NSObjectRef ManagedToNSObject(ScriptingObjectPtr value)
{
    if (value == nullptr)
        return nullptr;
    const CoreLibraryClasses& core = CoreClasses();
    const ScriptingClassPtr klass = scripting_object_get_class(value);
    // The container tests come before the exact class tests. A class that is both a dictionary and
    // a list is converted as a dictionary, which keeps its keys.
    if (core.iDictionary != nullptr && scripting_class_is_subclass_of(klass, core.iDictionary))
        return ManagedDictionaryToNSDictionary(value);
    if (core.iList != nullptr && scripting_class_is_subclass_of(klass, core.iList))
    {
        const int32_t count = Unboxed<int32_t>(
            InvokeManagedGetter(MethodNamed(klass, "get_Count", 0, "System.Collections.Generic.ICollection`1.get_Count"), value));
        // The first element decides how the whole list is read. A list starting with a byte must
        // hold only bytes and becomes data. A list starting with a text becomes an array, and a
        // byte further on raises there, as a single byte has no conversion of its own.
        ScriptingObjectPtr first = nullptr;
        if (count > 0)
        {
            ScriptingInvocation item(value, MethodNamed(klass, "get_Item", 1, "System.Collections.Generic.IList`1.get_Item"));
            item.AddInt(0);
            first = InvokeOrRaise(item);
        }
        const char* const enumerate = "GetEnumerator";
        const char* const enumerateGeneric = "System.Collections.Generic.IEnumerable`1.GetEnumerator";
        if (IsOfClass(first, core.byte))
        {
            std::string bytes;
            bytes.reserve(static_cast<size_t>(count));
            ForEachManaged(value, enumerate, enumerateGeneric,
                           [&](ScriptingObjectPtr enumerator, ScriptingClassPtr enumeratorClass)
                           {
                               ScriptingObjectPtr element = InvokeManagedGetter(MethodNamed(enumeratorClass, "get_Current", 0), enumerator);
                               // Checked for each element, since an untyped list may mix types: 1,
                               // 2 as bytes and then a text raises instead of giving two bytes.
                               if (!IsOfClass(element, core.byte))
                                   RaiseInvalidKeyValueType();
                               bytes.push_back(static_cast<char>(Unboxed<uint8_t>(element)));
                           });
            return NSValueObject::Data(std::move(bytes));
        }
        std::vector<NSObjectRef> elements;
        // Each element goes through the full conversion, so lists and dictionaries may nest. Null
        // elements are left out, which can make the array shorter than the list.
        ForEachManaged(value, enumerate, enumerateGeneric,
                       [&](ScriptingObjectPtr enumerator, ScriptingClassPtr enumeratorClass)
                       {
                           if (NSObjectRef element =
                                   ManagedToNSObject(InvokeManagedGetter(MethodNamed(enumeratorClass, "get_Current", 0), enumerator)))
                               elements.push_back(std::move(element));
                       });
        return NSValueObject::Array(std::move(elements));
    }
    // From here the class must match exactly. A type outside these tests, such as an unsigned
    // integer or an enum, falls through to the raise at the end.
    if (klass == core.string)
        return ManagedStringToNSString(reinterpret_cast<ScriptingStringPtr>(value));
    if (klass == core.dateTime)
    {
        // The platform's date counts from a fixed moment, so local time has to become universal
        // time before its ticks are read. Converting back builds the DateTime from ticks alone, so
        // a local time returns as universal time.
        const int64_t ticks = Unboxed<int64_t>(InvokeManagedGetter(MethodNamed(core.dateTime, "get_Ticks", 0), UniversalTimeOf(value)));
        return NSValueObject::Date(ReferenceSecondsFromManagedTicks(ticks));
    }
    if (klass == core.int32)
        return NSValueObject::Integer(Unboxed<int32_t>(value), "i");
    if (klass == core.int64)
        return NSValueObject::Integer(Unboxed<int64_t>(value), "q");
    if (klass == core.single)
        return NSValueObject::Real(Unboxed<float>(value), "f");
    if (klass == core.doubleClass)
        return NSValueObject::Real(Unboxed<double>(value), "d");
    if (klass == core.boolean)
        return NSValueObject::Boolean(Unboxed<uint8_t>(value) != 0);
    RaiseInvalidKeyValueType();
}

NSObjectRef ManagedDictionaryToNSDictionary(ScriptingObjectPtr dictionary)
{
    std::vector<std::pair<NSObjectRef, NSObjectRef>> entries;
    // Null gives an empty dictionary here; LocalNotificationSetUserInfo tests for null itself, to
    // store no information at all.
    if (dictionary == nullptr)
        return NSValueObject::Dictionary(std::move(entries));
    const CoreLibraryClasses& core = CoreClasses();
    // A later duplicate key replaces the earlier value in its place.
    std::unordered_map<std::string, size_t> indexByKey;
    ForEachManaged(dictionary, "GetEnumerator", nullptr,
                   [&](ScriptingObjectPtr enumerator, ScriptingClassPtr enumeratorClass)
                   {
                       ScriptingObjectPtr key = InvokeManagedGetter(
                           MethodNamed(enumeratorClass, "get_Key", 0, "System.Collections.IDictionaryEnumerator.get_Key"), enumerator);
                       // As in the other direction, only text keys are allowed, and one of another
                       // type fails the whole conversion.
                       if (!IsOfClass(key, core.string))
                           RaiseInvalidKeyValueType();
                       NSObjectRef platformKey = ManagedStringToNSString(reinterpret_cast<ScriptingStringPtr>(key));
                       NSObjectRef platformValue = ManagedToNSObject(InvokeManagedGetter(
                           MethodNamed(enumeratorClass, "get_Value", 0, "System.Collections.IDictionaryEnumerator.get_Value"), enumerator));
                       // An entry whose value converts to null is left out together with its key.
                       if (platformKey == nullptr || platformValue == nullptr)
                           return;
                       // For a key already seen, emplace changes nothing and returns the first
                       // position. The entries a=1, b=2, a=3 therefore end as a=3, b=2.
                       const auto [place, added] = indexByKey.emplace(platformKey->bytes, entries.size());
                       if (added)
                           entries.emplace_back(std::move(platformKey), std::move(platformValue));
                       else
                           entries[place->second].second = std::move(platformValue);
                   });
    return NSValueObject::Dictionary(std::move(entries));
}

NSObjectRef ManagedStringToNSString(ScriptingStringPtr string)
{
    if (string == nullptr)
        return nullptr;
    const EngineString utf8 = ScriptingStringToEngineString(string);
    // The size is passed along, so a zero byte inside the text does not cut it short.
    return NSValueObject::String(std::string(utf8.c_str(), utf8.size()));
}

ScriptingObjectPtr InvokeManagedGetter(ScriptingMethodPtr method, ScriptingObjectPtr object)
{
    // Null for a missing object or method lets callers chain lookups and calls without checking
    // each step.
    if (object == nullptr || !method)
        return nullptr;
    // A method of a value type expects a pointer to the data inside the box. No copy is made here,
    // so an enumerator struct that moves on in MoveNext is found at its new place by the next
    // call.
    if (scripting_class_is_valuetype(scripting_object_get_class(object)))
    {
        ScriptingInvocation call(scripting_object_unbox(object), method);
        return InvokeOrRaise(call);
    }
    ScriptingInvocation call(object, method);
    return InvokeOrRaise(call);
}

EngineString KorvaStringFromNSString(const NSValueObject* string)
{
    // A value of another kind is treated like a missing one, so its bytes are not mistaken for
    // text.
    return KorvaStringFromNSStringOrEmpty(string != nullptr && string->Is(NSValueObject::Kind::String) ? &string->bytes : nullptr);
}

ScriptingObjectPtr LocalNotificationGetUserInfo(LocalNotificationHolder& holder)
{
    const UILocalNotification* notification = NotificationOf(holder);
    // Null is returned only for an empty holder; a notification without information gives an empty
    // table.
    return notification != nullptr ? NSDictionaryToManagedHashtable(notification->userInfo.get()) : nullptr;
}

void LocalNotificationSetUserInfo(LocalNotificationHolder& holder, ScriptingObjectPtr dictionary)
{
    UILocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr)
        return;
    // Converted whole first: a raise leaves the old information in place.
    NSObjectRef converted = dictionary != nullptr ? ManagedDictionaryToNSDictionary(dictionary) : nullptr;
    notification->userInfo = std::move(converted);
}

ScriptingObjectPtr RemoteNotificationGetUserInfo(const RemoteNotificationData& data)
{
    return NSDictionaryToManagedHashtable(data.userInfo.get());
}

// ---- The display list ----------------------------------------------------------------------

void KorvaSendDisplayListToEngine()
{
    // The next frame's platform events fire the managed display update.
    RequestDisplaysUpdatedEvent();
    // The request above stands even if one of the checks below returns early, so the update event
    // does not depend on the list being rebuilt.
    DisplayManager* manager = DisplayManager::Existing();
    const ScriptingMethodPtr recreate = GetCommonScriptingClasses().displayRecreateDisplayList;
    if (manager == nullptr || !recreate)
        return;
    const ScriptingClassPtr intPtr = scripting_class_from_name(scripting_get_corlib(), "System", "IntPtr");
    if (intPtr == nullptr)
        return;
    // Gathered first because the managed array needs its final length when it is made.
    std::vector<UIScreen*> available;
    for (UIScreen* screen : UIScreen::Screens())
    {
        if (manager->displayAvailable(screen))
            available.push_back(screen);
    }
    const int32_t count = static_cast<int32_t>(available.size());
    ScriptingArrayPtr array = scripting_array_new(intPtr, sizeof(intptr_t), count);
    // Scripts get each screen's address as an IntPtr. It is a bare handle that does not keep the
    // screen alive.
    for (int32_t i = 0; i < count; ++i)
        *static_cast<intptr_t*>(GetScriptingArrayElementPtr(array, i, sizeof(intptr_t))) =
            reinterpret_cast<intptr_t>(available[static_cast<size_t>(i)]);
    ScriptingInvocation call(recreate);
    call.AddArray(array);
    // Received but not raised, unlike in InvokeOrRaise: an error in the managed rebuild ends here
    // and does not reach this function's caller.
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}
