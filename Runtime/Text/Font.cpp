/*
 * Prepares a font's loaded data for use and answers questions about its characters. Loading ends
 * in AwakeAfterLoad, which converts old pixel units, builds the sorted character table from the
 * loaded list and, for a dynamic font, loads its face data and resets its texture. The getters
 * then build a key from character, size, style and scale, and read the entry found for it. A Font
 * owns its FontContent, which in turn owns the map of open faces. Kerning pairs sit in a sorted
 * array of their own.
 */
#include "Runtime/Text/Font.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Time/TimeManager.h"

namespace TextRendering
{
void KerningTable::Sort()
{
    // Find searches by halves, so this must run after entries are added or changed. Being stable,
    // it leaves entries of an equal pair in their stored order, and Find returns the first of
    // them.
    std::stable_sort(values.begin(), values.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
}

const KerningTable::Entry* KerningTable::Find(uint16_t first, uint16_t second) const
{
    const std::pair<uint16_t, uint16_t> key(first, second);
    auto found = std::lower_bound(values.begin(), values.end(), key, [](const Entry& entry, const auto& k) { return entry.first < k; });
    // lower_bound gives the first entry not less than the key, which may be a different pair,
    // hence the equality test. The pointer goes into the vector and is valid only until that is
    // changed.
    return found != values.end() && found->first == key ? &*found : nullptr;
}

FontContent::FontContent(MemoryLabel label) : m_CharacterRects(label), m_FontData(label)
{
    mode = m_ConvertCase;
    m_SearchStart = m_Candidates.end();
    m_FaceMap = KORVA_NEW(FontFaceMap, MemLabel::Font);
}

FontContent::~FontContent()
{
    // The faces are reached through the map, so they are closed before it is deleted.
    CloseFontFaces(*m_FaceMap);
    KORVA_DELETE(m_FaceMap, MemLabel::Font);
}

Font::Font(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_Content = KORVA_NEW(FontContent, label, label);
    m_Content->m_Owner = this;
}

Font::~Font()
{
    // The label must match the one the constructor allocated the content with.
    KORVA_DELETE(m_Content, GetMemoryLabel());
}

void Font::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Font>::Get());
    InitFreeTypeLibrary();
}

void Font::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
    ShutdownFontSystem();
}

void Font::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Content->m_Tracking = 1.0f;
    m_Content->m_AsciiStartOffset = 0;
    m_Content->m_ConvertCase = 0;
    m_Content->mode = 0;
    m_LineSpacing = 0.1f;
}

InstanceID Font::GetTexture() const
{
    // The font's own texture wins; the material's _MainTex is the fallback, and 0 means neither
    // exists.
    if (static_cast<Texture*>(m_Texture) != nullptr)
        return m_Texture.GetInstanceID();
    Material* material = m_DefaultMaterial;
    if (material == nullptr)
        return 0;
    static FastPropertyName s_MainTex;
    if (!s_MainTex.IsValid())
        s_MainTex.Init("_MainTex");
    Object* texture = material->GetTexture(s_MainTex.index);
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

bool Font::HasCharacter(uint32_t ch)
{
    // A dynamic font claims every code from 32 up without looking in its faces; control characters
    // are refused.
    if (IsDynamic())
        return ch >= 32;
    return HasCharacterInTexture(ch, 0, 0, nullptr, 1.0f);
}

void Font::GetCharacterRenderInfo(uint32_t ch, int32_t size, uint32_t style, Rectf& vert, Rectf& uv, bool& flipped, int32_t* flags,
                                  float scale) const
{
    const CharacterInfo* info = FindCharacter(MakeKey(ch, size, style, flags, scale));
    vert = info != nullptr ? info->vert : Rectf();
    uv = info != nullptr ? info->uv : Rectf();
    flipped = info != nullptr && info->flipped;
}

float Font::GetCharacterAdvance(uint32_t ch, int32_t size, uint32_t style, int32_t* flags, float scale) const
{
    const CharacterInfo* info = FindCharacter(MakeKey(ch, size, style, flags, scale));
    // Tracking is applied on reading, so the stored advance stays unscaled: 10 with a tracking of
    // 1.5 gives 15. A character not found gives 0.
    return info != nullptr ? info->advance * m_Content->m_Tracking : 0.0f;
}

void Font::GetCharacterRenderInfoAndAdvance(uint32_t ch, int32_t size, uint32_t style, Rectf& vert, Rectf& uv, bool& flipped,
                                            float& advance, int32_t* flags, float scale) const
{
    const CharacterInfo* info = FindCharacter(MakeKey(ch, size, style, flags, scale));
    vert = info != nullptr ? info->vert : Rectf();
    uv = info != nullptr ? info->uv : Rectf();
    flipped = info != nullptr && info->flipped;
    advance = info != nullptr ? info->advance * m_Content->m_Tracking : 0.0f;
}

bool Font::HasCharacterInTexture(uint32_t ch, int32_t size, uint32_t style, int32_t* flags, float scale)
{
    const TimeManager* time = GetTimeManager();
    return HasCharacterInTexture(ch, size, style, flags, scale, time != nullptr ? time->GetFrameCount() : 0);
}

void Font::BuildCharacterLookup()
{
    FontContent& content = *m_Content;
    content.m_CharacterTable.clear();
    for (size_t i = 0; i < content.m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = content.m_CharacterRects[i];
        // The third entry, stored with -1, becomes character 2. Index and size are both part of
        // the sort key, so they are filled in before the sort. They are written to the loaded list
        // itself, so a later run finds them already set.
        if (info.index == 0xFFFFFFFFu)
            info.index = static_cast<uint32_t>(i);
        if (info.size == 0)
            info.size = m_FontSize;
    }
    // Sorted once rather than inserted in place: a font of many characters would
    // otherwise take quadratic time. A stable sort keeps the first of equal keys.
    content.m_CharacterTable.assign(content.m_CharacterRects.begin(), content.m_CharacterRects.end());
    std::stable_sort(content.m_CharacterTable.begin(), content.m_CharacterTable.end(), CharacterInfoLess);
    // unique drops only neighbours, which works because the sort compares the same four fields.
    content.m_CharacterTable.erase(std::unique(content.m_CharacterTable.begin(), content.m_CharacterTable.end(), CharacterInfoKeyEqual),
                                   content.m_CharacterTable.end());
}

void Font::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    FontContent& content = *m_Content;
    content.mode = content.m_ConvertCase;
    // A negative scale marks metrics not yet converted. With -16 and a texture 256 wide the scale
    // becomes 0.0625, each quad 16 by -16, and an advance of 0.5 becomes 8. The result is
    // positive, so a second awake does not convert again.
    if (content.m_PixelScale < 0.0f)
    {
        const Texture* texture = dynamic_cast<const Texture*>(FindObjectByInstanceID(GetTexture()));
        content.m_PixelScale =
            texture != nullptr && texture->GetDataWidth() > 0 ? -content.m_PixelScale / static_cast<float>(texture->GetDataWidth()) : 1.0f;
        for (CharacterInfo& info : content.m_CharacterRects)
        {
            info.vert = Rectf(0.0f, 0.0f, 1.0f / content.m_PixelScale, -1.0f / content.m_PixelScale);
            info.advance /= content.m_PixelScale;
        }
        m_LineSpacing /= content.m_PixelScale;
    }
    // The table holds copies of the entries, so it is built after the conversion above.
    BuildCharacterLookup();
    if (content.IsDynamic())
    {
        if (content.m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", GetInstanceID());
            content.m_FontNames.emplace_back("Arial");
        }
        LoadDynamicFontData();
        UpdateDynamicFontTexture();
        // A mode with bit 0 set reports the rebuilt texture here, for dynamic fonts only, and
        // skips the text mesh refresh below.
        if (mode == kDefaultAwakeFromLoad || (mode & 1) != 0)
            InvokeFontTextureRebuilt(*this);
    }
    if ((mode & 1) == 0)
        RefreshAllTextMeshes();
}

int32_t Font::StoredFontSizeToInt(float stored)
{
    // Outside int32 (or NaN) the conversion has no value; such data keeps no size.
    if (!(stored > -2147483648.0f && stored < 2147483648.0f))
        return 0;
    // The cast drops the fraction, so 15.9 gives 15. The test above is written as a negated range
    // because NaN fails both comparisons; it also turns exactly -2147483648 into 0.
    return static_cast<int32_t>(stored);
}

void Font::LogGridFontOutOfRange() const
{
    ErrorStringObject(Format("Font grid is out of range: %s", GetName()), GetInstanceID());
}
} // namespace TextRendering
