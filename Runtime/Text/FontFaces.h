#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Strings/EngineString.h"

// FreeType's face handle, kept out of the headers.
struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace TextRendering
{
class Font;
struct FontContent;

using FontName = LabelledEngineString<MemLabel::Font>;
using FontNameList = std::vector<FontName, stl_allocator<FontName, MemLabel::Font>>;
using FallbackFontList = std::vector<PPtr<Font>, stl_allocator<PPtr<Font>, MemLabel::Font>>;

// A family name with style bits (1 bold, 2 italic), ordered by the name's bytes
// and then by style.
struct FontFaceKey
{
    FontName name;
    int32_t style = 0;

    friend bool operator<(const FontFaceKey& a, const FontFaceKey& b)
    {
        const int order = a.name.compare(b.name);
        return order != 0 ? order < 0 : a.style < b.style;
    }
};

// The faces one font opened: its embedded file's and the system faces it
// loaded. A null face is a file that failed to open and stays remembered.
// Entries are never forgotten; the faces close with the font.
using FontFaceMap =
    std::map<FontFaceKey, FT_FaceRec_*, std::less<FontFaceKey>, stl_allocator<std::pair<const FontFaceKey, FT_FaceRec_*>, MemLabel::Font>>;

// Static initialisation and clean-up of the Font class: the FreeType library
// over the Font label, the field rename of older characters, and the
// process-wide system font tables, fallback names and conversion bitmap.
void InitFreeTypeLibrary();
void ShutdownFontSystem();
// The library, null before InitFreeTypeLibrary or when it failed.
FT_LibraryRec_* GetFreeTypeLibrary();

// Closes every face of the map.
void CloseFontFaces(FontFaceMap& faces);

// Ascent and line spacing at the pixel size from the first name that gives a
// face; false when none does.
bool GetAscentAndLineSpacing(FontFaceMap& faces, const FontNameList& names, int32_t pixelSize, const FallbackFontList& fallbacks,
                             float& ascent, float& lineSpacing);
FT_FaceRec_* GetFontFace(FontFaceMap& faces, const FontFaceKey& key, const FallbackFontList& fallbacks);
FT_FaceRec_* GetFontFaceForCharacter(FontFaceMap& faces, const FontFaceKey& key, const FallbackFontList& fallbacks, uint32_t ch);
FT_FaceRec_* FindFaceForCharacter(FontFaceMap& faces, const FontNameList& names, const FallbackFontList& fallbacks, int32_t style,
                                  uint32_t ch);
FT_FaceRec_* LoadSystemFontFace(FontFaceMap& faces, const FontFaceKey& key);

// FindFaceForCharacter over a batch of characters: each key of the names is
// asked for its face once, in order and no further than a character needs,
// and the fallback fonts are resolved once, so that a font listing thousands
// of names costs its faces per character, not its names. Faces found stay as
// found: a search lives no longer than one pass over characters in which no
// font is destroyed.
class FaceSearch
{
public:
    FaceSearch(FontFaceMap& faces, const FontNameList& names, const FallbackFontList& fallbacks);
    // The first face with the character; its glyph index, when asked for.
    FT_FaceRec_* Find(int32_t style, uint32_t ch, uint32_t* glyph = nullptr);

private:
    // How far a style's keys were asked, and the distinct faces they gave in order.
    struct Walk
    {
        size_t next = 0;
        std::vector<FT_FaceRec_*> faces;
    };
    bool KeyAt(size_t index, int32_t style, FontFaceKey& key) const;

    FontFaceMap& m_Faces;
    const FontNameList& m_Names;
    const FontNameList& m_FixedNames;
    std::vector<FontFaceMap*> m_FallbackMaps;
    std::map<int32_t, Walk> m_Walks;
};
// The fixed fallback families, then the shell's system list, then "LastResort".
const FontNameList& GetFallbackFontNames();

// Where the system table says a key's file lies; an empty path is a family
// known to be missing. For tests and probes: false when the key was never
// looked up.
bool FindSystemFontLocation(const FontFaceKey& key, FontName& path, int32_t& faceIndex);
// Forgets every family the system table learned, so that later lookups ask
// the system again; open faces stay open. For tests and fuzz entries, whose
// inputs name any number of families.
void ForgetSystemFontLookups();

// FreeType load flags of a rendering mode (0..3); others log
// "Unknown font rendering mode." and load without hinting.
int32_t GetFreeTypeLoadFlags(int32_t renderingMode);

// Rasterises one character at size × scale pixels into an 8-bit coverage
// bitmap with rows of pitch bytes, top row first. The bitmap belongs to
// FreeType or to the shared conversion bitmap and lasts until the next call.
// Null for an empty glyph (outputs set) or when no face has the character
// (outputs untouched).
// A search of the content's own names, when given, serves its face lookups.
const uint8_t* RenderGlyph(FontContent& content, int32_t& width, int32_t& rows, int32_t& pitch, Rectf& vert, float& advance, uint32_t ch,
                           int32_t size, float scale, int32_t style, FaceSearch* search = nullptr);
} // namespace TextRendering
