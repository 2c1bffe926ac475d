// korva-roughnesstablegen OUTPUT: writes the specular table's stored bytes in
// R16 and Alpha8 as a C++ source of two arrays, for the runtime to copy.
#include <cstdio>
#include <vector>

#include "Runtime/Textures/RoughnessTable.h"

namespace
{
bool WriteArray(std::FILE* out, const char* name, int32_t format, size_t size)
{
    std::vector<uint8_t> bytes(size);
    MakeSpecularTableBytes(format, bytes.data());
    if (std::fprintf(out, "const uint8_t %s[%zu] = {", name, size) < 0)
        return false;
    for (size_t at = 0; at < size; ++at)
    {
        if (std::fprintf(out, "%s%u,", at % 24 == 0 ? "\n    " : "", static_cast<unsigned>(bytes[at])) < 0)
            return false;
    }
    return std::fprintf(out, "\n};\n") >= 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: korva-roughnesstablegen OUTPUT\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr)
    {
        std::fprintf(stderr, "korva-roughnesstablegen: cannot write %s\n", argv[1]);
        return 1;
    }
    constexpr size_t kPixels = static_cast<size_t>(kSpecularTableWidth) * kSpecularTableHeight;
    const bool written = std::fprintf(out, "// Written by korva-roughnesstablegen; do not edit.\n"
                                           "#include \"Runtime/Textures/RoughnessTable.h\"\n\n") >= 0 &&
                         WriteArray(out, "kSpecularTableR16Bytes", kTexFormatR16, kPixels * 2) &&
                         WriteArray(out, "kSpecularTableAlpha8Bytes", kTexFormatAlpha8, kPixels);
    if (std::fclose(out) != 0 || !written)
    {
        std::fprintf(stderr, "korva-roughnesstablegen: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
