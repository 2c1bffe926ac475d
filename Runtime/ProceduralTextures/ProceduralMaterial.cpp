#include "Runtime/ProceduralTextures/ProceduralMaterial.h"

#include <algorithm>
#include <cstring>

#include "Runtime/ProceduralTextures/SubstanceLinking.h"

KORVA_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)

uint32_t GetProceduralInputComponentCount(uint32_t type)
{
    switch (type)
    {
        case 0:
        case 4: return 1;
        case 1:
        case 8: return 2;
        case 2:
        case 9: return 3;
        case 3:
        case 10: return 4;
        default: return 0;
    }
}

bool IsProceduralIntegerType(uint32_t type)
{
    return type == 4 || type == 8 || type == 9 || type == 10;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    ReleaseReferences();
}

void ProceduralMaterialData::ReleaseReferences()
{
    SubstanceLinkedData::Release(linkedData);
    linkedData = nullptr;
    if (package != nullptr)
        package->Release();
    package = nullptr;
}

void ProceduralMaterialData::CopyFrom(const ProceduralMaterialData& source)
{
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
            info.valid = FindProceduralTexture(info.textureInstanceID) != nullptr;
}

ProceduralInput* ProceduralMaterialData::FindInput(const char* inputName)
{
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

ProceduralMaterial::~ProceduralMaterial() = default;

ProceduralTexture* FindProceduralTexture(InstanceID id)
{
    return id != 0 ? dynamic_cast<ProceduralTexture*>(DereferenceInstanceID(id)) : nullptr;
}

ProceduralMaterial* FindProceduralMaterial(InstanceID id)
{
    return id != 0 ? dynamic_cast<ProceduralMaterial*>(DereferenceInstanceID(id)) : nullptr;
}
