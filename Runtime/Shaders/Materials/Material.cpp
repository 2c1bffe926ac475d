/*
 * Keeps a material's lasting state (shader reference, saved values, keyword string) apart from a
 * reference-counted block of built data that passes are applied from. A build copies the shader's
 * default sheet into the block, overlays the saved values and hashes the values that render state
 * reads. Setters write through WritableData, which clones the block when someone else holds it, so
 * an acquired snapshot keeps its values. A change to a property that render state reads just marks
 * the hashes dirty; they are recomputed when the block is next acquired or a pass is applied.
 */
#include "Runtime/Shaders/Materials/Material.h"

#include <algorithm>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/UnusedAssets/ReferenceWalk.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Material)

namespace
{
constexpr uint32_t kBuiltinMaterialHideFlags = 61;

// Kept by identifier: the world's teardown destroys them before the class
// clean-up forgets them.
InstanceID s_DefaultMaterial = 0;
InstanceID s_StandardMaterial = 0;
InstanceID s_StencilWriteMaterial = 0;

// Null when the identifier names no object or one of another class, so a cached identifier may
// outlive its material.
Material* LiveMaterial(InstanceID instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(Material::GetClassRecordStatic()) ? static_cast<Material*>(object) : nullptr;
}

// Makes the material on the first call, and again once the cached one has been destroyed. When no
// shader has the name, the material is made with the error shader and cached all the same, so the
// search is not repeated while it lives. A failed creation stores 0, and the next call tries
// again.
Material* BuiltinMaterialNamed(InstanceID& cache, const char* shaderName)
{
    if (Material* material = LiveMaterial(cache))
        return material;
    Shader* shader = GetShaderAssetHooks().FindShaderByName(shaderName);
    Material* material = Material::CreateMaterial(shader != nullptr ? shader : GetErrorShader(), kBuiltinMaterialHideFlags);
    cache = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// The material's keywords OR-ed into a draw's context for one pass
// application; the caller's set is back on every way out.
class MaterialKeywordScope
{
public:
    // The caller's set is copied before the OR. With {A} in the context and {B} in the material,
    // the pass sees {A, B}, and the destructor puts {A} back.
    MaterialKeywordScope(ShaderPassContext& context, const ShaderKeywordSet& keywords) : m_Context(context), m_Previous(context.keywords)
    {
        context.keywords |= keywords;
    }
    ~MaterialKeywordScope() { m_Context.keywords = m_Previous; }
    MaterialKeywordScope(const MaterialKeywordScope&) = delete;
    MaterialKeywordScope& operator=(const MaterialKeywordScope&) = delete;

private:
    // Held by reference, so the context must outlive the scope.
    ShaderPassContext& m_Context;
    ShaderKeywordSet m_Previous;
};

// The cast is unchecked: the function is registered under the Material class identifier and must
// be given nothing but materials.
void WalkMaterialReferences(Object& object, PPtrRemapTransfer& transfer)
{
    static_cast<Material&>(object).MarkReachableReferences(transfer);
}
} // namespace

Material::Material(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

// Covers a material that goes without CleanupBeforeDestroy. That method releases the block too,
// but sets the pointer to null, so the material's reference is dropped once.
Material::~Material()
{
    if (m_SharedMaterialData != nullptr)
        m_SharedMaterialData->Release();
}

// CleanupClass undoes these three registrations in reverse order; one added here needs its
// counterpart there.
void Material::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Material>::Get());
    RegisterReferenceWalk(kClassID, &WalkMaterialReferences);
    GetGlobalCallbacks().engineGraphicsInitialized.Register(&CreateDefaultMaterial);
}

void Material::CleanupClass()
{
    GetGlobalCallbacks().engineGraphicsInitialized.Unregister(&CreateDefaultMaterial);
    UnregisterReferenceWalk(kClassID);
    UnregisterObjectTransferFunctions(kClassID);
    // Forgotten, not destroyed: the world's teardown owns the objects.
    s_DefaultMaterial = 0;
    s_StandardMaterial = 0;
    s_StencilWriteMaterial = 0;
}

// No shader is assigned yet, so both steps work with the error shader if there is one. Resetting
// comes first, so that awakening parses the keywords and builds from cleared values.
Material* ProduceMaterial(AwakeFromLoadMode mode, MemoryLabel label)
{
    Object* object = CreateObjectFromClassRecord(&Material::GetClassRecordStatic(), 0, label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    auto* material = static_cast<Material*>(object);
    material->ResetToDefaults();
    material->AwakeAfterLoad(mode);
    return material;
}

// ProduceMaterial has already built the object with the fallback shader, so the properties are
// built a second time once the real one is set. A null shader leaves the name alone, and the build
// falls back to the error shader.
Material* Material::CreateMaterial(Shader* shader, uint32_t hideFlags)
{
    Material* material = ProduceMaterial(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->SetShaderReference(shader);
    // BuildProperties returns before setting the block's shader when the shader has no default
    // properties, so it is set here first.
    material->WritableData().shader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateCopy(Material& source, uint32_t hideFlags)
{
    Material* copy = ProduceMaterial(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
    if (copy == nullptr)
        return nullptr;
    copy->SetHideFlags(hideFlags);
    copy->SetName(source.GetName());
    copy->m_Shader = source.m_Shader;
    copy->WritableData().shader = static_cast<Shader*>(source.m_Shader);
    // The source's saved entries are added before the build, because the build is what writes
    // saved entries into the sheet.
    copy->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    copy->BuildProperties();
    copy->CopySettingsFrom(source);
    return copy;
}

void Material::CopySettingsFrom(Material& source)
{
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    BuiltData();
    SharedMaterialData& data = WritableData();
    // A source without a block passes on just the three members above; this material's keyword set
    // and tags then stay as they were.
    if (const SharedMaterialData* from = source.m_SharedMaterialData)
    {
        data.keywords = from->keywords;
        data.tags = from->tags;
    }
}

void Material::ResetToDefaults()
{
    SharedMaterialData& data = WritableData();
    data.properties.Clear(false);
    // The flag goes together with the sheet's contents; left set, BuiltData would hand out the
    // emptied sheet as finished.
    data.flags &= ~SharedMaterialData::kBuilt;
    m_SavedProperties.Clear();
    Shader* shader = GetShader();
    WritableData().shader = shader;
    // Without even an error shader the material stays unbuilt, and BuiltData tries again at the
    // next use.
    if (shader == nullptr)
        return;
    OnShaderAssigned();
}

void Material::OnShaderAssigned()
{
    m_CustomRenderQueue = -1;
    // An empty value erases the tag, so one set for the former shader does not carry over to the
    // new one.
    SetTagByName("RenderType", "");
    // Parsed before the build, because the build hashes the shadow caster's values with this set.
    ParseKeywordString(m_ShaderKeywords, WritableData().keywords);
    BuildProperties();
}

// The saved values are not cleared, so they follow the material to its new shader. A float saved
// as 0.3 is applied again if the new shader declares the same id, and otherwise waits in the map.
void Material::SetShader(Shader* shader)
{
    SetShaderReference(shader);
    OnShaderAssigned();
}

// Can still be null when there is no error shader. Code that must know whether the material has a
// shader of its own reads m_Shader instead, as UpdateStateHashes and CheckStateProperty do.
Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader != nullptr ? shader : GetErrorShader();
}

// The keyword string and the saved values are the source here, and the keyword set and the sheet
// are made again from them. Because the built flag is cleared first, a shader without default
// properties leaves the block marked unbuilt instead of passing off an old build as current.
void Material::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    ParseKeywordString(m_ShaderKeywords, WritableData().keywords);
    SharedMaterialData& data = WritableData();
    data.properties.Clear(false);
    data.flags &= ~SharedMaterialData::kBuilt;
    BuildProperties();
}

void Material::CleanupBeforeDestroy()
{
    if (m_SharedMaterialData != nullptr)
    {
        // Holders keep their snapshot; it no longer counts as built.
        m_SharedMaterialData->flags &= ~SharedMaterialData::kBuilt;
        m_SharedMaterialData->Release();
        m_SharedMaterialData = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// Drops the built sheet but not the saved values, from which the next BuiltData call builds it
// again. Anyone holding the shared block keeps the full sheet, since WritableData clones it first.
void Material::ClearProperties()
{
    if (m_SharedMaterialData == nullptr)
        return;
    SharedMaterialData& data = WritableData();
    data.properties.Clear(false);
    data.flags &= ~SharedMaterialData::kBuilt;
}

int64_t Material::GetMemorySize() const
{
    int64_t size = Super::GetMemorySize();
    if (m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt())
        size += static_cast<int64_t>(sizeof(ShaderPropertySheet) + m_SharedMaterialData->properties.GetFlatSize());
    return size;
}

// A build has already filled the saved maps, so a built material has nothing to add. Otherwise the
// shader's defaults are added without the cost of building the sheet and its hashes.
void Material::EnsureSavedPropertiesComplete()
{
    if (m_SharedMaterialData != nullptr && m_SharedMaterialData->IsBuilt())
        return;
    const Shader* shader = GetShader();
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed != nullptr && parsed->m_DefaultProperties != nullptr)
        m_SavedProperties.AddMissingFromSheet(*parsed->m_DefaultProperties);
}

void Material::MarkReachableReferences(PPtrRemapTransfer& collector)
{
    // The remap kind visits the shader and the saved textures, nothing else.
    Transfer(collector);
}

SharedMaterialData& Material::EnsureSharedData()
{
    if (m_SharedMaterialData == nullptr)
        m_SharedMaterialData = new SharedMaterialData();
    return *m_SharedMaterialData;
}

// Gives a block that this material alone holds. The call may replace m_SharedMaterialData, so a
// reference taken earlier can name the old block afterwards and must be fetched again.
SharedMaterialData& Material::WritableData()
{
    EnsureSharedData();
    UnshareMaterialData();
    return *m_SharedMaterialData;
}

// Builds on demand, also when the block's shader is null, as ReplaceShaderInMaterials can leave
// it. The result may still be unbuilt if the shader has no default properties.
SharedMaterialData& Material::BuiltData()
{
    const SharedMaterialData& data = EnsureSharedData();
    if (!data.IsBuilt() || data.shader == nullptr)
        BuildProperties();
    // Read from the member again, because BuildProperties may have swapped the block that data
    // refers to.
    return *m_SharedMaterialData;
}

void Material::UnshareMaterialData()
{
    SharedMaterialData* data = m_SharedMaterialData;
    // A plain read: only this thread adds references, others only release.
    if (data == nullptr || data->GetRefCount() == 1)
        return;
    // Cloned before the release, while this material's own reference still keeps the source alive.
    auto* clone = new SharedMaterialData(*data);
    data->Release();
    m_SharedMaterialData = clone;
}

// The caller receives a reference of its own and must release it. The hashes are brought up to
// date before AddRef: UpdateStateHashes writes through WritableData, which would clone a block
// that already had a second holder.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    BuiltData();
    if (m_SharedMaterialData->IsStateDirty())
        UpdateStateHashes();
    m_SharedMaterialData->AddRef();
    return m_SharedMaterialData;
}

// Never builds or hashes; null means the block is not ready and AcquireSharedMaterialData has to
// do the work.
SharedMaterialData* Material::TryAcquireSharedMaterialData()
{
    SharedMaterialData* data = m_SharedMaterialData;
    // One comparison tests both flags: built must be set and dirty must not. A block that is built
    // and dirty has both bits, differs from kBuilt alone and is refused.
    if (data == nullptr || (data->flags & (SharedMaterialData::kBuilt | SharedMaterialData::kStateDirty)) != SharedMaterialData::kBuilt)
        return nullptr;
    data->AddRef();
    return data;
}

// Lays the saved values over the shader's defaults. With a default of 1.0 and a saved 0.25 the
// sheet ends with 0.25; with nothing saved, 1.0 goes into both the sheet and the saved map.
// Without default properties it returns early and leaves the sheet and the built flag as they
// were.
void Material::BuildProperties()
{
    SharedMaterialData& data = WritableData();
    Shader* shader = GetShader();
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr || parsed->m_DefaultProperties == nullptr)
        return;
    data.properties.CopyFrom(*parsed->m_DefaultProperties);
    m_SavedProperties.AddMissingFromSheet(*parsed->m_DefaultProperties);
    m_SavedProperties.ApplyToSheet(data.properties);
    data.shader = shader;
    data.flags |= SharedMaterialData::kBuilt;
    data.owner = GetInstanceID();
    // Comes last, because UpdateStateHashes leaves the hashes at 0 unless the built flag and the
    // block's shader are set.
    UpdateStateHashes();
}

void Material::UpdateStateHashes()
{
    if (m_SharedMaterialData == nullptr)
        return;
    SharedMaterialData& data = WritableData();
    // The flag and the hashes are reset before the early returns, so a material that cannot be
    // hashed ends with hashes of 0 and is not tried again at each use.
    data.flags &= ~SharedMaterialData::kStateDirty;
    data.shadowCasterHash = 0;
    data.stateValuesHash = 0;
    // Read directly instead of through GetShader: a material that merely falls back to the error
    // shader keeps hashes of 0.
    const Shader* own = m_Shader;
    if (own == nullptr || !data.IsBuilt() || data.shader == nullptr)
        return;
    Quenlar::ParsedShader* parsed = data.shader->GetParsedShader();
    if (parsed == nullptr)
        return;
    ShaderPassContext* context = GetDefaultPassContextPtr();
    const ShaderPropertySheet* global = context != nullptr ? &context->properties : nullptr;
    if (Quenlar::Pass* caster = data.shader->GetShadowCasterPass(); caster != nullptr && context != nullptr)
        data.shadowCasterHash = caster->ComputeProgramValuesHash(data.keywords, data.properties, *context);
    data.stateValuesHash = ComputeStateValuesHash(parsed->m_StatePropertyIDs, &data.properties, global);
    // The cache is prepared under the same hash that ApplyPass later hands to the pass. Without a
    // graphics device the hash is still stored.
    if (IsGfxDevice())
        parsed->PrepareStateCache(static_cast<int32_t>(data.stateValuesHash), &data.properties, global);
}

// Called after a value has been written. The hashes are marked dirty just when the shadow caster
// pass or the render state reads the property, so other changes cause no rehash.
void Material::CheckStateProperty(int32_t id)
{
    Shader* own = m_Shader;
    if (own == nullptr || m_SharedMaterialData == nullptr || !m_SharedMaterialData->IsBuilt())
        return;
    SharedMaterialData& data = WritableData();
    data.shader = own;
    const Quenlar::ParsedShader* parsed = own->GetParsedShader();
    if (parsed == nullptr)
        return;
    bool readByState = false;
    if (const Quenlar::Pass* caster = own->GetShadowCasterPass())
    {
        const dynamic_array<int32_t>& ids = caster->m_UsedPropertyIDs;
        // A binary search needs m_UsedPropertyIDs in ascending order; the state list below is
        // searched from end to end and needs no order.
        readByState = std::binary_search(ids.begin(), ids.end(), id);
    }
    if (!readByState)
        readByState =
            std::find(parsed->m_StatePropertyIDs.begin(), parsed->m_StatePropertyIDs.end(), id) != parsed->m_StatePropertyIDs.end();
    if (readByState)
        data.flags |= SharedMaterialData::kStateDirty;
}

// Property values.

void Material::SetFloat(int32_t id, float value)
{
    // The saved entry is changed before BuiltData, because a build started there writes the saved
    // values into the sheet. SetColor and the texture setters keep the same order.
    if (auto saved = m_SavedProperties.m_Floats.find(id); saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    BuiltData();
    WritableData().properties.SetFloat(id, 0, value);
    CheckStateProperty(id);
}

void Material::SetColor(int32_t id, const ColorRGBAf& color)
{
    if (auto saved = m_SavedProperties.m_Colors.find(id); saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    BuiltData();
    WritableData().properties.SetVector(id, ShaderVector4f{color.r, color.g, color.b, color.a}, 0);
    CheckStateProperty(id);
}

// There is no saved map for matrices, so the value lives in the built sheet alone and is lost at
// the next rebuild, for instance after SetShader or ClearProperties.
void Material::SetMatrix(int32_t id, const Matrix4x4f& matrix)
{
    BuiltData();
    WritableData().properties.SetMatrix(id, matrix, 0);
    CheckStateProperty(id);
}

void Material::SetTexture(int32_t id, Object* texture)
{
    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (auto saved = m_SavedProperties.m_TexEnvs.find(id); saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture.instanceID = textureID;
    // Without a parsed shader of its own the material just records the reference above; a later
    // build resolves it from the saved entry.
    const Shader* shader = m_Shader;
    if (shader != nullptr && shader->GetParsedShader() != nullptr)
    {
        BuiltData();
        WritableData().properties.SetTexture(id, ResolveSavedTexture(textureID));
    }
    CheckStateProperty(id);
}

void Material::SetTextureScaleAndOffset(int32_t id, const Vector2f& scale, const Vector2f& offset)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(id); saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    BuiltData();
    const float scaleValues[2] = {scale.x, scale.y};
    const float offsetValues[2] = {offset.x, offset.y};
    WritableData().properties.SetTextureScaleOffset(id, scaleValues, offsetValues);
    CheckStateProperty(id);
}

float Material::GetFloat(int32_t id)
{
    // Reading can trigger a build, so even a getter may replace the block. A property the sheet
    // lacks reads as 0, the same as a stored zero.
    const ShaderPropertySheet& sheet = BuiltData().properties;
    const int32_t index = sheet.FindInType(id, kShaderPropertyFloat);
    return index >= 0 ? sheet.GetFloatAt(index) : 0.0f;
}

ShaderVector4f Material::GetVector(int32_t id)
{
    const ShaderPropertySheet& sheet = BuiltData().properties;
    const int32_t index = sheet.FindInType(id, kShaderPropertyVector);
    return index >= 0 ? sheet.GetVectorAt(index) : ShaderVector4f{0.0f, 0.0f, 0.0f, 0.0f};
}

Object* Material::GetTexture(int32_t id)
{
    // Answers from the saved reference, not from the sheet. The build comes first because it gives
    // the saved map an entry for each texture the shader declares.
    BuiltData();
    const auto saved = m_SavedProperties.m_TexEnvs.find(id);
    return saved != m_SavedProperties.m_TexEnvs.end() ? DereferenceInstanceID(saved->second.m_Texture.instanceID) : nullptr;
}

// Keywords and tags.

void Material::EnableKeyword(const char* name)
{
    SharedMaterialData& data = WritableData();
    const int32_t index = ShaderKeywordMap::Create(name);
    // A negative index means there is no keyword to switch. Returning when it is already enabled
    // also spares rebuilding the string and marking the hashes dirty.
    if (index < 0 || data.keywords.IsEnabled(index))
        return;
    data.keywords.Enable(index);
    UpdateKeywordString();
}

void Material::DisableKeyword(const char* name)
{
    SharedMaterialData& data = WritableData();
    const int32_t index = ShaderKeywordMap::Create(name);
    if (index < 0 || !data.keywords.IsEnabled(index))
        return;
    data.keywords.Disable(index);
    UpdateKeywordString();
}

// Keeps the string in step with the set, since AwakeAfterLoad parses the set back from the string.
// The hashes become dirty because the shadow caster's hash takes the keywords in.
void Material::UpdateKeywordString()
{
    if (m_SharedMaterialData == nullptr)
        return;
    BuildKeywordString(m_SharedMaterialData->keywords, m_ShaderKeywords);
    WritableData().flags |= SharedMaterialData::kStateDirty;
}

// A null or empty value becomes -1, which SetTag takes as a request to erase, so no tag is stored
// with an empty value.
void Material::SetTagByName(const char* name, const char* value)
{
    SetTag(ShaderTagNameToID(name), value == nullptr || value[0] == '\0' ? -1 : ShaderTagNameToID(value));
}

void Material::SetTag(int32_t nameID, int32_t valueID)
{
    SharedMaterialData& data = WritableData();
    if (valueID < 0)
    {
        data.tags.Erase(data.tags.Find(nameID));
        return;
    }
    data.tags.FindOrInsert(nameID) = valueID;
}

// Passes.

int32_t Material::GetPassCount() const
{
    // Counts the active sub-shader's passes, while SetPass takes the sub-shader from its caller,
    // so the count limits a pass index for the active one alone.
    const Shader* shader = GetShader();
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    const Quenlar::SubShader* active = parsed != nullptr ? parsed->GetActiveSubShader() : nullptr;
    return active != nullptr ? active->m_PassCount : 0;
}

const uint32_t* Material::SetPass(int32_t passIndex, ShaderPassContext& context, int32_t subShaderIndex)
{
    Shader* shader = GetShader();
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return nullptr;
    // The order matters: the sub-shader index is checked before GetSubShader uses it to find the
    // pass count. With two sub-shaders, an index of 2 fails the second test and nothing is looked
    // up.
    const bool inRange = subShaderIndex >= 0 && static_cast<size_t>(subShaderIndex) < parsed->GetSubShaderCount() && passIndex >= 0 &&
                         static_cast<size_t>(passIndex) < parsed->GetSubShader(static_cast<size_t>(subShaderIndex)).m_Passes.size();
    if (!inRange)
    {
        // A wrong index would read outside the shader.
        KORVA_ASSERT_MSG(inRange, "Material::SetPass: the sub-shader or pass index is out of range");
        LogMessageOnce(
            Format("Material::SetPass: shader '%s' has no pass %d in sub-shader %d", shader->GetName(), passIndex, subShaderIndex),
            kLogError, GetInstanceID());
        return nullptr;
    }
    Quenlar::Pass& pass = *parsed->GetSubShader(static_cast<size_t>(subShaderIndex)).m_Passes[static_cast<size_t>(passIndex)];
    return ApplyPass(pass, context, shader);
}

const uint32_t* Material::ApplyPass(Quenlar::Pass& pass, ShaderPassContext& context, Shader* shader)
{
    // The block need not be built yet: the scope takes just the keywords, and a build leaves those
    // alone.
    MaterialKeywordScope keywords(context, EnsureSharedData().keywords);
    SharedMaterialData& data = BuiltData();
    if (data.IsStateDirty())
        UpdateStateHashes();
    // Taken from the member again, since UpdateStateHashes may have replaced the block.
    const SharedMaterialData& applied = *m_SharedMaterialData;
    return pass.ApplyPass(applied.stateValuesHash, applied.properties, context, shader, nullptr, nullptr);
}

// Works from a snapshot and does not touch the material. The data is const, so dirty hashes cannot
// be refreshed here; both acquire methods hand out blocks whose dirty flag is not set.
const uint32_t* Material::ApplyPassShared(const SharedMaterialData& data, ShaderPassContext& context, Shader* shader, Quenlar::Pass& pass,
                                          const void* grabTarget, Quenlar::SubProgram* outPrograms[kShaderStageCount])
{
    MaterialKeywordScope keywords(context, data.keywords);
    return pass.ApplyPass(data.stateValuesHash, data.properties, context, shader, grabTarget, outPrograms);
}

// The built-in materials.

void CreateDefaultMaterial()
{
    // A second graphics start keeps the default material that is still alive.
    if (LiveMaterial(s_DefaultMaterial) != nullptr)
        return;
    Material* material = ProduceMaterial(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
    if (material == nullptr)
        return;
    material->SetHideFlags(kBuiltinMaterialHideFlags);
    s_DefaultMaterial = material->GetInstanceID();
}

// Does not create anything: null until CreateDefaultMaterial has run, or once its material is
// gone. The two getters below create theirs on demand.
Material* GetDefaultMaterial()
{
    return LiveMaterial(s_DefaultMaterial);
}

Material* GetStandardMaterial()
{
    return BuiltinMaterialNamed(s_StandardMaterial, "Standard");
}

Material* GetStencilWriteMaterial()
{
    return BuiltinMaterialNamed(s_StencilWriteMaterial, "Hidden/Internal-StencilWrite");
}

// Exchanges the shader pointer in the materials' blocks and leaves their own m_Shader references
// alone. A material without a block has no such pointer to exchange.
void ReplaceShaderInMaterials(Shader* shader)
{
    dynamic_array<Object*> materials(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Material::GetClassRecordStatic(), materials, false);
    // Only a loaded error shader is taken: shaders go while the world is torn
    // down, the error shader among them, and nothing may load then. Without
    // one the data keeps no shader, and its next build asks for it.
    Shader* replacement = GetLoadedErrorShader();
    for (Object* object : materials)
    {
        auto* material = static_cast<Material*>(object);
        if (material->m_SharedMaterialData == nullptr)
            continue;
        SharedMaterialData& data = material->WritableData();
        if (data.shader == shader)
            data.shader = replacement;
    }
}
