// The fuzz entry of the Unicode data reader: any text is read or refused
// without a fault, and what is read builds tables and reads back the same
// from the lines the writer makes of it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/CharTableGen/CharTables.h"
#include "tools/CharTableGen/UnicodeData.h"
#include "tools/FuzzSupport/FuzzEntry.h"

using namespace korva::chartablegen;

KORVA_FUZZ_ENTRY(UnicodeDataFuzzer)(const uint8_t* data, size_t size)
{
    std::vector<UnicodeRecord> records;
    std::string error;
    if (!ParseUnicodeData(std::string_view(reinterpret_cast<const char*>(data), size), records, error))
        return 0;
    CharTables tables;
    (void)BuildCharTables(records, tables, error);
    std::string text;
    for (const UnicodeRecord& record : records)
        text += FormatUnicodeDataLine(record);
    std::vector<UnicodeRecord> again;
    if (!ParseUnicodeData(text, again, error) || again.size() != records.size())
        std::abort();
    for (size_t i = 0; i < records.size(); ++i)
        if (again[i].code != records[i].code || again[i].category != records[i].category || again[i].numeric != records[i].numeric ||
            again[i].upper != records[i].upper || again[i].lower != records[i].lower)
            std::abort();
    return 0;
}
