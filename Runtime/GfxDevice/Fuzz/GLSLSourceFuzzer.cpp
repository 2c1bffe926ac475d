// Shader text through the GLSL source helpers, read by its length: the first
// byte picks the stage name and an array size, the rest is the source. The
// bodies and the remainder are disjoint pieces of the source, so neither (nor
// both together) is ever longer than it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Runtime/GfxDevice/GLSLSource.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(GLSLSourceFuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const std::string_view kStageNames[] = {"VERTEX", "FRAGMENT", "GEOMETRY", "HULL", "DOMAIN"};
    const std::string_view name = kStageNames[data[0] % 5];
    const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);

    EngineString remainder;
    const EngineString body = WrapGLSLInIfdef(name, source, &remainder);
    KORVA_FUZZ_CHECK(body.size() <= source.size(), "the bodies are not longer than the source");
    KORVA_FUZZ_CHECK(remainder.size() <= source.size(), "the remainder is not longer than the source");
    KORVA_FUZZ_CHECK(body.size() + remainder.size() <= source.size(), "bodies and remainder do not overlap");
    KORVA_FUZZ_CHECK(WrapGLSLInIfdef(name, source, nullptr) == body, "the remainder does not change the bodies");

    bool indexZero = false;
    const bool array = IsArrayParameterName(source.data(), source.size(), data[0] >> 5, &indexZero);
    KORVA_FUZZ_CHECK(!indexZero || array, "a [0] name is an array");
    KORVA_FUZZ_CHECK(ToUpper(source).size() == source.size(), "upper-casing keeps the length");
    return 0;
}
