// Native effect plug-ins: the definition list over the plug-ins' exports, the
// wrapper's copies and counted references, and the forwarding callbacks'
// answers and side-chain handling.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Audio/AudioEffectPlugins.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Player/NativePlugins.h"

namespace
{
// Everything not set here stays zero, so a record has no callbacks and no parameters until a test
// adds them. strncpy writes no terminator when a name fills the field; the names passed in are all
// shorter.
AudioEffectDefinitionRecord Definition(const char* name, uint64_t flags = 0)
{
    AudioEffectDefinitionRecord record = {};
    record.structSize = sizeof(AudioEffectDefinitionRecord);
    record.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    std::strncpy(record.name, name, sizeof(record.name));
    record.flags = flags;
    return record;
}

// What the recording plug-in saw in its last process call.
struct Seen
{
    float sideChainFirst = -1.0f;
    int calls = 0;
};
// Static because the process callback is a plain function and cannot capture a test's locals. It
// is cleared before use, as values would otherwise carry over.
Seen s_Seen;

// Copies the input to the output unchanged and notes the first side-chain value. A missing buffer
// is noted as -1, which keeps it apart from a buffer that was cleared to 0.
int RecordingProcess(AudioEffectState* state, float* in, float* out, unsigned int frames, int channels, int)
{
    s_Seen.sideChainFirst = state->sideChainBuffer != nullptr ? state->sideChainBuffer[0] : -1.0f;
    ++s_Seen.calls;
    std::memcpy(out, in, sizeof(float) * frames * static_cast<size_t>(channels));
    return 0;
}

// Any non-zero value would do. It shows that a plug-in's own code is translated into an FMOD error
// and not handed on as 3.
int FailingReset(AudioEffectState*)
{
    return 3;
}

class AudioEffectTest : public AudioManagerTest
{
protected:
    // The DSPs made in these tests need a running FMOD system, so a missing one ends the test
    // before its body starts.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Start();
        ASSERT_NE(Manager().GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        // The exports point at records and arrays local to the test body. They are dropped before
        // the base class takes the manager down.
        SetNativePluginExportsForTesting(nullptr, 0);
        AudioManagerTest::TearDown();
    }
};

TEST_F(AudioEffectTest, TheDefinitionListHasOneEntryPerNameAndFollowsThePlugins)
{
    AudioEffectDefinitionRecord echo = Definition("Korva Echo");
    AudioEffectDefinitionRecord echoAgain = Definition("Korva Echo");
    AudioEffectDefinitionRecord spatial = Definition("Korva Space", kAudioEffectDefinitionSpatializer);
    // 32 characters, no terminator: the name is kept within them, terminated.
    AudioEffectDefinitionRecord unterminated = Definition("");
    std::memset(unterminated.name, 'x', sizeof(unterminated.name));
    AudioEffectDefinitionRecord* first[] = {&echo, &spatial};
    AudioEffectDefinitionRecord* second[] = {&echoAgain, &unterminated};
    // Four records with one name used twice give three entries, in the order of the plug-ins and
    // of the records within each.
    const NativePluginExports plugins[] = {{first, 2}, {second, 2}};
    SetNativePluginExportsForTesting(plugins, 2);

    size_t count = 0;
    AudioEffectDefinitionEntry* entries = Manager().GetAudioEffectDefinitions(count);
    ASSERT_EQ(count, 3u);
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.push_back(entries[i].wrapper->GetDefinition().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Korva Echo", "Korva Space", std::string(31, 'x')}));
    EXPECT_STREQ(entries[2].wrapper->GetDescription().name, std::string(31, 'x').c_str());
    // Picks entries by their flag and not by name, so only the record created with the spatializer
    // flag is found.
    dynamic_array<AudioEffectDefinitionEntry*> spatializers(MemLabel::TempAlloc);
    Manager().GetSpatializerDefinitions(spatializers);
    ASSERT_EQ(spatializers.size(), 1u);
    EXPECT_STREQ(spatializers[0]->wrapper->GetDefinition().name, "Korva Space");

    // A plug-in that goes away takes its entries with it.
    const NativePluginExports fewer[] = {{first, 1}};
    // The first array is now counted as one record long. Korva Space and everything from the
    // second plug-in disappear, which leaves Korva Echo alone.
    SetNativePluginExportsForTesting(fewer, 1);
    Manager().GetAudioEffectDefinitions(count);
    EXPECT_EQ(count, 1u);
    SetNativePluginExportsForTesting(nullptr, 0);
    EXPECT_EQ(Manager().GetAudioEffectDefinitions(count), nullptr);
    EXPECT_EQ(count, 0u);
}

// The wrapper has to outlive changes in the plug-in's own tables, and each DSP made from it has to
// hold a reference for as long as it exists.
TEST_F(AudioEffectTest, TheWrapperCopiesParametersAndCountsItsDSPs)
{
    AudioEffectParameterDefinition parameters[2] = {
        {"Gain", "dB", "How loud", -80.0f, 10.0f, 0.0f, 1.0f, 1.0f, 0},
        {"Time", "s", nullptr, 0.0f, 5.0f, 1.0f, 1.0f, 1.0f, 0},
    };
    AudioEffectDefinitionRecord record = Definition("Korva Gain", kAudioEffectDefinitionSpatializer);
    record.parameterCount = 2;
    record.parameterDefinitions = parameters;
    AudioEffectDefinitionWrapper::Reference wrapper = AudioEffectDefinitionWrapper::Create(record);
    parameters[0].maximum = 99.0f; // the copy does not follow the plug-in's array
    ASSERT_TRUE(wrapper);
    const FMOD_DSP_DESCRIPTION& description = wrapper->GetDescription();
    ASSERT_EQ(description.numparameters, 2);
    EXPECT_STREQ(description.paramdesc[0].name, "Gain");
    EXPECT_STREQ(description.paramdesc[0].label, "dB");
    EXPECT_STREQ(description.paramdesc[0].description, "How loud");
    EXPECT_EQ(description.paramdesc[0].max, 10.0f);
    // A text the plug-in leaves out stays null and does not become an empty string.
    EXPECT_EQ(description.paramdesc[1].description, nullptr);
    EXPECT_EQ(wrapper->GetDefinition().parameterDefinitions[0].maximum, 10.0f);

    AudioSpatializerData* data = nullptr;
    int dummy = 0;
    // The address of dummy is passed as the effect data and is only compared later, never read.
    FMOD::DSP* dsp = AudioEffectDefinitionWrapper::CreateDSP(wrapper, Manager().GetFMODSystem(), &dummy, nullptr, &data);
    ASSERT_NE(dsp, nullptr);
    // One reference is held by the test and one by the DSP. Releasing the DSP below brings the
    // count back to 1.
    EXPECT_EQ(wrapper->GetReferenceCount(), 2);
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 16; ++i)
    {
        // The multiples of 5 below 16 are 0, 5, 10 and 15, the diagonal of a 4x4 matrix. Both
        // matrices therefore start as the identity.
        EXPECT_EQ(data->listenerMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(data->sourceMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
    }
    void* user = nullptr;
    // The DSP carries its effect state as user data, which gives the test a view of what a plug-in
    // callback receives.
    dsp->getUserData(&user);
    const AudioEffectState* state = static_cast<const AudioEffectState*>(user);
    // Written as plain numbers so that a change to the struct's layout or to the version cannot
    // pass unnoticed.
    EXPECT_EQ(state->structSize, 80u);
    EXPECT_EQ(state->hostAPIVersion, 0x10300u);
    EXPECT_EQ(state->effectData, &dummy);
    EXPECT_EQ(state->sampleRate, KitRate());
    EXPECT_EQ(dsp->setParameter(0, 5.0f), FMOD_OK);
    dsp->release();
    EXPECT_EQ(wrapper->GetReferenceCount(), 1);
}

TEST_F(AudioEffectTest, ForwardingAnswersAndTheSideChainIsZeroedWhenTheTickJumped)
{
    AudioEffectDefinitionRecord record = Definition("Korva Duck", kAudioEffectDefinitionSideChainTarget);
    record.process = &RecordingProcess;
    record.reset = &FailingReset;
    AudioEffectDefinitionWrapper::Reference wrapper = AudioEffectDefinitionWrapper::Create(record);
    // One block of 480 frames in two channels, filled with 1 so that clearing it can be seen.
    std::vector<float> sideChain(480 * 2, 1.0f);
    FMOD::DSP* dsp = AudioEffectDefinitionWrapper::CreateDSP(wrapper, Manager().GetFMODSystem(), nullptr, sideChain.data(), nullptr);
    ASSERT_NE(dsp, nullptr);
    FMOD_DSP_STATE dspState = {};
    // The callbacks find their DSP through the instance pointer. With a hand-made state they can
    // be called directly, without the mixer choosing the moment.
    dspState.instance = reinterpret_cast<FMOD_DSP*>(dsp);

    std::vector<float> in(480 * 2, 0.25f);
    std::vector<float> out(in.size(), 0.0f);
    AudioHostInfo& host = GetAudioHostInfo();
    // The host info is shared beyond this test, so the clock is saved here and put back after the
    // two process calls.
    const uint64_t kept = host.dspClock.load();
    // The clock jumped (a pause): stale sends are cleared before processing.
    host.dspClock.store(100000);
    s_Seen = {};
    EXPECT_EQ(AudioEffectCallbacks::Process(&dspState, in.data(), out.data(), 480, 2, 2), FMOD_OK);
    EXPECT_EQ(s_Seen.sideChainFirst, 0.0f);
    // One block on: the sends of this block are heard, then cleared.
    std::fill(sideChain.begin(), sideChain.end(), 1.0f);
    // 100000 plus the 480 frames of one block. Exactly one block of progress counts as continuous,
    // so the sends are kept for this call, unlike after the jump.
    host.dspClock.store(100480);
    EXPECT_EQ(AudioEffectCallbacks::Process(&dspState, in.data(), out.data(), 480, 2, 2), FMOD_OK);
    EXPECT_EQ(s_Seen.sideChainFirst, 1.0f);
    // Cleared after the plug-in has run, so that the next block's sends do not add to old ones.
    EXPECT_EQ(sideChain[0], 0.0f);
    EXPECT_EQ(out[7], 0.25f);
    host.dspClock.store(kept);

    EXPECT_EQ(AudioEffectCallbacks::Reset(&dspState), FMOD_ERR_UNSUPPORTED) << "a plug-in's non-zero answer";
    EXPECT_EQ(AudioEffectCallbacks::SetPosition(&dspState, 0), FMOD_OK) << "no callback answers 0";
    dsp->release();

    // A DSP without a state.
    FMOD_DSP_DESCRIPTION bare = {};
    FMOD::DSP* stateless = nullptr;
    ASSERT_EQ(Manager().GetFMODSystem()->createDSP(&bare, &stateless), FMOD_OK);
    FMOD_DSP_STATE missing = {};
    missing.instance = reinterpret_cast<FMOD_DSP*>(stateless);
    // Without a state there is no plug-in callback to forward to, and the answer is an error
    // instead of the OK given for a callback that is merely absent.
    EXPECT_EQ(AudioEffectCallbacks::Reset(&missing), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(AudioEffectCallbacks::Process(&missing, in.data(), out.data(), 480, 2, 2), FMOD_ERR_INVALID_HANDLE);
    stateless->release();
}
// Goes the whole way from an exported record to a source's DSP. The plug-in is registered first
// and then selected by name, and only after that does the source turn spatializing on.
TEST_F(AudioEffectTest, ASpatializerDefinitionGivesASourceItsDSPAndData)
{
    AudioEffectDefinitionRecord space = Definition("Korva Space", kAudioEffectDefinitionSpatializer);
    AudioEffectDefinitionRecord* exports[] = {&space};
    const NativePluginExports plugins[] = {{exports, 1}};
    SetNativePluginExportsForTesting(plugins, 1);
    Manager().SetSpatializerPlugin("Korva Space");
    GameObject& holder = *CreateGameObjectWithComponents("Spatial", "Transform", "AudioSource", nullptr);
    auto& source = *static_cast<AudioSource*>(holder.GetComponentAtIndex(1));
    source.SetSpatialize(true);
    FMOD::DSP* dsp = source.GetSpatializerDSP();
    ASSERT_NE(dsp, nullptr);
    void* user = nullptr;
    dsp->getUserData(&user);
    const AudioEffectState* state = static_cast<const AudioEffectState*>(user);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->spatializerData, nullptr);
    // Element 15 is the last on the diagonal. A 1 there shows that the matrix was set up and not
    // just zeroed.
    EXPECT_EQ(state->spatializerData->listenerMatrix[15], 1.0f);
    // The source gives up its DSP here, so neither dsp nor state may be used after this call.
    source.SetSpatialize(false);
    EXPECT_EQ(source.GetSpatializerDSP(), nullptr);
    DestroyObjectHighLevel(&holder, false);
}
} // namespace
