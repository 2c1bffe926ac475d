// Managed members of the analytics classes: the lazy handler, the owners'
// release and the conversion of each dictionary value to a parameter kind.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Shared guard of the two static CustomEvent calls. The null test comes first so that get_Length
// is not called on a null string. Only the length counts: "" raises the argument exception, while
// a single space has length 1 and passes. The caller hands in the get_Length method info because
// this helper does no metadata set-up of its own.
void AnalyticsCheckName(System_String* name, const TarvicMethodInfo* getLength)
{
    if (name == nullptr || System_String_get_Length(name, getLength) == 0)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetArgumentException("customEventName", "Cannot set custom event name to an empty or null string"));
}
} // namespace

// Creates the one handler on first use and keeps it in the class's static field, so later calls
// return the same object for as long as the field is set. Both static CustomEvent calls get their
// handler here, and nothing else in these bodies writes the field.
TV_BODY(KorvaEngine_Analytics_Analytics_GetHandler)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_Analytics_GetHandler);
    (void)method;
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_Analytics_Analytics_StaticFields>(TV_CLASS(KorvaEngine.Analytics.Analytics));
    if (statics->s_Handler != nullptr)
        return statics->s_Handler;
    auto* handler = reinterpret_cast<KorvaEngine_Analytics_KorvaAnalyticsHandler*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Analytics.KorvaAnalyticsHandler)));
    // The field is assigned only after the constructor returns. If InternalCreate raises inside
    // it, s_Handler stays null and the next call starts again with a new object, instead of
    // handing out a half-built one.
    KorvaEngine_Analytics_KorvaAnalyticsHandler_ctor(handler, TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::.ctor()));
    statics->s_Handler = handler;
    return handler;
}

// Sends an event that has a name and no parameters. The result of SendCustomEventName is passed
// back unchanged.
TV_BODY(KorvaEngine_Analytics_Analytics_CustomEvent_String)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_Analytics_CustomEvent_String);
    (void)method;
    // The name is checked before the handler is fetched, so a rejected name raises without
    // creating the handler as a side effect.
    AnalyticsCheckName(customEventName, TV_METHOD(System.String::get_Length()));
    KorvaEngine_Analytics_KorvaAnalyticsHandler* handler =
        KorvaEngine_Analytics_Analytics_GetHandler(TV_METHOD(KorvaEngine.Analytics.Analytics::GetHandler()));
    // Without a handler the call returns 1 to its caller rather than raising, and nothing is sent.
    if (handler == nullptr)
        return 1;
    return KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEventName(
        handler, customEventName, TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::SendCustomEventName(System.String)));
}

// Sends an event with parameters in three steps: build a CustomEventData for the name, copy the
// dictionary into it, then hand the filled object to the handler. The order matters because
// SendCustomEvent is given only the data object and never sees the dictionary.
TV_BODY(KorvaEngine_Analytics_Analytics_CustomEvent_String_Dictionary_String_Object)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_Analytics_CustomEvent_String_Dictionary_String_Object);
    (void)method;
    AnalyticsCheckName(customEventName, TV_METHOD(System.String::get_Length()));
    KorvaEngine_Analytics_KorvaAnalyticsHandler* handler =
        KorvaEngine_Analytics_Analytics_GetHandler(TV_METHOD(KorvaEngine.Analytics.Analytics::GetHandler()));
    if (handler == nullptr)
        return 1;
    // A null dictionary means no parameters and takes the name-only path; it must be caught here
    // because AddEntries raises on null. An empty dictionary is not null, so it still builds a
    // CustomEventData, adds nothing to it and goes out through SendCustomEvent.
    if (eventData == nullptr)
        return KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEventName(
            handler, customEventName, TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::SendCustomEventName(System.String)));
    auto* data =
        reinterpret_cast<KorvaEngine_Analytics_CustomEventData*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Analytics.CustomEventData)));
    KorvaEngine_Analytics_CustomEventData_ctor(data, customEventName,
                                               TV_METHOD(KorvaEngine.Analytics.CustomEventData::.ctor(System.String)));
    // An unsupported value raises from here, before the send below is reached. The event is then
    // not sent at all, even if earlier entries were already added to data.
    KorvaEngine_Analytics_CustomEventData_AddEntries(
        data, eventData,
        TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddEntries(System.Collections.Generic.Dictionary<System.String, System.Object>)));
    return KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEvent(
        handler, data, TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::SendCustomEvent(KorvaEngine.Analytics.CustomEventData)));
}

// KorvaAnalyticsHandler ---------------------------------------------------------------

TV_BODY(KorvaEngine_Analytics_KorvaAnalyticsHandler_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_KorvaAnalyticsHandler_ctor);
    (void)method;
    // The base constructor runs first, then InternalCreate sets up the side that InternalDestroy
    // later releases. Dispose and Finalize are the two routes to that release.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalCreate(self,
                                                               TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::InternalCreate()));
}

// try { InternalDestroy(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_Analytics_KorvaAnalyticsHandler_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_KorvaAnalyticsHandler_Finalize);
    (void)method;
    try
    {
        // A managed exception from the release must not skip the base finalizer, which is why this
        // call alone sits inside the try.
        KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalDestroy(
            self, TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::InternalDestroy()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        // This is the failure half of the finally: the base finalizer runs, then the bare throw
        // passes on the original exception instead of a new one.
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    // The success half stays outside the try. Inside it, an exception from the base finalizer
    // would land in the catch above and run that finalizer a second time.
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

// Releases the handler at a time the owner chooses instead of waiting for the collector. It shares
// InternalDestroy with Finalize, so a change to how the release works belongs there and not in one
// of the two callers.
TV_BODY(KorvaEngine_Analytics_KorvaAnalyticsHandler_Dispose)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_KorvaAnalyticsHandler_Dispose);
    (void)method;
    KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalDestroy(self,
                                                                TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::InternalDestroy()));
    // Suppression comes after the release on purpose. If InternalDestroy raises, this line is not
    // reached and the finalizer can still try the release; once the release has succeeded, the
    // finalizer has nothing left to do and is switched off.
    System_GC_SuppressFinalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.GC::SuppressFinalize(System.Object)));
}

// Instance counterpart of the static call. It forwards the name as it is: the null and empty test
// belongs to the static entry points and is not repeated here.
TV_BODY(KorvaEngine_Analytics_KorvaAnalyticsHandler_CustomEvent_String)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_KorvaAnalyticsHandler_CustomEvent_String);
    (void)method;
    return KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEventName(
        self, customEventName, TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::SendCustomEventName(System.String)));
}

// Takes a CustomEventData the caller has already filled. The static dictionary overload does not
// pass through here; it calls SendCustomEvent directly.
TV_BODY(KorvaEngine_Analytics_KorvaAnalyticsHandler_CustomEvent_CustomEventData)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_KorvaAnalyticsHandler_CustomEvent_CustomEventData);
    (void)method;
    return KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEvent(
        self, eventData, TV_METHOD(KorvaEngine.Analytics.KorvaAnalyticsHandler::SendCustomEvent(KorvaEngine.Analytics.CustomEventData)));
}

// CustomEventData ---------------------------------------------------------------------

TV_BODY(KorvaEngine_Analytics_CustomEventData_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_ctor);
    (void)method;
    // Same order as in the handler: base constructor first, then InternalCreate, which receives
    // the event name. No parameter is added at this point; entries arrive later through the Add
    // overloads or AddEntries.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_Analytics_CustomEventData_InternalCreate(self, name,
                                                         TV_METHOD(KorvaEngine.Analytics.CustomEventData::InternalCreate(System.String)));
}

// Follows the same try and finally pattern as the handler's finalizer: the base finalizer runs
// once whether or not the release raises, and the exception still reaches the caller.
TV_BODY(KorvaEngine_Analytics_CustomEventData_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Finalize);
    (void)method;
    try
    {
        KorvaEngine_Analytics_CustomEventData_InternalDestroy(self, TV_METHOD(KorvaEngine.Analytics.CustomEventData::InternalDestroy()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

// Releases first and suppresses the finalizer second, so a failed release leaves the finalizer in
// place as a fallback.
TV_BODY(KorvaEngine_Analytics_CustomEventData_Dispose)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Dispose);
    (void)method;
    KorvaEngine_Analytics_CustomEventData_InternalDestroy(self, TV_METHOD(KorvaEngine.Analytics.CustomEventData::InternalDestroy()));
    System_GC_SuppressFinalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.GC::SuppressFinalize(System.Object)));
}

// The Add overloads are typed fronts: the argument type picks the overload, and each one passes
// key and value to the matching typed add and returns its result. No overload checks the key or
// the value itself.
TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_String)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_String);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddString(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddString(System.String, System.String)));
}

TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Boolean);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddBool(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddBool(System.String, System.Boolean)));
}

// A character keeps its own kind: 'A' goes to AddChar as one UTF-16 unit, not to an integer add as
// 65.
TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Char)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Char);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddChar(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddChar(System.String, System.Char)));
}

TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Byte)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Byte);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddByte(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddByte(System.String, System.Byte)));
}

// Signed and unsigned bytes have separate adds because the same bits mean different numbers: 0xFF
// is -1 here and 255 in the Byte overload.
TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_SByte)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_SByte);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddSByte(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddSByte(System.String, System.SByte)));
}

TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Int16)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Int16);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddInt16(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddInt16(System.String, System.Int16)));
}

TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_UInt16)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_UInt16);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddUInt16(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddUInt16(System.String, System.UInt16)));
}

TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Int32);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddInt32(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddInt32(System.String, System.Int32)));
}

TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_UInt32)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_UInt32);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddUInt32(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddUInt32(System.String, System.UInt32)));
}

TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Int64)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Int64);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddInt64(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddInt64(System.String, System.Int64)));
}

// The value stays unsigned all the way, so 18446744073709551615 is passed on as that number; going
// through the Int64 add would turn it into -1.
TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_UInt64)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_UInt64);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddUInt64(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddUInt64(System.String, System.UInt64)));
}

// return AddDouble(key, (double)(decimal)value);
TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Single)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Single);
    (void)method;
    // The detour through decimal changes the result. A decimal made from a float keeps about seven
    // significant digits, so 0.1f becomes 0.1 and then the double 0.1, whereas widening it
    // directly would give about 0.10000000149. The decimal range also applies: NaN, infinity or a
    // value such as 1e30f raises an overflow exception here, before anything is added.
    System_Decimal converted = System_Decimal_op_Explicit_Single(value, TV_METHOD(System.Decimal::op_Explicit(System.Single)));
    return KorvaEngine_Analytics_CustomEventData_AddDouble(
        self, key, System_Decimal_op_Explicit_Decimal(converted, TV_METHOD(System.Decimal::op_Explicit(System.Decimal))),
        TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddDouble(System.String, System.Double)));
}

TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Double)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Double);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddDouble(
        self, key, value, TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddDouble(System.String, System.Double)));
}

// Decimals are stored as doubles. The range always fits, but a decimal can hold 28 digits and a
// double only about 15 to 17, so the last digits of a long value may be rounded.
TV_BODY(KorvaEngine_Analytics_CustomEventData_Add_String_Decimal)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_Add_String_Decimal);
    (void)method;
    return KorvaEngine_Analytics_CustomEventData_AddDouble(
        self, key, System_Decimal_op_Explicit_Decimal(value, TV_METHOD(System.Decimal::op_Explicit(System.Decimal))),
        TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddDouble(System.String, System.Double)));
}

// foreach (var pair in eventData) { ... } with the value's exact type choosing
// the add; the enumerator is disposed however the loop ends.
TV_BODY(KorvaEngine_Analytics_CustomEventData_AddEntries)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_CustomEventData_AddEntries);
    (void)method;
    // The null test stands before the enumerator exists, so this exception leaves nothing to
    // dispose.
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Both type arguments are references, so the call uses the code shared by such dictionaries,
    // reached by casting to the object/object form. The method info still names the real
    // String/Object types.
    auto enumerator = System_Collections_Generic_Dictionary_Shared_Shared_GetEnumerator(
        reinterpret_cast<System_Collections_Generic_Dictionary_System_Object_System_Object*>(eventData),
        TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Object>::GetEnumerator()));
    // Looked up ahead of the try because both the catch block and the normal exit need it.
    const TarvicMethodInfo* dispose = TV_METHOD(System.Collections.Generic.DictionaryEnumerator<System.String, System.Object>::Dispose());
    try
    {
        const TarvicMethodInfo* moveNext =
            TV_METHOD(System.Collections.Generic.DictionaryEnumerator<System.String, System.Object>::MoveNext());
        const TarvicMethodInfo* current =
            TV_METHOD(System.Collections.Generic.DictionaryEnumerator<System.String, System.Object>::get_Current());
        // The enumerator is a local value passed by address, since MoveNext advances it in place;
        // a copy would not move the loop on. What the adds return is dropped, so only an exception
        // ends the loop early.
        while (System_Collections_Generic_DictionaryEnumerator_Shared_Shared_MoveNext(&enumerator, moveNext))
        {
            auto pair = System_Collections_Generic_DictionaryEnumerator_Shared_Shared_get_Current(&enumerator, current);
            auto* key = reinterpret_cast<System_String*>(pair.key);
            auto* value = reinterpret_cast<TarvicObject*>(pair.value);
            // Must come before the class is read from the value below. A null value is not
            // skipped: its key is recorded with the text "null".
            if (value == nullptr)
            {
                KorvaEngine_Analytics_CustomEventData_AddString(
                    self, key, TV_STR("null"), TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddString(System.String, System.String)));
                continue;
            }
            TarvicClass* klass = value->klass;
            // For a boxed value type, data points at the payload inside the box; for a reference
            // type it stays null. The typed branches read through it, and the last two branches
            // use it to tell other value types from other objects.
            void* data = tarvic::vm::Class::IsValuetype(klass) ? tarvic::vm::Object::Unbox(value) : nullptr;
            // Classes are compared for identity, with no base class or conversion considered, so
            // each cast below reads exactly the type that was boxed. A boxed enum based on int has
            // its own class, misses the Int32 branch and ends up in the ToString branch, which
            // records its text. Single and Decimal go through their Add overloads to get the
            // conversion to double; Double needs none.
            if (klass == TV_CLASS(System.String))
                KorvaEngine_Analytics_CustomEventData_AddString(
                    self, key, reinterpret_cast<System_String*>(value),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddString(System.String, System.String)));
            else if (klass == TV_CLASS(System.Char))
                KorvaEngine_Analytics_CustomEventData_AddChar(
                    self, key, *static_cast<char16_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddChar(System.String, System.Char)));
            else if (klass == TV_CLASS(System.SByte))
                KorvaEngine_Analytics_CustomEventData_AddSByte(
                    self, key, *static_cast<int8_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddSByte(System.String, System.SByte)));
            else if (klass == TV_CLASS(System.Byte))
                KorvaEngine_Analytics_CustomEventData_AddByte(
                    self, key, *static_cast<uint8_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddByte(System.String, System.Byte)));
            else if (klass == TV_CLASS(System.Int16))
                KorvaEngine_Analytics_CustomEventData_AddInt16(
                    self, key, *static_cast<int16_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddInt16(System.String, System.Int16)));
            else if (klass == TV_CLASS(System.UInt16))
                KorvaEngine_Analytics_CustomEventData_AddUInt16(
                    self, key, *static_cast<uint16_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddUInt16(System.String, System.UInt16)));
            else if (klass == TV_CLASS(System.Int32))
                KorvaEngine_Analytics_CustomEventData_AddInt32(
                    self, key, *static_cast<int32_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddInt32(System.String, System.Int32)));
            else if (klass == TV_CLASS(System.UInt32))
                KorvaEngine_Analytics_CustomEventData_AddUInt32(
                    self, key, *static_cast<uint32_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddUInt32(System.String, System.UInt32)));
            else if (klass == TV_CLASS(System.Int64))
                KorvaEngine_Analytics_CustomEventData_AddInt64(
                    self, key, *static_cast<int64_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddInt64(System.String, System.Int64)));
            else if (klass == TV_CLASS(System.UInt64))
                KorvaEngine_Analytics_CustomEventData_AddUInt64(
                    self, key, *static_cast<uint64_t*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddUInt64(System.String, System.UInt64)));
            else if (klass == TV_CLASS(System.Boolean))
                KorvaEngine_Analytics_CustomEventData_AddBool(
                    self, key, *static_cast<bool*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddBool(System.String, System.Boolean)));
            else if (klass == TV_CLASS(System.Single))
                KorvaEngine_Analytics_CustomEventData_Add_String_Single(
                    self, key, *static_cast<float*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::Add(System.String, System.Single)));
            else if (klass == TV_CLASS(System.Decimal))
                KorvaEngine_Analytics_CustomEventData_Add_String_Decimal(
                    self, key, *static_cast<System_Decimal*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::Add(System.String, System.Decimal)));
            else if (klass == TV_CLASS(System.Double))
                KorvaEngine_Analytics_CustomEventData_AddDouble(
                    self, key, *static_cast<double*>(data),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddDouble(System.String, System.Double)));
            else if (data != nullptr)
                KorvaEngine_Analytics_CustomEventData_AddString(
                    self, key, korva_api::CallVirtual<System_String*>(value, TV_METHOD(System.Object::ToString())),
                    TV_METHOD(KorvaEngine.Analytics.CustomEventData::AddString(System.String, System.String)));
            else
            {
                // Reached by reference types other than String. The runtime type fills the
                // placeholder, so an int array gives "Invalid type: System.Int32[] not supported".
                System_String* message =
                    System_String_Format_String_Object(TV_STR("Invalid type: {0} not supported"),
                                                       reinterpret_cast<System_Object*>(System_Object_GetType(
                                                           reinterpret_cast<System_Object*>(value), TV_METHOD(System.Object::GetType()))),
                                                       TV_METHOD(System.String::Format(System.String, System.Object)));
                auto* exception = reinterpret_cast<System_ArgumentException*>(tarvic::vm::Object::New(TV_CLASS(System.ArgumentException)));
                System_ArgumentException_ctor_String(exception, message, TV_METHOD(System.ArgumentException::.ctor(System.String)));
                // Raised inside the try, so the catch below disposes the enumerator first. Entries
                // visited before this one stay in the event data: with 1 under "a" followed by an
                // array under "b", "a" has already been added.
                tarvic::vm::Exception::Raise(reinterpret_cast<TarvicObject*>(exception));
            }
        }
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Collections_Generic_DictionaryEnumerator_Shared_Shared_Dispose(&enumerator, dispose);
        throw;
    }
    // Normal exit. It sits after the try so that an exception from Dispose itself cannot enter the
    // catch and dispose the enumerator twice.
    System_Collections_Generic_DictionaryEnumerator_Shared_Shared_Dispose(&enumerator, dispose);
}
