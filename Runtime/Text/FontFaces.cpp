/*
 * Finds the FreeType face that can draw a character in a given style and renders single glyphs to
 * 8-bit bitmaps. A key of name and style is looked up in the font's own face map, then in those of
 * its live fallback fonts, then in the system, where CoreText names a file whose faces are scanned
 * into a shared table. FaceSearch runs through such keys for a list of names, and RenderGlyph
 * takes the face it finds. InitFreeTypeLibrary comes first, and ShutdownFontSystem undoes it in an
 * order that matters. The library, the kept blocks, the tables and the conversion bitmap are
 * unlocked statics, so calls must not overlap.
 */
#include "Runtime/Text/FontFaces.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include "Platform/CoreText/CoreText.h"
#include "Runtime/Allocator/HeapPoison.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Text/Font.h"

namespace TextRendering
{
namespace
{
// Where a system face lies. An empty path is an answer too: the lookup was made and gave no font,
// so it need not be made again.
struct SystemFontLocation
{
    FontName path;
    int32_t faceIndex = 0;
};
using SystemFontTable = std::map<FontFaceKey, SystemFontLocation, std::less<FontFaceKey>,
                                 stl_allocator<std::pair<const FontFaceKey, SystemFontLocation>, MemLabel::Font>>;
using ScannedFontFiles = std::set<FontName, std::less<FontName>, stl_allocator<FontName, MemLabel::Font>>;

// Null before initialisation, after a failed one and after shutdown; face loading and rendering
// test it and then yield nothing.
FT_Library s_FreeTypeLibrary = nullptr;
// The library's copy of the memory record, freed after the library.
FT_Memory s_FreeTypeMemoryCopy = nullptr;
// Set even when FreeType failed to start; DoneFreeTypeLibrary ignores the null library that is
// left in that case.
bool s_FreeTypeCreated = false;
// Receives each glyph that is not 8-bit gray already, so a conversion overwrites the previous one.
// Its buffer belongs to the library and has to go before it.
FT_Bitmap s_ConversionBitmap;
bool s_ConversionBitmapReady = false;
// Created by the first LoadSystemFontFace, together with s_ScannedFiles.
SystemFontTable* s_SystemFonts = nullptr;
// Paths whose faces are already entered, so that several keys leading to one file open it for
// scanning once.
ScannedFontFiles* s_ScannedFiles = nullptr;
FontNameList* s_FallbackNames = nullptr;

// FreeType frees and allocates a glyph's bitmap for every glyph it renders.
// Its blocks up to kLargestKeptBlock are made in power-of-two sizes, and a
// few freed ones of each size are kept for the next request of that size, so
// that most of them skip the shared allocator and its lock. Kept blocks stay
// allocated under the label Font until the library is done. Each block starts
// with a header holding its size; under the address sanitizer the bytes past
// a request and a kept block's bytes are poisoned.
constexpr size_t kBlockHeader = 16;
constexpr size_t kSmallestKeptBlock = 64;
constexpr size_t kLargestKeptBlock = 16 * 1024;
constexpr size_t kKeptBlockSizes = 9; // 64 to 16384
// Bounds what stays allocated: the nine sizes add up to 32704 bytes, so at most 130816 bytes are
// kept, headers aside.
constexpr size_t kKeptBlocksPerSize = 4;
// A stack for one size: the first count entries are valid, and the block freed last is handed out
// first.
struct KeptBlocks
{
    void* blocks[kKeptBlocksPerSize];
    size_t count;
};
KeptBlocks s_KeptBlocks[kKeptBlockSizes] = {};

// The capacity must be a power of two from 64 to 16384: 64 gives 0, 1024 gives 4 (1024 / 64 = 16),
// 16384 gives 8, the last index.
size_t KeptSizeClass(size_t capacity)
{
    return static_cast<size_t>(std::countr_zero(capacity / kSmallestKeptBlock));
}

// Takes the address FreeType holds, 16 bytes past the start of the allocation. The header itself
// is not poisoned, so it can be read for a kept block as well.
size_t& BlockCapacity(void* block)
{
    return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kBlockHeader);
}

// The whole capacity is unpoisoned before it goes back, because the tail past a request, or all of
// a kept block, may still be poisoned, and the shared allocator will hand these bytes to others.
void ReleaseBlock(void* block, size_t capacity)
{
    HeapPoison::Unpoison(block, capacity);
    FreeWithLabel(static_cast<char*>(block) - kBlockHeader, MemLabel::Font);
}

// A request of 100 bytes takes a block of 128 from class 1; one of 20000 is allocated at just that
// size and goes straight back to the shared allocator when freed.
void* FontFreeTypeAlloc(FT_Memory, long size)
{
    const size_t request = static_cast<size_t>(size);
    size_t capacity = request;
    if (request <= kLargestKeptBlock)
    {
        capacity = std::bit_ceil(std::max(request, kSmallestKeptBlock));
        KeptBlocks& kept = s_KeptBlocks[KeptSizeClass(capacity)];
        if (kept.count > 0)
        {
            void* block = kept.blocks[--kept.count];
            // The bytes from the request to the capacity stay poisoned from the time the block was
            // freed.
            HeapPoison::Unpoison(block, request);
            return block;
        }
    }
    char* start = static_cast<char*>(MallocWithLabel(capacity + kBlockHeader, 16, MemLabel::Font));
    if (start == nullptr)
        return nullptr;
    void* block = start + kBlockHeader;
    BlockCapacity(block) = capacity;
    HeapPoison::Poison(start + kBlockHeader + request, capacity - request);
    return block;
}

void FontFreeTypeFree(FT_Memory, void* block)
{
    if (block == nullptr)
        return;
    // FreeType passes no size when it frees, so the header is the one place to learn it.
    const size_t capacity = BlockCapacity(block);
    // Every block up to the largest kept size was made in a power-of-two size.
    if (capacity <= kLargestKeptBlock)
    {
        KeptBlocks& kept = s_KeptBlocks[KeptSizeClass(capacity)];
        if (kept.count < kKeptBlocksPerSize)
        {
            HeapPoison::Poison(block, capacity);
            kept.blocks[kept.count++] = block;
            return;
        }
    }
    ReleaseBlock(block, capacity);
}

// Stays in place while the capacity suffices: a block of 100 bytes with capacity 128 can become
// 120 where it is, while 200 moves it to a block of 256. Shrinking keeps the block and its
// capacity.
void* FontFreeTypeRealloc(FT_Memory memory, long currentSize, long newSize, void* block)
{
    if (block == nullptr)
        return FontFreeTypeAlloc(memory, newSize);
    const size_t capacity = BlockCapacity(block);
    const size_t request = static_cast<size_t>(newSize);
    if (request <= capacity)
    {
        // Unpoison before poisoning the new tail: when growing in place, the bytes between the old
        // and the new size are still poisoned.
        HeapPoison::Unpoison(block, request);
        HeapPoison::Poison(static_cast<char*>(block) + request, capacity - request);
        return block;
    }
    void* grown = FontFreeTypeAlloc(memory, newSize);
    // As with realloc, the old block stays valid and with the caller when there is no memory.
    if (grown == nullptr)
        return nullptr;
    // Copies by the caller's old size and not by the capacity, whose last bytes may be poisoned.
    std::memcpy(grown, block, std::min(static_cast<size_t>(currentSize), request));
    FontFreeTypeFree(memory, block);
    return grown;
}

// After the library is done, nothing uses the kept blocks.
void ReleaseKeptFreeTypeBlocks()
{
    for (KeptBlocks& kept : s_KeptBlocks)
    {
        while (kept.count > 0)
        {
            void* block = kept.blocks[--kept.count];
            ReleaseBlock(block, BlockCapacity(block));
        }
    }
}

// The first field is FreeType's user pointer, null here since the functions work on this file's
// statics.
FT_MemoryRec_ s_FontFreeTypeMemory = {nullptr, FontFreeTypeAlloc, FontFreeTypeFree, FontFreeTypeRealloc};

// Bold is 1 and italic 2, so bold italic is 3. FreeType's own flags have these two bits the other
// way round and can't be used as a style directly.
int32_t FaceStyle(const FT_Face face)
{
    return ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0 ? 2 : 0) | ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 1 : 0);
}

// Both go together. If the set of scanned files outlived the table, those files would be skipped
// later and their faces would be absent from the new table.
void DestroySystemFontTables()
{
    KORVA_DELETE(s_SystemFonts, MemLabel::Font);
    KORVA_DELETE(s_ScannedFiles, MemLabel::Font);
    s_SystemFonts = nullptr;
    s_ScannedFiles = nullptr;
}

// emplace leaves an existing entry alone, so the first file that offers a name and style wins. The
// table must exist.
void AddSystemFontEntry(const FontFaceKey& key, const FontName& path, int32_t faceIndex)
{
    s_SystemFonts->emplace(key, SystemFontLocation{path, faceIndex});
}

// Opens the face to read its names and flags; false when it has no family.
bool ProbeFontFace(const FontName& path, int32_t index, FT_Long& faceCount, FontFaceKey& key, bool& scalable)
{
    FT_Face face = nullptr;
    if (FT_New_Face(s_FreeTypeLibrary, path.c_str(), index, &face) != 0)
        return false;
    faceCount = face->num_faces;
    const bool named = face->family_name != nullptr;
    if (named)
    {
        // Copied while the face is open; FT_Done_Face frees the name.
        key.name = face->family_name;
        key.style = FaceStyle(face);
        scalable = (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
    }
    FT_Done_Face(face);
    return named;
}

// Enters every scalable face of the file; an existing key keeps its entry.
void ScanFontFile(const FontName& path)
{
    // A starting count of 1 lets the first probe run, which then sets the real number of faces. If
    // the file can't be opened, the count stays 1 and the loop ends.
    FT_Long faceCount = 1;
    for (FT_Long i = 0; i < faceCount; ++i)
    {
        FontFaceKey key;
        bool scalable = false;
        if (ProbeFontFace(path, static_cast<int32_t>(i), faceCount, key, scalable) && scalable)
            AddSystemFontEntry(key, path, static_cast<int32_t>(i));
    }
}

// Overwrites whatever the key had with an empty path. The reference points into the table and ends
// with it.
const SystemFontLocation& MarkSystemFontMissing(const FontFaceKey& key)
{
    SystemFontLocation& location = (*s_SystemFonts)[key];
    location = SystemFontLocation();
    return location;
}

// For when CoreText answers with another family than the one asked for. The requested key gets the
// location of the served face, so that the next lookup ends in the table; if the scan did not
// yield the served face, both keys are marked missing.
const SystemFontLocation& AliasSystemFont(const FontFaceKey& key, const SystemFontDescription& description)
{
    FontFaceKey served{FontName(description.familyName.c_str()), (description.bold ? 1 : 0) | (description.italic ? 2 : 0)};
    auto found = s_SystemFonts->find(served);
    if (found != s_SystemFonts->end())
    {
        const SystemFontLocation copy = found->second;
        return (*s_SystemFonts)[key] = copy;
    }
    MarkSystemFontMissing(served);
    return MarkSystemFontMissing(key);
}

Font* BuiltinFont()
{
    return dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::GetClassRecordStatic(), "Arial.ttf"));
}
} // namespace

// The font system's own initialiser, over a memory record; FreeType's of the
// same name takes none and is not called.
FT_Error FT_Init_FreeType(FT_Library* library, FT_Memory memory)
{
    // The library keeps a pointer to its memory record and frees through it to the end, hence a
    // copy that lives as long as the library.
    FT_Memory copy = static_cast<FT_Memory>(MallocWithLabel(sizeof(FT_MemoryRec_), 16, MemLabel::Font, kAllocateOptionsCanFail));
    if (copy == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    *copy = *memory;
    const FT_Error error = FT_New_Library(copy, library);
    if (error != 0)
    {
        FreeWithLabel(copy, MemLabel::Font);
        return error;
    }
    s_FreeTypeMemoryCopy = copy;
    // FT_New_Library gives a library without modules; until the default ones are added it can
    // neither open a font nor render.
    FT_Add_Default_Modules(*library);
    return 0;
}

// The order counts: FT_Done_Library frees its blocks through the memory record, and some of them
// land among the kept blocks. Emptying those earlier would leave new ones behind, and freeing the
// record earlier would pull it from under the library.
void DoneFreeTypeLibrary(FT_Library library)
{
    if (library == nullptr)
        return;
    FT_Done_Library(library);
    ReleaseKeptFreeTypeBlocks();
    FreeWithLabel(s_FreeTypeMemoryCopy, MemLabel::Font);
    s_FreeTypeMemoryCopy = nullptr;
}

void InitFreeTypeLibrary()
{
    s_FallbackNames = KORVA_NEW(FontNameList, MemLabel::Font);
    if (TextRendering::FT_Init_FreeType(&s_FreeTypeLibrary, &s_FontFreeTypeMemory) != 0)
    {
        ErrorString("Could not initialize FreeType");
        s_FreeTypeLibrary = nullptr;
    }
    s_FreeTypeCreated = true;
    RegisterFieldRename("CharacterInfo", "width", "advance");
}

// The conversion bitmap goes first because freeing it needs the library. FT_Done_Library also
// closes faces that are still open, so face maps must be through CloseFontFaces by then, or they
// hold dangling pointers.
void ShutdownFontSystem()
{
    if (s_ConversionBitmapReady)
        FT_Bitmap_Done(s_FreeTypeLibrary, &s_ConversionBitmap);
    s_ConversionBitmapReady = false;
    if (s_FreeTypeCreated)
        DoneFreeTypeLibrary(s_FreeTypeLibrary);
    s_FreeTypeLibrary = nullptr;
    s_FreeTypeCreated = false;
    DestroySystemFontTables();
    KORVA_DELETE(s_FallbackNames, MemLabel::Font);
    s_FallbackNames = nullptr;
    CoreTextShutdown();
}

FT_LibraryRec_* GetFreeTypeLibrary()
{
    return s_FreeTypeLibrary;
}

// The keys stay, with null faces. To have the faces loaded again the map must be cleared too,
// since FaceOfKey takes a present key as the answer even when its face is null, and
// LoadDynamicFontData opens the font's data only for an empty map.
void CloseFontFaces(FontFaceMap& faces)
{
    for (auto& [key, face] : faces)
    {
        if (face != nullptr)
            FT_Done_Face(face);
        face = nullptr;
    }
}

// The order is the order of search. The list is filled on the first call and then stays as it is;
// before initialisation and after shutdown an empty one is returned.
const FontNameList& GetFallbackFontNames()
{
    static const FontNameList s_None;
    if (s_FallbackNames == nullptr)
        return s_None;
    if (s_FallbackNames->empty())
    {
        for (const char* name : {"Arial", "Arial Unicode MS", "Helvetica Neue", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
                                 "Malgun Gothic", "MS Gothic", "Nirmala UI"})
            s_FallbackNames->emplace_back(name);
        // An array of names ended by a null pointer; the array itself may be null.
        if (const char* const* system = GetShellDeviceServices().GetLocaleFontRecord())
        {
            for (; *system != nullptr; ++system)
                s_FallbackNames->emplace_back(*system);
        }
        // Goes last because this font has placeholder glyphs for nearly every character, so names
        // after it would hardly be reached.
        s_FallbackNames->emplace_back("LastResort");
    }
    return *s_FallbackNames;
}

// Answers from the table when the key is known, otherwise asks CoreText once and records the
// outcome, good or bad. The face opened belongs to the given map.
FT_FaceRec_* LoadSystemFontFace(FontFaceMap& faces, const FontFaceKey& key)
{
    if (s_FreeTypeLibrary == nullptr)
        return nullptr;
    if (s_SystemFonts == nullptr)
    {
        s_SystemFonts = KORVA_NEW(SystemFontTable, MemLabel::Font);
        s_ScannedFiles = KORVA_NEW(ScannedFontFiles, MemLabel::Font);
    }
    SystemFontLocation location;
    auto known = s_SystemFonts->find(key);
    if (known != s_SystemFonts->end())
    {
        location = known->second;
    }
    else
    {
        const SystemFontDescription description = CoreTextFindFont(key.name.c_str(), (key.style & 1) != 0, (key.style & 2) != 0);
        if (description.path.empty())
        {
            location = MarkSystemFontMissing(key);
        }
        else
        {
            const FontName path(description.path.c_str());
            // insert tells whether the path is new, so a file is scanned once for the life of the
            // tables.
            const bool scannedNow = s_ScannedFiles->insert(path).second;
            if (scannedNow)
                ScanFontFile(path);
            if (description.familyName == key.name.c_str())
            {
                // Without a scan just now the table is the one that lacked the key above, so
                // searching again is pointless. A family whose file has no bold face ends here as
                // missing in bold, and callers go on to the regular key.
                auto found = scannedNow ? s_SystemFonts->find(key) : s_SystemFonts->end();
                location = found != s_SystemFonts->end() ? found->second : MarkSystemFontMissing(key);
            }
            else
            {
                location = AliasSystemFont(key, description);
            }
        }
    }
    if (location.path.empty())
        return nullptr;
    // The slot is made only for a known path. If opening fails, it stays in the map as null, and
    // FaceOfKey returns that null from then on without another attempt.
    FT_Face& face = faces[key];
    if (face == nullptr && FT_New_Face(s_FreeTypeLibrary, location.path.c_str(), location.faceIndex, &face) != 0)
        face = nullptr;
    return face;
}

// Reports what earlier lookups recorded and starts none. True with an empty path means the font is
// known to be missing; on false the outputs are unchanged.
bool FindSystemFontLocation(const FontFaceKey& key, FontName& path, int32_t& faceIndex)
{
    if (s_SystemFonts == nullptr)
        return false;
    auto found = s_SystemFonts->find(key);
    if (found == s_SystemFonts->end())
        return false;
    path = found->second.path;
    faceIndex = found->second.faceIndex;
    return true;
}

// The next LoadSystemFontFace builds new tables and asks CoreText afresh. Faces already open in
// face maps are not touched.
void ForgetSystemFontLookups()
{
    DestroySystemFontTables();
}

namespace
{
using FallbackMaps = std::vector<FontFaceMap*>;

// The face maps of the fallback fonts that resolve to a live font, in order.
FallbackMaps LiveFallbackMaps(const FallbackFontList& fallbacks)
{
    // The pointers are borrowed from the fallback fonts, so the list must not outlive them.
    FallbackMaps maps;
    for (const PPtr<Font>& reference : fallbacks)
    {
        if (Font* fallback = dynamic_cast<Font*>(FindObjectByInstanceID(reference.GetInstanceID())))
            maps.push_back(fallback->GetContent().m_FaceMap);
    }
    return maps;
}

// A face that has to come from the system is stored in the asking font's map, not in a fallback's.
FT_Face FaceOfKey(FontFaceMap& faces, const FontFaceKey& key, const FallbackMaps& fallbacks)
{
    auto own = faces.find(key);
    if (own != faces.end())
        return own->second;
    for (FontFaceMap* theirs : fallbacks)
    {
        auto found = theirs->find(key);
        if (found != theirs->end())
            return found->second;
    }
    return LoadSystemFontFace(faces, key);
}

// The character's glyph in the face, 0 when it has none.
uint32_t GlyphIndex(FT_Face face, uint32_t ch)
{
    return face != nullptr ? FT_Get_Char_Index(face, ch) : 0;
}

bool HasCharacter(FT_Face face, uint32_t ch)
{
    return GlyphIndex(face, ch) != 0;
}

// A name's keys for a style: the name, its regular style, the name without
// " Bold" and " Italic" as styles, and that one's regular style; a regular
// key stands only where the style before it is not regular already.
constexpr size_t kKeysPerName = 4;
// A fixed fallback name's keys: the name, and its regular style.
constexpr size_t kKeysPerFixedName = 2;
} // namespace

FT_FaceRec_* GetFontFace(FontFaceMap& faces, const FontFaceKey& key, const FallbackFontList& fallbacks)
{
    return FaceOfKey(faces, key, LiveFallbackMaps(fallbacks));
}

// Tries the style asked for, then the regular one; the second call has style 0, so the recursion
// ends there.
FT_FaceRec_* GetFontFaceForCharacter(FontFaceMap& faces, const FontFaceKey& key, const FallbackFontList& fallbacks, uint32_t ch)
{
    FT_Face face = GetFontFace(faces, key, fallbacks);
    if (HasCharacter(face, ch))
        return face;
    if (key.style != 0)
        return GetFontFaceForCharacter(faces, FontFaceKey{key.name, 0}, fallbacks, ch);
    return nullptr;
}

// Resolves the fallback fonts once, so one search can serve a batch of characters cheaply. It must
// be dropped before any of those fonts is.
FaceSearch::FaceSearch(FontFaceMap& faces, const FontNameList& names, const FallbackFontList& fallbacks)
    : m_Faces(faces), m_Names(names), m_FixedNames(GetFallbackFontNames()), m_FallbackMaps(LiveFallbackMaps(fallbacks))
{
}

// Turns a position in the search order into a key; false means the position repeats an earlier key
// and is to be skipped. With two own names, indexes 0 to 7 are theirs, 8 is the first fixed name
// in the style and 9 its regular form.
bool FaceSearch::KeyAt(size_t index, int32_t style, FontFaceKey& key) const
{
    const size_t own = m_Names.size() * kKeysPerName;
    if (index >= own)
    {
        const size_t slot = (index - own) % kKeysPerFixedName;
        key.name = m_FixedNames[(index - own) / kKeysPerFixedName];
        key.style = slot == 0 ? style : 0;
        return slot == 0 || style != 0;
    }
    const size_t slot = index % kKeysPerName;
    key.name = m_Names[index / kKeysPerName];
    key.style = style;
    // "Arial Bold" in style 0 gives "Arial Bold" regular, a skipped slot, "Arial" with style 1,
    // then "Arial" regular. For a name with neither word, slots 2 and 3 repeat the first two; Find
    // drops the duplicate faces.
    if (slot >= 2)
    {
        const size_t bold = key.name.find(" Bold");
        if (bold != FontName::npos)
        {
            key.name.erase(bold, 5);
            key.style |= 1;
        }
        const size_t italic = key.name.find(" Italic");
        if (italic != FontName::npos)
        {
            key.name.erase(italic, 7);
            key.style |= 2;
        }
    }
    if (slot % 2 == 0)
        return true;
    const bool styled = key.style != 0;
    key.style = 0;
    return styled;
}

// Each style has its own walk, which resumes where the last character left it. If the first
// character was found at key 0, a second one missing from that face goes on at key 1, and faces
// met earlier keep their priority. On failure the glyph output is not written.
FT_FaceRec_* FaceSearch::Find(int32_t style, uint32_t ch, uint32_t* glyph)
{
    // A face that lacks the character lacks it at every later key too, so
    // only the first key of each face is kept.
    Walk& walk = m_Walks[style];
    uint32_t found = 0;
    for (FT_Face face : walk.faces)
    {
        if ((found = GlyphIndex(face, ch)) != 0)
        {
            if (glyph != nullptr)
                *glyph = found;
            return face;
        }
    }
    const size_t keys = m_Names.size() * kKeysPerName + m_FixedNames.size() * kKeysPerFixedName;
    FontFaceKey key;
    while (walk.next < keys)
    {
        if (!KeyAt(walk.next++, style, key))
            continue;
        FT_Face face = FaceOfKey(m_Faces, key, m_FallbackMaps);
        if (face == nullptr || std::find(walk.faces.begin(), walk.faces.end(), face) != walk.faces.end())
            continue;
        // Remembered before the character is tested: a face that lacks this one may have the next.
        walk.faces.push_back(face);
        if ((found = GlyphIndex(face, ch)) != 0)
        {
            if (glyph != nullptr)
                *glyph = found;
            return face;
        }
    }
    return nullptr;
}

FT_FaceRec_* FindFaceForCharacter(FontFaceMap& faces, const FontNameList& names, const FallbackFontList& fallbacks, int32_t style,
                                  uint32_t ch)
{
    FaceSearch search(faces, names, fallbacks);
    return search.Find(style, ch);
}

// Uses the first name with a face in regular style. Font units are scaled to pixels without
// rounding: an ascender of 1854 at 2048 units per em and 16 pixels gives about 14.48. On false the
// outputs are unchanged.
bool GetAscentAndLineSpacing(FontFaceMap& faces, const FontNameList& names, int32_t pixelSize, const FallbackFontList& fallbacks,
                             float& ascent, float& lineSpacing)
{
    const FallbackMaps maps = LiveFallbackMaps(fallbacks);
    for (const FontName& name : names)
    {
        FT_Face face = FaceOfKey(faces, FontFaceKey{name, 0}, maps);
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::max(pixelSize, 0)), 0);
        // Faces without outlines can report 0 units per em; 1 avoids the division by zero.
        const float unitsPerEm = face->units_per_EM != 0 ? static_cast<float>(face->units_per_EM) : 1.0f;
        const float pixelsPerEm = face->size != nullptr ? static_cast<float>(face->size->metrics.y_ppem) : 0.0f;
        ascent = static_cast<float>(face->ascender) * pixelsPerEm / unitsPerEm;
        lineSpacing = static_cast<float>(face->height) * pixelsPerEm / unitsPerEm;
        return true;
    }
    return false;
}

void Font::LoadDynamicFontData()
{
    FontContent& content = *m_Content;
    if (!content.m_FontData.empty() && content.m_FaceMap->empty() && s_FreeTypeLibrary != nullptr)
    {
        // FT_New_Memory_Face does not copy the data, so m_FontData must stay unchanged and in
        // place as long as a face made from it is open.
        const auto* data = reinterpret_cast<const FT_Byte*>(content.m_FontData.data());
        const auto size = static_cast<FT_Long>(content.m_FontData.size());
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(s_FreeTypeLibrary, data, size, 0, &face) != 0)
        {
            ErrorStringObject("Failed to load font from memory", GetInstanceID());
        }
        else
        {
            const FontName family(face->family_name != nullptr ? face->family_name : "Unreadeable font name.");
            // The font's own family goes to the front so that searches by name try it before the
            // other names.
            if (content.m_FontNames.empty() || content.m_FontNames.front() != family)
                content.m_FontNames.insert(content.m_FontNames.begin(), family);
            const int32_t style = FaceStyle(face);
            FT_Face& slot = (*content.m_FaceMap)[FontFaceKey{family, style}];
            if (slot != nullptr)
                FT_Done_Face(slot);
            slot = face;
            FT_Face regular = nullptr;
            // A bold or italic font also answers for the regular style, which would otherwise be
            // sought elsewhere. It is a second face rather than the same pointer, because
            // CloseFontFaces closes every entry.
            if (style != 0 && FT_New_Memory_Face(s_FreeTypeLibrary, data, size, 0, &regular) == 0)
                (*content.m_FaceMap)[FontFaceKey{family, 0}] = regular;
        }
    }
    // An ascent of 0 means not measured yet. The own names are tried first, then the fixed ones,
    // each step running only if the one before failed; the built-in font's values are the last
    // resort.
    if (content.m_Ascent == 0.0f &&
        !GetAscentAndLineSpacing(*content.m_FaceMap, content.m_FontNames, m_FontSize, content.m_FallbackFonts, content.m_Ascent,
                                 m_LineSpacing) &&
        !GetAscentAndLineSpacing(*content.m_FaceMap, GetFallbackFontNames(), m_FontSize, content.m_FallbackFonts, content.m_Ascent,
                                 m_LineSpacing))
    {
        if (Font* builtin = BuiltinFont())
        {
            content.m_Ascent = builtin->GetContent().m_Ascent;
            m_LineSpacing = builtin->GetLineSpacing();
        }
    }
}

int32_t GetFreeTypeLoadFlags(int32_t renderingMode)
{
    switch (renderingMode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

// The result points into the face's glyph slot or the shared conversion bitmap, so it must be
// copied before the next glyph is rendered. Width, rows and pitch are in bitmap pixels, while vert
// and advance are divided by the scale.
const uint8_t* RenderGlyph(FontContent& content, int32_t& width, int32_t& rows, int32_t& pitch, Rectf& vert, float& advance, uint32_t ch,
                           int32_t size, float scale, int32_t style, FaceSearch* search)
{
    if (s_FreeTypeLibrary == nullptr)
        return nullptr;
    Font& owner = *content.m_Owner;
    if (size == 0)
        size = owner.GetFontSize();
    // The search gives the glyph it found the face by.
    uint32_t found = 0;
    FT_Face face = search != nullptr ? search->Find(style, ch, &found)
                                     : FindFaceForCharacter(*content.m_FaceMap, content.m_FontNames, content.m_FallbackFonts, style, ch);
    if (face == nullptr)
    {
        Font* builtin = BuiltinFont();
        // When this font is the built-in one, its names have just been searched in vain.
        if (builtin == nullptr || builtin == &owner)
            return nullptr;
        FontContent& other = builtin->GetContent();
        face = FindFaceForCharacter(*other.m_FaceMap, other.m_FontNames, other.m_FallbackFonts, style, ch);
        if (face == nullptr)
            return nullptr;
    }
    const int32_t faceStyle = FaceStyle(face);
    FT_Matrix transform;
    // 16.16 fixed point: a missing bold is imitated by stretching to 1.25 of the width, a missing
    // italic by a slant of 0.25. A face that has the style itself is left alone.
    transform.xx = (style & 1) != 0 && (faceStyle & 1) == 0 ? 0x14000 : 0x10000;
    transform.xy = (style & 2) != 0 && (faceStyle & 2) == 0 ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    // The transform stays on the face, which other styles and fonts may share, so it is set for
    // every glyph, even when it is the identity.
    FT_Set_Transform(face, &transform, nullptr);
    // Sizes come from data and scripts: one that no 26.6 height holds draws nothing.
    const double height = static_cast<double>(size) * scale * 64.0;
    // At 72 dpi a point is a pixel: size 16 at scale 2 gives 2048, which is 32 pixels. Written as
    // a negated range, the test also rejects NaN.
    if (!(height >= 1.0 && height < 2147483647.0) || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(height), 72, 72) != 0)
        return nullptr;
    // The search's glyph index can be reused because it is nonzero only when the search found this
    // very face; for the built-in font's face it is still 0.
    const FT_UInt glyph = found != 0 ? found : FT_Get_Char_Index(face, ch);
    if (glyph == 0)
        return nullptr;
    const int32_t loadFlags = GetFreeTypeLoadFlags(content.m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // Glyphs that come as bitmaps from the font need no rendering. For the rest, the load flags
    // carry the render mode: one bit a pixel for mode 2, gray otherwise.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, static_cast<FT_Render_Mode>(FT_LOAD_TARGET_MODE(loadFlags))) != 0)
        return nullptr;
    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConversionBitmapReady)
        {
            FT_Bitmap_Init(&s_ConversionBitmap);
            s_ConversionBitmapReady = true;
        }
        if (FT_Bitmap_Convert(s_FreeTypeLibrary, bitmap, &s_ConversionBitmap, 4) != 0)
            return nullptr;
        bitmap = &s_ConversionBitmap;
        // Brings gray levels up to 0 to 255: a one-bit glyph has 2 levels, so the factor is 255
        // and a set pixel goes from 1 to 255. A count of 1 would divide by zero.
        if (bitmap->num_grays != 256 && bitmap->num_grays > 1)
        {
            // Only the pixels of each row: the shared bitmap's row padding
            // keeps bytes of earlier conversions, already scaled, which a
            // second scaling would take past 255.
            const float factor = (1.0f / static_cast<float>(bitmap->num_grays - 1)) * 255.0f;
            const size_t rowBytes = static_cast<size_t>(std::abs(bitmap->pitch));
            for (size_t row = 0; row < bitmap->rows; ++row)
            {
                uint8_t* pixels = bitmap->buffer + row * rowBytes;
                for (size_t i = 0; i < bitmap->width && i < rowBytes; ++i)
                    pixels[i] = static_cast<uint8_t>(std::min(factor * static_cast<float>(pixels[i]), 255.0f));
            }
        }
    }
    // The scale can't be 0 here, as the height test above has already turned that away.
    const float k = 1.0f / scale;
    width = static_cast<int32_t>(bitmap->width);
    rows = static_cast<int32_t>(bitmap->rows);
    pitch = bitmap->pitch;
    // The y axis points up: the rectangle starts at the top edge and has a negative height. At
    // scale 2, a bitmap 20 pixels wide and 30 high gives a width of 10 and a height of -15.
    vert = Rectf(static_cast<float>(slot->bitmap_left) * k, static_cast<float>(slot->bitmap_top) * k, static_cast<float>(width) * k,
                 -static_cast<float>(rows) * k);
    // horiAdvance is in 1/64 pixel: 1184 is 18.5 pixels, at scale 2 that is 9.25, rounded to 9.
    advance = std::floor(k * (static_cast<float>(slot->metrics.horiAdvance) / 64.0f) + 0.5f);
    // A blank such as a space ends here with null, but with its metrics already filled in, so the
    // advance is still usable. The earlier null returns leave the outputs untouched.
    if (width == 0 || rows == 0 || bitmap->buffer == nullptr)
        return nullptr;
    // A bitmap that flows upwards starts its top row at the end of the buffer.
    return pitch >= 0 ? bitmap->buffer : bitmap->buffer + static_cast<ptrdiff_t>(rows - 1) * -pitch;
}
} // namespace TextRendering
