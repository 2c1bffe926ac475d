#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Audio/AudioEffectPlugins.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Strings/EngineString.h"

class AudioSource;
class AudioListener;
class SoundManager;
class ScriptSampleBuffers;
struct ReverbZone;

using AudioManagerBase = ObjectStandIns::GlobalGameManager;

// The shared record of the host that effect states read on the mixer thread.
// The master DSP is the only writer of the clock; the main thread writes the rest.
struct AudioHostInfo
{
    std::atomic<uint64_t> dspClock{0};
    uint32_t flags = 0; // bit 0 running, bit 1 the application is paused
    uint32_t sampleRate = 0;
    uint32_t dspBufferLength = 0;
};
AudioHostInfo& GetAudioHostInfo();

// A mixer as the manager drives it: its constant and runtime (mixer/AudioMixer.h).
class AudioMixer;

// The project's audio settings (class 11, manager slot 3) and the owner of the
// kit's system, its channel-group graph, the master DSP and the sound manager.
// Every operation returns at once when m_DisableAudio is set. Main thread only;
// the kit's memory and file callbacks run on its threads too.
class AudioManager : public AudioManagerBase
{
    KORVA_DECLARE_OBJECT_CLASS(AudioManager, AudioManagerBase)

public:
    static constexpr int32_t kClassID = 11;
    static constexpr int32_t kManagerTableIndex = 3;
    static const char* GetTypeString() { return "AudioManager"; }

    AudioManager(MemoryLabel label, ObjectCreationMode mode);
    ~AudioManager() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    // Start, stop and devices.
    bool InitFMOD();
    bool InitNormal();
    void CloseFMOD();
    void ResetSoundSystem();
    bool ValidateFMODResult(FMOD_RESULT result, const char* message);
    void RerouteSFXReverb();
    bool SetOutputDevice(const FMOD_GUID* guid);
    void ProcessConfigurationChanged();
    static FMOD_RESULT DeviceCallback(FMOD_SYSTEM* system, FMOD_SYSTEM_CALLBACKTYPE type, void* commandData1, void* commandData2);

    void Update();
    void FixedUpdate();
    void SetVolume(float volume);
    float GetAppliedVolume() const { return m_AppliedVolume; }
    void SetPause(bool pause);
    void SetPauseAll(bool pause);
    bool GetPause() const { return m_ListenerPause; }
    bool GetPauseAll() const { return m_GlobalPause; }
    bool IsPausedFor(bool ignoreListenerPause) const;
    uint64_t GetDSPClock() const;
    uint64_t GetPausedDSPTicks() const { return m_PausedDSPTicks; }
    int GetNumOutputDrivers();
    void SetRequestedOutputDevice(const FMOD_GUID* guid);

    void ScheduleSource(AudioSource* source, double time);
    void AddPlayingSource(AudioSource* source);
    void RemoveSource(AudioSource* source);
    void UnscheduleSource(AudioSource* source);
    bool IsScheduled(const AudioSource* source) const;
    bool IsListed(const AudioSource* source) const;
    // The playing sources now, for a walk that may change the list.
    void CopyListedSources(dynamic_array<AudioSource*>& out) const;
    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    // A listed zone gets its reverb now (when the kit runs) and again at
    // every restart; removing it releases the reverb.
    void AddReverbZone(ReverbZone* zone);
    void RemoveReverbZone(ReverbZone* zone);
    AudioListener* GetFirstListener() const { return m_Listeners.empty() ? nullptr : m_Listeners[0]; }
    bool HasSpatializerPlugin() const { return !m_SpatializerPlugin.empty(); }
    void SetSpatializerPlugin(const char* name) { m_SpatializerPlugin = name; }
    // The spatializer definition named by the settings, or null.
    const AudioEffectDefinitionEntry* FindSpatializerDefinition();

    // The native effect definitions of the loaded plug-ins, one entry per
    // name, refreshed at each call; null and 0 when empty or audio is off.
    AudioEffectDefinitionEntry* GetAudioEffectDefinitions(size_t& count);
    void GetSpatializerDefinitions(dynamic_array<AudioEffectDefinitionEntry*>& out);

    // The managed sample arrays of script filters and PCM readers, made on
    // first use; renewed when the loaded world is destroyed.
    ScriptSampleBuffers& GetScriptSampleBuffers();
    ScriptSampleBuffers* GetScriptSampleBuffersIfMade() const { return m_ScriptSampleBuffers; }

    // Mixers the manager updates each frame; AddMixer makes no runtime yet.
    void AddMixer(AudioMixer* mixer);
    void RemoveMixer(AudioMixer* mixer);

    // Mixer hookup: the runtime is made on first use; a mixer without one
    // logs "Mixer is not initialized".
    bool EnsureMixerInitialized(AudioMixer* mixer);
    void UpdateMixer(AudioMixer* mixer, float dt);
    void RouteMixerOutput(AudioMixer* mixer);
    void ApplyMixerMuteSolo(AudioMixer* mixer);
    FMOD::ChannelGroup* FindMixerGroup(AudioMixer* mixer, const FMOD_GUID& guid);
    void ResetMixerChain(AudioMixer* mixer);

    SoundManager* GetSoundManager() const { return m_SoundManager; }
    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVol; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVol; }
    FMOD::DSP* GetMasterDSP() const { return m_MasterDSP; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    const EngineString& GetLastFMODErrorString() const { return m_LastErrorString; }
    int32_t GetLastFMODErrorCode() const { return m_LastErrorCode; }
    // Keeps the kit's error text and code of a failed call as the last error.
    void SetLastFMODError(FMOD_RESULT result);
    int32_t GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    bool GetConfigurationChanged() const { return m_ConfigurationChanged; }

    // Settings, as scripts and tests change them; AwakeAfterLoad applies them.
    float GetVolume() const { return m_Volume; }
    void SetSettingsVolume(float volume) { m_Volume = volume; }
    float GetRolloffScale() const { return m_RolloffScale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    int32_t GetSpeakerMode() const { return m_SpeakerMode; }
    void SetSpeakerMode(int32_t mode) { m_SpeakerMode = mode; }
    int32_t GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(int32_t rate) { m_SampleRate = rate; }
    int32_t GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int32_t size) { m_DSPBufferSize = size; }
    int32_t GetVirtualVoiceCount() const { return m_VirtualVoiceCount; }
    int32_t GetRealVoiceCount() const { return m_RealVoiceCount; }
    void SetDisableAudio(bool disable) { m_DisableAudio = disable; }
    bool GetVirtualizeEffects() const { return m_VirtualizeEffects; }
    void SetVirtualizeEffects(bool virtualize) { m_VirtualizeEffects = virtualize; }
    // Every field at once, for the clamps' tests.
    void SetRawSettings(float volume, float rolloff, float doppler, int32_t speakerMode, int32_t sampleRate, int32_t bufferSize,
                        int32_t virtualVoices, int32_t realVoices);

    // The stored form: the eleven settings; the string and the two bools are
    // each followed by an alignment to 4.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void SetDefaultValues();
    void UpdatePauseBookkeeping();
    void ReportFMODError(FMOD_RESULT result, int line, const char* callText) const;
    void SaveFilterBypassStates();
    void RestoreFilterBypassStates();
    static void WorldUnloadHook();
    bool SelectNoSoundOutput();
    void RecordActiveSettings();

    // Settings.
    float m_Volume;
    float m_RolloffScale;
    float m_DopplerFactor;
    int32_t m_SpeakerMode;
    int32_t m_SampleRate;
    int32_t m_DSPBufferSize;
    int32_t m_VirtualVoiceCount;
    int32_t m_RealVoiceCount;
    EngineString m_SpatializerPlugin;
    bool m_DisableAudio;
    bool m_VirtualizeEffects;

    // Runtime state.
    float m_AppliedVolume = 1.0f;
    bool m_ListenerPause = false;
    bool m_GlobalPause = false;
    // Guards m_Sources and m_ScheduledSources: a source can be destroyed, and
    // so unlisted, away from the main thread that walks them.
    mutable std::mutex m_SourceListsMutex;
    dynamic_array<AudioSource*> m_Sources;
    dynamic_array<AudioListener*> m_Listeners;
    dynamic_array<AudioSource*> m_ScheduledSources;
    dynamic_array<AudioMixer*> m_Mixers;
    dynamic_array<ReverbZone*> m_ReverbZones;
    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVol = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVol = nullptr;
    FMOD_CAPS m_DriverCaps = 0;
    int32_t m_DriverSpeakerMode = 0;
    int32_t m_ActiveSpeakerMode = 0;
    int32_t m_ActiveSampleRate = 0;
    int32_t m_ActiveDSPBufferSize = 0;
    int32_t m_ActiveVirtualVoiceCount = 0;
    int32_t m_ActiveRealVoiceCount = 0;
    bool m_ActiveVirtualizeEffects = true;
    EngineString m_LastErrorString;
    int32_t m_LastErrorCode = 0;
    uint64_t m_PausedDSPTicks = 0;
    uint64_t m_PauseStartTicks = 0;
    bool m_PauseRecorded = false;
    uint32_t m_DefaultDSPBufferLength = 0;
    SoundManager* m_SoundManager = nullptr;
    bool m_ConfigurationChanged = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int32_t m_NotificationDepth = 0;
    FMOD::DSP* m_MasterDSP = nullptr;
    AudioEffectDefinitionWrapper::Reference m_MasterDefinition;
    dynamic_array<AudioEffectDefinitionEntry> m_EffectDefinitions;
    ScriptSampleBuffers* m_ScriptSampleBuffers = nullptr;
    FMOD_GUID m_RequestedDevice = {};
    FMOD_GUID m_CurrentDevice = {};
};

// The loaded manager (slot 3); null before the global managers load.
AudioManager* GetAudioManagerPtr();

// The start clock of a scheduled source: a positive time is absolute DSP time
// (shifted by the time spent paused), a negative one a delay from now; 0 is no
// scheduled start.
uint64_t ComputeScheduledStartClock(double time, uint64_t now, int32_t outputRate, uint64_t pausedTicks);

// The mixer level meters' smoothing: 1 - (1 - fraction)^(1 / samples), with the
// fast log and power approximations; 1 for no samples.
float ComputeSmoothingCoefficient(float fraction, float samples);

// 2^y with the mixer's polynomial for the fraction (1 + 0.6822701 f +
// 0.31772992 f^2), y clamped below at -127; shared by the meters and faders.
float AudioFastExp2(float y);

// The kit's allocations made through the engine since start-up (all memory
// types); the manager's own start-up tells by it whether the kit was reached.
uint64_t GetFMODAllocationCount();

template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_SpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin"); // aligned by the string's transfer
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    transfer.Align();
}
