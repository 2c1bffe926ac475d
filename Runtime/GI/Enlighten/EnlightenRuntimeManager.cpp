/*
 * Keeps a radiosity kit in step with the loaded scenes: which precomputed systems and probe sets
 * it solves, which lights and environment feed it, and which atlas textures it writes.
 * LoadSceneData drives the loading path: files become records keyed by hash, records become
 * systems and probe sets in the kit, and the resulting textures are published to the lightmap
 * settings. Lights and environment take a second path, where a hash of the inputs decides whether
 * anything is sent. The kit's workers use buffers by address, so code that frees such memory first
 * takes its users out and waits for the workers to go idle.
 */
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/GI/Enlighten/EnvironmentFace.h"
#include "Runtime/GI/Enlighten/GIEnvironmentRender.h"
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"
#include "Runtime/GI/Enlighten/GIWorkers.h"
#include "Runtime/GI/Enlighten/KorvaGPUTexture.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/LightingSettings/EnlightenSceneMapping.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/LightAttenuation.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/KorvaPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Stride of one probe in the output buffer, in floats. The buffer's size and each set's start
// address both derive from it, so they must keep using the same value.
constexpr int32_t kProbeRecordFloats = Enlighten::kProbeOutputFloats;
// Mixed in last by ComputeEnvironmentHash. Changing it changes the hash of every realtime
// environment.
constexpr uint32_t kEnvironmentHashConstant = 0x0C02D526u;
// Mask for CollectRealtimeLights, which takes a light when all of its bake bits lie inside the
// mask. With 4, a light with bits 4 passes, while one with bits 2 or 6 does not.
constexpr int32_t kRealtimeBakeBits = 4;

// Keeps the word order that ToHash reads back, so an id survives the trip to the kit's type and
// back unchanged.
Geo::GeoGuid ToGuid(const Hash128& hash)
{
    return Geo::GeoGuid{{hash.u64[0], hash.u64[1]}};
}

Hash128 ToHash(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    hash.u64[0] = guid.words[0];
    hash.u64[1] = guid.words[1];
    return hash;
}

// The hash is both seed and result, so calls chain: each one folds new bytes into what came
// before. The order of calls is therefore part of the final value.
void HashInto(Hash128& hash, const void* bytes, size_t length)
{
    SpookyHash::Hash128(bytes, length, &hash.u64[0], &hash.u64[1]);
}

// Hashes the raw bytes of the value, so a type with padding would bring indeterminate bytes into
// the result.
template <class T> void HashValue(Hash128& hash, const T& value)
{
    HashInto(hash, &value, sizeof(value));
}

// Converts the three colour channels and copies the fourth as it is, since alpha is not gamma
// encoded.
void LinearColour(const float* gamma, float* linear)
{
    for (int k = 0; k < 3; ++k)
        linear[k] = GammaToLinearSpace(gamma[k]);
    linear[3] = gamma[3];
}

// The pointer lives only as long as the string. Passing a temporary works inside a single call
// expression, but the result must not be stored.
const char* Hex(const EngineString& text)
{
    return text.c_str();
}

// Can return null, so callers test the result before they touch the scene mapping.
LightmapSettings* Settings()
{
    return GetLightmapSettings();
}

bool RealtimeLightmapsOn()
{
    return GetGISettings().m_EnableRealtimeLightmaps;
}
} // namespace

// ---- Loaded data -----------------------------------------------------------

bool CreateRadiosityWorkspaces(RadiosityData& data)
{
    // The three loaded inputs determine the sizes of everything made below, so nothing is
    // allocated until all of them are present.
    if (data.m_SystemCore == nullptr || data.m_MaterialData == nullptr || data.m_InputWorkspace == nullptr)
        return false;
    // The workspace and the two buffers are made once and kept when the function runs again on the
    // same record. The texel arrays further down are replaced on each run.
    if (data.m_DynamicMaterialWorkspace == nullptr)
    {
        const uint32_t size = Enlighten::CalcDynamicMaterialWorkspaceSize(data.m_MaterialData, data.m_SystemCore);
        data.m_DynamicMaterialWorkspace = Enlighten::CreateDynamicMaterialWorkspace(
            data.m_MaterialData, Geo::GeoAlignedMalloc(size, 16, "DynamicMaterialWorkspace"), data.m_SystemCore);
    }
    if (data.m_AlbedoBuffer == nullptr)
    {
        const uint32_t size = Enlighten::CalcAlbedoBufferSize(data.m_InputWorkspace);
        data.m_AlbedoBuffer = Enlighten::CreateAlbedoBuffer(data.m_InputWorkspace, Geo::GeoAlignedMalloc(size, 16, "AlbedoBuffer"));
    }
    if (data.m_EmissiveBuffer == nullptr)
    {
        const uint32_t size = Enlighten::CalcEmissiveBufferSize(data.m_InputWorkspace);
        data.m_EmissiveBuffer = Enlighten::CreateEmissiveBuffer(data.m_InputWorkspace, Geo::GeoAlignedMalloc(size, 16, "EmissiveBuffer"));
    }
    // The texel arrays follow the system's own texture size at four bytes per texel: 64 by 32
    // gives 8192 bytes.
    int32_t width = 0;
    int32_t height = 0;
    Enlighten::GetTextureSize(data.m_SystemCore, width, height);
    KORVA_FREE(MemLabel::GI, data.m_AlbedoTextureData);
    KORVA_FREE(MemLabel::GI, data.m_EmissiveTextureData);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // A size of zero still asks for 16 bytes, so that an empty texture yields a real pointer and
    // the null tests at the end report allocation failures alone.
    data.m_AlbedoTextureData = KORVA_MALLOC(MemLabel::GI, bytes == 0 ? 16 : bytes);
    data.m_EmissiveTextureData = KORVA_MALLOC(MemLabel::GI, bytes == 0 ? 16 : bytes);
    if (data.m_AlbedoTextureData != nullptr)
        std::memset(data.m_AlbedoTextureData, 0, bytes);
    if (data.m_EmissiveTextureData != nullptr)
        std::memset(data.m_EmissiveTextureData, 0, bytes);
    // On failure, whatever was allocated stays in the record, where ReleaseRadiosityData finds and
    // frees it.
    return data.m_DynamicMaterialWorkspace != nullptr && data.m_AlbedoBuffer != nullptr && data.m_EmissiveBuffer != nullptr &&
           data.m_AlbedoTextureData != nullptr && data.m_EmissiveTextureData != nullptr;
}

// Frees both the data read from disk and the workspaces made at run time. The caller must make
// sure that no worker still uses the record. The final assignment replaces the stale pointers with
// a default record.
void ReleaseRadiosityData(RadiosityData& data)
{
    FreeLoadedGIData(data);
    Geo::GeoAlignedFree(data.m_DynamicMaterialWorkspace, "DynamicMaterialWorkspace");
    Geo::GeoAlignedFree(data.m_AlbedoBuffer, "AlbedoBuffer");
    Geo::GeoAlignedFree(data.m_EmissiveBuffer, "EmissiveBuffer");
    KORVA_FREE(MemLabel::GI, data.m_AlbedoTextureData);
    KORVA_FREE(MemLabel::GI, data.m_EmissiveTextureData);
    data = RadiosityData();
}

void ReleaseProbeSetData(ProbeSetData& data)
{
    FreeLoadedGIData(data);
    data = ProbeSetData();
}

// ---- Hashes and inputs -----------------------------------------------------

int32_t QuantizeGIHashValue(float value)
{
    // Turns a float into whole thousandths so that tiny jitter mostly leaves a hash alone. Half is
    // added and the cast then truncates toward zero: 0.1234 becomes 123.9 and then 123, 1.0
    // becomes 1000, and -1.0 becomes -999.5 and then -999.
    const double scaled = static_cast<double>(value) * 1000.0 + 0.5;
    // NaN and values outside the int32 range are dealt with before the cast, because converting
    // them to an integer is undefined behaviour in C++.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

// Returns the default hash when no realtime environment is in use, and UpdateEnvironment takes
// that value as the order to remove it. The branches follow the same mode tests as
// RenderEnvironment, so a new mode needs a case in both.
Hash128 ComputeEnvironmentHash(const GIEnvironmentInputs& inputs)
{
    Hash128 hash;
    if (!inputs.usesRealtimeEnvironment)
        return hash;
    if (inputs.ambientMode == 0 && inputs.hasSkyboxMaterial)
    {
        // The material's hash acts as the seed here, so a change to the skybox material carries
        // through everything folded in after it.
        hash = inputs.skyboxMaterialHash;
        int32_t sun[3];
        for (int k = 0; k < 3; ++k)
            sun[k] = QuantizeGIHashValue(inputs.sunDirection[k]);
        // The sun direction enters in thousandths, so 0.5001 and 0.5003 both count as 500 and do
        // not cause a new render. The ambient intensity below enters with its exact bits.
        Hash128 sunHash;
        HashInto(sunHash, sun, sizeof(sun));
        HashValue(hash, sunHash);
        HashValue(hash, inputs.ambientIntensity);
    }
    else if (inputs.ambientMode == 1)
    {
        // The colours are chained in the order sky, equator, ground, so swapping two different
        // ones gives another hash.
        for (const float* colour : {inputs.skyColour, inputs.equatorColour, inputs.groundColour})
        {
            float linear[4];
            LinearColour(colour, linear);
            HashInto(hash, linear, sizeof(linear));
        }
    }
    else if (inputs.skyColour[0] != 0 || inputs.skyColour[1] != 0 || inputs.skyColour[2] != 0)
    {
        // A flat colour is folded in when at least one channel is not zero. Black adds nothing
        // here, and its hash then comes from the mode and the constant below.
        float linear[4];
        LinearColour(inputs.skyColour, linear);
        HashInto(hash, linear, sizeof(linear));
    }
    // Folding in the mode separates environments that have equal colours but are rendered in
    // different ways.
    HashValue(hash, inputs.ambientMode);
    HashValue(hash, kEnvironmentHashConstant);
    return hash;
}

// Gives a value that depends on the material's saved properties, lightmap flags and keywords, but
// not on the order in which the property sheet stores them. A null material gives the default
// hash.
Hash128 ComputeMaterialHash(const Material* material)
{
    Hash128 hash;
    if (material == nullptr)
        return hash;
    KorvaPropertySheet& sheet = const_cast<Material*>(material)->GetSavedProperties();
    dynamic_array<Hash128> entries(MemLabel::TempAlloc);
    // Starts an entry from the text of the property's name instead of its numeric id, so the
    // result does not depend on how ids are numbered.
    auto named = [](int32_t id)
    {
        Hash128 entry;
        const char* name = FastPropertyName::GetName(id);
        HashInto(entry, name, std::strlen(name));
        return entry;
    };
    // Scale and offset represent a texture property. The texture assigned to it does not enter the
    // hash, so swapping that alone leaves the value unchanged.
    for (const auto& [id, texture] : sheet.m_TexEnvs)
    {
        Hash128 entry = named(id);
        HashValue(entry, texture.m_Scale);
        HashValue(entry, texture.m_Offset);
        entries.push_back(entry);
    }
    for (const auto& [id, value] : sheet.m_Floats)
    {
        Hash128 entry = named(id);
        HashValue(entry, value);
        entries.push_back(entry);
    }
    for (const auto& [id, colour] : sheet.m_Colors)
    {
        Hash128 entry = named(id);
        HashValue(entry, colour);
        entries.push_back(entry);
    }
    // Sorting the finished entries by value removes the influence of the containers' iteration
    // order. Without it, equal materials could hash differently.
    std::sort(entries.begin(), entries.end(), GIGuidLess);
    HashInto(hash, entries.data(), entries.size() * sizeof(Hash128));
    HashValue(hash, material->GetLightmapFlags());
    const EngineString& keywords = material->GetShaderKeywords();
    HashInto(hash, keywords.c_str(), keywords.size());
    return hash;
}

// Fills six cube faces one after another, each with resolution times resolution texels of four
// floats. The caller must supply that much room: at resolution 16 it is 6 * 256 * 4 = 6144 floats,
// or 24576 bytes. A false result makes UpdateEnvironment remove the environment.
bool RenderEnvironment(const GIEnvironmentInputs& inputs, int32_t resolution, float* buffer)
{
    if (buffer == nullptr || resolution <= 0)
        return false;
    const size_t faceTexels = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    if (inputs.ambientMode == 0 && inputs.hasSkyboxMaterial)
    {
        // The flag and the pointer are separate inputs: a skybox that is announced but has no
        // material pointer counts as a failed render, with no fallback to the flat colour.
        return inputs.skyboxMaterial != nullptr &&
               RenderSkyboxEnvironment(*inputs.skyboxMaterial, inputs.sunDirection, inputs.ambientIntensity, resolution, buffer);
    }
    if (inputs.ambientMode == 1)
    {
        // Faces 0 to 5: equator, equator, sky, ground, equator, equator; each
        // through an 8-bit face image as the device path would read it.
        const float* faces[6] = {inputs.equatorColour, inputs.equatorColour, inputs.skyColour,
                                 inputs.groundColour,  inputs.equatorColour, inputs.equatorColour};
        for (int face = 0; face < 6; ++face)
        {
            float texel[4];
            for (int k = 0; k < 3; ++k)
            {
                // Intensity is applied before the clamp, so anything above 1 saturates. A product
                // of 0.5 becomes 127.5, rounds to 128 and goes on as 128 / 255, about 0.502,
                // before the conversion to linear.
                const float byte = std::round(std::clamp(faces[face][k] * inputs.ambientIntensity, 0.0f, 1.0f) * 255.0f);
                texel[k] = GammaToLinearSpace(byte / 255.0f);
            }
            texel[3] = 1.0f;
            // Offset in floats: at resolution 16, face 2 starts at 2 * 256 * 4 = 2048.
            float* out = buffer + static_cast<size_t>(face) * faceTexels * 4;
            for (size_t i = 0; i < faceTexels; ++i)
                std::memcpy(out + i * 4, texel, sizeof(texel));
        }
        return true;
    }
    // Handles the remaining cases, including mode 0 without a skybox. One converted sky colour
    // fills all six faces, without the intensity factor and the 8-bit rounding of the gradient
    // case.
    float texel[4];
    LinearColour(inputs.skyColour, texel);
    for (size_t i = 0; i < faceTexels * 6; ++i)
        std::memcpy(buffer + i * 4, texel, sizeof(texel));
    return true;
}

// The result serves as the light's id in the kit. A changed light therefore appears as one id that
// goes and another that arrives. The instance id is left out, so two lights with identical fields
// get the same hash.
Hash128 ComputeLightHash(const GILight& light)
{
    Hash128 hash;
    HashValue(hash, light.type);
    // Matrix elements are compared in thousandths, so very small movements often leave the hash as
    // it was.
    int32_t matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = QuantizeGIHashValue(light.localToWorld[i]);
    if (light.type == 1)
    {
        // A directional light has no position for the kit, so its translation is replaced by that
        // of an untouched matrix: 0, 0, 0 and 1000 for the last element. Moving such a light then
        // keeps its hash.
        matrix[12] = matrix[13] = matrix[14] = QuantizeGIHashValue(0.0f);
        matrix[15] = QuantizeGIHashValue(1.0f);
    }
    Hash128 matrixHash;
    HashInto(matrixHash, matrix, sizeof(matrix));
    HashValue(hash, matrixHash);
    HashValue(hash, light.range);
    HashValue(hash, light.spotAngle);
    HashInto(hash, light.colour, sizeof(light.colour));
    HashValue(hash, light.intensity);
    HashValue(hash, light.bounceIntensity);
    HashValue(hash, light.shadowType);
    // These constant bytes carry nothing about the light, but they are part of the hash sequence:
    // leaving them out would give every light another id.
    const uint32_t zeros32[2] = {0, 0};
    const uint64_t zero64 = 0;
    HashInto(hash, zeros32, sizeof(zeros32));
    HashValue(hash, zero64);
    return hash;
}

// Returns pointers into the caller's array, so the result must not outlive it. The input order is
// kept, and UpdateLights relies on that when it compares lights by their place.
dynamic_array<const GILight*> CollectRealtimeLights(const GILight* lights, size_t count, int32_t mask)
{
    dynamic_array<const GILight*> collected(MemLabel::TempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const GILight& light = lights[i];
        if (light.persistent || !light.enabled || !light.activeInHierarchy)
            continue;
        // Type 3 counts as bake bits 2 whatever its own setting says, so a mask of 4 leaves it
        // out.
        const int32_t bits = light.type == 3 ? 2 : light.bakeType;
        // The light's bits must be a subset of the mask. With a mask of 0, only a light that has
        // no bake bits set gets through.
        if ((bits & mask) == bits)
            collected.push_back(&light);
    }
    return collected;
}

// ---- Manager ---------------------------------------------------------------

EnlightenRuntimeManager::EnlightenRuntimeManager(int32_t processorCount) : m_ProcessorCount(processorCount)
{
}

// The order matters: systems and probe sets leave the kit, the workers stop, the kit goes, and
// then the memory it may have read by address is freed.
EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    RemoveAll();
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->WaitForWorkersIdle();
        m_UpdateManager->StopWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // Takes the records that RemoveAll leaves behind, for instance a probe set that was loaded but
    // never became active in the kit.
    for (auto& entry : m_LoadedData.m_RadiosityData)
        ReleaseRadiosityData(entry.second);
    for (auto& entry : m_LoadedData.m_ProbeSetData)
        ReleaseProbeSetData(entry.second);
    // The environment buffer and the falloff table are handed to the kit by address, so they are
    // freed after it has been released.
    KORVA_FREE(MemLabel::GI, m_EnvironmentBuffer);
    Enlighten::FreeFalloffTable(m_LightFalloffTable);
}

// Queues the system that the renderer belongs to and returns whether it has one. Repeated calls
// queue the same system again, as no check for duplicates is made here.
bool EnlightenRuntimeManager::UpdateMaterials(int32_t rendererInstanceID)
{
    const LightmapSettings* settings = Settings();
    if (settings == nullptr)
        return false;
    const Hash128 system = settings->GetEnlightenSceneMapping().GetInputSystemHash(rendererInstanceID);
    if (system == Hash128())
        return false;
    m_MaterialUpdateQueue.push_back(system);
    return true;
}

// Queues each active system by its id, the same key that AddSystem pushes for a new system.
void EnlightenRuntimeManager::UpdateAllMaterials()
{
    for (const auto& entry : m_Systems)
        m_MaterialUpdateQueue.push_back(entry.first);
}

void EnlightenRuntimeManager::OnSceneLoaded(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const KorvaScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (scene == nullptr)
        return;
    EngineString path = scene->GetPath();
    // A scene with a build index is located through the build settings instead of its own path. An
    // index of -1 means it is not part of the build list, and its own path is used.
    if (scene->GetBuildIndex() != -1)
    {
        BuildSettings* build = GetBuildSettingsPtr();
        path = build != nullptr ? build->GetLevelFileName(scene->GetBuildIndex()) : EngineString();
    }
    LoadSceneData(GetSceneDataFolder(path));
}

// Places the data beside the scene, in a GI folder with a subfolder named after the scene:
// "Levels/Cave.scene" gives "Levels/GI/Cave".
EngineString EnlightenRuntimeManager::GetSceneDataFolder(const EngineString& scenePath)
{
    return AppendPathName(AppendPathName(DeleteLastPathNameComponent(scenePath), "GI"),
                          DeletePathNameExtension(GetLastPathNameComponent(scenePath)));
}

// Only stores the values. They take effect in the next LoadSceneData, which sizes the output
// buffer from the count and places each set at its first probe, so this call must come before it.
void EnlightenRuntimeManager::SetLightProbes(const std::map<Hash128, int32_t, GIHashLess>& firstProbes, int32_t probeCount)
{
    m_ProbeSetFirstProbes = firstProbes;
    m_LightProbeCount = probeCount;
}

// Does nothing without a kit, so callers need no test of their own.
void EnlightenRuntimeManager::WaitForWorkers()
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->WaitForWorkersIdle();
}

// Brings loaded data and kit to what the scene mapping asks for. New data is read before old data
// is dropped, so a hash wanted both before and after stays loaded. Data leaves memory after its
// system or probe set has left the kit.
void EnlightenRuntimeManager::LoadSceneData(const EngineString& folder)
{
    WaitForWorkers();
    GIGuidSet wantedSystems;
    GIGuidSet wantedProbeSets;
    // Without settings both wanted sets stay empty, and everything active is removed further down.
    if (const LightmapSettings* settings = Settings())
    {
        dynamic_array<Hash128> hashes(MemLabel::TempAlloc);
        settings->GetEnlightenSceneMapping().GetRadiositySystemHashes(hashes);
        for (const Hash128& hash : hashes)
            wantedSystems.Insert(hash);
        hashes.clear();
        settings->GetEnlightenSceneMapping().GetProbesetHashes(hashes);
        for (const Hash128& hash : hashes)
            wantedProbeSets.Insert(hash);
    }
    // An empty folder loads nothing new: only what is no longer mapped goes.
    if (!folder.empty())
    {
        LoadSystemData(folder, wantedSystems);
        LoadProbeSetData(folder, wantedProbeSets);
    }
    // The buffer is rebuilt when the number of probes changes, and also when the group of sets
    // changes at an equal count, since the places inside the buffer may then have moved.
    const size_t probeFloats = static_cast<size_t>(m_LightProbeCount) * kProbeRecordFloats;
    if (probeFloats != m_ProbeOutputBuffer.size() || !GIGuidSet::SameContents(wantedProbeSets, m_LoadedData.m_LoadedProbeSetHashes))
    {
        WaitForWorkers();
        // Probe sets write into the buffer by address: take them out first.
        GIGuidSet none;
        // Passing false keeps the loaded probe data, so the sets can be added again at their new
        // addresses without reading the files.
        UpdateProbeSets(none, false);
        WaitForWorkers();
        m_ProbeOutputBuffer.resize_initialized(probeFloats, 0.0f, true);
        // With an unchanged size the buffer would keep its old values. Clearing it stops a set
        // from showing output that another one wrote at the same place.
        std::fill(m_ProbeOutputBuffer.begin(), m_ProbeOutputBuffer.end(), 0.0f);
    }
    if (m_UpdateManager == nullptr)
    {
        // A scene that maps no system and no probe set makes no kit: a game
        // without real-time GI data does no work in slot 74.
        if (wantedSystems.empty() && wantedProbeSets.empty())
            return;
        // Already adds everything that is loaded, wanted or not. The calls below then take out
        // whatever is no longer wanted.
        RecreateUpdateManager();
    }

    // The first pass matches the kit to the wanted sets and frees the data of whatever it removes.
    UpdateSystems(wantedSystems, true);
    UpdateProbeSets(wantedProbeSets, true);

    m_LoadedData.m_LoadedSystemHashes.Sort();
    m_LoadedData.m_LoadedProbeSetHashes.Sort();
    dynamic_array<Hash128> unwanted(MemLabel::TempAlloc);
    dynamic_array<Hash128> missing(MemLabel::TempAlloc);
    // Diff puts into its first result what the second set has and the first lacks. With A and B
    // wanted and B and C loaded, C is unwanted and its data goes; A is missing, and that result is
    // not used here.
    Diff(wantedSystems, m_LoadedData.m_LoadedSystemHashes, unwanted, missing);
    for (const Hash128& hash : unwanted)
        DropSystemData(hash);
    unwanted.clear();
    missing.clear();
    Diff(wantedProbeSets, m_LoadedData.m_LoadedProbeSetHashes, unwanted, missing);
    for (const Hash128& hash : unwanted)
        DropProbeSetData(hash);
    // The second pass matches the kit to what is really loaded. It gives a loaded system that the
    // first pass could not add another try.
    UpdateSystems(m_LoadedData.m_LoadedSystemHashes, false);
    UpdateProbeSets(m_LoadedData.m_LoadedProbeSetHashes, false);

    if (m_AlwaysOn || RealtimeLightmapsOn())
    {
        UpdateAllMaterials();
        // All ones stands for "unknown" and forces the next UpdateEnvironment to act. The default
        // hash would not do, because it is the value for no environment and would hide that case.
        m_EnvironmentHash.u64[0] = m_EnvironmentHash.u64[1] = ~0ull;
    }
    // Comes last because the output textures are created while systems are added.
    PublishOutputTextures();
}

// Reads the files of each wanted system that has no record yet. A system counts as loaded when it
// has its core and, with it, both the albedo texture and the texel map.
void EnlightenRuntimeManager::LoadSystemData(const EngineString& folder, GIGuidSet& wanted)
{
    wanted.Sort();
    const char* base = folder.c_str();
    RadiosityDataMap& records = m_LoadedData.m_RadiosityData;
    for (const Hash128& hash : wanted)
    {
        // An existing record is kept as it is, so data shared with an earlier load is not read
        // twice.
        if (records.count(hash) != 0)
            continue;
        bool ok = StoreRadiosityDataField<&RadiosityData::m_InputWorkspace, LoadInputWorkspace>(base, hash, records);
        // The old result stands to the right of the call on purpose: with the operands swapped,
        // one failed read would skip the remaining ones.
        ok = StoreRadiosityDataField<&RadiosityData::m_VisibilityData, LoadVisibilityData>(base, hash, records) && ok;
        bool drop = false;
        if (StoreRadiosityDataField<&RadiosityData::m_SystemCore, LoadRadSystemCore>(base, hash, records))
        {
            const bool albedo = StoreRadiosityDataField<&RadiosityData::m_AlbedoTexture, LoadRGBXTexture>(base, hash, records);
            const bool texelMap = StoreRadiosityDataField<&RadiosityData::m_TexelMap, LoadGITexelMap>(base, hash, records);
            // A core is of no use here without its albedo texture and texel map, so if either is
            // absent the record is thrown away.
            drop = !albedo || !texelMap;
            ok = ok && !drop;
        }
        else
            ok = false;
        ok = StoreRadiosityDataField<&RadiosityData::m_MaterialData, LoadClusterAlbedoWorkspace>(base, hash, records) && ok;
        // The whole record goes, the material data read last included, so
        // that a later load tries the hash again.
        if (drop)
        {
            auto found = records.find(hash);
            if (found != records.end())
            {
                ReleaseRadiosityData(found->second);
                records.erase(found);
            }
        }
        else if (records.count(hash) != 0 && records[hash].m_SystemCore != nullptr)
            m_LoadedData.m_LoadedSystemHashes.Insert(hash);
        // The message does not always mean that the system is absent. If just the input workspace,
        // visibility or material data failed, the system is still listed as loaded.
        if (!ok)
            ErrorString(Format("Failed loading Enlighten system data for hash: 0x%s", Hex(Hash128ToString(hash))));
    }
}

// A probe set needs both its core and its positions before it is listed as loaded. Failed reads
// are passed over here without a message of their own.
void EnlightenRuntimeManager::LoadProbeSetData(const EngineString& folder, GIGuidSet& wanted)
{
    wanted.Sort();
    const char* base = folder.c_str();
    ProbeSetDataMap& records = m_LoadedData.m_ProbeSetData;
    for (const Hash128& hash : wanted)
    {
        if (records.count(hash) != 0)
            continue;
        if (!StoreProbeSetDataField<&ProbeSetData::m_ProbeSetCore, LoadRadProbeSetCore>(base, hash, records))
            continue;
        if (!StoreProbeSetDataField<&ProbeSetData::m_Positions, LoadProbeSetPositions>(base, hash, records))
        {
            // The core has already been stored at this point, so the half-filled record is removed
            // and a later load can try again.
            DropProbeSetData(hash);
            continue;
        }
        m_LoadedData.m_LoadedProbeSetHashes.Insert(hash);
    }
}

// Removes the record and its entry in the loaded list together, so the two stay in step. It does
// not wait for the workers: the system must be out of the kit and the workers idle before the
// call.
void EnlightenRuntimeManager::DropSystemData(const Hash128& hash)
{
    auto found = m_LoadedData.m_RadiosityData.find(hash);
    if (found != m_LoadedData.m_RadiosityData.end())
    {
        ReleaseRadiosityData(found->second);
        m_LoadedData.m_RadiosityData.erase(found);
    }
    m_LoadedData.m_LoadedSystemHashes.Remove(hash);
}

// Needs idle workers too, which UpdateProbeSets ensures before it calls this.
void EnlightenRuntimeManager::DropProbeSetData(const Hash128& hash)
{
    auto found = m_LoadedData.m_ProbeSetData.find(hash);
    if (found != m_LoadedData.m_ProbeSetData.end())
    {
        ReleaseProbeSetData(found->second);
        m_LoadedData.m_ProbeSetData.erase(found);
    }
    m_LoadedData.m_LoadedProbeSetHashes.Remove(hash);
}

// Applies the difference between the active systems and the wanted ones, removals first. Returns
// false when there is no kit or nothing differs.
bool EnlightenRuntimeManager::UpdateSystems(GIGuidSet& wanted, bool dropData)
{
    if (m_UpdateManager == nullptr)
        return false;
    dynamic_array<Hash128> added(MemLabel::TempAlloc);
    dynamic_array<GIGuidMapEntry<Hash128>> removed(MemLabel::TempAlloc);
    if (Diff(m_ActiveSystems, wanted, added, removed) == 0)
        return false;
    for (const GIGuidMapEntry<Hash128>& entry : removed)
        RemoveSystem(entry.key, entry.value, dropData);
    for (const Hash128& hash : added)
        AddSystem(hash);
    m_UpdateManager->SetUpdateCounters(-1, -1, -1);
    return true;
}

// A system is known by two keys: the hash of its data files and the id stored in its core, which
// the kit uses. Both are needed to clear all the maps.
void EnlightenRuntimeManager::RemoveSystem(const Hash128& radiosityHash, const Hash128& systemId, bool dropData)
{
    auto found = m_Systems.find(systemId);
    if (found != m_Systems.end())
    {
        // The solution space is reached through the system pointer, so it has to go while the
        // system still exists.
        m_UpdateManager->ReleaseSystemSolutionSpaces(found->second);
        m_UpdateManager->RemoveSystem(found->second);
        m_Systems.erase(found);
    }
    m_SystemDataBySystem.erase(systemId);
    m_ActiveSystems.Remove(radiosityHash);
    if (dropData)
    {
        // Workers may still be reading the record after the removal calls, so its memory is freed
        // once they are idle.
        WaitForWorkers();
        DropSystemData(radiosityHash);
    }
}

// Builds a kit system from a loaded record and gives it output textures and a solution space. The
// maps are filled at the very end, so an early return leaves no entry for a system the kit does
// not solve.
void EnlightenRuntimeManager::AddSystem(const Hash128& hash)
{
    const EngineString name = Hash128ToString(hash);
    auto found = m_LoadedData.m_RadiosityData.find(hash);
    if (found == m_LoadedData.m_RadiosityData.end() || found->second.m_SystemCore == nullptr)
    {
        ErrorString(Format("Error adding Enlighten system data: %s. RadiosityData is missing.", name.c_str()));
        return;
    }
    RadiosityData& data = found->second;
    // The cast relies on the kit allocating AtlasedSystem objects. The extra type carries the
    // atlas record that GetOutputTexelAddress attaches.
    auto* system = static_cast<AtlasedSystem*>(m_UpdateManager->AllocateSystem(data.m_InputWorkspace, data.m_VisibilityData, 1));
    if (system == nullptr)
    {
        ErrorString(Format("Error adding Enlighten system %s: Failed to allocate system.", name.c_str()));
        return;
    }
    if (!m_UpdateManager->AddSystem(system))
    {
        m_UpdateManager->RemoveSystem(system);
        ErrorString(Format("Error adding Enlighten system %s: Failed to add system to manager.", name.c_str()));
        return;
    }
    const Enlighten::RadSystemCore& core = *data.m_SystemCore;
    // From here on the id in the core identifies the system, while the data hash leads back to the
    // loaded record.
    const Hash128 systemId = ToHash(core.systemId);
    Enlighten::IGpuTexture* textures[4] = {nullptr, nullptr, nullptr, nullptr};
    // Two of the four texture slots are filled, one for each output written into the atlas. The
    // others stay null.
    for (int32_t output = 0; output < 2; ++output)
    {
        void* texels = GetOutputTexelAddress(systemId, *system, output, data);
        KorvaGPUTextureUpdater* updater =
            KorvaGPUTextureUpdater::Create(Enlighten::kOutputTextureFormatRgbm8, GetAtlasRowSize(systemId), core.outputWidth,
                                           core.outputHeight, texels, GetActiveColorSpace(), 5, output);
        textures[output] = KorvaGPUTexture::Create(updater);
    }
    Enlighten::SystemSolutionSpace* space = m_UpdateManager->AllocateSystemSolutionSpace(&core, textures, 6);
    if (space == nullptr)
    {
        // The textures have not been handed to a solution space, so they are released here. Slots
        // that were never filled are skipped.
        for (Enlighten::IGpuTexture* texture : textures)
        {
            if (texture != nullptr)
                texture->Release();
        }
        // Left in the kit, the system would hold its atlas references and
        // stay out of the bookkeeping for good.
        m_UpdateManager->RemoveSystem(system);
        ErrorString(Format("Error adding Enlighten system %s: Failed to allocate system solution space.", name.c_str()));
        return;
    }
    m_UpdateManager->SetSystemSolutionSpace(system, space);
    // Ties the system to the environment id that UpdateEnvironment fills or removes, so a later
    // environment reaches it without another call per system.
    m_UpdateManager->SetSystemEnvironment(system, m_EnvironmentId);
    m_ActiveSystems.Insert({hash, systemId});
    m_Systems[systemId] = system;
    // Probe sets use this map too. It leads from a kit id back to the hash of the loaded data.
    m_SystemDataBySystem[systemId] = hash;
    // A new system has received no material input yet, so its id is queued for it.
    m_MaterialUpdateQueue.push_back(systemId);
}

// Works like UpdateSystems, but takes sets out by their id instead of by pointer. Passing dropData
// as false leaves the loaded records ready to be added again.
bool EnlightenRuntimeManager::UpdateProbeSets(GIGuidSet& wanted, bool dropData)
{
    if (m_UpdateManager == nullptr)
        return false;
    dynamic_array<Hash128> added(MemLabel::TempAlloc);
    dynamic_array<GIGuidMapEntry<Hash128>> removed(MemLabel::TempAlloc);
    if (Diff(m_ActiveProbeSets, wanted, added, removed) == 0)
        return false;
    for (const GIGuidMapEntry<Hash128>& entry : removed)
    {
        m_UpdateManager->RemoveProbeSet(ToGuid(entry.value));
        m_SystemDataBySystem.erase(entry.value);
        m_ProbeSets.erase(entry.value);
        m_ActiveProbeSets.Remove(entry.key);
        if (dropData)
        {
            // The wait comes before the data is freed, since a worker may still be solving the set
            // that was just removed.
            WaitForWorkers();
            DropProbeSetData(entry.key);
        }
    }
    for (const Hash128& hash : added)
        AddProbeSet(hash);
    m_UpdateManager->SetUpdateCounters(-1, -1, -1);
    return true;
}

// Places a loaded set in the shared output buffer and registers it with the kit. The maps are
// filled only after the kit has accepted it.
void EnlightenRuntimeManager::AddProbeSet(const Hash128& hash)
{
    const EngineString name = Hash128ToString(hash);
    auto found = m_LoadedData.m_ProbeSetData.find(hash);
    if (found == m_LoadedData.m_ProbeSetData.end() || found->second.m_ProbeSetCore == nullptr)
    {
        ErrorString(Format("Error adding Enlighten probeset %s: Data not available.", name.c_str()));
        return;
    }
    auto first = m_ProbeSetFirstProbes.find(hash);
    // A set without a first probe has no place in the buffer. It is passed over without an error.
    if (first == m_ProbeSetFirstProbes.end())
        return;
    const ProbeSetData& data = found->second;
    const Enlighten::RadProbeSetCore& core = *data.m_ProbeSetCore;
    // The kit writes every probe of the set: the set must lie inside the buffer.
    const int64_t end = static_cast<int64_t>(first->second) + core.probeCount;
    Enlighten::CpuProbeSet* probeSet = nullptr;
    // With a first probe of 10 and 8 probes the end is 18, so the buffer must hold at least 18
    // records. The sum is made in 64 bits so that it cannot wrap, and the position list must cover
    // each probe too.
    if (first->second >= 0 && end * kProbeRecordFloats <= static_cast<int64_t>(m_ProbeOutputBuffer.size()) && data.m_Positions != nullptr &&
        data.m_Positions->size() >= core.probeCount)
    {
        // The set starts at its first probe's record; the multiplication by the record size turns
        // a probe index into a float offset.
        probeSet = m_UpdateManager->AllocateProbeSet(&core, 0, reinterpret_cast<const float*>(data.m_Positions->data()), 9,
                                                     m_ProbeOutputBuffer.data() + static_cast<size_t>(first->second) * kProbeRecordFloats);
    }
    if (probeSet == nullptr)
    {
        ErrorString(Format("Error adding Enlighten probe set: Failed to allocate probe set %s.", name.c_str()));
        return;
    }
    if (!m_UpdateManager->AddProbeSet(probeSet))
    {
        // The kit did not take the set, so the reference from the allocation is given back here.
        probeSet->Release();
        ErrorString(Format("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", name.c_str()));
        return;
    }
    const Hash128 id = ToHash(core.probeSetId);
    m_UpdateManager->SetProbeSetEnvironment(core.probeSetId, m_EnvironmentId);
    m_ProbeSets[id] = probeSet;
    m_SystemDataBySystem[id] = hash;
    m_ActiveProbeSets.Insert({hash, id});
}

// Tears down the kit and builds a new one with the current worker count, then puts the loaded
// systems and probe sets back. Loaded data stays in memory throughout.
void EnlightenRuntimeManager::RecreateUpdateManager()
{
    GIGuidSet none;
    // Empties the maps while the old kit still exists, so no pointer to one of its objects
    // outlives it.
    UpdateSystems(none, false);
    UpdateProbeSets(none, false);
    if (m_UpdateManager != nullptr)
    {
        m_UpdateManager->WaitForWorkersIdle();
        m_UpdateManager->StopWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    // A new kit knows no lights. With the map emptied and the flag cleared, the next UpdateLights
    // sends all of them, even if none has changed since the last call.
    m_Lights = GIGuidMap<uint64_t>();
    m_LightMapMatchesHashes = false;
    // The default hash matches the state of the new kit, which has no environment. An existing one
    // hashes differently and is rendered and sent again.
    m_EnvironmentHash = Hash128();
    // Remembered so that UpdateWorkerThreadCount can tell when the wanted number differs from the
    // one in use.
    m_WorkerThreadCount = GetGIWorkerThreadCount(m_ProcessorCount);

    Enlighten::UpdateManagerProperties properties;
    properties.irradianceOutputFormat = 6;
    properties.cubeMapOutputFormat = 6;
    properties.outputByteOrder = 1;
    properties.solveType = 1;
    properties.probeShOrder = 4;
    properties.reservedValue = 0;
    properties.threadGroup = HLRTThreadGroup::Create(m_WorkerThreadCount);
    properties.workerAffinity = -1;
    properties.inputLightingPrecisionHint = 0;
    properties.entireProbeSetSolver = false;
    m_UpdateManager = HLRTManager::Create(properties);
    // Forced, because the stored record may equal the settings although this new kit has never
    // received it.
    ApplyWorkerProperties(true);
    UpdateSystems(m_LoadedData.m_LoadedSystemHashes, false);
    UpdateProbeSets(m_LoadedData.m_LoadedProbeSetHashes, false);
}

// Rebuilds the whole kit when the wanted thread count has changed, since the thread group is
// passed in at creation. Returns true if it did so.
bool EnlightenRuntimeManager::UpdateWorkerThreadCount()
{
    if (m_UpdateManager == nullptr || GetGIWorkerThreadCount(m_ProcessorCount) == m_WorkerThreadCount)
        return false;
    RecreateUpdateManager();
    return true;
}

void EnlightenRuntimeManager::ApplyWorkerProperties(bool force)
{
    const GISettings& settings = GetGISettings();
    Enlighten::UpdateManagerWorkerProperties& record = m_WorkerProperties;
    // The stored record holds the values applied last. If it still matches the settings, nothing
    // is sent and the update counters are left alone.
    if (!force && record.mode == 2 && record.force == 0 && record.indirectOutputScale == settings.m_IndirectOutputScale &&
        record.bounceScale == settings.m_BounceScale && record.temporalCoherenceThreshold == settings.m_TemporalCoherenceThreshold)
        return;
    record.fifthValue = 0.2f;
    record.force = 0;
    record.indirectOutputScale = settings.m_IndirectOutputScale;
    record.bounceScale = settings.m_BounceScale;
    record.temporalCoherenceThreshold = settings.m_TemporalCoherenceThreshold;
    record.mode = 2;
    // The record is brought up to date even without a kit. Once one is created, the forced call
    // sends it.
    if (m_UpdateManager == nullptr)
        return;
    m_UpdateManager->SetWorkerProperties(record);
    m_UpdateManager->SetUpdateCounters(-1, -1, -1);
}

// ---- Atlases ---------------------------------------------------------------

int32_t GetAtlasRowSize(const Hash128& systemId)
{
    // Gives the bytes in one atlas row at four per texel, so an atlas of 512 gives 2048. Without
    // settings or an atlas the result is 0.
    const LightmapSettings* settings = Settings();
    const EnlightenSystemAtlasInformation* atlas =
        settings != nullptr ? settings->GetEnlightenSceneMapping().FindSystemAtlas(systemId) : nullptr;
    return atlas != nullptr ? atlas->atlasSize * 4 : 0;
}

// Returns where the top-left texel of a system's output lies inside the shared atlas, and creates
// the atlas record and its textures on first use. Returns null when there is no mapping, the
// system does not fit, or the texture could not be made.
void* EnlightenRuntimeManager::GetOutputTexelAddress(const Hash128& systemId, AtlasedSystem& system, int32_t output,
                                                     const RadiosityData& data)
{
    const LightmapSettings* settings = Settings();
    if (settings == nullptr)
        return nullptr;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSystemInformation* info = mapping.FindSystem(systemId);
    const EnlightenSystemAtlasInformation* atlasInfo = info != nullptr ? mapping.GetSystemAtlas(info) : nullptr;
    if (atlasInfo == nullptr)
        return nullptr;
    // The kit writes the output's whole rectangle and the RGBX texture is
    // copied whole: both must lie inside the atlas.
    const int64_t size = atlasInfo->atlasSize;
    const Enlighten::RadSystemCore* core = data.m_SystemCore;
    const int64_t x = info->atlasOffsetX;
    const int64_t y = info->atlasOffsetY;
    // With an atlas of 256, an output 64 wide at x = 200 would end at 264 and is refused. The sums
    // are made in 64 bits.
    const bool fits = size > 0 && x >= 0 && y >= 0 && core != nullptr && x + core->outputWidth <= size && y + core->outputHeight <= size &&
                      (data.m_AlbedoTexture == nullptr ||
                       (x + data.m_AlbedoTexture->GetWidth() <= size && y + data.m_AlbedoTexture->GetHeight() <= size));
    if (!fits)
    {
        // AddSystem asks for both outputs in turn, so the message is tied to the first one and
        // appears once per system.
        if (output == 0)
            ErrorString(Format("GI system %s does not fit in its output atlas.", Hash128ToString(systemId).c_str()));
        return nullptr;
    }

    SystemAtlasTextures* record = nullptr;
    auto found = m_Atlases.find(atlasInfo->atlasHash);
    if (found == m_Atlases.end())
    {
        record = KORVA_NEW(SystemAtlasTextures, MemLabel::GI);
        m_Atlases[atlasInfo->atlasHash] = record;
    }
    else
    {
        record = found->second;
        // An existing record gets one more reference for the coming SetAtlas call. A new one is
        // passed on with the count it was constructed with.
        record->m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst);
    }
    // Records keep instance ids instead of pointers, so a texture destroyed elsewhere looks up as
    // null and is made again.
    auto textureOf = [](int32_t id) { return dynamic_cast<Texture2D*>(Object::IDToPointer(id)); };
    const int32_t atlasSize = atlasInfo->atlasSize;
    if (textureOf(record->m_Textures[output]) == nullptr)
    {
        Texture2D* texture = CreateGITexture(atlasSize, atlasSize, kGITextureTypeOutput, "Korva GI SystemTex RGBM");
        record->m_Textures[output] = texture != nullptr ? texture->GetInstanceID() : 0;
        record->m_Pending[output] = 1;
    }
    // The third texture is filled along with output 1 alone, so the copy happens once when a
    // system is added.
    if (output == 1)
    {
        Texture2D* rgbx = textureOf(record->m_Textures[2]);
        if (rgbx == nullptr)
        {
            rgbx = CreateGITexture(atlasSize, atlasSize, kGITextureTypeRGBX, "Korva GI SystemTex Directionality");
            record->m_Textures[2] = rgbx != nullptr ? rgbx->GetInstanceID() : 0;
        }
        if (rgbx != nullptr && data.m_AlbedoTexture != nullptr && data.m_AlbedoTexture->GetTexels() != nullptr)
        {
            rgbx->UnshareTextureData();
            uint8_t* pixels = rgbx->GetTextureData()->GetData();
            const int32_t width = data.m_AlbedoTexture->GetWidth();
            const uint32_t* source = data.m_AlbedoTexture->GetTexels();
            for (int32_t row = 0; row < data.m_AlbedoTexture->GetHeight(); ++row)
            {
                for (int32_t column = 0; column < width; ++column)
                {
                    const uint32_t texel = source[static_cast<size_t>(row) * width + column];
                    // Offset of the texel in the atlas. For an atlas of 256 with x = 10 and y = 2,
                    // row 1 and column 3 give ((2 + 1) * 256 + 13) * 4 = 3124.
                    uint8_t* out = pixels + ((static_cast<size_t>(y) + row) * atlasSize + x + column) * 4;
                    // The lowest byte of the packed texel comes first: 0x00332211 is written as
                    // 0x11, 0x22, 0x33. Its top byte is dropped and alpha is set to full.
                    out[0] = static_cast<uint8_t>(texel);
                    out[1] = static_cast<uint8_t>(texel >> 8);
                    out[2] = static_cast<uint8_t>(texel >> 16);
                    out[3] = 255;
                }
            }
            record->m_Pending[2] = 1;
        }
    }
    Texture2D* texture = textureOf(record->m_Textures[output]);
    // Done before the null test, so the reference taken above belongs to the system even when no
    // texture exists.
    system.SetAtlas(record);
    if (texture == nullptr)
        return nullptr;
    texture->UnshareTextureData();
    const size_t rowSize = static_cast<size_t>(atlasSize) * 4;
    // The kit writes through this address later on, so the texture's data block must not move
    // while the system is active.
    return texture->GetTextureData()->GetData() + static_cast<size_t>(y) * rowSize + static_cast<size_t>(x) * 4;
}

// Follows the chain from data hash to kit id, system, atlas record and texture. A gap at any step
// gives null, which PublishOutputTextures turns into a black texture.
Texture2D* EnlightenRuntimeManager::GetOutputTexture(const Hash128& radiosityHash, int32_t slot)
{
    if (slot < 0 || slot >= kGIAtlasSlots)
        return nullptr;
    const GIGuidMapEntry<Hash128>* active = m_ActiveSystems.Find(radiosityHash);
    if (active == m_ActiveSystems.end())
        return nullptr;
    auto system = m_Systems.find(active->value);
    if (system == m_Systems.end() || system->second->GetAtlas() == nullptr)
        return nullptr;
    return dynamic_cast<Texture2D*>(Object::IDToPointer(system->second->GetAtlas()->m_Textures[slot]));
}

void EnlightenRuntimeManager::PublishOutputTextures()
{
    LightmapSettings* settings = Settings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<DynamicLightmapTriple> triples(MemLabel::TempAlloc);
    for (const EnlightenSystemAtlasInformation& atlas : mapping.GetSystemAtlases())
    {
        DynamicLightmapTriple triple;
        const auto& systems = mapping.GetSystems();
        Texture2D* slots[3] = {nullptr, nullptr, nullptr};
        // Systems in one atlas share its record, so the first system is enough to find the
        // textures. Its stored id is used as an index and is checked against the list.
        if (atlas.firstSystemId >= 0 && static_cast<size_t>(atlas.firstSystemId) < systems.size())
        {
            const EnlightenSystemInformation& first = systems[static_cast<size_t>(atlas.firstSystemId)];
            for (int32_t slot = 0; slot < 3; ++slot)
                slots[slot] = GetOutputTexture(first.radiositySystemHash, slot);
            if (slots[0] == nullptr)
                WarningString(Format("GI output for inputsystem: %s (%s) is missing.", Hash128ToString(first.inputSystemHash).c_str(),
                                     Hash128ToString(first.radiositySystemHash).c_str()));
        }
        // A missing texture becomes black and the triple is still added. The triples keep the
        // order of the atlases, one for each.
        triple.lightmap = GetTextureIDOrBlack(slots[0]);
        triple.directionality = GetTextureIDOrBlack(slots[1]);
        triple.normal = GetTextureIDOrBlack(slots[2]);
        triples.push_back(triple);
    }
    settings->SetRealtimeLightmapTextures(triples.data(), static_cast<uint32_t>(triples.size()));
}

bool EnlightenRuntimeManager::UploadOutputs()
{
    bool uploaded = false;
    for (auto& entry : m_Atlases)
    {
        SystemAtlasTextures& record = *entry.second;
        for (int32_t slot = 0; slot < kGIAtlasSlots; ++slot)
        {
            if (record.m_Pending[slot] == 0)
                continue;
            // Cleared before the upload, so a mark set while the upload runs stays for the next
            // call. If the texture no longer exists, the mark is dropped too.
            record.m_Pending[slot] = 0;
            if (auto* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(record.m_Textures[slot])))
            {
                texture->Apply(false, false);
                uploaded = true;
            }
        }
    }
    return uploaded;
}

// Frees the atlases that no system refers to any longer. Calling erase returns the next iterator,
// so the loop moves forward by itself only for records it keeps.
void EnlightenRuntimeManager::ReleaseUnusedAtlases()
{
    for (auto it = m_Atlases.begin(); it != m_Atlases.end();)
    {
        if (it->second->m_ReferenceCount.load(std::memory_order_seq_cst) != 0)
        {
            ++it;
            continue;
        }
        ReleaseAtlasTextures(*it->second);
        KORVA_DELETE(it->second, MemLabel::GI);
        it = m_Atlases.erase(it);
    }
}

// Empties the kit and frees the system data and atlases, but leaves the kit itself alive for later
// use.
void EnlightenRuntimeManager::RemoveAll()
{
    // The loaded data of systems the kit no longer holds goes first.
    dynamic_array<Hash128> orphans(MemLabel::TempAlloc);
    // The hashes are collected first because DropSystemData removes entries from the very set this
    // loop walks.
    for (const Hash128& hash : m_LoadedData.m_LoadedSystemHashes)
    {
        if (m_ActiveSystems.Find(hash) == m_ActiveSystems.end())
            orphans.push_back(hash);
    }
    for (const Hash128& hash : orphans)
        DropSystemData(hash);
    GIGuidSet none;
    UpdateSystems(none, true);
    UpdateProbeSets(none, true);
    if (m_UpdateManager != nullptr)
    {
        // Runs the kit once after the removals and waits for it, before the atlas memory its
        // systems wrote to is freed.
        m_UpdateManager->Update();
        m_UpdateManager->WaitForWorkersIdle();
    }
    m_MaterialUpdateQueue.clear();
    m_AlbedoBufferQueue.clear();
    // The reference counts are not consulted here, since all the systems have been taken out
    // above.
    for (auto& entry : m_Atlases)
    {
        ReleaseAtlasTextures(*entry.second);
        KORVA_DELETE(entry.second, MemLabel::GI);
    }
    m_Atlases.clear();
    m_Lights = GIGuidMap<uint64_t>();
    m_LightMapMatchesHashes = false;
    m_EnvironmentHash = Hash128();
}

// ---- Lights and environment ------------------------------------------------

const Enlighten::FalloffTable* EnlightenRuntimeManager::GetGILightFalloffTable()
{
    // Built on first use and then shared by spot and point lights. If the creation fails, null is
    // returned and the next call tries again.
    if (m_LightFalloffTable == nullptr)
    {
        m_LightFalloffTable = Enlighten::CreateDefaultFalloffTable();
        if (m_LightFalloffTable == nullptr)
            return nullptr;
        // Stops one short of the end, so the last sample keeps the value from the default table.
        for (int i = 0; i < Enlighten::kFalloffSamples - 1; ++i)
            m_LightFalloffTable->values[i] = LightAttenuateNormalized(Enlighten::kFalloffSampleDistances[i]);
    }
    return m_LightFalloffTable;
}

// Renders and sends the environment when its hash differs from the last one. The default hash
// means there is none, and the kit's copy is removed.
void EnlightenRuntimeManager::UpdateEnvironment(const GIEnvironmentInputs& inputs)
{
    const Hash128 hash = ComputeEnvironmentHash(inputs);
    if (hash == m_EnvironmentHash)
        return;
    if (!(hash == Hash128()))
    {
        // 96 bytes per texel position: six faces with four floats of four bytes each. A resolution
        // of 16 needs 24576 bytes, the amount RenderEnvironment fills.
        const size_t size = static_cast<size_t>(m_EnvironmentResolution) * m_EnvironmentResolution * 96;
        if (size != m_EnvironmentBufferSize)
        {
            // The kit reads the buffer by address: it must be done with it.
            WaitForWorkers();
            KORVA_FREE(MemLabel::GI, m_EnvironmentBuffer);
            m_EnvironmentBuffer = static_cast<float*>(KORVA_MALLOC_ALIGNED(MemLabel::GI, size, 16));
            // After a failed allocation the size is stored as 0, so the next changed environment
            // tries again. The render call meanwhile gets a null buffer, returns false, and the
            // environment is removed.
            m_EnvironmentBufferSize = m_EnvironmentBuffer != nullptr ? size : 0;
        }
        if (m_UpdateManager != nullptr)
        {
            if (RenderEnvironment(inputs, m_EnvironmentResolution, m_EnvironmentBuffer))
                m_UpdateManager->SetEnvironment(m_EnvironmentId, m_EnvironmentResolution, m_EnvironmentBuffer);
            else
                m_UpdateManager->RemoveEnvironment(m_EnvironmentId);
        }
    }
    else if (m_UpdateManager != nullptr)
        m_UpdateManager->RemoveEnvironment(m_EnvironmentId);
    if (m_UpdateManager != nullptr)
        m_UpdateManager->MarkAllChanged();
    // Stored even when there is no kit. RecreateUpdateManager resets it, so a kit made later still
    // receives the environment.
    m_EnvironmentHash = hash;
}

// Sends the kit the difference between the lights it holds and those that now qualify. Cached
// field records avoid hashing, and the two light maps avoid sending what has not changed.
void EnlightenRuntimeManager::UpdateLights(const GILight* lights, size_t count)
{
    // When realtime lightmaps are off the mask is 0. Lights with bake bits then drop out of the
    // collection, and those already sent are removed.
    const int32_t mask = m_AlwaysOn || RealtimeLightmapsOn() ? kRealtimeBakeBits : 0;
    dynamic_array<const GILight*> collected = CollectRealtimeLights(lights, count, mask);
    // Most frames change no light: each one's hashed fields are compared with
    // the last call's light at the same place, and only a changed one is hashed.
    const size_t keptCount = m_LightHashes.size();
    bool sameKeys = collected.size() == keptCount;
    m_LightHashes.resize(collected.size());
    if (m_LightHashes.size() != collected.size())
        return; // out of memory: tried again next frame
    for (size_t i = 0; i < collected.size(); ++i)
    {
        const GILight& light = *collected[i];
        // Holds each field that ComputeLightHash reads. A field added there must be added here as
        // well, or its changes would go unnoticed.
        GILightHashRecord record;
        record.type = light.type;
        record.shadowType = light.shadowType;
        std::memcpy(record.localToWorld, light.localToWorld, sizeof(record.localToWorld));
        record.range = light.range;
        record.spotAngle = light.spotAngle;
        std::memcpy(record.colour, light.colour, sizeof(record.colour));
        record.intensity = light.intensity;
        record.bounceIntensity = light.bounceIntensity;
        GILightHashRecord& kept = m_LightHashes[i];
        // Compares the raw bytes up to the hash member, which therefore has to stay behind all the
        // compared fields.
        if (i < keptCount && std::memcmp(&record, &kept, offsetof(GILightHashRecord, hash)) == 0)
            continue;
        record.hash = ComputeLightHash(light);
        // A changed record can still give the same hash, as when a directional light moves without
        // turning. The keys then count as unchanged and the kit is left alone.
        sameKeys = sameKeys && record.hash == kept.hash;
        kept = record;
    }
    if (sameKeys && m_LightMapMatchesHashes)
        return;
    GIGuidMap<uint64_t> current;
    // Going through uint32 keeps a negative instance id from being sign-extended: -2 becomes
    // 4294967294. The search below converts in the same way.
    for (size_t i = 0; i < collected.size(); ++i)
        current.Insert({m_LightHashes[i].hash, static_cast<uint64_t>(static_cast<uint32_t>(collected[i]->instanceID))});
    dynamic_array<GIGuidMapEntry<uint64_t>> added(MemLabel::TempAlloc);
    dynamic_array<Hash128> removed(MemLabel::TempAlloc);
    // Set before the early return, because an empty difference also proves that the map agrees
    // with the stored hashes.
    m_LightMapMatchesHashes = true;
    if (Diff(m_Lights, current, added, removed) == 0)
        return;
    // A changed light shows up twice, with its old hash as removed and its new one as added. The
    // old one leaves the kit first.
    for (const Hash128& hash : removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveLight(ToGuid(hash));
    }
    m_Lights.RemoveKeys(removed.data(), removed.size());
    for (const GIGuidMapEntry<uint64_t>& entry : added)
    {
        m_Lights.Insert(entry);
        // The map stores just the instance id, so the light's fields are looked up again in the
        // collected list.
        for (const GILight* light : collected)
        {
            if (static_cast<uint64_t>(static_cast<uint32_t>(light->instanceID)) == entry.value)
            {
                SendLightToKit(entry.key, *light);
                break;
            }
        }
    }
}

void EnlightenRuntimeManager::SendLightToKit(const Hash128& hash, const GILight& light)
{
    // A light without bounce adds nothing to indirect lighting, and types other than 0 to 2 have
    // no counterpart below. Such a light still stays in m_Lights, so it is not tried again until
    // its hash changes.
    if (m_UpdateManager == nullptr || light.type < 0 || light.type > 2 || light.bounceIntensity == 0)
        return;
    float colour[4];
    // Intensity, colour and bounce are multiplied first and the product is then converted. An
    // intensity of 2 with a channel of 0.5 and a bounce of 1 gives 1.0, which stays 1.0 in linear
    // space.
    for (int k = 0; k < 3; ++k)
        colour[k] = GammaToLinearSpace(light.intensity * light.colour[k] * light.bounceIntensity);
    colour[3] = light.intensity * light.colour[3] * light.bounceIntensity;
    // The forward axis: unit z rotated by the light's rotation.
    const float qx = light.rotation[0], qy = light.rotation[1], qz = light.rotation[2], qw = light.rotation[3];
    // Expects a unit quaternion. The identity gives (0, 0, 1), and a quarter turn about y, with qy
    // and qw near 0.7071, gives (1, 0, 0).
    const float forward[3] = {2 * (qx * qz + qw * qy), 2 * (qy * qz - qw * qx), 1 - 2 * (qx * qx + qy * qy)};
    const float position[4] = {light.position[0], light.position[1], light.position[2], 1.0f};
    const Geo::GeoGuid id = ToGuid(hash);
    constexpr float kPi = 3.1415927f;
    if (light.type == 0)
    {
        Enlighten::SpotLight spot;
        std::memcpy(spot.colour, colour, sizeof(colour));
        std::memcpy(spot.position, position, sizeof(position));
        std::memcpy(spot.direction, forward, sizeof(forward));
        spot.radius = light.range;
        spot.outerAngle = light.spotAngle * 2 * kPi / 360;
        // The inner cone is narrowed by scaling the tangent of the half angle, not the angle
        // itself. For 90 degrees the tangent is 1, and twice the arctangent of 0.71875 is about
        // 71.4 degrees, in radians here.
        spot.innerAngle = 2 * std::atan(std::tan(light.spotAngle * 0.5f * 2 * kPi / 360) * 0.71875f);
        spot.falloff = GetGILightFalloffTable();
        m_UpdateManager->UpdateSpotLight(id, spot);
    }
    else if (light.type == 1)
    {
        // No position or range is passed, which is why ComputeLightHash can disregard the
        // translation for this type.
        Enlighten::DirectionalLight directional;
        std::memcpy(directional.colour, colour, sizeof(colour));
        std::memcpy(directional.direction, forward, sizeof(forward));
        m_UpdateManager->UpdateDirectionalLight(id, directional);
    }
    else
    {
        // Type 2 is what remains, since the test at the top has turned away everything outside 0
        // to 2.
        Enlighten::PointLight point;
        std::memcpy(point.colour, colour, sizeof(colour));
        std::memcpy(point.position, position, sizeof(position));
        point.radius = light.range;
        point.falloff = GetGILightFalloffTable();
        m_UpdateManager->UpdatePointLight(id, point);
    }
}
