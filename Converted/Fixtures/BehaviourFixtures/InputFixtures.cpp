// Bodies of the pointer-message and social test scripts.

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Records pointer messages and callback invocations as journal lines. Each PointerJournal method
// joins its own message name to the name of the game object it sits on, so the journal shows both
// what arrived and where. The two Make methods build a managed target object and wrap one of its
// methods in a delegate: BoolRecorder for a boolean action, DrivenJournal for the
// driven-properties handler. Calling such a delegate later leads back to Invoke or Reapply, which
// write to the same journal.
TV_BODY(Fixtures_Input_PointerJournal_OnPress)
{
    TV_METHOD_INIT(Fixtures_Input_PointerJournal_OnPress);
    (void)method;
    // The component has to be resolved to its game object first, and the name is read from that
    // object at the time of the call. On an object named Button the line is "OnPress Button".
    Fixtures_Journal_Add(System_String_Concat_String_String(
                             TV_STR("OnPress "),
                             KorvaEngine_Object_get_name(
                                 reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(
                                     reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_gameObject()))),
                                 TV_METHOD(KorvaEngine.Object::get_name())),
                             TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Input_PointerJournal_OnPressDrag)
{
    TV_METHOD_INIT(Fixtures_Input_PointerJournal_OnPressDrag);
    (void)method;
    // The message name is part of the line, so a drag on Button gives "OnPressDrag Button" and
    // can't be taken for the plain press.
    Fixtures_Journal_Add(System_String_Concat_String_String(
                             TV_STR("OnPressDrag "),
                             KorvaEngine_Object_get_name(
                                 reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(
                                     reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_gameObject()))),
                                 TV_METHOD(KorvaEngine.Object::get_name())),
                             TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Input_PointerJournal_OnReleaseOnTarget)
{
    TV_METHOD_INIT(Fixtures_Input_PointerJournal_OnReleaseOnTarget);
    (void)method;
    // This line has its own text, apart from OnRelease, so when both messages reach one object the
    // journal holds two different lines in the order of arrival.
    Fixtures_Journal_Add(System_String_Concat_String_String(
                             TV_STR("OnReleaseOnTarget "),
                             KorvaEngine_Object_get_name(
                                 reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(
                                     reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_gameObject()))),
                                 TV_METHOD(KorvaEngine.Object::get_name())),
                             TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Input_PointerJournal_OnRelease)
{
    TV_METHOD_INIT(Fixtures_Input_PointerJournal_OnRelease);
    (void)method;
    // Written for each call, with no check that a press was recorded before it; the method keeps
    // no state between messages.
    Fixtures_Journal_Add(System_String_Concat_String_String(
                             TV_STR("OnRelease "),
                             KorvaEngine_Object_get_name(
                                 reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(
                                     reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_gameObject()))),
                                 TV_METHOD(KorvaEngine.Object::get_name())),
                             TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Input_PointerJournal_OnHoverEnter)
{
    TV_METHOD_INIT(Fixtures_Input_PointerJournal_OnHoverEnter);
    (void)method;
    // The trailing space in the literal is the only separator between message and object name, so
    // it must stay when the text is changed.
    Fixtures_Journal_Add(System_String_Concat_String_String(
                             TV_STR("OnHoverEnter "),
                             KorvaEngine_Object_get_name(
                                 reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(
                                     reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_gameObject()))),
                                 TV_METHOD(KorvaEngine.Object::get_name())),
                             TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Input_PointerJournal_OnHoverStay)
{
    TV_METHOD_INIT(Fixtures_Input_PointerJournal_OnHoverStay);
    (void)method;
    // Repeated calls are not merged: three stay messages on one object add three equal lines,
    // which lets the journal be used to count them.
    Fixtures_Journal_Add(System_String_Concat_String_String(
                             TV_STR("OnHoverStay "),
                             KorvaEngine_Object_get_name(
                                 reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(
                                     reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_gameObject()))),
                                 TV_METHOD(KorvaEngine.Object::get_name())),
                             TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Input_PointerJournal_OnHoverExit)
{
    TV_METHOD_INIT(Fixtures_Input_PointerJournal_OnHoverExit);
    (void)method;
    // Enter, stay and exit are independent of each other here. The pairing can be seen only from
    // the order of the lines in the journal.
    Fixtures_Journal_Add(System_String_Concat_String_String(
                             TV_STR("OnHoverExit "),
                             KorvaEngine_Object_get_name(
                                 reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(
                                     reinterpret_cast<KorvaEngine_Component*>(self), TV_METHOD(KorvaEngine.Component::get_gameObject()))),
                                 TV_METHOD(KorvaEngine.Object::get_name())),
                             TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Input_BoolRecorder_ctor)
{
    TV_METHOD_INIT(Fixtures_Input_BoolRecorder_ctor);
    (void)method;
    // Runs the base constructor and leaves label alone; Make fills it in afterwards.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(Fixtures_Input_BoolRecorder_Invoke)
{
    TV_METHOD_INIT(Fixtures_Input_BoolRecorder_Invoke);
    (void)method;
    // The value is written as a digit after the label, with the space inside the literal. A
    // recorder labelled "login" gives "login 1" for true and "login 0" for false.
    Fixtures_Journal_Add(System_String_Concat_String_String(self->label, value ? TV_STR(" 1") : TV_STR(" 0"),
                                                            TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Returns a boolean action bound to a new recorder, so each call yields a separate pair of objects
// and two actions with different labels do not affect each other.
TV_BODY(Fixtures_Input_BoolRecorder_Make)
{
    TV_METHOD_INIT(Fixtures_Input_BoolRecorder_Make);
    (void)method;
    auto* recorder = reinterpret_cast<Fixtures_Input_BoolRecorder*>(tarvic::vm::Object::New(TV_CLASS(Fixtures.Input.BoolRecorder)));
    // Object::New only makes the object, so the constructor is called by hand, as managed code
    // would do with new.
    Fixtures_Input_BoolRecorder_ctor(recorder, TV_METHOD(Fixtures.Input.BoolRecorder::.ctor()));
    // The label is stored before the delegate exists, so no call through the action can find the
    // recorder without it.
    recorder->label = label;
    auto* action = reinterpret_cast<System_Action_System_Boolean*>(tarvic::vm::Object::New(TV_CLASS(System.Action<System.Boolean>)));
    // The delegate takes its target and the method handle as an integer. The recorder becomes self
    // when Invoke runs, and Invoke has to keep its single boolean parameter to match the action
    // type.
    System_Action_System_Boolean_ctor(action, reinterpret_cast<System_Object*>(recorder),
                                      reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Input.BoolRecorder::Invoke(System.Boolean))),
                                      TV_METHOD(System.Action<System.Boolean>::.ctor(System.Object, System.IntPtr)));
    return action;
}

TV_BODY(Fixtures_Input_DrivenJournal_ctor)
{
    TV_METHOD_INIT(Fixtures_Input_DrivenJournal_ctor);
    (void)method;
    // There are no fields to set up: Reapply works from its argument alone.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(Fixtures_Input_DrivenJournal_Reapply)
{
    TV_METHOD_INIT(Fixtures_Input_DrivenJournal_Reapply);
    (void)method;
    (void)self;
    // The name comes from the transform passed to the callback, not from the journal object. A
    // transform named Panel gives "driven Panel".
    Fixtures_Journal_Add(System_String_Concat_String_String(TV_STR("driven "),
                                                            KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(driven),
                                                                                        TV_METHOD(KorvaEngine.Object::get_name())),
                                                            TV_METHOD(System.String::Concat(System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Follows the same steps as BoolRecorder_Make, but needs no label because the object reported on
// arrives with each call.
TV_BODY(Fixtures_Input_DrivenJournal_Make)
{
    TV_METHOD_INIT(Fixtures_Input_DrivenJournal_Make);
    (void)method;
    auto* journal = reinterpret_cast<Fixtures_Input_DrivenJournal*>(tarvic::vm::Object::New(TV_CLASS(Fixtures.Input.DrivenJournal)));
    Fixtures_Input_DrivenJournal_ctor(journal, TV_METHOD(Fixtures.Input.DrivenJournal::.ctor()));
    // The handler is a nested delegate type, so its class is named with the outer type, a plus
    // sign and the inner type.
    auto* handler = reinterpret_cast<KorvaEngine_RectTransform_DrivenPropertiesHandler*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.RectTransform + DrivenPropertiesHandler)));
    // The journal is passed as target although Reapply ignores self, because Reapply is an
    // instance method. Its one RectTransform parameter must go on matching the handler's
    // signature.
    KorvaEngine_RectTransform_DrivenPropertiesHandler_ctor(
        handler, reinterpret_cast<System_Object*>(journal),
        reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Input.DrivenJournal::Reapply(KorvaEngine.RectTransform))),
        TV_METHOD(KorvaEngine.RectTransform + DrivenPropertiesHandler::.ctor(System.Object, System.IntPtr)));
    return handler;
}
