// Script filters and their sample arrays with the managed runtime: fixture
// scripts' "OnAudioFilterRead" on the kit's mixer thread, the enabled test,
// exceptions, the source-or-listener rule and the bypass across a reset.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Audio.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
std::atomic<double> s_FilterClock{0.0};

double ReadFilterClock(void*)
{
    return s_FilterClock.load();
}

float s_ConstantLevel = 0.0f;

FMOD_RESULT ReadConstant(FMOD_SOUND*, void* data, unsigned int bytes)
{
    float* samples = static_cast<float*>(data);
    for (unsigned int i = 0; i < bytes / sizeof(float); ++i)
        samples[i] = s_ConstantLevel;
    return FMOD_OK;
}

class ScriptFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korva-audio-filter-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_WavPath = m_Folder + "/out.wav";
        s_FilterClock = 0.0;
        FMOD::Host_SetClock(&ReadFilterClock, nullptr);
        FMOD::Host_SetOutput(FMOD::HostOutput::WavFile, m_WavPath.c_str());
        m_Manager = NewSampleAudioManager();
        m_Manager->AwakeAfterLoad(kDidLoadFromDisk);
        SetIAudio(&m_Module);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
    }

    void TearDown() override
    {
        for (InstanceID id : m_GameObjects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectHighLevel(gameObject, false);
        StopManager();
        SetIAudio(nullptr);
        FMOD::Host_SetClock(nullptr, nullptr);
        FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
        std::remove(m_WavPath.c_str());
        std::remove(m_Folder.c_str());
    }

    void StopManager()
    {
        if (m_Manager == nullptr)
            return;
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = nullptr;
        ClearGameManagerFromTable(m_Manager);
        DestroyObjectHighLevel(m_Manager, false);
        m_Manager = nullptr;
    }

    // A game object with a transform, the given audio component (or none)
    // and a behaviour of the fixture script, awake.
    MonoBehaviour& AddScript(const char* scriptClass, const char* component = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Filtered", "Transform", component, nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return AddScriptTo(*gameObject, scriptClass);
    }
    MonoBehaviour& AddScriptTo(GameObject& gameObject, const char* scriptClass)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Audio", scriptClass), nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        // As the engine's "OnDidAddComponent" does for a listener already there.
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (gameObject.GetComponentAtIndex(i)->IsDerivedFrom(AudioListener::GetClassRecordStatic()))
                static_cast<AudioListener*>(gameObject.GetComponentAtIndex(i))->ApplyFilters();
        return *behaviour;
    }

    // A looping mono kit channel of a constant level into "FX_UseVol", where
    // the listener's filters hear it.
    FMOD::Channel* PlayConstant(float level)
    {
        if (m_Sound == nullptr)
        {
            s_ConstantLevel = level;
            FMOD_CREATESOUNDEXINFO info = {};
            info.cbsize = sizeof(info);
            info.numchannels = 1;
            info.defaultfrequency = 48000;
            info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
            info.length = 4800 * sizeof(float);
            info.pcmreadcallback = &ReadConstant;
            EXPECT_EQ(m_Manager->GetFMODSystem()->createSound(nullptr, FMOD_OPENUSER | FMOD_LOOP_NORMAL | FMOD_2D | FMOD_CREATESAMPLE,
                                                              &info, &m_Sound),
                      FMOD_OK);
        }
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(m_Manager->GetFMODSystem()->playSound(FMOD_CHANNEL_FREE, m_Sound, true, &channel), FMOD_OK);
        channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
        channel->setPaused(false);
        return channel;
    }

    void Frame(double seconds = 0.01)
    {
        s_FilterClock = s_FilterClock.load() + seconds;
        m_Module.Update();
    }

    std::vector<int16_t> WavSamples()
    {
        std::vector<int16_t> samples;
        FILE* file = std::fopen(m_WavPath.c_str(), "rb");
        if (file == nullptr)
            return samples;
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 44, SEEK_SET);
        samples.resize(size > 44 ? static_cast<size_t>(size - 44) / 2 : 0);
        if (!samples.empty() && std::fread(samples.data(), 2, samples.size(), file) != samples.size())
            samples.clear();
        std::fclose(file);
        return samples;
    }

    static AudioCustomFilter* FilterOf(MonoBehaviour& behaviour)
    {
        return AudioCustomFilter::FromDSP(static_cast<FMOD::DSP*>(behaviour.GetAudioFilterDSPIfCreated()));
    }

    // One block straight through the read callback on this thread.
    static std::vector<float> RunBlock(MonoBehaviour& behaviour, float value, float sentinel)
    {
        FMOD::DSP* dsp = static_cast<FMOD::DSP*>(behaviour.GetOrCreateAudioFilterDSP());
        FMOD_DSP_STATE state = {};
        state.instance = reinterpret_cast<FMOD_DSP*>(dsp);
        std::vector<float> in(480 * 2, value);
        std::vector<float> out(in.size(), sentinel);
        AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 480, 2, 2);
        return out;
    }

    std::string m_Folder;
    std::string m_WavPath;
    AudioManager* m_Manager = nullptr;
    AudioModule m_Module;
    FMOD::Sound* m_Sound = nullptr;
    std::vector<InstanceID> m_GameObjects;
};

TEST_F(ScriptFilterTest, AListenerScriptHalvesEveryBlockOnTheMixerThread)
{
    MonoBehaviour& behaviour = AddScript("Halver", "AudioListener");
    AudioCustomFilter* filter = FilterOf(behaviour);
    ASSERT_NE(filter, nullptr) << "the listener took the filter";
    EXPECT_NE(filter->GetListener(), nullptr);
    bool bypassed = true;
    filter->GetDSP()->getBypass(&bypassed);
    EXPECT_FALSE(bypassed) << "an enabled behaviour's filter runs";
    PlayConstant(0.25f);
    for (int i = 0; i < 4; ++i)
        Frame();
    StopManager();
    const std::vector<int16_t> samples = WavSamples();
    ASSERT_EQ(samples.size(), 4u * 960);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 4096) << "sample " << i; // 0.125 of full scale
}

TEST_F(ScriptFilterTest, DisabledAndThrowingScriptsLeaveTheBlockAsItWas)
{
    MonoBehaviour& halver = AddScript("Halver");
    std::vector<float> out = RunBlock(halver, 0.5f, 0.0f);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out.back(), 0.25f);

    halver.SetEnabled(false);
    bool bypassed = false;
    FilterOf(halver)->GetDSP()->getBypass(&bypassed);
    EXPECT_TRUE(bypassed);
    out = RunBlock(halver, 0.5f, 7.0f);
    EXPECT_EQ(out[0], 7.0f) << "a disabled behaviour's filter does not write";

    MonoBehaviour& thrower = AddScript("Thrower");
    LogRecorder log;
    out = RunBlock(thrower, 0.5f, 7.0f);
    EXPECT_EQ(out[0], 7.0f) << "the block the script threw in is not taken";
    EXPECT_EQ(out.back(), 7.0f);
    EXPECT_EQ(log.CountContaining("InvalidOperationException", kLogTypeException), 1);
}

TEST_F(ScriptFilterTest, AFilterServesTheListenerFirstAndTheSourceIsWarned)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Both", "Transform", "AudioListener", "AudioSource", nullptr);
    m_GameObjects.push_back(gameObject->GetInstanceID());
    MonoBehaviour& behaviour = AddScriptTo(*gameObject, "Halver");
    AudioCustomFilter* filter = FilterOf(behaviour);
    ASSERT_NE(filter, nullptr);
    auto* source = static_cast<AudioSource*>(gameObject->GetComponentAtIndex(2));
    LogRecorder log;
    source->SetupFilterChain();
    EXPECT_EQ(log.Count(kFilterOwnerWarning, kLogTypeWarning), 1);
    EXPECT_EQ(filter->GetSource(), nullptr);
    EXPECT_NE(filter->GetListener(), nullptr);
}

TEST_F(ScriptFilterTest, EachFiltersBypassIsCarriedAcrossAReset)
{
    MonoBehaviour& enabled = AddScript("Halver", "AudioListener");
    FilterOf(enabled)->GetDSP()->setBypass(true); // as the mixer last had it
    m_Manager->ResetSoundSystem();
    AudioCustomFilter* filter = FilterOf(enabled);
    ASSERT_NE(filter, nullptr);
    bool bypassed = false;
    filter->GetDSP()->getBypass(&bypassed);
    EXPECT_TRUE(bypassed) << "the saved state, not the new DSP's";
    EXPECT_TRUE(filter->m_SavedBypassState);
}

TEST_F(ScriptFilterTest, DestroyingTheBehaviourWhileTheMixerRunsIsSafe)
{
    MonoBehaviour& behaviour = AddScript("Halver", "AudioListener");
    PlayConstant(0.25f);
    std::atomic<bool> running{true};
    FMOD::System* system = m_Manager->GetFMODSystem();
    // The kit's update from another thread keeps the mixer thread in the
    // filter while the main thread destroys it.
    std::thread mixing(
        [&]
        {
            while (running.load())
            {
                s_FilterClock = s_FilterClock.load() + 0.01;
                system->update();
            }
        });
    for (int i = 0; i < 200000 && FilterOf(behaviour) != nullptr && !FilterOf(behaviour)->IsInCallback(); ++i)
        std::this_thread::yield();
    DestroyObjectHighLevel(&behaviour.GetGameObject(), false);
    running = false;
    mixing.join();
    m_GameObjects.clear();
}

TEST_F(ScriptFilterTest, SampleArraysAreSharedAtTheirLengthsAndRenewedWithTheWorld)
{
    ScriptSampleBuffers& buffers = m_Manager->GetScriptSampleBuffers();
    ScriptingArrayPtr shared = buffers.GetPCMReadArray(4096);
    ASSERT_EQ(GetScriptingArraySize(shared), 4096u);
    EXPECT_EQ(buffers.GetPCMReadArray(4096), shared);
    float* values = static_cast<float*>(GetScriptingArrayElementPtr(shared, 0, sizeof(float)));
    for (int i = 0; i < 4096; ++i)
        values[i] = static_cast<float>(i + 1);

    struct Row
    {
        int32_t length;
        uint32_t copied;
    };
    for (const Row& row : {Row{1000, 1000}, Row{5000, 4096}, Row{0, 0}})
    {
        ScriptingArrayPtr made = buffers.GetPCMReadArray(row.length);
        ASSERT_NE(made, shared);
        ASSERT_EQ(GetScriptingArraySize(made), static_cast<uint32_t>(row.length));
        for (int32_t i = 0; i < row.length; ++i)
            ASSERT_EQ(*static_cast<float*>(GetScriptingArrayElementPtr(made, i, sizeof(float))),
                      static_cast<uint32_t>(i) < row.copied ? static_cast<float>(i + 1) : 0.0f)
                << row.length << " at " << i;
    }
    const int32_t filterLength = buffers.GetFilterArrayLength();
    int outputs = 0;
    int inputs = 0;
    m_Manager->GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    EXPECT_EQ(filterLength, 480 * std::max(outputs, inputs));
    ScriptingArrayPtr filterArray = buffers.GetFilterArray(filterLength);
    EXPECT_EQ(buffers.GetFilterArray(filterLength), filterArray);

    const ScriptingGCHandle oldPCM = buffers.GetPCMArrayHandle();
    const ScriptingGCHandle oldFilter = buffers.GetFilterArrayHandle();
    GetGlobalCallbacks().worldDestroyed.Invoke();
    EXPECT_NE(buffers.GetPCMReadArray(4096), shared);
    EXPECT_NE(buffers.GetFilterArray(filterLength), filterArray);
    EXPECT_NE(scripting_gchandle_get_target(oldPCM), reinterpret_cast<ScriptingObjectPtr>(shared)) << "the old pin is released";
    EXPECT_NE(scripting_gchandle_get_target(oldFilter), reinterpret_cast<ScriptingObjectPtr>(filterArray));
}

TEST(ScriptSampleBuffersDisabled, WithAudioDisabledEveryRequestIsANewEmptyArray)
{
    AudioManager* manager = NewSampleAudioManager();
    manager->SetDisableAudio(true);
    manager->AwakeAfterLoad(kDidLoadFromDisk);
    {
        ScriptSampleBuffers buffers;
        for (int32_t length : {4096, 1000, 0})
        {
            ScriptingArrayPtr made = buffers.GetPCMReadArray(length);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(GetScriptingArraySize(made), 0u) << length;
            EXPECT_NE(buffers.GetPCMReadArray(length), made);
            EXPECT_EQ(GetScriptingArraySize(buffers.GetFilterArray(length)), 0u);
        }
    }
    ClearGameManagerFromTable(manager);
    DestroyObjectHighLevel(manager, false);
}
} // namespace
