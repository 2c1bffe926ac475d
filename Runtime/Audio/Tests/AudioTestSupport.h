#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"

// A manager with the sample settings (48 kHz, 480-sample blocks) in slot 3,
// not started yet. Inline: test programs with their own environment use it
// without this header's fixture.
inline AudioManager* NewSampleAudioManager()
{
    auto* manager = static_cast<AudioManager*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    manager->SetSampleRate(48000);
    manager->SetDSPBufferSize(480);
    SetGameManagerInTable(AudioManager::kManagerTableIndex, manager);
    return manager;
}

// The audio manager as the engine starts it, on the kit's WAV driver (or no
// driver) and a clock the test steps; the manager sits in slot 3.
class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A manager with the sample settings (48 kHz, 480-sample blocks) that the
    // test changes before Start.
    AudioManager& Manager() { return *m_Manager; }
    // The kit's output: a WAV in the test's folder, or none.
    void UseWavOutput();
    void UseNoDriver();
    // AwakeAfterLoad, as the load of the global managers runs it.
    void Start();
    // One frame: the clock moves on, then the manager's and the sound
    // manager's updates.
    void Frame(double seconds = 0.02);
    // Destroys the manager, which closes the kit; the WAV is complete then.
    void Stop();
    // The WAV's 16-bit interleaved samples after its header.
    std::vector<int16_t> WavSamples() const;
    uint32_t KitRate() const;

    std::string m_Folder;
    std::string m_WavPath;
    double m_Seconds = 0.0;
    AudioManager* m_Manager = nullptr;
};

// A sound file of our own: a 16-bit mono WAV of a tone, inside a resource file
// after a few bytes of other data.
struct ResourceSound
{
    std::string path;
    uint64_t offset = 0;
    uint64_t size = 0;
    std::vector<int16_t> samples;
};
ResourceSound WriteResourceSound(const std::string& folder, int frames, int rate);
StreamedResource ResourceOf(const ResourceSound& sound);
// The WAV bytes of the sound's resource range.
std::vector<uint8_t> ResourceSoundBytes(const ResourceSound& sound);
// A mono 48 kHz clip of the length over the sound's resource range.
AudioClip& NewResourceClip(const ResourceSound& sound, float length);
