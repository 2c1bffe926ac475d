#pragma once

// The one header converted code includes (through its program's generated
// "tarvic-program.h"): the runtime records, the runtime calls converted code
// makes, and the usage macros that the generator scans bodies for.
//
// A body is written as
//
//     TV_BODY(Mini_Calc_Boom)
//     {
//         TV_METHOD_INIT(Mini_Calc_Boom);
//         ... TV_CLASS(System.InvalidOperationException) ... TV_STR("boom") ...
//     }
//
// TV_BODY(symbol) expands to the method's generated signature (its parameter
// names are the declaration's, plus the method record `method`, and `self`
// for instance methods). TV_METHOD_INIT fills the method's usage slots once.
// TV_CLASS, TV_METHOD, TV_FIELD and TV_STR read those slots; names use the
// namespace-qualified form with '+' for nesting and angle brackets for generic
// arguments, for example System.Collections.Generic.List<System.Int32>,
// Mini.Calc::Add(System.Int32,System.Int32) and Mini.Calc+Nested::Value.
//
// Code of a generic type's instances with reference arguments is shared by all
// of them (its symbols say "Shared" for those arguments). Such code names what
// depends on the arguments with TV_GENERIC_CLASS and the type's own parameter
// names, for example TV_GENERIC_CLASS(T[]): the class comes from the runtime
// generic data of the instance the method runs for. In a generic method's
// body the names are made of the method's own parameters
// (TV_GENERIC_CLASS(T) in GetComponent<T>) and the class comes from the data
// of the method instance that was called.
//
// Code of a generic type reaches the methods of such classes the same way:
// TV_GENERIC_METHOD(System.Collections.Generic.Stack<T>::Pop()) is the
// callee's record for the instance the code runs for and its erased entry,
// both read from the runtime generic data, and CallGeneric calls it. The
// method is the one of that name on that class, as TV_METHOD finds it: no
// virtual or interface dispatch happens.
//
// A generic type's method may instead have one template body,
// TV_GENERIC_BODY(System_Collections_Generic_List_T_Add), spelt with the
// type's own parameters: it is a function template over TvTypes, the
// instance's type list (TvTypes::Self, one alias per type parameter such as
// TvTypes::T, and TvTypes::M_<method>::Result and ::P<n> of each method). The
// body file ends with TV_GENERIC_INSTANCES(System_Collections_Generic_List_T),
// which defines the code of every instance without a TV_BODY of its own.
//
// Converted code keeps no managed reference in a C++ global or thread_local of
// its own: the collector scans no program data. The usage slots may hold string
// literals because the metadata cache keeps every literal alive in fixed memory.

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "libtarvic/include/codegen/RuntimeInitialize.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "libtarvic/include/vm/LastError.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Registration.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/ThreadPool.h"
#include "libtarvic/include/vm/TypeRecords.h"

// Every method's code goes to one section, whose end the linker marks
// (__stop_tarvic_code): the method with the highest address has a known end.
#define TV_NOINLINE __attribute__((noinline, section("tarvic_code")))

#define TV_BODY(symbol) symbol##_TvSignature
#define TV_GENERIC_BODY(symbol) symbol##_TvGenericSignature
#define TV_GENERIC_INSTANCES(typeSymbol) typeSymbol##_TvGenericInstances
#define TV_METHOD_INIT(symbol)                                                                                                             \
    [[maybe_unused]] constexpr uint64_t tvGenericScope = symbol##_TvGenericScope;                                                          \
    ::tarvic::codegen::InitializeMethodMetadataOnce<symbol##_TvUsageList>()
#define TV_STR(literal) (::tarvic::codegen::StringLiteralUsage<::tarvic::codegen::LiteralKey(literal)>::Get())
#define TV_CLASS(...) (::tarvic::codegen::ClassUsage<::tarvic::codegen::NameKey(#__VA_ARGS__)>::Get())
#define TV_METHOD(...) (::tarvic::codegen::MethodUsage<::tarvic::codegen::NameKey(#__VA_ARGS__)>::Get())
#define TV_FIELD(...) (::tarvic::codegen::FieldUsage<::tarvic::codegen::NameKey(#__VA_ARGS__)>::Get())
#define TV_GENERIC_CLASS(...) (::tarvic::codegen::GenericClassUsage<tvGenericScope, ::tarvic::codegen::NameKey(#__VA_ARGS__)>::Get(method))
#define TV_GENERIC_METHOD(...)                                                                                                             \
    (::tarvic::codegen::GenericMethodUsage<tvGenericScope, ::tarvic::codegen::NameKey(#__VA_ARGS__)>::Get(method))

namespace tarvic::codegen
{
// 64-bit FNV-1a of a literal's bytes; the generator computes the same key.
template <unsigned N> consteval uint64_t LiteralKey(const char (&text)[N])
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned i = 0; i + 1 < N; ++i)
    {
        hash ^= uint8_t(text[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The same hash over a stringified name, blanks skipped, so that the spacing
// the preprocessor leaves does not matter.
template <unsigned N> consteval uint64_t NameKey(const char (&text)[N])
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned i = 0; i + 1 < N; ++i)
    {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The generator specialises these for every usage it found; anything else
// fails to compile.
template <uint64_t Key> struct StringLiteralUsage
{
    static_assert(Key != Key, "TV_STR literal unknown to tvgen: it was not found by the body scan");
};
template <uint64_t Key> struct ClassUsage
{
    static_assert(Key != Key, "TV_CLASS name unknown to tvgen: it was not found by the body scan");
};
template <uint64_t Key> struct MethodUsage
{
    static_assert(Key != Key, "TV_METHOD name unknown to tvgen: it was not found by the body scan");
};
template <uint64_t Key> struct FieldUsage
{
    static_assert(Key != Key, "TV_FIELD name unknown to tvgen: it was not found by the body scan");
};
template <uint64_t Scope, uint64_t Key> struct GenericClassUsage
{
    static_assert(Key != Key, "TV_GENERIC_CLASS name unknown to tvgen: it was not found by the body scan");
};
template <uint64_t Scope, uint64_t Key> struct GenericMethodUsage
{
    static_assert(Key != Key, "TV_GENERIC_METHOD name unknown to tvgen: it was not found by the body scan");
};

// Entry `index` of the runtime generic data of the class a method of a generic
// type runs for: code shared by several instances learns its type arguments here.
// Shared code asks on every use, so the data the method record keeps answers
// inline; the rest (initialisation, data left unbuilt, a record not yet used)
// goes through the out-of-line step, which keeps the data in the record. The
// class's initialisation publishes the data after every other set-up step, so
// data seen here belongs to a set-up class.
TarvicClass* GenericDataClassSlow(const TarvicMethodInfo* method, int32_t index);
inline TarvicClass* GenericDataClass(const TarvicMethodInfo* method, int32_t index)
{
    const TarvicRgctxData* data = ::tarvic::vm::LoadPublished(method->klassGenericData);
    if (data != nullptr && data[index].klass != nullptr) [[likely]]
        return data[index].klass;
    return GenericDataClassSlow(method, index);
}
// Entry `index` of the runtime generic data of the generic method instance a
// method record stands for: shared code of a generic method learns its own
// type arguments here.
TarvicClass* GenericMethodDataClass(const TarvicMethodInfo* method, int32_t index);

// A method of the runtime generic data (entry `index`) with its erased entry
// (entry `index + 1`, found on the first call).
struct GenericCallee
{
    const TarvicMethodInfo* method;
    TarvicMethodPointer entry;
};
GenericCallee GenericDataMethodSlow(const TarvicMethodInfo* method, int32_t index);
inline GenericCallee GenericDataMethod(const TarvicMethodInfo* method, int32_t index)
{
    const TarvicRgctxData* data = ::tarvic::vm::LoadPublished(method->klassGenericData);
    if (data != nullptr) [[likely]]
    {
        const TarvicMethodPointer entry = ::tarvic::vm::LoadPublished(data[index + 1].entry);
        if (entry != nullptr) [[likely]]
            return {data[index].method, entry};
    }
    return GenericDataMethodSlow(method, index);
}

template <typename R, typename... A> inline R CallGeneric(GenericCallee callee, void* target, A... args)
{
    return ::tarvic::vm::CallEntry<R>(callee.entry, target, callee.method, args...);
}

// A delegate's Invoke made inline by the code that holds the delegate, as the
// generated Invoke does it: null raises, a delegate without an invocation list
// calls its method's entry directly (a static method, or an instance method
// opened over its first argument, gets no target), and a combined delegate is
// handed to `combined`, which calls the Invoke itself. D is a delegate layout
// (the fields of TarvicDelegate, then `delegates`); the entry takes every
// pointer as void*, as the bound method's delegate entry is declared.
template <typename T> using ErasedArgument = std::conditional_t<std::is_pointer_v<T>, void*, T>;
template <typename R, typename D, typename Combined, typename... A> inline R InvokeDelegate(D* self, Combined combined, A... args)
{
    if (self == nullptr)
        ::tarvic::vm::Exception::RaiseNullReferenceException();
    if (self->delegates != nullptr) [[unlikely]]
        return combined();
    const auto* single = reinterpret_cast<const TarvicDelegate*>(self);
    const TarvicMethodInfo* bound = single->method;
    using Result = ErasedArgument<R>;
    if ((bound->flags & ::tarvic::vm::kMethodAttributeStatic) != 0 || single->target == nullptr)
        return static_cast<R>(reinterpret_cast<Result (*)(ErasedArgument<A>..., const TarvicMethodInfo*)>(single->methodPointer)(
            ErasedArgument<A>(args)..., bound));
    return static_cast<R>(reinterpret_cast<Result (*)(void*, ErasedArgument<A>..., const TarvicMethodInfo*)>(single->methodPointer)(
        single->target, ErasedArgument<A>(args)..., bound));
}

// One completion flag per usage list, shared by every unit of the program. The
// release store publishes the filled slots to threads that see the flag set.
template <uint32_t UsageList> inline void InitializeMethodMetadataOnce()
{
    static std::atomic<bool> s_Initialized{false};
    if (!s_Initialized.load(std::memory_order_acquire))
    {
        ::tarvic::vm::MetadataCache::InitializeMethodMetadata(UsageList);
        s_Initialized.store(true, std::memory_order_release);
    }
}

// An engine internal call's native body by its full signature name; a name
// nobody registered raises System.MissingMethodException with that name.
// Bodies take value types by address and write results only where they are
// told to, with one exception the managed callers rely on: the
// GetComponentFastPath bodies of KorvaEngine.Component and
// KorvaEngine.GameObject store their result (null before they raise) into the
// pointer-sized slot just before the address they are given, so the caller
// passes the address one past its own result variable.
inline TarvicMethodPointer ResolveInternalCall(const char* name)
{
    const TarvicMethodPointer function = ::tarvic::vm::InternalCalls::Resolve(name);
    if (function == nullptr)
        ::tarvic::vm::Exception::Raise(::tarvic::vm::Exception::GetMissingMethodException(name));
    return function;
}

// The result of an invoker: a value boxed with the class of the return type.
template <typename T> inline void* BoxResult(const TarvicMethodInfo* method, T value)
{
    return ::tarvic::vm::Object::Box(::tarvic::vm::Class::FromType(method->returnType), &value);
}

// The normal static fields of a class, after its static constructor ran.
// Converted code reads statics on nearly every call, so a class whose type
// initialiser has finished is two loads: the initialiser's run lays out the
// fields before it marks the class finished, and the acquire on the mark sees
// the published statics. A class without an initialiser, or whose
// initialiser has not finished, goes through Runtime::ClassInit (which test
// runtimes observe, and which runs or awaits the initialiser) out of line.
[[gnu::noinline]] inline void* StaticFieldDataAfterClassInit(TarvicClass* klass)
{
    ::tarvic::vm::Runtime::ClassInit(klass);
    if (::tarvic::vm::HasClassFlag(klass, ClassFlag::SizeInited)) [[likely]]
        return ::tarvic::vm::LoadPublished(klass->staticFields);
    return ::tarvic::vm::Class::GetStaticFieldData(klass);
}
// Whether a class's type initialiser has finished, and then its statics
// without a second look at the mark: for code whose rare roads are out of line
// anyway and take StaticFieldsOf there.
inline bool ClassInitFinished(TarvicClass* klass)
{
    return std::atomic_ref<uint32_t>(klass->cctorFinished).load(std::memory_order_acquire) == 1;
}
template <typename StaticFields> inline StaticFields* FinishedStaticFields(TarvicClass* klass)
{
    return static_cast<StaticFields*>(::tarvic::vm::LoadPublished(klass->staticFields));
}
template <typename StaticFields> inline StaticFields* StaticFieldsOf(TarvicClass* klass)
{
    if (ClassInitFinished(klass)) [[likely]]
        return FinishedStaticFields<StaticFields>(klass);
    return static_cast<StaticFields*>(StaticFieldDataAfterClassInit(klass));
}
} // namespace tarvic::codegen
