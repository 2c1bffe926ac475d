// The stream read of script fields fed hostile bytes: a class of every field
// kind, a GUIStyle through the GUI module, an array of elements of no bytes
// and an animation curve. The first byte picks the subject
// (ScriptFieldFuzzSupport.h) and, with its top bit, the swapped read; the
// read fills a new object of its class.

#include <cstdint>

#include "Runtime/Mono/Fuzz/ScriptFieldFuzzSupport.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(ScriptFieldReadFuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto subject = static_cast<ScriptFieldFuzzSubject>((data[0] & ~kScriptFieldFuzzSwapped) % kScriptFieldFuzzSubjectCount);
    ReadScriptFieldFuzzInput(subject, data + 1, size - 1, (data[0] & kScriptFieldFuzzSwapped) != 0);
    return 0;
}

KORVA_FUZZ_CLEANUP(ScriptFieldReadFuzzer)()
{
    StopScriptFieldFuzzing();
}
