// Outside JSON text through the JSON read of script fields: the first byte
// picks the subject (JsonScriptFieldsFuzzSupport.h), the text is read into a
// new object of it and written; from the second write on the text settles.

#include <cstdint>

#include "Runtime/Mono/Fuzz/JsonScriptFieldsFuzzSupport.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(JsonScriptFieldsFuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    RunJsonScriptFieldsFuzzInput(static_cast<JsonScriptFieldsFuzzSubject>(data[0] % kJsonScriptFieldsFuzzSubjectCount), data + 1, size - 1);
    return 0;
}

KORVA_FUZZ_CLEANUP(JsonScriptFieldsFuzzer)()
{
    StopJsonScriptFieldsFuzzing();
}
