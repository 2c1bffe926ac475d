// Bodies of the event system's selection and current system, the input
// module base and the raycaster registry, written as converted code calls
// its callees.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "tarvic-program.h"

namespace
{
bool EventSystemIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}
} // namespace

TV_BODY(KorvaEngine_EventSystems_EventSystem_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_ctor);
    (void)method;
    auto* modules = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseInputModule>)));
    System_Collections_Generic_List_Shared_ctor_0(
        modules, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseInputModule>::.ctor()));
    self->m_SystemInputModules = reinterpret_cast<decltype(self->m_SystemInputModules)>(modules);
    self->m_sendNavigationEvents = true;
    self->m_DragThreshold = 5;
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_get_current)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_get_current);
    (void)method;
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_EventSystem_StaticFields>(
               TV_CLASS(KorvaEngine.EventSystems.EventSystem))
        ->s_Current;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_set_current)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_set_current);
    (void)method;
    tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_EventSystem_StaticFields>(TV_CLASS(KorvaEngine.EventSystems.EventSystem))
        ->s_Current = value;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_get_sendNavigationEvents)
{
    (void)method;
    return korva_api::StoredBool(self->m_sendNavigationEvents);
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_set_sendNavigationEvents)
{
    (void)method;
    self->m_sendNavigationEvents = value;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_get_pixelDragThreshold)
{
    (void)method;
    return self->m_DragThreshold;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_set_pixelDragThreshold)
{
    (void)method;
    self->m_DragThreshold = value;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_get_currentInputModule)
{
    (void)method;
    return self->m_CurrentInputModule;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_get_firstSelectedGameObject)
{
    (void)method;
    return self->m_FirstSelected;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_set_firstSelectedGameObject)
{
    (void)method;
    self->m_FirstSelected = value;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject)
{
    (void)method;
    return self->m_CurrentSelected;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_get_lastSelectedGameObject)
{
    (void)self;
    (void)method;
    return nullptr;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_get_alreadySelecting)
{
    (void)method;
    return self->m_SelectionGuard;
}

// Made on first use, owned by this system, handed out without a reset.
TV_BODY(KorvaEngine_EventSystems_EventSystem_get_baseEventDataCache)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_get_baseEventDataCache);
    (void)method;
    if (self->m_DummyData == nullptr)
    {
        auto* data = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(
            tarvic::vm::Object::New(TV_CLASS(KorvaEngine.EventSystems.BaseEventData)));
        KorvaEngine_EventSystems_BaseEventData_ctor(
            data, self, TV_METHOD(KorvaEngine.EventSystems.BaseEventData::.ctor(KorvaEngine.EventSystems.EventSystem)));
        self->m_DummyData = data;
    }
    return self->m_DummyData;
}

// if (m_SelectionGuard) { Debug.LogError("Attempting to select " + selected + "while already selecting an object."); return; }
// m_SelectionGuard = true; if (selected == m_CurrentSelected) { m_SelectionGuard = false; return; }
// ExecuteEvents.Execute(m_CurrentSelected, pointer, ExecuteEvents.deselectHandler); m_CurrentSelected = selected;
// ExecuteEvents.Execute(m_CurrentSelected, pointer, ExecuteEvents.selectHandler); m_SelectionGuard = false;
// The guard is cleared on the way out of a throwing handler too: dispatch
// logs handler exceptions, so only a failure of the system itself gets here.
TV_BODY(KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData);
    (void)method;
    if (self->m_SelectionGuard)
    {
        System_String* name =
            selected == nullptr ? TV_STR("") : korva_api::CallVirtual<System_String*>(selected, TV_METHOD(System.Object::ToString()));
        KorvaEngine_DebugLog_LogError_Object_Object(
            reinterpret_cast<System_Object*>(System_String_Concat_String_String_String(
                TV_STR("Attempting to select "), name, TV_STR(" while already selecting an object."),
                TV_METHOD(System.String::Concat(System.String, System.String, System.String)))),
            reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object, KorvaEngine.Object)));
        return;
    }
    self->m_SelectionGuard = true;
    struct GuardRelease
    {
        KorvaEngine_EventSystems_EventSystem* system;
        ~GuardRelease() { system->m_SelectionGuard = false; }
    } release{self};
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(selected),
                                       reinterpret_cast<KorvaEngine_Object*>(self->m_CurrentSelected),
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IDeselectHandler(
        self->m_CurrentSelected, pointer,
        KorvaEngine_EventSystems_ExecuteEvents_get_deselectHandler(
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_deselectHandler())),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IDeselectHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDeselectHandler>)));
    self->m_CurrentSelected = selected;
    KorvaEngine_EventSystems_ExecuteEvents_Execute_ISelectHandler(
        self->m_CurrentSelected, pointer,
        KorvaEngine_EventSystems_ExecuteEvents_get_selectHandler(TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_selectHandler())),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.ISelectHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.ISelectHandler>)));
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject);
    (void)method;
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
        self, selected,
        KorvaEngine_EventSystems_EventSystem_get_baseEventDataCache(
            self, TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_baseEventDataCache())),
        TV_METHOD(
            KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData)));
}

// if (current == null) current = this; a second enabled system stays idle.
TV_BODY(KorvaEngine_EventSystems_EventSystem_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_OnEnable);
    (void)method;
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_EventSystem_StaticFields>(TV_CLASS(KorvaEngine.EventSystems.EventSystem));
    if (EventSystemIsNull(statics->s_Current, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        statics->s_Current = self;
}

// if (m_CurrentInputModule != null) { m_CurrentInputModule.DeactivateModule(); m_CurrentInputModule = null; }
// if (current == this) current = null;
TV_BODY(KorvaEngine_EventSystems_EventSystem_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_OnDisable);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    if (!EventSystemIsNull(self->m_CurrentInputModule, equality))
    {
        korva_api::CallVirtual<void>(self->m_CurrentInputModule, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::DeactivateModule()));
        self->m_CurrentInputModule = nullptr;
    }
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_EventSystem_StaticFields>(TV_CLASS(KorvaEngine.EventSystems.EventSystem));
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(statics->s_Current),
                                       reinterpret_cast<KorvaEngine_Object*>(self), equality))
        statics->s_Current = nullptr;
}

TV_BODY(KorvaEngine_EventSystems_BaseInputModule_DeactivateModule)
{
    (void)self;
    (void)method;
}

// Raycasters ------------------------------------------------------------------------

TV_BODY(KorvaEngine_EventSystems_BaseRaycaster_get_priority)
{
    (void)self;
    (void)method;
    return 0;
}

TV_BODY(KorvaEngine_EventSystems_BaseRaycaster_get_sortOrderPriority)
{
    (void)self;
    (void)method;
    return INT32_MIN;
}

TV_BODY(KorvaEngine_EventSystems_BaseRaycaster_get_renderOrderPriority)
{
    (void)self;
    (void)method;
    return INT32_MIN;
}

TV_BODY(KorvaEngine_EventSystems_BaseRaycaster_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseRaycaster_OnEnable);
    (void)method;
    KorvaEngine_EventSystems_RaycasterManager_AddRaycaster(
        self, TV_METHOD(KorvaEngine.EventSystems.RaycasterManager::AddRaycaster(KorvaEngine.EventSystems.BaseRaycaster)));
}

TV_BODY(KorvaEngine_EventSystems_BaseRaycaster_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseRaycaster_OnDisable);
    (void)method;
    KorvaEngine_EventSystems_RaycasterManager_RemoveRaycasters(
        self, TV_METHOD(KorvaEngine.EventSystems.RaycasterManager::RemoveRaycasters(KorvaEngine.EventSystems.BaseRaycaster)));
}

TV_BODY(KorvaEngine_EventSystems_RaycasterManager_cctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_RaycasterManager_cctor);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseRaycaster>)));
    System_Collections_Generic_List_Shared_ctor_0(
        list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseRaycaster>::.ctor()));
    tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_RaycasterManager_StaticFields>(
        TV_CLASS(KorvaEngine.EventSystems.RaycasterManager))
        ->s_Raycasters = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_EventSystems_BaseRaycaster*>(list);
}

TV_BODY(KorvaEngine_EventSystems_RaycasterManager_AddRaycaster)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_RaycasterManager_AddRaycaster);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_RaycasterManager_StaticFields>(
            TV_CLASS(KorvaEngine.EventSystems.RaycasterManager))
            ->s_Raycasters);
    if (System_Collections_Generic_List_Shared_Contains(
            list, reinterpret_cast<System_Object*>(baseRaycaster),
            TV_METHOD(
                System.Collections.Generic.List<KorvaEngine.EventSystems.BaseRaycaster>::Contains(KorvaEngine.EventSystems.BaseRaycaster))))
        return;
    System_Collections_Generic_List_Shared_Add(
        list, reinterpret_cast<System_Object*>(baseRaycaster),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseRaycaster>::Add(KorvaEngine.EventSystems.BaseRaycaster)));
}

TV_BODY(KorvaEngine_EventSystems_RaycasterManager_GetRaycasters)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_RaycasterManager_GetRaycasters);
    (void)method;
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_RaycasterManager_StaticFields>(
               TV_CLASS(KorvaEngine.EventSystems.RaycasterManager))
        ->s_Raycasters;
}

TV_BODY(KorvaEngine_EventSystems_RaycasterManager_RemoveRaycasters)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_RaycasterManager_RemoveRaycasters);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_RaycasterManager_StaticFields>(
            TV_CLASS(KorvaEngine.EventSystems.RaycasterManager))
            ->s_Raycasters);
    System_Collections_Generic_List_Shared_Remove(
        list, reinterpret_cast<System_Object*>(baseRaycaster),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseRaycaster>::Remove(KorvaEngine.EventSystems.BaseRaycaster)));
}
