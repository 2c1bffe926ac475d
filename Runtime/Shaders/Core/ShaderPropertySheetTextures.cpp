/*
 * Binds textures to sheet properties. A property has a record among the value bytes, plus vectors
 * named after it for scale and offset, texel size and HDR decoding. Setters find or add the record
 * by name id and work through its byte offset. The record links its vectors by indices counted
 * from the start of the vector range; SetDerivedValue follows such an index, or finds or adds the
 * vector by name, then writes four floats. Adding a vector can move the value buffer and shift the
 * texture range, so byte offsets, not references or sheet indices, are kept across those calls.
 */
#include <cmath>
#include <cstring>

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/Internal/SheetStorage.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Strings/EngineString.h"

namespace
{
// Largest distance from scale 1 or offset 0 that WriteScaleOffset still treats as exact.
constexpr float kScaleOffsetSnap = 1e-6f;
// Scale sits in the first two floats and offset in the last two.
const float kDefaultScaleOffset[4] = {1.0f, 1.0f, 0.0f, 0.0f};
const float kDefaultTexelSize[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kDefaultHDRDecode[4] = {1.0f, 1.0f, 0.0f, 0.0f};
} // namespace

// The reference points into m_Values, so take it again after any call that may add a property or
// replace the array's storage.
ShaderTextureProperty& ShaderPropertySheet::TextureAtOffset(int32_t offset)
{
    return *reinterpret_cast<ShaderTextureProperty*>(m_Values.data() + offset);
}

const ShaderTextureProperty& ShaderPropertySheet::GetTextureAtOffset(int32_t offset) const
{
    return *reinterpret_cast<const ShaderTextureProperty*>(m_Values.data() + offset);
}

// Returns a value offset, not an index, or -1 when the property could not be added.
int32_t ShaderPropertySheet::FindOrAddTexture(int32_t id)
{
    const int32_t offset = FindTextureProperty(id);
    return offset >= 0 ? offset : AddTextureProperty(id, nullptr);
}

int32_t ShaderPropertySheet::AddTextureProperty(int32_t id, const ShaderTexturePropertyDeclaration* declaration)
{
    const int32_t index = AddProperty(id, kShaderPropertyTexture, sizeof(ShaderTextureProperty), 0, 0);
    if (index < 0)
        return -1;
    // The index is turned into an offset at once, because each vector added below goes in ahead of
    // the texture range. With vectors at 2 to 4 and this texture at 6, one new vector takes index
    // 5 and the texture becomes 7, while its offset stays the same.
    const int32_t offset = GetValueOffsetAt(index);
    ShaderTextureProperty record;
    if (declaration != nullptr)
    {
        record.declaredDimension = declaration->dimension;
        FastPropertyName defaultTexture;
        // With no default name or no registry, the record gets the index of a default-constructed
        // FastPropertyName.
        if (declaration->defaultTextureName != nullptr && FastPropertyName::IsRegistryInitialized())
            defaultTexture.Init(declaration->defaultTextureName);
        record.defaultTexture = defaultTexture.index;
    }
    // The record must be in place before the three calls below, since they read its index fields
    // and write the new indices back into it.
    TextureAtOffset(offset) = record;
    SetScaleOffsetValue(offset, id, kDefaultScaleOffset);
    SetTexelSizeValue(offset, id, kDefaultTexelSize);
    SetHDRDecodeValue(offset, id, kDefaultHDRDecode);
    return offset;
}

// Here textureID is the name id of the texture property, not of a texture: for "_MainTex" and
// "_ST" the vector is "_MainTex_ST". A vector already set under that name is reused and marked as
// derived, so both uses share one value.
int32_t ShaderPropertySheet::FindOrAddDerivedVector(int32_t textureID, const char* suffix)
{
    // The name needs the registry; without it no derived vector is made.
    if (!FastPropertyName::IsRegistryInitialized())
        return -1;
    EngineString name(FastPropertyName::GetName(textureID));
    name += suffix;
    FastPropertyName vector;
    vector.Init(name.c_str());
    const int32_t found = FindInType(vector.index, kShaderPropertyVector);
    if (found >= 0)
    {
        OwnSheetArray(m_Descriptors, m_Label);
        m_Descriptors[static_cast<size_t>(found)] |= kShaderPropertyDerivedBit;
        // Counted from the range start, the index stays valid when floats are added ahead of the
        // vectors, and new vectors go at the end of the range.
        return found - m_Bounds[kShaderPropertyVector];
    }
    const int32_t added = AddProperty(vector.index, kShaderPropertyVector, sizeof(ShaderVector4f), 0, kShaderPropertyDerivedBit);
    return added < 0 ? -1 : added - m_Bounds[kShaderPropertyVector];
}

// Writes the four floats as given, with no gamma conversion. If the vector can be neither found
// nor added, the value is dropped and the record's index stays as it was, so a later call tries
// again.
void ShaderPropertySheet::SetDerivedValue(int32_t recordOffset, int32_t textureID, int32_t ShaderTextureProperty::*field,
                                          const char* suffix, const float value[4])
{
    OwnSheetArray(m_Values, m_Label);
    int32_t index = TextureAtOffset(recordOffset).*field;
    // An index that does not land in the vector range (a record copied from
    // elsewhere) is made again.
    if (index < 0 || index >= m_Bounds[kShaderPropertyVector + 1] - m_Bounds[kShaderPropertyVector])
    {
        index = FindOrAddDerivedVector(textureID, suffix);
        if (index < 0)
            return;
        // The value buffer may have moved: the record is looked up again.
        TextureAtOffset(recordOffset).*field = index;
    }
    std::memcpy(FloatsAt(m_Bounds[kShaderPropertyVector] + index), value, sizeof(float) * 4);
}

void ShaderPropertySheet::SetScaleOffsetValue(int32_t recordOffset, int32_t textureID, const float value[4])
{
    SetDerivedValue(recordOffset, textureID, &ShaderTextureProperty::scaleOffsetIndex, "_ST", value);
}

void ShaderPropertySheet::SetTexelSizeValue(int32_t recordOffset, int32_t textureID, const float value[4])
{
    SetDerivedValue(recordOffset, textureID, &ShaderTextureProperty::texelSizeIndex, "_TexelSize", value);
}

void ShaderPropertySheet::SetHDRDecodeValue(int32_t recordOffset, int32_t textureID, const float value[4])
{
    SetDerivedValue(recordOffset, textureID, &ShaderTextureProperty::hdrDecodeIndex, "_HDR", value);
}

// With active set, the id and the size come from the active texture and GPU queries instead of the
// plain id and data size. The scale and offset of an existing property are left alone in both
// modes.
void ShaderPropertySheet::AssignTexture(int32_t id, const Texture* texture, bool active)
{
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    OwnSheetArray(m_Values, m_Label);
    if (texture == nullptr)
    {
        // Clearing the binding also resets texel size and decode values, so nothing of the
        // previous texture lingers in them.
        BuiltinTextureParam::Set(TextureAtOffset(offset), 0, 0, 0, id);
        SetTexelSizeValue(offset, id, kDefaultTexelSize);
        SetHDRDecodeValue(offset, id, kDefaultHDRDecode);
        return;
    }
    const ShaderTextureQueries& queries = GetShaderTextureQueries();
    const uint32_t textureID = active ? queries.GetActiveTextureID(*texture) : queries.GetTextureID(*texture);
    BuiltinTextureParam::Set(TextureAtOffset(offset), static_cast<int32_t>(textureID), queries.GetDimension(*texture),
                             queries.GetBindingFlags(*texture), id);
    const int32_t width = active ? queries.GetGPUWidth(*texture) : queries.GetDataWidth(*texture);
    const int32_t height = active ? queries.GetGPUHeight(*texture) : queries.GetDataHeight(*texture);
    const float texelSize[4] = {queries.GetTexelSizeX(*texture), queries.GetTexelSizeY(*texture), static_cast<float>(width),
                                static_cast<float>(height)};
    SetTexelSizeValue(offset, id, texelSize);
    // Linear decoding needs both the project in linear colour space and a texture whose own colour
    // space value is nonzero.
    const bool linear = GetActiveColorSpace() == kLinearColorSpace && queries.GetColorSpace(*texture) != 0;
    float decode[4];
    queries.ComputeTextureDecodeValues(queries.GetUsageMode(*texture), linear, decode);
    SetHDRDecodeValue(offset, id, decode);
}

// Snaps scale and offset separately, and a pair only when both parts are close: scale (1.0000005,
// 1) becomes (1, 1), but (1.0000005, 2) is stored unchanged. Works on a copy, so the caller's
// arrays are not altered.
void ShaderPropertySheet::WriteScaleOffset(int32_t recordOffset, int32_t id, const float scale[2], const float offset[2])
{
    float value[4] = {scale[0], scale[1], offset[0], offset[1]};
    if (std::fabs(value[0] - 1.0f) <= kScaleOffsetSnap && std::fabs(value[1] - 1.0f) <= kScaleOffsetSnap)
    {
        value[0] = 1.0f;
        value[1] = 1.0f;
    }
    if (std::fabs(value[2]) <= kScaleOffsetSnap && std::fabs(value[3]) <= kScaleOffsetSnap)
    {
        value[2] = 0.0f;
        value[3] = 0.0f;
    }
    SetScaleOffsetValue(recordOffset, id, value);
}

void ShaderPropertySheet::SetTexture(int32_t id, const Texture* texture)
{
    AssignTexture(id, texture, false);
}

void ShaderPropertySheet::SetTextureWithPlacement(int32_t id, const Texture* texture, const float scale[2], const float offset[2])
{
    AssignTexture(id, texture, false);
    // AssignTexture returns nothing, so the record is looked up again; a negative result means it
    // could not be added. A null texture still gets its placement written.
    const int32_t record = FindTextureProperty(id);
    if (record >= 0)
        WriteScaleOffset(record, id, scale, offset);
}

void ShaderPropertySheet::SetActiveTextureWithPlacement(int32_t id, const Texture* texture, const float scale[2], const float offset[2])
{
    AssignTexture(id, texture, true);
    const int32_t record = FindTextureProperty(id);
    if (record >= 0)
        WriteScaleOffset(record, id, scale, offset);
}

// Leaves the texture binding as it is; an absent property is first added with default values.
void ShaderPropertySheet::SetTextureScaleOffset(int32_t id, const float scale[2], const float offset[2])
{
    const int32_t record = FindOrAddTexture(id);
    if (record < 0)
        return;
    OwnSheetArray(m_Values, m_Label);
    WriteScaleOffset(record, id, scale, offset);
}

// For a bare texture id whose size the caller supplies. With id 0 the size arguments are ignored
// and the default texel size is used.
void ShaderPropertySheet::SetTextureWithSize(int32_t id, int32_t textureID, int32_t width, int32_t height, float texelWidth,
                                             float texelHeight)
{
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    OwnSheetArray(m_Values, m_Label);
    if (textureID != 0)
    {
        BuiltinTextureParam::Set(TextureAtOffset(offset), textureID, 2, 0, id);
        const float texelSize[4] = {texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height)};
        SetTexelSizeValue(offset, id, texelSize);
    }
    else
    {
        BuiltinTextureParam::Set(TextureAtOffset(offset), 0, 0, 0, id);
        SetTexelSizeValue(offset, id, kDefaultTexelSize);
    }
    SetHDRDecodeValue(offset, id, kDefaultHDRDecode);
}

// A null description and one with texture id 0 both unbind. Scale and offset are not part of the
// description and stay as they were.
void ShaderPropertySheet::SetTextureFromDesc(int32_t id, const ShaderTextureDesc* desc)
{
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    OwnSheetArray(m_Values, m_Label);
    if (desc == nullptr || desc->textureID == 0)
    {
        BuiltinTextureParam::Set(TextureAtOffset(offset), 0, 0, 0, id);
        SetTexelSizeValue(offset, id, kDefaultTexelSize);
        SetHDRDecodeValue(offset, id, kDefaultHDRDecode);
        return;
    }
    BuiltinTextureParam::Set(TextureAtOffset(offset), desc->textureID, desc->dimension, desc->bindingFlags, id);
    SetTexelSizeValue(offset, id, desc->texelSize);
    SetHDRDecodeValue(offset, id, desc->hdrDecode);
}

// Replaces the whole record, its three vector indices included, but copies no vector values;
// CopyTextureFrom brings the vectors along by name.
void ShaderPropertySheet::SetTextureEnv(int32_t id, const ShaderTextureProperty& record)
{
    const ShaderTextureProperty copy = record; // the record may live in this sheet
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    OwnSheetArray(m_Values, m_Label);
    TextureAtOffset(offset) = copy;
}

// Changes the binding only: unlike the other setters it neither creates nor updates the derived
// vectors, even for a new property.
void ShaderPropertySheet::SetTextureWithID(int32_t id, int32_t textureID, int32_t dimension, int32_t bindingFlags)
{
    int32_t offset = FindTextureProperty(id);
    if (offset < 0)
    {
        const int32_t index = AddProperty(id, kShaderPropertyTexture, sizeof(ShaderTextureProperty), 0, 0);
        if (index < 0)
            return;
        offset = GetValueOffsetAt(index);
        TextureAtOffset(offset) = ShaderTextureProperty();
    }
    OwnSheetArray(m_Values, m_Label);
    BuiltinTextureParam::Set(TextureAtOffset(offset), textureID, dimension, bindingFlags, id);
}

void ShaderPropertySheet::CopyTextureFrom(int32_t id, const ShaderPropertySheet& other)
{
    const int32_t otherOffset = other.FindTextureProperty(id);
    if (otherOffset < 0)
        return;
    // Taken by value because other may be this same sheet, where adding a property could move the
    // record.
    const ShaderTextureProperty source = other.GetTextureAtOffset(otherOffset);
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    OwnSheetArray(m_Values, m_Label);
    ShaderTextureProperty& record = TextureAtOffset(offset);
    record.textureID = source.textureID;
    record.dimension = source.dimension;
    record.declaredDimension = source.declaredDimension;
    record.bindingFlags = source.bindingFlags;
    record.defaultTexture = source.defaultTexture;
    // The source's indices count within the other sheet's vector range. Setting -1 makes
    // SetDerivedValue look the vector up by name at its next write.
    record.scaleOffsetIndex = -1;
    record.texelSizeIndex = -1;
    record.hdrDecodeIndex = -1;
    const int32_t otherVectors = other.GetRangeEnd(kShaderPropertyVector) - other.GetRangeBegin(kShaderPropertyVector);
    for (int32_t derived : {source.scaleOffsetIndex, source.texelSizeIndex, source.hdrDecodeIndex})
    {
        // Range-relative index to sheet index: if the other sheet's vectors begin at 3, a derived
        // index of 2 is its property 5. Links outside the range are skipped.
        if (derived >= 0 && derived < otherVectors)
            CopyVectorFrom(other, other.GetRangeBegin(kShaderPropertyVector) + derived);
    }
}

void ShaderPropertySheet::CopyVectorFrom(const ShaderPropertySheet& other, int32_t otherIndex)
{
    if (otherIndex < other.GetRangeBegin(kShaderPropertyVector) || otherIndex >= other.GetRangeEnd(kShaderPropertyVector))
        return;
    const float* stored = other.FloatsAt(otherIndex);
    // The stored floats are already in their held form, so flags are 0; passing the gamma flag
    // would convert a gamma colour a second time in linear colour space.
    const int32_t index = SetVector(other.GetNameAt(otherIndex), ShaderVector4f{stored[0], stored[1], stored[2], stored[3]}, 0);
    // The gamma mark is carried over afterwards so that readers convert the value back as they
    // would in the source sheet.
    if (index >= 0)
        m_Descriptors[static_cast<size_t>(index)] |=
            other.GetDescriptorAt(otherIndex) & (kShaderPropertyGammaBit | kShaderPropertyDerivedBit);
}
