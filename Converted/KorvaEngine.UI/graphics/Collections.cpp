// Bodies of the indexed set and the set-if-changed helpers, written as
// converted code calls its callees. The set's list and map methods are found
// on the instance's own classes, so the code shared by every reference-type
// item serves each set.

#include <type_traits>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Runtime/Logging/Assert.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

namespace
{
using tarvic::codegen::CallGeneric;

// Looks the exception class up by name in the System namespace of the core library and raises it
// with the text. It does not return, which is what lets GetEnumerator end without a return value.
[[noreturn]] void RaiseSetRefusal(const char* exceptionName, const char* text)
{
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::FromNameMsg(tarvic::vm::Image::GetCorlib(), "System", exceptionName, text));
}
} // namespace

// m_List = new List<T>(); m_Dictionary = new Dictionary<T, int>();
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_ctor);
    (void)method;
    // Both containers are made in two steps, an allocation and then an explicit constructor call;
    // the object must not be used between the two.
    TarvicClass* listClass = TV_GENERIC_CLASS(System.Collections.Generic.List<T>);
    TarvicObject* list = tarvic::vm::Object::New(listClass);
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::.ctor()), list);
    TarvicClass* mapClass = TV_GENERIC_CLASS(System.Collections.Generic.Dictionary<T, System.Int32>);
    TarvicObject* map = tarvic::vm::Object::New(mapClass);
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::.ctor()), map);
    // The fields are set only after both constructors have run. From here on the two containers
    // keep one rule: the map holds, for each item, its position in the list. After adding A, B and
    // C the list is [A, B, C] and the map is A:0, B:1, C:2.
    self->m_List = reinterpret_cast<decltype(self->m_List)>(list);
    self->m_Dictionary = reinterpret_cast<decltype(self->m_Dictionary)>(map);
}

// Appends an item that the caller promises is new. A duplicate trips the assert, and where the
// assert lets the code go on, the call leaves the set as it was. AddUnique is the choice for
// callers who cannot make that promise.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_Add)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_Add);
    (void)method;
    const bool present = CallGeneric<bool>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::ContainsKey(T)),
                                           self->m_Dictionary, item);
    KORVA_ASSERT_MSG(!present, "IndexedSet.Add of an item already in the set");
    // The duplicate has to be turned away before the list grows: the map's Add throws on a key it
    // already has, and by then the list would hold the item twice.
    if (present)
        return;
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::Add(T)), self->m_List, item);
    // The count is read after the append, so this is the new item's own position: a fourth item
    // gives a count of 4 and the index 3.
    const int32_t last = CallGeneric<int32_t>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Count()), self->m_List) - 1;
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::Add(T, System.Int32)), self->m_Dictionary,
                      item, last);
}

// Does the same append as Add, but treats an item already present as a normal answer: false, with
// its position unchanged. The graphic registry calls it by name and argument count for a canvas
// that already has a set, so a graphic registered twice is held once.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_AddUnique)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_AddUnique);
    (void)method;
    if (CallGeneric<bool>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::ContainsKey(T)), self->m_Dictionary,
                          item))
        return false;
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::Add(T)), self->m_List, item);
    const int32_t last = CallGeneric<int32_t>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Count()), self->m_List) - 1;
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::Add(T, System.Int32)), self->m_Dictionary,
                      item, last);
    return true;
}

// Finds the position through the map instead of scanning the list, then leaves the work to
// RemoveAt. An absent item gives false and changes nothing.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_Remove)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_Remove);
    (void)method;
    int32_t index = -1;
    if (!CallGeneric<bool>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::TryGetValue(T, System.Int32&)),
                           self->m_Dictionary, item, static_cast<void*>(&index)))
        return false;
    CallGeneric<void>(TV_GENERIC_METHOD(KorvaEngine.UI.Collections.IndexedSet<T>::RemoveAt(System.Int32)), self, index);
    return true;
}

// The last item moves into the hole; nothing is shifted.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_RemoveAt)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_RemoveAt);
    (void)method;
    using E = typename TvTypes::T;
    // The item is read first because its key has to leave the map. An index outside the list makes
    // this read throw before either container has changed.
    E item = CallGeneric<E>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Item(System.Int32)), self->m_List, index);
    CallGeneric<bool>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::Remove(T)), self->m_Dictionary, item);
    // The position of the item that will fill the hole. With [A, B, C, D] and index 1, last is 3:
    // D goes to slot 1, the map gets D:1 and slot 3 is cut off, leaving [A, D, C]. A removal
    // therefore does not keep the order.
    const int32_t last = CallGeneric<int32_t>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Count()), self->m_List) - 1;
    // When the removed item is itself the last one, nothing may be moved: the block would put the
    // key just removed back into the map.
    if (index != last)
    {
        E moved = CallGeneric<E>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Item(System.Int32)), self->m_List, last);
        CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::set_Item(System.Int32, T)), self->m_List, index, moved);
        CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::set_Item(T, System.Int32)),
                          self->m_Dictionary, moved, index);
    }
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::RemoveAt(System.Int32)), self->m_List, last);
}

// A plain list read with the list's own range check. The position of an item is good only until
// the next removal or sort.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_get_Item)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_get_Item);
    (void)method;
    return CallGeneric<typename TvTypes::T>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Item(System.Int32)), self->m_List,
                                            index);
}

TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_set_Item)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_set_Item);
    (void)method;
    using E = typename TvTypes::T;
    // The old item's key must go, or Contains would still answer true for it and IndexOf would
    // give a slot that holds another item. A bad index throws here, before any change. Writing an
    // item over itself is fine, since its key is removed and then set again with the same index.
    E replaced = CallGeneric<E>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Item(System.Int32)), self->m_List, index);
    CallGeneric<bool>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::Remove(T)), self->m_Dictionary, replaced);
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::set_Item(System.Int32, T)), self->m_List, index, value);
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::set_Item(T, System.Int32)),
                      self->m_Dictionary, value, index);
}

// Asks the map, so no list scan is needed; an item that is not in the set gives -1.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_IndexOf)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_IndexOf);
    (void)method;
    int32_t index = -1;
    // On a miss TryGetValue overwrites the variable with 0, which would read as the first slot, so
    // the literal -1 is returned instead of the variable.
    if (!CallGeneric<bool>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::TryGetValue(T, System.Int32&)),
                           self->m_Dictionary, item, static_cast<void*>(&index)))
        return -1;
    return index;
}

// Only the map is asked. The answer is right as long as each method that changes the list changes
// the map with it.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_Contains)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_Contains);
    (void)method;
    return CallGeneric<bool>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::ContainsKey(T)), self->m_Dictionary,
                             item);
}

TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_get_Count)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_get_Count);
    (void)method;
    return CallGeneric<int32_t>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Count()), self->m_List);
}

TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_get_IsReadOnly)
{
    (void)self;
    (void)method;
    return false;
}

TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_Clear)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_Clear);
    (void)method;
    // Both containers have to be emptied together: keys left in the map would make Add refuse
    // items that are no longer in the list.
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::Clear()), self->m_List);
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::Clear()), self->m_Dictionary);
}

TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_CopyTo)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_CopyTo);
    (void)method;
    // Copies in list order, starting at arrayIndex in the target. The list's own checks reject a
    // null array or one with too little room.
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::CopyTo(T[], System.Int32)), self->m_List, array, arrayIndex);
}

// Insertion at an index would break the index map's order.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_Insert)
{
    // Raises for each index, even one equal to the count; new items come in at the end through Add
    // or AddUnique.
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_Insert);
    (void)method;
    (void)self;
    (void)index;
    (void)item;
    RaiseSetRefusal("NotSupportedException", "Random Access is not supported by an IndexedSet.");
}

TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_GetEnumerator)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_GetEnumerator);
    (void)method;
    (void)self;
    // Callers walk the set with get_Count and get_Item; asking for an enumerator raises before a
    // first item is given.
    RaiseSetRefusal("NotImplementedException", "An IndexedSet is walked by index, not enumerated.");
}

// A removal fills the slot with the former last item, which is tested next.
TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_RemoveAll)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_RemoveAll);
    (void)method;
    using E = typename TvTypes::T;
    // The index moves on only when an item stays. With [A, B, C, D] where A and D match, A goes
    // and D drops into slot 0, D is tested there and goes too, C takes slot 0, and the set ends as
    // [C, B].
    int32_t i = 0;
    // The count is read again on each turn because a removal shortens the list.
    while (i < CallGeneric<int32_t>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Count()), self->m_List))
    {
        E item = CallGeneric<E>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Item(System.Int32)), self->m_List, i);
        // Tested inside the loop, so a null match raises only when there is an item to test; on an
        // empty set the call just returns.
        if (match == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        if (CallGeneric<bool>(TV_GENERIC_METHOD(System.Predicate<T>::Invoke(T)), match, item))
            CallGeneric<bool>(TV_GENERIC_METHOD(KorvaEngine.UI.Collections.IndexedSet<T>::Remove(T)), self, item);
        else
            ++i;
    }
}

TV_GENERIC_BODY(KorvaEngine_UI_Collections_IndexedSet_T_Sort)
{
    TV_METHOD_INIT(KorvaEngine_UI_Collections_IndexedSet_T_Sort);
    (void)method;
    using E = typename TvTypes::T;
    // The list's sort knows nothing of the map, so until the loop below has finished the stored
    // positions are those from before the sort. A comparison that calls IndexOf on this set would
    // meet them.
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::Sort(System.Comparison<T>)), self->m_List, sortLayoutFunction);
    const int32_t count = CallGeneric<int32_t>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Count()), self->m_List);
    for (int32_t i = 0; i < count; ++i)
    {
        E item = CallGeneric<E>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::get_Item(System.Int32)), self->m_List, i);
        // Overwriting is enough, since sorting neither adds nor drops an item and each key is
        // already there. When [C, A, B] becomes [A, B, C], the entry of A goes from 1 to 0.
        CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.Dictionary<T, System.Int32>::set_Item(T, System.Int32)),
                          self->m_Dictionary, item, i);
    }
}

TV_GENERIC_INSTANCES(KorvaEngine_UI_Collections_IndexedSet_T);

// Compares the four channels exactly, with no tolerance, and writes only on a difference. The
// result tells Graphic's set_color whether there is anything to redraw. A NaN channel equals
// nothing, so such a colour counts as a change each time.
TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetColor)
{
    (void)method;
    if (currentValue->r == newValue.r && currentValue->g == newValue.g && currentValue->b == newValue.b && currentValue->a == newValue.a)
        return false;
    *currentValue = newValue;
    return true;
}

namespace
{
// The default equality of the value kinds the setters pass: a float compares
// as its Equals does (NaN equals NaN), everything else by value.
template <typename V> bool SetStructEqual(V a, V b)
{
    // Only NaN differs from itself, so the second half is true just when both values are NaN.
    // Without it a property holding NaN would be reported as changed each time NaN is set again.
    if constexpr (std::is_floating_point_v<V>)
        return a == b || (a != a && b != b);
    else
        return a == b;
}

// True means the value was written, false that it was equal and the target was left alone.
template <typename V> bool SetStructValue(V* currentValue, V newValue)
{
    if (SetStructEqual(*currentValue, newValue))
        return false;
    *currentValue = newValue;
    return true;
}
} // namespace

// The template's type is deduced from both the pointer and the new value, so the two must have
// exactly the same type or the call does not compile. The same holds for the three bodies that
// follow.
TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetStruct_Boolean)
{
    (void)method;
    return SetStructValue(currentValue, newValue);
}

TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetStruct_Char)
{
    (void)method;
    return SetStructValue(currentValue, newValue);
}

TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetStruct_Int32)
{
    (void)method;
    return SetStructValue(currentValue, newValue);
}

TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetStruct_Single)
{
    (void)method;
    return SetStructValue(currentValue, newValue);
}

// if ((currentValue == null && newValue == null) || (currentValue != null && currentValue.Equals(newValue))) return false;
TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetClass_Object)
{
    TV_METHOD_INIT(KorvaEngine_UI_SetPropertyUtility_SetClass_Object);
    (void)method;
    // Two nulls are settled first because the Equals call below needs an object to be called on. A
    // null current value with a new object passes both tests and is written.
    if (*currentValue == nullptr && newValue == nullptr)
        return false;
    // The call is virtual, so the class's own Equals decides: two different string objects with
    // the same text count as equal. The new value may be null here and is passed on as the
    // argument.
    if (*currentValue != nullptr && korva_api::CallVirtual<bool>(*currentValue, TV_METHOD(System.Object::Equals(System.Object)), newValue))
        return false;
    *currentValue = newValue;
    return true;
}

// Returns the component of type T on the object and adds one only when the search finds none, so
// repeated calls give the same component while it exists.
TV_BODY(KorvaEngine_UI_UIComponentUtility_GetOrAddComponent_Object)
{
    TV_METHOD_INIT(KorvaEngine_UI_UIComponentUtility_GetOrAddComponent_Object);
    if (go == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    System_Type* type = korva_api::TypeObjectOf(TV_GENERIC_CLASS(T));
    KorvaEngine_Component* found =
        KorvaEngine_GameObject_GetComponent_Type(go, type, TV_METHOD(KorvaEngine.GameObject::GetComponent(System.Type)));
    // The result is tested with the engine's equality operator, not by pointer, so the engine
    // decides what counts as a missing component.
    if (!KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(found), nullptr,
                                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return reinterpret_cast<System_Object*>(found);
    return reinterpret_cast<System_Object*>(
        KorvaEngine_GameObject_AddComponent_Type(go, type, TV_METHOD(KorvaEngine.GameObject::AddComponent(System.Type))));
}
