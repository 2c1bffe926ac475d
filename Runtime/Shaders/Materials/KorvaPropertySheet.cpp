/*
 * Moves property values between the saved maps, keyed by property id, and a shader's property
 * sheet, in both directions. Filling from a sheet inserts just the ids the maps lack, and applying
 * to a sheet writes just the ids it already holds, so values saved for another shader's properties
 * are kept without reaching the current one. A build fills first and applies second: the maps gain
 * the missing defaults, then the saved values replace the defaults in the sheet.
 */
#include "Runtime/Shaders/Materials/KorvaPropertySheet.h"

#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"

const Texture* ResolveSavedTexture(InstanceID instanceID)
{
    return instanceID != 0 ? GetShaderTextureQueries().ResolveTexture(instanceID) : nullptr;
}

bool KorvaPropertySheet::AddMissingFromSheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    for (int32_t i = sheet.GetRangeBegin(kShaderPropertyFloat); i < sheet.GetRangeEnd(kShaderPropertyFloat); ++i)
        added = m_Floats.emplace(sheet.GetNameAt(i), sheet.GetFloatAt(i)).second || added;
    for (int32_t i = sheet.GetRangeBegin(kShaderPropertyVector); i < sheet.GetRangeEnd(kShaderPropertyVector); ++i)
    {
        // Texture placement and sizes are derived, never saved.
        if ((sheet.GetDescriptorAt(i) & kShaderPropertyDerivedBit) != 0 || m_Colors.count(sheet.GetNameAt(i)) != 0)
            continue;
        const ShaderVector4f value = sheet.GetVectorAt(i);
        m_Colors.emplace(sheet.GetNameAt(i), ColorRGBAf(value.x, value.y, value.z, value.w));
        added = true;
    }
    for (int32_t i = sheet.GetRangeBegin(kShaderPropertyTexture); i < sheet.GetRangeEnd(kShaderPropertyTexture); ++i)
    {
        if (m_TexEnvs.count(sheet.GetNameAt(i)) != 0)
            continue;
        KorvaTexEnv entry;
        const ShaderTextureProperty& record = sheet.GetTextureAtOffset(sheet.GetValueOffsetAt(i));
        if (record.scaleOffsetIndex >= 0)
        {
            // The index counts from the start of the vector range, not of the sheet: with vectors
            // beginning at 4, an index of 2 reads entry 6.
            const ShaderVector4f placement = sheet.GetVectorAt(sheet.GetRangeBegin(kShaderPropertyVector) + record.scaleOffsetIndex);
            entry.m_Scale = Vector2f(placement.x, placement.y);
            entry.m_Offset = Vector2f(placement.z, placement.w);
        }
        m_TexEnvs.emplace(sheet.GetNameAt(i), entry);
        added = true;
    }
    return added;
}

void KorvaPropertySheet::ApplyToSheet(ShaderPropertySheet& sheet) const
{
    // Flags 0: the sheet's own gamma marks decide the conversions.
    for (const auto& [id, value] : m_Floats)
    {
        if (sheet.FindFloatProperty(id) >= 0)
            sheet.SetFloat(id, 0, value);
    }
    for (const auto& [id, color] : m_Colors)
    {
        if (sheet.FindVectorProperty(id) >= 0)
            sheet.SetVector(id, ShaderVector4f{color.r, color.g, color.b, color.a}, 0);
    }
    for (const auto& [id, entry] : m_TexEnvs)
    {
        if (sheet.FindTextureProperty(id) < 0)
            continue;
        // A reference that resolves to null is still applied, so the scale and offset reach the
        // sheet without a texture.
        const Texture* texture = ResolveSavedTexture(entry.m_Texture.instanceID);
        const float scale[2] = {entry.m_Scale.x, entry.m_Scale.y};
        const float offset[2] = {entry.m_Offset.x, entry.m_Offset.y};
        sheet.SetTextureWithPlacement(id, texture, scale, offset);
    }
}

void KorvaPropertySheet::AddMissingFrom(const KorvaPropertySheet& other)
{
    // A map's insert skips keys it already has: with 0.5 here and 0.8 in the other record under
    // one id, 0.5 stays.
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
}

void KorvaPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
