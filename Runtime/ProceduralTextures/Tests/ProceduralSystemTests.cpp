// The system with the kit and its worker: a two-output material of the test
// package linked and generated, inputs, the queues (also under the thread
// sanitizer; the cache across runs is in ProceduralCacheRunTests.cpp).

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Platform/Substance/Substance.h"
#include "Platform/Substance/Tests/SamplePackage.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ProceduralTextures/SubstanceLinking.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/ProceduralTextures/Tests/ProceduralTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using namespace procedural_testing;
const bool s_SystemEnvironment = (InstallTestEnvironmentOnce<ProceduralClassesEnvironment>(), true);

class ProceduralSystem : public ProceduralTest
{
protected:
    void SetUp() override
    {
        ProceduralTest::SetUp();
        m_Package = new SubstancePackage(SubstanceSamples::MakePackageBytes());
        Substance::ResetComputedOutputCount();
    }
    void TearDown() override
    {
        DestroySubstanceSystem();
        m_Package->Release();
        ProceduralTest::TearDown();
    }
    ProceduralMaterial& MakeMaterial(uint32_t mode, const char* name = "Sample") { return MakeSampleMaterial(m_Made, m_Package, mode, name); }
    ProceduralTexture& TextureOf(ProceduralMaterial& material, size_t i) { return *FindProceduralTexture(material.GetTextures()[i]); }
    void Generate(ProceduralMaterial& material)
    {
        material.RequestGeneration();
        GetSubstanceSystem()->WaitUntilIdle(nullptr);
    }

    SubstancePackage* m_Package = nullptr;
};

TEST_F(ProceduralSystem, WithoutASystemEveryEntryPointDoesNothing)
{
    ASSERT_EQ(GetSubstanceSystem(), nullptr);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    material.RequestGeneration();
    material.CloneTextures(false);
    for (InstanceID clone : material.GetTextures())
        m_Made.push_back(FindProceduralTexture(clone));
    ProceduralMaterial::RegenerateAll(true, true);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 0u);
    EXPECT_EQ(TextureOf(material, 0).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder);
}

TEST_F(ProceduralSystem, ATwoOutputMaterialGeneratesOnTheWorkerAndInputsRecomputeWhatTheyAlter)
{
    CreateSubstanceSystem(true, true);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    EXPECT_EQ(TextureOf(material, 0).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder);
    Generate(material);
    EXPECT_FALSE(material.GetData().IsBroken());
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(TextureOf(material, i).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadGenerated) << i;
        EXPECT_EQ(TextureOf(material, i).GetTextureParameters(), (TextureParameters{8, 8, 1, kTexFormatRGBA32})) << i;
    }
    EXPECT_EQ(material.GetPendingGenerations(), 0);
    EXPECT_FALSE(GetSubstanceSystem()->IsBusy());

    // The seed alters only the checker.
    Substance::ResetComputedOutputCount();
    const float seed[4] = {1, 0, 0, 0};
    material.SetInputValueByName("$randomseed", seed);
    Generate(material);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 1u);
    EXPECT_EQ(material.GetPendingGenerations(), 0);
}

TEST_F(ProceduralSystem, QueueingCoalescesAndRefusedGenerationOnlyAnswers)
{
    SubstanceSystem& system = *CreateSubstanceSystem(false, false);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    material.AddPendingGenerations(1);
    // Three link requests in a frame give one command 8 and one command 3.
    for (int i = 0; i < 3; ++i)
        system.QueueForLinking(material);
    EXPECT_EQ(system.GetMainQueueSize(), 1u);
    system.Update(0);
    // No worker runs yet: the queue was handed over as it is.
    EXPECT_EQ(system.GetMainQueueSize(), 0u);
    ASSERT_EQ(system.GetWorkerQueue().size(), 2u);
    EXPECT_EQ(system.GetWorkerQueue()[0].code, uint32_t(SubstanceCommand::kQueueLink));
    EXPECT_EQ(system.GetWorkerQueue()[1].code, uint32_t(SubstanceCommand::kLinkPending));
    system.StartWorker(false);
    system.WaitUntilIdle(nullptr);
    ASSERT_NE(material.GetData().linkedData, nullptr);
    // Generation is refused until command 5: the request is answered with 14 only.
    EXPECT_FALSE(system.IsEnabled());
    EXPECT_EQ(Substance::GetComputedOutputCount(), 0u);
    EXPECT_EQ(material.GetPendingGenerations(), 0);
    // Two requests before the worker runs leave one command 6 with the latest copy.
    material.AddPendingGenerations(1);
    system.QueueSubstance(material, false);
    const float seed[4] = {3, 0, 0, 0};
    material.SetInputValueByName("$randomseed", seed);
    material.AddPendingGenerations(1);
    system.QueueSubstance(material, false);
    size_t generates = 0;
    for (const SubstanceCommand& command : system.GetMainQueue())
        if (command.code == SubstanceCommand::kGenerate)
        {
            ++generates;
            EXPECT_EQ(command.data->inputs[1].value[0], 3.0f);
        }
    EXPECT_EQ(generates, 1u);
    EXPECT_EQ(material.GetPendingGenerations(), 1);
    system.WaitUntilIdle(nullptr);
    EXPECT_EQ(material.GetPendingGenerations(), 0);
}

TEST_F(ProceduralSystem, InputsClampRoundAndTakeEnumerationEntries)
{
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    ProceduralInput& size = material.GetData().inputs[0];
    size.flags |= ProceduralInput::kClamp;
    size.minimum = 0;
    size.maximum = 10;
    struct Case
    {
        float in, out;
    };
    for (const Case& c : {Case{-7.0f, 0.0f}, Case{2.5f, 3.0f}, Case{10.4f, 10.0f}, Case{12.0f, 10.0f}})
    {
        const float value[4] = {c.in, c.in, 0, 0};
        material.SetInputValueByName("$outputsize", value);
        EXPECT_EQ(size.value[0], c.out) << c.in;
        EXPECT_EQ(size.value[1], c.out) << c.in;
    }
    EXPECT_NE(size.flags & ProceduralInput::kChanged, 0u);
    ProceduralInput& amount = material.GetData().inputs[2];
    amount.propertyKind = ProceduralInput::kPropertyEnum;
    amount.enumEntries = {{4, "four"}, {9, "nine"}};
    for (const Case& c : {Case{9.0f, 9.0f}, Case{5.0f, 4.0f}})
    {
        const float value[4] = {c.in, 0, 0, 0};
        material.SetInputValueByName("amount", value);
        EXPECT_EQ(amount.value[0], c.out) << c.in;
    }
    // A mode-4 input change stops cache use and regenerates everything.
    material.GetData().loadingMode = kSubstanceLoadCached;
    const float value[4] = {1, 0, 0, 0};
    material.SetInputValueByName("$randomseed", value);
    EXPECT_NE(material.GetData().flags & ProceduralMaterialData::kCacheDisabled, 0u);
    EXPECT_NE(material.GetData().flags & ProceduralMaterialData::kRegenerateEverything, 0u);
    // "$randomseed" on a constant-linked material forces a new link.
    material.GetData().flags |= ProceduralMaterialData::kConstSizeAndSeed;
    material.GetData().linkedData = new SubstanceLinkedData();
    const float other[4] = {2, 0, 0, 0};
    material.SetInputValueByName("$randomseed", other);
    EXPECT_EQ(material.GetData().flags & ProceduralMaterialData::kConstSizeAndSeed, 0u);
    EXPECT_EQ(material.GetData().linkedData, nullptr);
    EXPECT_EQ(material.GetData().package, m_Package);
}

TEST_F(ProceduralSystem, AnimationStepsAfterItsIntervalOrWhenTimeGoesBack)
{
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    material.GetData().inputs.push_back(MakeInput("$time", 0, 30, -1, {}));
    material.SetAnimationInterval(100);
    struct Case
    {
        float time;
        bool steps;
    };
    for (const Case& c : {Case{0.05f, false}, Case{0.10f, false}, Case{0.11f, true}, Case{0.02f, true}})
    {
        const int32_t before = material.GetPendingGenerations();
        material.UpdateAnimation(c.time);
        EXPECT_EQ(material.GetPendingGenerations() - before, c.steps ? 1 : 0) << c.time;
        if (c.steps)
            EXPECT_EQ(material.FindInput("$time")->value[0], c.time);
    }
}

TEST_F(ProceduralSystem, AMissingSecondTextureBreaksTheMaterial)
{
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    const InstanceID first = material.GetTextures()[0];
    ProceduralTexture& second = TextureOf(material, 1);
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), &second));
    DestroySingleObject(&second);
    material.RefreshTextures();
    EXPECT_TRUE(material.GetData().IsBroken());
    EXPECT_EQ(material.GetTextures()[0], first);
    EXPECT_EQ(material.GetTextures()[1], 0);
    EXPECT_EQ(material.GetData().textureInfos[0].textureInstanceID, first);
    EXPECT_EQ(material.GetData().textureInfos[1].textureInstanceID, 0);
}

TEST_F(ProceduralSystem, BudgetsAndProcessors)
{
    uint8_t processors[32];
    FillSubstanceProcessors(2, 1, processors);
    EXPECT_EQ(processors[0], 9) << "half is at least one";
    EXPECT_EQ(processors[1], 1);
    FillSubstanceProcessors(1, 8, processors);
    EXPECT_EQ(processors[0], 9);
    EXPECT_EQ(processors[1], 1);
    FillSubstanceProcessors(2, 8, processors);
    EXPECT_EQ(processors[3], 9);
    EXPECT_EQ(processors[4], 1);
    EXPECT_EQ(GetSubstanceMemoryBudget(0), 67108864u);
    EXPECT_EQ(GetSubstanceMemoryBudget(3), 0u);
    EXPECT_EQ(GetSubstanceMemoryBudget(4), 1u);
}

TEST_F(ProceduralSystem, ATextureInputOfADestroyedTextureIsOpaqueRed)
{
    SubstanceSystem& system = *CreateSubstanceSystem(false, false);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0x33);
    system.RequestTextureInput(0, 987654, ImageReference(4, 4, 16, kTexFormatRGBA32, pixels.data()));
    system.Update(0);
    EXPECT_FALSE(system.IsTextureInputPending());
    for (size_t i = 0; i < pixels.size(); i += 4)
        EXPECT_EQ((std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4)), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
}
} // namespace
