// Bodies of the event dispatch, written as converted code calls its callees.
// The generic methods' code is shared by the 17 handler interfaces; what
// depends on the kind is the interface class of the method instance.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

namespace
{
using DispatchList = System_Collections_Generic_List_System_Object;

template <typename R, typename... A> R DispatchCall(TarvicClass* klass, const char* name, int32_t arguments, void* target, A... args)
{
    const TarvicMethodInfo* called = tarvic::vm::Class::GetMethodFromName(klass, name, arguments);
    return tarvic::vm::CallEntry<R>(tarvic::vm::MetadataCache::GetObjectEntry(called), target, called, args...);
}

TarvicObject** DispatchItems(DispatchList* list)
{
    return reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(list->items));
}

// A new delegate of the class bound to the static method.
void* DispatchDelegate(TarvicClass* delegateClass, const TarvicMethodInfo* target)
{
    auto* made = tarvic::vm::Object::New(delegateClass);
    DispatchCall<void>(delegateClass, ".ctor", 2, made, static_cast<void*>(nullptr), reinterpret_cast<intptr_t>(target));
    return made;
}

// ValidateEventData: the record as the class, else an argument error naming both types.
void* DispatchValidated(void* data, TarvicClass* expected)
{
    if (data == nullptr || korva_api::IsInstance(data, expected))
        return data;
    const std::string message =
        std::string("Invalid type: ") + static_cast<TarvicObject*>(data)->klass->name + " passed to event expecting " + expected->name;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", message.c_str()));
}

bool DispatchIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

KorvaEngine_EventSystems_ExecuteEvents_StaticFields* DispatchStatics(TarvicClass* klass)
{
    tarvic::vm::Runtime::ClassInit(klass);
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(klass);
}

void DispatchEventList(KorvaEngine_GameObject* go, DispatchList* results, TarvicClass* kind, TarvicClass* behaviourClass,
                       const TarvicMethodInfo* equality, const TarvicMethodInfo* active, const TarvicMethodInfo* enabled,
                       const TarvicMethodInfo* poolGet, const TarvicMethodInfo* poolRelease, const TarvicMethodInfo* components,
                       TarvicClass* componentClass, const TarvicMethodInfo* add)
{
    if (results == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("results", "Results array is null"));
    if (DispatchIsNull(go, equality) || !KorvaEngine_GameObject_get_activeInHierarchy(go, active))
        return;
    auto* found = reinterpret_cast<DispatchList*>(KorvaEngine_UI_ListPool_Shared_Get(poolGet));
    KorvaEngine_GameObject_GetComponentsInternal(go, korva_api::TypeObjectOf(componentClass), false, false, true, false,
                                                 reinterpret_cast<System_Object*>(found), components);
    for (int32_t i = 0; i < found->size; ++i)
    {
        TarvicObject* component = DispatchItems(found)[i];
        bool send = korva_api::IsInstance(component, kind);
        if (send && korva_api::IsInstance(component, behaviourClass))
            send = KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component), enabled);
        if (send)
            System_Collections_Generic_List_Shared_Add(results, reinterpret_cast<System_Object*>(component), add);
    }
    KorvaEngine_UI_ListPool_Shared_Release(found, poolRelease);
}
} // namespace

// The 17 functions, then the handler list pool whose release clears a list.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_cctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_cctor);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(
        TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    statics->s_PointerEnterHandler = static_cast<decltype(statics->s_PointerEnterHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerEnterHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerEnter(
                             KorvaEngine.EventSystems.IPointerEnterHandler, KorvaEngine.EventSystems.BaseEventData))));
    statics->s_PointerExitHandler = static_cast<decltype(statics->s_PointerExitHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerExitHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerExit(KorvaEngine.EventSystems.IPointerExitHandler,
                                                                                              KorvaEngine.EventSystems.BaseEventData))));
    statics->s_PointerDownHandler = static_cast<decltype(statics->s_PointerDownHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerDownHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerDown(KorvaEngine.EventSystems.IPointerDownHandler,
                                                                                              KorvaEngine.EventSystems.BaseEventData))));
    statics->s_PointerUpHandler = static_cast<decltype(statics->s_PointerUpHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerUpHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerUp(KorvaEngine.EventSystems.IPointerUpHandler,
                                                                                            KorvaEngine.EventSystems.BaseEventData))));
    statics->s_PointerClickHandler = static_cast<decltype(statics->s_PointerClickHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecutePointerClick(
                             KorvaEngine.EventSystems.IPointerClickHandler, KorvaEngine.EventSystems.BaseEventData))));
    statics->s_InitializePotentialDragHandler = static_cast<decltype(statics->s_InitializePotentialDragHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IInitializePotentialDragHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteInitializePotentialDrag(
                             KorvaEngine.EventSystems.IInitializePotentialDragHandler, KorvaEngine.EventSystems.BaseEventData))));
    statics->s_BeginDragHandler = static_cast<decltype(statics->s_BeginDragHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IBeginDragHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteBeginDrag(KorvaEngine.EventSystems.IBeginDragHandler,
                                                                                            KorvaEngine.EventSystems.BaseEventData))));
    statics->s_DragHandler = static_cast<decltype(statics->s_DragHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDragHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteDrag(KorvaEngine.EventSystems.IDragHandler,
                                                                                       KorvaEngine.EventSystems.BaseEventData))));
    statics->s_EndDragHandler = static_cast<decltype(statics->s_EndDragHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IEndDragHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteEndDrag(KorvaEngine.EventSystems.IEndDragHandler,
                                                                                          KorvaEngine.EventSystems.BaseEventData))));
    statics->s_DropHandler = static_cast<decltype(statics->s_DropHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDropHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteDrop(KorvaEngine.EventSystems.IDropHandler,
                                                                                       KorvaEngine.EventSystems.BaseEventData))));
    statics->s_ScrollHandler = static_cast<decltype(statics->s_ScrollHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IScrollHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteScroll(KorvaEngine.EventSystems.IScrollHandler,
                                                                                         KorvaEngine.EventSystems.BaseEventData))));
    statics->s_UpdateSelectedHandler = static_cast<decltype(statics->s_UpdateSelectedHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IUpdateSelectedHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteUpdateSelected(
                             KorvaEngine.EventSystems.IUpdateSelectedHandler, KorvaEngine.EventSystems.BaseEventData))));
    statics->s_SelectHandler = static_cast<decltype(statics->s_SelectHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISelectHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteSelect(KorvaEngine.EventSystems.ISelectHandler,
                                                                                         KorvaEngine.EventSystems.BaseEventData))));
    statics->s_DeselectHandler = static_cast<decltype(statics->s_DeselectHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDeselectHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteDeselect(KorvaEngine.EventSystems.IDeselectHandler,
                                                                                           KorvaEngine.EventSystems.BaseEventData))));
    statics->s_MoveHandler = static_cast<decltype(statics->s_MoveHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IMoveHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteMove(KorvaEngine.EventSystems.IMoveHandler,
                                                                                       KorvaEngine.EventSystems.BaseEventData))));
    statics->s_SubmitHandler = static_cast<decltype(statics->s_SubmitHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISubmitHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteSubmit(KorvaEngine.EventSystems.ISubmitHandler,
                                                                                         KorvaEngine.EventSystems.BaseEventData))));
    statics->s_CancelHandler = static_cast<decltype(statics->s_CancelHandler)>(
        DispatchDelegate(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ICancelHandler>),
                         TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ExecuteCancel(KorvaEngine.EventSystems.ICancelHandler,
                                                                                         KorvaEngine.EventSystems.BaseEventData))));
    TarvicClass* clearClass =
        TV_CLASS(KorvaEngine.Events.KorvaAction<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>);
    void* clear = DispatchDelegate(clearClass, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::ClearHandlerList(
                                                   System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>)));
    TarvicClass* poolClass =
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>);
    auto* pool = tarvic::vm::Object::New(poolClass);
    DispatchCall<void>(poolClass, ".ctor", 2, pool, static_cast<void*>(nullptr), clear);
    statics->s_HandlerListPool = reinterpret_cast<decltype(statics->s_HandlerListPool)>(pool);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ClearHandlerList)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ClearHandlerList);
    (void)method;
    if (list == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    System_Collections_Generic_List_Shared_Clear(
        reinterpret_cast<DispatchList*>(list),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Clear()));
}

// handler.OnPointerEnter(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerEnter)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerEnter);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerEnterHandler::OnPointerEnter(KorvaEngine.EventSystems.PointerEventData)),
        record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerEnterHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerEnterHandler;
}

// handler.OnPointerExit(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerExit)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerExit);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerExitHandler::OnPointerExit(KorvaEngine.EventSystems.PointerEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerExitHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerExitHandler;
}

// handler.OnPointerDown(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerDown)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerDown);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerDownHandler::OnPointerDown(KorvaEngine.EventSystems.PointerEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerDownHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerDownHandler;
}

// handler.OnPointerUp(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerUp)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerUp);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerUpHandler::OnPointerUp(KorvaEngine.EventSystems.PointerEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerUpHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerUpHandler;
}

// handler.OnPointerClick(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerClick)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecutePointerClick);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IPointerClickHandler::OnPointerClick(KorvaEngine.EventSystems.PointerEventData)),
        record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_PointerClickHandler;
}

// handler.OnInitializePotentialDrag(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteInitializePotentialDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteInitializePotentialDrag);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(handler,
                                 TV_METHOD(KorvaEngine.EventSystems.IInitializePotentialDragHandler::OnInitializePotentialDrag(
                                     KorvaEngine.EventSystems.PointerEventData)),
                                 record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_initializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_initializePotentialDragHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_InitializePotentialDragHandler;
}

// handler.OnBeginDrag(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteBeginDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteBeginDrag);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IBeginDragHandler::OnBeginDrag(KorvaEngine.EventSystems.PointerEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_beginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_beginDragHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_BeginDragHandler;
}

// handler.OnDrag(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDrag);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IDragHandler::OnDrag(KorvaEngine.EventSystems.PointerEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_dragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_dragHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_DragHandler;
}

// handler.OnEndDrag(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteEndDrag)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteEndDrag);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IEndDragHandler::OnEndDrag(KorvaEngine.EventSystems.PointerEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_endDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_endDragHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_EndDragHandler;
}

// handler.OnDrop(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDrop)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDrop);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IDropHandler::OnDrop(KorvaEngine.EventSystems.PointerEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_dropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_dropHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_DropHandler;
}

// handler.OnScroll(ValidateEventData<PointerEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteScroll)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteScroll);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData));
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IScrollHandler::OnScroll(KorvaEngine.EventSystems.PointerEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_scrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_scrollHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_ScrollHandler;
}

// handler.OnUpdateSelected(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteUpdateSelected)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteUpdateSelected);
    (void)method;
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IUpdateSelectedHandler::OnUpdateSelected(KorvaEngine.EventSystems.BaseEventData)),
        record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_updateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_updateSelectedHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_UpdateSelectedHandler;
}

// handler.OnSelect(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteSelect)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteSelect);
    (void)method;
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.ISelectHandler::OnSelect(KorvaEngine.EventSystems.BaseEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_selectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_selectHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_SelectHandler;
}

// handler.OnDeselect(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDeselect)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteDeselect);
    (void)method;
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.IDeselectHandler::OnDeselect(KorvaEngine.EventSystems.BaseEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_deselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_deselectHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_DeselectHandler;
}

// handler.OnMove(ValidateEventData<AxisEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteMove)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteMove);
    (void)method;
    void* record = DispatchValidated(eventData, TV_CLASS(KorvaEngine.EventSystems.AxisEventData));
    korva_api::CallVirtual<void>(handler, TV_METHOD(KorvaEngine.EventSystems.IMoveHandler::OnMove(KorvaEngine.EventSystems.AxisEventData)),
                                 record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_moveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_moveHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_MoveHandler;
}

// handler.OnSubmit(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteSubmit)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteSubmit);
    (void)method;
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.ISubmitHandler::OnSubmit(KorvaEngine.EventSystems.BaseEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_submitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_submitHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_SubmitHandler;
}

// handler.OnCancel(ValidateEventData<BaseEventData>(eventData));
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteCancel)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteCancel);
    (void)method;
    void* record = eventData;
    korva_api::CallVirtual<void>(
        handler, TV_METHOD(KorvaEngine.EventSystems.ICancelHandler::OnCancel(KorvaEngine.EventSystems.BaseEventData)), record);
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_get_cancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_get_cancelHandler);
    (void)method;
    return DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents))->s_CancelHandler;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_PointerEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_PointerEventData);
    (void)method;
    return static_cast<decltype(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_PointerEventData(nullptr, nullptr))>(
        DispatchValidated(data, TV_CLASS(KorvaEngine.EventSystems.PointerEventData)));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_AxisEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_AxisEventData);
    (void)method;
    return static_cast<decltype(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_AxisEventData(nullptr, nullptr))>(
        DispatchValidated(data, TV_CLASS(KorvaEngine.EventSystems.AxisEventData)));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_BaseEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_BaseEventData);
    (void)method;
    return static_cast<decltype(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_BaseEventData(nullptr, nullptr))>(
        DispatchValidated(data, TV_CLASS(KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_Object);
    (void)method;
    return static_cast<decltype(KorvaEngine_EventSystems_ExecuteEvents_ValidateEventData_Object(nullptr, nullptr))>(
        DispatchValidated(data, TV_CLASS(System.Object)));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerEnterHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerEnterHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler),
        TV_CLASS(KorvaEngine.Behaviour), TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerEnterHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerEnterHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IPointerEnterHandler)->name +
                                        " expected " + handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerEnterHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerEnterHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerEnterHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerEnterHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerEnterHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerEnterHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerEnterHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerEnterHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IPointerEnterHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerExitHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerExitHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler),
        TV_CLASS(KorvaEngine.Behaviour), TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerExitHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerExitHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IPointerExitHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerExitHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerExitHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerExitHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerExitHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerExitHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerExitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerExitHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerExitHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IPointerExitHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerDownHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerDownHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler),
        TV_CLASS(KorvaEngine.Behaviour), TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerDownHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerDownHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IPointerDownHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerDownHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerDownHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerDownHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerDownHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerDownHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerDownHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerDownHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerDownHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IPointerDownHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerUpHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerUpHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerUpHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerUpHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IPointerUpHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerUpHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerUpHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerUpHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerUpHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerUpHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerUpHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerUpHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerUpHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IPointerUpHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IPointerClickHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IPointerClickHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler),
        TV_CLASS(KorvaEngine.Behaviour), TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerClickHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IPointerClickHandler)->name +
                                        " expected " + handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerClickHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IPointerClickHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IPointerClickHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IPointerClickHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IPointerClickHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IInitializePotentialDragHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IInitializePotentialDragHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler),
        TV_CLASS(KorvaEngine.Behaviour), TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IInitializePotentialDragHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IInitializePotentialDragHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IInitializePotentialDragHandler)->name +
                                        " expected " + handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IInitializePotentialDragHandler>),
                               "Invoke", 2, functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IInitializePotentialDragHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IInitializePotentialDragHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IInitializePotentialDragHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IInitializePotentialDragHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IInitializePotentialDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IInitializePotentialDragHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IInitializePotentialDragHandler(
                go,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IInitializePotentialDragHandler>(
                    KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IBeginDragHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IBeginDragHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IBeginDragHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IBeginDragHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IBeginDragHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IBeginDragHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IBeginDragHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IBeginDragHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IBeginDragHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IBeginDragHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IBeginDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IBeginDragHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IBeginDragHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IBeginDragHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDragHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IDragHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDragHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDragHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDragHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IDragHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IDragHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDragHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDragHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IDragHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IDragHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDragHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDragHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDragHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IDragHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IEndDragHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IEndDragHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IEndDragHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IEndDragHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IEndDragHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IEndDragHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IEndDragHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IEndDragHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IEndDragHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IEndDragHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IEndDragHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IEndDragHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IEndDragHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IEndDragHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDropHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IDropHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDropHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IDropHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDropHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IDropHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDropHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IDropHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IDropHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IDropHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDropHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDropHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IDropHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IDropHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDropHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDropHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDropHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDropHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IDropHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IScrollHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IScrollHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IScrollHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IScrollHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IScrollHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IScrollHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IScrollHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IScrollHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IScrollHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IScrollHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IScrollHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IScrollHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IScrollHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IScrollHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IScrollHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IScrollHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IUpdateSelectedHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IUpdateSelectedHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler),
        TV_CLASS(KorvaEngine.Behaviour), TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IUpdateSelectedHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IUpdateSelectedHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IUpdateSelectedHandler)->name +
                                        " expected " + handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IUpdateSelectedHandler>), "Invoke",
                               2, functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IUpdateSelectedHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IUpdateSelectedHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IUpdateSelectedHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IUpdateSelectedHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IUpdateSelectedHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IUpdateSelectedHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IUpdateSelectedHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IUpdateSelectedHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ISelectHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ISelectHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.ISelectHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISelectHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISelectHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.ISelectHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.ISelectHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISelectHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ISelectHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_ISelectHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.ISelectHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISelectHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISelectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISelectHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISelectHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.ISelectHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IDeselectHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IDeselectHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDeselectHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDeselectHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IDeselectHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDeselectHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IDeselectHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IDeselectHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IDeselectHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDeselectHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDeselectHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IDeselectHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IDeselectHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IDeselectHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_IMoveHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_IMoveHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.IMoveHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IMoveHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_IMoveHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.IMoveHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.IMoveHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IMoveHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IMoveHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_IMoveHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IMoveHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IMoveHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IMoveHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IMoveHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_IMoveHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.IMoveHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ISubmitHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ISubmitHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISubmitHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISubmitHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.ISubmitHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISubmitHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ISubmitHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_ISubmitHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.ISubmitHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISubmitHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISubmitHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ISubmitHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ISubmitHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.ISubmitHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_ICancelHandler);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_ICancelHandler);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(KorvaEngine.EventSystems.ICancelHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ICancelHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_ICancelHandler);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(KorvaEngine.EventSystems.ICancelHandler)))
        {
            const std::string message = std::string("Type ") + TV_CLASS(KorvaEngine.EventSystems.ICancelHandler)->name + " expected " +
                                        handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ICancelHandler>), "Invoke", 2,
                               functor, static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_ICancelHandler);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_ICancelHandler(
                go, eventData, callbackFunction,
                TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.ICancelHandler>(
                    KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                    KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ICancelHandler>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ICancelHandler)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_ICancelHandler);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_ICancelHandler(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<KorvaEngine.EventSystems.ICancelHandler>(
                        KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ShouldSendToComponent_Object);
    (void)method;
    if (!korva_api::IsInstance(component, TV_CLASS(System.Object)))
        return false;
    if (!korva_api::IsInstance(component, TV_CLASS(KorvaEngine.Behaviour)))
        return true;
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventList_Object);
    (void)method;
    DispatchEventList(
        go, reinterpret_cast<DispatchList*>(results), TV_CLASS(System.Object), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
}

// The count of handlers found, the list back in its pool.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_Object);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        go, list, TV_CLASS(System.Object), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    const bool any = list->size != 0;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return any;
}

// Every handler of the target gets the event; a handler's failure is
// logged and the next one runs. The count is read again at every step.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_Execute_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_Execute_Object);
    (void)method;
    auto* statics = DispatchStatics(TV_CLASS(KorvaEngine.EventSystems.ExecuteEvents));
    auto* list = DispatchCall<DispatchList*>(
        TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>), "Get", 0,
        statics->s_HandlerListPool);
    DispatchEventList(
        target, list, TV_CLASS(System.Object), TV_CLASS(KorvaEngine.Behaviour),
        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)),
        TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy()), TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get()),
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>)),
        TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean, System.Boolean,
                                                                System.Object)),
        TV_CLASS(KorvaEngine.Component),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>::Add(
            KorvaEngine.EventSystems.IEventSystemHandler)));
    for (int32_t i = 0; i < list->size; ++i)
    {
        TarvicObject* handler = DispatchItems(list)[i];
        if (!korva_api::IsInstance(handler, TV_CLASS(System.Object)))
        {
            const std::string message =
                std::string("Type ") + TV_CLASS(System.Object)->name + " expected " + handler->klass->name + " received.";
            KorvaEngine_DebugLog_LogException_Exception(
                reinterpret_cast<System_Exception*>(tarvic::vm::Exception::GetInvalidCastException(message.c_str())),
                TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
            continue;
        }
        try
        {
            DispatchCall<void>(TV_CLASS(KorvaEngine.EventSystems.EventFunction<System.Object>), "Invoke", 2, functor,
                               static_cast<void*>(handler), static_cast<void*>(eventData));
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            KorvaEngine_DebugLog_LogException_Exception(reinterpret_cast<System_Exception*>(thrown.exception),
                                                        TV_METHOD(KorvaEngine.DebugLog::LogException(System.Exception)));
        }
    }
    const int32_t count = list->size;
    DispatchCall<void>(TV_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<KorvaEngine.EventSystems.IEventSystemHandler>>),
                       "Release", 1, statics->s_HandlerListPool, static_cast<void*>(list));
    return count > 0;
}

// Each walk has its own transform list from the pool, so a handler that
// dispatches up another hierarchy leaves this walk on its own chain.
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_Object);
    (void)method;
    auto* chain = reinterpret_cast<DispatchList*>(
        KorvaEngine_UI_ListPool_Shared_Get(TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Get())));
    KorvaEngine_EventSystems_ExecuteEvents_GetEventChain(
        root, reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Transform*>(chain),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::GetEventChain(KorvaEngine.GameObject,
                                                                        System.Collections.Generic.List<KorvaEngine.Transform>)));
    KorvaEngine_GameObject* handled = nullptr;
    for (int32_t i = 0; i < chain->size && handled == nullptr; ++i)
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(DispatchItems(chain)[i]),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_Execute_Object(go, eventData, callbackFunction,
                                                                  TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<System.Object>(
                                                                      KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
                                                                      KorvaEngine.EventSystems.EventFunction<System.Object>))))
            handled = go;
    }
    KorvaEngine_UI_ListPool_Shared_Release(
        chain, TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Transform>::Release(System.Collections.Generic.List<KorvaEngine.Transform>)));
    return handled;
}

TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_Object)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_Object);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return nullptr;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        auto* go = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        TV_METHOD(KorvaEngine.Component::get_gameObject()));
        if (KorvaEngine_EventSystems_ExecuteEvents_CanHandleEvent_Object(
                go, TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::CanHandleEvent<System.Object>(KorvaEngine.GameObject))))
            return go;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    return nullptr;
}

// eventChain.Clear(); for (Transform t = root.transform; t != null; t = t.parent) eventChain.Add(t);
TV_BODY(KorvaEngine_EventSystems_ExecuteEvents_GetEventChain)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_ExecuteEvents_GetEventChain);
    (void)method;
    if (eventChain == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    auto* chain = reinterpret_cast<DispatchList*>(eventChain);
    System_Collections_Generic_List_Shared_Clear(chain, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Transform>::Clear()));
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (DispatchIsNull(root, equality))
        return;
    KorvaEngine_Transform* t = KorvaEngine_GameObject_get_transform(root, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    while (!DispatchIsNull(t, equality))
    {
        System_Collections_Generic_List_Shared_Add(
            chain, reinterpret_cast<System_Object*>(t),
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Transform>::Add(KorvaEngine.Transform)));
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
}
