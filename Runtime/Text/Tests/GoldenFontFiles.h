#pragma once

// What the text goldens record of the fonts their glyphs came from.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Runtime/Text/FontFaces.h"

namespace font_testing
{
// FNV-1a of a file's bytes, as hexadecimal.
inline std::string FileChecksum(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    uint64_t hash = 1469598103934665603ull;
    for (std::istreambuf_iterator<char> it(file), end; it != end; ++it)
        hash = (hash ^ static_cast<unsigned char>(*it)) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
// Notes the file behind a face family: DejaVu Sans is the built-in font's own
// data (builtinFile), the others are system files.
inline void NoteFontFile(const std::string& family, const char* builtinFile, std::map<std::string, std::string>& files)
{
    TextRendering::FontName path;
    int32_t index = 0;
    if (family == "DejaVu Sans")
        files[family] = builtinFile;
    else if (TextRendering::FindSystemFontLocation(TextRendering::FontFaceKey{family.c_str(), 0}, path, index))
        files[family] = path.c_str();
}
} // namespace font_testing
