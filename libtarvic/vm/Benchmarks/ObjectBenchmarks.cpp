// Object::New of a 32-byte pointer-free class (a boxed Mini.Block16) against a
// GC_malloc_atomic loop of the same size; Object::New of a 32-byte class with a
// reference (Mini.Square) against malloc and free of 32 bytes, and a million
// of them against a million GC_malloc(32) in the same process; a 32-unit
// string from UTF-8 against the same text converted into a std::u16string (in
// the class-model benchmarks' program).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "libtarvic/gc/Bdwgc.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;

constexpr char kText[] = "a text of thirty-two code units!";
static_assert(sizeof(kText) - 1 == 32);

TarvicClass* Block16()
{
    static TarvicClass* s_Class = []
    {
        tarvic::vm::testing::StartClassModel(std::string(MINI_DATA_DIR) + "/Managed");
        TarvicClass* klass = Image::ClassFromName(Assembly::GetImage(Assembly::Load("Mini")), "Mini", "Block16");
        Object::New(klass);
        return klass;
    }();
    return s_Class;
}

void ObjectNewPointerFree32(benchmark::State& state)
{
    TarvicClass* klass = Block16();
    for (auto _ : state)
        benchmark::DoNotOptimize(Object::New(klass));
}
BENCHMARK(ObjectNewPointerFree32);

void GcMallocAtomic32(benchmark::State& state)
{
    Block16();
    for (auto _ : state)
        benchmark::DoNotOptimize(GC_malloc_atomic(32));
}
BENCHMARK(GcMallocAtomic32);

// 16 bytes of header, an Int32 and the string behind an auto-property: 32 bytes.
TarvicClass* Square()
{
    static TarvicClass* s_Class = []
    {
        Block16();
        return Image::ClassFromName(Assembly::GetImage(Assembly::Load("Mini")), "Mini", "Square");
    }();
    return s_Class;
}

bool HasSquareShape(benchmark::State& state)
{
    if (Square()->instanceSize == 32)
        return true;
    state.SkipWithError(("Mini.Square has " + std::to_string(Square()->instanceSize) + " bytes, not 32").c_str());
    return false;
}

void ObjectNewWithReference32(benchmark::State& state)
{
    TarvicClass* klass = Square();
    if (!HasSquareShape(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(Object::New(klass));
}
BENCHMARK(ObjectNewWithReference32);

void MallocFree32(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* block = std::malloc(32);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(MallocFree32);

constexpr int kShortLivedCount = 1000000;

void ObjectNewShortLived1M(benchmark::State& state)
{
    TarvicClass* klass = Square();
    if (!HasSquareShape(state))
        return;
    for (auto _ : state)
        for (int i = 0; i < kShortLivedCount; ++i)
            benchmark::DoNotOptimize(Object::New(klass));
    state.SetItemsProcessed(state.iterations() * kShortLivedCount);
}
BENCHMARK(ObjectNewShortLived1M)->Unit(benchmark::kMillisecond);

void GcMallocShortLived1M(benchmark::State& state)
{
    Square();
    for (auto _ : state)
        for (int i = 0; i < kShortLivedCount; ++i)
            benchmark::DoNotOptimize(GC_malloc(32));
    state.SetItemsProcessed(state.iterations() * kShortLivedCount);
}
BENCHMARK(GcMallocShortLived1M)->Unit(benchmark::kMillisecond);

void StringFromUtf8Units32(benchmark::State& state)
{
    Block16();
    for (auto _ : state)
        benchmark::DoNotOptimize(String::NewLen(kText, 32));
}
BENCHMARK(StringFromUtf8Units32);

void U16StringFromUtf8Units32(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvic::utils::StringUtils::Utf8ToUtf16(kText, 32));
}
BENCHMARK(U16StringFromUtf8Units32);
} // namespace
