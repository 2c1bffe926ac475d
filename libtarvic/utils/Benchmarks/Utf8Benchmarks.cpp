// UTF-8 to UTF-16 of 1 KiB of mixed text (ASCII, Latin, Cyrillic, CJK, emoji)
// by the runtime's validating conversion and by ICU's u_strFromUTF8.
#include <benchmark/benchmark.h>

#include <unicode/ustring.h>

#include <string>
#include <vector>

#include "utils/StringUtils.h"

namespace
{
std::string MixedText()
{
    const std::string pieces[] = {"The quick brown fox ",
                                  "K\xC3\xB6rva \xC3\xA9t\xC3\xA9 ",
                                  "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",
                                  "\xE6\xBC\xA2\xE5\xAD\x97 ",
                                  "\xF0\x9F\x98\x80 ",
                                  "level 42, score 1000; "};
    std::string text;
    for (size_t i = 0; text.size() < 1024; ++i)
        text += pieces[i % 6];
    // Cut back to a whole character at or below 1 KiB.
    while (text.size() > 1024 || (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80 ||
           static_cast<unsigned char>(text.back()) >= 0xC0)
        text.pop_back();
    return text;
}

void RuntimeUtf8ToUtf16(benchmark::State& state)
{
    const std::string text = MixedText();
    for (auto _ : state)
    {
        tarvic::utils::Utf16String units = tarvic::utils::StringUtils::Utf8ToUtf16(text.data(), text.size());
        benchmark::DoNotOptimize(units.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(RuntimeUtf8ToUtf16);

void IcuStrFromUtf8(benchmark::State& state)
{
    const std::string text = MixedText();
    for (auto _ : state)
    {
        // A result string as the runtime's conversion returns one.
        std::u16string units(text.size(), u'\0');
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()), &length, text.data(),
                      static_cast<int32_t>(text.size()), &status);
        units.resize(U_SUCCESS(status) ? static_cast<size_t>(length) : 0);
        benchmark::DoNotOptimize(units.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(IcuStrFromUtf8);
} // namespace

BENCHMARK_MAIN();
