/*
 * Sets up what tests of procedural textures run on: the class registrations, a builder for a
 * material over the sample package, and fixtures that hold what a test makes. The builder fills
 * the material's inputs and output textures by hand, standing in for a loaded asset, and appends
 * each object to the list it is given, which the fixtures pass as m_Made. A system test first
 * creates the substance system itself, then makes a material and calls Generate, which requests
 * the work and blocks until the system is idle. The package must outlive the system, so teardown
 * destroys the system first.
 */
#pragma once

// The configuration in which the procedural texture system exists: the
// texture classes, Material and the two procedural classes, which the class
// list lacks, on the textures' recording null device.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Platform/Substance/Tests/SamplePackage.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "Runtime/ProceduralTextures/SubstanceLinking.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace procedural_testing
{
class ProceduralClassesEnvironment : public texture_testing::TextureClassesEnvironment
{
protected:
    // The Shader and Material implementations are set before the base call, so they are in place
    // when the base registers its list.
    void RegisterClassList(ClassRegistry& registry) override
    {
        SetClassImplementation(Shader::kClassID, "Shader", MakeClassImplementation<Shader>());
        SetClassImplementation(Material::kClassID, "Material",
                               MakeClassImplementation<Material>({&Material::InitializeClass, nullptr, &Material::CleanupClass}));
        texture_testing::TextureClassesEnvironment::RegisterClassList(registry);
    }
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        RegisterTestClassAs<ProceduralTexture>(registry, ProceduralTexture::kClassID, "ProceduralTexture");
        RegisterTestClassAs<ProceduralMaterial>(registry, ProceduralMaterial::kClassID, "ProceduralMaterial");
    }
};

// The value member keeps its default; a caller that needs one sets it afterwards, as
// MakeSampleMaterial does for the size. The altered set is taken by value and moved in, so a
// temporary costs no second copy.
inline ProceduralInput MakeInput(const char* name, uint32_t type, uint32_t uid, int32_t index, std::set<uint32_t> altered)
{
    ProceduralInput input;
    input.name = name;
    input.type = type;
    input.packageUID = uid;
    input.engineIndex = index;
    input.alteredOutputs = std::move(altered);
    return input;
}

// A material of the sample package's graph (Platform/Substance/Tests) with its
// gradient and checker textures, sides of 1 << sizeLog2; kept in made.
inline ProceduralMaterial& MakeSampleMaterial(std::vector<Object*>& made, SubstancePackage* package, uint32_t mode, const char* name,
                                              int sizeLog2 = 3)
{
    // The instance ID has to exist from here on: it is stored in the data as materialID below.
    auto* material = static_cast<ProceduralMaterial*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<ProceduralMaterial>(MemLabel::BaseObject, kCreateObjectDefault)));
    made.push_back(material);
    material->SetName(name);
    material->SetPackage(package);
    ProceduralMaterialData& data = material->GetData();
    data.materialID = material->GetInstanceID();
    data.name = name;
    data.loadingMode = mode;
    data.hash[0] = 1;
    data.hash[1] = 200;
    // Each engine index equals the input's place in this list. The altered sets differ on purpose:
    // the size touches both outputs, the seed only the checker, and "amount" neither.
    data.inputs = {
        MakeInput("$outputsize", 8, SubstanceSamples::kSizeUID, 0, {SubstanceSamples::kGradientUID, SubstanceSamples::kCheckerUID}),
        MakeInput("$randomseed", 4, SubstanceSamples::kSeedUID, 1, {SubstanceSamples::kCheckerUID}),
        MakeInput("amount", 0, SubstanceSamples::kAmountUID, 2, {})};
    // The size input holds exponents, not pixels: the default 3 gives 1 << 3 = 8, so 8 x 8
    // outputs.
    data.inputs[0].value[0] = data.inputs[0].value[1] = static_cast<float>(sizeLog2);
    for (uint32_t uid : {SubstanceSamples::kGradientUID, SubstanceSamples::kCheckerUID})
    {
        ProceduralTexture* texture = ProceduralTexture::Create(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
        made.push_back(texture);
        // The output's UID sits in the upper 32 bits. The cast comes before the shift, since
        // shifting a 32-bit value by 32 is undefined.
        texture->GetTextureInfo().substanceTextureUID = uint64_t(uid) << 32;
        // Format 1 is the one whose pixels GetPixels32 will read; with 0 or 3 it warns and
        // refuses.
        texture->GetTextureInfo().format = 1;
        texture->GetTextureInfo().mipmaps = 1;
        // Alpha from the output's own alpha channel, not its red one.
        texture->GetTextureInfo().alphaSourceIsGrayscale = false;
        // Runs once the info is filled in, because awaking derives further fields, such as the
        // texture format, from it.
        texture->AwakeAfterLoadThreaded();
        // The material refers to its textures by instance ID, in the order gradient, checker;
        // TextureOf relies on that order.
        material->GetTextures().push_back(texture->GetInstanceID());
    }
    material->RefreshTextures();
    return *material;
}

class ProceduralTest : public texture_testing::TextureTest
{
protected:
    // With the default mode, creation itself uploads the placeholder, so a test that counts
    // uploads clears the device's records after this call.
    ProceduralTexture& MakeProcedural(AwakeFromLoadMode mode = kInstantiateOrCreateFromCode)
    {
        ProceduralTexture* texture = ProceduralTexture::Create(mode, MemLabel::BaseObject);
        m_Made.push_back(texture);
        return *texture;
    }
};

// The sample package and the system's teardown; tests create the system.
class ProceduralSystemTest : public ProceduralTest
{
protected:
    void SetUp() override
    {
        ProceduralTest::SetUp();
        // The fixture holds this reference until TearDown releases it. The computed output count
        // is set back as well, so that a test counts only its own outputs.
        m_Package = new SubstancePackage(SubstanceSamples::MakePackageBytes());
        Substance::ResetComputedOutputCount();
    }
    void TearDown() override
    {
        DestroySubstanceSystem();
        m_Package->Release();
        ProceduralTest::TearDown();
    }
    ProceduralMaterial& MakeMaterial(uint32_t mode, const char* name = "Sample")
    {
        return MakeSampleMaterial(m_Made, m_Package, mode, name);
    }
    // Index 0 is the gradient and 1 the checker. Neither the index nor the lookup is checked, so
    // the texture must still exist.
    ProceduralTexture& TextureOf(ProceduralMaterial& material, size_t i) { return *FindProceduralTexture(material.GetTextures()[i]); }
    // Needs a substance system created by the test beforehand; on return the outputs can be
    // examined without further waiting.
    void Generate(ProceduralMaterial& material)
    {
        material.RequestGeneration();
        GetSubstanceSystem()->WaitUntilIdle(nullptr);
    }

    SubstancePackage* m_Package = nullptr;
};
} // namespace procedural_testing
