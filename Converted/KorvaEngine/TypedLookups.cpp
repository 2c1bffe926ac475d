// The generic component and game-object queries: typeof(T), the engine's
// non-generic call, then the result as T. The fast path reads the component
// from a two-word slot on this frame; the array forms ask for typed arrays.

#include "ApiSupport.h"
#include "tarvic-program.h"

namespace
{
using korva_api::CastTo;
using korva_api::TypeObjectOf;

// Word 0 receives the component; word 1 holds the address the engine
// writes just before.
struct FastPathSlot
{
    // Must stay directly before oneFurther with nothing in between, since the engine finds it by
    // stepping back one word. With 8-byte pointers this field is at offset 0 and oneFurther at
    // offset 8, so the address handed over minus 8 is this field.
    KorvaEngine_Component* component;
    // Holds its own address, which is the value passed to the engine.
    intptr_t oneFurther;
};

// Common path of the plural queries, which differ only in the flags. An object's own components
// use recursive false and upwards false. The children forms use recursive true and upwards false,
// the parent forms true for both. The three flags after typedArray are adjacent booleans, so their
// order at each call site needs care.
TarvicArray* ComponentsOf(KorvaEngine_GameObject* gameObject, TarvicClass* klass, bool typedArray, bool recursive, bool includeInactive,
                          bool upwards, void* list, const TarvicMethodInfo* internal)
{
    // The list parameter is untyped so that callers can pass any generic list or null. With null
    // the components come back in the returned array; the list forms pass their list and ignore
    // the return value.
    return reinterpret_cast<TarvicArray*>(KorvaEngine_GameObject_GetComponentsInternal(
        gameObject, TypeObjectOf(klass), typedArray, recursive, includeInactive, upwards, static_cast<System_Object*>(list), internal));
}
} // namespace

// GameObject ------------------------------------------------------------------------

TV_BODY(KorvaEngine_GameObject_GetComponent_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponent_Object_0);
    // Zeroed, so the method returns null if the engine writes no component.
    FastPathSlot slot{};
    // Takes the address of the second word, not of component. Passing the address of component
    // would make the engine write to the word before the slot, outside this structure.
    slot.oneFurther = reinterpret_cast<intptr_t>(&slot.oneFurther);
    KorvaEngine_GameObject_GetComponentFastPath(self, TypeObjectOf(TV_GENERIC_CLASS(T)), slot.oneFurther,
                                                TV_METHOD(KorvaEngine.GameObject::GetComponentFastPath(System.Type, System.IntPtr)));
    // No CastTo here, unlike the child and parent lookups: the result is trusted to match the type
    // that was passed in. The slot lives on this frame, so its content is read before returning.
    return reinterpret_cast<System_Object*>(slot.component);
}

// The non-generic call returns a plain component, so the type is needed twice: as a type object
// for the search and as a class for the cast of the result.
TV_BODY(KorvaEngine_GameObject_GetComponentInChildren_Object_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponentInChildren_Object_Boolean);
    return CastTo(KorvaEngine_GameObject_GetComponentInChildren_Type_Boolean(
                      self, TypeObjectOf(TV_GENERIC_CLASS(T)), includeInactive,
                      TV_METHOD(KorvaEngine.GameObject::GetComponentInChildren(System.Type, System.Boolean))),
                  TV_GENERIC_CLASS(T));
}

// Passes false for includeInactive, so this form equals the Boolean overload called with false. It
// calls the non-generic method directly instead of going through that overload.
TV_BODY(KorvaEngine_GameObject_GetComponentInChildren_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponentInChildren_Object_0);
    return CastTo(KorvaEngine_GameObject_GetComponentInChildren_Type_Boolean(
                      self, TypeObjectOf(TV_GENERIC_CLASS(T)), false,
                      TV_METHOD(KorvaEngine.GameObject::GetComponentInChildren(System.Type, System.Boolean))),
                  TV_GENERIC_CLASS(T));
}

TV_BODY(KorvaEngine_GameObject_AddComponent_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_AddComponent_Object_0);
    KorvaEngine_Component* added = KorvaEngine_GameObject_Internal_AddComponentWithType(
        self, TypeObjectOf(TV_GENERIC_CLASS(T)), TV_METHOD(KorvaEngine.GameObject::Internal_AddComponentWithType(System.Type)));
    // Tests the type instead of using CastTo: a result that is not an instance of T becomes null.
    // The component has already been added by then, so a null return does not undo the addition.
    return korva_api::IsInstance(added, TV_GENERIC_CLASS(T)) ? reinterpret_cast<System_Object*>(added) : nullptr;
}

// Looks at this object only. It passes includeInactive as true, and the caller has no parameter to
// change that.
TV_BODY(KorvaEngine_GameObject_GetComponents_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponents_Object_0);
    // The cast names T[] and not T, because the object being checked is the array itself.
    return reinterpret_cast<TarvicArray*>(
        CastTo(ComponentsOf(self, TV_GENERIC_CLASS(T), true, false, true, false, nullptr,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object))),
               TV_GENERIC_CLASS(T[])));
}

// Delivers its results through the caller's list. It is the one list form built on ComponentsOf
// that passes typedArray as false; the children and parent list forms pass true.
TV_BODY(KorvaEngine_GameObject_GetComponents_Object_List_Object)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponents_Object_List_Object);
    ComponentsOf(self, TV_GENERIC_CLASS(T), false, false, true, false, results,
                 TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean,
                                                                         System.Boolean, System.Object)));
}

// The second true is recursive, which extends the search beyond the object itself. With upwards
// false it goes down the hierarchy.
TV_BODY(KorvaEngine_GameObject_GetComponentsInChildren_Object_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponentsInChildren_Object_Boolean);
    return reinterpret_cast<TarvicArray*>(
        CastTo(ComponentsOf(self, TV_GENERIC_CLASS(T), true, true, includeInactive, false, nullptr,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object))),
               TV_GENERIC_CLASS(T[])));
}

// Same search flags as the array form, but the caller's list takes the place of null, and there is
// no returned array to cast.
TV_BODY(KorvaEngine_GameObject_GetComponentsInChildren_Object_Boolean_List_Object)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponentsInChildren_Object_Boolean_List_Object);
    ComponentsOf(self, TV_GENERIC_CLASS(T), true, true, includeInactive, false, results,
                 TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean,
                                                                         System.Boolean, System.Object)));
}

// Differs from the children form in a single flag: upwards is true, which turns the recursive
// search towards the parents.
TV_BODY(KorvaEngine_GameObject_GetComponentsInParent_Object_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponentsInParent_Object_Boolean);
    return reinterpret_cast<TarvicArray*>(
        CastTo(ComponentsOf(self, TV_GENERIC_CLASS(T), true, true, includeInactive, true, nullptr,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object))),
               TV_GENERIC_CLASS(T[])));
}

// The list variant of the parent search: recursive and upwards are both true, includeInactive
// comes from the caller, and the output goes to results.
TV_BODY(KorvaEngine_GameObject_GetComponentsInParent_Object_Boolean_List_Object)
{
    TV_METHOD_INIT(KorvaEngine_GameObject_GetComponentsInParent_Object_Boolean_List_Object);
    ComponentsOf(self, TV_GENERIC_CLASS(T), true, true, includeInactive, true, results,
                 TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean,
                                                                         System.Boolean, System.Object)));
}

// Component -------------------------------------------------------------------------

TV_BODY(KorvaEngine_Component_GetComponent_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponent_Object_0);
    FastPathSlot slot{};
    // Same slot layout as in the GameObject version. The component has its own fast-path call, so
    // this lookup does not fetch the game object first.
    slot.oneFurther = reinterpret_cast<intptr_t>(&slot.oneFurther);
    KorvaEngine_Component_GetComponentFastPath(self, TypeObjectOf(TV_GENERIC_CLASS(T)), slot.oneFurther,
                                               TV_METHOD(KorvaEngine.Component::GetComponentFastPath(System.Type, System.IntPtr)));
    return reinterpret_cast<System_Object*>(slot.component);
}

// Delegates to the game object the component sits on, so the search starts from that object and
// not from this component alone.
TV_BODY(KorvaEngine_Component_GetComponentInChildren_Object_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentInChildren_Object_Boolean);
    return CastTo(KorvaEngine_GameObject_GetComponentInChildren_Type_Boolean(
                      KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                      TypeObjectOf(TV_GENERIC_CLASS(T)), includeInactive,
                      TV_METHOD(KorvaEngine.GameObject::GetComponentInChildren(System.Type, System.Boolean))),
                  TV_GENERIC_CLASS(T));
}

// Fixed to includeInactive false. The owning object is fetched first, and the result is cast to T
// as in the Boolean form.
TV_BODY(KorvaEngine_Component_GetComponentInChildren_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentInChildren_Object_0);
    return CastTo(KorvaEngine_GameObject_GetComponentInChildren_Type_Boolean(
                      KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                      TypeObjectOf(TV_GENERIC_CLASS(T)), false,
                      TV_METHOD(KorvaEngine.GameObject::GetComponentInChildren(System.Type, System.Boolean))),
                  TV_GENERIC_CLASS(T));
}

// The non-generic parent lookup takes only the type, so there is no choice about inactive objects
// here, unlike in the plural parent queries.
TV_BODY(KorvaEngine_Component_GetComponentInParent_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentInParent_Object_0);
    return CastTo(KorvaEngine_GameObject_GetComponentInParent(
                      KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                      TypeObjectOf(TV_GENERIC_CLASS(T)), TV_METHOD(KorvaEngine.GameObject::GetComponentInParent(System.Type))),
                  TV_GENERIC_CLASS(T));
}

// Returns every match on the owning object, which can include this component itself when it is a
// T. The flags are the same as in the GameObject version.
TV_BODY(KorvaEngine_Component_GetComponents_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponents_Object_0);
    return reinterpret_cast<TarvicArray*>(
        CastTo(ComponentsOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                            TV_GENERIC_CLASS(T), true, false, true, false, nullptr,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object))),
               TV_GENERIC_CLASS(T[])));
}

TV_BODY(KorvaEngine_Component_GetComponents_Object_List_Object)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponents_Object_List_Object);
    // The exception among the list forms: it uses the component's own engine call, passing self
    // directly, and needs neither the game object nor the search flags.
    KorvaEngine_Component_GetComponentsForListInternal(
        self, TypeObjectOf(TV_GENERIC_CLASS(T)), reinterpret_cast<System_Object*>(results),
        TV_METHOD(KorvaEngine.Component::GetComponentsForListInternal(System.Type, System.Object)));
}

// Same flags as the GameObject method of that name, applied to the owning object, with the
// caller's includeInactive passed through.
TV_BODY(KorvaEngine_Component_GetComponentsInChildren_Object_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInChildren_Object_Boolean);
    return reinterpret_cast<TarvicArray*>(
        CastTo(ComponentsOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                            TV_GENERIC_CLASS(T), true, true, includeInactive, false, nullptr,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object))),
               TV_GENERIC_CLASS(T[])));
}

TV_BODY(KorvaEngine_Component_GetComponentsInChildren_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInChildren_Object_0);
    // After recursive true, the two false values are includeInactive and upwards, in that order.
    // The call matches the Boolean form with false.
    return reinterpret_cast<TarvicArray*>(
        CastTo(ComponentsOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                            TV_GENERIC_CLASS(T), true, true, false, false, nullptr,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object))),
               TV_GENERIC_CLASS(T[])));
}

// Fills the caller's list through the owning object. The array that ComponentsOf returns is
// ignored.
TV_BODY(KorvaEngine_Component_GetComponentsInChildren_Object_Boolean_List_Object)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInChildren_Object_Boolean_List_Object);
    ComponentsOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), TV_GENERIC_CLASS(T), true,
                 true, includeInactive, false, result,
                 TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean,
                                                                         System.Boolean, System.Object)));
}

// Searches upwards from the owning object. The includeInactive choice sits between the recursive
// and upwards flags, both true.
TV_BODY(KorvaEngine_Component_GetComponentsInParent_Object_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInParent_Object_Boolean);
    return reinterpret_cast<TarvicArray*>(
        CastTo(ComponentsOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                            TV_GENERIC_CLASS(T), true, true, includeInactive, true, nullptr,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object))),
               TV_GENERIC_CLASS(T[])));
}

// The flags true, true, false, true read as typed array, recursive, active objects only, upwards.
// Only the last one separates this from the parameterless children query.
TV_BODY(KorvaEngine_Component_GetComponentsInParent_Object_0)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInParent_Object_0);
    return reinterpret_cast<TarvicArray*>(
        CastTo(ComponentsOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                            TV_GENERIC_CLASS(T), true, true, false, true, nullptr,
                            TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean,
                                                                                    System.Boolean, System.Boolean, System.Object))),
               TV_GENERIC_CLASS(T[])));
}

// Combines the upward search with a caller-supplied list, so a caller can keep one list and pass
// it again on later queries.
TV_BODY(KorvaEngine_Component_GetComponentsInParent_Object_Boolean_List_Object)
{
    TV_METHOD_INIT(KorvaEngine_Component_GetComponentsInParent_Object_Boolean_List_Object);
    ComponentsOf(KorvaEngine_Component_get_gameObject(self, TV_METHOD(KorvaEngine.Component::get_gameObject())), TV_GENERIC_CLASS(T), true,
                 true, includeInactive, true, results,
                 TV_METHOD(KorvaEngine.GameObject::GetComponentsInternal(System.Type, System.Boolean, System.Boolean, System.Boolean,
                                                                         System.Boolean, System.Object)));
}
