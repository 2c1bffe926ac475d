/*
 * Lets tests hear what a script's audio filter does, either in the mixed output or one block at a
 * time. PlayConstant feeds a known level into a channel group, Frame moves the shared clock and
 * updates the module, and WavSamples reads back what the kit wrote. RunBlock goes round the mixer
 * and calls the filter's read callback directly. A test that needs the complete WAV calls
 * StopManager first, since destroying the manager closes the kit.
 */
#pragma once

// The fixture of the script-filter tests: a started audio manager on the kit's
// WAV driver and a stepped clock, the audio module installed, game objects
// with fixture scripts, and a kit channel of a constant level.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Fuzz/ConstantSound.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Services/Audio.h"

namespace script_filter_testing
{
// Atomic, so the kit may read the time from another thread while Frame writes it. Being inline, it
// is one variable for all the sources that include this header, and SetUp has to set it back to
// zero for each test.
inline std::atomic<double> s_FilterClock{0.0};

inline double ReadFilterClock(void*)
{
    return s_FilterClock.load();
}

class ScriptFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korva-audio-filter-XXXXXX";
        // A fatal failure here skips the rest of SetUp and the test body, but TearDown still runs;
        // m_Manager is then null and StopManager returns at once.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_WavPath = m_Folder + "/out.wav";
        s_FilterClock = 0.0;
        // Clock and output are chosen before AwakeAfterLoad, which starts the kit with them.
        FMOD::Host_SetClock(&ReadFilterClock, nullptr);
        FMOD::Host_SetOutput(FMOD::HostOutput::WavFile, m_WavPath.c_str());
        m_Manager = NewSampleAudioManager();
        m_Manager->AwakeAfterLoad(kDidLoadFromDisk);
        SetIAudio(&m_Module);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
    }

    void TearDown() override
    {
        // The objects are kept by ID and not by pointer: one that the test already destroyed looks
        // up as null and is skipped. They go before the manager, while the sound system their
        // filters belong to still exists.
        for (InstanceID id : m_GameObjects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectHighLevel(gameObject, false);
        StopManager();
        // Taken back before the fixture, and m_Module with it, is destroyed.
        SetIAudio(nullptr);
        FMOD::Host_SetClock(nullptr, nullptr);
        FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
        // The file goes first, as std::remove can't delete a folder that still has something in
        // it.
        std::remove(m_WavPath.c_str());
        std::remove(m_Folder.c_str());
    }

    void StopManager()
    {
        if (m_Manager == nullptr)
            return;
        // The sound belongs to the manager's FMOD system, so it is released while that system is
        // still open.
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
        // The names end at the first null, so without a component the list stops after
        // "Transform".
        GameObject* gameObject = CreateGameObjectWithComponents("Filtered", "Transform", component, nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return AddScriptTo(*gameObject, scriptClass);
    }
    // Does not note the game object for TearDown; only AddScript does. A test that passes an
    // object of its own also has to destroy it.
    MonoBehaviour& AddScriptTo(GameObject& gameObject, const char* scriptClass)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Audio", scriptClass), nullptr);
        behaviour->ResetAndNotify();
        // Comes last, when the behaviour is on its game object and has its script instance.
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
        // The sound is made once and shared by later calls, so the level counts only on the call
        // that creates it.
        if (m_Sound == nullptr)
        {
            m_Sound = CreateConstantSound(*m_Manager->GetFMODSystem(), level, 4800, FMOD_CREATESAMPLE);
            EXPECT_NE(m_Sound, nullptr);
        }
        FMOD::Channel* channel = nullptr;
        // Starts paused, so that the channel is in its group before any block is mixed; otherwise
        // the first samples could pass the listener's filters by.
        EXPECT_EQ(m_Manager->GetFMODSystem()->playSound(FMOD_CHANNEL_FREE, m_Sound, true, &channel), FMOD_OK);
        channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
        channel->setPaused(false);
        return channel;
    }

    void Frame(double seconds = 0.01)
    {
        // The default step of 0.01 seconds is 480 samples at 48 kHz, one block of the sample
        // settings. The separate load and store are enough because only the test's thread writes.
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
        // Half the bytes after the 44-byte header: 1004 bytes give 480 samples. A file with no
        // more than a header gives none, and a short read below returns nothing instead of a
        // partly filled vector.
        samples.resize(size > 44 ? static_cast<size_t>(size - 44) / 2 : 0);
        if (!samples.empty() && std::fread(samples.data(), 2, samples.size(), file) != samples.size())
            samples.clear();
        std::fclose(file);
        return samples;
    }

    static AudioCustomFilter* FilterOf(MonoBehaviour& behaviour)
    {
        // Asks only for a DSP that already exists, whereas RunBlock creates one on demand.
        return AudioCustomFilter::FromDSP(static_cast<FMOD::DSP*>(behaviour.GetAudioFilterDSPIfCreated()));
    }

    // One block straight through the read callback on this thread.
    static std::vector<float> RunBlock(MonoBehaviour& behaviour, float value, float sentinel)
    {
        FMOD::DSP* dsp = static_cast<FMOD::DSP*>(behaviour.GetOrCreateAudioFilterDSP());
        FMOD_DSP_STATE state = {};
        // The callback gets no behaviour, just this state, so the DSP has to be named here for its
        // filter to be found.
        state.instance = reinterpret_cast<FMOD_DSP*>(dsp);
        std::vector<float> in(480 * 2, value);
        // Filled with the sentinel, so that samples the callback leaves unwritten can be told from
        // silence.
        std::vector<float> out(in.size(), sentinel);
        // The length counts frames, not floats: 480 frames of 2 channels are the 960 values in
        // each buffer.
        AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), 480, 2, 2);
        return out;
    }

    std::string m_Folder;
    std::string m_WavPath;
    AudioManager* m_Manager = nullptr;
    // A member and not a local, because SetIAudio holds its address from SetUp to TearDown.
    AudioModule m_Module;
    FMOD::Sound* m_Sound = nullptr;
    std::vector<InstanceID> m_GameObjects;
};

} // namespace script_filter_testing
