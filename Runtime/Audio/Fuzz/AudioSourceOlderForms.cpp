/*
 * Builds an AudioSource in an older stored layout and hands it to the stored-form helpers, which
 * give either its type tree or its bytes. Both functions run the same Transfer over the same
 * default values, so tree and bytes agree for a given version.
 */
#include "Runtime/Audio/Fuzz/AudioSourceOlderForms.h"

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Serialize/StoredFormBytes.h"

namespace
{
struct StoredAudioSourceOlder
{
    int32_t version = 1;
    uint8_t enabled = 1;
    float volume = 1.0f;
    float pitch = 1.0f;
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 1.0f;
    float maxDistance = 10.0f;
    AnimationCurve rolloffCurve;
    AnimationCurve reverbMixCurve;

    StoredAudioSourceOlder(int32_t version_) : version(version_)
    {
        // The slopes are those of the straight line between the keys: (0 - 1) / (10 - 0) = -0.1.
        const AnimationCurve::Keyframe keys[] = {{0.0f, 1.0f, 0.0f, -0.1f}, {10.0f, 0.0f, -0.1f, 0.0f}};
        rolloffCurve.Assign(keys, keys + 2);
        reverbMixCurve.Assign(keys, keys + 2);
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "m_Enabled");
        // The flag is a single byte, so the stream is aligned before the four-byte fields.
        transfer.Align();
        // Version 1 ends here without distance or curves; other version numbers take the curve
        // layout below.
        if (version == 1)
        {
            transfer.Transfer(volume, "m_Volume");
            transfer.Transfer(pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            return;
        }
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(rolloffCurve, "rolloffCustomCurve");
        transfer.Transfer(reverbMixCurve, "reverbZoneMixCustomCurve");
    }
};
} // namespace

void MakeAudioSourceOlderTree(int32_t version, TypeTree& tree)
{
    StoredAudioSourceOlder stored(version);
    BuildStoredFormTree(stored, "AudioSource", tree);
}

std::vector<uint8_t> WriteAudioSourceOlder(int32_t version)
{
    StoredAudioSourceOlder stored(version);
    return WriteStoredFormBytes(stored);
}
