// The fuzz entry of the culture name lookups over process locale text: any
// text is looked up without a fault, a name search agrees with a walk of the
// whole index, and a locale finds only specific cultures.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "icalls/mscorlib/System.Globalization/CultureData.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

using namespace tarvic::icalls::mscorlib::System::Globalization;

KORVA_FUZZ_ENTRY(CultureNameFuzzer)(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const CultureRecord* walked = nullptr;
    for (const CultureNameEntry& entry : kCultureNames)
        if (text == CultureString(entry.name))
            walked = &kCultureRecords[entry.record];
    KORVA_FUZZ_CHECK(CultureData::FindByName(text) == walked, "the name search and the index walk differ");

    const std::string name = CultureData::NormaliseLocaleName(text);
    for (char c : name)
        KORVA_FUZZ_CHECK(!(c >= 'A' && c <= 'Z'), "a normalised name keeps an upper-case letter");
    const CultureRecord* record = CultureData::FindForLocale(text);
    if (record != nullptr)
        KORVA_FUZZ_CHECK(record->specificId == record->id, "a locale found a neutral culture");
    return 0;
}
