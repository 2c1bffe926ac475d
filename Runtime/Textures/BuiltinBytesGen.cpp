// korva-builtinbytesgen OUTPUT: writes the stored bytes of the built-ins that
// depend on nothing at run time (the specular table in R16 and Alpha8, the
// random rotation with its generator's end state, the halo, the attenuation in
// R16 and Alpha8) as a C++ source of arrays, for the runtime to copy.
#include <cstdio>
#include <vector>

#include "Runtime/Textures/BuiltinPixelBytes.h"
#include "Runtime/Textures/RoughnessTable.h"

namespace
{
template <class T> bool WriteArray(std::FILE* out, const char* type, const char* name, const std::vector<T>& values)
{
    if (std::fprintf(out, "const %s %s[%zu] = {", type, name, values.size()) < 0)
        return false;
    for (size_t at = 0; at < values.size(); ++at)
    {
        if (std::fprintf(out, "%s%lluu,", at % 16 == 0 ? "\n    " : "", static_cast<unsigned long long>(values[at])) < 0)
            return false;
    }
    return std::fprintf(out, "\n};\n") >= 0;
}

std::vector<uint8_t> TableBytes(int32_t format, size_t size)
{
    std::vector<uint8_t> bytes(size);
    MakeSpecularTableBytes(format, bytes.data());
    return bytes;
}

std::vector<uint8_t> AttenuationBytes(int32_t format)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(kAttenuationWidth) * (format == kTexFormatR16 ? 2 : 1));
    MakeAttenuationBytes(format, bytes.data());
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: korva-builtinbytesgen OUTPUT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
    {
        std::fprintf(stderr, "korva-builtinbytesgen: cannot write %s\n", argv[1]);
        return 1;
    }
    constexpr size_t kPixels = static_cast<size_t>(kSpecularTableWidth) * kSpecularTableHeight;
    std::vector<uint32_t> state = {0u, 1u, 0x6C078966u, 0x714ACB3Fu};
    std::vector<uint8_t> rotation(static_cast<size_t>(kRandomRotationSide) * kRandomRotationSide * 4);
    MakeRandomRotationBytes(state.data(), rotation.data());
    std::vector<uint8_t> halo(static_cast<size_t>(kHaloSide) * kHaloSide);
    MakeHaloBytes(halo.data());
    const bool written = std::fprintf(out, "// Written by korva-builtinbytesgen; do not edit.\n"
                                           "#include \"Runtime/Textures/BuiltinPixelBytes.h\"\n"
                                           "#include \"Runtime/Textures/RoughnessTable.h\"\n\n") >= 0 &&
                         WriteArray(out, "uint8_t", "kSpecularTableR16Bytes", TableBytes(kTexFormatR16, kPixels * 2)) &&
                         WriteArray(out, "uint8_t", "kSpecularTableAlpha8Bytes", TableBytes(kTexFormatAlpha8, kPixels)) &&
                         WriteArray(out, "uint8_t", "kRandomRotationBytes", rotation) &&
                         WriteArray(out, "uint32_t", "kRandomRotationEndState", state) && WriteArray(out, "uint8_t", "kHaloBytes", halo) &&
                         WriteArray(out, "uint8_t", "kAttenuationR16Bytes", AttenuationBytes(kTexFormatR16)) &&
                         WriteArray(out, "uint8_t", "kAttenuationAlpha8Bytes", AttenuationBytes(kTexFormatAlpha8));
    if (std::fclose(out) != 0 || !written)
    {
        std::fprintf(stderr, "korva-builtinbytesgen: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
