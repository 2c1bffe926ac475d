// Hand-written bodies of Gen.Lists: lists filled by converted code and read
// back through the collection interfaces of the arrays they are copied to.

#include "tarvic-program.h"

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/EntryCall.h"

namespace
{
using IntList = System_Collections_Generic_List_System_Int32;
using SharedList = System_Collections_Generic_List_System_Object;

// An interface method called on an object: the implementation in the object's
// class, called with its own method record.
template <typename R, typename... A> R CallInterface(void* target, const TarvicMethodInfo* method, A... args)
{
    auto* object = static_cast<TarvicObject*>(target);
    // Converted code has to raise the managed exception for a null target, and it must do so
    // before the object's class is needed for the lookup.
    if (object == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The lookup yields a code pointer and the method record that belongs to it. They are used as
    // a pair: the record passed on is the implementation's, not the interface method's that came
    // in.
    const TarvicVirtualInvokeData implementation = tarvic::vm::Object::GetVirtualInvokeData(object, method);
    // An implementation can be found without having code to run. Raising here names the method,
    // where calling the null pointer would crash.
    if (implementation.methodPtr == nullptr)
        tarvic::vm::Runtime::RaiseMissingAotCode(implementation.method);
    // R and the argument types are not checked against the method, so each caller must give those
    // of the real signature.
    return tarvic::vm::CallEntry<R>(implementation.methodPtr, object, implementation.method, args...);
}
} // namespace

TV_BODY(Gen_Lists_Sum)
{
    TV_METHOD_INIT(Gen_Lists_Sum);
    (void)method;
    auto* list = reinterpret_cast<IntList*>(tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<System.Int32>)));
    System_Collections_Generic_List_System_Int32_ctor_0(list, TV_METHOD(System.Collections.Generic.List<System.Int32>::.ctor()));
    // A count of 4 adds 0, 1, 2 and 3; zero or less leaves the list empty.
    for (int32_t i = 0; i < count; ++i)
        System_Collections_Generic_List_System_Int32_Add(list, i,
                                                         TV_METHOD(System.Collections.Generic.List<System.Int32>::Add(System.Int32)));

    // Sized by the number of elements, not by the list's capacity, so CopyTo from index 0 fills
    // the array exactly.
    TarvicArray* array = tarvic::vm::Array::New(TV_CLASS(System.Int32), list->size);
    System_Collections_Generic_List_System_Int32_CopyTo(
        list, array, 0, TV_METHOD(System.Collections.Generic.List<System.Int32>::CopyTo(System.Int32[], System.Int32)));

    const TarvicMethodInfo* getCount = TV_METHOD(System.Collections.Generic.ICollection<System.Int32>::get_Count());
    const TarvicMethodInfo* getItem = TV_METHOD(System.Collections.Generic.IList<System.Int32>::get_Item(System.Int32));
    int32_t sum = 0;
    // The array is asked for its length through ICollection instead of Array::GetLength, so that
    // this call too goes through interface lookup on an array.
    const int32_t length = CallInterface<int32_t>(array, getCount);
    // With a count of 4 the sum is 0 + 1 + 2 + 3 = 6; an empty array gives 0.
    for (int32_t i = 0; i < length; ++i)
        sum += CallInterface<int32_t>(array, getItem, i);
    return sum;
}

TV_BODY(Gen_Lists_CountStrings)
{
    TV_METHOD_INIT(Gen_Lists_CountStrings);
    (void)method;
    // The class is that of List<String>, though the pointer type is the object list. Lists of
    // reference types run one shared body, and the class and method records say which element type
    // is meant, so the records passed below must be those for String.
    auto* list = reinterpret_cast<SharedList*>(tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<System.String>)));
    System_Collections_Generic_List_Shared_ctor_0(list, TV_METHOD(System.Collections.Generic.List<System.String>::.ctor()));
    const TarvicMethodInfo* add = TV_METHOD(System.Collections.Generic.List<System.String>::Add(System.String));
    // The shared body takes System_Object, so each string is cast; the pointer itself does not
    // change.
    System_Collections_Generic_List_Shared_Add(list, reinterpret_cast<System_Object*>(TV_STR("one")), add);
    System_Collections_Generic_List_Shared_Add(list, reinterpret_cast<System_Object*>(TV_STR("two")), add);
    System_Collections_Generic_List_Shared_Add(list, reinterpret_cast<System_Object*>(TV_STR("three")), add);

    TarvicArray* array =
        System_Collections_Generic_List_Shared_ToArray(list, TV_METHOD(System.Collections.Generic.List<System.String>::ToArray()));
    // Asks for the count through the String form of the interface; after the three adds above it
    // is 3.
    return CallInterface<int32_t>(array, TV_METHOD(System.Collections.Generic.ICollection<System.String>::get_Count()));
}
