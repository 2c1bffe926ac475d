#pragma once

// What the text goldens record of the fonts their glyphs came from.

#include <map>
#include <string>

#include "Runtime/Text/FontFaces.h"
#include "tools/TestSupport/FileChecksum.h"

namespace font_testing
{
using ::FileChecksum;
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
