// JSON text into the reader, copying and in place: every member of the fuzz
// record and every array kind is read, the record is written back and printed
// both ways, and what our writer printed parses and reads back to the same text.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/JSON/Fuzz/JsonFuzzRecord.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// The callers of the reader cap the text they hand it.
constexpr size_t kJsonFuzzMaxText = 1 << 20;

void StartJsonFuzzOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    SilenceEngineConsole();
}

// A text read into a fresh record, written back compact.
std::string ReadAndWrite(char* text, bool inPlace, uint32_t flags)
{
    JsonReadTransfer reader(text, flags, MemLabel::TempAlloc, inPlace);
    JsonFuzzRecord record;
    record.Transfer(reader);
    KORVA_FUZZ_CHECK(reader.GetCurrentNode() == &reader.GetRoot(), "reads restore the current node");
    // The plain lookups and the cursor.
    if (JsonNode* list = reader.GetMember("ai32"))
    {
        while (reader.FindMember(list, "any") != nullptr)
        {
        }
    }
    (void)reader.GetSerializedVersion();
    (void)WriteJsonFuzzRecord(record, true);
    return WriteJsonFuzzRecord(record, false);
}
} // namespace

KORVA_FUZZ_ENTRY(JsonReadFuzzer)(const uint8_t* data, size_t size)
{
    StartJsonFuzzOnce();
    if (size > kJsonFuzzMaxText)
        return 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const uint32_t flags = size > 0 && (data[0] & 1) != 0 ? uint32_t(kJsonTransferSkipFlagged) : 0u;
    const std::string copied = ReadAndWrite(text.data(), false, flags);
    const std::string inPlace = ReadAndWrite(text.data(), true, flags);
    KORVA_FUZZ_CHECK(copied == inPlace, "both parses read the same");

    // Our own text parses, and reading it back changes nothing more.
    std::vector<char> written(copied.begin(), copied.end());
    written.push_back('\0');
    const std::string again = ReadAndWrite(written.data(), false, flags);
    KORVA_FUZZ_CHECK(again == copied, "a written record reads back to the same text");
    return 0;
}
