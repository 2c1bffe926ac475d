// Object::New of a 32-byte pointer-free class (a boxed Mini.Block16) against a
// GC_malloc_atomic loop of the same size, and a 32-unit string from UTF-8
// against the same text converted into a std::u16string (in the class-model
// benchmarks' program).
#include <benchmark/benchmark.h>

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
