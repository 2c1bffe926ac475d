// Bodies of the layout rebuilder and the layout size queries, written as
// converted code calls its callees. Component lists come from the list pool
// and rebuilders from their object pool, so a steady frame allocates nothing.

#include <array>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Converted/KorvaEngine.UI/core/ComponentRoom.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;
using LayoutList = System_Collections_Generic_List_System_Object;

// The method and class records the helpers call, filled by the rebuilder's
// static initialisation.
struct LayoutShared
{
    // These stay null until the rebuilder's static constructor has run, and the helpers use them
    // unchecked. The static entry points therefore call Runtime::ClassInit on the rebuilder class
    // before they reach a helper.
    const TarvicMethodInfo* equality = nullptr;
    const TarvicMethodInfo* componentsGet = nullptr;
    const TarvicMethodInfo* componentsOf = nullptr;
    const TarvicMethodInfo* componentsRelease = nullptr;
    TarvicClass* behaviourClass = nullptr;
    const TarvicMethodInfo* activeAndEnabled = nullptr;
    const TarvicMethodInfo* parentOf = nullptr;
    TarvicClass* rectClass = nullptr;
    const TarvicMethodInfo* childCount = nullptr;
    const TarvicMethodInfo* childAt = nullptr;
    const TarvicMethodInfo* strip = nullptr;
    TarvicClass* elementClass = nullptr;
    const TarvicMethodInfo* inputHorizontal = nullptr;
    const TarvicMethodInfo* inputVertical = nullptr;
    TarvicClass* controllerClass = nullptr;
    const TarvicMethodInfo* setHorizontal = nullptr;
    const TarvicMethodInfo* setVertical = nullptr;
    TarvicClass* groupClass = nullptr;
    TarvicClass* selfControllerClass = nullptr;
    TarvicClass* poolClass = nullptr;
    const TarvicMethodInfo* poolGet = nullptr;
    const TarvicMethodInfo* poolRelease = nullptr;
    TarvicClass* rebuilderClass = nullptr;
    const TarvicMethodInfo* clear = nullptr;
    const TarvicMethodInfo* minWidth = nullptr;
    const TarvicMethodInfo* preferredWidth = nullptr;
    const TarvicMethodInfo* flexibleWidth = nullptr;
    const TarvicMethodInfo* minHeight = nullptr;
    const TarvicMethodInfo* preferredHeight = nullptr;
    const TarvicMethodInfo* flexibleHeight = nullptr;
    const TarvicMethodInfo* layoutPriority = nullptr;
    const TarvicMethodInfo* keptClear = nullptr;
    const TarvicMethodInfo* gameObjectOf = nullptr;
    // Built from three of the other entries, and passed to each LayoutComponents so its base can
    // collect and filter components without a list.
    ui_core::ComponentRoomCalls room{};
};

// A pass asks every object under the root for its components: the asks go
// into a few lists kept here, each lent to one caller at a time, and the pool
// serves an ask made while all of them are lent (a deep hierarchy, or a
// rebuild started from a layout callback).
constexpr int32_t kLayoutKeptLists = 8;

// lists[i] and lent[i] describe the same slot. A list stays in its slot while it is lent, which is
// how LayoutRelease recognises it by pointer when it comes back.
struct LayoutKeptLists
{
    std::array<LayoutList*, kLayoutKeptLists> lists{};
    std::array<bool, kLayoutKeptLists> lent{};
};

// One instance for the whole program, built on the first call, so the static constructor can fill
// through the returned reference what the helpers later read.
LayoutShared& L()
{
    static LayoutShared records{};
    return records;
}

LayoutKeptLists& Kept()
{
    static LayoutKeptLists kept{};
    return kept;
}

// Asks the engine's equality operator instead of comparing pointers. IsDestroyed returns this
// answer unchanged, so a pointer that is not null can still count as null here. Plain pointer
// tests are not a replacement.
bool LayoutIsNull(void* object)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, L().equality);
}

// The rect transform's components of the interface, in component order, into
// a list from the pool.
LayoutList* LayoutBorrow()
{
    // Takes the first slot that is filled and not lent. With eight slots, a ninth list borrowed
    // while the others are still out comes from the shared pool. Nothing here locks, so borrowing
    // and releasing must stay on one thread.
    LayoutKeptLists& kept = Kept();
    for (int32_t i = 0; i < kLayoutKeptLists; ++i)
        if (!kept.lent[i] && kept.lists[i] != nullptr)
        {
            // Marked before the list leaves, so an ask nested inside the borrower's work gets a
            // different list and cannot overwrite this one.
            kept.lent[i] = true;
            return kept.lists[i];
        }
    return KorvaEngine_UI_ListPool_Shared_Get(L().componentsGet);
}

// Accepts lists from either source: a pointer match against the slots means a kept list, and no
// match means the list came from the pool and must go back there.
void LayoutRelease(LayoutList* list)
{
    LayoutKeptLists& kept = Kept();
    for (int32_t i = 0; i < kLayoutKeptLists; ++i)
        if (kept.lists[i] == list)
        {
            // Cleared before the slot is marked free, so the next borrower starts with an empty
            // list and the kept list does not hold components alive between passes. An empty list
            // skips the call.
            if (list->size > 0)
                System_Collections_Generic_List_Shared_Clear(list, L().keptClear);
            kept.lent[i] = false;
            return;
        }
    KorvaEngine_UI_ListPool_Shared_Release(list, L().componentsRelease);
}

// The list is passed as a plain object and the engine call writes its results into it. The
// interface is given as a type object made from the class record.
void LayoutQuery(LayoutList* list, void* rect, TarvicClass* kind)
{
    KorvaEngine_Component_GetComponents_Type_Object(reinterpret_cast<KorvaEngine_Component*>(rect), korva_api::TypeObjectOf(kind),
                                                    reinterpret_cast<System_Object*>(list), L().componentsOf);
}

// The instance test comes first because the cast after it is valid only for a behaviour. A
// component that is not a behaviour has no enabled state and is never reported as disabled.
bool LayoutBehaviourDisabled(TarvicObject* component)
{
    return korva_api::IsInstance(component, L().behaviourClass) &&
           !KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component), L().activeAndEnabled);
}

// Declared ahead because the fill callback in LayoutComponents calls it before its body appears.
void LayoutStrip(LayoutList* list);

// The live rect's components of the interface, in component order: in room
// on the stack, or in a borrowed list (given back when the asker leaves, by
// an exception too) for an object the room cannot serve. With strip,
// behaviours that are not active and enabled are left out.
class LayoutComponents : public ui_core::ComponentsOfKind
{
public:
    // The fill callback captures the constructor's parameters by reference, so it is usable only
    // while this constructor runs. Borrow, fill and release are handed over together, which keeps
    // every list taken from LayoutBorrow paired with LayoutRelease.
    LayoutComponents(void* rect, TarvicClass* kind, bool strip)
        : ComponentsOfKind(
              KorvaEngine_Component_get_gameObject(static_cast<KorvaEngine_Component*>(rect), L().gameObjectOf), kind, strip, L().room,
              &LayoutBorrow,
              [&](LayoutList* list)
              {
                  // The list has to be filled before it is stripped, since stripping only compacts
                  // what is already there.
                  LayoutQuery(list, rect, kind);
                  if (strip)
                      LayoutStrip(list);
              },
              &LayoutRelease)
    {
    }
};

// The parent when it is a rect transform; any other transform is none.
KorvaEngine_RectTransform* LayoutParentOf(void* rect)
{
    // The type is checked before the cast. A null result is a normal answer: LayoutHasEnabled
    // turns it into false, which ends the climb in MarkLayoutForRebuild.
    auto* parent = KorvaEngine_Transform_get_parent(reinterpret_cast<KorvaEngine_Transform*>(rect), L().parentOf);
    return korva_api::IsInstance(parent, L().rectClass) ? reinterpret_cast<KorvaEngine_RectTransform*>(parent) : nullptr;
}

int32_t LayoutChildCount(void* rect)
{
    return KorvaEngine_Transform_get_childCount(reinterpret_cast<KorvaEngine_Transform*>(rect), L().childCount);
}

// A child that is not a rect transform comes back as null. Both tree walks return at once on null,
// so everything below such a child is skipped as well.
KorvaEngine_RectTransform* LayoutChild(void* rect, int32_t index)
{
    auto* child = KorvaEngine_Transform_GetChild(reinterpret_cast<KorvaEngine_Transform*>(rect), index, L().childAt);
    return korva_api::IsInstance(child, L().rectClass) ? reinterpret_cast<KorvaEngine_RectTransform*>(child) : nullptr;
}

// An empty list has nothing to strip.
void LayoutStrip(LayoutList* list)
{
    if (list->size == 0)
        return;
    KorvaEngine_UI_LayoutRebuilder_StripDisabledBehavioursFromList(
        reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Component*>(list), L().strip);
}

// The object's enabled components of the interface: true when any remain.
bool LayoutHasEnabled(void* rect, TarvicClass* kind)
{
    // Tested first because building LayoutComponents asks the rect for its game object.
    if (LayoutIsNull(rect))
        return false;
    // The temporary lives until the end of this statement, so a borrowed list is already back
    // before the caller continues, and climbing through many parents never holds more than one.
    return LayoutComponents(rect, kind, true).size() > 0;
}

// The two input passes go to the layout element interface and the two set passes to the controller
// interface. LayoutCalculation must be given only the former and LayoutControl only the latter,
// because LayoutApply casts according to the pass.
enum class LayoutPass
{
    InputHorizontal,
    InputVertical,
    SetHorizontal,
    SetVertical,
};

// Casts to the interface that declares the method and then dispatches virtually, so each component
// runs its own implementation.
void LayoutApply(TarvicObject* component, LayoutPass pass)
{
    switch (pass)
    {
    case LayoutPass::InputHorizontal:
        korva_api::CallVirtual<void>(korva_api::CastTo(component, L().elementClass), L().inputHorizontal);
        break;
    case LayoutPass::InputVertical:
        korva_api::CallVirtual<void>(korva_api::CastTo(component, L().elementClass), L().inputVertical);
        break;
    case LayoutPass::SetHorizontal:
        korva_api::CallVirtual<void>(korva_api::CastTo(component, L().controllerClass), L().setHorizontal);
        break;
    case LayoutPass::SetVertical:
        korva_api::CallVirtual<void>(korva_api::CastTo(component, L().controllerClass), L().setVertical);
        break;
    }
}

// Bottom-up: children before the object; a subtree under an object with no
// layout element and no layout group is not visited. Only an object with
// children needs the group ask (not stripped), whose answer applies nothing.
void LayoutCalculation(KorvaEngine_RectTransform* rect, LayoutPass pass)
{
    if (LayoutIsNull(rect))
        return;
    // Kept alive across the recursion below, because the same elements are applied after the
    // children. Each level that needed a list therefore holds one until its whole subtree is done.
    const LayoutComponents elements(rect, L().elementClass, true);
    bool visit = elements.size() > 0;
    // Covers an object whose only layout component is a disabled group. With three children, the
    // stripped element list has size 0, the child count is 3 and the unstripped group ask finds 1,
    // so the children are still calculated although nothing is applied to the object itself.
    if (!visit && LayoutChildCount(rect) > 0)
        visit = LayoutComponents(rect, L().groupClass, false).size() > 0;
    if (visit)
    {
        // The count is read again on every turn because the callbacks run below may add or remove
        // children. A stored count could lead to an index past the end.
        for (int32_t i = 0; i < LayoutChildCount(rect); ++i)
            LayoutCalculation(LayoutChild(rect, i), pass);
        // Runs after the loop over the children, so an element that sums up its children reads
        // values already computed in this pass.
        for (int32_t i = 0; i < elements.size(); ++i)
            LayoutApply(elements[i], pass);
    }
}

// Top-down: self controllers before the others on one object, then the
// children; a branch ends at the first object without an active controller.
void LayoutControl(KorvaEngine_RectTransform* rect, LayoutPass pass)
{
    if (LayoutIsNull(rect))
        return;
    // One list serves both loops below, so each controller is applied exactly once: the two
    // instance tests are opposites.
    const LayoutComponents controllers(rect, L().controllerClass, true);
    if (controllers.size() > 0)
    {
        // For controllers in component order group A, self controller B, group C, the calls run B,
        // A, C. The object's own size is thus settled before the others arrange children inside
        // it.
        TarvicClass* self = L().selfControllerClass;
        for (int32_t i = 0; i < controllers.size(); ++i)
            if (korva_api::IsInstance(controllers[i], self))
                LayoutApply(controllers[i], pass);
        for (int32_t i = 0; i < controllers.size(); ++i)
            if (!korva_api::IsInstance(controllers[i], self))
                LayoutApply(controllers[i], pass);
        // The children come last, so their controllers start from the sizes and positions this
        // object's controllers have just given them. The count is read afresh because those calls
        // may change the hierarchy.
        for (int32_t i = 0; i < LayoutChildCount(rect); ++i)
            LayoutControl(LayoutChild(rect, i), pass);
    }
}

TarvicClass* RebuilderPoolClass()
{
    return L().poolClass;
}

// Class initialisation must come before the static field is read, since the static constructor is
// what stores the pool there. The rebuilder returned still has to go through Initialize before
// use.
KorvaEngine_UI_LayoutRebuilder* RebuilderGet()
{
    TarvicClass* rebuilderClass = L().rebuilderClass;
    tarvic::vm::Runtime::ClassInit(rebuilderClass);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_LayoutRebuilder_StaticFields>(rebuilderClass);
    return reinterpret_cast<KorvaEngine_UI_LayoutRebuilder*>(KorvaEngine_UI_ObjectPool_Shared_Get(
        reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_Rebuilders), L().poolGet));
}

// The pool's release step clears both fields.
void RebuilderRelease(KorvaEngine_UI_LayoutRebuilder* rebuilder)
{
    // Clearing has to precede the release: once in the pool, the same object may be handed out
    // again, and clearing it later would wipe the new user's root. It also drops the reference to
    // the rect transform while the rebuilder lies idle.
    KorvaEngine_UI_LayoutRebuilder_Clear(rebuilder, L().clear);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_LayoutRebuilder_StaticFields>(L().rebuilderClass);
    KorvaEngine_UI_ObjectPool_Shared_Release(reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_Rebuilders),
                                             reinterpret_cast<System_Object*>(rebuilder), L().poolRelease);
}
} // namespace

// Nothing is set here because a pooled rebuilder is reused without being constructed again.
// Initialize gives it its values each time.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_ctor)
{
    (void)method;
    (void)self;
}

// The pool, and RectTransform.reapplyDrivenProperties += ReapplyDrivenProperties (never removed).
TV_BODY(KorvaEngine_UI_LayoutRebuilder_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_cctor);
    (void)method;
    // The records are filled before anything else, since RebuilderPoolClass and the other helpers
    // read them, the first of them further down in this same body.
    LayoutShared& records = L();
    records.equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    records.componentsGet = TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Get());
    records.componentsOf = TV_METHOD(KorvaEngine.Component::GetComponents(System.Type, System.Object));
    records.componentsRelease =
        TV_METHOD(KorvaEngine.UI.ListPool<KorvaEngine.Component>::Release(System.Collections.Generic.List<KorvaEngine.Component>));
    records.behaviourClass = TV_CLASS(KorvaEngine.Behaviour);
    records.activeAndEnabled = TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled());
    records.parentOf = TV_METHOD(KorvaEngine.Transform::get_parent());
    records.rectClass = TV_CLASS(KorvaEngine.RectTransform);
    records.childCount = TV_METHOD(KorvaEngine.Transform::get_childCount());
    records.childAt = TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32));
    records.strip =
        TV_METHOD(KorvaEngine.UI.LayoutRebuilder::StripDisabledBehavioursFromList(System.Collections.Generic.List<KorvaEngine.Component>));
    records.elementClass = TV_CLASS(KorvaEngine.UI.ILayoutElement);
    records.inputHorizontal = TV_METHOD(KorvaEngine.UI.ILayoutElement::CalculateLayoutInputHorizontal());
    records.inputVertical = TV_METHOD(KorvaEngine.UI.ILayoutElement::CalculateLayoutInputVertical());
    records.controllerClass = TV_CLASS(KorvaEngine.UI.ILayoutController);
    records.setHorizontal = TV_METHOD(KorvaEngine.UI.ILayoutController::SetLayoutHorizontal());
    records.setVertical = TV_METHOD(KorvaEngine.UI.ILayoutController::SetLayoutVertical());
    records.groupClass = TV_CLASS(KorvaEngine.UI.ILayoutGroup);
    records.selfControllerClass = TV_CLASS(KorvaEngine.UI.ILayoutSelfController);
    records.poolClass = TV_CLASS(KorvaEngine.UI.ObjectPool<KorvaEngine.UI.LayoutRebuilder>);
    records.poolGet = TV_METHOD(KorvaEngine.UI.ObjectPool<KorvaEngine.UI.LayoutRebuilder>::Get());
    records.poolRelease = TV_METHOD(KorvaEngine.UI.ObjectPool<KorvaEngine.UI.LayoutRebuilder>::Release(KorvaEngine.UI.LayoutRebuilder));
    records.rebuilderClass = TV_CLASS(KorvaEngine.UI.LayoutRebuilder);
    records.clear = TV_METHOD(KorvaEngine.UI.LayoutRebuilder::Clear());
    records.minWidth = TV_METHOD(KorvaEngine.UI.ILayoutElement::get_minWidth());
    records.preferredWidth = TV_METHOD(KorvaEngine.UI.ILayoutElement::get_preferredWidth());
    records.flexibleWidth = TV_METHOD(KorvaEngine.UI.ILayoutElement::get_flexibleWidth());
    records.minHeight = TV_METHOD(KorvaEngine.UI.ILayoutElement::get_minHeight());
    records.preferredHeight = TV_METHOD(KorvaEngine.UI.ILayoutElement::get_preferredHeight());
    records.flexibleHeight = TV_METHOD(KorvaEngine.UI.ILayoutElement::get_flexibleHeight());
    records.layoutPriority = TV_METHOD(KorvaEngine.UI.ILayoutElement::get_layoutPriority());
    records.keptClear = TV_METHOD(System.Collections.Generic.List<KorvaEngine.Component>::Clear());
    records.gameObjectOf = TV_METHOD(KorvaEngine.Component::get_gameObject());
    // Must follow the assignments of activeAndEnabled and behaviourClass, whose values are copied
    // here. Placed earlier, it would copy nulls.
    records.room = {TV_METHOD(KorvaEngine.GameObject::Internal_CollectComponents(System.IntPtr, System.Int32)), records.activeAndEnabled,
                    records.behaviourClass};
    // A new runtime starts with new lists, none lent.
    LayoutKeptLists& kept = Kept();
    // Resets the lent flags together with the pointers, so no slot stays marked as lent for a list
    // that belonged to an earlier runtime.
    kept = LayoutKeptLists{};
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.Component>);
    for (LayoutList*& list : kept.lists)
    {
        // Object::New only allocates; the constructor call on the next line makes it a usable
        // empty list.
        list = reinterpret_cast<LayoutList*>(tarvic::vm::Object::New(listClass));
        System_Collections_Generic_List_Shared_ctor_0(list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Component>::.ctor()));
        // Held for the process, as the pool's lists are.
        tarvic_gchandle_new(reinterpret_cast<TarvicObject*>(list), false);
    }
    TarvicObject* pool = tarvic::vm::Object::New(RebuilderPoolClass());
    // Both constructor arguments are null, so the pool is given no callbacks of its own. Clearing
    // is left to RebuilderRelease.
    Call<void>(RebuilderPoolClass(), ".ctor", 2, pool, static_cast<void*>(nullptr), static_cast<void*>(nullptr));
    tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_LayoutRebuilder_StaticFields>(TV_CLASS(KorvaEngine.UI.LayoutRebuilder))->s_Rebuilders =
        reinterpret_cast<decltype(KorvaEngine_UI_LayoutRebuilder_StaticFields::s_Rebuilders)>(pool);
    TarvicClass* handlerClass = TV_CLASS(KorvaEngine.RectTransform + DrivenPropertiesHandler);
    TarvicObject* handler = tarvic::vm::Object::New(handlerClass);
    // The handler targets a static method, so its target object is null and only the method record
    // is passed, as a pointer-sized integer.
    Call<void>(handlerClass, ".ctor", 2, handler, static_cast<void*>(nullptr),
               reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.UI.LayoutRebuilder::ReapplyDrivenProperties(KorvaEngine.RectTransform))));
    KorvaEngine_RectTransform_add_reapplyDrivenProperties(
        reinterpret_cast<KorvaEngine_RectTransform_DrivenPropertiesHandler*>(handler),
        TV_METHOD(KorvaEngine.RectTransform::add_reapplyDrivenProperties(KorvaEngine.RectTransform + DrivenPropertiesHandler)));
}

TV_BODY(KorvaEngine_UI_LayoutRebuilder_Initialize)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_Initialize);
    (void)method;
    self->m_ToRebuild = controller;
    // Taken once and stored, so the hash code stays the same while the rebuilder is queued and can
    // be answered without touching the transform again.
    self->m_CachedHashFromTransform = korva_api::HashCodeOf(controller, TV_METHOD(System.Object::GetHashCode()));
}

// The hash code changes to 0 here, so a rebuilder must no longer be a key in any hashed container
// when it is cleared.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_Clear)
{
    (void)method;
    self->m_ToRebuild = nullptr;
    self->m_CachedHashFromTransform = 0;
}

// The handler subscribed in the static constructor. Each rect transform reported by the event
// takes the normal marking path, so it is queued for later and not rebuilt inside the event.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_ReapplyDrivenProperties)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_ReapplyDrivenProperties);
    (void)method;
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(
        driven, TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutForRebuild(KorvaEngine.RectTransform)));
}

TV_BODY(KorvaEngine_UI_LayoutRebuilder_get_transform)
{
    (void)method;
    // Only a cast to the base type; the result is null once the rebuilder has been cleared.
    return reinterpret_cast<KorvaEngine_Transform*>(self->m_ToRebuild);
}

TV_BODY(KorvaEngine_UI_LayoutRebuilder_IsDestroyed)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_IsDestroyed);
    (void)method;
    // Also true for a cleared rebuilder, whose root is null.
    return LayoutIsNull(self->m_ToRebuild);
}

// Behaviours that are not active and enabled leave; other components stay.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_StripDisabledBehavioursFromList)
{
    // Compacts the list in place and keeps the order of what stays. For A enabled, B disabled, C
    // enabled, the slots become A, C, null and the size goes from 3 to 2.
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_StripDisabledBehavioursFromList);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    auto* list = reinterpret_cast<LayoutList*>(components);
    if (list == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    auto* items = reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(list->items));
    int32_t kept = 0;
    // The write index kept never passes the read index i, so no entry is overwritten before it has
    // been examined.
    for (int32_t i = 0; i < list->size; ++i)
        if (!LayoutBehaviourDisabled(items[i]))
            items[kept++] = items[i];
    // The slots behind the new end are emptied, since the array would otherwise keep the removed
    // components reachable. This needs the old size, so the size is changed only afterwards.
    for (int32_t i = kept; i < list->size; ++i)
        items[i] = nullptr;
    list->size = kept;
    // The list is edited behind its own methods, so its version is raised by hand; an enumerator
    // already running over it then notices the change.
    ++list->version;
}

// Does the whole layout within the call and never enters the canvas update queue. That is why it
// returns the rebuilder itself instead of waiting for LayoutComplete.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    KorvaEngine_UI_LayoutRebuilder* rebuilder = RebuilderGet();
    KorvaEngine_UI_LayoutRebuilder_Initialize(rebuilder, layoutRoot,
                                              TV_METHOD(KorvaEngine.UI.LayoutRebuilder::Initialize(KorvaEngine.RectTransform)));
    // The 1 is the stage Rebuild accepts as kLayoutStage; any other value would make the call
    // return without laying anything out.
    KorvaEngine_UI_LayoutRebuilder_Rebuild(rebuilder, 1, TV_METHOD(KorvaEngine.UI.LayoutRebuilder::Rebuild(KorvaEngine.UI.CanvasUpdate)));
    RebuilderRelease(rebuilder);
}

TV_BODY(KorvaEngine_UI_LayoutRebuilder_Rebuild)
{
    (void)method;
    constexpr int32_t kLayoutStage = 1;
    if (executing != kLayoutStage)
        return;
    // Four walks over the tree in a fixed order. Widths are calculated and applied before heights
    // are calculated, because a height can depend on the final width, as with wrapped text.
    // Swapping the axes or merging the walks would feed old widths into the height pass.
    LayoutCalculation(self->m_ToRebuild, LayoutPass::InputHorizontal);
    LayoutControl(self->m_ToRebuild, LayoutPass::SetHorizontal);
    LayoutCalculation(self->m_ToRebuild, LayoutPass::InputVertical);
    LayoutControl(self->m_ToRebuild, LayoutPass::SetVertical);
}

// Climb to the outermost parent with an enabled layout group; a rect that is
// neither inside a group nor controlled needs no layout.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    if (LayoutIsNull(rect))
        return;
    KorvaEngine_RectTransform* root = rect;
    // The groups must follow each other without a gap. With parents P, Q and R above the rect and
    // groups on P and Q only, the root moves to P, then Q, and stops there. With groups on P and R
    // but not on Q, it stops at P.
    for (;;)
    {
        KorvaEngine_RectTransform* parent = LayoutParentOf(root);
        if (!LayoutHasEnabled(parent, TV_CLASS(KorvaEngine.UI.ILayoutGroup)))
            break;
        root = parent;
    }
    // If the climb moved at all, the root is known to have an enabled group and needs no further
    // test. Only a rect that stayed its own root must show an enabled controller.
    if (root == rect && !LayoutHasEnabled(rect, TV_CLASS(KorvaEngine.UI.ILayoutController)))
        return;
    KorvaEngine_UI_LayoutRebuilder_MarkLayoutRootForRebuild(
        root, TV_METHOD(KorvaEngine.UI.LayoutRebuilder::MarkLayoutRootForRebuild(KorvaEngine.RectTransform)));
}

// A root already queued refuses the second rebuilder, which goes straight back.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_MarkLayoutRootForRebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_MarkLayoutRootForRebuild);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    if (LayoutIsNull(controller))
        return;
    KorvaEngine_UI_LayoutRebuilder* rebuilder = RebuilderGet();
    KorvaEngine_UI_LayoutRebuilder_Initialize(rebuilder, controller,
                                              TV_METHOD(KorvaEngine.UI.LayoutRebuilder::Initialize(KorvaEngine.RectTransform)));
    // Rebuilders for the same rect compare equal through Equals and GetHashCode, so a repeated
    // request can be recognised although each one brings a new object. When registration succeeds,
    // the rebuilder stays out of the pool until LayoutComplete.
    if (!KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForLayoutRebuild(
            reinterpret_cast<System_Object*>(rebuilder),
            TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(KorvaEngine.UI.ICanvasElement))))
        RebuilderRelease(rebuilder);
}

// The counterpart of a successful registration. After this call the rebuilder is cleared and may
// already serve another root, so the caller must not use it again.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_LayoutComplete)
{
    (void)method;
    RebuilderRelease(self);
}

TV_BODY(KorvaEngine_UI_LayoutRebuilder_GraphicUpdateComplete)
{
    (void)method;
    (void)self;
}

// Answers from the stored value, so a rebuilder hashes as its rect transform did when Initialize
// ran.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_GetHashCode)
{
    (void)method;
    return self->m_CachedHashFromTransform;
}

// Equality is decided by hash code alone: two separate rebuilders initialised with the same rect
// are equal, which is what lets the second one be refused.
TV_BODY(KorvaEngine_UI_LayoutRebuilder_Equals)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_Equals);
    (void)method;
    if (obj == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return korva_api::HashCodeOf(obj, TV_METHOD(System.Object::GetHashCode())) == self->m_CachedHashFromTransform;
}

TV_BODY(KorvaEngine_UI_LayoutRebuilder_ToString)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutRebuilder_ToString);
    (void)method;
    // A plain pointer test, unlike LayoutIsNull, because only a missing object would prevent the
    // virtual call. After Clear the root text is null, which String.Concat treats as empty,
    // leaving just the prefix.
    System_String* root = self->m_ToRebuild == nullptr
                              ? nullptr
                              : korva_api::CallVirtual<System_String*>(self->m_ToRebuild, TV_METHOD(System.Object::ToString()));
    return System_String_Concat_String_String(reinterpret_cast<System_String*>(tarvic::vm::String::New("(Layout Rebuilder for) ")), root,
                                              TV_METHOD(System.String::Concat(System.String, System.String)));
}

namespace
{
enum class LayoutProperty
{
    MinWidth,
    PreferredWidth,
    FlexibleWidth,
    MinHeight,
    PreferredHeight,
    FlexibleHeight,
};

// One switch over the six getters lets LayoutGetProperty hold the selection rule once for all size
// queries.
float LayoutPropertyOf(TarvicObject* element, LayoutProperty property)
{
    auto* target = korva_api::CastTo(element, L().elementClass);
    switch (property)
    {
    case LayoutProperty::MinWidth:
        return korva_api::CallVirtual<float>(target, L().minWidth);
    case LayoutProperty::PreferredWidth:
        return korva_api::CallVirtual<float>(target, L().preferredWidth);
    case LayoutProperty::FlexibleWidth:
        return korva_api::CallVirtual<float>(target, L().flexibleWidth);
    case LayoutProperty::MinHeight:
        return korva_api::CallVirtual<float>(target, L().minHeight);
    case LayoutProperty::PreferredHeight:
        return korva_api::CallVirtual<float>(target, L().preferredHeight);
    case LayoutProperty::FlexibleHeight:
        return korva_api::CallVirtual<float>(target, L().flexibleHeight);
    }
    // Reached only for a value outside the enum, and gives every path a return value.
    return 0.0f;
}

// The highest priority with a non-negative value wins; among equal
// priorities the largest value; the default when every element abstains. A
// missing rect answers 0.
float LayoutGetProperty(KorvaEngine_RectTransform* rect, LayoutProperty property, float defaultValue)
{
    if (LayoutIsNull(rect))
        return 0.0f;
    // Taken unstripped because the loop tests each element itself, immediately before reading its
    // priority and value.
    const LayoutComponents elements(rect, L().elementClass, false);
    float best = defaultValue;
    // Starting at the lowest integer lets the first usable element with any higher priority
    // replace the default.
    int32_t bestPriority = INT32_MIN;
    for (int32_t i = 0; i < elements.size(); ++i)
    {
        TarvicObject* element = elements[i];
        if (LayoutBehaviourDisabled(element))
            continue;
        const int32_t priority = korva_api::CallVirtual<int32_t>(korva_api::CastTo(element, L().elementClass), L().layoutPriority);
        // Skipped before the value is asked for, so an element that is already outranked costs
        // only its priority call.
        if (priority < bestPriority)
            continue;
        const float value = LayoutPropertyOf(element, property);
        // A negative value leaves bestPriority untouched, so an abstaining element does not shut
        // out lower ones. With A at priority 1 and value 50, B at priority 2 and value -1, C at
        // priority 1 and value 80, B is passed over and C wins the tie with 80.
        if (value < 0.0f)
            continue;
        if (priority > bestPriority)
        {
            // A higher priority replaces the value even when its own is smaller: priority 2 with
            // 10 beats priority 1 with 50.
            best = value;
            bestPriority = priority;
        }
        else if (value > best)
            best = value;
    }
    return best;
}
} // namespace

TV_BODY(KorvaEngine_UI_LayoutUtility_GetMinWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetMinWidth);
    (void)method;
    // Makes sure the records are filled before the query, as this may be the first use of the
    // layout code. The other size queries start the same way for the same reason.
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    return LayoutGetProperty(rect, LayoutProperty::MinWidth, 0.0f);
}

TV_BODY(KorvaEngine_UI_LayoutUtility_GetPreferredWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetPreferredWidth);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    // The preferred width is never reported below the minimum: a minimum of 100 with a preferred
    // 80 gives 100. The two values are selected independently, so they may come from different
    // elements.
    return std::max(LayoutGetProperty(rect, LayoutProperty::MinWidth, 0.0f), LayoutGetProperty(rect, LayoutProperty::PreferredWidth, 0.0f));
}

TV_BODY(KorvaEngine_UI_LayoutUtility_GetFlexibleWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetFlexibleWidth);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    // No floor is applied here. Without an element that offers a flexible width the answer is 0.
    return LayoutGetProperty(rect, LayoutProperty::FlexibleWidth, 0.0f);
}

TV_BODY(KorvaEngine_UI_LayoutUtility_GetMinHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetMinHeight);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    return LayoutGetProperty(rect, LayoutProperty::MinHeight, 0.0f);
}

TV_BODY(KorvaEngine_UI_LayoutUtility_GetPreferredHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetPreferredHeight);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    // The same floor as for the width, at the cost of two full queries over the components. A
    // missing rect gives 0 from both, hence 0.
    return std::max(LayoutGetProperty(rect, LayoutProperty::MinHeight, 0.0f),
                    LayoutGetProperty(rect, LayoutProperty::PreferredHeight, 0.0f));
}

TV_BODY(KorvaEngine_UI_LayoutUtility_GetFlexibleHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetFlexibleHeight);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    return LayoutGetProperty(rect, LayoutProperty::FlexibleHeight, 0.0f);
}

// Axis 0 is the width; any other axis the height.
TV_BODY(KorvaEngine_UI_LayoutUtility_GetMinSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetMinSize);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    // The axis only picks which property is asked for; selection and the default of 0 are the same
    // for both.
    return LayoutGetProperty(rect, axis == 0 ? LayoutProperty::MinWidth : LayoutProperty::MinHeight, 0.0f);
}

TV_BODY(KorvaEngine_UI_LayoutUtility_GetPreferredSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetPreferredSize);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    // Goes through the two preferred queries instead of LayoutGetProperty, so the minimum still
    // acts as a floor. The null method argument is fine because those bodies ignore it.
    return axis == 0 ? KorvaEngine_UI_LayoutUtility_GetPreferredWidth(rect, nullptr)
                     : KorvaEngine_UI_LayoutUtility_GetPreferredHeight(rect, nullptr);
}

TV_BODY(KorvaEngine_UI_LayoutUtility_GetFlexibleSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_LayoutUtility_GetFlexibleSize);
    (void)method;
    tarvic::vm::Runtime::ClassInit(TV_CLASS(KorvaEngine.UI.LayoutRebuilder));
    // Flexible sizes have no floor to keep, so one direct query is enough, with axis 0 again
    // meaning the width.
    return LayoutGetProperty(rect, axis == 0 ? LayoutProperty::FlexibleWidth : LayoutProperty::FlexibleHeight, 0.0f);
}
