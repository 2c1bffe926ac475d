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
#include "Runtime/Textures/TexturePage.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using namespace procedural_testing;
// Follows a procedural material from link request to uploaded textures. Requests wait in the main
// queue until Update hands them to the worker queue; results return through a queue behind a lock
// and are uploaded by a later Update. Some tests create the system without a worker, so that the
// queues can be read between steps, while others let the worker run and wait until it is idle. The
// later tests go below the queues: Batch copies materials and links the copies on the calling
// thread, and the last test drives the linker and the engine by hand.
const bool s_SystemEnvironment = (InstallTestEnvironmentOnce<ProceduralClassesEnvironment>(), true);

using ProceduralSystem = ProceduralSystemTest;

TEST_F(ProceduralSystem, WithoutASystemEveryEntryPointDoesNothing)
{
    // Precondition for the rest: a system left over from an earlier test would take the requests,
    // and the zero count below would prove nothing.
    ASSERT_EQ(GetSubstanceSystem(), nullptr);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    material.RequestGeneration();
    material.CloneTextures(false);
    // After CloneTextures the material's list names the clones, so the list is read again here and
    // the clones are recorded beside the objects already in m_Made.
    for (InstanceID clone : material.GetTextures())
        m_Made.push_back(FindProceduralTexture(clone));
    ProceduralMaterial::RegenerateAll(true, true);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 0u);
    // The texture still shows its placeholder: with no system the requests above leave no trace on
    // the texture side either.
    EXPECT_EQ(TextureOf(material, 0).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder);
}

// Loading, the frame step (slot 72) and the textures' reload reach the system
// through its hooks: present only while it exists.
TEST_F(ProceduralSystem, LoadingAndReloadFindTheSystemOnlyWhileItExists)
{
    // The page is made before the system and kept past its destruction, so its answers must come
    // from a lookup at the time of the call and not from a pointer taken at construction.
    TextureLoadingPage loading;
    EXPECT_FALSE(loading.HasSubstanceSystem());
    EXPECT_FALSE(loading.IsSubstanceSystemBusy());
    // Must be harmless with no system: the frame step runs whether or not a system was created.
    loading.UpdateSubstanceSystem(false);
    EXPECT_EQ(GetTextureReloadHooks().regenerateProceduralMaterials, nullptr);
    SubstanceSystem& system = *CreateSubstanceSystem(false, false);
    EXPECT_TRUE(loading.HasSubstanceSystem());
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    // A single queued link is enough to make the system busy, even though no worker runs that
    // could take it.
    system.QueueForLinking(material);
    EXPECT_TRUE(loading.IsSubstanceSystemBusy());
    loading.UpdateSubstanceSystem(false);
    EXPECT_EQ(system.GetMainQueueSize(), 0u) << "the update handed the work over";
    EXPECT_NE(GetTextureReloadHooks().regenerateProceduralMaterials, nullptr);
    // The link is still in the worker queue here, since no worker was started. Destruction has to
    // cope with work that was handed over but not run, and it must also clear the reload hook,
    // which would otherwise point at a system that is gone.
    DestroySubstanceSystem();
    EXPECT_FALSE(loading.HasSubstanceSystem());
    EXPECT_EQ(GetTextureReloadHooks().regenerateProceduralMaterials, nullptr);
}

TEST_F(ProceduralSystem, ATwoOutputMaterialGeneratesOnTheWorkerAndInputsRecomputeWhatTheyAlter)
{
    CreateSubstanceSystem(true, true);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    EXPECT_EQ(TextureOf(material, 0).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder);
    // The checks below read results straight away, so Generate has to return after the outputs are
    // uploaded and not merely after the request is queued.
    Generate(material);
    EXPECT_FALSE(material.GetData().IsBroken());
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(TextureOf(material, i).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadGenerated) << i;
        // The kit's sample outputs are 8 by 8 with one mip level. Comparing the whole parameter
        // set shows that the placeholder's size was replaced along with its pixels.
        EXPECT_EQ(TextureOf(material, i).GetTextureParameters(), (TextureParameters{8, 8, 1, kTexFormatRGBA32})) << i;
    }
    // Requests and answers must balance. A count left above zero would make the material look as
    // if it were generating for good.
    EXPECT_EQ(material.GetPendingGenerations(), 0);
    EXPECT_FALSE(GetSubstanceSystem()->IsBusy());

    // The seed alters only the checker.
    Substance::ResetComputedOutputCount();
    // The counter adds up over runs, hence the reset above: without it the two outputs of the
    // first run and the one of this run would read as 3.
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
    // The pending count is raised by hand because QueueForLinking is called directly here. The
    // worker's answer has to take it back to 0, even though no output is computed.
    material.AddPendingGenerations(1);
    // Three link requests in a frame give one command 8 and one command 3.
    for (int i = 0; i < 3; ++i)
        system.QueueForLinking(material);
    // The second and third request find the material already queued, so there is one entry and not
    // three. Command 3, which starts the linking, is added when Update hands the queue over, which
    // makes the two entries checked below.
    EXPECT_EQ(system.GetMainQueueSize(), 1u);
    system.Update(0);
    // No worker runs yet: the queue was handed over as it is.
    EXPECT_EQ(system.GetMainQueueSize(), 0u);
    ASSERT_EQ(system.GetWorkerQueue().size(), 2u);
    EXPECT_EQ(system.GetWorkerQueue()[0].code, uint32_t(SubstanceCommand::kQueueLink));
    EXPECT_EQ(system.GetWorkerQueue()[1].code, uint32_t(SubstanceCommand::kLinkPending));
    // Started after the queue was inspected: a running worker could have emptied it before the
    // checks on its two entries.
    system.StartWorker(false);
    system.WaitUntilIdle(nullptr);
    // Linking is not held back by the refusal. The material gets its linked data while generation
    // is still disabled.
    ASSERT_NE(material.GetData().linkedData, nullptr);
    // Generation is refused until command 5: the request is answered with 14 only.
    EXPECT_FALSE(system.IsEnabled());
    EXPECT_EQ(Substance::GetComputedOutputCount(), 0u);
    EXPECT_EQ(material.GetPendingGenerations(), 0);
    // Two requests before the worker runs leave one command 6 with the latest copy.
    material.AddPendingGenerations(1);
    // Queues a copy of the material with the old seed. The next request must replace this copy,
    // not line up behind it.
    system.QueueSubstance(material, false);
    const float seed[4] = {3, 0, 0, 0};
    material.SetInputValueByName("$randomseed", seed);
    material.AddPendingGenerations(1);
    system.QueueSubstance(material, false);
    // Counts the generate commands instead of checking the queue's size, so that commands of other
    // kinds in the queue do not matter.
    size_t generates = 0;
    for (const SubstanceCommand& command : system.GetMainQueue())
        if (command.code == SubstanceCommand::kGenerate)
        {
            ++generates;
            // Input 1 is the seed. The value 3 shows that the command carries the inputs as they
            // were at the second request.
            EXPECT_EQ(command.data->inputs[1].value[0], 3.0f);
        }
    EXPECT_EQ(generates, 1u);
    // Two requests were added but one command is left, so the replaced one must give its count
    // back: 1 + 1 - 1 = 1. Otherwise the single answer would leave the material pending at 1 after
    // the worker is idle.
    EXPECT_EQ(material.GetPendingGenerations(), 1);
    system.WaitUntilIdle(nullptr);
    EXPECT_EQ(material.GetPendingGenerations(), 0);
}

TEST_F(ProceduralSystem, InputsClampRoundAndTakeEnumerationEntries)
{
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    // A reference into the material's own inputs, so the checks see what SetInputValueByName
    // stored. It holds as long as nothing is added to the vector.
    ProceduralInput& size = material.GetData().inputs[0];
    size.flags |= ProceduralInput::kClamp;
    size.minimum = 0;
    size.maximum = 10;
    struct Case
    {
        float in, out;
    };
    // With the range 0 to 10, -7 is clamped to 0 and 12 to 10, while 10.4 ends at 10. The 2.5 case
    // pins the rounding: a half goes up to 3, where rounding to even would give 2.
    for (const Case& c : {Case{-7.0f, 0.0f}, Case{2.5f, 3.0f}, Case{10.4f, 10.0f}, Case{12.0f, 10.0f}})
    {
        // Both components are given because the output size has two, and both must be clamped and
        // rounded. The loop checks value[0] and value[1] for that reason.
        const float value[4] = {c.in, c.in, 0, 0};
        material.SetInputValueByName("$outputsize", value);
        EXPECT_EQ(size.value[0], c.out) << c.in;
        EXPECT_EQ(size.value[1], c.out) << c.in;
    }
    EXPECT_NE(size.flags & ProceduralInput::kChanged, 0u);
    ProceduralInput& amount = material.GetData().inputs[2];
    amount.propertyKind = ProceduralInput::kPropertyEnum;
    amount.enumEntries = {{4, "four"}, {9, "nine"}};
    // 9 matches an entry and is kept. 5 matches none and becomes 4, so a value outside the
    // enumeration is replaced by one of its entries instead of being stored as given.
    for (const Case& c : {Case{9.0f, 9.0f}, Case{5.0f, 4.0f}})
    {
        const float value[4] = {c.in, 0, 0, 0};
        material.SetInputValueByName("amount", value);
        EXPECT_EQ(amount.value[0], c.out) << c.in;
    }
    // A mode-4 input change stops cache use and regenerates everything.
    material.GetData().loadingMode = kSubstanceLoadCached;
    // Mode 4 is set just above, after the earlier changes, so the two flags checked here come from
    // this one call.
    const float value[4] = {1, 0, 0, 0};
    material.SetInputValueByName("$randomseed", value);
    EXPECT_NE(material.GetData().flags & ProceduralMaterialData::kCacheDisabled, 0u);
    EXPECT_NE(material.GetData().flags & ProceduralMaterialData::kRegenerateEverything, 0u);
    // "$randomseed" on a constant-linked material forces a new link.
    material.GetData().flags |= ProceduralMaterialData::kConstSizeAndSeed;
    // An empty record stands in for an existing link. The seed was built into that link as a
    // constant, so changing the value alone would have no effect: the record must go and the
    // constant flag must be cleared before the material can be linked again.
    material.GetData().linkedData = new SubstanceLinkedData();
    const float other[4] = {2, 0, 0, 0};
    material.SetInputValueByName("$randomseed", other);
    EXPECT_EQ(material.GetData().flags & ProceduralMaterialData::kConstSizeAndSeed, 0u);
    EXPECT_EQ(material.GetData().linkedData, nullptr);
    // Dropping the link must leave the package in place, since the new link is made from it.
    EXPECT_EQ(material.GetData().package, m_Package);
}

TEST_F(ProceduralSystem, AnimationStepsAfterItsIntervalOrWhenTimeGoesBack)
{
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    // The time input goes at the end, so the indices of the sample inputs stay as they were.
    material.GetData().inputs.push_back(MakeInput("$time", 0, 30, -1, {}));
    material.SetAnimationInterval(100);
    struct Case
    {
        float time;
        bool steps;
    };
    // The interval of 100 is in milliseconds and the times are in seconds. 0.05 is too early and
    // 0.10 is exactly the interval, which does not step yet; 0.11 is past it and steps. 0.02 then
    // lies before the last step, as after a restarted clock, and steps at once instead of waiting
    // for time to catch up.
    for (const Case& c : {Case{0.05f, false}, Case{0.10f, false}, Case{0.11f, true}, Case{0.02f, true}})
    {
        const int32_t before = material.GetPendingGenerations();
        material.UpdateAnimation(c.time);
        // A step shows as one more pending generation. The difference is compared, not the total,
        // because earlier steps in the loop stay pending: no worker runs here to answer them.
        EXPECT_EQ(material.GetPendingGenerations() - before, c.steps ? 1 : 0) << c.time;
        if (c.steps)
        {
            EXPECT_EQ(material.FindInput("$time")->value[0], c.time);
        }
    }
}

TEST_F(ProceduralSystem, AMissingSecondTextureBreaksTheMaterial)
{
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    const InstanceID first = material.GetTextures()[0];
    ProceduralTexture& second = TextureOf(material, 1);
    // Taken out of m_Made before it is destroyed, so the list does not keep a pointer to a dead
    // object.
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), &second));
    DestroySingleObject(&second);
    material.RefreshTextures();
    EXPECT_TRUE(material.GetData().IsBroken());
    EXPECT_EQ(material.GetTextures()[0], first);
    // The lost texture leaves a 0 in its slot instead of shortening the list. Slot i of the
    // textures and slot i of textureInfos thus still describe the same output.
    EXPECT_EQ(material.GetTextures()[1], 0);
    EXPECT_EQ(material.GetData().textureInfos[0].textureInstanceID, first);
    EXPECT_EQ(material.GetData().textureInfos[1].textureInstanceID, 0);
}

TEST_F(ProceduralSystem, TheGeneratingHandleHoldsTheBudgetAndTheLastGoesIdle)
{
    SubstanceSystem& system = *CreateSubstanceSystem(true, true);
    ProceduralMaterial& first = MakeMaterial(kSubstanceLoadGenerate, "First");
    Generate(first);
    ProceduralMaterial& second = MakeMaterial(kSubstanceLoadGenerate, "Second");
    Generate(second);
    ASSERT_NE(first.GetData().linkedData, nullptr);
    ASSERT_NE(second.GetData().linkedData, nullptr);
    // The two were generated one after the other, not in one batch, so each has its own link and
    // engine handle. The budget checks below need two handles to tell apart.
    ASSERT_NE(first.GetData().linkedData, second.GetData().linkedData);
    // The holder stays recorded after the work is done: it names the last handle that generated,
    // not one that is busy now.
    EXPECT_EQ(system.GetBudgetHolder(), second.GetData().linkedData);
    // After each batch's flush (command 1) its handle has the idle budget: 1 byte.
    EXPECT_EQ(Substance::GetHardResources(first.GetData().linkedData->engineHandle).memoryBudget, 1u);
    EXPECT_EQ(Substance::GetHardResources(second.GetData().linkedData->engineHandle).memoryBudget, 1u);
    // Generating again takes the budget over.
    const float seed[4] = {4, 0, 0, 0};
    first.SetInputValueByName("$randomseed", seed);
    Generate(first);
    EXPECT_EQ(system.GetBudgetHolder(), first.GetData().linkedData);
    EXPECT_EQ(Substance::GetHardResources(second.GetData().linkedData->engineHandle).memoryBudget, 1u);
    SubstanceSystem::Progress progress;
    float value = 0.0f;
    progress.value = &value;
    // Nothing is queued at this point, so the wait has no work to count and total stays 0. The
    // float that progress points to must outlive the call.
    system.WaitUntilIdle(&progress);
    EXPECT_EQ(progress.total, 0);
}

TEST_F(ProceduralSystem, BudgetsAndProcessors)
{
    uint8_t processors[32];
    // The second argument is halved and the result is the number of leading entries set to 9. Half
    // of 1 would be 0, so it is raised to 1: entry 0 is 9 and entry 1 is already 1.
    FillSubstanceProcessors(2, 1, processors);
    EXPECT_EQ(processors[0], 9) << "half is at least one";
    EXPECT_EQ(processors[1], 1);
    FillSubstanceProcessors(1, 8, processors);
    EXPECT_EQ(processors[0], 9);
    EXPECT_EQ(processors[1], 1);
    // Half of 8 is 4, so entries 0 to 3 are 9 and entry 4 is the first 1. The call before, with 1
    // as its first argument, gives a single 9 for the same 8.
    FillSubstanceProcessors(2, 8, processors);
    EXPECT_EQ(processors[3], 9);
    EXPECT_EQ(processors[4], 1);
    // 67108864 bytes are 64 MiB. Index 4 gives the 1 byte that an idle handle is expected to have
    // in the budget test above.
    EXPECT_EQ(GetSubstanceMemoryBudget(0), 67108864u);
    EXPECT_EQ(GetSubstanceMemoryBudget(3), 0u);
    EXPECT_EQ(GetSubstanceMemoryBudget(4), 1u);
}

TEST_F(ProceduralSystem, ATextureInputOfADestroyedTextureIsOpaqueRed)
{
    SubstanceSystem& system = *CreateSubstanceSystem(false, false);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0x33);
    // No object has this ID. The image refers to the pixels vector without copying it, 4 rows of
    // 16 bytes each, so the vector has to live until Update has answered the request.
    system.RequestTextureInput(0, 987654, ImageReference(4, 4, 16, kTexFormatRGBA32, pixels.data()));
    system.Update(0);
    // A request for a missing texture must still be answered, or whoever waits for the input would
    // wait for ever. The red fill replaces all the 0x33 bytes.
    EXPECT_FALSE(system.IsTextureInputPending());
    for (size_t i = 0; i < pixels.size(); i += 4)
        EXPECT_EQ((std::vector<uint8_t>(pixels.begin() + long(i), pixels.begin() + long(i) + 4)), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
}
// Results handed to the main thread as the worker would post them.
SubstanceCommand UploadCommand(InstanceID material, InstanceID texture)
{
    SubstanceCommand command;
    command.code = SubstanceCommand::kUploadOutput;
    command.materialID = material;
    // The command's value field carries the texture's instance ID. Some tests pass 0 to send an
    // output that belongs to no texture.
    command.value = static_cast<uint32_t>(texture);
    command.output.width = command.output.height = 2;
    command.output.mipCount = 1;
    // 2 by 2 pixels of 4 bytes are 16 bytes. They come from the system's own allocator, the one
    // the engine is given for its outputs, because the system takes the pixels over with the
    // command.
    command.output.pixels = SubstanceSystem::OnMalloc(16, 16);
    std::memset(command.output.pixels, 0x5A, 16);
    return command;
}

TEST_F(ProceduralSystem, AHeldResultLockSkipsTheQueueButHandsOverWorkAndUploads)
{
    SubstanceSystem& system = *CreateSubstanceSystem(false, false);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    material.AddPendingGenerations(1);
    // The two outputs take different routes. This one goes through ProcessCommands straight to the
    // results waiting for upload; the next is posted to the result queue, which the lock guards.
    std::vector<SubstanceCommand> results = {UploadCommand(material.GetInstanceID(), material.GetTextures()[0])};
    system.ProcessCommands(results);
    system.PostResult(UploadCommand(material.GetInstanceID(), material.GetTextures()[1]), true);
    system.QueueForLinking(material);
    // Holding the lock plays a worker that is busy posting. Update must try the lock and go on
    // without it: a blocking wait would hang here, since this same thread releases it later.
    ASSERT_TRUE(system.TryLockResults());
    system.Update(0);
    ASSERT_EQ(system.GetWorkerQueue().size(), 2u) << "the work (8 and 3) is handed over";
    EXPECT_EQ(TextureOf(material, 0).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadGenerated) << "waiting results upload";
    EXPECT_EQ(TextureOf(material, 1).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder) << "the result queue waits";
    // The uploaded output settles the one pending request, although the second output is still in
    // the locked queue.
    EXPECT_EQ(material.GetPendingGenerations(), 0);
    system.UnlockResults();
    // With the lock free, the next Update picks up the result left behind: a skipped queue is
    // delayed, not lost.
    system.Update(0);
    EXPECT_EQ(TextureOf(material, 1).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadGenerated);
}

TEST_F(ProceduralSystem, ADestroyedMaterialLosesItsOutputsAndTheSystemGoesIdle)
{
    SubstanceSystem& system = *CreateSubstanceSystem(false, false);
    // No material has the ID 123456, which is what a material destroyed during generation looks
    // like from here.
    std::vector<SubstanceCommand> results = {UploadCommand(123456, 0), UploadCommand(123456, 0)};
    system.ProcessCommands(results);
    EXPECT_EQ(system.GetOutputsWaiting(), 2);
    EXPECT_TRUE(system.IsBusy());
    // The outputs must be dropped and the waiting count brought from 2 to 0. If they stayed
    // counted, IsBusy would remain true and the wait below would not end.
    system.Update(0);
    EXPECT_EQ(system.GetOutputsWaiting(), 0);
    EXPECT_EQ(system.GetResultsMaterialCount(), 0u);
    system.StartWorker(false);
    system.WaitUntilIdle(nullptr);
    EXPECT_FALSE(system.IsBusy());
}

TEST_F(ProceduralSystem, WorkerFailuresAreLoggedWithTheMaterialsName)
{
    SubstanceSystem& system = *CreateSubstanceSystem(false, false);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    // One ID belongs to a live material and one to none. The name is looked up when the error is
    // logged, so a vanished material must yield INVALID instead of failing.
    for (InstanceID id : {material.GetInstanceID(), InstanceID(424242)})
    {
        SubstanceCommand error;
        error.code = SubstanceCommand::kLogError;
        error.materialID = id;
        error.value = 6;
        error.message = "Failed to apply substance input";
        system.PostResult(error, true);
    }
    // Capturing starts after the posts because the text is written by Update on the main thread,
    // not by PostResult.
    LogCapture log;
    system.Update(0);
    EXPECT_EQ(LogCapture::Count("Failed to apply substance input Material(Sample) Error Code (6)"), 1);
    EXPECT_EQ(LogCapture::Count("Failed to apply substance input Material(INVALID) Error Code (6)"), 1);
}

TEST_F(ProceduralSystem, FortyOneMaterialsUploadFortyThenOne)
{
    SubstanceSystem& system = *CreateSubstanceSystem(false, false);
    std::vector<SubstanceCommand> results;
    ProceduralMaterial* last = nullptr;
    for (int i = 0; i < 41; ++i)
    {
        auto* material = static_cast<ProceduralMaterial*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<ProceduralMaterial>(MemLabel::BaseObject, kCreateObjectDefault)));
        m_Made.push_back(material);
        material->AddPendingGenerations(1);
        results.push_back(UploadCommand(material->GetInstanceID(), 0));
        // IDs need not rise in the order of creation, so the highest is tracked by comparison
        // instead of taking the material made last.
        if (last == nullptr || material->GetInstanceID() > last->GetInstanceID())
            last = material;
    }
    system.ProcessCommands(results);
    EXPECT_EQ(system.GetResultsMaterialCount(), 41u);
    // One Update handles at most 40 materials, in ascending order of ID. 41 therefore leave 1, and
    // that material keeps its pending count until the second Update.
    system.Update(0);
    EXPECT_EQ(system.GetResultsMaterialCount(), 1u);
    EXPECT_EQ(last->GetPendingGenerations(), 1) << "the highest ID waits";
    system.Update(0);
    EXPECT_EQ(system.GetResultsMaterialCount(), 0u);
    EXPECT_EQ(last->GetPendingGenerations(), 0);
}

TEST_F(ProceduralSystem, AModeZeroCopyWithoutAnExplicitRequestIsOnlyApplied)
{
    SubstanceSystem& system = *CreateSubstanceSystem(true, true);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadDoNothing);
    // Linking queues a copy of the material without anyone having asked for outputs. In mode 0
    // this copy is linked and its data applied, but the outputs stay uncomputed and the
    // placeholder remains.
    system.QueueForLinking(material);
    system.WaitUntilIdle(nullptr);
    EXPECT_NE(material.GetData().linkedData, nullptr);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 0u);
    EXPECT_EQ(TextureOf(material, 0).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadPlaceholder);
    // An explicit request sets 0x40 and generates.
    Generate(material);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
}

TEST_F(ProceduralSystem, ABrokenCopySucceedsWithNoOutputs)
{
    SubstanceSystem& system = *CreateSubstanceSystem(false, true);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    ProceduralMaterialData copy;
    copy.CopyFromMaterial(material);
    // The flag is set on the copy alone, and GenerateMaterial is called directly on this thread.
    // True with no outputs means that a broken material is passed over and does not count as a
    // generation error.
    copy.flags |= ProceduralMaterialData::kBroken;
    GeneratedOutputs outputs;
    EXPECT_TRUE(system.GenerateMaterial(copy, outputs));
    EXPECT_TRUE(outputs.empty());
}

// The batch as the worker links it: the copies of the materials given.
struct Batch
{
    // Owned here and deleted by the destructor. The order is that of the constructor's arguments,
    // so tests find a material's copy by its position.
    std::vector<ProceduralMaterialData*> list;
    explicit Batch(std::initializer_list<ProceduralMaterial*> materials)
    {
        for (ProceduralMaterial* material : materials)
        {
            list.push_back(new ProceduralMaterialData());
            list.back()->CopyFromMaterial(*material);
        }
        // Linking runs at once on this thread and writes flags, linked data and new UIDs to the
        // copies. The materials themselves stay as they were, which is why the tests check
        // batch.list.
        PackSubstances(list);
    }
    ~Batch()
    {
        for (ProceduralMaterialData* data : list)
            delete data;
    }
};

TEST_F(ProceduralSystem, SameNameMaterialsPushTwiceAndFollowTheNewUIDs)
{
    CreateSubstanceSystem(false, false);
    ProceduralMaterial& a = MakeMaterial(kSubstanceLoadGenerate);
    ProceduralMaterial& b = MakeMaterial(kSubstanceLoadGenerate);
    Batch batch{&a, &b};
    ProceduralMaterialData& first = *batch.list[0];
    ProceduralMaterialData& second = *batch.list[1];
    ASSERT_FALSE(first.IsBroken());
    ASSERT_FALSE(second.IsBroken());
    EXPECT_EQ(first.linkedData, second.linkedData) << "one blob and handle for the batch";
    // The first material keeps the package's own UIDs. The second push of the same package would
    // clash with them, so its inputs and outputs get new ones, and values must be sent by
    // linkedUID and engineIndex to reach the right instance.
    EXPECT_EQ(first.inputs[1].linkedUID, SubstanceSamples::kSeedUID);
    EXPECT_NE(second.inputs[1].linkedUID, SubstanceSamples::kSeedUID) << "the second push's UIDs were replaced";
    EXPECT_NE(second.inputs[1].engineIndex, first.inputs[1].engineIndex);
    EXPECT_NE(second.textureInfos[0].sourceOutputUID, first.textureInfos[0].sourceOutputUID);
    EXPECT_NE(first.linkedData->engineHandle, nullptr);
}

TEST_F(ProceduralSystem, LinkingFailuresBreakOnlyTheirMaterial)
{
    CreateSubstanceSystem(false, false);
    ProceduralMaterial& lacking = MakeMaterial(kSubstanceLoadGenerate, "Lacking");
    // UID 99 is not among the package's inputs, so the link itself works but this material's input
    // cannot be found in the result.
    lacking.GetData().inputs.push_back(MakeInput("missing", 0, 99, 3, {}));
    ProceduralMaterial& dxt = MakeMaterial(kSubstanceLoadGenerate, "Compressed");
    dxt.GetData().textureInfos[0].textureFormat = 10;
    ProceduralMaterial& good = MakeMaterial(kSubstanceLoadGenerate, "Good");
    LogCapture log;
    // All three share one link. The two failures come at different stages, and neither may take
    // the good material down with it.
    Batch batch{&lacking, &dxt, &good};
    EXPECT_TRUE(batch.list[0]->IsBroken());
    EXPECT_EQ(LogCapture::Count("Failed to pack substances (SubstanceInputDesc)"), 1);
    EXPECT_TRUE(batch.list[1]->IsBroken());
    EXPECT_EQ(LogCapture::Count("Failed to pack substance (ShuffleOutputs, 5)"), 1) << "the kit makes 8-bit RGBA only";
    EXPECT_FALSE(batch.list[2]->IsBroken());
    EXPECT_NE(batch.list[2]->linkedData, nullptr);
    EXPECT_EQ(batch.list[0]->linkedData, nullptr);
}

TEST_F(ProceduralSystem, ABatchWhoseEveryMaterialFailsSelectionAllocatesNothing)
{
    CreateSubstanceSystem(false, false);
    // One texture more than a link selects: the last copy, selected first,
    // fills the selection and fails; the first then finds it full.
    ProceduralMaterial& a = MakeMaterial(kSubstanceLoadGenerate, "First");
    ProceduralMaterial& b = MakeMaterial(kSubstanceLoadGenerate, "Second");
    for (ProceduralMaterial* material : {&a, &b})
    {
        std::vector<ProceduralTextureInfo>& infos = material->GetData().textureInfos;
        // Copies of a valid entry, so that the shuffles succeed and the failure can come from the
        // selection alone. The count is one above the limit, so a single material already
        // overflows it.
        infos.resize(Substance::kMaxSelectedOutputs + 1, infos[0]);
    }
    LogCapture log;
    Batch batch{&a, &b};
    const std::string failure =
        "Failed to pack substance (Substance_Linker_Select_Select, " + std::to_string(Substance::kErrorSelectionFull) + ")";
    // One message per material: the one that overflows the selection and the one that finds it
    // full.
    EXPECT_EQ(LogCapture::Count(failure), 2);
    EXPECT_EQ(LogCapture::Count("Failed to pack substance (ShuffleOutputs"), 0) << "every shuffle succeeded";
    for (ProceduralMaterialData* data : batch.list)
    {
        EXPECT_TRUE(data->IsBroken()) << data->name;
        EXPECT_EQ(data->linkedData, nullptr) << data->name;
        EXPECT_EQ(data->flags & ProceduralMaterialData::kLinked, 0u) << data->name;
    }
    EXPECT_EQ(a.GetData().linkedData, nullptr);
    // The push marks must be cleared even when nothing was linked. If they stayed, a later batch
    // would take the package for already pushed to its own linker.
    EXPECT_FALSE(m_Package->m_Pushed) << "the batch's pushes are forgotten";
    EXPECT_TRUE(m_Package->m_PushedNames.empty());
}

TEST_F(ProceduralSystem, AStoredSingleMaterialLinkIsReusedAndNotFreed)
{
    CreateSubstanceSystem(false, false);
    ProceduralMaterial& material = MakeMaterial(kSubstanceLoadGenerate);
    // The flag asks for the link to be stored in the package under the material's name, where a
    // later batch can find it.
    material.GetData().flags |= ProceduralMaterialData::kLinkedInPackage;
    const uint8_t* stored = nullptr;
    {
        // The inner scope deletes the first batch and its record before the second links.
        // packageOwned tells the record that the bytes are not its own to free, so the stored
        // pointer stays valid for the comparison below.
        Batch first{&material};
        ASSERT_NE(first.list[0]->linkedData, nullptr);
        ASSERT_NE(m_Package->FindLinkedData("Sample"), nullptr);
        stored = m_Package->FindLinkedData("Sample")->data();
        EXPECT_EQ(first.list[0]->linkedData->bytes, stored);
        EXPECT_TRUE(first.list[0]->linkedData->packageOwned);
    }
    Batch second{&material};
    ASSERT_NE(second.list[0]->linkedData, nullptr);
    EXPECT_EQ(second.list[0]->linkedData->bytes, stored) << "the package's bytes, kept after the first record went";
    EXPECT_FALSE(second.list[0]->IsBroken());
}

TEST_F(ProceduralSystem, AnARGBTextureWithAnInvertedGrayscaleAlphaShufflesAlphaFirst)
{
    Substance::LinkerContext* context = nullptr;
    Substance::LinkerHandle* handle = nullptr;
    ASSERT_EQ(Substance::CreateLinkerContext(&context, Substance::kLinkerApiVersion, Substance::kEngineIdentifier), 0u);
    ASSERT_EQ(Substance::CreateLinkerHandle(&handle, context), 0u);
    const std::vector<uint8_t> bytes = SubstanceSamples::MakePackageBytes();
    ASSERT_EQ(Substance::PushAssembly(handle, bytes.data(), bytes.size()), 0u);
    std::vector<ProceduralTextureInfo> infos(1);
    // The output's UID is written to both halves of the 64-bit value, here and for the alpha
    // source.
    infos[0].substanceTextureUID = (uint64_t(SubstanceSamples::kGradientUID) << 32) | SubstanceSamples::kGradientUID;
    infos[0].alphaSourceUID = (uint64_t(SubstanceSamples::kCheckerUID) << 32) | SubstanceSamples::kCheckerUID;
    infos[0].alphaSource = 1;
    infos[0].alphaSourceIsGrayscale = true;
    infos[0].alphaSourceIsInverted = true;
    infos[0].textureFormat = kTexFormatARGB32;
    infos[0].mipmaps = 1;
    // The seed is declared as altering the checker alone. The shuffle must add the gradient,
    // because the combined texture now takes its alpha from the checker and would go stale after a
    // seed change.
    std::vector<ProceduralInput> inputs = {MakeInput("$randomseed", 4, SubstanceSamples::kSeedUID, 1, {SubstanceSamples::kCheckerUID})};
    ASSERT_EQ(ShuffleOutputs(handle, infos, inputs), 0u);
    EXPECT_EQ(infos[0].sourceOutputUID, SubstanceSamples::kGradientUID);
    EXPECT_EQ(inputs[0].alteredOutputs.count(SubstanceSamples::kGradientUID), 1u) << "the alpha source's inputs regenerate it";
    // The shuffle creates a new combined output. Its UID, not the gradient's, is what has to be
    // selected for the link and pushed to the engine below, while sourceOutputUID goes on naming
    // the gradient.
    const uint32_t uid = infos[0].GetLinkedUID();
    ASSERT_EQ(Substance::SelectOutputs(handle, Substance::kSelectSelect, uid), 0u);
    const uint8_t* blob = nullptr;
    size_t size = 0;
    ASSERT_EQ(Substance::Link(handle, &blob, &size), 0u);
    GeneratedOutputs outputs;
    struct Sink
    {
        static void Store(Substance::EngineHandle*, uint32_t, const SubstanceOutputImage& image, void* user)
        {
            *static_cast<SubstanceOutputImage*>(user) = image;
        }
    };
    // Store copies the image record with its pixel pointer, not the pixels, so this test owns the
    // buffer afterwards and must free it.
    SubstanceOutputImage image;
    Substance::EngineContext engine{&SubstanceSystem::OnMalloc, &Sink::Store, &image};
    Substance::EngineHandle* computing = nullptr;
    ASSERT_EQ(Substance::CreateEngineHandle(&computing, &engine, blob, size, nullptr), 0u);
    ASSERT_EQ(Substance::PushOutputs(computing, Substance::kOutputsPush, &uid, 1, nullptr), 0u);
    ASSERT_EQ(Substance::StartComputation(computing, 0), 0u);
    const uint8_t* p = static_cast<const uint8_t*>(image.pixels);
    // Alpha (the checker's red, inverted: its first square is black), then the gradient's red, green, blue.
    EXPECT_EQ(p[0], 0xFF);
    // ARGB32 puts alpha in byte 0. There the checker's black, 0, is inverted to 0xFF; the
    // gradient's 0x10, 0x20 and 0xF0 follow in bytes 1 to 3.
    EXPECT_EQ(p[1], 0x10);
    EXPECT_EQ(p[2], 0x20);
    EXPECT_EQ(p[3], 0xF0);
    // Released in reverse order of creation: the engine handle was built on the blob that the
    // linker handle returned, so it goes before that handle and its context.
    SubstanceSystem::FreeOutput(image);
    Substance::ReleaseEngineHandle(computing);
    Substance::ReleaseLinkerHandle(handle);
    Substance::ReleaseLinkerContext(context);
}
} // namespace
