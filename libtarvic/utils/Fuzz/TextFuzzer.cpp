// The fuzz entry of the runtime's text readers: UTF-8 and UTF-16 conversion,
// the case-insensitive comparison, wildcard matching, decimal digit strings and
// the double parser. The entry checks the round trip of every valid UTF-8
// input and that a text equals itself, and aborts when either fails.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "icalls/mscorlib/System/Decimal.h"
#include "icalls/mscorlib/System/Double.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "utils/PathUtils.h"
#include "utils/StringUtils.h"

using tarvic::utils::StringUtils;

KORVA_FUZZ_ENTRY(TarvicTextFuzzer)(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const tarvic::utils::Utf16String units = StringUtils::Utf8ToUtf16(bytes, size);
    if (!units.empty() && StringUtils::Utf16ToUtf8(units) != std::string(bytes, size))
        std::abort();

    std::vector<char16_t> raw(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2)
        raw[i / 2] = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    StringUtils::Utf16ToUtf8(raw.data(), static_cast<int32_t>(size / 2));
    StringUtils::Utf16ToUtf8(tarvic::utils::Utf16String(raw.data(), size / 2));

    const std::string text(bytes, size);
    const std::string terminated = text.c_str();
    if (!StringUtils::CaseInsensitiveEquals(terminated.c_str(), terminated.c_str()))
        std::abort();
    const std::string firstHalf = text.substr(0, size / 2);
    const std::string secondHalf = text.substr(size / 2);
    StringUtils::CaseInsensitiveEquals(std::string(firstHalf.c_str()).c_str(), std::string(secondHalf.c_str()).c_str());
    tarvic::utils::MatchWildcard(firstHalf, tarvic::utils::CollapseWildcards(secondHalf));
    tarvic::utils::MatchWildcard(secondHalf, firstHalf);

    tarvic::icalls::mscorlib::System::DecimalValue value{};
    tarvic::icalls::mscorlib::System::Decimal::StringToDecimal(&value, raw.data(), static_cast<int32_t>(size / 2),
                                                               size > 0 ? static_cast<int32_t>(data[0] % 40) - 4 : 0,
                                                               static_cast<int32_t>(size & 1));
    double parsed = 0;
    tarvic::icalls::mscorlib::System::Double::ParseImpl(terminated.c_str(), &parsed);
    return 0;
}
