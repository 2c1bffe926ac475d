// Bytes as a material keyword text: parsed into a set, built back into text
// and parsed again, the set must come back unchanged. Each input starts from
// fresh tables, so the 256-keyword limit is reached only within one input.

#include <cstddef>
#include <cstdint>

#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(KeywordStringFuzzer)(const uint8_t* data, size_t size)
{
    InitializeQuenlar();
    const EngineString text(reinterpret_cast<const char*>(data), size);
    ShaderKeywordSet parsed;
    ParseKeywordString(text, parsed);
    EngineString built;
    BuildKeywordString(parsed, built);
    KORVA_FUZZ_CHECK(built.size() <= text.size(), "the built text is no longer than the words it came from");
    ShaderKeywordSet again;
    ParseKeywordString(built, again);
    KORVA_FUZZ_CHECK(again == parsed, "the built text parses to the same set");
    EngineString rebuilt;
    BuildKeywordString(again, rebuilt);
    KORVA_FUZZ_CHECK(rebuilt == built, "building is stable");
    CleanupQuenlar();
    return 0;
}
