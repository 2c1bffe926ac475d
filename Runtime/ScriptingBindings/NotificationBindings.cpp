// Internal calls of KorvaEngine.iOS.LocalNotification and RemoteNotification:
// the shell's platform notifications. A local notification's record is a
// one-pointer holder of the platform object; a remote one's record is the
// platform object itself. A wrapper without record (never made, or destroyed)
// reads as empty and ignores writes instead of reaching the platform through
// a null pointer.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Shell.h"

// Property calls from scripts pass through a few small templates that look up the wrapper's
// record, then run a lambda with the shell services and that record. Getters supply a fallback
// value for a wrapper without record, and setters skip the lambda. Local notifications are made by
// InitWrapper and given up by Destroy, which own the holder's memory between them; remote ones are
// only read and destroyed here. Texts cross as optional values on the way out and as pointers on
// the way in, so that no text and an empty text stay distinct.
struct KorvaEngine_iOS_LocalNotification;
struct KorvaEngine_iOS_RemoteNotification;

namespace
{
// A missing platform text reads as null.
System_String* NotificationText(const ShellText& text)
{
    // A text that is present but empty still becomes a managed string; only an absent one gives
    // null.
    return text.has_value() ? korva::bindings::NewManagedString(*text) : nullptr;
}

// The holder's answer, or none without holder.
template <class Result, class Read> Result ReadLocalNotification(KorvaEngine_iOS_LocalNotification* self, Result none, Read read)
{
    // A null holder covers both a null wrapper and one without record. The services are then not
    // fetched at all, and the fallback is returned as it is.
    LocalNotificationHolder* holder = korva::bindings::RecordOrNull<LocalNotificationHolder>(self);
    return holder != nullptr ? read(GetShellDeviceServices(), *holder) : none;
}

// Nothing tells the script that a write was dropped: without a holder the lambda does not run and
// no exception is raised.
template <class Write> void WriteLocalNotification(KorvaEngine_iOS_LocalNotification* self, Write write)
{
    if (LocalNotificationHolder* holder = korva::bindings::RecordOrNull<LocalNotificationHolder>(self))
        write(GetShellDeviceServices(), *holder);
}

// A null managed string clears the property.
template <class Write> void WriteLocalNotificationText(KorvaEngine_iOS_LocalNotification* self, System_String* value, Write write)
{
    // The lambda captures by reference, which holds because WriteLocalNotification runs it before
    // returning. It must not be stored for later.
    WriteLocalNotification(self,
                           [&](ShellDeviceServices& services, LocalNotificationHolder& holder)
                           {
                               // Null has to be caught before the conversion, which turns a null
                               // string into an empty one. Otherwise clearing a property would set
                               // it to an empty text.
                               if (korva::bindings::IsNullString(value))
                               {
                                   write(services, holder, nullptr);
                                   return;
                               }
                               const EngineString text = korva::bindings::ToEngineString(value);
                               // The text lives only until this lambda ends, so the service must
                               // copy it if it wants to keep it.
                               write(services, holder, &text);
                           });
}

template <class Result, class Read> Result ReadRemoteNotification(KorvaEngine_iOS_RemoteNotification* self, Result none, Read read)
{
    // The same pattern as for local notifications, but the record is the platform object itself,
    // with no holder between.
    ShellRemoteNotification* notification = korva::bindings::RecordOrNull<ShellRemoteNotification>(self);
    return notification != nullptr ? read(GetShellDeviceServices(), *notification) : none;
}
} // namespace

namespace korva::icalls::KorvaEngine::iOS::LocalNotification
{
void InitWrapper(KorvaEngine_iOS_LocalNotification* self)
{
    // Checked before anything is allocated, as a holder made for a null wrapper would have nowhere
    // to be stored.
    if (self == nullptr)
        RaiseNullExceptionObject(nullptr);
    // If the allocation fails, the wrapper simply stays without record and behaves like a
    // destroyed one: reads give fallbacks and writes are dropped.
    auto* holder = KORVA_NEW(LocalNotificationHolder, MemLabel::Default);
    if (holder == nullptr)
        return;
    // The holder is filled before it is stored, so the wrapper does not carry one that has not
    // been set up.
    GetShellDeviceServices().LocalNotificationInitWrapper(*holder);
    // From here the wrapper holds the only reference to the holder kept by this code, until
    // Destroy takes it back.
    bindings::StoreRecord(self, holder);
}

void Destroy(KorvaEngine_iOS_LocalNotification* self)
{
    // Taking the record also removes it from the wrapper, so a second Destroy finds null and
    // returns instead of freeing twice.
    LocalNotificationHolder* holder = bindings::TakeRecord<LocalNotificationHolder>(self);
    if (holder == nullptr)
        return;
    // The platform object has to go first, because the holder is the way to reach it.
    GetShellDeviceServices().LocalNotificationDestroy(*holder);
    // The label must match the one given to KORVA_NEW in InitWrapper.
    KORVA_DELETE(holder, MemLabel::Default);
}

double GetFireDate(KorvaEngine_iOS_LocalNotification* self)
{
    // A missing record reads as 0.0, which a script cannot tell from a stored date of 0.
    return ReadLocalNotification(self, 0.0,
                                 [](ShellDeviceServices& s, LocalNotificationHolder& h) { return s.LocalNotificationGetFireDate(h); });
}

void SetFireDate(KorvaEngine_iOS_LocalNotification* self, double dt)
{
    // The number is captured by value and handed on unchanged; its unit and range are not checked
    // here.
    WriteLocalNotification(self, [dt](ShellDeviceServices& s, LocalNotificationHolder& h) { s.LocalNotificationSetFireDate(h, dt); });
}

System_String* get_timeZone(KorvaEngine_iOS_LocalNotification* self)
{
    // The result type is spelled out because a bare nullptr would make Result deduce as
    // std::nullptr_t, which the lambda's string pointer cannot convert to. The other getters that
    // fall back to nullptr need this too.
    return ReadLocalNotification<System_String*>(self, nullptr,
                                                 [](ShellDeviceServices& s, LocalNotificationHolder& h)
                                                 { return NotificationText(s.LocalNotificationGetTimeZone(h)); });
}

void set_timeZone(KorvaEngine_iOS_LocalNotification* self, System_String* value)
{
    // A null managed string arrives in the lambda as a null pointer and is passed on untested, so
    // the service has to accept null as a request to clear the time zone.
    WriteLocalNotificationText(self, value,
                               [](ShellDeviceServices& s, LocalNotificationHolder& h, const EngineString* text)
                               { s.LocalNotificationSetTimeZone(h, text); });
}

System_String* get_alertBody(KorvaEngine_iOS_LocalNotification* self)
{
    return ReadLocalNotification<System_String*>(self, nullptr,
                                                 [](ShellDeviceServices& s, LocalNotificationHolder& h)
                                                 { return NotificationText(s.LocalNotificationGetAlertBody(h)); });
}

void set_alertBody(KorvaEngine_iOS_LocalNotification* self, System_String* value)
{
    // The three cases stay apart: a null string clears the body, an empty one sets an empty text,
    // and a wrapper without record changes nothing.
    WriteLocalNotificationText(self, value,
                               [](ShellDeviceServices& s, LocalNotificationHolder& h, const EngineString* text)
                               { s.LocalNotificationSetAlertBody(h, text); });
}

System_String* get_alertAction(KorvaEngine_iOS_LocalNotification* self)
{
    // Null means either that the platform has no action text or that the wrapper has no record.
    return ReadLocalNotification<System_String*>(self, nullptr,
                                                 [](ShellDeviceServices& s, LocalNotificationHolder& h)
                                                 { return NotificationText(s.LocalNotificationGetAlertAction(h)); });
}

void set_alertAction(KorvaEngine_iOS_LocalNotification* self, System_String* value)
{
    WriteLocalNotificationText(self, value,
                               [](ShellDeviceServices& s, LocalNotificationHolder& h, const EngineString* text)
                               { s.LocalNotificationSetAlertAction(h, text); });
}

System_String* get_alertLaunchImage(KorvaEngine_iOS_LocalNotification* self)
{
    return ReadLocalNotification<System_String*>(self, nullptr,
                                                 [](ShellDeviceServices& s, LocalNotificationHolder& h)
                                                 { return NotificationText(s.LocalNotificationGetAlertLaunchImage(h)); });
}

void set_alertLaunchImage(KorvaEngine_iOS_LocalNotification* self, System_String* value)
{
    WriteLocalNotificationText(self, value,
                               [](ShellDeviceServices& s, LocalNotificationHolder& h, const EngineString* text)
                               { s.LocalNotificationSetAlertLaunchImage(h, text); });
}

System_String* get_soundName(KorvaEngine_iOS_LocalNotification* self)
{
    return ReadLocalNotification<System_String*>(self, nullptr,
                                                 [](ShellDeviceServices& s, LocalNotificationHolder& h)
                                                 { return NotificationText(s.LocalNotificationGetSoundName(h)); });
}

void set_soundName(KorvaEngine_iOS_LocalNotification* self, System_String* value)
{
    WriteLocalNotificationText(self, value,
                               [](ShellDeviceServices& s, LocalNotificationHolder& h, const EngineString* text)
                               { s.LocalNotificationSetSoundName(h, text); });
}

int32_t get_repeatInterval(KorvaEngine_iOS_LocalNotification* self)
{
    // The literal 0 lets Result deduce as int, which fits the returned int32_t, so no explicit
    // type is needed. The interval is a plain number here and is not mapped to names.
    return ReadLocalNotification(
        self, 0, [](ShellDeviceServices& s, LocalNotificationHolder& h) { return s.LocalNotificationGetRepeatInterval(h); });
}

void set_repeatInterval(KorvaEngine_iOS_LocalNotification* self, int32_t value)
{
    WriteLocalNotification(self,
                           [value](ShellDeviceServices& s, LocalNotificationHolder& h) { s.LocalNotificationSetRepeatInterval(h, value); });
}

int32_t get_repeatCalendar(KorvaEngine_iOS_LocalNotification* self)
{
    return ReadLocalNotification(
        self, 0, [](ShellDeviceServices& s, LocalNotificationHolder& h) { return s.LocalNotificationGetRepeatCalendar(h); });
}

void set_repeatCalendar(KorvaEngine_iOS_LocalNotification* self, int32_t value)
{
    // The value goes to the service without a range check, so an unknown calendar number is not
    // caught here.
    WriteLocalNotification(self,
                           [value](ShellDeviceServices& s, LocalNotificationHolder& h) { s.LocalNotificationSetRepeatCalendar(h, value); });
}

int32_t get_hasAction(KorvaEngine_iOS_LocalNotification* self)
{
    // The bool is turned into an integer inside the lambda, so that both outcomes have the type of
    // the fallback 0. Without a record the property therefore reads as false.
    return ReadLocalNotification(self, 0,
                                 [](ShellDeviceServices& s, LocalNotificationHolder& h)
                                 { return bindings::BooleanResult(s.LocalNotificationGetHasAction(h)); });
}

void set_hasAction(KorvaEngine_iOS_LocalNotification* self, int32_t value)
{
    // The integer is reduced to a bool before the service sees it, so any non-zero value sets the
    // flag.
    WriteLocalNotification(self,
                           [value](ShellDeviceServices& s, LocalNotificationHolder& h) { s.LocalNotificationSetHasAction(h, value != 0); });
}

int32_t get_applicationIconBadgeNumber(KorvaEngine_iOS_LocalNotification* self)
{
    // A missing record reads as 0, the same as a badge number of 0.
    return ReadLocalNotification(
        self, 0, [](ShellDeviceServices& s, LocalNotificationHolder& h) { return s.LocalNotificationGetApplicationIconBadgeNumber(h); });
}

void set_applicationIconBadgeNumber(KorvaEngine_iOS_LocalNotification* self, int32_t value)
{
    WriteLocalNotification(self, [value](ShellDeviceServices& s, LocalNotificationHolder& h)
                           { s.LocalNotificationSetApplicationIconBadgeNumber(h, value); });
}

System_String* get_defaultSoundName()
{
    // The default name belongs to no single notification, so the services are asked directly,
    // without a wrapper or a record. It can still be null if the platform gives no text.
    return NotificationText(GetShellDeviceServices().LocalNotificationGetDefaultSoundName());
}

System_Object* get_userInfo(KorvaEngine_iOS_LocalNotification* self)
{
    // The service already returns a managed object; it is only viewed under another type, not
    // converted.
    return ReadLocalNotification<System_Object*>(self, nullptr,
                                                 [](ShellDeviceServices& s, LocalNotificationHolder& h)
                                                 { return bindings::AsLayout<System_Object>(s.LocalNotificationGetUserInfo(h)); });
}

void set_userInfo(KorvaEngine_iOS_LocalNotification* self, System_Object* value)
{
    // Null is not treated specially here: it goes to the service as a null object, without the
    // separate clearing branch that texts have.
    WriteLocalNotification(self, [value](ShellDeviceServices& s, LocalNotificationHolder& h)
                           { s.LocalNotificationSetUserInfo(h, bindings::AsScriptingObject(value)); });
}
} // namespace korva::icalls::KorvaEngine::iOS::LocalNotification

namespace korva::icalls::KorvaEngine::iOS::RemoteNotification
{
System_String* get_alertBody(KorvaEngine_iOS_RemoteNotification* self)
{
    // The explicit result type is needed for the same reason as in the local getters, since the
    // fallback is nullptr.
    return ReadRemoteNotification<System_String*>(self, nullptr,
                                                  [](ShellDeviceServices& s, ShellRemoteNotification& n)
                                                  { return NotificationText(s.RemoteNotificationGetAlertBody(n)); });
}

int32_t get_hasAction(KorvaEngine_iOS_RemoteNotification* self)
{
    // Converted inside the lambda to match the integer fallback, so a notification without record
    // reads as having no action.
    return ReadRemoteNotification(self, 0,
                                  [](ShellDeviceServices& s, ShellRemoteNotification& n)
                                  { return bindings::BooleanResult(s.RemoteNotificationGetHasAction(n)); });
}

int32_t get_applicationIconBadgeNumber(KorvaEngine_iOS_RemoteNotification* self)
{
    return ReadRemoteNotification(
        self, 0, [](ShellDeviceServices& s, ShellRemoteNotification& n) { return s.RemoteNotificationGetApplicationIconBadgeNumber(n); });
}

System_String* get_soundName(KorvaEngine_iOS_RemoteNotification* self)
{
    return ReadRemoteNotification<System_String*>(self, nullptr,
                                                  [](ShellDeviceServices& s, ShellRemoteNotification& n)
                                                  { return NotificationText(s.RemoteNotificationGetSoundName(n)); });
}

System_Object* get_userInfo(KorvaEngine_iOS_RemoteNotification* self)
{
    // As with local notifications, the managed object is handed over as it is, and null stands for
    // a missing record.
    return ReadRemoteNotification<System_Object*>(self, nullptr,
                                                  [](ShellDeviceServices& s, ShellRemoteNotification& n)
                                                  { return bindings::AsLayout<System_Object>(s.RemoteNotificationGetUserInfo(n)); });
}

void Destroy(KorvaEngine_iOS_RemoteNotification* self)
{
    // There is no KORVA_DELETE here, unlike in the local Destroy: the record is the platform
    // object and disposing of it is the service's task. The record leaves the wrapper first, so a
    // repeated call does nothing.
    if (ShellRemoteNotification* notification = bindings::TakeRecord<ShellRemoteNotification>(self))
        GetShellDeviceServices().RemoteNotificationDestroy(*notification);
}
} // namespace korva::icalls::KorvaEngine::iOS::RemoteNotification
