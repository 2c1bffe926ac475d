// Hand-written bodies of List<T>, its enumerator and the collection
// interfaces they implement.
//
// Each body is a template over the element's representation: System_Object*
// for the code that every reference-type argument shares, the value itself for
// a value-type argument. The TV_BODY functions below instantiate them for the
// instances the core library has code for; what depends on T (the item array's
// class, the enumerator's class, the class of T for boxing) comes from the
// runtime generic data.

#include "tarvic-program.h"

#include <algorithm>
#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/String.h"

namespace
{
using IntList = System_Collections_Generic_List_System_Int32;
using SharedList = System_Collections_Generic_List_System_Object;
using IntListEnumerator = System_Collections_Generic_ListEnumerator_System_Int32;
using SharedListEnumerator = System_Collections_Generic_ListEnumerator_System_Object;

constexpr int32_t kDefaultCapacity = 4;
constexpr int32_t kMaximumCapacity = 0x7FEFFFFF;
constexpr const char* kIndexOutOfRange = "Index was out of range. Must be non-negative and less than the size of the collection.";
constexpr const char* kNonNegative = "Non-negative number required.";
constexpr const char* kCollectionModified = "Collection was modified; enumeration operation may not execute.";

[[noreturn]] void RaiseOutOfRange(const char* parameter, const char* message)
{
    TarvicObject* exception =
        tarvic::vm::Exception::FromNameMsg(tarvic::vm::Image::GetCorlib(), "System", "ArgumentOutOfRangeException", message);
    reinterpret_cast<System_ArgumentException*>(exception)->param_name =
        reinterpret_cast<System_String*>(tarvic::vm::String::New(parameter));
    tarvic::vm::Exception::Raise(exception);
}

template <typename E> E* Items(TarvicArray* array)
{
    return reinterpret_cast<E*>(tarvic::vm::Array::GetFirstElementAddress(array));
}

template <typename E, typename L> int32_t CapacityOf(const L* self)
{
    return self->items == nullptr ? 0 : int32_t(tarvic::vm::Array::GetLength(self->items));
}

// A new item array of the given length holding the items; arrayClass is T[].
template <typename E, typename L> void SetCapacity(L* self, int32_t capacity, TarvicClass* arrayClass)
{
    if (capacity < self->size)
        RaiseOutOfRange("value", "capacity was less than the current size.");
    if (capacity == CapacityOf<E>(self))
        return;
    TarvicArray* items = tarvic::vm::Array::NewSpecific(arrayClass, capacity);
    if (self->size > 0)
        std::memcpy(Items<E>(items), Items<E>(self->items), sizeof(E) * size_t(self->size));
    self->items = items;
}

// Room for at least `minimum` items: the capacity doubles, from 4.
template <typename E, typename L> void EnsureCapacity(L* self, int32_t minimum, TarvicClass* arrayClass)
{
    const int32_t capacity = CapacityOf<E>(self);
    if (capacity >= minimum)
        return;
    int32_t grown = capacity == 0 ? kDefaultCapacity : capacity > kMaximumCapacity / 2 ? kMaximumCapacity : capacity * 2;
    SetCapacity<E>(self, std::max(grown, minimum), arrayClass);
}

template <typename E, typename L> void Construct(L* self, int32_t capacity, TarvicClass* arrayClass)
{
    if (capacity < 0)
        RaiseOutOfRange("capacity", kNonNegative);
    self->items = capacity == 0 ? nullptr : tarvic::vm::Array::NewSpecific(arrayClass, capacity);
    self->size = 0;
    self->version = 0;
}

template <typename E, typename L> E& ItemAt(L* self, int32_t index)
{
    if (uint32_t(index) >= uint32_t(self->size))
        RaiseOutOfRange("index", kIndexOutOfRange);
    return Items<E>(self->items)[index];
}

template <typename E, typename L> void Add(L* self, E item, TarvicClass* arrayClass)
{
    if (self->size == CapacityOf<E>(self))
        EnsureCapacity<E>(self, self->size + 1, arrayClass);
    Items<E>(self->items)[self->size++] = item;
    ++self->version;
}

template <typename E, typename L> void Clear(L* self)
{
    // The items are cleared so that the collector does not keep them alive.
    if (self->size > 0)
        std::memset(static_cast<void*>(Items<E>(self->items)), 0, sizeof(E) * size_t(self->size));
    self->size = 0;
    ++self->version;
}

template <typename E, typename L> void Insert(L* self, int32_t index, E item, TarvicClass* arrayClass)
{
    if (uint32_t(index) > uint32_t(self->size))
        RaiseOutOfRange("index", "Index must be within the bounds of the List.");
    if (self->size == CapacityOf<E>(self))
        EnsureCapacity<E>(self, self->size + 1, arrayClass);
    E* items = Items<E>(self->items);
    std::memmove(static_cast<void*>(items + index + 1), items + index, sizeof(E) * size_t(self->size - index));
    items[index] = item;
    ++self->size;
    ++self->version;
}

template <typename E, typename L> void RemoveAt(L* self, int32_t index)
{
    if (uint32_t(index) >= uint32_t(self->size))
        RaiseOutOfRange("index", kIndexOutOfRange);
    E* items = Items<E>(self->items);
    --self->size;
    std::memmove(static_cast<void*>(items + index), items + index + 1, sizeof(E) * size_t(self->size - index));
    std::memset(static_cast<void*>(items + self->size), 0, sizeof(E));
    ++self->version;
}

template <typename E, typename L> void CopyTo(L* self, TarvicArray* array, int32_t arrayIndex)
{
    if (array == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException("array"));
    if (arrayIndex < 0)
        RaiseOutOfRange("arrayIndex", kNonNegative);
    if (int64_t(tarvic::vm::Array::GetLength(array)) - arrayIndex < self->size)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException(
            "", "Destination array was not long enough. Check destIndex and length, and the array's lower bounds."));
    if (self->size > 0)
        std::memmove(static_cast<void*>(Items<E>(array) + arrayIndex), Items<E>(self->items), sizeof(E) * size_t(self->size));
}

template <typename E, typename L> TarvicArray* ToArray(L* self, TarvicClass* arrayClass)
{
    TarvicArray* array = tarvic::vm::Array::NewSpecific(arrayClass, self->size);
    if (self->size > 0)
        std::memcpy(Items<E>(array), Items<E>(self->items), sizeof(E) * size_t(self->size));
    return array;
}

template <typename Enumerator, typename L> Enumerator StartEnumerator(L* self)
{
    Enumerator enumerator{};
    enumerator.list = self;
    enumerator.index = 0;
    enumerator.version = self->version;
    return enumerator;
}

template <typename E, typename Enumerator> bool MoveNext(Enumerator* self)
{
    auto* list = self->list;
    if (self->version != list->version)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException(kCollectionModified));
    if (uint32_t(self->index) < uint32_t(list->size))
    {
        self->current = Items<E>(list->items)[self->index++];
        return true;
    }
    self->index = list->size + 1;
    self->current = E{};
    return false;
}

// The non-generic Current fails before the first step and after the last.
template <typename Enumerator> void CheckCurrent(const Enumerator* self)
{
    if (self->index == 0 || self->index == self->list->size + 1)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetInvalidOperationException("Enumeration has either not started or has already finished."));
}

template <typename Enumerator> void Reset(Enumerator* self)
{
    if (self->version != self->list->version)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException(kCollectionModified));
    self->index = 0;
    self->current = {};
}
} // namespace

// List<T> for Int32 -----------------------------------------------------------------

TV_BODY(System_Collections_Generic_List_System_Int32_ctor_0)
{
    TV_METHOD_INIT(System_Collections_Generic_List_System_Int32_ctor_0);
    Construct<int32_t>(self, 0, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_System_Int32_ctor_Int32)
{
    TV_METHOD_INIT(System_Collections_Generic_List_System_Int32_ctor_Int32);
    Construct<int32_t>(self, capacity, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_System_Int32_get_Capacity)
{
    (void)method;
    return CapacityOf<int32_t>(self);
}

TV_BODY(System_Collections_Generic_List_System_Int32_set_Capacity)
{
    TV_METHOD_INIT(System_Collections_Generic_List_System_Int32_set_Capacity);
    SetCapacity<int32_t>(self, value, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_System_Int32_get_Count)
{
    (void)method;
    return self->size;
}

TV_BODY(System_Collections_Generic_List_System_Int32_get_Item)
{
    (void)method;
    return ItemAt<int32_t>(self, index);
}

TV_BODY(System_Collections_Generic_List_System_Int32_set_Item)
{
    (void)method;
    ItemAt<int32_t>(self, index) = value;
    ++self->version;
}

TV_BODY(System_Collections_Generic_List_System_Int32_System_Collections_Generic_ICollection_T_get_IsReadOnly)
{
    (void)method;
    (void)self;
    return false;
}

TV_BODY(System_Collections_Generic_List_System_Int32_Add)
{
    TV_METHOD_INIT(System_Collections_Generic_List_System_Int32_Add);
    Add<int32_t>(self, item, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_System_Int32_Clear)
{
    (void)method;
    Clear<int32_t>(self);
}

TV_BODY(System_Collections_Generic_List_System_Int32_CopyTo)
{
    (void)method;
    CopyTo<int32_t>(self, array, arrayIndex);
}

TV_BODY(System_Collections_Generic_List_System_Int32_ToArray)
{
    TV_METHOD_INIT(System_Collections_Generic_List_System_Int32_ToArray);
    return ToArray<int32_t>(self, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_System_Int32_Insert)
{
    TV_METHOD_INIT(System_Collections_Generic_List_System_Int32_Insert);
    Insert<int32_t>(self, index, item, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_System_Int32_RemoveAt)
{
    (void)method;
    RemoveAt<int32_t>(self, index);
}

TV_BODY(System_Collections_Generic_List_System_Int32_GetEnumerator)
{
    (void)method;
    return StartEnumerator<IntListEnumerator>(self);
}

TV_BODY(System_Collections_Generic_List_System_Int32_System_Collections_Generic_IEnumerable_T_GetEnumerator)
{
    TV_METHOD_INIT(System_Collections_Generic_List_System_Int32_System_Collections_Generic_IEnumerable_T_GetEnumerator);
    IntListEnumerator enumerator = StartEnumerator<IntListEnumerator>(self);
    return reinterpret_cast<System_Object*>(
        tarvic::vm::Object::Box(TV_GENERIC_CLASS(System.Collections.Generic.ListEnumerator<T>), &enumerator));
}

// ListEnumerator<T> for Int32 -------------------------------------------------------

TV_BODY(System_Collections_Generic_ListEnumerator_System_Int32_MoveNext)
{
    (void)method;
    return MoveNext<int32_t>(self);
}

TV_BODY(System_Collections_Generic_ListEnumerator_System_Int32_get_Current)
{
    (void)method;
    return self->current;
}

TV_BODY(System_Collections_Generic_ListEnumerator_System_Int32_System_Collections_IEnumerator_get_Current)
{
    TV_METHOD_INIT(System_Collections_Generic_ListEnumerator_System_Int32_System_Collections_IEnumerator_get_Current);
    CheckCurrent(self);
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_GENERIC_CLASS(T), &self->current));
}

TV_BODY(System_Collections_Generic_ListEnumerator_System_Int32_System_Collections_IEnumerator_Reset)
{
    (void)method;
    Reset(self);
}

TV_BODY(System_Collections_Generic_ListEnumerator_System_Int32_Dispose)
{
    (void)method;
    (void)self;
}

// List<T> for every reference type --------------------------------------------------

TV_BODY(System_Collections_Generic_List_Shared_ctor_0)
{
    TV_METHOD_INIT(System_Collections_Generic_List_Shared_ctor_0);
    Construct<System_Object*>(self, 0, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_Shared_ctor_Int32)
{
    TV_METHOD_INIT(System_Collections_Generic_List_Shared_ctor_Int32);
    Construct<System_Object*>(self, capacity, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_Shared_get_Capacity)
{
    (void)method;
    return CapacityOf<System_Object*>(self);
}

TV_BODY(System_Collections_Generic_List_Shared_set_Capacity)
{
    TV_METHOD_INIT(System_Collections_Generic_List_Shared_set_Capacity);
    SetCapacity<System_Object*>(self, value, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_Shared_get_Count)
{
    (void)method;
    return self->size;
}

TV_BODY(System_Collections_Generic_List_Shared_get_Item)
{
    (void)method;
    return ItemAt<System_Object*>(self, index);
}

TV_BODY(System_Collections_Generic_List_Shared_set_Item)
{
    (void)method;
    ItemAt<System_Object*>(self, index) = value;
    ++self->version;
}

TV_BODY(System_Collections_Generic_List_Shared_System_Collections_Generic_ICollection_T_get_IsReadOnly)
{
    (void)method;
    (void)self;
    return false;
}

TV_BODY(System_Collections_Generic_List_Shared_Add)
{
    TV_METHOD_INIT(System_Collections_Generic_List_Shared_Add);
    Add<System_Object*>(self, item, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_Shared_Clear)
{
    (void)method;
    Clear<System_Object*>(self);
}

TV_BODY(System_Collections_Generic_List_Shared_CopyTo)
{
    (void)method;
    CopyTo<System_Object*>(self, array, arrayIndex);
}

TV_BODY(System_Collections_Generic_List_Shared_ToArray)
{
    TV_METHOD_INIT(System_Collections_Generic_List_Shared_ToArray);
    return ToArray<System_Object*>(self, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_Shared_Insert)
{
    TV_METHOD_INIT(System_Collections_Generic_List_Shared_Insert);
    Insert<System_Object*>(self, index, item, TV_GENERIC_CLASS(T[]));
}

TV_BODY(System_Collections_Generic_List_Shared_RemoveAt)
{
    (void)method;
    RemoveAt<System_Object*>(self, index);
}

TV_BODY(System_Collections_Generic_List_Shared_GetEnumerator)
{
    (void)method;
    return StartEnumerator<SharedListEnumerator>(self);
}

TV_BODY(System_Collections_Generic_List_Shared_System_Collections_Generic_IEnumerable_T_GetEnumerator)
{
    TV_METHOD_INIT(System_Collections_Generic_List_Shared_System_Collections_Generic_IEnumerable_T_GetEnumerator);
    SharedListEnumerator enumerator = StartEnumerator<SharedListEnumerator>(self);
    return reinterpret_cast<System_Object*>(
        tarvic::vm::Object::Box(TV_GENERIC_CLASS(System.Collections.Generic.ListEnumerator<T>), &enumerator));
}

// ListEnumerator<T> for every reference type ----------------------------------------

TV_BODY(System_Collections_Generic_ListEnumerator_Shared_MoveNext)
{
    (void)method;
    return MoveNext<System_Object*>(self);
}

TV_BODY(System_Collections_Generic_ListEnumerator_Shared_get_Current)
{
    (void)method;
    return self->current;
}

TV_BODY(System_Collections_Generic_ListEnumerator_Shared_System_Collections_IEnumerator_get_Current)
{
    TV_METHOD_INIT(System_Collections_Generic_ListEnumerator_Shared_System_Collections_IEnumerator_get_Current);
    CheckCurrent(self);
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_GENERIC_CLASS(T), &self->current));
}

TV_BODY(System_Collections_Generic_ListEnumerator_Shared_System_Collections_IEnumerator_Reset)
{
    (void)method;
    Reset(self);
}

TV_BODY(System_Collections_Generic_ListEnumerator_Shared_Dispose)
{
    (void)method;
    (void)self;
}
