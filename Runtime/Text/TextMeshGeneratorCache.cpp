/*
 * Keeps laid-out texts alive between frames so that a text asked for repeatedly is laid out once.
 * A request that the inline GetTextMeshGenerator cannot answer reaches
 * FindOrBuildTextMeshGenerator, which normalises the settings, searches the entry list and, on a
 * miss, builds an entry: layout first, then its mesh, bounds and cursor positions. The entries and
 * the record of the last request are unsynchronised globals, so calls must stay on one thread. The
 * per-frame collection and the flush delete entries, and both must also clear the last hit,
 * because the inline lookup dereferences it without asking the list.
 */
#include "Runtime/Text/TextMeshGeneratorCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace TextRendering
{
using TextMeshCacheDetail::CurrentFrame;
using TextMeshCacheDetail::SameText;

namespace
{
// 13 is 1 + 4 + 8, so three channel bits are set. FillMesh and GetTextMeshVertexFormat share the
// mask and must keep agreeing.
constexpr uint32_t kTextMeshChannels = 13; // position, colour, uv0
constexpr uint32_t kHiddenTextMeshFlags = 61;
constexpr int32_t kMaxIdleFrames = 5;
// A multiple of four (16383 quads), so the cap never splits a quad, and each remaining vertex can
// be addressed by a 16-bit index.
constexpr int32_t kMaxMeshVertices = 65532;

using EntryList = dynamic_array<TextMeshGeneratorCacheEntry*>;

// Entries in creation order; made on first use, freed at clean-up.
EntryList* s_Entries = nullptr;
// The last request's parts, which the inline lookup reads.
TextMeshGeneratorCacheEntry*& s_LastHit = TextMeshCacheDetail::g_LastRequest.hit;
// These are references into g_LastRequest, not copies: writing them changes what the inline lookup
// compares against.
TextMeshSettings& s_LastRequest = TextMeshCacheDetail::g_LastRequest.settings;
InstanceID& s_LastRequestFont = TextMeshCacheDetail::g_LastRequest.font;
bool& s_LastRequestDynamic = TextMeshCacheDetail::g_LastRequest.dynamic;
// An instance ID rather than a pointer, so a font destroyed elsewhere shows up as a failed lookup
// instead of a dangling pointer.
InstanceID s_BuiltinFont = 0;
// Where the last hit sat in the list; trusted only while it still holds it.
size_t s_LastHitIndex = 0;

// Deletes the entries from the newest to the oldest but keeps the list object for reuse. Every
// reference handed out earlier is invalid afterwards.
void DestroyEntries()
{
    if (s_Entries == nullptr)
        return;
    for (size_t i = s_Entries->size(); i-- > 0;)
        KORVA_DELETE((*s_Entries)[i], MemLabel::Font);
    s_Entries->clear();
    // Without this the inline lookup would read the text of a freed entry. s_LastHitIndex may stay
    // stale, since it is used only while s_LastHit is set.
    s_LastHit = nullptr;
}

// The entries go before the list that holds their pointers. Resetting the statics lets Entries()
// and GetBuiltinTextFont() start afresh if they are called again.
void CleanupTextMeshGeneratorList(void*)
{
    DestroyEntries();
    KORVA_DELETE(s_Entries, MemLabel::Utility);
    s_Entries = nullptr;
    s_BuiltinFont = 0;
}

EntryList& Entries()
{
    if (s_Entries == nullptr)
        s_Entries = KORVA_NEW(EntryList, MemLabel::Utility, MemLabel::Utility);
    return *s_Entries;
}

const InitCleanupRegistration s_EntriesRegistration(nullptr, &CleanupTextMeshGeneratorList);

// The anchor's column: 0 left, 1 centre, 2 right.
int32_t AnchorColumn(int32_t anchor)
{
    // Anchors run row by row, three to a row: 5 is column 2 of row 1. Callers check for 0 to 8
    // first, as 9 would pass for column 0.
    return anchor % 3;
}

} // namespace

Mesh* CreateHiddenTextMesh()
{
    Object* object = Object::AllocateAndAssignInstanceID(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault));
    Mesh* mesh = static_cast<Mesh*>(object);
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    mesh->SetHideFlags(kHiddenTextMeshFlags);
    return mesh;
}

Font* GetBuiltinTextFont()
{
    // The cast yields null both for a missing object and for one of another type, so either case
    // leads to a new lookup below.
    if (Font* font = dynamic_cast<Font*>(FindObjectByInstanceID(s_BuiltinFont)))
        return font;
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    Font* font = builtins != nullptr ? dynamic_cast<Font*>(builtins->GetResource(Font::GetClassRecordStatic(), "Arial.ttf")) : nullptr;
    s_BuiltinFont = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

// Only records the key. m_Mesh stays 0 and the rectangle and cursors stay empty until Build()
// runs.
TextMeshGeneratorCacheEntry::TextMeshGeneratorCacheEntry(const UTF16String& text, InstanceID font, const TextMeshSettings& settings)
    : m_Font(font), m_Settings(settings), m_Text(text, MemLabel::UTF16String)
{
}

TextMeshGeneratorCacheEntry::~TextMeshGeneratorCacheEntry()
{
    // The entry owns its mesh through the ID alone. The mesh may already have been destroyed from
    // outside, hence the check.
    if (Object* mesh = Object::IDToPointer(m_Mesh))
        DestroySingleObject(mesh);
}

Mesh* TextMeshGeneratorCacheEntry::GetMesh() const
{
    return dynamic_cast<Mesh*>(Object::IDToPointer(m_Mesh));
}

// The entry's mesh, made on first use (and again if it was destroyed);
// otherwise cleared with its vertex layout kept.
Mesh* TextMeshGeneratorCacheEntry::EnsureMesh()
{
    if (Mesh* mesh = GetMesh())
    {
        mesh->Clear(true);
        return mesh;
    }
    Mesh* mesh = CreateHiddenTextMesh();
    mesh->SetUploadUsageBit(true);
    m_Mesh = mesh->GetInstanceID();
    return mesh;
}

// The comparison is one-sided: 9 is a wildcard only in the request, not in the entry. The settings
// must already be normalised as FindOrBuildTextMeshGenerator does it, otherwise an alignment of 3
// or an uncapped size would miss its entry. Floats compare by value, so -0 equals 0 here although
// the byte compare tells them apart. The text comes last, after the cheap fields have ruled out
// most mismatches.
bool TextMeshGeneratorCacheEntry::Matches(const UTF16String& text, InstanceID font, const TextMeshSettings& settings) const
{
    const TextMeshSettings& own = m_Settings;
    const bool anyPlacement = settings.anchor == 9;
    return m_Font == font && (anyPlacement || (own.anchor == settings.anchor && own.alignment == settings.alignment)) &&
           own.wrapWidth == settings.wrapWidth && own.lineSpacing == settings.lineSpacing && own.tabSize == settings.tabSize &&
           own.fontSize == settings.fontSize && own.glyphScale == settings.glyphScale && own.fontStyle == settings.fontStyle &&
           own.richText == settings.richText && own.snapToPixels == settings.snapToPixels && own.color == settings.color &&
           SameText(m_Text, text);
}

void TextMeshGeneratorCacheEntry::Build()
{
    // The font is resolved from its ID at this point, so it may be gone even though the entry was
    // made for a real one.
    Font* font = dynamic_cast<Font*>(FindObjectByInstanceID(m_Font));
    if (font == nullptr)
    {
        // Nothing to lay out with: an empty mesh, an empty rectangle, no cursor.
        EnsureMesh();
        m_TextRect = Rectf();
        m_CursorPositions.clear();
        return;
    }
    dynamic_array<UIVertex> vertices(MemLabel::TempAlloc);
    // Four vertices per character and one spare quad: 5 characters give 24. The spare keeps the
    // buffer from being empty for an empty text.
    vertices.resize_initialized(static_cast<size_t>(m_Text.GetLength()) * 4 + 4, MakeDefaultUIVertex());
    TextMeshGenerator::Settings layout;
    layout.color = m_Settings.color;
    layout.fontSize = m_Settings.fontSize;
    layout.fontStyle = m_Settings.fontStyle;
    layout.maxWidth = m_Settings.wrapWidth;
    layout.richText = m_Settings.richText;
    layout.snapToPixels = m_Settings.snapToPixels;
    layout.alignment = m_Settings.alignment;
    // The layout takes whole tab sizes, so 4.2 and 4.7 both become 4, while Matches still treats
    // them as different settings.
    layout.tabSize = TruncateToInt(m_Settings.tabSize);
    layout.lineSpacing = m_Settings.lineSpacing;
    layout.glyphScale = m_Settings.glyphScale;
    TextMeshGenerator generator(m_Text, font->GetContent(), layout, vertices);
    generator.Generate();
    generator.LayoutCharacters();
    // Must be set before FillMesh, which derives the mesh bounds from m_TextRect.
    m_TextRect = generator.GetTextExtents();
    FillMesh(generator, vertices);
}

// Splits the interleaved vertices into one array per channel, since the mesh takes each channel
// separately, then adds one submesh per material.
void TextMeshGeneratorCacheEntry::FillMesh(const TextMeshGenerator& generator, const dynamic_array<UIVertex>& vertices)
{
    Mesh* mesh = EnsureMesh();
    // Vertices past the cap are left out, so a very long text is cut rather than moved to wider
    // indices.
    const size_t count = std::min(vertices.size(), static_cast<size_t>(kMaxMeshVertices));
    mesh->ResizeVertices(static_cast<uint32_t>(count), kTextMeshChannels);
    dynamic_array<Vector3f> positions(count, MemLabel::TempAlloc);
    dynamic_array<ColorRGBA32> colors(count, MemLabel::TempAlloc);
    dynamic_array<Vector2f> uvs(count, MemLabel::TempAlloc);
    for (size_t v = 0; v < count; ++v)
    {
        positions[v] = vertices[v].position;
        colors[v] = vertices[v].color;
        uvs[v] = vertices[v].uv0;
    }
    mesh->SetVertices(positions.data(), count);
    // Sets the colour-order flag from the graphics capabilities.
    mesh->SetColors32(colors.data(), count);
    mesh->SetUv(0, &uvs.data()->x, 2, count);

    const int32_t materials = generator.GetMaterialCount();
    // The submeshes must exist before indices are assigned to them. A material without indices
    // keeps its empty submesh, so submesh m always belongs to material m.
    mesh->SetSubMeshCount(static_cast<uint32_t>(materials), false);
    for (int32_t m = 0; m < materials; ++m)
    {
        const dynamic_array<uint16_t>& indices = generator.GetIndices(m);
        if (!indices.empty())
            mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), m, 0, Mesh::kIndices16Bit | Mesh::kIndicesKeepBounds);
    }
    const Rectf& r = m_TextRect;
    // Centre and half-size, flat in z: a rectangle with x = 10 and width 40 gives centre 30 and
    // half-width 20. The index calls above leave the bounds alone, so they have to be set here.
    mesh->SetLocalAABB(AABB(Vector3f(r.x + r.width / 2.0f, r.y + r.height / 2.0f, 0.0f), Vector3f(r.width / 2.0f, r.height / 2.0f, 0.0f)));
    mesh->SetVertexAndIndexDirty(kTextMeshChannels, true);
    const dynamic_array<Vector2f>& cursors = generator.GetCursorPositions();
    // Copied because the generator is a local of Build() and dies with it, while cursor queries
    // come later.
    m_CursorPositions.assign(cursors.begin(), cursors.end());
}

// x is the anchor's vertical line in the rectangle and ignores the text's width; y is the top of
// the text block and does use its height. For a rectangle at (10, 20) sized 100 by 50, a text
// height of 20 and anchor 5, the column is 2 and the row 1, giving x = 110 and y = (20 + 20 + 50 -
// 20) / 2 = 35.
Vector2f TextMeshGeneratorCacheEntry::GetAnchorOffset(const Rectf& rect) const
{
    const int32_t anchor = m_Settings.anchor;
    if (anchor < 0 || anchor > 8)
        return Vector2f(0.0f, 0.0f);
    const float h = m_TextRect.height;
    const int32_t column = AnchorColumn(anchor);
    const int32_t row = anchor / 3;
    float x = rect.x;
    if (column == 1)
        x = rect.x + rect.width / 2.0f;
    else if (column == 2)
        x = rect.x + rect.width;
    float y = rect.y;
    if (row == 1)
        y = (rect.y + rect.y + rect.height - h) / 2.0f;
    else if (row == 2)
        y = rect.y + rect.height - h;
    if (m_Settings.snapToPixels)
    {
        // Rounds to the nearest whole number with halves going up: 2.5 becomes 3 and -2.5 becomes
        // -2.
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGeneratorCacheEntry::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    const Vector2f offset = GetAnchorOffset(rect);
    if (m_CursorPositions.empty())
        return offset;
    // An index equal to the length is valid: it is the cursor after the last character.
    int32_t i = index < 0 ? 0 : std::min(index, m_Text.GetLength());
    // First true at i = 16383, where 16383 * 4 + 4 is 65536.
    if (i * 4 + 4 >= 65536)
        i = TextMeshGenerator::kMaxCharacters;
    // A layout cut short has fewer positions than characters.
    i = std::min(i, static_cast<int32_t>(m_CursorPositions.size()) - 1);
    const Vector2f& cursor = m_CursorPositions[static_cast<size_t>(i)];
    return Vector2f(cursor.x + offset.x, cursor.y + offset.y);
}

// The inverse of GetCursorPosition: a binary search over the cursor positions for the one nearest
// the point on its line. It relies on the positions being ordered by line downwards and by x
// within a line.
int32_t TextMeshGeneratorCacheEntry::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Font* font = dynamic_cast<const Font*>(FindObjectByInstanceID(m_Font));
    if (font == nullptr)
        return 0;
    const Vector2f anchor = GetAnchorOffset(rect);
    const Vector2f q(point.x - anchor.x, point.y - anchor.y);
    float lineHeight = font->GetLineSpacing();
    const int32_t size = m_Settings.fontSize, fontSize = font->GetFontSize();
    // Scales the font's own line spacing to the requested size: spacing 20 at font size 10 becomes
    // 30 for size 15. Size 0 means the font's own size, so nothing is scaled.
    if (size != 0 && fontSize != 0)
        lineHeight = lineHeight * static_cast<float>(std::min(size, Font::kMaxFontSize)) / static_cast<float>(fontSize);
    if (m_Settings.snapToPixels)
        lineHeight = std::floor(lineHeight + 0.5f);

    const dynamic_array<Vector2f>& positions = m_CursorPositions;
    const int32_t last = static_cast<int32_t>(positions.size()) - 1;
    int32_t lo = 0, hi = last;
    if (hi < 0)
        return 0;
    // A cursor's line spans from p.y down to p.y + lineHeight. Lines wholly above the point send
    // the search right, lines below it send it left, and on the right line the midpoints to both
    // neighbours decide. With x positions 0, 10 and 20 and q.x = 14, index 1 wins because 14 lies
    // between 5 and 15.
    for (;;)
    {
        const int32_t mid = (lo + hi) >> 1;
        const Vector2f p = positions[static_cast<size_t>(mid)];
        bool goRight = false;
        if (p.y <= q.y - lineHeight)
        {
            goRight = true;
        }
        else if (p.y > q.y)
        {
            hi = mid - 1;
            if (lo >= mid)
                break;
            continue;
        }
        else
        {
            const Vector2f next = positions[static_cast<size_t>(std::min(mid + 1, last))];
            // A neighbour on another line counts as very far away, so a point past the line's end
            // stays on that line. At the last index the neighbour is p itself, and a point to its
            // right ends the loop with hi still at the last index.
            const float nx = next.y == p.y ? next.x : 10000.0f;
            if ((p.x + nx) / 2.0f < q.x)
            {
                goRight = true;
            }
            else
            {
                hi = mid - 1;
                const Vector2f previous = positions[static_cast<size_t>(mid > 0 ? mid - 1 : 0)];
                const float px = previous.y == p.y ? previous.x : -10000.0f;
                if ((p.x + px) / 2.0f <= q.x)
                    return mid;
                if (lo >= mid)
                    break;
                continue;
            }
        }
        if (goRight)
        {
            lo = mid + 1;
            if (mid >= hi)
                break;
        }
    }
    // hi is -1 when the point lies before the first cursor.
    return std::max(hi, 0);
}

namespace TextMeshCacheDetail
{
LastRequest g_LastRequest;

TextMeshGeneratorCacheEntry& FindOrBuildTextMeshGenerator(const UTF16String& text, Font* font, const TextMeshSettings& request)
{
    // Taken before the fallback, so a null font is recorded as 0. The inline lookup requires a
    // font, so null requests always come through here.
    const InstanceID requestFont = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
        font = GetBuiltinTextFont();
    TextMeshSettings settings = request;
    // Noted before the values are zeroed below, because the warning on a miss still needs to know.
    const bool overrides = settings.fontSize != 0 || settings.fontStyle != 0;
    const bool dynamicFont = font != nullptr && font->IsDynamic();
    if (!dynamicFont)
    {
        // Zeroed so that requests differing only in an ignored size or style share one entry.
        settings.fontSize = 0;
        settings.fontStyle = 0;
    }
    settings.fontSize = std::min(settings.fontSize, static_cast<int32_t>(Font::kMaxFontSize));
    if (settings.alignment == 3 && settings.anchor >= 0 && settings.anchor <= 8)
        settings.alignment = AnchorColumn(settings.anchor);
    const InstanceID fontID = font != nullptr ? font->GetInstanceID() : 0;

    // Each return goes through here, which keeps the frame stamp and the last request in step with
    // the entry. The raw request is stored, not the normalised settings, because the inline lookup
    // compares what callers pass. memcpy carries the padding bytes along, which that compare
    // includes.
    const auto hit = [&](TextMeshGeneratorCacheEntry& entry, size_t index) -> TextMeshGeneratorCacheEntry&
    {
        entry.m_LastUsedFrame = CurrentFrame();
        s_LastHit = &entry;
        s_LastHitIndex = index;
        std::memcpy(&s_LastRequest, &request, sizeof(request));
        s_LastRequestFont = requestFont;
        s_LastRequestDynamic = dynamicFont;
        return entry;
    };
    EntryList& entries = Entries();
    // Garbage collection compacts the list and can shift entries, so the remembered index counts
    // only if that slot still holds the last hit.
    const bool lastIndexHolds = s_LastHit != nullptr && s_LastHitIndex < entries.size() && entries[s_LastHitIndex] == s_LastHit;
    // Tried before the list, so for anchor 9 the last hit wins over an earlier match.
    if (s_LastHit != nullptr && s_LastHit->Matches(text, fontID, settings))
        return hit(*s_LastHit, lastIndexHolds ? s_LastHitIndex : 0);
    // A repaint asks for its texts in the order it made them, so the walk
    // starts past the last hit. Only one entry can match a request with a
    // placement; one without takes the first match in list order.
    const size_t count = entries.size();
    const size_t start = settings.anchor != 9 && lastIndexHolds ? s_LastHitIndex + 1 : 0;
    for (size_t k = 0; k < count; ++k)
    {
        // Wraps around the end: with 5 entries and the last hit at 4, start is 5 and the walk goes
        // 0, 1, 2 and on. An empty list never reaches the modulo.
        const size_t i = (start + k) % count;
        TextMeshGeneratorCacheEntry* entry = entries[i];
        if (entry != s_LastHit && entry->Matches(text, fontID, settings))
            return hit(*entry, i);
    }
    if (overrides && font != nullptr && !dynamicFont)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    // An entry needs a real anchor to be placed by. Later requests with 9 still find it, since the
    // wildcard skips the anchor.
    if (settings.anchor == 9)
        settings.anchor = 0;
    TextMeshGeneratorCacheEntry* entry = KORVA_NEW(TextMeshGeneratorCacheEntry, MemLabel::Font, text, fontID, settings);
    entry->Build();
    // The list holds pointers, so its growth does not move entries that callers already refer to.
    entries.push_back(entry);
    return hit(*entry, entries.size() - 1);
}

} // namespace TextMeshCacheDetail

void GarbageCollectTextMeshGenerators()
{
    if (s_Entries == nullptr)
        return;
    EntryList& entries = *s_Entries;
    const int32_t frame = CurrentFrame();
    size_t kept = 0;
    // Destroyed from the last to the first; the rest keep their order.
    for (size_t i = entries.size(); i-- > 0;)
    {
        // At frame 100 an entry last used in frame 95 stays and one from 94 goes.
        if (entries[i]->m_LastUsedFrame < frame - kMaxIdleFrames)
        {
            if (entries[i] == s_LastHit)
                s_LastHit = nullptr;
            KORVA_DELETE(entries[i], MemLabel::Font);
            entries[i] = nullptr;
        }
    }
    for (TextMeshGeneratorCacheEntry* entry : entries)
    {
        // Compacts in place: kept never runs ahead of the slot being read, so no unread pointer is
        // overwritten.
        if (entry != nullptr)
            entries[kept++] = entry;
    }
    entries.resize_uninitialized(kept);
}

void FlushTextMeshGenerators()
{
    DestroyEntries();
}

size_t GetTextMeshGeneratorCount()
{
    return s_Entries != nullptr ? s_Entries->size() : 0;
}

StaticVertexFormat& GetTextMeshVertexFormat()
{
    return StaticVertexFormats::Get(kTextMeshChannels);
}
} // namespace TextRendering
