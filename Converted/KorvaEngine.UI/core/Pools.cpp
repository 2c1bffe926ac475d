// Bodies of the object and list pools, written as converted code calls its
// callees. Every list pool is an object pool of reference-type elements, whose
// code is the one all such pools share: there the small bodies of Stack<T>
// and the delegate's invoke are visible and run inline, and the generic data
// is read only on the rare paths. Other instances call their callees through
// the entries of the generic data.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/mscorlib/CollectionBodies.h"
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

template <typename TvTypes> constexpr bool kSharedPool = std::is_same_v<TvTypes, KorvaEngine_UI_ObjectPool_Shared_TvTypes>;
using SharedStack = System_Collections_Generic_Stack_System_Object;

// Stack<T>'s methods on the pool's stack; `callee` looks up the stack
// method's record and entry, needed by a value-type pool and by a full stack.
template <typename TvTypes, typename Callee> int32_t StackCount(void* stack, Callee callee)
{
    if constexpr (kSharedPool<TvTypes>)
        return static_cast<SharedStack*>(stack)->size;
    else
        return CallGeneric<int32_t>(callee(), stack);
}

template <typename TvTypes, typename Callee> typename TvTypes::T StackPop(void* stack, Callee callee)
{
    if constexpr (kSharedPool<TvTypes>)
        return corelib::StackPop<typename TvTypes::T>(static_cast<SharedStack*>(stack));
    else
        return CallGeneric<typename TvTypes::T>(callee(), stack);
}

template <typename TvTypes, typename Callee> typename TvTypes::T StackPeek(void* stack, Callee callee)
{
    if constexpr (kSharedPool<TvTypes>)
        return corelib::StackPeek<typename TvTypes::T>(static_cast<SharedStack*>(stack));
    else
        return CallGeneric<typename TvTypes::T>(callee(), stack);
}

// Stack<T>.Push's own code, for a stack that must grow: out of line, so that
// a push in place needs no frame. `callee` is taken by value: a capture by
// reference would keep its variables in memory.
template <typename Callee> __attribute__((noinline)) void StackPushGrowing(SharedStack* stack, System_Object* item, Callee callee)
{
    System_Collections_Generic_Stack_Shared_Push(stack, item, callee().method);
}

template <typename TvTypes, typename Callee> void StackPush(void* stack, typename TvTypes::T item, Callee callee)
{
    if constexpr (kSharedPool<TvTypes>)
    {
        auto* shared = static_cast<SharedStack*>(stack);
        if (!corelib::StackPushInPlace(shared, item)) [[unlikely]]
            StackPushGrowing(shared, item, callee);
    }
    else
        CallGeneric<void>(callee(), stack, item);
}

// KorvaAction<T>.Invoke(element); `callee` looks up the Invoke, which a
// combined delegate and a value-type pool call.
template <typename TvTypes, typename Action, typename Callee> void InvokeAction(Action* action, typename TvTypes::T element, Callee callee)
{
    if constexpr (kSharedPool<TvTypes>)
        tarvic::codegen::InvokeDelegate<void>(
            action, [&] { CallGeneric<void>(callee(), action, element); }, element);
    else
        CallGeneric<void>(callee(), action, element);
}

// ObjectPool<T>.Release on the code every reference-type pool shares, as far
// as it goes without the pool's method record: false, with nothing done, for
// an element already on top (the error) or a combined release action, which
// the pool's body handles. `pushCallee` looks up Stack<T>.Push for a stack
// that must grow; the action has run by then. What the caller's rare roads
// need is captured by value, so that the common one keeps it in registers.
template <typename PushCallee>
bool ReleaseShared(KorvaEngine_UI_ObjectPool_System_Object* self, System_Object* element, PushCallee pushCallee)
{
    SharedStack* stack = self->m_Stack;
    if (stack->size > 0 && corelib::StackPeek<System_Object*>(stack) == element)
        return false;
    if (auto* action = self->m_ActionOnRelease; action != nullptr)
    {
        if (action->delegates != nullptr) [[unlikely]]
            return false;
        // A single delegate: the combined road is never taken.
        tarvic::codegen::InvokeDelegate<void>(
            action, [] {}, element);
    }
    StackPush<KorvaEngine_UI_ObjectPool_Shared_TvTypes>(self->m_Stack, element, pushCallee);
    return true;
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
    return StackCount<TvTypes>(self->m_Stack, [&] { return TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::get_Count()); });
}

TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_get_countActive)
{
    TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_get_countActive);
    return self->m_CountAll -
           StackCount<TvTypes>(self->m_Stack, [&] { return TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::get_Count()); });
}

// T element; if (m_Stack.Count == 0) { element = new T(); countAll++; } else element = m_Stack.Pop();
// if (m_ActionOnGet != null) m_ActionOnGet(element); return element;
TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_Get)
{
    TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_Get);
    using E = typename TvTypes::T;
    E element;
    if (StackCount<TvTypes>(self->m_Stack, [&] { return TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::get_Count()); }) == 0)
    {
        auto* made = tarvic::vm::Object::New(TV_GENERIC_CLASS(T));
        tarvic::vm::Runtime::ObjectInitNoException(made);
        element = reinterpret_cast<E>(made);
        ++self->m_CountAll;
    }
    else
        element = StackPop<TvTypes>(self->m_Stack, [&] { return TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::Pop()); });
    if (self->m_ActionOnGet != nullptr)
        InvokeAction<TvTypes>(self->m_ActionOnGet, element,
                              [&] { return TV_GENERIC_METHOD(KorvaEngine.Events.KorvaAction<T>::Invoke(T)); });
    return element;
}

// if (m_Stack.Count > 0 && ReferenceEquals(m_Stack.Peek(), element))
//     Debug.LogError("Internal error. Trying to release an object that is already released to the pool.");
// The element is not pushed a second time (one list would reach two holders).
// The shared pool's common road reads no usage slot; the rare ones take the
// general road below, which starts over as nothing was done.
TV_GENERIC_BODY(KorvaEngine_UI_ObjectPool_T_Release)
{
    if constexpr (kSharedPool<TvTypes>)
    {
        if (ReleaseShared(self, element,
                          [method]
                          {
                              TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_Release);
                              return TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::Push(T));
                          }))
            return;
    }
    TV_METHOD_INIT(KorvaEngine_UI_ObjectPool_T_Release);
    if (StackCount<TvTypes>(self->m_Stack, [&] { return TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::get_Count()); }) > 0 &&
        StackPeek<TvTypes>(self->m_Stack, [&] { return TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::Peek()); }) == element)
    {
        KorvaEngine_DebugLog_LogError_Object(
            reinterpret_cast<System_Object*>(TV_STR("Internal error. Trying to release an object that is already released to the pool.")),
            TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return;
    }
    if (self->m_ActionOnRelease != nullptr)
        InvokeAction<TvTypes>(self->m_ActionOnRelease, element,
                              [&] { return TV_GENERIC_METHOD(KorvaEngine.Events.KorvaAction<T>::Invoke(T)); });
    StackPush<TvTypes>(self->m_Stack, element, [&] { return TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::Push(T)); });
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

// list.Clear(): List<T>'s body, visible here, for every T.
TV_GENERIC_BODY(KorvaEngine_UI_ListPool_T_Clear)
{
    (void)method;
    if (list == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    corelib::ListClear<typename TvTypes::T>(list);
}

// ObjectPool<List<T>> has a reference-type argument whatever T is, so the
// code every such pool shares runs here inline, with the callee's record from
// the generic data. The pool's own class, whose statics hold the pool, is its
// method record's: one load instead of a generic-data read. Every rare road
// (the class not yet set up, an empty pool, a get action) is out of line, so
// that the common one needs no frame.
TV_GENERIC_BODY(KorvaEngine_UI_ListPool_T_Get)
{
    using Result = typename TvTypes::M_Get::Result;
    // The pool's Get of a held list without a get action (the list pool sets
    // none) is the pop alone: no generic data or usage slot is read and
    // nothing is called.
    // The class is read once: the acquire on its mark keeps a second read.
    TarvicClass* klass = method->klass;
    if (tarvic::codegen::ClassInitFinished(klass)) [[likely]]
    {
        auto* statics = tarvic::codegen::FinishedStaticFields<ListPoolStatics>(klass);
        auto* pool = static_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_ListPool);
        if (pool->m_Stack->size != 0 && pool->m_ActionOnGet == nullptr) [[likely]]
            return reinterpret_cast<Result>(corelib::StackPop<System_Object*>(pool->m_Stack));
    }
    return [](const TarvicMethodInfo* method) __attribute__((noinline))
    {
        TV_METHOD_INIT(KorvaEngine_UI_ListPool_T_Get);
        auto* statics = tarvic::codegen::StaticFieldsOf<ListPoolStatics>(method->klass);
        auto* pool = static_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_ListPool);
        const TarvicMethodInfo* get = TV_GENERIC_METHOD(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<T>>::Get()).method;
        return reinterpret_cast<Result>(KorvaEngine_UI_ObjectPool_T_Get_TvGeneric<KorvaEngine_UI_ObjectPool_Shared_TvTypes>(pool, get));
    }
    (method);
}

// The pool's Release record is looked up only for its rare roads, which
// start over out of line, as nothing was done.
TV_GENERIC_BODY(KorvaEngine_UI_ListPool_T_Release)
{
    auto* element = reinterpret_cast<System_Object*>(toRelease);
    // The class is read once: the acquire on its mark keeps a second read.
    TarvicClass* klass = method->klass;
    if (tarvic::codegen::ClassInitFinished(klass)) [[likely]]
    {
        auto* statics = tarvic::codegen::FinishedStaticFields<ListPoolStatics>(klass);
        if (ReleaseShared(static_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_ListPool), element,
                          [method]
                          {
                              TV_METHOD_INIT(KorvaEngine_UI_ListPool_T_Release);
                              return TV_GENERIC_METHOD(System.Collections.Generic.Stack<System.Collections.Generic.List<T>>::Push(
                                  System.Collections.Generic.List<T>));
                          })) [[likely]]
            return;
    }
    [](System_Object * element, const TarvicMethodInfo* method) __attribute__((noinline))
    {
        TV_METHOD_INIT(KorvaEngine_UI_ListPool_T_Release);
        auto* statics = tarvic::codegen::StaticFieldsOf<ListPoolStatics>(method->klass);
        auto* pool = static_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_ListPool);
        const TarvicMethodInfo* release =
            TV_GENERIC_METHOD(KorvaEngine.UI.ObjectPool<System.Collections.Generic.List<T>>::Release(System.Collections.Generic.List<T>))
                .method;
        KorvaEngine_UI_ObjectPool_T_Release_TvGeneric<KorvaEngine_UI_ObjectPool_Shared_TvTypes>(pool, element, release);
    }
    (element, method);
}

TV_GENERIC_INSTANCES(KorvaEngine_UI_ListPool_T);
