/*
 * Holds a material's generation state and decides when its textures are computed again.
 * SetInputValue limits a value, stores it and marks the input as changed; RequestGeneration then
 * queues the material, or goes through CloneTextures first if its textures still have to be
 * copied. RefreshTextures brings the package, input images and texture infos in the state in line
 * with the material's own fields. Copies of the state each hold counted references to the linked
 * data and the package, so references are taken before old ones are dropped. RegenerateAll applies
 * this to all the materials it finds.
 */
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ProceduralTextures/SubstanceLinking.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Strings/Format.h"

KORVA_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)

uint32_t GetProceduralInputComponentCount(uint32_t type)
{
    return Substance::GetInputComponentCount(type);
}

bool IsProceduralIntegerType(uint32_t type)
{
    // SetInputValue rounds components of these types to whole numbers.
    return type == 4 || type == 8 || type == 9 || type == 10;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    ReleaseReferences();
}

void ProceduralMaterialData::ReleaseReferences()
{
    // Both pointers are cleared after release, so calling this again, as the destructor does after
    // ReleaseLinkedData, cannot drop a reference twice.
    SubstanceLinkedData::Release(linkedData);
    linkedData = nullptr;
    if (package != nullptr)
        package->Release();
    package = nullptr;
}

void ProceduralMaterialData::CopyFrom(const ProceduralMaterialData& source)
{
    // Without this check a self-copy would clear its own pointers in ReleaseReferences, then copy
    // the nulls back and leak the references.
    if (this == &source)
        return;
    // Take the source's references before dropping ours: they may be the same.
    if (source.linkedData != nullptr)
        source.linkedData->AddRef();
    if (source.package != nullptr)
        source.package->AddRef();
    ReleaseReferences();
    materialID = source.materialID;
    linkedData = source.linkedData;
    package = source.package;
    name = source.name;
    flags = source.flags;
    inputs = source.inputs;
    inputImages = source.inputImages;
    textureInfos = source.textureInfos;
    std::memcpy(hash, source.hash, sizeof hash);
    loadingMode = source.loadingMode;
}

void ProceduralMaterialData::CopyFromMaterial(const ProceduralMaterial& material)
{
    CopyFrom(material.GetData());
    const std::vector<InstanceID>& textures = material.GetTextures();
    for (ProceduralTextureInfo& info : textureInfos)
        if (std::find(textures.begin(), textures.end(), info.textureInstanceID) != textures.end())
        {
            // Whether the texture still exists and holds generated content.
            const ProceduralTexture* texture = FindProceduralTexture(info.textureInstanceID);
            info.valid = texture != nullptr && texture->IsGenerated() && texture->GetTextureParameters().width != 0;
        }
}

ProceduralInput* ProceduralMaterialData::FindInput(const char* inputName)
{
    // All names are tried before any label, so an input named "size" wins over an earlier one
    // merely labelled "size". The pointer leads into the inputs vector and goes stale when that is
    // resized or reassigned.
    for (ProceduralInput& input : inputs)
        if (input.name == inputName)
            return &input;
    for (ProceduralInput& input : inputs)
        if (input.label == inputName)
            return &input;
    return nullptr;
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Material(label, mode)
{
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (m_Package != nullptr)
        m_Package->Release();
}

void ProceduralMaterial::SetPackage(SubstancePackage* package)
{
    // Adding first keeps the package alive when the same one is set again and ours is the last
    // reference. The state's own package pointer does not change until RefreshTextures runs.
    if (package != nullptr)
        package->AddRef();
    if (m_Package != nullptr)
        m_Package->Release();
    m_Package = package;
}

namespace
{
bool IsSizeOrSeed(const std::string& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

void ForceEveryInput(ProceduralMaterialData& data)
{
    for (ProceduralInput& input : data.inputs)
        input.flags |= ProceduralInput::kForced;
}

bool IsBakeAndDiscardWhilePlaying(const ProceduralMaterialData& data)
{
    return IsWorldPlaying() && data.loadingMode == kSubstanceLoadBakeAndDiscard;
}
} // namespace

void ProceduralMaterial::RequestGeneration()
{
    // CloneTextures clears the flag and queues the material itself, so only the next request takes
    // the path below.
    if ((m_Data.flags & ProceduralMaterialData::kCloneTextures) != 0)
    {
        CloneTextures(true);
        return;
    }
    if (IsBakeAndDiscardWhilePlaying(m_Data))
        return;
    m_PendingGenerations += 1;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueSubstance(*this, false);
}

void ProceduralMaterial::CloneTextures(bool rename)
{
    m_Data.flags &= ~ProceduralMaterialData::kCloneTextures;
    if (IsBakeAndDiscardWhilePlaying(m_Data))
        return;
    // The ID is a reference into m_Textures, so each clone replaces its source there. A missing
    // source or a failed clone leaves the old ID in place.
    for (InstanceID& id : m_Textures)
    {
        ProceduralTexture* source = FindProceduralTexture(id);
        if (source == nullptr)
            continue;
        ProceduralTexture* clone = ProceduralTexture::CreateClone(*source, this);
        if (clone == nullptr)
            continue;
        if (rename)
            clone->SetName((std::string(source->GetName()) + " (Clone)").c_str());
        id = clone->GetInstanceID();
    }
    ForceEveryInput(m_Data);
    m_Data.flags |= ProceduralMaterialData::kRegenerateEverything;
    // Must follow the ID swap, since it builds the texture infos from m_Textures.
    RefreshTextures();
    // These two modes get an explicit request flag for the new clones.
    if (m_Data.loadingMode == kSubstanceLoadDoNothing || m_Data.loadingMode == kSubstanceLoadDoNothingCached)
        m_Data.flags |= ProceduralMaterialData::kGenerateRequested;
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr && !system->QueueForLinking(*this))
        m_PendingGenerations += 1;
}

void ProceduralMaterial::RefreshTextures()
{
    if (m_Textures.empty())
        return;
    if (m_Package == nullptr)
    {
        // A missing package breaks the material, except in bake-and-discard mode, which goes on
        // with a null package in the state.
        if (m_Data.loadingMode != kSubstanceLoadBakeAndDiscard)
        {
            m_Data.flags |= ProceduralMaterialData::kBroken;
            return;
        }
    }
    if (m_Package != nullptr)
        m_Package->AddRef();
    if (m_Data.package != nullptr)
        m_Data.package->Release();
    m_Data.package = m_Package;
    size_t imageIndex = 0;
    for (ProceduralInput& input : m_Data.inputs)
    {
        // Image entries are numbered by image inputs alone: types 4, 5, 0, 5 use entries 0 and 1.
        if (input.type != 5)
            continue;
        // A texture that no longer exists is cleared, so no dead ID reaches the image entry.
        if (input.texture != 0 && DereferenceInstanceID(input.texture) == nullptr)
            input.texture = 0;
        if (m_Data.inputImages.size() <= imageIndex)
            m_Data.inputImages.emplace_back();
        m_Data.inputImages[imageIndex++].texture = input.texture;
    }
    m_Data.textureInfos.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = FindProceduralTexture(m_Textures[i]);
        // The first missing texture marks the whole material broken and ends the refresh, so infos
        // after it are not updated. SetInputValueByName ignores a broken material from then on.
        if (texture == nullptr)
        {
            m_Textures[i] = 0;
            m_Data.textureInfos[i] = ProceduralTextureInfo::FromTexture(nullptr);
            m_Data.flags |= ProceduralMaterialData::kBroken;
            return;
        }
        m_Data.textureInfos[i] = ProceduralTextureInfo::FromTexture(texture);
        // A texture shared between materials keeps its first owner.
        if (texture->GetOwner() == nullptr)
            texture->SetOwner(this);
    }
}

void ProceduralMaterial::RegenerateAll(bool flushTextures, bool regenerate)
{
    dynamic_array<InstanceID> ids;
    Object::FindInstanceIDsOfType(ProceduralMaterial::GetClassRecordStatic(), ids, true);
    if (ids.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Work in progress has to end before the flags and textures it may use are changed below.
    if (system != nullptr)
        system->WaitUntilIdle(nullptr);
    for (InstanceID id : ids)
    {
        // The material is looked up again by ID, so one that has gone since the search is skipped.
        ProceduralMaterial* material = FindProceduralMaterial(id);
        if (material == nullptr)
            continue;
        // One texture that is neither baked nor generated cancels regeneration for the whole
        // material, though its other textures are still flushed. With the states generated and
        // then something else, the first is cleared and go ends up false.
        bool go = regenerate;
        if (flushTextures)
            for (InstanceID textureID : material->m_Textures)
                if (ProceduralTexture* texture = FindProceduralTexture(textureID))
                {
                    const int32_t state = texture->GetTextureInfo().uploadState;
                    if (state == ProceduralTextureInfo::kUploadBaked || state == ProceduralTextureInfo::kUploadGenerated)
                    {
                        texture->ClearGenerated();
                        texture->UnloadFromGfxDevice(true);
                    }
                    else
                        go = false;
                }
        // Set even for materials that are skipped just below.
        material->m_Data.flags |= ProceduralMaterialData::kRegenerateAllRequested;
        if (!go)
            continue;
        // RequestGeneration does nothing for this mode while playing, so the textures are uploaded
        // again instead.
        if (material->m_Data.loadingMode == kSubstanceLoadBakeAndDiscard)
        {
            for (InstanceID textureID : material->m_Textures)
                if (ProceduralTexture* texture = FindProceduralTexture(textureID))
                    texture->UploadToGfxDevice();
        }
        else
        {
            ForceEveryInput(material->m_Data);
            material->m_Data.flags |= ProceduralMaterialData::kRegenerateEverything | ProceduralMaterialData::kRegenerateAllRequested;
            material->RequestGeneration();
        }
    }
    // Waits for the work queued above, so the textures are done when this returns.
    if (system != nullptr)
        system->WaitUntilIdle(nullptr);
}

bool ProceduralMaterial::CanSetInputs() const
{
    if (!IsBakeAndDiscardWhilePlaying(m_Data))
        return true;
    WarningStringObject(Format("ProceduralMaterial %s is in 'BakeAndDiscard' mode and its inputs cannot be set.", GetName()),
                        GetInstanceID());
    return false;
}

void ProceduralMaterial::CheckNotFrozen(const char* operation) const
{
    if ((m_Data.flags & ProceduralMaterialData::kFrozen) != 0)
        RaiseInvalidOperationException(
            "ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be used anymore.", GetName(),
            operation);
}

void ProceduralMaterial::SetInputValueByName(const char* name, const float value[4], InstanceID texture)
{
    if (!CanSetInputs())
        return;
    ProceduralInput* input = FindInput(name);
    // An unknown name or a broken material is ignored without a message.
    if (input != nullptr && !m_Data.IsBroken())
        SetInputValue(*input, value, texture);
}

void ProceduralMaterial::SetInputValue(ProceduralInput& input, const float value[4], InstanceID texture)
{
    float v[4] = {value[0], value[1], value[2], value[3]};
    const uint32_t count = GetProceduralInputComponentCount(input.type);
    const bool integer = IsProceduralIntegerType(input.type);
    // An enum value has to be one of the listed entries, or else the first is taken: with entries
    // 1 and 4, a value of 3 becomes 1.
    if (input.propertyKind == ProceduralInput::kPropertyEnum && !input.enumEntries.empty())
    {
        const int32_t chosen = static_cast<int32_t>(v[0]);
        const bool listed = std::any_of(input.enumEntries.begin(), input.enumEntries.end(),
                                        [&](const ProceduralEnumEntry& entry) { return entry.value == chosen; });
        if (!listed)
            v[0] = static_cast<float>(input.enumEntries[0].value);
    }
    else
    {
        for (uint32_t c = 0; c < count; ++c)
        {
            if (integer)
            {
                // Adding a half before cutting the fraction turns 2.6 into 3. Limits are cut as
                // well so the result stays whole: with a maximum of 2.5, that 3 becomes 2.
                const float r = std::trunc(v[c] + 0.5f);
                if ((input.flags & ProceduralInput::kClamp) != 0)
                    v[c] = r < input.minimum ? std::trunc(input.minimum) : (r > input.maximum ? std::trunc(input.maximum) : r);
                else
                    v[c] = r;
            }
            else if ((input.flags & ProceduralInput::kClamp) != 0)
                v[c] = v[c] < input.minimum ? input.minimum : (v[c] > input.maximum ? input.maximum : v[c]);
        }
    }
    // Stays false for texture inputs, so setting the same texture again still marks the input as
    // changed.
    bool unchanged = false;
    if (input.propertyKind == ProceduralInput::kPropertyTexture)
    {
        if (input.texture != texture)
            input.texture = texture;
    }
    else if (count > 0)
    {
        // Only the components the type uses are compared and stored; with a count of 2, the last
        // two floats keep their old values.
        unchanged = std::equal(v, v + count, input.value);
        if (!unchanged)
            std::copy(v, v + count, input.value);
    }
    if (!unchanged)
    {
        input.flags |= ProceduralInput::kChanged;
        // The cached files belong to the old input values. Disabling the cache makes UsesCache
        // false, so this state neither loads nor saves them, and all outputs are computed anew.
        if (m_Data.loadingMode == kSubstanceLoadCached || m_Data.loadingMode == kSubstanceLoadDoNothingCached)
        {
            m_Data.flags |= ProceduralMaterialData::kCacheDisabled | ProceduralMaterialData::kRegenerateEverything;
            ForceEveryInput(m_Data);
        }
    }
    // Runs even when the value is unchanged, but only once, as the flag is cleared.
    // ReleaseLinkedData also drops the state's package, so it is taken again with a reference of
    // its own.
    if ((m_Data.flags & ProceduralMaterialData::kConstSizeAndSeed) != 0 && IsSizeOrSeed(input.name))
    {
        m_Data.flags &= ~ProceduralMaterialData::kConstSizeAndSeed;
        ReleaseLinkedData();
        if (m_Package != nullptr)
        {
            m_Package->AddRef();
            m_Data.package = m_Package;
        }
    }
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationInterval <= 0)
        return;
    // With an interval of 100 ms and a last time of 2.0, the next update comes after 2.1. A time
    // that runs backwards updates at once; otherwise the animation would stand still until the
    // clock caught up.
    if (time < m_LastAnimationTime || time > m_LastAnimationTime + static_cast<float>(m_AnimationInterval) / 1000.0f)
    {
        m_LastAnimationTime = time;
        const float value[4] = {time, 0.0f, 0.0f, 0.0f};
        SetInputValueByName("$time", value);
        RequestGeneration();
    }
}

void ProceduralMaterial::ReleaseLinkedData()
{
    if ((m_Data.flags & ProceduralMaterialData::kLinked) != 0 || m_Data.linkedData != nullptr)
    {
        // The material is unregistered first, because the handle is read from the linked data and
        // ReleaseReferences may free that.
        SubstanceSystem* system = GetSubstanceSystem();
        if (system != nullptr && m_Data.linkedData != nullptr)
            system->RemoveHandleMaterial(m_Data.linkedData->engineHandle, GetInstanceID());
    }
    m_Data.ReleaseReferences();
    // With the linked data gone, every input is forced and all outputs are marked for
    // regeneration.
    ForceEveryInput(m_Data);
    m_Data.flags |= ProceduralMaterialData::kRegenerateEverything;
}

ProceduralTexture* FindProceduralTexture(InstanceID id)
{
    // ID 0, a missing object and an object of another class all give null, so callers need only
    // one check.
    return id != 0 ? dynamic_cast<ProceduralTexture*>(DereferenceInstanceID(id)) : nullptr;
}

ProceduralMaterial* FindProceduralMaterial(InstanceID id)
{
    return id != 0 ? dynamic_cast<ProceduralMaterial*>(DereferenceInstanceID(id)) : nullptr;
}
