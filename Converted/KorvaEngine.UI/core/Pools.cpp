// Bodies of the object and list pools, written as converted code calls its
// callees. The stack's and the actions' methods come from the runtime generic
// data of the instance the code runs for, so the code shared by every
// reference-type element serves each pool without looking anything up.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

#include <type_traits>

namespace
{
using tarvic::codegen::CallGeneric;

// Every list pool's statics: the one pool, at offset 0.
struct ListPoolStatics
{
    void* s_ListPool;
};

// A stack of reference-type elements runs the code all such stacks share, so
// the shared pool calls that code directly; a value-type pool calls its
// stack's own code through the entry of the generic data.
template <typename TvTypes, auto SharedBody, typename R, typename... A>
R StackCall(tarvic::codegen::GenericCallee callee, void* stack, A... args)
{
    if constexpr (std::is_same_v<TvTypes, KorvaEngine_UI_ObjectPool_Shared_TvTypes>)
        return SharedBody(static_cast<System_Collections_Generic_Stack_System_Object*>(stack), args..., callee.method);
    else
        return CallGeneric<R>(callee, stack, args...);
}
} // namespace

// m_Stack = new Stack<T>(); m_ActionOnGet = actionOnGet; m_ActionOnRelease = actionOnRelease;
TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_ctor);
    auto* stack = tarvic::vm::Object::New(TV_GENERIC_CLASS(System.Collections.Generic.Stack<T>));
    self->m_Stack = reinterpret_cast<decltype(self->m_Stack)>(stack);
    self->m_ActionOnGet = actionOnGet;
    self->m_ActionOnRelease = actionOnRelease;
}

TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_get_countAll)
{
    (void)method;
    return self->m_CountAll;
}

TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_get_countInactive)
{
    TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_get_countInactive);
    return CallGeneric<int32_t>(TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::get_Count()), self->m_Stack);
}

TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_get_countActive)
{
    TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_get_countActive);
    return self->m_CountAll - CallGeneric<int32_t>(TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::get_Count()), self->m_Stack);
}

// T element; if (m_Stack.Count == 0) { element = new T(); countAll++; } else element = m_Stack.Pop();
// if (m_ActionOnGet != null) m_ActionOnGet(element); return element;
TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_Get)
{
    TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_Get);
    using E = typename TvTypes::T;
    E element;
    if (StackCall<TvTypes, &System_Collections_Generic_Stack_Shared_get_Count, int32_t>(
            TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::get_Count()), self->m_Stack) == 0)
    {
        auto* made = tarvic::vm::Object::New(TV_GENERIC_CLASS(T));
        tarvic::vm::Runtime::ObjectInitNoException(made);
        element = reinterpret_cast<E>(made);
        ++self->m_CountAll;
    }
    else
        element = StackCall<TvTypes, &System_Collections_Generic_Stack_Shared_Pop, E>(
            TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::Pop()), self->m_Stack);
    if (self->m_ActionOnGet != nullptr)
        CallGeneric<void>(TV_GENERIC_METHOD(KorvaEngine.Events.KorvaAction<T>::Invoke(T)), self->m_ActionOnGet, element);
    return element;
}

// if (m_Stack.Count > 0 && ReferenceEquals(m_Stack.Peek(), element))
//     Debug.LogError("Internal error. Trying to release an object that is already released to the pool.");
// The element is not pushed a second time (one list would reach two holders).
TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_Release)
{
    TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_Release);
    using E = typename TvTypes::T;
    if (StackCall<TvTypes, &System_Collections_Generic_Stack_Shared_get_Count, int32_t>(
            TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::get_Count()), self->m_Stack) > 0 &&
        StackCall<TvTypes, &System_Collections_Generic_Stack_Shared_Peek, E>(TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::Peek()),
                                                                             self->m_Stack) == element)
    {
        KorvaEngine_DebugLog_LogError_Object(
            reinterpret_cast<System_Object*>(TV_STR("Internal error. Trying to release an object that is already released to the pool.")),
            TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return;
    }
    if (self->m_ActionOnRelease != nullptr)
        CallGeneric<void>(TV_GENERIC_METHOD(KorvaEngine.Events.KorvaAction<T>::Invoke(T)), self->m_ActionOnRelease, element);
    StackCall<TvTypes, &System_Collections_Generic_Stack_Shared_Push, void>(TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::Push(T)),
                                                                            self->m_Stack, element);
}

TV_GENERIC_INSTANCES(KorvaEngine_UI_ObjectPool_T);

// s_ListPool = new ObjectPool<List<T>>(null, Clear);
TV_GENERIC_BODY(KorvaEngine_UI_ListPool_T_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_ListPool_T_cctor);
    TarvicClass* actionClass = TV_GENERIC_CLASS(KorvaEngine.Events.KorvaAction<System.Collections.Generic.List<T>>);
    auto* clear = tarvic::vm::Object::New(actionClass);
    CallGeneric<void>(
        TV_GENERIC_METHOD(KorvaEngine.Events.KorvaAction<System.Collections.Generic.List<T>>::.ctor(System.Object, System.IntPtr)), clear,
        static_cast<void*>(nullptr),
        reinterpret_cast<intptr_t>(tarvic::vm::Class::GetMethodFromName(TV_GENERIC_CLASS(KorvaEngine.UI.ListPool<T>), "Clear", 1)));
    TarvicClass* poolClass = TV_GENERIC_CLASS(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<T>>);
    auto* pool = tarvic::vm::Object::New(poolClass);
    CallGeneric<void>(TV_GENERIC_METHOD(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<T>>::.ctor(
                          KorvaEngine.Events.KorvaAction<System.Collections.Generic.List<T>>,
                          KorvaEngine.Events.KorvaAction<System.Collections.Generic.List<T>>)),
                      pool, static_cast<void*>(nullptr), static_cast<void*>(clear));
    auto* statics = tarvic::codegen::StaticFieldsOf<ListPoolStatics>(TV_GENERIC_CLASS(KorvaEngine.UI.ListPool<T>));
    statics->s_ListPool = pool;
}

TV_GENERIC_BODY(KorvaEngine_UI_ListPool_T_Clear)
{
    TV_METHOD_INIT(KorvaEngine_UI_ListPool_T_Clear);
    if (list == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    CallGeneric<void>(TV_GENERIC_METHOD(System.Collections.Generic.List<T>::Clear()), list);
}

// ObjectPool<List<T>> has a reference-type argument whatever T is, so the
// code every such pool shares is called directly, with the callee's record
// from the generic data.
TV_GENERIC_BODY(KorvaEngine_UI_ListPool_T_Get)
{
    TV_METHOD_INIT(KorvaEngine_UI_ListPool_T_Get);
    auto* statics = tarvic::codegen::StaticFieldsOf<ListPoolStatics>(TV_GENERIC_CLASS(KorvaEngine.UI.ListPool<T>));
    const TarvicMethodInfo* get = TV_GENERIC_METHOD(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<T>>::Get()).method;
    return reinterpret_cast<typename TvTypes::M_Get::Result>(
        KorvaEngine_UI_ObjectPool_Shared_Get(static_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_ListPool), get));
}

TV_GENERIC_BODY(KorvaEngine_UI_ListPool_T_Release)
{
    TV_METHOD_INIT(KorvaEngine_UI_ListPool_T_Release);
    auto* statics = tarvic::codegen::StaticFieldsOf<ListPoolStatics>(TV_GENERIC_CLASS(KorvaEngine.UI.ListPool<T>));
    const TarvicMethodInfo* release =
        TV_GENERIC_METHOD(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<T>>::Release(System.Collections.Generic.List<T>))
            .method;
    KorvaEngine_UI_ObjectPool_Shared_Release(static_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_ListPool),
                                             reinterpret_cast<System_Object*>(toRelease), release);
}

TV_GENERIC_INSTANCES(KorvaEngine_UI_ListPool_T);
