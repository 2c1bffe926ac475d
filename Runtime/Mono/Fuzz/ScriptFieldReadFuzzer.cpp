// The stream read of script fields fed hostile bytes: a class of every field
// kind, a GUIStyle through the GUI module, an array of elements of no bytes
// and an animation curve. The first byte picks the subject
// (ScriptFieldFuzzSupport.h); the read fills a new object of its class.

#include <cstdint>

#include "Runtime/Mono/Fuzz/ScriptFieldFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ReadScriptFieldFuzzInput(static_cast<ScriptFieldFuzzSubject>(data[0] % kScriptFieldFuzzSubjectCount), data + 1, size - 1);
    return 0;
}

extern "C" void KorvaFuzzCleanup()
{
    StopScriptFieldFuzzing();
}
