// Hand-written bodies of System.Array's collection-interface methods and of
// the enumerator arrays give as IEnumerable<T>. The generic ones are templates over the element's representation: one instance
// for TarvicObject* serves every reference element type, and each value type
// converted code asks for gets its own.

#include <cstring>
#include <type_traits>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "tarvic-program.h"

namespace
{
using tarvic::vm::Exception;

TarvicArray* AsArray(System_Array* self)
{
    return reinterpret_cast<TarvicArray*>(self);
}

int32_t LengthOf(TarvicArray* array)
{
    return int32_t(tarvic::vm::Array::GetLength(array));
}

[[noreturn]] void RaiseFixedSize()
{
    Exception::Raise(Exception::GetNotSupportedException("Collection is of a fixed size"));
}

// The elements of an array seen as T. A value type's array also lists the
// interfaces of its element, so the code shared by reference types can meet
// an array of values (and a value type's code an array of another size): such
// an array is refused rather than its values read as references or read past.
template <typename T> T* ElementsAs(TarvicArray* array)
{
    const TarvicClass* arrayClass = array->obj.klass;
    bool matches = arrayClass->elementSize == sizeof(T);
    if constexpr (std::is_pointer_v<T>)
        matches = matches && !tarvic::vm::HasClassFlag(arrayClass->elementClass, ClassFlag::ValueType);
    if (!matches)
        Exception::Raise(Exception::GetArrayTypeMismatchException());
    return reinterpret_cast<T*>(tarvic::vm::Array::GetFirstElementAddress(array));
}

// System.Object's Equals slot, or -1 when System.Object declares none.
int32_t EqualsSlot()
{
    TarvicClass* objectClass = tarvic::vm::g_CoreClasses.objectClass;
    tarvic::vm::Class::Init(objectClass);
    const TarvicMethodInfo** methods = tarvic::vm::LoadPublished(objectClass->methods);
    for (uint16_t i = 0; methods != nullptr && i < objectClass->methodCount; ++i)
        if (std::strcmp(methods[i]->name, "Equals") == 0 && methods[i]->parametersCount == 1 && methods[i]->slot != 0xffff)
            return methods[i]->slot;
    return -1;
}

// Reference elements compare through the item's Equals when its class has
// code for it, by identity otherwise (System.Object's own Equals); value
// elements compare by value.
template <typename T> bool ElementEquals(T element, T item)
{
    if constexpr (std::is_pointer_v<T>)
    {
        if (element == item)
            return true;
        if (item == nullptr || element == nullptr)
            return false;
        static const int32_t s_Slot = EqualsSlot();
        auto* target = reinterpret_cast<TarvicObject*>(item);
        if (s_Slot < 0 || uint32_t(s_Slot) >= target->klass->vtableCount)
            return false;
        const TarvicVirtualInvokeData& entry = tarvic::vm::VTableOf(target->klass)[s_Slot];
        if (entry.methodPtr == nullptr)
            return false;
        return tarvic::vm::CallEntry<bool>(entry.methodPtr, target, entry.method, element);
    }
    else if constexpr (std::is_arithmetic_v<T>)
    {
        return element == item;
    }
    else
    {
        return std::memcmp(&element, &item, sizeof(T)) == 0;
    }
}

template <typename T> T GetItem(System_Array* self, int32_t index)
{
    TarvicArray* array = AsArray(self);
    if (uint32_t(index) >= uint32_t(LengthOf(array)))
        Exception::Raise(Exception::GetArgumentOutOfRangeException("index"));
    return ElementsAs<T>(array)[index];
}

template <typename T> void SetItem(System_Array* self, int32_t index, T item)
{
    TarvicArray* array = AsArray(self);
    if (uint32_t(index) >= uint32_t(LengthOf(array)))
        Exception::Raise(Exception::GetArgumentOutOfRangeException("index"));
    T* elements = ElementsAs<T>(array);
    if constexpr (std::is_pointer_v<T>)
    {
        // A string[] seen as IList<object> takes only strings.
        auto* value = reinterpret_cast<TarvicObject*>(item);
        if (value != nullptr && !tarvic::vm::Class::IsAssignableFrom(array->obj.klass->elementClass, value->klass))
            Exception::Raise(Exception::GetArrayTypeMismatchException());
    }
    elements[index] = item;
}

template <typename T> int32_t IndexOf(System_Array* self, T item)
{
    TarvicArray* array = AsArray(self);
    const int32_t length = LengthOf(array);
    const T* elements = ElementsAs<T>(array);
    for (int32_t i = 0; i < length; ++i)
        if (ElementEquals(elements[i], item))
            return i;
    return -1;
}

template <typename T> void CopyTo(System_Array* self, TarvicArray* destination, int32_t destinationIndex)
{
    TarvicArray* source = AsArray(self);
    if (destination == nullptr)
        Exception::Raise(Exception::GetArgumentNullException("array"));
    if (destinationIndex < 0)
        Exception::Raise(Exception::GetArgumentOutOfRangeException("arrayIndex"));
    const int32_t length = LengthOf(source);
    if (int64_t(destinationIndex) + length > int64_t(LengthOf(destination)))
        Exception::Raise(Exception::GetArgumentException(
            "", "Destination array was not long enough. Check destIndex and length, and the array's lower bounds."));
    const T* from = ElementsAs<T>(source);
    T* to = ElementsAs<T>(destination);
    if constexpr (std::is_pointer_v<T>)
    {
        // Checked before anything is written: a refused copy changes nothing.
        TarvicClass* target = destination->obj.klass->elementClass;
        for (int32_t i = 0; i < length; ++i)
        {
            auto* value = reinterpret_cast<TarvicObject*>(from[i]);
            if (value != nullptr && !tarvic::vm::Class::IsAssignableFrom(target, value->klass))
                Exception::Raise(Exception::GetArrayTypeMismatchException());
        }
    }
    std::memmove(static_cast<void*>(to + destinationIndex), from, size_t(length) * sizeof(T));
}

using IntEnumerator = System_ArrayEnumerator_System_Int32;
using SharedEnumerator = System_ArrayEnumerator_System_Object;

// The enumerator class for the type argument the method record was made for.
// Shared code serves every reference argument, and a string[] seen as
// IEnumerable<object> must give an IEnumerator<object>: the class is the
// shared instance's definition over that argument.
TarvicClass* EnumeratorClassFor(const TarvicMethodInfo* method, TarvicClass* sharedClass)
{
    const TarvicGenericInst* methodInst = method->genericMethod != nullptr ? method->genericMethod->context.methodInst : nullptr;
    if (methodInst == nullptr || methodInst->typeArgc != 1 || sharedClass->genericClass == nullptr)
        return sharedClass;
    TarvicClass* definition = tarvic::vm::GenericClass::GetTypeDefinition(sharedClass->genericClass);
    const TarvicType* argument = methodInst->typeArgv[0];
    return tarvic::vm::GenericClass::GetClass(
        tarvic::vm::Generics::GetGenericClass(definition, tarvic::vm::MetadataCache::GetGenericInst(&argument, 1)));
}

// Before the first step the index is -1, after the last it is the length.
template <typename T, typename Enumerator> System_Object* NewEnumerator(System_Array* self, TarvicClass* enumeratorClass)
{
    // An array this code cannot read is refused now, not at the first Current.
    ElementsAs<T>(AsArray(self));
    auto* enumerator = reinterpret_cast<Enumerator*>(tarvic::vm::Object::New(enumeratorClass));
    enumerator->array = self;
    enumerator->index = -1;
    return reinterpret_cast<System_Object*>(enumerator);
}

template <typename Enumerator> bool MoveNext(Enumerator* self)
{
    const int32_t length = LengthOf(AsArray(self->array));
    if (self->index < length)
        ++self->index;
    return self->index < length;
}

template <typename T, typename Enumerator> T CurrentOf(const Enumerator* self)
{
    if (self->index < 0)
        Exception::Raise(Exception::GetInvalidOperationException("Enumeration has not started. Call MoveNext."));
    TarvicArray* array = AsArray(self->array);
    if (self->index >= LengthOf(array))
        Exception::Raise(Exception::GetInvalidOperationException("Enumeration already finished."));
    return ElementsAs<T>(array)[self->index];
}
} // namespace

TV_BODY(System_Array_InternalArray_RemoveAt)
{
    (void)self;
    (void)index;
    (void)method;
    RaiseFixedSize();
}

TV_BODY(System_Array_InternalArray_ICollection_get_Count)
{
    (void)method;
    return LengthOf(AsArray(self));
}

TV_BODY(System_Array_InternalArray_ICollection_get_IsReadOnly)
{
    (void)self;
    (void)method;
    return true;
}

TV_BODY(System_Array_InternalArray_ICollection_Clear)
{
    (void)self;
    (void)method;
    Exception::Raise(Exception::GetNotSupportedException("Collection is read-only."));
}

// The generic methods, once per element representation.

TV_BODY(System_Array_InternalArray_get_Item_Object)
{
    (void)method;
    return GetItem<System_Object*>(self, index);
}

TV_BODY(System_Array_InternalArray_set_Item_Object)
{
    (void)method;
    SetItem<System_Object*>(self, index, item);
}

TV_BODY(System_Array_InternalArray_IndexOf_Object)
{
    (void)method;
    return IndexOf<System_Object*>(self, item);
}

TV_BODY(System_Array_InternalArray_Insert_Object)
{
    (void)self;
    (void)index;
    (void)item;
    (void)method;
    RaiseFixedSize();
}

TV_BODY(System_Array_InternalArray_ICollection_Add_Object)
{
    (void)self;
    (void)item;
    (void)method;
    RaiseFixedSize();
}

TV_BODY(System_Array_InternalArray_ICollection_Contains_Object)
{
    (void)method;
    return IndexOf<System_Object*>(self, item) >= 0;
}

TV_BODY(System_Array_InternalArray_ICollection_CopyTo_Object)
{
    (void)method;
    CopyTo<System_Object*>(self, array, arrayIndex);
}

TV_BODY(System_Array_InternalArray_ICollection_Remove_Object)
{
    (void)self;
    (void)item;
    (void)method;
    RaiseFixedSize();
}

TV_BODY(System_Array_InternalArray_IEnumerable_GetEnumerator_Object)
{
    TV_METHOD_INIT(System_Array_InternalArray_IEnumerable_GetEnumerator_Object);
    return NewEnumerator<System_Object*, SharedEnumerator>(self,
                                                           EnumeratorClassFor(method, TV_CLASS(System.ArrayEnumerator<System.Object>)));
}

TV_BODY(System_Array_InternalArray_get_Item_Int32)
{
    (void)method;
    return GetItem<int32_t>(self, index);
}

TV_BODY(System_Array_InternalArray_set_Item_Int32)
{
    (void)method;
    SetItem<int32_t>(self, index, item);
}

TV_BODY(System_Array_InternalArray_IndexOf_Int32)
{
    (void)method;
    return IndexOf<int32_t>(self, item);
}

TV_BODY(System_Array_InternalArray_Insert_Int32)
{
    (void)self;
    (void)index;
    (void)item;
    (void)method;
    RaiseFixedSize();
}

TV_BODY(System_Array_InternalArray_ICollection_Add_Int32)
{
    (void)self;
    (void)item;
    (void)method;
    RaiseFixedSize();
}

TV_BODY(System_Array_InternalArray_ICollection_Contains_Int32)
{
    (void)method;
    return IndexOf<int32_t>(self, item) >= 0;
}

TV_BODY(System_Array_InternalArray_ICollection_CopyTo_Int32)
{
    (void)method;
    CopyTo<int32_t>(self, array, arrayIndex);
}

TV_BODY(System_Array_InternalArray_ICollection_Remove_Int32)
{
    (void)self;
    (void)item;
    (void)method;
    RaiseFixedSize();
}

TV_BODY(System_Array_InternalArray_IEnumerable_GetEnumerator_Int32)
{
    (void)method;
    TV_METHOD_INIT(System_Array_InternalArray_IEnumerable_GetEnumerator_Int32);
    return NewEnumerator<int32_t, IntEnumerator>(self, TV_CLASS(System.ArrayEnumerator<System.Int32>));
}

// The array enumerator, once for every reference element type and once for
// Int32.

TV_BODY(System_ArrayEnumerator_Shared_MoveNext)
{
    (void)method;
    return MoveNext(self);
}

TV_BODY(System_ArrayEnumerator_Shared_get_Current)
{
    (void)method;
    return CurrentOf<System_Object*>(self);
}

TV_BODY(System_ArrayEnumerator_Shared_System_Collections_IEnumerator_get_Current)
{
    (void)method;
    return CurrentOf<System_Object*>(self);
}

TV_BODY(System_ArrayEnumerator_Shared_Reset)
{
    (void)method;
    self->index = -1;
}

TV_BODY(System_ArrayEnumerator_Shared_Dispose)
{
    (void)self;
    (void)method;
}

TV_BODY(System_ArrayEnumerator_System_Int32_MoveNext)
{
    (void)method;
    return MoveNext(self);
}

TV_BODY(System_ArrayEnumerator_System_Int32_get_Current)
{
    (void)method;
    return CurrentOf<int32_t>(self);
}

TV_BODY(System_ArrayEnumerator_System_Int32_System_Collections_IEnumerator_get_Current)
{
    TV_METHOD_INIT(System_ArrayEnumerator_System_Int32_System_Collections_IEnumerator_get_Current);
    int32_t current = CurrentOf<int32_t>(self);
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_GENERIC_CLASS(T), &current));
}

TV_BODY(System_ArrayEnumerator_System_Int32_Reset)
{
    (void)method;
    self->index = -1;
}

TV_BODY(System_ArrayEnumerator_System_Int32_Dispose)
{
    (void)self;
    (void)method;
}
