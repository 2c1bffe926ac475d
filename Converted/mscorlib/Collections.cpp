// Hand-written bodies of List<T>, its enumerator, the collection interfaces
// they implement, and ArrayList with its enumerator.
//
// Each body is a template over the instance's types (TV_GENERIC_BODY): T is
// System_Object* for the code that every reference-type argument shares and
// the value itself for a value-type argument, and every instance an
// `instantiate` line names gets its code from them. What depends on T (the
// item array's class, the enumerator's class, the class of T for boxing) comes
// from the runtime generic data.

#include "tarvic-program.h"

#include <algorithm>
#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/String.h"
#include "CollectionBodies.h"
#include "CoreSupport.h"

namespace
{
// First capacity for a list or stack that has no room yet; the growth code in EnsureCapacity and
// in Stack's Push starts from it.
constexpr int32_t kDefaultCapacity = 4;
// Ceiling for doubling. A capacity above half of it jumps straight to this value, because doubling
// something like 0x40000000 would overflow int32_t.
constexpr int32_t kMaximumCapacity = 0x7FEFFFFF;
constexpr const char* kIndexOutOfRange = "Index was out of range. Must be non-negative and less than the size of the collection.";
constexpr const char* kNonNegative = "Non-negative number required.";
constexpr const char* kCollectionModified = "Collection was modified; enumeration operation may not execute.";

// The exception is made by name with its message, which leaves no place for the parameter name.
// That is stored afterwards through the System_ArgumentException layout, the base of
// ArgumentOutOfRangeException, and must be set before the raise.
[[noreturn]] void RaiseOutOfRange(const char* parameter, const char* message)
{
    TarvicObject* exception =
        tarvic::vm::Exception::FromNameMsg(tarvic::vm::Image::GetCorlib(), "System", "ArgumentOutOfRangeException", message);
    reinterpret_cast<System_ArgumentException*>(exception)->param_name =
        reinterpret_cast<System_String*>(tarvic::vm::String::New(parameter));
    tarvic::vm::Exception::Raise(exception);
}

using corelib::Items;

// A null item array counts as capacity 0: Construct leaves it null when no capacity is asked for,
// so the growth code can treat a fresh list and a full one alike.
template <typename E, typename L> int32_t CapacityOf(const L* self)
{
    return self->items == nullptr ? 0 : int32_t(tarvic::vm::Array::GetLength(self->items));
}

// A new item array of the given length holding the items; arrayClass is T[].
template <typename E, typename L> void SetCapacity(L* self, int32_t capacity, TarvicClass* arrayClass)
{
    // Size is never below 0, so this one test also refuses a negative capacity.
    if (capacity < self->size)
        RaiseOutOfRange("value", "capacity was less than the current size.");
    // Keeps the present array. For a list whose items are still null, asking for 0 therefore
    // allocates nothing.
    if (capacity == CapacityOf<E>(self))
        return;
    // The new array is filled before it replaces the old one, so an allocation that raises leaves
    // the list as it was. A capacity of 0 stores an array of length 0 here instead of null;
    // CapacityOf reads both as 0. The version is left alone: the items do not change, and a
    // running enumerator fetches list->items again at each step.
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
    // Appending one by one gives capacities 4, 8, 16 and so on; a list built with capacity 3 goes
    // to 6. The test against half the maximum comes before the multiplication so that the product
    // cannot overflow.
    int32_t grown = capacity == 0 ? kDefaultCapacity : capacity > kMaximumCapacity / 2 ? kMaximumCapacity : capacity * 2;
    // Add and Insert ask for size + 1, which doubling already covers below the maximum. At the
    // maximum doubling yields no more room, and the requested minimum is passed on instead.
    SetCapacity<E>(self, std::max(grown, minimum), arrayClass);
}

// Shared by the constructors of List<T> and ArrayList, whose records both name their fields items,
// size and version.
template <typename E, typename L> void Construct(L* self, int32_t capacity, TarvicClass* arrayClass)
{
    if (capacity < 0)
        RaiseOutOfRange("capacity", kNonNegative);
    // Null items are a normal state of an empty list. Code that reads the array must first know
    // that size is above 0, have grown the list, or test for null.
    self->items = capacity == 0 ? nullptr : tarvic::vm::Array::NewSpecific(arrayClass, capacity);
    self->size = 0;
    self->version = 0;
}

// Gives a reference into the item array, so the getters read and the setters write through the
// same bounds check. The reference must be used at once: growth replaces the array it points into.
template <typename E, typename L> E& ItemAt(L* self, int32_t index)
{
    // As unsigned, -1 becomes 0xFFFFFFFF and fails the same comparison as an index that is too
    // large. With size 0 every index fails, so null items are never reached.
    if (uint32_t(index) >= uint32_t(self->size))
        RaiseOutOfRange("index", kIndexOutOfRange);
    return Items<E>(self->items)[index];
}

template <typename E, typename L> void Add(L* self, E item, TarvicClass* arrayClass)
{
    // Also true for a new list with null items, where both sides are 0; the array therefore exists
    // by the time the item is stored.
    if (self->size == CapacityOf<E>(self))
        EnsureCapacity<E>(self, self->size + 1, arrayClass);
    Items<E>(self->items)[self->size++] = item;
    // Enumerators compare this counter with the value they started from, so the append ends them
    // even when the array did not grow.
    ++self->version;
}

template <typename E, typename L> void Insert(L* self, int32_t index, E item, TarvicClass* arrayClass)
{
    // The index may equal size, which appends; ItemAt and RemoveAt refuse that value.
    if (uint32_t(index) > uint32_t(self->size))
        RaiseOutOfRange("index", "Index must be within the bounds of the List.");
    if (self->size == CapacityOf<E>(self))
        EnsureCapacity<E>(self, self->size + 1, arrayClass);
    // Fetched after EnsureCapacity, since growth puts another array in self->items and an earlier
    // pointer would still lead to the old one.
    E* items = Items<E>(self->items);
    // The ranges overlap, hence memmove. With size 5 and index 2, the three items at 2 to 4 move
    // to 3 to 5; with index equal to size, zero bytes move.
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
    // Lowered first, so that size - index is the number of items behind the removed one and size
    // is the slot that falls free. With size 5 and index 1, size becomes 4, the three items at 2
    // to 4 move to 1 to 3, and slot 4 is cleared.
    --self->size;
    std::memmove(static_cast<void*>(items + index), items + index + 1, sizeof(E) * size_t(self->size - index));
    // After the move the last item stands in two slots, or the removed one is still in place if it
    // was last. Left there, a reference would keep its object alive for the collector.
    std::memset(static_cast<void*>(items + self->size), 0, sizeof(E));
    ++self->version;
}

template <typename E, typename L> void CopyTo(L* self, TarvicArray* array, int32_t arrayIndex)
{
    if (array == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException("array"));
    if (arrayIndex < 0)
        RaiseOutOfRange("arrayIndex", kNonNegative);
    // The subtraction is done in 64 bits and may go negative: length 10 with arrayIndex 12 gives
    // -2, which is refused even for an empty list. An arrayIndex equal to the length passes when
    // there is nothing to copy.
    if (int64_t(tarvic::vm::Array::GetLength(array)) - arrayIndex < self->size)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException(
            "", "Destination array was not long enough. Check destIndex and length, and the array's lower bounds."));
    // An empty list may have null items, so the address of its first element must not be taken.
    if (self->size > 0)
        std::memmove(static_cast<void*>(Items<E>(array) + arrayIndex), Items<E>(self->items), sizeof(E) * size_t(self->size));
}

template <typename E, typename L> TarvicArray* ToArray(L* self, TarvicClass* arrayClass)
{
    // The length is size, not capacity, so the spare slots are not handed out. An empty list gives
    // an array of length 0, and later changes to the list do not reach the result.
    TarvicArray* array = tarvic::vm::Array::NewSpecific(arrayClass, self->size);
    if (self->size > 0)
        std::memcpy(Items<E>(array), Items<E>(self->items), sizeof(E) * size_t(self->size));
    return array;
}

// The index names the next item to read: 0 means not started, 1 to size means that item index - 1
// is current, and size + 1 means finished. MoveNext, CheckCurrent and Reset rely on this
// numbering.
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
    // Tested before the bounds, so a changed list raises even where the enumeration would have
    // ended anyway.
    if (self->version != list->version)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException(kCollectionModified));
    // For a list of two, the index goes 0, 1, 2 over two successful steps. The third call fails
    // this test and sets 3, and further calls fail it again and return false.
    if (uint32_t(self->index) < uint32_t(list->size))
    {
        self->current = Items<E>(list->items)[self->index++];
        return true;
    }
    // After the last successful step the index already equals size, so the finished state needs a
    // value one higher to be told apart from standing on the last item.
    self->index = list->size + 1;
    // Drops the last item, so that a finished enumerator does not hold on to it, and an unchecked
    // read of current gives the default value.
    self->current = E{};
    return false;
}

// The non-generic Current fails before the first step and after the last.
template <typename Enumerator> void CheckCurrent(const Enumerator* self)
{
    // On an empty list the first MoveNext sets the index to 1, which is size + 1, so Current is
    // refused there as well.
    if (self->index == 0 || self->index == self->list->size + 1)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetInvalidOperationException("Enumeration has either not started or has already finished."));
}

template <typename Enumerator> void Reset(Enumerator* self)
{
    // A changed list cannot be enumerated again with the same enumerator: the stored version is
    // not refreshed, and the position stays as it was when this raises.
    if (self->version != self->list->version)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException(kCollectionModified));
    self->index = 0;
    self->current = {};
}
// Linear search for the first equal item, with -1 for none; Contains, IndexOf and Remove are built
// on it for both List<T> and ArrayList.
template <typename E, typename L> int32_t IndexOfItem(L* self, E item)
{
    // With null items size is 0, so the loop does not run and the null pointer is not read.
    E* items = self->items == nullptr ? nullptr : Items<E>(self->items);
    for (int32_t i = 0; i < self->size; ++i)
        if (corelib::ItemEquals(items[i], item))
            return i;
    return -1;
}

// Keeps the items the predicate refuses, in order; the freed tail is cleared
// for the collector. A predicate that throws leaves the list as it was.
template <typename E, typename L, typename P> int32_t RemoveAll(L* self, P* match, TarvicClass* predicateClass)
{
    if (match == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException("match"));
    const TarvicMethodInfo* invoke = tarvic::vm::Class::GetMethodFromName(predicateClass, "Invoke", 1);
    // The predicate's Invoke through its erased entry: shared code of
    // Predicate<T> takes the element as System.Object.
    const TarvicMethodPointer entry = tarvic::vm::MetadataCache::GetObjectEntry(invoke);
    E* items = self->items == nullptr ? nullptr : Items<E>(self->items);
    // The first pass only looks for an item to remove and writes nothing. If none is found, the
    // version stays the same and running enumerators remain valid.
    int32_t first = 0;
    while (first < self->size && !tarvic::vm::CallEntry<bool>(entry, match, invoke, items[first]))
        ++first;
    if (first == self->size)
        return 0;
    // The slot of the first removed item is the first one to fill. Removing the even numbers from
    // 1 2 3 4 5 6 starts with kept = 1; 3 goes to slot 1 and 5 to slot 2, kept ends at 3, and
    // slots 3 to 5 are cleared. The predicate is called once for each item over the two passes.
    int32_t kept = first;
    for (int32_t i = first + 1; i < self->size; ++i)
        if (!tarvic::vm::CallEntry<bool>(entry, match, invoke, items[i]))
            items[kept++] = items[i];
    const int32_t removed = self->size - kept;
    std::memset(static_cast<void*>(items + kept), 0, sizeof(E) * size_t(removed));
    self->size = kept;
    ++self->version;
    return removed;
}

// An insertion sort: in place, so every item stays in the array the
// collector sees while the comparison runs, and a comparison that does not
// order consistently can misplace items but never reach outside the list.
// A comparison that throws leaves the items in some order, none lost.
template <typename E, typename L, typename C> void SortBy(L* self, C* comparison, TarvicClass* comparisonClass)
{
    if (comparison == nullptr)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentNullException("comparison"));
    // Most lists sorted per frame hold one item or none: nothing to look up.
    if (self->size < 2)
        return;
    // Found by name and parameter count on the delegate class of this instance's T, and looked up
    // once for the whole sort.
    const TarvicMethodInfo* invoke = tarvic::vm::Class::GetMethodFromName(comparisonClass, "Invoke", 2);
    const TarvicMethodPointer entry = tarvic::vm::MetadataCache::GetObjectEntry(invoke);
    E* items = Items<E>(self->items);
    for (int32_t i = 1; i < self->size; ++i)
    {
        // Items before i are already in order. The current one is held aside while larger ones
        // shift up a slot, then goes into the gap. For 3 1 2: 1 passes 3, giving 1 3 2; then 2
        // passes 3 but not 1, giving 1 2 3.
        E item = items[i];
        int32_t j = i;
        // Strictly below 0, so items that compare equal are not moved past each other and keep
        // their order. An already sorted list costs one comparison per step, a reversed one a
        // quadratic number.
        while (j > 0 && tarvic::vm::CallEntry<int32_t>(entry, comparison, invoke, item, items[j - 1]) < 0)
        {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
    // Raised even if the order came out the same; the early return for fewer than two items leaves
    // it alone.
    ++self->version;
}
} // namespace

// List<T> ----------------------------------------------------------------------------

TV_GENERIC_BODY(System_Collections_Generic_List_T_ctor_0)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_ctor_0);
    // No item array is allocated until the first item or an explicit capacity calls for one.
    Construct<typename TvTypes::T>(self, 0, TV_GENERIC_CLASS(T[]));
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_ctor_Int32)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_ctor_Int32);
    Construct<typename TvTypes::T>(self, capacity, TV_GENERIC_CLASS(T[]));
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_get_Capacity)
{
    (void)method;
    return CapacityOf<typename TvTypes::T>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_set_Capacity)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_set_Capacity);
    // Can shrink as well as grow, down to the current size; spare room is given up by setting the
    // capacity to Count.
    SetCapacity<typename TvTypes::T>(self, value, TV_GENERIC_CLASS(T[]));
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_get_Count)
{
    (void)method;
    return self->size;
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_get_Item)
{
    (void)method;
    return ItemAt<typename TvTypes::T>(self, index);
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_set_Item)
{
    (void)method;
    // An index out of range raises inside ItemAt, before the store and the version change, so a
    // refused assignment leaves both untouched.
    ItemAt<typename TvTypes::T>(self, index) = value;
    ++self->version;
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_System_Collections_Generic_ICollection_T_get_IsReadOnly)
{
    (void)method;
    (void)self;
    return false;
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_Add)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_Add);
    Add<typename TvTypes::T>(self, item, TV_GENERIC_CLASS(T[]));
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_Clear)
{
    (void)method;
    // The item array is kept, so Capacity does not drop and refilling the list needs no new
    // allocation up to that size. The version goes up even if the list was empty.
    corelib::ListClear<typename TvTypes::T>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_CopyTo)
{
    (void)method;
    CopyTo<typename TvTypes::T>(self, array, arrayIndex);
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_ToArray)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_ToArray);
    return ToArray<typename TvTypes::T>(self, TV_GENERIC_CLASS(T[]));
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_Insert)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_Insert);
    Insert<typename TvTypes::T>(self, index, item, TV_GENERIC_CLASS(T[]));
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_RemoveAt)
{
    (void)method;
    RemoveAt<typename TvTypes::T>(self, index);
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_Contains)
{
    (void)method;
    return IndexOfItem<typename TvTypes::T>(self, item) >= 0;
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_IndexOf)
{
    (void)method;
    return IndexOfItem<typename TvTypes::T>(self, item);
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_Remove)
{
    (void)method;
    // Removes the first equal item and no later duplicates. When nothing matches, the list and its
    // version are unchanged.
    const int32_t index = IndexOfItem<typename TvTypes::T>(self, item);
    if (index < 0)
        return false;
    RemoveAt<typename TvTypes::T>(self, index);
    return true;
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_RemoveAll)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_RemoveAll);
    // RemoveAll looks up Invoke on this class, so it has to be the predicate type over this
    // instance's own T.
    return RemoveAll<typename TvTypes::T>(self, match, TV_GENERIC_CLASS(System.Predicate<T>));
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_Sort)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_Sort);
    SortBy<typename TvTypes::T>(self, comparison, TV_GENERIC_CLASS(System.Comparison<T>));
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_GetEnumerator)
{
    (void)method;
    // The enumerator is returned by value, with no heap object; its type is the result type
    // recorded for GetEnumerator.
    return StartEnumerator<typename TvTypes::M_GetEnumerator::Result>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_List_T_System_Collections_Generic_IEnumerable_T_GetEnumerator)
{
    TV_METHOD_INIT(System_Collections_Generic_List_T_System_Collections_Generic_IEnumerable_T_GetEnumerator);
    // Callers through the interface need an object, so the same starting state is built locally
    // and then boxed; from there the box carries its own position.
    auto enumerator = StartEnumerator<typename TvTypes::M_GetEnumerator::Result>(self);
    return reinterpret_cast<System_Object*>(
        tarvic::vm::Object::Box(TV_GENERIC_CLASS(System.Collections.Generic.ListEnumerator<T>), &enumerator));
}

TV_GENERIC_INSTANCES(System_Collections_Generic_List_T);

// ListEnumerator<T> ----------------------------------------------------------------

TV_GENERIC_BODY(System_Collections_Generic_ListEnumerator_T_MoveNext)
{
    (void)method;
    return MoveNext<typename TvTypes::T>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_ListEnumerator_T_get_Current)
{
    (void)method;
    // Unchecked, unlike the non-generic Current below: before the first step and after the last it
    // gives the default value that StartEnumerator, MoveNext or Reset left there.
    return self->current;
}

TV_GENERIC_BODY(System_Collections_Generic_ListEnumerator_T_System_Collections_IEnumerator_get_Current)
{
    TV_METHOD_INIT(System_Collections_Generic_ListEnumerator_T_System_Collections_IEnumerator_get_Current);
    // Must precede the boxing, or a caller outside the enumeration would get a boxed default value
    // instead of the exception.
    CheckCurrent(self);
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_GENERIC_CLASS(T), &self->current));
}

TV_GENERIC_BODY(System_Collections_Generic_ListEnumerator_T_System_Collections_IEnumerator_Reset)
{
    (void)method;
    Reset(self);
}

// The enumerator holds a list reference, a position, a version and the current item, none of which
// needs releasing.
TV_GENERIC_BODY(System_Collections_Generic_ListEnumerator_T_Dispose)
{
    (void)method;
    (void)self;
}

TV_GENERIC_INSTANCES(System_Collections_Generic_ListEnumerator_T);

// Stack<T> --------------------------------------------------------------------------

void corelib::RaiseStackEmpty()
{
    // Defined outside the unnamed namespace because the inline StackPeek and StackPop call it from
    // other units too.
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException("Stack empty."));
}

TV_GENERIC_BODY(System_Collections_Generic_Stack_T_ctor)
{
    (void)method;
    // A null array stands for capacity 0: StackPushInPlace reports no room for it, and the first
    // Push then allocates.
    self->array = nullptr;
    self->size = 0;
    self->version = 0;
}

TV_GENERIC_BODY(System_Collections_Generic_Stack_T_get_Count)
{
    (void)method;
    return self->size;
}

TV_GENERIC_BODY(System_Collections_Generic_Stack_T_Clear)
{
    (void)method;
    // Clearing the used slots is enough, since Pop already clears each slot it frees. The size
    // test also keeps a null array from being read; the array itself stays for reuse.
    if (self->size > 0)
        std::memset(static_cast<void*>(Items<typename TvTypes::T>(self->array)), 0, sizeof(typename TvTypes::T) * size_t(self->size));
    self->size = 0;
    ++self->version;
}

TV_GENERIC_BODY(System_Collections_Generic_Stack_T_Peek)
{
    (void)method;
    // Peek leaves the size and version as they are; an empty stack raises.
    return corelib::StackPeek<typename TvTypes::T>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_Stack_T_Pop)
{
    (void)method;
    return corelib::StackPop<typename TvTypes::T>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_Stack_T_Push)
{
    TV_METHOD_INIT(System_Collections_Generic_Stack_T_Push);
    using E = typename TvTypes::T;
    // The usual case ends here. A false result means that nothing was changed, so the code below
    // can grow the array and store the item without counting it twice.
    if (corelib::StackPushInPlace<E>(self, item))
        return;
    // The array is full: it doubles, from 4.
    const int32_t capacity = self->array == nullptr ? 0 : int32_t(tarvic::vm::Array::GetLength(self->array));
    const int32_t grown = capacity == 0 ? kDefaultCapacity : capacity > kMaximumCapacity / 2 ? kMaximumCapacity : capacity * 2;
    // The old items are copied while self->array still points to them; the new array is installed
    // afterwards, so a failed allocation leaves the stack intact.
    TarvicArray* array = tarvic::vm::Array::NewSpecific(TV_GENERIC_CLASS(T[]), grown);
    if (self->size > 0)
        std::memcpy(Items<E>(array), Items<E>(self->array), sizeof(E) * size_t(self->size));
    self->array = array;
    Items<E>(self->array)[self->size++] = item;
    ++self->version;
}

TV_GENERIC_INSTANCES(System_Collections_Generic_Stack_T);

// ArrayList: the list templates over object items ----------------------------------

TV_BODY(System_Collections_ArrayList_ctor_0)
{
    TV_METHOD_INIT(System_Collections_ArrayList_ctor_0);
    (void)method;
    // The base constructor runs before the fields are set, with its own method record as the last
    // argument.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    Construct<System_Object*>(self, 0, TV_CLASS(System.Object[]));
}

TV_BODY(System_Collections_ArrayList_ctor_Int32)
{
    TV_METHOD_INIT(System_Collections_ArrayList_ctor_Int32);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    Construct<System_Object*>(self, capacity, TV_CLASS(System.Object[]));
}

TV_BODY(System_Collections_ArrayList_get_Count)
{
    (void)method;
    return self->size;
}

TV_BODY(System_Collections_ArrayList_get_Item)
{
    (void)method;
    // ArrayList uses the List<T> templates with System_Object* as the element, so the bounds rules
    // and messages are the same.
    return ItemAt<System_Object*>(self, index);
}

TV_BODY(System_Collections_ArrayList_set_Item)
{
    (void)method;
    ItemAt<System_Object*>(self, index) = value;
    ++self->version;
}

TV_BODY(System_Collections_ArrayList_Add)
{
    TV_METHOD_INIT(System_Collections_ArrayList_Add);
    (void)method;
    Add<System_Object*>(self, value, TV_CLASS(System.Object[]));
    // Unlike List<T>.Add, this one returns the new item's index. Add has already raised size, so
    // after the third item size is 3 and the result is 2.
    return self->size - 1;
}

TV_BODY(System_Collections_ArrayList_Clear)
{
    (void)method;
    corelib::ListClear<System_Object*>(self);
}

TV_BODY(System_Collections_ArrayList_Contains)
{
    (void)method;
    return IndexOfItem<System_Object*>(self, item) >= 0;
}

TV_BODY(System_Collections_ArrayList_IndexOf)
{
    (void)method;
    return IndexOfItem<System_Object*>(self, value);
}

TV_BODY(System_Collections_ArrayList_Insert)
{
    TV_METHOD_INIT(System_Collections_ArrayList_Insert);
    (void)method;
    Insert<System_Object*>(self, index, value, TV_CLASS(System.Object[]));
}

TV_BODY(System_Collections_ArrayList_Remove)
{
    (void)method;
    // Removes the first match; an absent item is ignored without an exception or a version change,
    // and the caller is not told.
    const int32_t index = IndexOfItem<System_Object*>(self, obj);
    if (index >= 0)
        RemoveAt<System_Object*>(self, index);
}

TV_BODY(System_Collections_ArrayList_RemoveAt)
{
    (void)method;
    RemoveAt<System_Object*>(self, index);
}

TV_BODY(System_Collections_ArrayList_ToArray)
{
    TV_METHOD_INIT(System_Collections_ArrayList_ToArray);
    (void)method;
    // The result is an object[] whatever the items are, as ArrayList has no element type to go by.
    return ToArray<System_Object*>(self, TV_CLASS(System.Object[]));
}

TV_BODY(System_Collections_ArrayList_GetEnumerator)
{
    TV_METHOD_INIT(System_Collections_ArrayList_GetEnumerator);
    (void)method;
    // ArrayList's enumerator is a heap object from the start, where List<T>'s is a value boxed on
    // demand. New alone does not tie it to the list; the constructor call below does.
    auto* enumerator = reinterpret_cast<System_Collections_ArrayListEnumerator*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.ArrayListEnumerator)));
    System_Collections_ArrayListEnumerator_ctor(enumerator, self,
                                                TV_METHOD(System.Collections.ArrayListEnumerator::.ctor(System.Collections.ArrayList)));
    return reinterpret_cast<System_Object*>(enumerator);
}

TV_BODY(System_Collections_ArrayListEnumerator_ctor)
{
    TV_METHOD_INIT(System_Collections_ArrayListEnumerator_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // The same starting state as StartEnumerator gives: position 0 and the list's present version.
    // The list must not be null, as its version is read here.
    self->list = list;
    self->index = 0;
    self->version = list->version;
}

TV_BODY(System_Collections_ArrayListEnumerator_MoveNext)
{
    (void)method;
    // The list enumerator's step, with its version check, applied to this class's fields of the
    // same names.
    return MoveNext<System_Object*>(self);
}

TV_BODY(System_Collections_ArrayListEnumerator_get_Current)
{
    (void)method;
    // This enumerator has no unchecked Current, so the position is tested here. The items are
    // objects already and are returned without boxing.
    CheckCurrent(self);
    return self->current;
}

TV_BODY(System_Collections_ArrayListEnumerator_Reset)
{
    (void)method;
    Reset(self);
}
