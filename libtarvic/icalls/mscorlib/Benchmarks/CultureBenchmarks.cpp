// Ordinal comparison of two equal 100-unit strings, the runtime's against the
// standard library's, in one run: both read every unit.
#include <benchmark/benchmark.h>

#include <string>

#include "icalls/mscorlib/System.Globalization/CultureData.h"

namespace
{
using tarvic::icalls::mscorlib::System::Globalization::CultureData;
using tarvic::icalls::mscorlib::System::Globalization::kCompareOrdinal;

// The alphabet repeated: unit 25 is 'z', unit 26 is 'a' again and the last, unit 99, is 'v' (99 %
// 26 = 21).
std::u16string HundredUnits()
{
    std::u16string text;
    for (int i = 0; i < 100; ++i)
        text.push_back(char16_t(u'a' + i % 26));
    return text;
}

void OrdinalCompare(benchmark::State& state)
{
    // Two separate buffers, so that equal addresses cannot cut the comparison short.
    const std::u16string a = HundredUnits();
    const std::u16string b = HundredUnits();
    for (auto _ : state)
    {
        const char16_t* left = a.data();
        const char16_t* right = b.data();
        // Hides the pointers from the compiler, which could otherwise use what it knows of the
        // unchanging text to move the comparison out of the loop.
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
        benchmark::DoNotOptimize(CultureData::Compare(left, int32_t(a.size()), right, int32_t(b.size()), kCompareOrdinal));
    }
}
BENCHMARK(OrdinalCompare);

void U16StringCompare(benchmark::State& state)
{
    const std::u16string a = HundredUnits();
    const std::u16string b = HundredUnits();
    for (auto _ : state)
    {
        // Goes through pointers for the same reason as in OrdinalCompare, so both loops carry the
        // same overhead.
        const std::u16string* left = &a;
        const std::u16string* right = &b;
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
        benchmark::DoNotOptimize(left->compare(*right));
    }
}
BENCHMARK(U16StringCompare);
} // namespace

BENCHMARK_MAIN();
