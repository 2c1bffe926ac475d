// JSON text into the reader, copying and in place: every member of the fuzz
// record and every array kind is read, the record is written back and printed
// both ways, and what our writer printed parses and reads back to the same text.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "Runtime/JSON/Fuzz/JsonFuzzRecord.h"
#include "Runtime/JSON/Fuzz/JsonWrittenTexts.h"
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

// A text of its length read into a fresh record, written back compact.
std::string ReadAndWrite(char* text, size_t length, bool inPlace, uint32_t flags)
{
    JsonReadTransfer reader(text, length, flags, MemLabel::TempAlloc, inPlace);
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
    // An exact-size block without a terminator: the sanitizer sees a read past
    // the text's end.
    std::unique_ptr<char[]> text(new char[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(text.get(), data, size);
    const uint32_t flags = size > 0 && (data[0] & 1) != 0 ? uint32_t(kJsonTransferSkipFlagged) : 0u;
    const std::string copied = ReadAndWrite(text.get(), size, false, flags);
    const std::string inPlace = ReadAndWrite(text.get(), size, true, flags);
    KORVA_FUZZ_CHECK(copied == inPlace, "both parses read the same");

    // Our own text parses, and reading it back changes nothing: every number
    // comes back with its bits from the first write on.
    std::unique_ptr<char[]> written(new char[copied.size() + 1]);
    std::memcpy(written.get(), copied.data(), copied.size());
    const std::string again = ReadAndWrite(written.get(), copied.size(), false, flags);
    KORVA_FUZZ_CHECK(JsonWrittenTextsAgree(copied, again), "a written record reads back to the same text");
    return 0;
}
