// Managed members of the analytics tracker: the accessors, the parameters
// read by name from the tracked objects, and the sends.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using TrackerMap = System_Collections_Generic_Dictionary_System_Object_System_Object;

// Turns a tracker's list of tracked fields into named text parameters and sends them with its
// event name. The lifecycle methods each pass their own number to SendOn, which goes on to
// TriggerEvent only when that number equals the tracker's trigger; a direct call of TriggerEvent
// sends without that test. BuildParameters must run before SendEvent, because SendEvent passes on
// the dictionary just as it stands. The constructor creates that dictionary once and it is reused
// between sends, with previousListHash recording the names it was last filled for.
TrackerMap* TrackerParameters(KorvaEngine_Analytics_AnalyticsTracker* self)
{
    return reinterpret_cast<TrackerMap*>(self->parameters);
}

// Raises for a null list, so GetHashCode and BuildParameters can use the result without a check of
// their own. An empty list is accepted and adds no parameters.
System_Collections_Generic_List_System_Object* TrackerFields(KorvaEngine_Analytics_TrackedParameterList* list)
{
    if (list->fields == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return reinterpret_cast<System_Collections_Generic_List_System_Object*>(list->fields);
}
} // namespace

TV_BODY(KorvaEngine_Analytics_TrackedField_get_ParamName)
{
    (void)method;
    return self->paramName;
}

// A new name normally changes the list's hash, so the next BuildParameters empties the dictionary
// and the value under the old name is not sent again.
TV_BODY(KorvaEngine_Analytics_TrackedField_set_ParamName)
{
    (void)method;
    self->paramName = value;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_get_Target)
{
    (void)method;
    return self->target;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_set_Target)
{
    (void)method;
    self->target = value;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_get_FieldPath)
{
    (void)method;
    return self->fieldPath;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_set_FieldPath)
{
    (void)method;
    self->fieldPath = value;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_get_TypeName)
{
    (void)method;
    return self->typeName;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_set_TypeName)
{
    (void)method;
    self->typeName = value;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_get_UseFixedValue)
{
    (void)method;
    return korva_api::StoredBool(self->useFixedValue);
}

// While true, GetValue ignores the target and the path, and BuildParameters includes the field
// even without an alive target.
TV_BODY(KorvaEngine_Analytics_TrackedField_set_UseFixedValue)
{
    (void)method;
    self->useFixedValue = value;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_get_FixedValue)
{
    (void)method;
    return self->fixedValue;
}

TV_BODY(KorvaEngine_Analytics_TrackedField_set_FixedValue)
{
    (void)method;
    self->fixedValue = value;
}

TV_BODY(KorvaEngine_Analytics_TrackedParameterList_get_Fields)
{
    (void)method;
    return self->fields;
}

// Assigning null makes the next BuildParameters raise, whereas an empty list is accepted.
TV_BODY(KorvaEngine_Analytics_TrackedParameterList_set_Fields)
{
    (void)method;
    self->fields = value;
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_get_EventName)
{
    (void)method;
    return self->eventName;
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_set_EventName)
{
    (void)method;
    self->eventName = value;
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_get_TrackedParameters)
{
    (void)method;
    return self->trackedParameters;
}

// With null here BuildParameters returns early and leaves the dictionary as it is; TriggerEvent
// still goes on to send the event.
TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_set_TrackedParameters)
{
    (void)method;
    self->trackedParameters = value;
}

// current = target; foreach part: try { current = current.GetType().GetProperty(part).GetValue(current, null); }
// catch { current = current.GetType().GetField(part).GetValue(current); }
TV_BODY(KorvaEngine_Analytics_TrackedField_GetValue)
{
    // Walks the path one part at a time, each result being the object on which the next part is
    // looked up. For the path "a.b", a is read from the target and then b from whatever a
    // returned. These lookups by name alone find public members only, and the case of the letters
    // matters.
    TV_METHOD_INIT(KorvaEngine_Analytics_TrackedField_GetValue);
    (void)method;
    // Returns before the path is looked at, so a field with a fixed value may have a null path or
    // target.
    if (korva_api::StoredBool(self->useFixedValue))
        return self->fixedValue;
    auto* current = reinterpret_cast<System_Object*>(self->target);
    if (self->fieldPath == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    TarvicArray* separators = tarvic::vm::Array::New(TV_CLASS(System.Char), 1);
    *reinterpret_cast<char16_t*>(tarvic::vm::Array::GetElementAddress(separators, sizeof(char16_t), 0)) = u'.';
    TarvicArray* parts = System_String_Split(self->fieldPath, separators, TV_METHOD(System.String::Split(System.Char[])));
    const TarvicMethodInfo* getType = TV_METHOD(System.Object::GetType());
    for (uint32_t i = 0; i < tarvic::vm::Array::GetLength(parts); ++i)
    {
        auto* part = *reinterpret_cast<System_String**>(tarvic::vm::Array::GetElementAddress(parts, sizeof(void*), i));
        try
        {
            if (current == nullptr)
                tarvic::vm::Exception::RaiseNullReferenceException();
            System_Reflection_PropertyInfo* property =
                System_Type_GetProperty(System_Object_GetType(current, getType), part, TV_METHOD(System.Type::GetProperty(System.String)));
            // GetProperty gives null when no property has this name. Raising on it is the normal
            // route to the field lookup in the catch block, so this check is part of the control
            // flow and cannot be dropped.
            if (property == nullptr)
                tarvic::vm::Exception::RaiseNullReferenceException();
            // The assignment happens only after the call returns. When a getter throws, the catch
            // block therefore still searches the same object for a field.
            current = System_Reflection_PropertyInfo_GetValue(
                property, current, nullptr, TV_METHOD(System.Reflection.PropertyInfo::GetValue(System.Object, System.Object[])));
        }
        catch (const TarvicExceptionWrapper&)
        {
            // A null in the middle of the path fails in the try block and again here. This second
            // exception leaves GetValue, as does the one for a name that is neither property nor
            // field.
            if (current == nullptr)
                tarvic::vm::Exception::RaiseNullReferenceException();
            System_Reflection_FieldInfo* field =
                System_Type_GetField(System_Object_GetType(current, getType), part, TV_METHOD(System.Type::GetField(System.String)));
            if (field == nullptr)
                tarvic::vm::Exception::RaiseNullReferenceException();
            current = System_Reflection_FieldInfo_GetValue(field, current, TV_METHOD(System.Reflection.FieldInfo::GetValue(System.Object)));
        }
    }
    return current;
}

// h = 17; foreach (var f in fields) h = h * 23 + f.paramName.GetHashCode();
TV_BODY(KorvaEngine_Analytics_TrackedParameterList_GetHashCode)
{
    // Covers names only, in list order; targets, paths and values do not count. Names hashing to 5
    // and 7 give 17 * 23 + 5 = 396 and then 396 * 23 + 7 = 9115, but 9159 when swapped. An empty
    // list gives 17.
    TV_METHOD_INIT(KorvaEngine_Analytics_TrackedParameterList_GetHashCode);
    (void)method;
    System_Collections_Generic_List_System_Object* fields = TrackerFields(self);
    const TarvicMethodInfo* item = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>::get_Item(System.Int32));
    const int32_t count = System_Collections_Generic_List_Shared_get_Count(
        fields, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>::get_Count()));
    // Unsigned, because the sum soon overflows: unsigned arithmetic wraps around, as unchecked C#
    // int arithmetic does, while signed overflow is undefined in C++.
    uint32_t hash = 17;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* field =
            reinterpret_cast<KorvaEngine_Analytics_TrackedField*>(System_Collections_Generic_List_Shared_get_Item(fields, i, item));
        if (field == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        hash = hash * 23u + uint32_t(korva_api::CallVirtual<int32_t>(field->paramName, TV_METHOD(System.Object::GetHashCode())));
    }
    return int32_t(hash);
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_ctor);
    (void)method;
    auto* parameters = reinterpret_cast<TrackerMap*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.Dictionary<System.String, System.Object>)));
    System_Collections_Generic_Dictionary_Shared_Shared_ctor_0(
        parameters, TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Object>::.ctor()));
    self->parameters = reinterpret_cast<decltype(self->parameters)>(parameters);
    self->previousListHash = 0;
    self->trackedParameters = reinterpret_cast<KorvaEngine_Analytics_TrackedParameterList*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Analytics.TrackedParameterList)));
    KorvaEngine_Analytics_TrackedParameterList_ctor(self->trackedParameters,
                                                    TV_METHOD(KorvaEngine.Analytics.TrackedParameterList::.ctor()));
    // No lifecycle method passes 0, so a new tracker sends nothing by itself until trigger is set
    // to a number from 1 to 6.
    self->trigger = 0;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

// if (trigger == moment) { BuildParameters(); Analytics.CustomEvent(eventName, parameters); }
TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_SendOn)
{
    // Earlier sends are not remembered, so a lifecycle method that runs again sends again. The
    // result of the send is dropped.
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_SendOn);
    (void)method;
    if (self->trigger != moment)
        return;
    KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent(self, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::TriggerEvent()));
}

// A tracker holds a single trigger number and so reacts to at most one of the six lifecycle
// methods. Renumbering them would move trackers with an already stored trigger to another moment.
TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_Awake)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_Awake);
    (void)method;
    KorvaEngine_Analytics_AnalyticsTracker_SendOn(self, 1, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::SendOn(System.Int32)));
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_Start)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_Start);
    (void)method;
    KorvaEngine_Analytics_AnalyticsTracker_SendOn(self, 2, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::SendOn(System.Int32)));
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_OnEnable);
    (void)method;
    KorvaEngine_Analytics_AnalyticsTracker_SendOn(self, 3, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::SendOn(System.Int32)));
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_OnDisable);
    (void)method;
    KorvaEngine_Analytics_AnalyticsTracker_SendOn(self, 4, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::SendOn(System.Int32)));
}

// Targets may be gone by this moment; BuildParameters then leaves their fields out unless they use
// a fixed value.
TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_OnDestroy)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_OnDestroy);
    (void)method;
    KorvaEngine_Analytics_AnalyticsTracker_SendOn(self, 5, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::SendOn(System.Int32)));
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_OnApplicationQuit)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_OnApplicationQuit);
    (void)method;
    KorvaEngine_Analytics_AnalyticsTracker_SendOn(self, 6, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::SendOn(System.Int32)));
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent)
{
    // The values are read afresh for each send. An exception while reading them, such as from a
    // path that does not resolve, leaves before SendEvent, so no event goes out.
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent);
    (void)method;
    KorvaEngine_Analytics_AnalyticsTracker_BuildParameters(self, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::BuildParameters()));
    return KorvaEngine_Analytics_AnalyticsTracker_SendEvent(self, TV_METHOD(KorvaEngine.Analytics.AnalyticsTracker::SendEvent()));
}

TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_SendEvent)
{
    // Hands over the tracker's own dictionary, not a copy made here; the next BuildParameters
    // changes that same object.
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_SendEvent);
    (void)method;
    return KorvaEngine_Analytics_Analytics_CustomEvent_String_Dictionary_String_Object(
        self->eventName, self->parameters,
        TV_METHOD(KorvaEngine.Analytics.Analytics::CustomEvent(System.String,
                                                               System.Collections.Generic.Dictionary<System.String, System.Object>)));
}

// The dictionary is emptied when the names' hash changed; then each tracked
// field with an alive target or a fixed value sets its parameter's text.
TV_BODY(KorvaEngine_Analytics_AnalyticsTracker_BuildParameters)
{
    TV_METHOD_INIT(KorvaEngine_Analytics_AnalyticsTracker_BuildParameters);
    (void)method;
    KorvaEngine_Analytics_TrackedParameterList* list = self->trackedParameters;
    if (list == nullptr)
        return;
    const int32_t hash = korva_api::CallVirtual<int32_t>(list, TV_METHOD(System.Object::GetHashCode()));
    // Without the clearing, a name taken off the list would go on being sent. While the names stay
    // the same, entries are kept and overwritten below.
    if (hash != self->previousListHash)
    {
        System_Collections_Generic_Dictionary_Shared_Shared_Clear(
            TrackerParameters(self), TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Object>::Clear()));
        self->previousListHash = hash;
    }
    System_Collections_Generic_List_System_Object* fields = TrackerFields(list);
    const TarvicMethodInfo* item = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>::get_Item(System.Int32));
    const TarvicMethodInfo* count = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Analytics.TrackedField>::get_Count());
    for (int32_t i = 0; i < System_Collections_Generic_List_Shared_get_Count(fields, count); ++i)
    {
        auto* field =
            reinterpret_cast<KorvaEngine_Analytics_TrackedField*>(System_Collections_Generic_List_Shared_get_Item(fields, i, item));
        if (field == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        // Uses the engine's own operator instead of comparing pointers, since a destroyed object
        // can still be referenced.
        const bool alive = KorvaEngine_Object_op_Inequality(
            field->target, nullptr, TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object)));
        // Also keeps GetValue from starting a path at a missing target, which would raise and stop
        // the whole send.
        if (!alive && !korva_api::StoredBool(field->useFixedValue))
            continue;
        System_Object* value =
            KorvaEngine_Analytics_TrackedField_GetValue(field, TV_METHOD(KorvaEngine.Analytics.TrackedField::GetValue()));
        // Parameters are stored as text, so an integer 12 is sent as "12".
        System_String* text = korva_api::CallVirtual<System_String*>(value, TV_METHOD(System.Object::ToString()));
        // Setting the item replaces the value of an existing key, where Add would throw. Of two
        // fields with the same name, the later one in the list wins.
        System_Collections_Generic_Dictionary_Shared_Shared_set_Item(
            TrackerParameters(self), reinterpret_cast<System_Object*>(field->paramName), reinterpret_cast<System_Object*>(text),
            TV_METHOD(System.Collections.Generic.Dictionary<System.String, System.Object>::set_Item(System.String, System.Object)));
    }
}
