#pragma once

// The configuration in which the procedural texture system exists: the
// texture classes, Material and the two procedural classes, which the class
// list lacks, on the textures' recording null device.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StoredFormBytes.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace procedural_testing
{
class ProceduralClassesEnvironment : public texture_testing::TextureClassesEnvironment
{
protected:
    void RegisterClassList(ClassRegistry& registry) override
    {
        SetClassImplementation(Material::kClassID, "Material", MakeClassImplementation<Material>({&Material::InitializeClass, nullptr, &Material::CleanupClass}));
        texture_testing::TextureClassesEnvironment::RegisterClassList(registry);
    }
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        RegisterTestClassAs<ProceduralTexture>(registry, ProceduralTexture::kClassID, "ProceduralTexture");
        RegisterTestClassAs<ProceduralMaterial>(registry, ProceduralMaterial::kClassID, "ProceduralMaterial");
    }
};

// Reads stored bytes into the texture through its stream transfer.
inline void ReadStoredForm(ProceduralTexture& texture, std::vector<uint8_t> bytes)
{
    std::vector<uint8_t*> blocks;
    constexpr size_t kBlockSize = 256;
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlockSize);
    StreamReadTransfer transfer;
    transfer.SetFlags(0);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    texture.Transfer(transfer);
    transfer.GetCachedReader().End();
}

class ProceduralTest : public texture_testing::TextureTest
{
protected:
    ProceduralTexture& MakeProcedural(AwakeFromLoadMode mode = kInstantiateOrCreateFromCode)
    {
        ProceduralTexture* texture = ProceduralTexture::Create(mode, MemLabel::BaseObject);
        m_Made.push_back(texture);
        return *texture;
    }
};
} // namespace procedural_testing
