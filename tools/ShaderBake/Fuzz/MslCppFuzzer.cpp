// Any bytes as an MSL text through msl-cpp's writer: it gives C++ ending in
// its registration function, or refuses with "<path>:<line>: " and a reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/ShaderBake/MslCpp.h"

KORVA_FUZZ_ENTRY(MslCppFuzzer)(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::string code, error;
    if (!WriteMslCpp({{source, "fuzz.metal"}}, "fuzz", code, error))
    {
        KORVA_FUZZ_CHECK(error.rfind("fuzz.metal:", 0) == 0 && error.size() > 12, "a refusal names the file, its line and why");
        return 0;
    }
    KORVA_FUZZ_CHECK(code.find("void KorvaRegisterMsl_fuzz()\n{\n") != std::string::npos, "the output registers its entries");
    return 0;
}
