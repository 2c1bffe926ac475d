// The converting read of script fields fed a hostile stored type tree and
// hostile bytes, both from the input: the first byte picks the subject
// (ScriptFieldFuzzSupport.h), then the tree's compact form and the object.

#include <cstdint>

#include "Runtime/Mono/Fuzz/ScriptFieldFuzzSupport.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(ScriptFieldConvertingReadFuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ReadScriptFieldConvertingFuzzInput(static_cast<ScriptFieldFuzzSubject>(data[0] % kScriptFieldFuzzSubjectCount), data + 1, size - 1);
    return 0;
}

KORVA_FUZZ_CLEANUP(ScriptFieldConvertingReadFuzzer)()
{
    StopScriptFieldFuzzing();
}
