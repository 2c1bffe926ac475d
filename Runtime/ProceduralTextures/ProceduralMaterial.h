#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/Shaders/Materials/Material.h"

struct SubstanceLinkedData;
class SubstancePackage;

// How a procedural material generates (`SubstanceLoadMode`).
enum SubstanceLoadMode : uint32_t
{
    kSubstanceLoadDoNothing = 0,
    kSubstanceLoadGenerate = 1,
    kSubstanceLoadGenerateOnLoad = 2,
    kSubstanceLoadBakeAndDiscard = 3,
    kSubstanceLoadCached = 4,
    kSubstanceLoadDoNothingCached = 5,
};

struct ProceduralEnumEntry
{
    int32_t value = 0;
    std::string label;
};

struct ProceduralInput
{
    static constexpr uint32_t kNeverHint = 0x1;
    static constexpr uint32_t kChanged = 0x2;
    static constexpr uint32_t kAlwaysHint = 0x4;
    static constexpr uint32_t kForced = 0x8;
    static constexpr uint32_t kClamp = 0x10;
    static constexpr uint32_t kPropertyEnum = 7;
    static constexpr uint32_t kPropertyTexture = 8;

    std::string name;
    std::string label;
    std::string group;
    std::string description;
    uint32_t propertyKind = 0;
    float value[4] = {};
    InstanceID texture = 0;
    uint32_t type = 0;
    int32_t engineIndex = -1;
    uint32_t packageUID = 0;
    uint32_t linkedUID = 0;
    std::vector<std::string> strings;
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::vector<ProceduralEnumEntry> enumEntries;
    uint32_t flags = 0;
    std::set<uint32_t> alteredOutputs;
};

// Component counts of the engine's input types; 0 for images and the unused codes.
uint32_t GetProceduralInputComponentCount(uint32_t type);
bool IsProceduralIntegerType(uint32_t type);

struct ProceduralInputImage
{
    InstanceID texture = 0;
    // The image handed to the kit for the input (8-bit RGBA).
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> image;
    std::vector<uint8_t> pixels;

    void FreeCachedImage() { std::vector<uint8_t>().swap(image); }
    void FreeImage()
    {
        FreeCachedImage();
        std::vector<uint8_t>().swap(pixels);
    }
};

// The generation state of a procedural material; copies of it travel to the
// substance worker and back.
struct ProceduralMaterialData
{
    static constexpr uint32_t kCloneTextures = 0x8;
    static constexpr uint32_t kConstSizeAndSeed = 0x20;
    static constexpr uint32_t kGenerateRequested = 0x40;
    static constexpr uint32_t kLinkedInPackage = 0x80;
    static constexpr uint32_t kRegenerateAllRequested = 0x200;
    static constexpr uint32_t kBroken = 0x800;
    static constexpr uint32_t kReadable = 0x1000;
    static constexpr uint32_t kLinked = 0x8000;
    static constexpr uint32_t kOutputsCached = 0x10000;
    static constexpr uint32_t kCacheDisabled = 0x20000;
    static constexpr uint32_t kFrozen = 0x40000;
    static constexpr uint32_t kRegenerateEverything = 0x80000;

    InstanceID materialID = 0;
    SubstanceLinkedData* linkedData = nullptr;
    SubstancePackage* package = nullptr;
    std::string name;
    uint32_t flags = 0;
    std::vector<ProceduralInput> inputs;
    std::vector<ProceduralInputImage> inputImages;
    std::vector<ProceduralTextureInfo> textureInfos;
    uint8_t hash[16] = {};
    uint32_t loadingMode = kSubstanceLoadDoNothing;

    ProceduralMaterialData() = default;
    ProceduralMaterialData(const ProceduralMaterialData& other) { CopyFrom(other); }
    ProceduralMaterialData& operator=(const ProceduralMaterialData& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~ProceduralMaterialData();

    // The linked data and package follow their reference counts.
    void CopyFrom(const ProceduralMaterialData& source);
    void CopyFromMaterial(const ProceduralMaterial& material);
    void ReleaseReferences();

    bool IsBroken() const { return (flags & kBroken) != 0; }
    bool UsesCache() const
    {
        return (loadingMode == kSubstanceLoadCached || loadingMode == kSubstanceLoadDoNothingCached) && (flags & kCacheDisabled) == 0;
    }
    ProceduralInput* FindInput(const char* inputName);
};

// A material whose textures the kit computes from a package and inputs.
class ProceduralMaterial : public Material
{
    KORVA_DECLARE_OBJECT_CLASS(ProceduralMaterial, Material)

public:
    static constexpr int32_t kClassID = ProceduralClassID::kProceduralMaterial;
    static const char* GetTypeString() { return "ProceduralMaterial"; }

    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    ProceduralMaterialData& GetData() { return m_Data; }
    const ProceduralMaterialData& GetData() const { return m_Data; }
    std::vector<InstanceID>& GetTextures() { return m_Textures; }
    const std::vector<InstanceID>& GetTextures() const { return m_Textures; }
    bool IsReadable() const { return (m_Data.flags & ProceduralMaterialData::kReadable) != 0; }
    int32_t GetPendingGenerations() const { return m_PendingGenerations; }
    void AddPendingGenerations(int32_t count) { m_PendingGenerations += count; }
    // The material's package; the material holds one counted reference.
    SubstancePackage* GetPackage() const { return m_Package; }
    void SetPackage(SubstancePackage* package);
    void SetAnimationInterval(int32_t milliseconds) { m_AnimationInterval = milliseconds; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }

    void RequestGeneration();
    void CloneTextures(bool rename);
    void RefreshTextures();
    // Every live procedural material, by instance ID: flushes their textures
    // and regenerates them. The textures' after-reload hook.
    static void RegenerateAll(bool flushTextures, bool regenerate);
    ProceduralInput* FindInput(const char* name) { return m_Data.FindInput(name); }
    // Four 32-bit components (floats; for a texture input the texture's
    // instance ID follows in the value array's fifth word).
    void SetInputValueByName(const char* name, const float value[4], InstanceID texture = 0);
    void SetInputValue(ProceduralInput& input, const float value[4], InstanceID texture);
    bool CanSetInputs() const;
    void CheckNotFrozen(const char* operation) const;
    void UpdateAnimation(float time);
    void ReleaseLinkedData();

    // The output cache (mode 4 and 5 materials), on the substance worker.
    // LoadCachedOutputs merges what it read into outputs and answers whether
    // every texture came from the cache.
    static bool LoadCachedOutputs(ProceduralMaterialData& data, std::set<uint32_t>& loaded, GeneratedOutputs& outputs);
    static void SaveCachedOutputs(ProceduralMaterialData& data, const GeneratedOutputs& outputs, const std::set<uint32_t>& loaded);
    static bool ReadCachedOutput(const ProceduralMaterialData& data, std::string& path, GeneratedOutputs& outputs,
                                 const std::string& folder, const ProceduralTextureInfo& info, bool validateOnly);
    static bool WriteCachedOutput(const ProceduralMaterialData& data, std::string& path, const std::string& folder,
                                  const ProceduralTextureInfo& info, const SubstanceOutputImage& output);
    // The hash's bytes as decimal numbers, inside the current cache, created
    // when missing; empty without a cache.
    static std::string GetCacheFolder(const ProceduralMaterialData& data);

private:
    std::vector<InstanceID> m_Textures;
    int32_t m_PendingGenerations = 0;
    SubstancePackage* m_Package = nullptr;
    int32_t m_AnimationInterval = 0;
    float m_LastAnimationTime = 0.0f;
    ProceduralMaterialData m_Data;
};

// "%u.cache" with the output's package UID.
std::string GetProceduralCacheFileName(const ProceduralTextureInfo& info);

// The cache file's header: magic, the output's descriptor, Lc and Lu.
constexpr uint32_t kProceduralCacheMagic = 0xF0000D01;
constexpr size_t kProceduralCacheHeaderSize = 20;

// The texture of an ID as a procedural texture, or null.
ProceduralTexture* FindProceduralTexture(InstanceID id);
ProceduralMaterial* FindProceduralMaterial(InstanceID id);
