#pragma once

#include <cstdint>

#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Tags/NamedObject.h"

// A clip: its stored description and the sound the sound manager opens from
// the resource range that holds its bytes. The load type is 0 decompress on
// load, 1 compressed in memory, 2 streaming. Main thread, except
// AwakeAfterLoadThreaded, which runs on the loading thread.
class SampleClip : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(SampleClip, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kSampleClip;
    static const char* GetTypeString() { return "SampleClip"; }

    SampleClip(MemoryLabel label, ObjectCreationMode mode);
    ~SampleClip() override;

    // Register the transfers of both clip classes.
    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void ResetToDefaults() override;
    void AwakeAfterLoadThreaded() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;

    int32_t GetLoadType() const { return m_LoadType; }
    void SetLoadType(int32_t type) { m_LoadType = type; }
    int32_t GetChannels() const { return m_Channels; }
    void SetChannels(int32_t channels) { m_Channels = channels; }
    int32_t GetFrequency() const { return m_Frequency; }
    void SetFrequency(int32_t frequency) { m_Frequency = frequency; }
    int32_t GetBitsPerSample() const { return m_BitsPerSample; }
    void SetBitsPerSample(int32_t bits) { m_BitsPerSample = bits; }
    // Seconds.
    float GetLength() const { return m_Length; }
    void SetLength(float length) { m_Length = length; }
    bool IsTrackerFormat() const { return m_IsTrackerFormat; }
    void SetTrackerFormat(bool tracker) { m_IsTrackerFormat = tracker; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    void SetPreloadAudioData(bool preload) { m_PreloadAudioData = preload; }
    bool GetLoadInBackground() const { return m_LoadInBackground; }
    void SetLoadInBackground(bool background) { m_LoadInBackground = background; }
    int32_t GetSubsoundIndex() const { return m_SubsoundIndex; }
    void SetSubsoundIndex(int32_t index) { m_SubsoundIndex = index; }
    int32_t GetCompressionFormat() const { return m_CompressionFormat; }
    void SetCompressionFormat(int32_t format) { m_CompressionFormat = format; }
    bool IsLegacy3D() const { return m_Legacy3D; }
    void SetLegacy3D(bool legacy) { m_Legacy3D = legacy; }
    const StreamedResource& GetResource() const { return m_Resource; }
    void SetResource(const StreamedResource& resource) { m_Resource = resource; }
    const SoundHandle& GetSound() const { return m_Sound; }

    // The sound's load state; 0 without a sound or with audio disabled.
    virtual SoundHandle::LoadState GetLoadState() const;
    // How the kit opens the resource range, from the effective load type.
    // Warns when a tracker clip asks for background loading.
    FMOD_MODE GetFMODMode() const;
    // The sound-handle flags: streamed for a stream or a compressed tracker.
    uint32_t GetSoundFlags() const;
    bool LoadAudioData();
    bool UnloadAudioData();
    // A channel of the sound (loaded first when there is none), delayed to
    // the DSP clock when it is not 0. Empty when audio is disabled or the
    // sound failed.
    SoundChannel CreateChannel(bool paused, uint64_t startDSPClock);
    void ReleaseSoundIfSame(const SoundHandle& handle);

    // Stored form, after the named object's "m_Name": the first five fields
    // of the stored description keep their places.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    // The open mode without the tracker warning, so that one open warns once.
    FMOD_MODE ComputeFMODMode() const;
    // Opens the resource's sound through the sound manager into m_Sound.
    void LoadSound();
    // The sound opened on the loading thread, until AwakeAfterLoad takes it.
    SoundHandle::Instance* m_SoundBeingCreated = nullptr;
    SoundHandle m_Sound;

private:
    int32_t m_LoadType;
    int32_t m_Channels;
    int32_t m_Frequency;
    int32_t m_BitsPerSample;
    float m_Length;
    bool m_IsTrackerFormat;
    int32_t m_SubsoundIndex;
    bool m_PreloadAudioData;
    bool m_LoadInBackground;
    bool m_Legacy3D;
    StreamedResource m_Resource;
    int32_t m_CompressionFormat;
};

template <class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
}

// A clip whose sound may also come from a download or a script (the legacy
// record, not built yet); resource clips behave as SampleClip.
class AudioClip : public SampleClip
{
    KORVA_DECLARE_OBJECT_CLASS(AudioClip, SampleClip)

public:
    static constexpr int32_t kClassID = ClassID::kAudioClip;
    static const char* GetTypeString() { return "AudioClip"; }

    AudioClip(MemoryLabel label, ObjectCreationMode mode);
    ~AudioClip() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // Drops the sound and, for a resource clip, the manager's instances of it.
    void ReleaseSound();
    // Releases and opens the sound anew; true when it has an instance.
    bool ReloadSound();
    // Leaves the modified-clip list and drops the sound, so that the next use
    // opens it as stored.
    void RestoreFromDisk();
    void CleanupBeforeDestroy() override;

    // Makes this a download clip over the download, which the clip then owns;
    // the type 0 takes the URL's extension. False with an error logged when
    // the type is unknown, a tracker is streamed or the type cannot stream
    // here; the caller then destroys the clip and the download.
    bool InitStream(AudioDownload* download, const char* url, bool stream, bool compressed, FMOD_SOUND_TYPE type);
    static bool IsURLTypeSupported(const char* url);
    // The sound, opened when missing; empty while a non-streamed download
    // is still running, so that the caller tries again later.
    SoundHandle CreateSound();
    bool IsDownloadClip() const { return m_Legacy != nullptr && m_Legacy->download != nullptr; }

    // The same fields as SampleClip.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

private:
    // A clip whose data comes from a download rather than a resource.
    struct LegacyRecord
    {
        FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
        AudioDownload* download = nullptr;
        bool needsCreate = false;
        // 3 at creation, 0 once a sound exists.
        int32_t state = 3;
        bool stream = false;
        bool compressed = false;
    };
    FMOD::Sound* OpenDownloadSound();

    LegacyRecord* m_Legacy = nullptr;
};
