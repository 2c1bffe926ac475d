// Bodies of the event system's selection and current system, the input
// module base and the raycaster registry, written as converted code calls
// its callees.

#include "Converted/KorvaEngine.UI/eventsystems/EventText.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "tarvic-program.h"

namespace
{
// Tests an engine object against null through the engine's own equality operator instead of a
// pointer comparison, so whatever that operator counts as equal to null is treated as null by the
// callers too. The caller passes in the operator's method info, which lets a method that tests
// many objects look it up once before its loops.
bool EventSystemIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}
} // namespace

// Builds the module list and sets the field defaults before the base constructor runs, the order
// C# gives to field initialisers. Anything the base constructor might reach therefore already sees
// a usable, empty list. The modules themselves arrive later, through UpdateModules.
TV_BODY(KorvaEngine_EventSystems_EventSystem_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_ctor);
    (void)method;
    auto* modules = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseInputModule>)));
    // New only allocates, so the constructor has to be called explicitly before the list is used.
    // The shared List body works on object references, and the method info tells it that this is
    // the list of BaseInputModule.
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

// Replaces the current system directly. Update does its work only for the system stored here, so
// the former one goes idle from its next Update, but it isn't notified and its active module isn't
// deactivated.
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

// Only records the object: the current selection stays as it is and no select or deselect handler
// runs.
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

// Reads the guard that SetSelectedGameObject holds while it dispatches, so a select or deselect
// handler running inside that call sees true. Code that may run from such a handler can check this
// before trying to change the selection.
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
        // The event data is bound to this system when constructed. It is stored in the field only
        // after the constructor returns, so if construction throws, the field stays null and the
        // next call tries again.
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
    // A nested call, for example from a deselect handler that tries to select something else, is
    // refused here with a logged error. It returns before the release object exists, so it leaves
    // the guard of the outer call set.
    if (self->m_SelectionGuard)
    {
        // A null selection is legal in this call, so the text is taken from the object only when
        // there is one. ToString is called virtually, giving the override of the object's real
        // type.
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
    // The destructor clears the guard on each way out below: the early return for an unchanged
    // selection, the normal end, and C++ stack unwinding. A guard left set would make every later
    // selection on this system fail with the error above.
    struct GuardRelease
    {
        KorvaEngine_EventSystems_EventSystem* system;
        ~GuardRelease() { system->m_SelectionGuard = false; }
    } release{self};
    // Selecting the object that is already selected does nothing: neither handler runs. This also
    // covers passing null while nothing is selected.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(selected),
                                       reinterpret_cast<KorvaEngine_Object*>(self->m_CurrentSelected),
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // The old object is told first, while m_CurrentSelected still refers to it. A deselect handler
    // that reads the current selection therefore sees the object being left, not the one coming
    // next.
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IDeselectHandler(
        self->m_CurrentSelected, pointer,
        KorvaEngine_EventSystems_ExecuteEvents_get_deselectHandler(
            TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::get_deselectHandler())),
        TV_METHOD(KorvaEngine.EventSystems.ExecuteEvents::Execute<KorvaEngine.EventSystems.IDeselectHandler>(
            KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData,
            KorvaEngine.EventSystems.EventFunction<KorvaEngine.EventSystems.IDeselectHandler>)));
    // The field changes between the two dispatches, so select handlers already see the new object
    // as current. Going from A to B gives deselect on A, then the store of B, then select on B.
    // Passing null clears the selection: the old object gets its deselect, and the second dispatch
    // is made with a null target.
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
    // Uses the cached event data, so repeated calls to this overload hand the same object to the
    // handlers. Something a handler leaves on it is still there for the next selection, and a
    // handler shouldn't keep it as a private record of one event.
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
    // The first system enabled while there is no current one takes the slot. If A is enabled and
    // then B, A stays current and B returns early from each Update until the slot becomes its own.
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
        // The module is told to deactivate while it is still the current one, and the field is
        // cleared afterwards. With the field null, Update has to choose and activate a module
        // afresh once this system is enabled again.
        korva_api::CallVirtual<void>(self->m_CurrentInputModule, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::DeactivateModule()));
        self->m_CurrentInputModule = nullptr;
    }
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_EventSystem_StaticFields>(TV_CLASS(KorvaEngine.EventSystems.EventSystem));
    // Only the owner of the slot gives it up, so disabling an idle second system leaves the
    // current one in place. No other enabled system is looked for here: the slot stays null until
    // another OnEnable or the setter fills it.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(statics->s_Current),
                                       reinterpret_cast<KorvaEngine_Object*>(self), equality))
        statics->s_Current = nullptr;
}

// Raycasters ------------------------------------------------------------------------

TV_BODY(KorvaEngine_EventSystems_BaseRaycaster_get_priority)
{
    (void)self;
    (void)method;
    return 0;
}

// The lowest 32-bit value serves as the default, so a subclass that returns anything larger sorts
// ahead in RaycastComparer, even with a negative number. Two raycasters that both keep the default
// tie here, and the comparison moves on to the next key.
TV_BODY(KorvaEngine_EventSystems_BaseRaycaster_get_sortOrderPriority)
{
    (void)self;
    (void)method;
    return INT32_MIN;
}

// Works like the sort-order default but is consulted only after that key ties. A raycaster
// returning 0 comes before one that keeps this default.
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
    // Being enabled is what puts a raycaster in the registry that RaycastAll walks. A subclass
    // overriding this must still call it, or its Raycast is never reached from there. OnDisable is
    // the matching half.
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

// Creates the one registry list shared by the add, remove and get methods below. The static field
// is set only after the list has been constructed, and those methods use it without a null check,
// so this must have run before them.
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
    // Keeps each raycaster in the list at most once, so enabling one twice has no further effect.
    // A duplicate would be cast twice by RaycastAll and double its hits, and it would outlive
    // removal, because List.Remove takes out only the first match.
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
    // Returns the live list, not a copy. Changes made by a caller change the registry itself, and
    // a raycaster enabled or disabled during a walk over the list alters what that walk sees.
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
    // Removing a raycaster that isn't registered leaves the list unchanged, so a disable without
    // an earlier enable does no harm to the other entries.
    System_Collections_Generic_List_Shared_Remove(
        list, reinterpret_cast<System_Object*>(baseRaycaster),
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseRaycaster>::Remove(KorvaEngine.EventSystems.BaseRaycaster)));
}

// The rest of the event system ---------------------------------------------------------

namespace
{
using ModuleList = System_Collections_Generic_List_System_Object;
using HitList = System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult;

// Reads straight from the list's backing array with no bounds check. The index must lie from 0 to
// size - 1, since slots beyond size may exist in the array without holding a valid entry.
// RaycastAll uses it for raycasters as well, which works because both lists hold object
// references.
KorvaEngine_EventSystems_BaseInputModule* ModuleAt(ModuleList* list, int32_t index)
{
    return reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(
        reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(list->items))[index]);
}

// Sort result that puts the larger value first: 7 against 3 gives -1, and 3 against 7 gives 1.
// Equal values would also give 1, so callers must rule out equality beforehand. Comparing instead
// of subtracting keeps INT32_MIN, the default priority, from overflowing.
int32_t CompareDescending(int32_t lhs, int32_t rhs)
{
    return lhs > rhs ? -1 : 1;
}
} // namespace

// s_RaycastComparer = RaycastComparer;
TV_BODY(KorvaEngine_EventSystems_EventSystem_cctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_cctor);
    (void)method;
    auto* comparer = reinterpret_cast<System_Comparison_KorvaEngine_EventSystems_RaycastResult*>(
        tarvic::vm::Object::New(TV_CLASS(System.Comparison<KorvaEngine.EventSystems.RaycastResult>)));
    // RaycastComparer is static, so the delegate gets a null target and only the method. Creating
    // it once here lets every RaycastAll reuse it without a new allocation.
    System_Comparison_KorvaEngine_EventSystems_RaycastResult_ctor(
        comparer, nullptr,
        reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.EventSystems.EventSystem::RaycastComparer(
            KorvaEngine.EventSystems.RaycastResult, KorvaEngine.EventSystems.RaycastResult))),
        TV_METHOD(System.Comparison<KorvaEngine.EventSystems.RaycastResult>::.ctor(System.Object, System.IntPtr)));
    tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_EventSystem_StaticFields>(TV_CLASS(KorvaEngine.EventSystems.EventSystem))
        ->s_RaycastComparer = comparer;
}

// GetComponents(m_SystemInputModules); then, from the last, drop the null and inactive ones.
TV_BODY(KorvaEngine_EventSystems_EventSystem_UpdateModules)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_UpdateModules);
    (void)method;
    auto* modules = reinterpret_cast<ModuleList*>(self->m_SystemInputModules);
    // Fills the existing list object in place, so nothing has to be stored back into the field
    // afterwards. Its order matters later, because Update gives preference to the earliest
    // suitable module.
    KorvaEngine_Component_GetComponents_Type_Object(
        reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.EventSystems.BaseInputModule)),
        reinterpret_cast<System_Object*>(modules), TV_METHOD(KorvaEngine.Component::GetComponents(System.Type, System.Object)));
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // Walks backwards because RemoveAt shifts the later entries down. With three modules and index
    // 1 inactive, index 2 is checked first, then 1 is removed and the old 2 moves into its place,
    // and index 0 comes last. A forward walk would skip the entry that moved.
    for (int32_t i = modules->size - 1; i >= 0; --i)
    {
        KorvaEngine_EventSystems_BaseInputModule* module = ModuleAt(modules, i);
        if (EventSystemIsNull(module, equality) ||
            !korva_api::CallVirtual<bool>(module, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
            System_Collections_Generic_List_Shared_RemoveAt(
                modules, i, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.BaseInputModule>::RemoveAt(System.Int32)));
    }
}

// raycastResults.Clear(); each active registered raycaster appends; then Sort(s_RaycastComparer).
TV_BODY(KorvaEngine_EventSystems_EventSystem_RaycastAll)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_RaycastAll);
    (void)method;
    (void)self;
    // Raised before anything is cast, so a null list fails at once and not inside some raycaster.
    if (raycastResults == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Clear(
        raycastResults, TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::Clear()));
    auto* raycasters = reinterpret_cast<ModuleList*>(
        KorvaEngine_EventSystems_RaycasterManager_GetRaycasters(TV_METHOD(KorvaEngine.EventSystems.RaycasterManager::GetRaycasters())));
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // The size is read again on each turn because this is the live registry. A raycaster that gets
    // registered during another's Raycast is appended to the end and is still reached in this
    // pass.
    for (int32_t i = 0; i < raycasters->size; ++i)
    {
        auto* raycaster = reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(ModuleAt(raycasters, i));
        if (EventSystemIsNull(raycaster, equality) ||
            !korva_api::CallVirtual<bool>(raycaster, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
            continue;
        // The raycasters all append to the same list, so hits from different sources end up side
        // by side. Only the sort after the loop gives them a common order, with the preferred hit
        // at index 0.
        korva_api::CallVirtual<void>(
            raycaster,
            TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::Raycast(
                KorvaEngine.EventSystems.PointerEventData, System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>)),
            eventData, raycastResults);
    }
    // The comparer is created by this class's static constructor, so class initialisation is
    // requested before the static field is read. Without it, Sort could be given a comparer that
    // hasn't been set yet.
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.EventSystems.EventSystem));
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Sort(
        raycastResults,
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_EventSystem_StaticFields>(TV_CLASS(KorvaEngine.EventSystems.EventSystem))
            ->s_RaycastComparer,
        TV_METHOD(System.Collections.Generic.List<KorvaEngine.EventSystems.RaycastResult>::Sort(
            System.Comparison<KorvaEngine.EventSystems.RaycastResult>)));
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_IsPointerOverGameObject_0)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_IsPointerOverGameObject_0);
    (void)method;
    // Forwards with pointer id -1, so both overloads share the check for a missing module and the
    // module alone decides what the id means.
    return KorvaEngine_EventSystems_EventSystem_IsPointerOverGameObject_Int32(
        self, -1, TV_METHOD(KorvaEngine.EventSystems.EventSystem::IsPointerOverGameObject(System.Int32)));
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_IsPointerOverGameObject_Int32)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_IsPointerOverGameObject_Int32);
    (void)method;
    // With no active module there is nothing to ask, so the answer is false. That is the case
    // before the first module is chosen and after OnDisable.
    if (EventSystemIsNull(self->m_CurrentInputModule, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return false;
    return korva_api::CallVirtual<bool>(
        self->m_CurrentInputModule, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::IsPointerOverGameObject(System.Int32)), pointerId);
}

// Only the current system, unpaused: tick every module, choose one (a change
// skips this frame's processing), fall back to the first supported one, process.
TV_BODY(KorvaEngine_EventSystems_EventSystem_Update)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_Update);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_EventSystem_StaticFields>(TV_CLASS(KorvaEngine.EventSystems.EventSystem));
    // A system that isn't current, or that is paused, returns before touching its modules, so they
    // get neither their tick nor any processing.
    if (!KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(statics->s_Current),
                                        reinterpret_cast<KorvaEngine_Object*>(self), equality) ||
        self->m_Paused)
        return;
    auto* modules = reinterpret_cast<ModuleList*>(self->m_SystemInputModules);
    // All modules are ticked before one is chosen, including those not in use.
    // ShouldActivateModule can then rely on state that UpdateModule gathered in this same frame.
    for (int32_t i = 0; i < modules->size; ++i)
    {
        KorvaEngine_EventSystems_BaseInputModule* module = ModuleAt(modules, i);
        if (!EventSystemIsNull(module, equality))
            korva_api::CallVirtual<void>(module, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::UpdateModule()));
    }
    bool changedModule = false;
    // The first module that is both supported and wants activation wins, so list order acts as
    // priority. With A before B and B current, A takes over as soon as it asks to.
    for (int32_t i = 0; i < modules->size; ++i)
    {
        KorvaEngine_EventSystems_BaseInputModule* module = ModuleAt(modules, i);
        if (EventSystemIsNull(module, equality))
            continue;
        if (korva_api::CallVirtual<bool>(module, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::IsModuleSupported())) &&
            korva_api::CallVirtual<bool>(module, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::ShouldActivateModule())))
        {
            if (!KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->m_CurrentInputModule),
                                                reinterpret_cast<KorvaEngine_Object*>(module), equality))
            {
                KorvaEngine_EventSystems_EventSystem_ChangeEventModule(
                    self, module,
                    TV_METHOD(KorvaEngine.EventSystems.EventSystem::ChangeEventModule(KorvaEngine.EventSystems.BaseInputModule)));
                changedModule = true;
            }
            // The search ends even when the winner is already the current module. Without this, a
            // later module that also wants activation would take over, and the two would swap
            // places from frame to frame.
            break;
        }
    }
    // Reached with no module only when none asked to be activated. The fallback then drops that
    // demand and takes the first one that is merely supported, so that input has a handler. If
    // none is supported, the field stays null and nothing is processed.
    if (EventSystemIsNull(self->m_CurrentInputModule, equality))
    {
        for (int32_t i = 0; i < modules->size; ++i)
        {
            KorvaEngine_EventSystems_BaseInputModule* module = ModuleAt(modules, i);
            if (!EventSystemIsNull(module, equality) &&
                korva_api::CallVirtual<bool>(module, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::IsModuleSupported())))
            {
                KorvaEngine_EventSystems_EventSystem_ChangeEventModule(
                    self, module,
                    TV_METHOD(KorvaEngine.EventSystems.EventSystem::ChangeEventModule(KorvaEngine.EventSystems.BaseInputModule)));
                changedModule = true;
                break;
            }
        }
    }
    // A module chosen in this frame has only been activated. Its first Process call comes in the
    // next Update, provided that no other switch happens then.
    if (!changedModule && !EventSystemIsNull(self->m_CurrentInputModule, equality))
        korva_api::CallVirtual<void>(self->m_CurrentInputModule, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::Process()));
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_ChangeEventModule)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_ChangeEventModule);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // Switching to the module already in place does nothing, so a running module isn't deactivated
    // and activated again.
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->m_CurrentInputModule),
                                       reinterpret_cast<KorvaEngine_Object*>(module), equality))
        return;
    // The old module is shut down before the new one starts, so the two are never active together
    // through this path. The field is stored last, which means both callbacks still see the old
    // module as current. Passing null deactivates the old module and leaves none.
    if (!EventSystemIsNull(self->m_CurrentInputModule, equality))
        korva_api::CallVirtual<void>(self->m_CurrentInputModule, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::DeactivateModule()));
    if (!EventSystemIsNull(module, equality))
        korva_api::CallVirtual<void>(module, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::ActivateModule()));
    self->m_CurrentInputModule = module;
}

// Only the desktop families (1, 2, 3) pause on a focus loss.
TV_BODY(KorvaEngine_EventSystems_EventSystem_OnApplicationFocus)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_OnApplicationFocus);
    (void)method;
    const int32_t family = KorvaEngine_SystemInfo_get_operatingSystemFamily(TV_METHOD(KorvaEngine.SystemInfo::get_operatingSystemFamily()));
    // Losing focus sets the pause that makes Update return early, and regaining it clears the
    // pause. On other families the flag is left as it was, so a focus change has no effect on
    // them.
    if (family == 1 || family == 2 || family == 3)
        self->m_Paused = !hasFocus;
}

// Camera depth (different raycasters), sort-order and render-order
// priorities, the sorting layers' order values, sorting order, depth,
// distance (nearer first), index.
TV_BODY(KorvaEngine_EventSystems_EventSystem_RaycastComparer)
{
    // A negative result places lhs first and a positive one places rhs first. The keys are tried
    // in turn, and the first that differs decides, so a later key matters only when all the
    // earlier ones tie.
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_RaycastComparer);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    // Hits from the same raycaster share its camera and priorities, so these keys can't separate
    // them and the virtual calls are skipped.
    if (!KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(lhs.module),
                                        reinterpret_cast<KorvaEngine_Object*>(rhs.module), equality))
    {
        const TarvicMethodInfo* getCamera = TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_eventCamera());
        auto* lhsCamera = lhs.module != nullptr ? korva_api::CallVirtual<KorvaEngine_Camera*>(lhs.module, getCamera) : nullptr;
        auto* rhsCamera = rhs.module != nullptr ? korva_api::CallVirtual<KorvaEngine_Camera*>(rhs.module, getCamera) : nullptr;
        // Depth counts only when both raycasters have a camera. If just one has, the pair goes on
        // to the priorities. With both present, depth 2 against depth 1 gives -1, so the hit seen
        // through the camera of greater depth comes first.
        if (!EventSystemIsNull(lhsCamera, equality) && !EventSystemIsNull(rhsCamera, equality))
        {
            const float lhsDepth = KorvaEngine_Camera_get_depth(lhsCamera, TV_METHOD(KorvaEngine.Camera::get_depth()));
            const float rhsDepth = KorvaEngine_Camera_get_depth(rhsCamera, TV_METHOD(KorvaEngine.Camera::get_depth()));
            if (lhsDepth != rhsDepth)
                return lhsDepth > rhsDepth ? -1 : 1;
        }
        const TarvicMethodInfo* sortOrder = TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_sortOrderPriority());
        const TarvicMethodInfo* renderOrder = TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_renderOrderPriority());
        // The camera lookup tolerates a missing raycaster, but the priorities have to be read from
        // both. A hit without one, compared with a hit that has one, ends in a null reference
        // exception here.
        if (lhs.module == nullptr || rhs.module == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        const int32_t lhsSort = korva_api::CallVirtual<int32_t>(lhs.module, sortOrder);
        const int32_t rhsSort = korva_api::CallVirtual<int32_t>(rhs.module, sortOrder);
        if (lhsSort != rhsSort)
            return CompareDescending(lhsSort, rhsSort);
        const int32_t lhsRender = korva_api::CallVirtual<int32_t>(lhs.module, renderOrder);
        const int32_t rhsRender = korva_api::CallVirtual<int32_t>(rhs.module, renderOrder);
        if (lhsRender != rhsRender)
            return CompareDescending(lhsRender, rhsRender);
    }
    // The ids only show whether the layers differ; their numeric order isn't used. Each id is
    // turned into its layer value and those are compared, with the higher value first. If two ids
    // give the same value, the comparison goes on to the sorting order.
    if (lhs.sortingLayer != rhs.sortingLayer)
    {
        const TarvicMethodInfo* layerValue = TV_METHOD(KorvaEngine.SortingLayer::GetLayerValueFromID(System.Int32));
        const int32_t lhsLayer = KorvaEngine_SortingLayer_GetLayerValueFromID(lhs.sortingLayer, layerValue);
        const int32_t rhsLayer = KorvaEngine_SortingLayer_GetLayerValueFromID(rhs.sortingLayer, layerValue);
        if (lhsLayer != rhsLayer)
            return CompareDescending(lhsLayer, rhsLayer);
    }
    if (lhs.sortingOrder != rhs.sortingOrder)
        return CompareDescending(lhs.sortingOrder, rhs.sortingOrder);
    if (lhs.depth != rhs.depth)
        return CompareDescending(lhs.depth, rhs.depth);
    // From here the smaller value wins, the reverse of the keys above, so CompareDescending isn't
    // used. Distance 1.5 against 4.0 gives -1 and puts the nearer hit first.
    if (lhs.distance != rhs.distance)
        return lhs.distance < rhs.distance ? -1 : 1;
    // Last tie-breaker: the lower index comes first. Only hits that agree on every key reach the
    // zero below, which tells Sort that they are equal.
    if (lhs.index != rhs.index)
        return lhs.index < rhs.index ? -1 : 1;
    return 0;
}

TV_BODY(KorvaEngine_EventSystems_EventSystem_ToString)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_EventSystem_ToString);
    (void)method;
    const TarvicMethodInfo* toString = TV_METHOD(System.Object::ToString());
    // This is a plain pointer test, unlike the engine equality used when choosing modules. With no
    // module set, the text ends in "No module", set off from the selection by two blank lines.
    const std::string module =
        self->m_CurrentInputModule != nullptr ? ui_events::ObjectText(self->m_CurrentInputModule, toString) : "No module";
    return ui_events::NewManagedText("selected: " + ui_events::ObjectText(self->m_CurrentSelected, toString) + "\n\n\n" + module);
}

TV_BODY(KorvaEngine_EventSystems_BaseRaycaster_ToString)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_BaseRaycaster_ToString);
    (void)method;
    const TarvicMethodInfo* toString = TV_METHOD(System.Object::ToString());
    auto* gameObject = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                            TV_METHOD(KorvaEngine.Component::get_gameObject()));
    // The camera and both priorities are read through virtual calls, so the text shows the values
    // of the concrete raycaster. One that keeps the defaults prints -2147483648 for each priority.
    auto* camera = korva_api::CallVirtual<KorvaEngine_Camera*>(self, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_eventCamera()));
    const int32_t sortOrder =
        korva_api::CallVirtual<int32_t>(self, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_sortOrderPriority()));
    const int32_t renderOrder =
        korva_api::CallVirtual<int32_t>(self, TV_METHOD(KorvaEngine.EventSystems.BaseRaycaster::get_renderOrderPriority()));
    return ui_events::NewManagedText(
        "Name: " + ui_events::ObjectText(gameObject, toString) + "\neventCamera: " + ui_events::ObjectText(camera, toString) +
        "\nsortOrderPriority: " + std::to_string(sortOrder) + "\nrenderOrderPriority: " + std::to_string(renderOrder));
}
