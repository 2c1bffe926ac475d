/*
 * Draws mesh renderers laid out in their lightmap UV square, so that their materials' meta passes
 * write albedo or emission into the current target. RenderMetaPass first sets shader globals that
 * hold for the whole call, then takes the records one by one: it gathers the material slots, sets
 * the record's UV transform and draws each slot. FindMetaPass picks the pass, the standard
 * material steps in where a slot has none, and the lightmap flag tests filter emission renders.
 * Nothing here binds or clears a target, so that has to happen before the call.
 */
#include "Runtime/GI/Enlighten/GIMetaPass.h"

#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GI/Enlighten/GIModuleStatics.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
int32_t MetaPropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Looked up per call: the property registry may be made again (its ids with
// it), the built-in table may not.
struct MetaPassNames
{
    int32_t vertexControl = MetaPropertyID("korva_MetaVertexControl");
    int32_t fragmentControl = MetaPropertyID("korva_MetaFragmentControl");
    int32_t lightmapST = LightmapSTIndex();
    int32_t dynamicLightmapST = DynamicLightmapSTIndex();

    // The search by name runs on the first call only; later calls return the kept index.
    static int32_t LightmapSTIndex()
    {
        static const int32_t index = FindBuiltinVectorIndex("korva_LightmapST");
        return index;
    }
    static int32_t DynamicLightmapSTIndex()
    {
        static const int32_t index = FindBuiltinVectorIndex("korva_DynamicLightmapST");
        return index;
    }
};

// One passing test is enough. With both emission flags set, a material whose lightmap flags are 2
// fails the real-time test (2 & 5 = 0) but passes the baked one (2 & 6 = 2).
bool PassesEmissionTests(uint32_t flags, const Material& material)
{
    return ((flags & kMetaFlagEmissionRealtime) != 0 && IsMaterialEmissionRealtime(material)) ||
           ((flags & kMetaFlagEmissionBaked) != 0 && IsMaterialEmissionBaked(material));
}
} // namespace

int32_t FindMetaPass(const Shader* shader)
{
    if (shader == nullptr)
        return -1;
    const Quenlar::ParsedShader* parsed = shader->GetParsedShader();
    const Quenlar::SubShader* sub = parsed != nullptr ? parsed->GetActiveSubShader() : nullptr;
    if (sub == nullptr)
        return -1;
    // Searching from the end makes the last match win: with passes 1 and 3 both of the meta light
    // mode the result is 3. Null entries are passed over.
    for (int32_t pass = static_cast<int32_t>(sub->m_Passes.size()) - 1; pass >= 0; --pass)
    {
        if (sub->m_Passes[pass] != nullptr && sub->m_Passes[pass]->m_State.m_LightMode == kMetaPassLightMode)
            return pass;
    }
    return -1;
}

// Bit 1 must be set and bit 2 clear: 2 and 3 pass, 6 does not.
bool IsMaterialEmissionBaked(const Material& material)
{
    return (material.GetLightmapFlags() & 6u) == 2u;
}

// Bit 0 must be set and bit 2 clear: 1 and 3 pass, 5 does not. A value of 3 therefore passes both
// tests, and bit 2 rules out both.
bool IsMaterialEmissionRealtime(const Material& material)
{
    return (material.GetLightmapFlags() & 5u) == 1u;
}

void RenderMetaPass(uint32_t flags, const MetaPassRecord* records, size_t count, int32_t mode)
{
    // Resolved once for all records. Without a standard material, or without a meta pass in it,
    // fallbackPass is -1 and slots that need it are reported and skipped.
    Material* fallback = GetStandardMaterial();
    const int32_t fallbackPass = fallback != nullptr ? FindMetaPass(fallback->GetShader()) : -1;

    const MetaPassNames names;
    ShaderPassContext& context = GetDefaultPassContext();
    ShaderPropertySheet& globals = context.properties;
    const bool vertexControl = (flags & kMetaFlagVertexControl) != 0;
    globals.SetVector(names.vertexControl, ShaderVector4f{vertexControl ? 1.0f : 0.0f, vertexControl ? 0.0f : 1.0f, 0.0f, 0.0f}, 0);
    // Mode 0 turns albedo on even without its flag, while emission follows the flags alone: mode 0
    // with flags 2 gives (1, 1, 0, 0).
    const bool albedo = (flags & kMetaFlagAlbedo) != 0 || mode == kMetaPassModeAlbedo;
    const bool emission = (flags & (kMetaFlagEmissionRealtime | kMetaFlagEmissionBaked)) != 0;
    globals.SetVector(names.fragmentControl, ShaderVector4f{albedo ? 1.0f : 0.0f, emission ? 1.0f : 0.0f, 0.0f, 0.0f}, 0);
    // The data must keep the boost positive: 0 gives an infinite value.
    globals.SetFloat(GetOneOverOutputBoostProperty().index, 0, 1.0f / GetGISettings().m_AlbedoBoost);
    globals.SetFloat(GetMaxOutputValueProperty().index, 0, 0.97f);
    globals.SetFloat(GetUseLinearSpaceProperty().index, 0, GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);

    GfxDevice& device = GetGfxDevice();
    dynamic_array<std::pair<Material*, int32_t>> draws(MemLabel::TempAlloc);
    for (size_t r = 0; r < count; ++r)
    {
        const MetaPassRecord& record = records[r];
        draws.clear();
        Object* object = Object::IDToPointer(record.instanceID);
        // The class record must match exactly, so an object of a derived class is skipped too, as
        // is an identifier that no longer resolves. The match is what makes the static_cast valid.
        auto* renderer = object != nullptr && &object->GetClassRecord() == &MeshRenderer::GetClassRecordStatic()
                             ? static_cast<MeshRenderer*>(object)
                             : nullptr;
        // Objects of the optional rendering interface: no module installs it.
        if (renderer == nullptr)
            continue;
        // An empty slot, or one whose object is not a Material, stays in the list as null with its
        // subset index, so that the fallback can still draw that part of the mesh.
        for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            draws.push_back({dynamic_cast<Material*>(Object::IDToPointer(renderer->GetMaterial(slot))), renderer->GetSubsetIndex(slot)});
        Mesh* mesh = renderer->GetCachedMesh();
        if (mesh == nullptr || draws.empty())
            continue;
        const float* st = record.scaleOffset;
        // Both transforms get the same values, so a pass lands in the same place whichever of the
        // two it reads. A scale of 0.5, 0.5 with offset 0.25, 0 takes UV (1, 1) to (0.75, 0.5).
        SetBuiltinVectorValue(names.lightmapST, st[0], st[1], st[2], st[3]);
        SetBuiltinVectorValue(names.dynamicLightmapST, st[0], st[1], st[2], st[3]);
        const ShaderPropertySheet* block = renderer->GetPropertySheet();
        for (const auto& [slotMaterial, subMesh] : draws)
        {
            Material* material = slotMaterial;
            int32_t pass = material != nullptr ? FindMetaPass(material->GetShader()) : -1;
            if (pass < 0)
            {
                material = fallback;
                pass = fallbackPass;
            }
            if (material == nullptr || pass < 0)
            {
                // The message names the slot's own material, since material already points to the
                // fallback here.
                PrintConsole("GI: material '%s' does not have Meta pass, and could not find default material. Object '%s' will not be "
                             "affecting GI.\n",
                             slotMaterial != nullptr ? slotMaterial->GetName() : "N/A", object != nullptr ? object->GetName() : "N/A");
                continue;
            }
            // Tests the material that will be drawn: for a replaced slot the standard material's
            // flags decide, not those of the slot's material.
            if (mode == kMetaPassModeEmission && !PassesEmissionTests(flags, *material))
                continue;
            const Shader* shader = material->GetShader();
            // The pass was counted within the active sub-shader, so that sub-shader's index has to
            // go with it. A null result skips the slot; otherwise the channels tell the draw which
            // vertex data the pass takes.
            const uint32_t* channels = material->SetPass(pass, context, shader->GetActiveSubShaderIndex());
            if (channels == nullptr)
                continue;
            // The renderer's own properties go to the device after SetPass and before the draw, so
            // that they apply over the material's values.
            if (block != nullptr)
                device.SetShaderPropertiesShared(*block);
            DrawMeshSubmesh(*channels, *mesh, subMesh);
        }
    }
}
