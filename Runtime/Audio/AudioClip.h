#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Tags/NamedObject.h"

// A clip's stored description, before audio exists: no samples are kept. The
// load type is 0 decompress on load, 1 compressed in memory, 2 streaming.
// Main thread, or the loading thread while it reads the object.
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

    // Stored form: the named object's "m_Name", then "m_LoadType",
    // "m_Channels", "m_Frequency", "m_BitsPerSample", "m_Length".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    int32_t m_LoadType;
    int32_t m_Channels;
    int32_t m_Frequency;
    int32_t m_BitsPerSample;
    float m_Length;
};

template <class TransferFunction> void SampleClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
}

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

    // The same fields as SampleClip.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};
