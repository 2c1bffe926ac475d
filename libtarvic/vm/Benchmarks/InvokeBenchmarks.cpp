// Calls into converted code against their plain C++ peers, in one run:
// tarvic_runtime_invoke of an empty method against calling its code directly,
// an engine internal call through its stub (resolved once, then cached)
// against calling the body directly, a virtual-table slot call against a C++
// virtual call, and raising and catching a managed exception against a C++
// throw and catch.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;

// The body of the engine internal call Mini.Calc::Now.
__attribute__((noinline)) float NowBody()
{
    benchmark::ClobberMemory();
    return 2.5f;
}

TarvicClass* MiniClass(const char* name)
{
    static const TarvicImage* s_Image = []
    {
        tarvic::vm::testing::StartClassModel(std::string(MINI_DATA_DIR) + "/Managed");
        InternalCalls::Add("Mini.Calc::Now()", reinterpret_cast<TarvicMethodPointer>(&NowBody));
        return Assembly::GetImage(Assembly::Load("Mini"));
    }();
    TarvicClass* klass = Image::ClassFromName(s_Image, "Mini", name);
    Class::Init(klass);
    return klass;
}

void RuntimeInvokeEmptyMethod(benchmark::State& state)
{
    const TarvicMethodInfo* nothing = Class::GetMethodFromName(MiniClass("Args"), "Nothing", 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvic_runtime_invoke(nothing, nullptr, nullptr, nullptr));
}
BENCHMARK(RuntimeInvokeEmptyMethod);

void DirectCallEmptyMethod(benchmark::State& state)
{
    const TarvicMethodInfo* nothing = Class::GetMethodFromName(MiniClass("Args"), "Nothing", 0);
    for (auto _ : state)
    {
        Mini_Args_Nothing(nothing);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DirectCallEmptyMethod);

void InternalCallStubCached(benchmark::State& state)
{
    const TarvicMethodInfo* now = Class::GetMethodFromName(MiniClass("Calc"), "Now", 0);
    Mini_Calc_Now(now); // resolves the body once
    for (auto _ : state)
        benchmark::DoNotOptimize(Mini_Calc_Now(now));
}
BENCHMARK(InternalCallStubCached);

void DirectCallInternalCallBody(benchmark::State& state)
{
    MiniClass("Calc");
    for (auto _ : state)
        benchmark::DoNotOptimize(NowBody());
}
BENCHMARK(DirectCallInternalCallBody);

// A converted virtual call: the code and method record from the object's
// virtual table slot.
void VTableSlotCall(benchmark::State& state)
{
    TarvicClass* square = MiniClass("Square");
    const TarvicMethodInfo* area = Class::GetMethodFromName(square, "Area", 0);
    auto* object = reinterpret_cast<Mini_Square*>(Object::New(square));
    object->Side = 3;
    const uint16_t slot = area->slot;
    using Area = int32_t (*)(Mini_Square*, const TarvicMethodInfo*);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(object);
        const TarvicVirtualInvokeData& entry = VTableOf(object->klass)[slot];
        benchmark::DoNotOptimize(reinterpret_cast<Area>(entry.methodPtr)(object, entry.method));
    }
}
BENCHMARK(VTableSlotCall);

struct Shape
{
    virtual ~Shape() = default;
    virtual int32_t Area() const = 0;
};

struct Square final : Shape
{
    int32_t side = 3;
    __attribute__((noinline)) int32_t Area() const override { return side * side; }
};

void CppVirtualCall(benchmark::State& state)
{
    MiniClass("Square");
    Square square;
    const Shape* shape = &square;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(shape);
        benchmark::DoNotOptimize(shape->Area());
    }
}
BENCHMARK(CppVirtualCall);

void RaiseAndCatch(benchmark::State& state)
{
    TarvicObject* exception = Exception::GetInvalidOperationException("benchmark");
    for (auto _ : state)
    {
        try
        {
            Exception::Raise(exception);
        }
        catch (const TarvicExceptionWrapper& raised)
        {
            benchmark::DoNotOptimize(raised.exception);
        }
    }
}
BENCHMARK(RaiseAndCatch);

struct PlainError
{
    void* payload;
};

[[noreturn]] __attribute__((noinline)) void ThrowPlain(void* payload)
{
    throw PlainError{payload};
}

void CppThrowAndCatch(benchmark::State& state)
{
    MiniClass("Square");
    int payload = 0;
    for (auto _ : state)
    {
        try
        {
            ThrowPlain(&payload);
        }
        catch (const PlainError& error)
        {
            benchmark::DoNotOptimize(error.payload);
        }
    }
}
BENCHMARK(CppThrowAndCatch);
} // namespace

BENCHMARK_MAIN();
