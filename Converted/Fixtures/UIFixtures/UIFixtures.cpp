// Bodies of the UI probes, written as converted code calls its callees.

#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace ui_probe_text
{
// The UTF-8 text of a managed string; empty for null.
inline std::string Utf8(System_String* text)
{
    // System_String and TarvicString are two views of the same object, so the cast changes the
    // type and not the data. The null test lets PlayProbeSay and Test_EventProbe_Update put a null
    // object name into a line as empty text instead of handing null to ToUtf8.
    return text != nullptr ? tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(text)) : std::string();
}
} // namespace ui_probe_text

// Appends one line to the shared static log and ends it with a newline. Writing "a" and then "b"
// to an empty log leaves "a\nb\n". The UIFixtures probes and QuietModule report through this one
// string, so the order of lines in it is the order in which their bodies ran.
TV_BODY(UIFixtures_EventLog_Write)
{
    TV_METHOD_INIT(UIFixtures_EventLog_Write);
    (void)method;
    // The text lives in the static fields of the class, not in an object, so it carries over from
    // one use to the next until Take clears it.
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_EventLog_StaticFields>(TV_CLASS(UIFixtures.EventLog));
    // A null s_Text means nothing has been written since the start or since the last Take, and it
    // counts as empty text here.
    System_String* before = statics->s_Text != nullptr ? statics->s_Text : TV_STR("");
    // Managed strings can't be changed in place, so a new one is built from old text, line and
    // newline and then replaces the field. A null line adds just the newline, since managed Concat
    // treats null as empty.
    statics->s_Text = System_String_Concat_String_String_String(
        before, line, TV_STR("\n"), TV_METHOD(System.String::Concat(System.String, System.String, System.String)));
}

// Hands over the whole log and empties it, so each call returns just what was written since the
// call before. Two calls in a row with no Write between them give the text and then an empty
// string, and never null.
TV_BODY(UIFixtures_EventLog_Take)
{
    TV_METHOD_INIT(UIFixtures_EventLog_Take);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_EventLog_StaticFields>(TV_CLASS(UIFixtures.EventLog));
    // The text has to be read before the field is cleared below; the other way round the result
    // would always be empty.
    System_String* text = statics->s_Text != nullptr ? statics->s_Text : TV_STR("");
    // Null is the cleared state. Both Write and Take turn it back into empty text, so no reader in
    // these two bodies sees the null itself.
    statics->s_Text = nullptr;
    return text;
}

// ++clicks;
TV_BODY(UIFixtures_CountingProbe_OnPointerClick)
{
    (void)method;
    (void)eventData;
    // The count belongs to the instance, so two probes count their clicks apart. Nothing goes to
    // the EventLog, which makes this probe fit for checks that compare the log text exactly.
    ++self->clicks;
}

// ++calls; return new[] { new RaycastHit { distance = 5 }, new RaycastHit { distance = 2 } };
TV_BODY(UIFixtures_RecordedQueries_RaycastAll)
{
    TV_METHOD_INIT(UIFixtures_RecordedQueries_RaycastAll);
    (void)method;
    (void)ray;
    (void)distance;
    (void)mask;
    // The counter is static and shared with GetRayIntersectionAll: one call to each raises it by
    // 2. Neither body resets it, so a check should compare against the value it read or set
    // beforehand.
    ++tarvic::codegen::StaticFieldsOf<UIFixtures_RecordedQueries_StaticFields>(TV_CLASS(UIFixtures.RecordedQueries))->calls;
    // A new array is made on each call, so a caller that sorts or edits its result does not change
    // the next answer. The ray, distance and mask play no part: the same two hits come back for
    // any query.
    TarvicArray* hits = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.RaycastHit), 2);
    // RaycastHit is a value type, so the elements lie inline in the array and can be filled
    // through a plain pointer, with no object to allocate for each hit.
    auto* items = reinterpret_cast<KorvaEngine_RaycastHit*>(tarvic::vm::Array::GetFirstElementAddress(hits));
    // The farther hit comes first on purpose of the data: distances run 5, then 2, so a consumer
    // that needs the nearest hit first has to order them itself. Swapping the two would hide a
    // missing sort.
    items[0].m_Distance = 5.0f;
    items[1].m_Distance = 2.0f;
    return hits;
}

// ++calls; return answer2D;
TV_BODY(UIFixtures_RecordedQueries_GetRayIntersectionAll)
{
    TV_METHOD_INIT(UIFixtures_RecordedQueries_GetRayIntersectionAll);
    (void)method;
    (void)ray;
    (void)distance;
    (void)mask;
    // The pointer is kept because both the counter and the prepared answer sit in the same static
    // fields.
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_RecordedQueries_StaticFields>(TV_CLASS(UIFixtures.RecordedQueries));
    ++statics->calls;
    // Returns the very array that was stored in the static, not a new one as RaycastAll does.
    // Changes made by the caller therefore show up in the next answer, and the result is null if
    // nothing was stored.
    return statics->answer2D;
}

// EventLog.Write("OnPointerEnter " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnPointerEnter)
{
    // Bodies here that use TV_CLASS, TV_METHOD or TV_STR begin with TV_METHOD_INIT, while those
    // that just read or change fields leave it out. Keep the line first when adding such a token
    // to a body.
    TV_METHOD_INIT(UIFixtures_EventProbe_OnPointerEnter);
    (void)method;
    // The name is that of the object whose handler runs. The cast to the KorvaEngine_Object base
    // is needed because the C++ structs don't convert to each other by themselves.
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    // A null label becomes empty text, and both the log line and the comparison below use this
    // local. The separating space is still written, so an unlabelled probe called Box logs
    // "OnPointerEnter Box " with a space at the end, which an exact comparison must include.
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The line is written before the event can be marked as used, so the record is in place
    // whatever Use does.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnPointerEnter "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    // The strings are compared by content and case, so "used" matches but "Used" and an empty
    // label do not. The label thus acts as a switch: the same probe either just watches an event
    // or also consumes it. Use is called through virtual dispatch, so an override in the event's
    // actual class runs.
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnPointerExit " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnPointerExit)
{
    // The EventProbe handlers repeat the steps of OnPointerEnter and differ in the prefix they
    // log. A change to the line format has to be made in each of them, or the log will mix two
    // formats.
    TV_METHOD_INIT(UIFixtures_EventProbe_OnPointerExit);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnPointerExit "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnPointerDown " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnPointerDown)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnPointerDown);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The position, button and pointer id of the event are not logged, so two presses on the same
    // probe give identical lines and can be told apart by their order alone.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnPointerDown "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnPointerUp " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnPointerUp)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnPointerUp);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // With a probe called Box and label "a", a press followed by a release leaves "OnPointerDown
    // Box a\nOnPointerUp Box a\n" in the log.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnPointerUp "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnPointerClick " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnPointerClick)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnPointerClick);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnPointerClick "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    // Use acts on the event record, not on the probe. Where a dispatcher hands the same record to
    // several handlers, the later ones meet it already used.
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnInitializePotentialDrag " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnInitializePotentialDrag)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnInitializePotentialDrag);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The prefix is the full handler name, with "On" in front. The Test.EventProbe bodies further
    // down leave out the "On", so expected texts can't be shared between the two probes.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnInitializePotentialDrag "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnBeginDrag " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnBeginDrag)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnBeginDrag);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // Unlike the "BeginDrag" line of PlayProbeSay, this one doesn't tell where the drag began.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnBeginDrag "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnDrag " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnDrag)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnDrag);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // Each delivered drag event adds one line, so the number of "OnDrag" lines shows how many
    // moves reached the probe.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnDrag "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnEndDrag " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnEndDrag)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnEndDrag);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The name comes from self, the object that receives the end of the drag. Anything the pointer
    // is over at that moment is not mentioned.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnEndDrag "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnDrop " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnDrop)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnDrop);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The logged name is the object that receives the drop and not the one being dragged, because
    // self is the handler's own object.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnDrop "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnScroll " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnScroll)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnScroll);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The amount scrolled is not part of the line; it shows just that the event arrived and where.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnScroll "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnUpdateSelected " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnUpdateSelected)
{
    // This handler logs each delivery, whereas the OnUpdateSelected of Test.EventProbe stays
    // silent. While a probe stays selected the log can gain a line per update, so take the log
    // often or expect repeats.
    TV_METHOD_INIT(UIFixtures_EventProbe_OnUpdateSelected);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnUpdateSelected "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnSelect " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnSelect)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnSelect);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // ReselectProbe answers the same event by changing the selection again, so when both are in
    // play the order of "OnSelect" and "OnDeselect" lines shows how nested changes were delivered.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnSelect "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnDeselect " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnDeselect)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnDeselect);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The name is that of the object losing the selection, as self is the one being told.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnDeselect "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnMove " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnMove)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnMove);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The direction of the move is not recorded, so moves to the left and to the right give the
    // same text.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnMove "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnSubmit " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnSubmit)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnSubmit);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnSubmit "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    // The label test is the same for events that come from keys or buttons rather than a pointer,
    // because Use is declared on AbstractEventData and so can be called on each kind of event
    // record used here.
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnCancel " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnCancel)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnCancel);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    // The text is complete once Write returns, so a Take right after the event already contains
    // this line.
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnCancel "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// throw new InvalidOperationException("probe failure");
TV_BODY(UIFixtures_ThrowingProbe_OnPointerClick)
{
    TV_METHOD_INIT(UIFixtures_ThrowingProbe_OnPointerClick);
    (void)method;
    (void)self;
    (void)eventData;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException("probe failure"));
}

// EventLog.Write("NestingProbe " + ExecuteEvents.ExecuteHierarchy(target, eventData, ExecuteEvents.pointerClickHandler));
TV_BODY(UIFixtures_NestingProbe_OnPointerDown)
{
    TV_METHOD_INIT(UIFixtures_NestingProbe_OnPointerDown);
    (void)method;
    // A second event is sent from inside the handling of the first, with the same event record
    // passed on. Handlers run by this call finish before it returns, so whatever they write to the
    // EventLog stands above the "NestingProbe" line. The result is the object that handled the
    // click, or null if none did.
    KorvaEngine_GameObject* handled = KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerClickHandler(
        self->target, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
        KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerClickHandler())),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteHierarchy<KorvaEngine.EventSystems.IPointerClickHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>)));
    // A null result has no name to ask for, so the word "none" takes its place. If nothing handles
    // the click the line is "NestingProbe none"; if an object called Box does, it is "NestingProbe
    // Box".
    System_String* name = handled == nullptr ? TV_STR("none")
                                             : KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(handled),
                                                                           TV_METHOD(KorvaEngine.Object::get_name()));
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String(TV_STR("NestingProbe "), name, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// system.SetSelectedGameObject(other, eventData);
TV_BODY(UIFixtures_ReselectProbe_OnSelect)
{
    TV_METHOD_INIT(UIFixtures_ReselectProbe_OnSelect);
    (void)method;
    // Managed code throws a null reference exception when an instance method is called on null.
    // The C++ call below is a plain function call and wouldn't do so by itself, hence the explicit
    // test. The other field gets no such test and is passed on even when null.
    if (self->system == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The selection is changed while a select event is still being delivered, so this call runs
    // nested inside the change that caused it.
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
        self->system, self->other, eventData,
        TV_METHOD(
            KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData)));
}

// ScriptedInput ------------------------------------------------------------------------

TV_BODY(UIFixtures_ScriptedInput_ctor)
{
    TV_METHOD_INIT(UIFixtures_ScriptedInput_ctor);
    (void)method;
    // Just the base constructor runs. The scripted fields keep the zero state of a new managed
    // object: no mouse, no touches, no buttons, axes at 0. A test sets the ones it needs.
    KorvaEngine_EventSystems_BaseInput_ctor(reinterpret_cast<KorvaEngine_EventSystems_BaseInput*>(self),
                                            TV_METHOD(KorvaEngine.EventSystems.BaseInput::.ctor()));
}

TV_BODY(UIFixtures_ScriptedInput_get_mousePresent)
{
    (void)method;
    // A plain flag, independent of the position and button fields: those still return their values
    // while this is false.
    return self->hasMouse;
}

TV_BODY(UIFixtures_ScriptedInput_get_mousePosition)
{
    (void)method;
    // The field is returned as it stands, so the pointer stays put between frames until the field
    // is changed.
    return self->mouse;
}

TV_BODY(UIFixtures_ScriptedInput_get_mouseScrollDelta)
{
    (void)method;
    // Reading does not reset the value. A scroll of 1 is reported again on each read, so a script
    // that wants a single notch has to set the field back to zero afterwards.
    return self->scroll;
}

TV_BODY(UIFixtures_ScriptedInput_get_touchSupported)
{
    (void)method;
    // Not derived from the touches array: touches may be present while this says false, and the
    // other way round. Set both to describe a touch device.
    return self->hasTouch;
}

TV_BODY(UIFixtures_ScriptedInput_get_touchCount)
{
    (void)method;
    // A null array means no fingers, the same as an array of length 0, so a mouse-only script can
    // leave the field alone.
    return self->touches != nullptr ? int32_t(tarvic::vm::Array::GetLength(self->touches)) : 0;
}

TV_BODY(UIFixtures_ScriptedInput_GetTouch)
{
    (void)method;
    // The cast to unsigned lets one comparison catch both ends: -1 becomes 4294967295, which is
    // beyond any array length here. With two touches, 0 and 1 pass while 2 and -1 throw. A null
    // array throws the same index exception, which matches the count of 0 given by get_touchCount.
    if (self->touches == nullptr || uint32_t(index) >= tarvic::vm::Array::GetLength(self->touches))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
    // Raise leaves the method, so this raw indexing, which has no check of its own, is reached
    // with a valid index alone.
    return reinterpret_cast<KorvaEngine_Touch*>(tarvic::vm::Array::GetFirstElementAddress(self->touches))[index];
}

TV_BODY(UIFixtures_ScriptedInput_GetMouseButtonDown)
{
    (void)method;
    // Each button has one bit, and >> binds tighter than &, so this reads as (downMask >> button)
    // & 1. With a mask of 5, binary 101, button 0 gives 1, button 1 gives 2 & 1 = 0 and button 2
    // gives 1: the outer two are down. The button number must be at least 0 and less than the bit
    // width of the mask, as C++ leaves other shifts undefined.
    return (self->downMask >> button & 1) != 0;
}

TV_BODY(UIFixtures_ScriptedInput_GetMouseButtonUp)
{
    (void)method;
    // Releases have a mask of their own and are not worked out from the other two, so a release
    // has to be scripted, and later cleared, explicitly.
    return (self->upMask >> button & 1) != 0;
}

TV_BODY(UIFixtures_ScriptedInput_GetMouseButton)
{
    (void)method;
    // A bit in downMask does not imply the same bit here. To script a press as a real device would
    // show it, set the button's bit in both masks for the first frame, then in this one alone
    // while it is held.
    return (self->heldMask >> button & 1) != 0;
}

TV_BODY(UIFixtures_ScriptedInput_GetAxisRaw)
{
    TV_METHOD_INIT(UIFixtures_ScriptedInput_GetAxisRaw);
    (void)method;
    // The method record is looked up once and used for both comparisons.
    const TarvicMethodInfo* equality = TV_METHOD(System.String::op_Equality(System.String, System.String));
    // Names must match exactly, case included: "horizontal" falls through to the 0 at the end.
    if (System_String_op_Equality(axisName, TV_STR("Horizontal"), equality))
        return self->horizontal;
    if (System_String_op_Equality(axisName, TV_STR("Vertical"), equality))
        return self->vertical;
    // An unknown or null axis name reads as a centred axis and raises no error, so a misspelt name
    // in a test shows up as missing movement.
    return 0.0f;
}

TV_BODY(UIFixtures_ScriptedInput_GetButtonDown)
{
    TV_METHOD_INIT(UIFixtures_ScriptedInput_GetButtonDown);
    (void)method;
    // Names are tried one after another, and the first match returns. They are all different, so
    // the order affects nothing but the number of comparisons.
    const TarvicMethodInfo* equality = TV_METHOD(System.String::op_Equality(System.String, System.String));
    // The press is a flag apart from the axis value that GetAxisRaw returns. With horizontal at 1
    // and this flag false, the script describes an axis that is still held over but was not newly
    // pressed.
    if (System_String_op_Equality(buttonName, TV_STR("Horizontal"), equality))
        return self->horizontalDown;
    if (System_String_op_Equality(buttonName, TV_STR("Vertical"), equality))
        return self->verticalDown;
    // Submit and Cancel exist as buttons alone; asking GetAxisRaw for either gives 0.
    if (System_String_op_Equality(buttonName, TV_STR("Submit"), equality))
        return self->submitDown;
    if (System_String_op_Equality(buttonName, TV_STR("Cancel"), equality))
        return self->cancelDown;
    // Any other name, or null, counts as not pressed.
    return false;
}

// BoxRaycaster -------------------------------------------------------------------------

TV_BODY(UIFixtures_BoxRaycaster_ctor)
{
    TV_METHOD_INIT(UIFixtures_BoxRaycaster_ctor);
    (void)method;
    // C# runs field initialisers before the base constructor, and this body keeps that order: the
    // three lists are made first and the UIBehaviour constructor runs last. Code reached from the
    // base constructor would then already find them set.
    auto* objects = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.GameObject>)));
    // Lists of reference types share one constructor body written for System.Object, which is why
    // the pointer is cast. The TV_METHOD argument still names the real element type.
    System_Collections_Generic_List_Shared_ctor_0(objects, TV_METHOD(System.Collections.Generic.List<KorvaEngine.GameObject>::.ctor()));
    // The cast takes the list back to whatever type the field is declared with, so this line needs
    // no edit if that type is renamed.
    self->objects = reinterpret_cast<decltype(self->objects)>(objects);
    auto* boxes = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Rect*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Rect>)));
    // Rect is a value type stored inline in the list, so it has its own constructor body and needs
    // no cast to the shared form. The same holds for the list of floats below.
    System_Collections_Generic_List_KorvaEngine_Rect_ctor_0(boxes, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Rect>::.ctor()));
    self->boxes = boxes;
    auto* distances = reinterpret_cast<System_Collections_Generic_List_System_Single*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<System.Single>)));
    System_Collections_Generic_List_System_Single_ctor_0(distances, TV_METHOD(System.Collections.Generic.List<System.Single>::.ctor()));
    self->distances = distances;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(UIFixtures_BoxRaycaster_get_eventCamera)
{
    (void)self;
    (void)method;
    // There is no camera to convert through: Raycast compares the pointer position with the boxes
    // directly, so boxes have to be given in the same screen units as the pointer.
    return nullptr;
}

TV_BODY(UIFixtures_BoxRaycaster_Add)
{
    TV_METHOD_INIT(UIFixtures_BoxRaycaster_Add);
    (void)method;
    // The three lists are parallel: entry i of each describes the same target. They must grow
    // together, one entry each per call, because Raycast counts by this list and indexes the other
    // two without a check. Adding the same target twice is allowed and gives it two boxes, each of
    // which can hit.
    System_Collections_Generic_List_Shared_Add(
        reinterpret_cast<System_Collections_Generic_List_System_Object*>(self->objects), reinterpret_cast<System_Object*>(target),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.GameObject>::Add(KorvaEngine.GameObject)));
    System_Collections_Generic_List_KorvaEngine_Rect_Add(
        self->boxes, box, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Rect>::Add(KorvaEngine.Rect)));
    // The distance is a number chosen by the caller and is later reported as it is; nothing
    // measures it from the box or the pointer.
    System_Collections_Generic_List_System_Single_Add(self->distances, distance,
                                                      TV_METHOD(System.Collections.Generic.List<System.Single>::Add(System.Single)));
}

TV_BODY(UIFixtures_BoxRaycaster_Raycast)
{
    TV_METHOD_INIT(UIFixtures_BoxRaycaster_Raycast);
    (void)method;
    // Taken once before the loop, so each box is tested against the same point and each result
    // reports it.
    const KorvaEngine_Vector2 position = eventData->position_k_BackingField;
    auto* objects = reinterpret_cast<System_Collections_Generic_List_System_Object*>(self->objects);
    // The loop runs to size and not to the length of the items array, since a managed List usually
    // keeps spare slots behind its last element.
    for (int32_t i = 0; i < objects->size; ++i)
    {
        // Reads the backing array directly, without the range check of the List indexer. The index
        // is valid for boxes because Add keeps the lists equally long.
        const KorvaEngine_Rect box = reinterpret_cast<KorvaEngine_Rect*>(tarvic::vm::Array::GetFirstElementAddress(self->boxes->items))[i];
        // The lower edges belong to the box and the upper edges don't. For a minimum of 10 and a
        // width of 20, x = 10 hits, 29.5 hits and 30 misses, so of two boxes that share an edge
        // just one claims a point on it. A box of zero or negative width or height is never hit.
        if (position.x < box.m_XMin || position.y < box.m_YMin || position.x >= box.m_XMin + box.m_Width ||
            position.y >= box.m_YMin + box.m_Height)
            continue;
        // The braces zero the whole struct, so the fields not set below hold zero or null and not
        // leftover stack contents.
        KorvaEngine_EventSystems_RaycastResult result{};
        // The shared list form stores plain object pointers, so the element is read as
        // System_Object and then cast to what Add put there.
        result.m_GameObject = reinterpret_cast<KorvaEngine_GameObject*>(
            reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(objects->items))[i]);
        // Names this raycaster as the source, so a consumer of a list filled by several raycasters
        // can tell whose hit it is.
        result.module = reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(self);
        result.distance = reinterpret_cast<float*>(tarvic::vm::Array::GetFirstElementAddress(self->distances->items))[i];
        result.screenPosition = position;
        // The index is the length of the list before the append and so counts on across raycasters
        // that fill the same list. If 3 results are already there, the first hit here gets 3 and
        // the next gets 4.
        result.index = float(resultAppendList->size);
        // The loop doesn't stop at the first hit: overlapping boxes all report, in the order they
        // were added and not by distance. Entries already in the list are left alone, so clearing
        // and sorting are up to the caller.
        System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Add(
            resultAppendList, result,
            TV_METHOD(
                System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::Add(KorvaEngine.EventSystems.RaycastResult)));
    }
}

// QuietModule --------------------------------------------------------------------------

TV_BODY(UIFixtures_QuietModule_ctor)
{
    TV_METHOD_INIT(UIFixtures_QuietModule_ctor);
    (void)method;
    // The base constructor does all the work here; label and wants keep their zero state, so a new
    // module does not ask to be activated until a test sets wants.
    KorvaEngine_EventSystems_BaseInputModule_ctor(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(self),
                                                  TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::.ctor()));
}

TV_BODY(UIFixtures_QuietModule_Process)
{
    TV_METHOD_INIT(UIFixtures_QuietModule_Process);
    (void)method;
    // Lines from modules carry the label and not the object name, so give each module its own
    // label to tell them apart. A null label is treated by Concat as empty and leaves "Process "
    // with its closing space.
    UIFixtures_EventLog_Write(
        System_String_Concat_String_String(TV_STR("Process "), self->label, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_QuietModule_ShouldActivateModule)
{
    (void)method;
    // The answer comes from the field alone; no input is looked at and the base class is not
    // asked. A test can therefore make a module step forward or back by changing one flag.
    return self->wants;
}

TV_BODY(UIFixtures_QuietModule_ActivateModule)
{
    TV_METHOD_INIT(UIFixtures_QuietModule_ActivateModule);
    (void)method;
    // Just records the call and does not pass it on to the base class. The line comes out whether
    // or not wants is set, so it shows what the system did and not what the module asked for.
    UIFixtures_EventLog_Write(System_String_Concat_String_String(TV_STR("Activate "), self->label,
                                                                 TV_METHOD(System.String::Concat(System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

TV_BODY(UIFixtures_QuietModule_DeactivateModule)
{
    TV_METHOD_INIT(UIFixtures_QuietModule_DeactivateModule);
    (void)method;
    // Read together with the "Activate" lines, this gives the order in which modules were
    // switched, as both go to the same log.
    UIFixtures_EventLog_Write(System_String_Concat_String_String(TV_STR("Deactivate "), self->label,
                                                                 TV_METHOD(System.String::Concat(System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
}

// Test.EventProbe ---------------------------------------------------------------------

namespace
{
// Debug.Log(kind + " " + name + " " + (record is PointerEventData ? pointerId : "-"));
void PlayProbeSay(KorvaEngine_Object* self, const char* kind, void* eventData, TarvicClass* pointerClass, const TarvicMethodInfo* getName,
                  const TarvicMethodInfo* log)
{
    // The class and method records come in as parameters because this is a plain helper with no
    // TV_METHOD_INIT of its own; each calling body looks them up. The line starts as kind, name
    // and a closing space, for example "PointerDown Box ".
    std::string line = std::string(kind) + " " + ui_probe_text::Utf8(KorvaEngine_Object_get_name(self, getName)) + " ";
    if (korva_api::IsInstance(eventData, pointerClass))
    {
        // The cast is valid just because the type test above passed. Records that are not pointer
        // events, or a null if IsInstance rejects it, go to the "-" branch, since they have no
        // pointer id to read.
        auto* pointer = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(eventData);
        // Pointer 3 on Box gives "PointerDown Box 3". For a drag start the x position follows, cut
        // to a whole number: 57.8 appears as "at 57". The kind is wrapped in a std::string for
        // that test because == on two char pointers would compare addresses and not text.
        line += std::to_string(pointer->pointerId_k_BackingField);
        // Where a drag began, to show the threshold.
        if (std::string(kind) == "BeginDrag")
            line += " at " + std::to_string(int(pointer->position_k_BackingField.x));
    }
    else
        line += "-";
    // The finished text is turned into a managed string, since Log takes a managed object. It goes
    // to the debug log and not to the EventLog, so EventLog.Take never returns these lines.
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(tarvic::vm::String::New(line.c_str())), log);
}
} // namespace

TV_BODY(Test_EventProbe_OnPointerEnter)
{
    TV_METHOD_INIT(Test_EventProbe_OnPointerEnter);
    (void)method;
    // The handlers of this probe differ mainly in the kind word they pass, which becomes the first
    // word of the line; PlayProbeSay does the rest. Unlike UIFixtures.EventProbe, this one has no
    // label in its line and doesn't mark the event as used.
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "PointerEnter", eventData,
                 TV_CLASS(KorvaEngine.EventSystems.PointerEventData), TV_METHOD(KorvaEngine.Object::get_name()),
                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnPointerExit)
{
    TV_METHOD_INIT(Test_EventProbe_OnPointerExit);
    (void)method;
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "PointerExit", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnPointerDown)
{
    TV_METHOD_INIT(Test_EventProbe_OnPointerDown);
    (void)method;
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "PointerDown", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnPointerUp)
{
    TV_METHOD_INIT(Test_EventProbe_OnPointerUp);
    (void)method;
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "PointerUp", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnPointerClick)
{
    TV_METHOD_INIT(Test_EventProbe_OnPointerClick);
    (void)method;
    // The line is logged before the selection changes, so any lines that the change causes, such
    // as "Select" or "Deselect", come after "PointerClick".
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "PointerClick", eventData,
                 TV_CLASS(KorvaEngine.EventSystems.PointerEventData), TV_METHOD(KorvaEngine.Object::get_name()),
                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
    // A clicked probe takes the selection: eventData.selectedObject = gameObject.
    KorvaEngine_EventSystems_BaseEventData_set_selectedObject(
        reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
        KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                             TV_METHOD(KorvaEngine.Component::get_gameObject())),
        TV_METHOD(KorvaEngine.EventSystems.BaseEventData::set_selectedObject(KorvaEngine.GameObject)));
}

TV_BODY(Test_EventProbe_OnInitializePotentialDrag)
{
    TV_METHOD_INIT(Test_EventProbe_OnInitializePotentialDrag);
    (void)method;
    // This event gets the plain form with the pointer id; the drag position is added for
    // "BeginDrag" alone.
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "InitializePotentialDrag", eventData,
                 TV_CLASS(KorvaEngine.EventSystems.PointerEventData), TV_METHOD(KorvaEngine.Object::get_name()),
                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnBeginDrag)
{
    TV_METHOD_INIT(Test_EventProbe_OnBeginDrag);
    (void)method;
    // The word must stay exactly "BeginDrag": PlayProbeSay compares against it to add the
    // position, and another spelling would drop the " at " part without any error. Pointer 0
    // starting at x = 57 on Box gives "BeginDrag Box 0 at 57".
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "BeginDrag", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnDrag)
{
    TV_METHOD_INIT(Test_EventProbe_OnDrag);
    (void)method;
    // One line for each drag event delivered, so a long drag gives many equal lines; the position
    // is not shown after the start.
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "Drag", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnEndDrag)
{
    TV_METHOD_INIT(Test_EventProbe_OnEndDrag);
    (void)method;
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "EndDrag", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnDrop)
{
    TV_METHOD_INIT(Test_EventProbe_OnDrop);
    (void)method;
    // The object named is the one that receives the drop, as the name is read from self.
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "Drop", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnScroll)
{
    TV_METHOD_INIT(Test_EventProbe_OnScroll);
    (void)method;
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "Scroll", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// Sent every frame while selected: counted by nothing, said by nothing.
TV_BODY(Test_EventProbe_OnUpdateSelected)
{
    (void)self;
    (void)eventData;
    (void)method;
}

TV_BODY(Test_EventProbe_OnSelect)
{
    TV_METHOD_INIT(Test_EventProbe_OnSelect);
    (void)method;
    // The type is tested at run time, so this event is handled like the others: a record that is
    // no PointerEventData ends the line with "-", as in "Select Box -", and a pointer record shows
    // its id.
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "Select", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnDeselect)
{
    TV_METHOD_INIT(Test_EventProbe_OnDeselect);
    (void)method;
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "Deselect", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnMove)
{
    TV_METHOD_INIT(Test_EventProbe_OnMove);
    (void)method;
    // The line does not tell the direction of the move, just that it reached this object.
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "Move", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnSubmit)
{
    TV_METHOD_INIT(Test_EventProbe_OnSubmit);
    (void)method;
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "Submit", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

TV_BODY(Test_EventProbe_OnCancel)
{
    TV_METHOD_INIT(Test_EventProbe_OnCancel);
    (void)method;
    // Logging is all that happens here: the selection is left as it is, whereas a click on this
    // probe changes it.
    PlayProbeSay(reinterpret_cast<KorvaEngine_Object*>(self), "Cancel", eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData),
                 TV_METHOD(KorvaEngine.Object::get_name()), TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// Debug.Log("trigger " + text);
TV_BODY(Test_EventProbe_Say)
{
    TV_METHOD_INIT(Test_EventProbe_Say);
    (void)method;
    (void)self;
    // Both parts are already managed strings, so managed Concat joins them without a trip through
    // UTF-8. A null text logs "trigger " alone. The line doesn't name the probe, so it can't tell
    // which one was called.
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(System_String_Concat_String_String(
                                 TV_STR("trigger "), text, TV_METHOD(System.String::Concat(System.String, System.String)))),
                             TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}

// Once, when a module is current: "current <module class> on <system object>".
TV_BODY(Test_EventProbe_Update)
{
    TV_METHOD_INIT(Test_EventProbe_Update);
    (void)method;
    (void)self;
    // The flag is static, so with many probes in a scene the line still comes out once for all of
    // them, from whichever probe is updated first when a module is current.
    auto* statics = tarvic::codegen::StaticFieldsOf<Test_EventProbe_StaticFields>(TV_CLASS(Test.EventProbe));
    KorvaEngine_EventSystems_EventSystem* system =
        KorvaEngine_EventSystems_EventSystem_get_current(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()));
    // The system is tested for null before its module field is read. Until both exist the flag
    // stays false, so the check is simply made again on the next Update.
    if (statics->s_Said || system == nullptr || system->m_CurrentInputModule == nullptr)
        return;
    // Set before the line is built and logged, so a failure there won't bring the attempt back on
    // each frame. A later change of module is not reported either.
    statics->s_Said = true;
    // The class name is read from the object itself and so gives the module's actual class, not
    // the base type of the field. The first literal is wrapped in a std::string so that + joins
    // text; two plain char pointers can't be added.
    const std::string line = std::string("current ") + reinterpret_cast<TarvicObject*>(system->m_CurrentInputModule)->klass->name + " on " +
                             ui_probe_text::Utf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(system),
                                                                             TV_METHOD(KorvaEngine.Object::get_name())));
    KorvaEngine_DebugLog_Log(reinterpret_cast<System_Object*>(tarvic::vm::String::New(line.c_str())),
                             TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
}
