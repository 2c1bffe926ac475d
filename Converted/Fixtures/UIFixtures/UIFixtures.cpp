// Bodies of the UI probes, written as converted code calls its callees.

#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

TV_BODY(UIFixtures_EventLog_Write)
{
    TV_METHOD_INIT(UIFixtures_EventLog_Write);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_EventLog_StaticFields>(TV_CLASS(UIFixtures.EventLog));
    System_String* before = statics->s_Text != nullptr ? statics->s_Text : TV_STR("");
    statics->s_Text = System_String_Concat_String_String_String(
        before, line, TV_STR("\n"), TV_METHOD(System.String::Concat(System.String, System.String, System.String)));
}

TV_BODY(UIFixtures_EventLog_Take)
{
    TV_METHOD_INIT(UIFixtures_EventLog_Take);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_EventLog_StaticFields>(TV_CLASS(UIFixtures.EventLog));
    System_String* text = statics->s_Text != nullptr ? statics->s_Text : TV_STR("");
    statics->s_Text = nullptr;
    return text;
}

// EventLog.Write("OnPointerEnter " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnPointerEnter)
{
    TV_METHOD_INIT(UIFixtures_EventProbe_OnPointerEnter);
    (void)method;
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name()));
    System_String* label = self->label != nullptr ? self->label : TV_STR("");
    UIFixtures_EventLog_Write(System_String_Concat_String_String_String_String(
                                  TV_STR("OnPointerEnter "), name, TV_STR(" "), label,
                                  TV_METHOD(System.String::Concat(System.String, System.String, System.String, System.String))),
                              TV_METHOD(UIFixtures.EventLog::Write(System.String)));
    if (System_String_op_Equality(label, TV_STR("used"), TV_METHOD(System.String::op_Equality(System.String, System.String))))
        korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// EventLog.Write("OnPointerExit " + name + " " + label); if (label == "used") eventData.Use();
TV_BODY(UIFixtures_EventProbe_OnPointerExit)
{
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
    KorvaEngine_GameObject* handled = KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerClickHandler(
        self->target, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
        KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_pointerClickHandler())),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteHierarchy<KorvaEngine.EventSystems.IPointerClickHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>)));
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
    if (self->system == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
        self->system, self->other, eventData,
        TV_METHOD(
            KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData)));
}
