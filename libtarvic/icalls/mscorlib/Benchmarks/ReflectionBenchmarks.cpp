// The method query of a class of fifty public instance methods (declared
// only, so both sides see the same methods) against a plain walk over the
// class's method records collecting them, in one run.

#include <benchmark/benchmark.h>

#include <vector>

#include "libtarvic/icalls/mscorlib/System/Type.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Reflection.h"

namespace
{
namespace System = tarvic::icalls::mscorlib::System;

TarvicClass* Wide()
{
    // The first call starts the runtime, loads the assembly and prepares the class; later calls
    // return the stored pointer. Both benchmarks call this before their timed loop, so neither
    // measures the setup, and they may run in either order or alone.
    static TarvicClass* s_Class = []
    {
        tarvic::icalls::testing::StartCorlibRuntime();
        const tarvic::vm::TarvicAssemblyDefinition* corlib = tarvic::vm::Assembly::Load("Corlib");
        TarvicClass* klass = tarvic::vm::Image::ClassFromName(tarvic::vm::Assembly::GetImage(corlib), "Corlib.Reflection", "Wide");
        tarvic::vm::Class::Init(klass);
        return klass;
    }();
    return s_Class;
}

void GetMethodsOfWideClass(benchmark::State& state)
{
    auto* type = reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(Wide()->byvalType));
    const int32_t flags = System::kBindingPublic | System::kBindingInstance | System::kBindingDeclaredOnly;
    for (auto _ : state)
        benchmark::DoNotOptimize(System::MonoType::GetMethodsByName(nullptr, nullptr, flags, false, type));
}
BENCHMARK(GetMethodsOfWideClass);

void WalkMethodRecordsOfWideClass(benchmark::State& state)
{
    TarvicClass* klass = Wide();
    std::vector<const TarvicMethodInfo*> methods;
    for (auto _ : state)
    {
        // Clearing keeps the vector's capacity, so after the first pass the walk is measured
        // without allocations.
        methods.clear();
        // A null iterator starts the walk at the first method, so each pass needs a fresh one; a
        // null result ends it.
        void* iterator = nullptr;
        while (const TarvicMethodInfo* method = tarvic::vm::Class::GetMethods(klass, &iterator))
            methods.push_back(method);
        // Makes the collected pointers count as used, so the walk cannot be dropped.
        benchmark::DoNotOptimize(methods.data());
    }
}
BENCHMARK(WalkMethodRecordsOfWideClass);
} // namespace

BENCHMARK_MAIN();
