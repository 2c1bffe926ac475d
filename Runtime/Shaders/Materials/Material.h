#pragma once

#include <cstdint>
#include <map>
#include <type_traits>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/KorvaPropertySheet.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Quenlar/QuenlarProgram.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Serialized/SerializedStoredMap.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Tags/NamedObject.h"

namespace Quenlar
{
class Pass;
}
struct ShaderPassContext;

// The asset renderers draw with (class 21): a shader, enabled keywords, the
// values its user gave (the saved properties), tag overrides, a custom render
// queue and lightmap flags. Its live state sits in a SharedMaterialData that
// render nodes hold while the material changes: every change unshares first
// (copy-on-write). A material without a shader draws with the error shader.
// Main thread only; the loading thread fills one nobody sees yet.
class Material : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(Material, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kMaterial;
    static constexpr int32_t kVersion = 6;

    Material(MemoryLabel label, ObjectCreationMode mode);
    ~Material() override;

    // The class hooks: the transfers, the reference walk and the default
    // material's creation when graphics start; the clean-up forgets the
    // built-in materials.
    static void InitializeClass();
    static void CleanupClass();

    // A new registered material with the shader (its name taken from the
    // shader), built; the hide flags set.
    static Material* CreateMaterial(Shader* shader, uint32_t hideFlags);
    // A new registered material with the source's name, shader, saved entries
    // and settings.
    static Material* CreateCopy(Material& source, uint32_t hideFlags);
    // The keyword text, render queue, lightmap flags, keyword bits and tag
    // overrides of the source.
    void CopySettingsFrom(Material& source);

    void ResetToDefaults() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;
    // With built data, plus the live sheet's object and flat size.
    int64_t GetMemorySize() const override;

    // Drops the custom queue and the "RenderType" override, parses the keyword
    // text and builds.
    void OnShaderAssigned();
    void SetShader(Shader* shader);
    // The shader, or the error shader (null when that cannot be loaded).
    Shader* GetShader() const;
    InstanceID GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    // Empties the live sheet; the next use builds again.
    void ClearProperties();
    // Before a write of unbuilt data: the saved record gains every property of
    // the shader that it lacks.
    void EnsureSavedPropertiesComplete();
    // Hands the shader and every saved texture to the transfer's functor (the
    // object collector's walk).
    void MarkReachableReferences(PPtrRemapTransfer& collector);

    // Property values by id. A setter changes a saved entry only when one
    // exists; the live sheet always. Getters build first when needed.
    void SetFloat(int32_t id, float value);
    void SetColor(int32_t id, const ColorRGBAf& color);
    void SetMatrix(int32_t id, const Matrix4x4f& matrix);
    // The texture object (null for none).
    void SetTexture(int32_t id, Object* texture);
    void SetTextureScaleAndOffset(int32_t id, const Vector2f& scale, const Vector2f& offset);
    float GetFloat(int32_t id);
    // Colours too, back in gamma space.
    ShaderVector4f GetVector(int32_t id);
    // The saved tex env's texture; null without a saved tex env for the id.
    Object* GetTexture(int32_t id);
    // Built data is read inline: the UI's stencil cache asks six properties on
    // every mask rebuild, through the script binding and the shader services.
    bool HasProperty(int32_t id)
    {
        const SharedMaterialData* data = m_SharedMaterialData;
        if (data != nullptr && data->IsBuilt() && data->shader != nullptr) [[likely]]
            return data->properties.HasProperty(id);
        return BuiltData().properties.HasProperty(id);
    }

    // Keywords: the shared bits and "m_ShaderKeywords" (sorted names).
    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    void UpdateKeywordString();

    // An empty value removes the override.
    void SetTagByName(const char* name, const char* value);
    // A negative value id removes the override of the name id.
    void SetTag(int32_t nameID, int32_t valueID);

    // The active sub-shader's pass count.
    int32_t GetPassCount() const;
    // Applies that pass of that sub-shader; the vertex channel mask or null.
    // Indices out of range are a caller error: asserted in debug and test
    // builds, logged once and nothing applied in release builds.
    const uint32_t* SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex);
    // Builds or refreshes when needed, then applies the pass with the
    // material's keywords OR-ed into the context (restored on return).
    const uint32_t* ApplyPass(Quenlar::Pass& pass, ShaderPassContext& context, Shader* shader);
    // The same with held data, neither built nor refreshed (any thread that
    // holds it); the six chosen programs copied out when asked.
    static const uint32_t* ApplyPassShared(const SharedMaterialData& data, ShaderPassContext& context, Shader* shader, Quenlar::Pass& pass,
                                           const void* grabTarget, Quenlar::SubProgram* outPrograms[kShaderStageCount]);

    // Copy-on-write: makes the material the only holder of its data.
    void UnshareMaterialData();
    // The data with one more reference, built and refreshed first; the caller
    // releases it.
    SharedMaterialData* AcquireSharedMaterialData();
    // The same only for built, clean data; null otherwise. Never builds.
    SharedMaterialData* TryAcquireSharedMaterialData();
    void UpdateStateHashes();
    // After a value set: marks the state dirty when the shader's shadow caster
    // or render state reads the property.
    void CheckStateProperty(int32_t id);
    // The sheet from the shader's defaults completed from the saved record.
    void BuildProperties();

    const SharedMaterialData* GetSharedMaterialData() const { return m_SharedMaterialData; }
    KorvaPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const EngineString& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywords(const EngineString& keywords) { m_ShaderKeywords = keywords; }
    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }

    static const char* GetTypeString() { return "Material"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // The data, made when missing.
    SharedMaterialData& EnsureSharedData();
    // Unshared data, made when missing.
    SharedMaterialData& WritableData();
    // Builds when the data is unbuilt or has no shader.
    SharedMaterialData& BuiltData();
    void SetShaderReference(Shader* shader) { m_Shader = PPtr<Shader>(shader); }

    friend void ReplaceShaderInMaterials(Shader* shader);

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    KorvaPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    SharedMaterialData* m_SharedMaterialData = nullptr;
};

// A registered material made by code, reset and awakened with the mode.
Material* ProduceMaterial(AwakeFromLoadMode mode, MemoryLabel label);

// The built-in materials, hide flags 61, each made once and then returned. The
// default material is made when graphics start (null before); the standard
// and stencil-write materials take their named shader or the error shader.
Material* GetDefaultMaterial();
Material* GetStandardMaterial();
Material* GetStencilWriteMaterial();
void CreateDefaultMaterial();

// Every live material's data that refers to the shader (null: to none) then
// refers to the error shader. Shader assets call it through their hook.
void ReplaceShaderInMaterials(Shader* shader);

template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    if constexpr (SerializedShaderDetail::kIsWriteKind<TransferFunction>)
        EnsureSavedPropertiesComplete();
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Shader, "m_Shader");
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
        return;
    }
    else
    {
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
        // The overrides live in the shared data as ids, stored by name.
        std::map<EngineString, EngineString> stringTagMap;
        if constexpr (SerializedShaderDetail::kIsWriteKind<TransferFunction>)
        {
            if (m_SharedMaterialData != nullptr)
            {
                for (const SortedTagList::Tag& tag : m_SharedMaterialData->tags)
                    stringTagMap.emplace(ShaderTagIDToName(tag.name), ShaderTagIDToName(tag.value));
            }
        }
        [[maybe_unused]] const bool tagsStored = TransferStringMap(transfer, stringTagMap, "stringTagMap");
        if constexpr (SerializedShaderDetail::kIsReadKind<TransferFunction>)
        {
            if (tagsStored)
            {
                SharedMaterialData& data = WritableData();
                data.tags.clear();
                for (const auto& [name, value] : stringTagMap)
                    data.tags.FindOrInsert(ShaderTagNameToID(name.c_str())) = ShaderTagNameToID(value.c_str());
            }
        }
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
}
