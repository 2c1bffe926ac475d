#include "Runtime/Text/FontAtlas.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Time/TimeManager.h"

namespace TextRendering
{
namespace
{
// The 8-bit format of the atlas texture.
constexpr int32_t kFontAtlasFormat = 1;
constexpr int32_t kFontAtlasMaxSide = 4096;

// Rebuild notifications nested inside the meshes' refresh; only the outermost
// one reaches managed code.
int32_t s_FontRebuildDepth = 0;

uint32_t FontAtlasPowerOfTwo(uint32_t v)
{
    if (v == 0)
        return 0;
    --v;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

int32_t CurrentFrameCount()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

Object* FontAtlasTexture(const Font& font)
{
    Object* texture = FindObjectByInstanceID(font.GetTexture());
    return texture != nullptr && texture->IsDerivedFrom(ObjectStandIns::Texture2D::GetClassRecordStatic()) ? texture : nullptr;
}

void UploadToFontAtlas(Object& texture, const uint8_t* data, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!IsGfxDevice())
        return;
    TextureServices& textures = GetTextureServices();
    GetGfxDevice().UploadTextureSubData2D(textures.TextureGetDeviceID(texture), data, static_cast<size_t>(width) * height, 0, x, y, width,
                                          height, kFontAtlasFormat, textures.TextureGetUploadColorSpace(texture));
}

// A request's distinct keys in the character table's order, each kept as
// first added: a sorted array, one allocation a request instead of a node
// a character.
using NeededCharacterSet = std::vector<CharacterInfo, stl_allocator<CharacterInfo, MemLabel::TempAlloc>>;

struct NeededCharacterTotals
{
    int32_t maxSize = 0;
    // 64 bits: the squares of many large sizes overflow 32.
    int64_t sumOfSquares = 0;
};

void AddNeededCharacter(NeededCharacterSet& needed, NeededCharacterTotals& totals, const CharacterInfo& key)
{
    // Texts mostly come in runs of new keys above the last one.
    auto at = needed.empty() || CharacterInfoLess(needed.back(), key)
                  ? needed.end()
                  : std::lower_bound(needed.begin(), needed.end(), key, CharacterInfoLess);
    if (at != needed.end() && !CharacterInfoLess(key, *at))
        return;
    needed.insert(at, key);
    totals.maxSize = std::max(totals.maxSize, key.size);
    totals.sumOfSquares += static_cast<int64_t>(key.size) * key.size;
}

// Grows the texture until the estimated area of the needed characters fits,
// or a side passes the largest size (the reset then fails and says so).
void GrowForEstimate(FontContent& content, NeededCharacterSet& needed, NeededCharacterTotals& totals, int32_t hint)
{
    double density = 2.0;
    if (!content.m_CharacterTable.empty())
    {
        int64_t total = 0;
        const int32_t frame = CurrentFrameCount();
        for (const CharacterInfo& info : content.m_CharacterTable)
        {
            total += static_cast<int64_t>(info.size) * info.size;
            if (info.lastUsedInFrame == frame)
                AddNeededCharacter(needed, totals, info);
        }
        const int64_t area = static_cast<int64_t>(content.m_TexWidth) * content.m_TexHeight;
        density = total > 0 ? static_cast<double>(total) / static_cast<double>(area) : 2.0;
    }
    // In double: a tiny density puts the estimate past any integer.
    const double need = std::floor(static_cast<double>(totals.sumOfSquares) / density * 1.1 + 0.5);
    const uint32_t maxSide = static_cast<uint32_t>(GetMaxFontTextureSize());
    while (need > static_cast<double>(content.m_TexWidth) * content.m_TexHeight && content.m_TexWidth <= maxSide &&
           content.m_TexHeight <= maxSide)
        GrowDynamicFontTexture(content, hint);
}
} // namespace

int32_t GetMaxFontTextureSize()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const int32_t deviceMax = caps != nullptr ? caps->maxTextureSize : kFontAtlasMaxSide;
    return std::min(deviceMax, kFontAtlasMaxSide);
}

namespace
{
bool CellsOverlap(const AtlasRect& r, const AtlasRect& o)
{
    return r.x < o.x + o.width && r.y < o.y + o.height && o.x < r.x + r.width && o.y < r.y + r.height;
}

// The grid squares, along one axis, of the span from start to start + length
// (either way round, ends included: a cell of negative size still overlaps
// what spans it), clamped to the grid.
void GridSpan(const FontContent& content, int64_t start, int64_t length, uint32_t& first, uint32_t& last)
{
    const int64_t side = content.m_GridSide;
    const int64_t limit = static_cast<int64_t>(content.m_GridColumns) - 1;
    first = static_cast<uint32_t>(std::clamp<int64_t>(std::min(start, start + length) / side, 0, limit));
    last = static_cast<uint32_t>(std::clamp<int64_t>(std::max(start, start + length) / side, 0, limit));
}

void AddCellToGrid(FontContent& content, uint32_t index)
{
    const AtlasRect& cell = content.m_OccupiedCells[index];
    uint32_t x0, x1, y0, y1;
    GridSpan(content, cell.x, cell.width, x0, x1);
    GridSpan(content, cell.y, cell.height, y0, y1);
    for (uint32_t y = y0; y <= y1; ++y)
    {
        for (uint32_t x = x0; x <= x1; ++x)
        {
            uint32_t& head = content.m_GridHeads[static_cast<size_t>(y) * content.m_GridColumns + x];
            content.m_GridNodes.push_back({index, head});
            head = static_cast<uint32_t>(content.m_GridNodes.size() - 1);
        }
    }
}

// At most 64 squares a side: a block of tiny glyphs holds tens of thousands
// of cells, and a test against all of them at every candidate made filling
// a block quadratic. Squares about as large as the cell that starts the
// block (up to four times the finest side): a test then looks at a few
// squares, not at the dozens a large glyph covers on the finest grid.
void RebuildCellGrid(FontContent& content, int64_t cellSide)
{
    content.m_GridBlockSize = content.m_BlockSize;
    const uint32_t finest = std::max<uint32_t>(8, (content.m_BlockSize + 63) / 64);
    const uint64_t fitting = std::bit_ceil(static_cast<uint64_t>(std::clamp<int64_t>(cellSide, 1, 4 * int64_t(finest))));
    content.m_GridSide = std::clamp(static_cast<uint32_t>(fitting), finest, 4 * finest);
    content.m_GridColumns = std::max<uint32_t>(1, (content.m_BlockSize + content.m_GridSide - 1) / content.m_GridSide);
    content.m_GridHeads.assign(static_cast<size_t>(content.m_GridColumns) * content.m_GridColumns, FontContent::kNoGridNode);
    content.m_GridNodes.clear();
    for (uint32_t i = 0; i < content.m_OccupiedCells.size(); ++i)
        AddCellToGrid(content, i);
}

bool CellGridIsCurrent(const FontContent& content)
{
    return content.m_GridBlockSize != 0 && content.m_GridBlockSize == content.m_BlockSize;
}

// Where a cell at `at` on one axis (x when horizontal, else y), spanning
// [across, across + acrossLength) on the other, stops sliding towards 0: the
// nearest far edge of the cells in its span that end at or before it, or 0.
// Every cell is in the grid square of its far edge, so the squares are taken
// from the cell back towards 0, and once the stop reaches a square's start no
// square before it can hold a nearer edge.
int32_t SlideStop(const FontContent& content, bool horizontal, int32_t at, int32_t across, int32_t acrossLength)
{
    uint32_t a0, a1, b0, b1;
    GridSpan(content, 0, at, a0, a1);
    GridSpan(content, across, acrossLength, b0, b1);
    int32_t stop = 0;
    for (uint32_t a = a1 + 1; a-- > a0;)
    {
        for (uint32_t b = b0; b <= b1; ++b)
        {
            const size_t square =
                horizontal ? static_cast<size_t>(b) * content.m_GridColumns + a : static_cast<size_t>(a) * content.m_GridColumns + b;
            for (uint32_t n = content.m_GridHeads[square]; n != FontContent::kNoGridNode; n = content.m_GridNodes[n].next)
            {
                const AtlasRect& o = content.m_OccupiedCells[content.m_GridNodes[n].cell];
                const int32_t end = horizontal ? o.x + o.width : o.y + o.height;
                const int32_t from = horizontal ? o.y : o.x;
                const int32_t length = horizontal ? o.height : o.width;
                if (from < across + acrossLength && across < from + length && end <= at)
                    stop = std::max(stop, end);
            }
        }
        if (static_cast<int64_t>(stop) >= static_cast<int64_t>(a) * content.m_GridSide)
            break;
    }
    return stop;
}
} // namespace

namespace
{
// Inserts the corner (kept once) in a spare node when there is one.
FontContent::CandidateSet::iterator AddCandidate(FontContent& content, std::pair<int32_t, int32_t> corner)
{
    if (content.m_SpareCandidates.empty())
        return content.m_Candidates.insert(corner).first;
    FontContent::CandidateSet::node_type node = std::move(content.m_SpareCandidates.back());
    content.m_SpareCandidates.pop_back();
    node.value() = corner;
    auto inserted = content.m_Candidates.insert(std::move(node));
    if (!inserted.inserted)
        content.m_SpareCandidates.push_back(std::move(inserted.node));
    return inserted.position;
}
} // namespace

void ResetAtlasPacking(FontContent& content)
{
    content.m_OccupiedCells.clear();
    content.m_GridHeads.clear();
    content.m_GridNodes.clear();
    content.m_GridBlockSize = 0;
    while (!content.m_Candidates.empty())
        content.m_SpareCandidates.push_back(content.m_Candidates.extract(content.m_Candidates.begin()));
    content.m_SearchStart = AddCandidate(content, {0, 0});
}

namespace
{
// Whether a cell placed before the limit (an index into the occupied cells)
// overlaps r.
bool OverlapsCellBefore(const FontContent& content, const AtlasRect& r, size_t limit)
{
    if (!CellGridIsCurrent(content))
    {
        for (size_t i = 0; i < limit && i < content.m_OccupiedCells.size(); ++i)
        {
            if (CellsOverlap(r, content.m_OccupiedCells[i]))
                return true;
        }
        return false;
    }
    // Every cell that overlaps r shares a grid square with it.
    uint32_t x0, x1, y0, y1;
    GridSpan(content, r.x, r.width, x0, x1);
    GridSpan(content, r.y, r.height, y0, y1);
    for (uint32_t y = y0; y <= y1; ++y)
    {
        for (uint32_t x = x0; x <= x1; ++x)
        {
            const uint32_t square = y * content.m_GridColumns + x;
            for (uint32_t n = content.m_GridHeads[square]; n != FontContent::kNoGridNode; n = content.m_GridNodes[n].next)
            {
                const uint32_t cell = content.m_GridNodes[n].cell;
                if (cell < limit && CellsOverlap(r, content.m_OccupiedCells[cell]))
                    return true;
            }
        }
    }
    return false;
}
} // namespace

bool IsAtlasRectFree(const FontContent& content, const AtlasRect& r)
{
    const int64_t block = content.m_BlockSize;
    if (r.x < 0 || r.y < 0 || static_cast<int64_t>(r.x) + r.width > block || static_cast<int64_t>(r.y) + r.height > block)
        return false;
    return !OverlapsCellBefore(content, r, content.m_OccupiedCells.size());
}

namespace
{
// A glyph's texels in rows of the stored width: a rotated one (stored width
// and height its rows and width) turned so that its last column is the first
// row, any other copied row by row (FreeType's rows may be padded or run
// bottom-up: the row after `bitmap` lies `pitch` bytes on).
void CopyGlyphTexels(const uint8_t* bitmap, ptrdiff_t pitch, bool rotated, int32_t width, int32_t height, uint8_t* to)
{
    if (!rotated)
    {
        for (int32_t v = 0; v < height; ++v)
            std::copy_n(bitmap + v * pitch, width, to + static_cast<size_t>(v) * width);
        return;
    }
    // Stored row r is the glyph's column height - 1 - r read upwards, so the
    // writes run in order; four rows at a time take their four columns from
    // one read of each glyph row.
    int32_t r = 0;
    for (; r + 4 <= height; r += 4)
    {
        const uint8_t* columns = bitmap + (height - 4 - r) + (width - 1) * pitch;
        uint8_t* row = to + static_cast<size_t>(r) * width;
        for (int32_t c = 0; c < width; ++c)
        {
            uint32_t four;
            std::memcpy(&four, columns - c * pitch, 4);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&four);
            row[c] = bytes[3];
            row[width + c] = bytes[2];
            row[2 * width + c] = bytes[1];
            row[3 * width + c] = bytes[0];
        }
    }
    for (; r < height; ++r)
    {
        const uint8_t* column = bitmap + (height - 1 - r) + (width - 1) * pitch;
        uint8_t* row = to + static_cast<size_t>(r) * width;
        for (int32_t c = 0; c < width; ++c)
            row[c] = column[-c * pitch];
    }
}
} // namespace

// The bitmaps one request places in a block, uploaded as the rectangle around
// them when the request ends: the device's cost is in each sub-image call,
// not in the texels. The texels of the rectangle no bitmap covers go up as
// zeros, so a bitmap joins only while the rectangle meets no cell placed
// before the first one: what lies outside every cell, or inside a cell but
// outside its bitmap, has been zero since the texture was cleared.
class FontAtlasUploads
{
public:
    explicit FontAtlasUploads(FontContent& content) : m_Content(content) {}
    ~FontAtlasUploads() { Flush(); }
    FontAtlasUploads(const FontAtlasUploads&) = delete;
    FontAtlasUploads& operator=(const FontAtlasUploads&) = delete;

    // The bitmap's texels, copied as CopyGlyphTexels stores them, at (x, y) of
    // the current block, whose corner in the texture is (originX, originY);
    // its cell is the last one placed. False, with nothing taken, when there
    // is no memory for them.
    bool Add(const uint8_t* bitmap, ptrdiff_t pitch, bool rotated, int32_t x, int32_t y, int32_t width, int32_t height, int32_t originX,
             int32_t originY)
    {
        const AtlasRect piece{x, y, width, height};
        const bool joins = Joins(piece);
        if (!joins)
            Flush();
        const size_t end = m_Texels.size();
        if (!m_Texels.resize_uninitialized(end + static_cast<size_t>(width) * height))
            return false;
        CopyGlyphTexels(bitmap, pitch, rotated, width, height, m_Texels.data() + end);
        if (!joins)
        {
            m_Block = m_Content.m_BlockIndex;
            m_FirstCell = m_Content.m_OccupiedCells.size() - 1;
            m_OriginX = originX;
            m_OriginY = originY;
            m_Bounds = piece;
            m_Area = 0;
        }
        m_Bounds = Around(m_Bounds, piece);
        m_Area += static_cast<int64_t>(width) * height;
        m_Pieces.push_back(piece);
        return true;
    }

    // Room for the texels of that many glyphs of the size, so that gathering
    // them does not grow the array again and again.
    void Reserve(size_t glyphs, int32_t size)
    {
        const size_t side = static_cast<size_t>(std::clamp(size, 0, kFontAtlasMaxSide));
        m_Texels.reserve(std::min(glyphs * side * side, kReservedTexels));
    }

    // Uploads what is pending; before the texture is rebuilt and at the end.
    void Flush()
    {
        if (m_Pieces.empty())
            return;
        if (Object* texture = FontAtlasTexture(*m_Content.m_Owner))
        {
            const uint8_t* texels = m_Texels.data();
            if (m_Pieces.size() > 1)
            {
                m_Rectangle.assign(static_cast<size_t>(m_Bounds.width) * m_Bounds.height, 0);
                const uint8_t* from = m_Texels.data();
                for (const AtlasRect& piece : m_Pieces)
                {
                    uint8_t* to = m_Rectangle.data() + static_cast<size_t>(piece.y - m_Bounds.y) * m_Bounds.width + (piece.x - m_Bounds.x);
                    for (int32_t v = 0; v < piece.height; ++v)
                        std::copy_n(from + static_cast<size_t>(v) * piece.width, piece.width, to + static_cast<size_t>(v) * m_Bounds.width);
                    from += static_cast<size_t>(piece.width) * piece.height;
                }
                texels = m_Rectangle.data();
            }
            UploadToFontAtlas(*texture, texels, m_OriginX + m_Bounds.x, m_OriginY + m_Bounds.y, m_Bounds.width, m_Bounds.height);
        }
        m_Pieces.clear();
        m_Texels.clear();
    }

private:
    static AtlasRect Around(const AtlasRect& a, const AtlasRect& b)
    {
        const int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
        return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
    }

    bool Joins(const AtlasRect& piece) const
    {
        if (m_Pieces.empty() || m_Block != m_Content.m_BlockIndex)
            return false;
        // Bitmaps stay inside their cells only with padding and spacing that
        // are not negative (both come from the font's file).
        if (m_Content.m_CharacterPadding < 0 || m_Content.m_CharacterSpacing < 0 || piece.width <= 0 || piece.height <= 0)
            return false;
        const AtlasRect grown = Around(m_Bounds, piece);
        // Zeros may cost more than the calls they save.
        const int64_t area = static_cast<int64_t>(grown.width) * grown.height;
        if (area > 4 * (m_Area + static_cast<int64_t>(piece.width) * piece.height) + kFreeZeros)
            return false;
        if (m_FirstCell == 0)
            return true;
        // The rectangle so far is known clear: only the strips it grows by
        // are looked at.
        const int32_t right = m_Bounds.x + m_Bounds.width, bottom = m_Bounds.y + m_Bounds.height;
        const int32_t grownRight = grown.x + grown.width, grownBottom = grown.y + grown.height;
        const AtlasRect strips[] = {{grown.x, grown.y, grown.width, m_Bounds.y - grown.y},
                                    {grown.x, bottom, grown.width, grownBottom - bottom},
                                    {grown.x, m_Bounds.y, m_Bounds.x - grown.x, m_Bounds.height},
                                    {right, m_Bounds.y, grownRight - right, m_Bounds.height}};
        for (const AtlasRect& strip : strips)
        {
            if (strip.width > 0 && strip.height > 0 && OverlapsCellBefore(m_Content, strip, m_FirstCell))
                return false;
        }
        return true;
    }

    static constexpr int64_t kFreeZeros = 64 * 64;
    // A quarter of a 1024 square: a request with few new glyphs among many
    // cached ones asks for no more.
    static constexpr size_t kReservedTexels = size_t(1) << 18;

    FontContent& m_Content;
    uint64_t m_Block = 0;
    size_t m_FirstCell = 0;
    int32_t m_OriginX = 0;
    int32_t m_OriginY = 0;
    // The pending rectangle in the block, the texels of its bitmaps, and the
    // bitmaps in order.
    AtlasRect m_Bounds;
    int64_t m_Area = 0;
    std::vector<AtlasRect, stl_allocator<AtlasRect, MemLabel::TempAlloc>> m_Pieces;
    dynamic_array<uint8_t> m_Texels{MemLabel::TempAlloc};
    std::vector<uint8_t, stl_allocator<uint8_t, MemLabel::TempAlloc>> m_Rectangle;
};

void GrowDynamicFontTexture(FontContent& content, int32_t glyphSizeHint)
{
    if (content.m_TexWidth < content.m_TexHeight)
        content.m_TexWidth *= 2;
    else
        content.m_TexHeight *= 2;
    const uint32_t hint = FontAtlasPowerOfTwo(4u * static_cast<uint32_t>(std::max(glyphSizeHint, 0)));
    content.m_BlockSize = std::min(content.m_TexWidth, std::max(content.m_BlockSize, hint));
}

bool Font::UpdateDynamicFontTexture()
{
    FontContent& content = *m_Content;
    if (!content.IsDynamic())
        return true;
    const int32_t maxSide = GetMaxFontTextureSize();
    if (content.m_TexWidth > static_cast<uint32_t>(maxSide) || content.m_TexHeight > static_cast<uint32_t>(maxSide))
    {
        ErrorStringObject(Format("Failed to update dynamic font (%s) texture; all the needed characters do not fit onto a single texture "
                                 "(max size %i). Try using less text or a smaller font size.",
                                 GetName(), maxSide),
                          GetInstanceID());
        content.m_TexWidth = content.m_TexHeight = static_cast<uint32_t>(maxSide);
        return false;
    }
    content.m_CharacterRects.clear();
    content.m_CharacterTable.clear();
    Object* texture = FontAtlasTexture(*this);
    if (texture == nullptr)
        return false;
    TextureServices& textures = GetTextureServices();
    textures.TextureSetUnreloadable(*texture, true);
    const int32_t width = static_cast<int32_t>(content.m_TexWidth);
    const int32_t height = static_cast<int32_t>(content.m_TexHeight);
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : 0;
    const bool deviceKeepsNoCopy =
        renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3 || renderer == 16 || renderer == kGfxRendererOpenGLES31;
    if (deviceKeepsNoCopy || textures.TextureGetDataWidth(*texture) != width || textures.TextureGetDataHeight(*texture) != height ||
        !textures.TextureIsUploaded(*texture))
    {
        if (!textures.TextureInitTexture(*texture, width, height, kFontAtlasFormat, false, 1, 1, 0))
            return false;
        textures.TextureUpdateImageData(*texture);
    }
    std::vector<uint8_t, stl_allocator<uint8_t, MemLabel::TempAlloc>> zeros(static_cast<size_t>(width) * height, 0);
    UploadToFontAtlas(*texture, zeros.data(), 0, 0, width, height);
    ResetAtlasPacking(content);
    content.m_BlockIndex = 0;
    const uint32_t wanted = FontAtlasPowerOfTwo(8u * static_cast<uint32_t>(std::max(m_FontSize, 0)));
    content.m_BlockSize = std::min(content.m_TexWidth, std::max(content.m_BlockSize, wanted));
    return true;
}

void AddCharacterInfo(FontContent& content, const Rectf& uv, const Rectf& vert, uint32_t ch, bool flipped, int32_t size, int32_t style,
                      float advance, float scale)
{
    CharacterInfo info;
    info.index = ch - static_cast<uint32_t>(content.m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.advance = advance;
    info.size = size == 0 ? content.m_Owner->GetFontSize() : size;
    info.style = style;
    info.scale = scale;
    info.lastUsedInFrame = CurrentFrameCount();
    info.flipped = flipped;
    content.m_CharacterRects.push_back(info);
    auto at = std::lower_bound(content.m_CharacterTable.begin(), content.m_CharacterTable.end(), info, CharacterInfoLess);
    if (at == content.m_CharacterTable.end() || !CharacterInfoKeyEqual(*at, info))
        content.m_CharacterTable.insert(at, info);
}

bool AddCharacterToTexture(FontContent& content, uint32_t ch, int32_t size, int32_t style, float scale, FaceSearch* search,
                           FontAtlasUploads* uploads)
{
    int32_t width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    const uint8_t* bitmap = RenderGlyph(content, width, rows, pitch, vert, advance, ch, size, scale,
                                        style | static_cast<int32_t>(content.m_DefaultStyle), search);
    if (bitmap == nullptr && width * rows != 0)
        width = rows = 0, advance = 0.0f;

    // Wide glyphs are stored rotated, so that cells stay taller than wide and
    // pack into columns; width and rows are the stored ones from here.
    const bool flipped = bitmap != nullptr && width > rows;
    if (flipped)
        std::swap(width, rows);

    const int32_t padding = content.m_CharacterPadding;
    const float g = static_cast<float>(padding) / scale;
    vert.x -= g;
    vert.y += g;
    vert.width += 2.0f * g;
    vert.height -= 2.0f * g;
    // Spacing and padding come from the font's file: a cell beyond the int
    // range fits no atlas (and its sum would overflow).
    const int64_t wideWidth = int64_t(width) + content.m_CharacterSpacing + 2 * int64_t(padding);
    const int64_t wideHeight = int64_t(rows) + content.m_CharacterSpacing + 2 * int64_t(padding);
    if (wideWidth > INT32_MAX || wideHeight > INT32_MAX || wideWidth < INT32_MIN || wideHeight < INT32_MIN)
        return false;
    const int32_t cellWidth = static_cast<int32_t>(wideWidth);
    const int32_t cellHeight = static_cast<int32_t>(wideHeight);

    const int64_t cellSide = std::max(cellWidth, cellHeight);
    if (!CellGridIsCurrent(content))
        RebuildCellGrid(content, cellSide);
    FontContent::CandidateSet::iterator taken = content.m_Candidates.end();
    for (;;)
    {
        bool fromFirst = content.m_SearchStart == content.m_Candidates.begin();
        for (auto it = content.m_SearchStart; it != content.m_Candidates.end() || !fromFirst;)
        {
            if (it == content.m_Candidates.end())
            {
                it = content.m_Candidates.begin();
                fromFirst = true;
                continue;
            }
            if (IsAtlasRectFree(content, {it->first, it->second, cellWidth, cellHeight}))
            {
                taken = it;
                break;
            }
            ++it;
        }
        if (taken != content.m_Candidates.end())
            break;
        const uint64_t blocks =
            static_cast<uint64_t>(content.m_TexHeight / content.m_BlockSize) * (content.m_TexWidth / content.m_BlockSize);
        if (content.m_BlockIndex + 1 >= blocks)
            return false;
        // A cell larger than a block fits in none: the walk over the empty
        // blocks would end on the last one, reset, without placing it (and
        // with tiny blocks there are millions of them).
        if (static_cast<int64_t>(cellWidth) > static_cast<int64_t>(content.m_BlockSize) ||
            static_cast<int64_t>(cellHeight) > static_cast<int64_t>(content.m_BlockSize))
        {
            content.m_BlockIndex = static_cast<uint32_t>(blocks - 1);
            ResetAtlasPacking(content);
            return false;
        }
        ++content.m_BlockIndex;
        ResetAtlasPacking(content);
    }

    // The cell slides left, then up, while it stays free. A free cell's
    // neighbours in its rows lie wholly to one side, so it stops at the
    // nearest right edge to its left (or 0), then at the nearest bottom edge
    // above it: one pass over the cells instead of one per pixel slid.
    int32_t x = taken->first, y = taken->second;
    if (!CellGridIsCurrent(content))
        RebuildCellGrid(content, cellSide);
    x = SlideStop(content, true, x, y, cellHeight);
    y = SlideStop(content, false, y, x, cellWidth);
    content.m_OccupiedCells.push_back({x, y, cellWidth, cellHeight});
    AddCellToGrid(content, static_cast<uint32_t>(content.m_OccupiedCells.size() - 1));
    // The taken corner's node carries the corner to the cell's right, so a
    // placement allocates for the one below it only.
    content.m_SearchStart = std::next(taken);
    auto corner = content.m_Candidates.extract(taken);
    const int64_t block = content.m_BlockSize;
    if (static_cast<int64_t>(x) + cellWidth < block)
    {
        corner.value() = {x + cellWidth, y};
        content.m_Candidates.insert(std::move(corner));
    }
    if (static_cast<int64_t>(y) + cellHeight < block)
        AddCandidate(content, {x, y + cellHeight});

    const uint64_t first = static_cast<uint64_t>(content.m_BlockSize) * content.m_BlockIndex;
    const int32_t texX = x + static_cast<int32_t>(first % content.m_TexWidth);
    const int32_t texY = y + static_cast<int32_t>(content.m_BlockSize * (first / content.m_TexWidth));
    if (bitmap != nullptr &&
        (uploads == nullptr || !uploads->Add(bitmap, pitch, flipped, x + padding, y + padding, width, rows, texX - x, texY - y)))
    {
        std::vector<uint8_t, stl_allocator<uint8_t, MemLabel::TempAlloc>> copy;
        if (flipped || pitch != width)
        {
            copy.resize(static_cast<size_t>(width) * rows);
            CopyGlyphTexels(bitmap, pitch, flipped, width, rows, copy.data());
            bitmap = copy.data();
        }
        if (Object* texture = FontAtlasTexture(*content.m_Owner))
            UploadToFontAtlas(*texture, bitmap, texX + padding, texY + padding, width, rows);
    }
    const float texWidth = static_cast<float>(content.m_TexWidth);
    const float texHeight = static_cast<float>(content.m_TexHeight);
    const Rectf uv(static_cast<float>(texX) / texWidth, static_cast<float>(texY + rows + 2 * padding) / texHeight,
                   static_cast<float>(width + 2 * padding) / texWidth, -static_cast<float>(rows + 2 * padding) / texHeight);
    AddCharacterInfo(content, uv, vert, ch, flipped, size, style, advance, scale);
    return true;
}

bool EnsureCharactersInAtlas(FontContent& content, const char16_t* text, int32_t length, int32_t size, int32_t style,
                             const RichTextTagList* tags, float scale)
{
    if (!content.IsDynamic())
        return true;
    Font& font = *content.m_Owner;
    if (FontAtlasTexture(font) == nullptr && !font.UpdateDynamicFontTexture())
        return false;
    // Most requests find every character cached: without markup, each lookup
    // marks its character as used, and the first miss takes the full path.
    if ((tags == nullptr || tags->empty()) &&
        font.MarkCharactersInTexture(text, length, size, static_cast<uint32_t>(style), scale, CurrentFrameCount()) == length)
        return true;

    NeededCharacterSet needed;
    needed.reserve(static_cast<size_t>(std::clamp(length, 0, 1024)));
    NeededCharacterTotals totals;
    TextFormatStack formats(ColorRGBA32(255, 255, 255, 255), size, style);
    size_t nextTag = 0;
    for (int32_t i = 0;;)
    {
        while (tags != nullptr && nextTag < tags->size() && (*tags)[nextTag].start <= i)
        {
            formats.ApplyTag((*tags)[nextTag]);
            i += (*tags)[nextTag].length;
            ++nextTag;
        }
        if (i >= length)
            break;
        CharacterInfo key;
        key.index = static_cast<uint32_t>(font.ConvertCharacterCase(text[i]));
        key.size = std::min(formats.Top().size != 0 ? formats.Top().size : font.GetFontSize(), Font::kMaxFontSize);
        key.style = formats.Top().style;
        key.scale = scale;
        AddNeededCharacter(needed, totals, key);
        ++i;
    }

    // One search for the pass: no font is destroyed before it ends.
    FaceSearch search(*content.m_FaceMap, content.m_FontNames, content.m_FallbackFonts);
    FontAtlasUploads uploads(content);
    uploads.Reserve(needed.size(), totals.maxSize);
    bool grown = false;
    for (size_t i = 0; i < needed.size();)
    {
        const CharacterInfo& key = needed[i];
        const uint32_t code = (key.index + static_cast<uint32_t>(content.m_AsciiStartOffset)) % 65536u;
        if (code < 32 || font.HasCharacterInTexture(code, key.size, static_cast<uint32_t>(key.style), nullptr, key.scale) ||
            AddCharacterToTexture(content, code, key.size, key.style, key.scale, &search, &uploads))
        {
            ++i;
            continue;
        }
        // The bitmaps placed so far go to the texture that is about to be
        // cleared, as they went before they were gathered.
        uploads.Flush();
        const int32_t hint = static_cast<int32_t>(static_cast<float>(totals.maxSize) * scale + 0.5f);
        if (grown)
            GrowDynamicFontTexture(content, hint);
        else
            GrowForEstimate(content, needed, totals, hint);
        if (!font.UpdateDynamicFontTexture())
            return false;
        grown = true;
        i = 0;
    }
    uploads.Flush();
    if (grown)
    {
        const int32_t depth = s_FontRebuildDepth++;
        RefreshAllTextMeshes();
        --s_FontRebuildDepth;
        if (depth == 0)
            InvokeFontTextureRebuilt(font);
    }
    return true;
}

bool MarkAsciiCharactersInAtlas(FontContent& content, const std::bitset<128>& characters, int32_t size, int32_t style, float scale)
{
    if (!content.IsDynamic())
        return true;
    Font& font = *content.m_Owner;
    if (FontAtlasTexture(font) == nullptr)
        return false;
    uint8_t list[128];
    int32_t count = 0;
    for (uint32_t ch = 32; ch < 128; ++ch)
    {
        if (characters[ch])
            list[count++] = static_cast<uint8_t>(ch);
    }
    // All or none: a text whose characters are not all there takes the
    // request's own path, which marks in the text's order up to the first
    // missing one, so a rebuild keeps what it kept before.
    return font.MarkAllCharactersInTexture(list, count, size, static_cast<uint32_t>(style), scale, CurrentFrameCount());
}

void RefreshAllTextMeshes()
{
    // The layout cache and the 3D text meshes come with the text module's
    // interface; until it is installed there is nothing to refresh.
    if (GetITextRendering() == nullptr)
        return;
    FlushTextMeshGenerators();
    // Every text mesh, whatever its font: one rebuild costs less than finding
    // which texts use the rebuilt font.
    dynamic_array<Object*> textMeshes(MemLabel::TempAlloc);
    Object::FindObjectsOfType(TextRenderingPrivate::TextMesh::GetClassRecordStatic(), textMeshes, false);
    for (Object* object : textMeshes)
        static_cast<TextRenderingPrivate::TextMesh*>(object)->ApplyToMesh();
}

void RebuildAllDynamicFonts()
{
    dynamic_array<Object*> fonts(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Font::GetClassRecordStatic(), fonts, false);
    for (Object* object : fonts)
    {
        if (Font* font = dynamic_cast<Font*>(object))
            font->UpdateDynamicFontTexture();
    }
    RefreshAllTextMeshes();
}

void InvokeFontTextureRebuilt(Font& font)
{
    const ScriptingMethodPtr method = GetTextRenderingScriptingClasses().invokeTextureRebuilt;
    if (method.IsNull())
        return;
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&font);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(wrapper);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

int32_t CountCharactersWithinWidth(FontContent& content, const char16_t* text, int32_t length, int32_t size, int32_t style, float width)
{
    EnsureCharactersInAtlas(content, text, length, 0, 0, nullptr, 1.0f);
    float sum = 0.0f;
    for (int32_t i = 0; i < length; ++i)
    {
        const float advance = content.m_Owner->GetCharacterAdvance(text[i], size, static_cast<uint32_t>(style), nullptr, 1.0f);
        if (advance == 0.0f)
            return -1;
        sum += advance;
        if (sum > width)
            return i;
    }
    return length;
}
} // namespace TextRendering
