#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <type_traits>

#include "Runtime/Curves/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/Serialized/SerializedStoredMap.h"

class ShaderPropertySheet;
class Texture;

namespace MaterialDetail
{
struct TextureName
{
    static constexpr const char* kTypeName = "PPtr<Texture>";
};
// The mark the stored form gives a tex env's two placement vectors.
constexpr uint32_t kTexEnvPlacementMetaFlag = 0x200000;
} // namespace MaterialDetail

// The texture a saved reference names, through the sheets' texture queries;
// null for none (and, while the texture classes are stand-ins, for every
// reference).
const Texture* ResolveSavedTexture(InstanceID instanceID);

// One saved texture assignment: the texture (an instance identifier, 0 for
// none), its scale and its offset. Stored "m_Texture", then "m_Scale", then
// "m_Offset".
struct KorvaTexEnv
{
    StoredReference<MaterialDetail::TextureName> m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};

    KorvaTexEnv() = default;

    static const char* GetTypeString() { return "KorvaTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale", MaterialDetail::kTexEnvPlacementMetaFlag);
        transfer.Transfer(m_Offset, "m_Offset", MaterialDetail::kTexEnvPlacementMetaFlag);
    }
    bool operator==(const KorvaTexEnv& o) const
    {
        return m_Texture.instanceID == o.m_Texture.instanceID && m_Scale == o.m_Scale && m_Offset == o.m_Offset;
    }
};
KORVA_SERIALIZED_RECORD_TRAITS(KorvaTexEnv, 12 + 4 * 4);

// The values a material's user gave to shader properties, kept whatever the
// shader declares: floats, colours (in the space they were given) and texture
// assignments, each map keyed by property id in ascending order, each id at
// most once. Matrices, buffers and arrays are never saved. Stored under the
// property names, sorted by name so the bytes do not depend on the order in
// which names were registered. Main thread, or the loading thread while the
// material is read.
class KorvaPropertySheet
{
public:
    static constexpr int32_t kVersion = 2;

    std::map<int32_t, KorvaTexEnv> m_TexEnvs;
    std::map<int32_t, float> m_Floats;
    std::map<int32_t, ColorRGBAf> m_Colors;

    // An entry for every savable property of the sheet that this record lacks:
    // floats and colours as the sheet returns them (gamma space for gamma
    // colours), textures with no texture and their "_ST" placement (else
    // (1, 1) and (0, 0)); derived vectors are not saved. True when anything
    // was added; existing entries never change.
    bool AddMissingFromSheet(const ShaderPropertySheet& sheet);
    // Writes the saved values into the sheet, for the properties it holds
    // already, as floats, vectors and textures with their placement; a texture
    // reference that names no texture is applied as none.
    void ApplyToSheet(ShaderPropertySheet& sheet) const;
    // Every entry of the other record that this one lacks.
    void AddMissingFrom(const KorvaPropertySheet& other);
    void Clear();

    static const char* GetTypeString() { return "KorvaPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
KORVA_SERIALIZED_RECORD_TRAITS(KorvaPropertySheet, 3 * 4);

namespace MaterialDetail
{
// One saved map in the stored map form: written sorted by property name
// (FastPropertyName::CompareNames); a read empties the map and keeps the
// first of two equal names; a converting read without the map leaves it.
template <class TransferFunction, class Value>
void TransferSavedPropertyMap(TransferFunction& transfer, std::map<int32_t, Value>& map, const char* name)
{
    StoredMap<FastPropertyName, Value> stored;
    if constexpr (SerializedShaderDetail::kIsWriteKind<TransferFunction>)
    {
        stored.elements.reserve(map.size());
        for (const auto& [id, value] : map)
            stored.elements.push_back({FastPropertyName(id), value, true});
        std::stable_sort(stored.elements.begin(), stored.elements.end(),
                         [](const auto& a, const auto& b) { return FastPropertyName::CompareNames(a.first.index, b.first.index); });
    }
    if (!SerializedShaderDetail::TransferStoredMap(transfer, stored, name))
        return;
    if constexpr (SerializedShaderDetail::kIsReadKind<TransferFunction>)
    {
        map.clear();
        for (const StoredMapPair<FastPropertyName, Value>& element : stored.elements)
        {
            if (element.complete)
                map.emplace(element.first.index, element.second);
        }
    }
}
} // namespace MaterialDetail

template <class TransferFunction> void KorvaPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kVersion);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Only the textures hold references.
        for (auto& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
    }
    else
    {
        MaterialDetail::TransferSavedPropertyMap(transfer, m_TexEnvs, "m_TexEnvs");
        MaterialDetail::TransferSavedPropertyMap(transfer, m_Floats, "m_Floats");
        MaterialDetail::TransferSavedPropertyMap(transfer, m_Colors, "m_Colors");
    }
}
