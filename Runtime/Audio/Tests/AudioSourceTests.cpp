// Audio sources, listeners and the distance rules: playing, one-shots,
// scheduling, the setters' refusals, the stored form's conversions, the
// rolloff modes, the reverb send, Doppler and the listener's velocity. Sound
// is compared sample for sample with the clip the test wrote.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Fuzz/AudioSourceOlderForms.h"
#include "Runtime/Audio/ReverbZone.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
const char kNegativePitchText[] =
    "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for AudioClips which are stored "
    "in an uncompressed format or will be decompressed at load time.";

// A game object with a transform and one audio component, which it answers.
template <class T> T& NewAudioHolder(const char* name, const char* component)
{
    // The null pointer ends the variable list of component names. Transform comes first, so the
    // audio component is at index 1; the cast is unchecked, and T must match the name passed in.
    GameObject& gameObject = *CreateGameObjectWithComponents(name, "Transform", component, nullptr);
    return *static_cast<T*>(gameObject.GetComponentAtIndex(1));
}

AudioSource& NewSource()
{
    AudioSource& source = NewAudioHolder<AudioSource>("Piece", "AudioSource");
    // Play on awake is turned off so that sound starts only when a test asks for it, at a DSP
    // clock value the test knows.
    source.SetPlayOnAwake(false);
    return source;
}

void DestroyHolder(Korva::Component& component)
{
    // Destroying the game object takes its components with it, so the reference passed in must not
    // be used afterwards.
    DestroyObjectHighLevel(&component.GetGameObject(), false);
}

// Fixture with a running manager and one clip of 2400 samples at 48000 Hz, that is 0.05 s. A Frame
// moves the DSP clock by 960 ticks, so the clip needs three frames to play out.
class AudioSourceTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        m_Sound = WriteResourceSound(m_Folder, 2400, 48000);
        Start();
        Frame();
        m_Clip = &NewResourceClip(m_Sound, 0.05f);
    }
    void TearDown() override
    {
        // The clip is still null if SetUp stopped early. It is destroyed while the manager still
        // exists.
        if (m_Clip != nullptr)
            DestroyObjectHighLevel(m_Clip, false);
        AudioManagerTest::TearDown();
    }
    // Checks the WAV: the clip's samples on both channels from the frame
    // start for one pass, zero everywhere else.
    void ExpectClipOnceFrom(uint64_t start)
    {
        const std::vector<int16_t> wav = WavSamples();
        // The WAV is interleaved stereo, so the vector has two entries per frame. The check makes
        // sure the clip's whole window was written before it is compared.
        ASSERT_GE(wav.size(), (start + 2400) * 2);
        for (size_t frame = 0; frame < wav.size() / 2; ++frame)
        {
            // The subtraction is signed so that frames before the start go negative instead of
            // wrapping. With start 960, frame 0 gives -960 and silence is wanted, while frame 960
            // gives 0, the clip's first sample.
            const int64_t at = static_cast<int64_t>(frame) - static_cast<int64_t>(start);
            const int16_t want = at >= 0 && at < 2400 ? m_Sound.samples[static_cast<size_t>(at)] : 0;
            ASSERT_EQ(wav[frame * 2], want) << "frame " << frame;
            ASSERT_EQ(wav[frame * 2 + 1], want) << "frame " << frame;
        }
    }
    ResourceSound m_Sound;
    AudioClip* m_Clip = nullptr;
};
} // namespace

TEST_F(AudioSourceTest, PlayStartsAtTheNextUpdateAndMixesTheClipExactly)
{
    AudioSource& source = NewSource();
    source.SetClip(m_Clip);
    source.Play(0.0);
    EXPECT_TRUE(source.IsPlaying()) << "scheduled, the channel still paused";
    EXPECT_TRUE(Manager().IsScheduled(&source));
    // Read after Play but before the next Frame: the channel is unpaused in that update, and this
    // tick is where the first sample must land in the WAV.
    const uint64_t start = Manager().GetDSPClock();
    Frame();
    EXPECT_FALSE(Manager().IsScheduled(&source));
    EXPECT_TRUE(Manager().IsListed(&source));
    EXPECT_TRUE(source.IsPlaying());
    // With the frame above this makes five frames, 4800 ticks, twice the length of the clip, so a
    // channel that does not loop has surely ended.
    for (int f = 0; f < 4; ++f)
        Frame();
    EXPECT_FALSE(source.IsPlaying()) << "not looping: the channel ended";
    EXPECT_FALSE(source.GetMainChannel().IsValid());
    DestroyHolder(source);
    Stop();
    ExpectClipOnceFrom(start);
}

TEST_F(AudioSourceTest, PlayRestartsAndResumesAPausedChannel)
{
    AudioSource& source = NewSource();
    source.SetClip(m_Clip);
    source.Play(0.0);
    Frame();
    SoundChannelInstance* first = source.GetMainChannel().GetInstance();
    ASSERT_NE(first, nullptr);
    // The main channel is running and not paused here, so Play drops it and makes a new instance.
    // The later part of the test takes the other branch, where a paused channel is kept.
    source.Play(0.0);
    EXPECT_NE(source.GetMainChannel().GetInstance(), first) << "the second Play restarts";
    Frame();

    SoundChannelInstance* playing = source.GetMainChannel().GetInstance();
    // Pausing through the manager reaches the channel itself, which puts Play on its resume path:
    // the instance stays the same and nothing restarts.
    Manager().SetPauseAll(true);
    ASSERT_TRUE(playing->IsPaused());
    source.Play(0.0);
    EXPECT_EQ(source.GetMainChannel().GetInstance(), playing) << "a paused main channel resumes";
    Manager().SetPauseAll(false);
    EXPECT_FALSE(playing->IsPaused());
    DestroyHolder(source);
}

TEST_F(AudioSourceTest, AOneShotOnALoopingSourcePlaysOnce)
{
    AudioSource& source = NewSource();
    source.SetLoop(true);
    const uint64_t start = Manager().GetDSPClock();
    source.PlayOneShot(*m_Clip, 1.0f);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    EXPECT_TRUE(source.IsPlaying());
    // The loop flag is set again while the one-shot plays. Neither the flag at creation nor a
    // later change may reach the one-shot's channel, or the WAV would show the clip more than
    // once.
    source.SetLoop(true);
    for (int f = 0; f < 5; ++f)
        Frame();
    EXPECT_EQ(source.GetOneShotCount(), 0u) << "the ended channel unlinked its node";
    EXPECT_FALSE(Manager().IsListed(&source) && source.IsPlaying());
    DestroyHolder(source);
    Stop();
    ExpectClipOnceFrom(start);
}

TEST_F(AudioSourceTest, StopWithoutOneShotsKeepsThemAndTheSourceListed)
{
    AudioSource& source = NewSource();
    source.SetClip(m_Clip);
    source.Play(0.0);
    source.PlayOneShot(*m_Clip, 0.5f);
    Frame();
    // Stop(false) ends the main channel only. The remaining one-shot keeps IsPlaying true and the
    // source listed, which it needs to go on being updated.
    source.Stop(false);
    EXPECT_FALSE(source.GetMainChannel().IsValid());
    EXPECT_EQ(source.GetOneShotCount(), 1u);
    EXPECT_TRUE(Manager().IsListed(&source));
    EXPECT_TRUE(source.IsPlaying());
    source.Stop(true);
    // The one-shot count and the listing are checked after an update has run, since that is when
    // ended channels are unlinked.
    Frame();
    EXPECT_EQ(source.GetOneShotCount(), 0u);
    EXPECT_FALSE(Manager().IsListed(&source));
    EXPECT_FALSE(source.IsPlaying());
    DestroyHolder(source);
}

TEST_F(AudioSourceTest, ANegativeDelayBecomesADSPClockStartAndPausesShiftIt)
{
    AudioSource& source = NewSource();
    source.SetClip(m_Clip);
    const uint64_t now = Manager().GetDSPClock();
    // A negative delay is a time in seconds from now: 0.05 s at 48000 Hz is 2400 ticks, so the
    // start is expected at now + 2400.
    source.Play(-0.05);
    Frame();
    ASSERT_TRUE(source.HasScheduledStart());
    uint32_t high = 0;
    uint32_t low = 0;
    source.GetMainChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low);
    // FMOD hands out the 64-bit DSP clock as two 32-bit halves. The high half is widened before
    // the shift, as shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(((uint64_t(high) << 32) | low), now + 2400);

    Manager().SetPause(true);
    Frame();
    // The ticks of the one frame run under the pause, 0.02 s at 48000 Hz. The start must move by
    // the same amount, to now + 3360, or the sound would come early relative to the game.
    const uint64_t paused = 960;
    Manager().SetPause(false);
    source.GetMainChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low);
    EXPECT_EQ(((uint64_t(high) << 32) | low), now + 2400 + paused) << "moved later by the time paused";
    DestroyHolder(source);
}

TEST_F(AudioSourceTest, TheSettersClampAndRefuse)
{
    struct Row
    {
        const char* what;
        int32_t compression, loadType;
        bool download;
        float pitch, stored;
        bool warns;
    };
    // A negative pitch is refused only when the clip is both compressed (1) and not decompressed
    // on load (1). Either field at 0 is enough to accept it. A refusal leaves the pitch at its
    // initial 1 and logs one warning.
    const Row rows[] = {
        {"compressed, not decompressed on load: refused", 1, 1, false, -1.0f, 1.0f, true},
        {"PCM: accepted", 0, 1, false, -1.0f, -1.0f, false},
        {"decompressed on load: accepted", 1, 0, false, -1.0f, -1.0f, false},
    };
    for (const Row& row : rows)
    {
        AudioSource& source = NewSource();
        // The rows share one clip, so each of them sets both fields and inherits nothing from the
        // row before.
        m_Clip->SetCompressionFormat(row.compression);
        m_Clip->SetLoadType(row.loadType);
        source.SetClip(m_Clip);
        // A new recorder for each row keeps an earlier row's warning out of this count.
        LogRecorder log;
        source.SetPitch(row.pitch);
        EXPECT_EQ(source.GetPitch(), row.stored) << row.what;
        EXPECT_EQ(log.Count(kNegativePitchText), row.warns ? 1 : 0) << row.what;
        DestroyHolder(source);
    }
    AudioSource& source = NewSource();
    LogRecorder log;
    // Infinity and NaN have separate messages, and neither value replaces the stored pitch of 1.
    source.SetPitch(INFINITY);
    source.SetPitch(NAN);
    EXPECT_EQ(source.GetPitch(), 1.0f);
    EXPECT_EQ(log.Count("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"), 1);
    EXPECT_EQ(log.Count("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"), 1);
    source.SetMinDistance(4.0f);
    source.SetMaxDistance(2.0f);
    EXPECT_EQ(source.GetMaxDistance(), 4.0f) << "MaxDistance below MinDistance stores MinDistance";
    // The setter allows both distances to be equal, but CheckConsistency moves the maximum just
    // above the minimum. Floats near 4 are about 0.0000005 apart, so adding 0.000001 is not lost
    // to rounding.
    source.CheckConsistency();
    EXPECT_EQ(source.GetMaxDistance(), 4.0f + 0.000001f);
    source.SetVolume(2.0f);
    source.SetPriority(300);
    source.SetDopplerLevel(-1.0f);
    EXPECT_EQ(source.GetVolume(), 1.0f);
    EXPECT_EQ(source.GetPriority(), 256);
    EXPECT_EQ(source.GetDopplerLevel(), 0.0f);
    DestroyHolder(source);
}

TEST_F(AudioSourceTest, TheGroupsRouteIntoTheManagersGroups)
{
    struct Row
    {
        bool bypassEffects, bypassListener, ignoreVolume;
        // A pointer to the manager's getter, because the groups themselves exist only while the
        // manager runs and cannot be named in a constant table.
        FMOD::ChannelGroup* (AudioManager::*target)() const;
    };
    const Row rows[] = {
        {false, false, false, &AudioManager::GetChannelGroup_FX_UseVolume},
        {false, false, true, &AudioManager::GetChannelGroup_FX_IgnoreVolume},
        {true, true, false, &AudioManager::GetChannelGroup_NoFX_UseVolume},
        {true, true, true, &AudioManager::GetChannelGroup_NoFX_IgnoreVolume},
    };
    for (const Row& row : rows)
    {
        AudioSource& source = NewSource();
        source.SetBypassEffects(row.bypassEffects);
        source.SetBypassListenerEffects(row.bypassListener);
        source.SetIgnoreListenerVolume(row.ignoreVolume);
        // The parents are read after a one-shot has started, when the source's groups exist and
        // have been routed by the three flags.
        source.PlayOneShot(*m_Clip, 1.0f);
        FMOD::ChannelGroup* target = (Manager().*row.target)();
        FMOD::ChannelGroup* dryParent = nullptr;
        FMOD::ChannelGroup* wetParent = nullptr;
        source.GetDryGroup()->getParentGroup(&dryParent);
        source.GetWetGroup()->getParentGroup(&wetParent);
        EXPECT_EQ(wetParent, target);
        // Normally the chain is dry group, wet group, manager's group. With effects bypassed the
        // dry group hangs directly on the manager's group, so its sound does not pass through the
        // wet group.
        EXPECT_EQ(dryParent, row.bypassEffects ? target : source.GetWetGroup()) << "BypassEffects skips the wet group";
        char name[32] = {};
        source.GetDryGroup()->getName(name, sizeof(name));
        EXPECT_STREQ(name, "ASrcDryGroup");
        source.GetWetGroup()->getName(name, sizeof(name));
        EXPECT_STREQ(name, "ASrcWetGroup");
        DestroyHolder(source);
    }
}

namespace
{
// Reads a source stored in an older version: the tree describes the old layout, the bytes hold the
// data, and the class's converting read matches the two against the current fields. The caller
// owns the target object.
void ReadOlderSource(int32_t version, AudioSource& into)
{
    TypeTree tree(MemLabel::TypeTree);
    MakeAudioSourceOlderTree(version, tree);
    std::vector<uint8_t> bytes = WriteAudioSourceOlder(version);
    uint8_t* block = bytes.data();
    // All the bytes are given as a single block whose size is the whole length. The vector owns
    // that memory and has to live until EndRead.
    MemoryCacherReadBlocks source(&block, bytes.size(), bytes.size());
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree, source, 0, bytes.size(), kTransferSkipGameObjectReference, MemLabel::BaseObject);
    FindObjectTransferFunctions(AudioSource::kClassID)->convertingRead(into, transfer);
    transfer.EndRead();
}
} // namespace

TEST(AudioSource, OlderStoredVersionsConvert)
{
    // The object is made straight from its class record, with no game object or running manager,
    // and so is destroyed on its own with DestroySingleObject.
    AudioSource& legacy = *static_cast<AudioSource*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioSource::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // Set before the read because the conversion lays out its keys up to this distance. Starting
    // at 0.1 the times double while they stay below 1, up to 0.8, and the last key sits at the
    // maximum.
    legacy.SetMaxDistance(1.0f);
    ReadOlderSource(1, legacy);
    EXPECT_EQ(legacy.GetRolloffMode(), AudioSource::kRolloffCustom);
    const AnimationCurve& curve = legacy.GetRolloffCurve();
    // Keys at 0, 0.1, 0.2, 0.4, 0.8 below MaxDistance 1 and one at 1, unscaled.
    const float times[] = {0.0f, 0.1f, 0.2f, 0.4f, 0.8f, 1.0f};
    ASSERT_EQ(curve.GetKeyCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(curve.GetKey(i).time, times[i]);
        // Gain 1 / ((d - 1) r + 1) with r = 1 is 1 / d, within [0, 1].
        EXPECT_FLOAT_EQ(curve.GetKey(i).value, times[i] > 0.0f ? std::min(1.0f, 1.0f / times[i]) : 1.0f);
    }
    DestroySingleObject(&legacy);

    AudioSource& scaled = *static_cast<AudioSource*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioSource::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    ReadOlderSource(2, scaled);
    EXPECT_FLOAT_EQ(scaled.GetRolloffCurve().GetKey(1).time, 1.0f) << "scaled by 1 / MaxDistance";
    // When key times are divided by MaxDistance, the slopes must be multiplied by it, or the curve
    // would change its shape.
    EXPECT_FLOAT_EQ(scaled.GetRolloffCurve().GetKey(1).inSlope, -1.0f);
    EXPECT_FLOAT_EQ(scaled.GetReverbMixCurve().GetKey(1).time, 10.0f) << "the reverb mix is not scaled";
    DestroySingleObject(&scaled);
}

TEST(AudioSource, ResetMakesATwoDimensionalSourceWithTheTwoKeyRolloff)
{
    AudioSource& source = *static_cast<AudioSource*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioSource::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // Construction and ResetToDefaults differ: a constructed source has a spatial blend of 1, a
    // reset one has 0. Code that makes sources from the class record alone gets the first.
    EXPECT_EQ(source.GetSpatialBlendCurve().GetKey(0).value, 1.0f) << "constructed: 3D";
    source.ResetToDefaults();
    EXPECT_EQ(source.GetSpatialBlendCurve().GetKeyCount(), 1);
    EXPECT_EQ(source.GetSpatialBlendCurve().GetKey(0).value, 0.0f);
    ASSERT_EQ(source.GetRolloffCurve().GetKeyCount(), 2);
    EXPECT_EQ(source.GetRolloffCurve().GetKey(1).time, 1.0f);
    EXPECT_EQ(source.GetReverbMixCurve().GetKey(0).value, 1.0f);
    EXPECT_EQ(source.GetPriority(), 128);
    EXPECT_EQ(source.GetMaxDistance(), 500.0f);
    DestroySingleObject(&source);
}

// ---- Spatial ----

TEST_F(AudioManagerTest, SpatialRolloffModes)
{
    struct Row
    {
        const char* what;
        int32_t mode;
        float minDistance, maxDistance, rolloffScale, distance, gain;
    };
    // Logarithmic gain is 1 / (1 + scale * (distance - min)), so distance 4 with scale 2 gives 1 /
    // (1 + 2 * 3) = 1/7. Linear gain is (max - distance) / (max - min), here 5 / 10. Equal
    // distances in linear mode and a zero maximum in custom mode would divide by zero and give 1
    // instead.
    const Row rows[] = {
        {"logarithmic inside MinDistance clamps", 0, 1.0f, 500.0f, 1.0f, 0.5f, 1.0f},
        {"logarithmic at 4", 0, 1.0f, 500.0f, 1.0f, 4.0f, 0.25f},
        {"logarithmic at 4, scale 2", 0, 1.0f, 500.0f, 2.0f, 4.0f, 1.0f / 7.0f},
        {"logarithmic, no listener, MinDistance 0", 0, 0.0f, 500.0f, 1.0f, 0.0f, 0.0f},
        {"logarithmic, no listener, MinDistance 1", 0, 1.0f, 500.0f, 1.0f, 0.0f, 1.0f},
        {"linear with equal distances", 1, 3.0f, 3.0f, 1.0f, 2.0f, 1.0f},
        {"linear halfway", 1, 0.0f, 10.0f, 1.0f, 5.0f, 0.5f},
        {"custom with MaxDistance 0", 2, 0.0f, 0.0f, 1.0f, 4.0f, 1.0f},
        {"custom two-key curve halfway", 2, 0.0f, 10.0f, 1.0f, 5.0f, 0.5f},
        {"an unknown mode", 7, 1.0f, 500.0f, 1.0f, 40.0f, 1.0f},
    };
    Start();
    for (const Row& row : rows)
    {
        // The second argument is the rolloff scale. It belongs to the manager and not to the
        // source, so it is set again for each row before the gain is evaluated.
        Manager().SetRawSettings(1.0f, row.rolloffScale, 1.0f, 2, 48000, 480, 512, 32);
        AudioSource& source = NewSource();
        source.SetRolloffMode(row.mode);
        source.SetMinDistance(row.minDistance);
        source.SetMaxDistance(row.maxDistance);
        if (row.mode == 2)
        {
            const AnimationCurve::Keyframe keys[] = {{0.0f, 1.0f, -1.0f, -1.0f}, {1.0f, 0.0f, -1.0f, -1.0f}};
            source.GetRolloffCurve().Assign(keys, keys + 2);
        }
        EXPECT_FLOAT_EQ(source.EvaluateRolloff(row.distance), row.gain) << row.what;
        DestroyHolder(source);
    }
}

TEST(Spatial, ReverbSendInMillibels)
{
    // Up to 1 the send is 2000 * log10(mix), so 0.5 gives -602.06, cut to -602. Above 1 it rises
    // by 10000 per unit and stops at 1000, which 1.1 already reaches. Zero and negative mixes have
    // no logarithm and give the floor of -10000.
    const struct
    {
        float mix;
        int32_t send;
    } rows[] = {// 1.05 is 499.99995 in single precision, truncated.
                {0.5f, -602}, {1.0f, 0}, {1.05f, 499}, {1.1f, 1000}, {2.0f, 1000}, {0.0f, -10000}, {-0.5f, -10000}};
    for (const auto& row : rows)
        EXPECT_EQ(AudioSource::ReverbSendMillibels(row.mix), row.send) << row.mix;
}

TEST_F(AudioSourceTest, SpatialChannelUpdateSendsBlendPanReverbAndDoppler)
{
    AudioListener& listener = NewAudioHolder<AudioListener>("Ears", "AudioListener");
    AudioSource& source = NewSource();
    source.GetSpatialBlendCurve().Assign(nullptr, nullptr);
    // A curve with one key has the same value at all distances, so the source is fully 3D wherever
    // it is moved.
    const AnimationCurve::Keyframe full(0.0f, 1.0f);
    source.GetSpatialBlendCurve().Assign(&full, &full + 1);
    const AnimationCurve::Keyframe half(0.0f, 0.5f);
    source.GetReverbMixCurve().Assign(&half, &half + 1);
    source.SetPan2D(-0.5f);
    source.PlayOneShot(*m_Clip, 1.0f);
    // UpdateChannel is called by hand on this channel below, so what is read back comes from that
    // call and not from a frame of the manager.
    SoundChannelInstance& channel = *source.GetOneShotChannel(0).GetInstance();
    // Away from the listener at 340 units a second (no time manager: an
    // inverse delta of 1, so one update of 340 units).
    source.GetGameObject().GetTransform().SetPosition(Vector3f(340.0f, 0.0f, 0.0f));
    source.UpdateChannel(channel);
    FMOD_REVERB_CHANNELPROPERTIES reverb = {};
    channel.getReverbProperties(&reverb);
    // The reverb curve is a constant 0.5, which ReverbSendMillibels turns into -602.
    EXPECT_EQ(reverb.Room, -602);
    float frequency = 0.0f;
    channel.GetFMODChannel()->getFrequency(&frequency);
    // Moving away at the speed of sound gives a factor of (340 - 340) / 340 = 0. The lower limit
    // of 0.000001 keeps the frequency at 0.048 Hz instead of 0.
    EXPECT_FLOAT_EQ(frequency, 48000.0f * 0.000001f) << "the Doppler factor is clamped, not 0";
    // A gain from the source itself: logarithmic over 340 units.
    EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(reinterpret_cast<FMOD_CHANNEL*>(channel.GetFMODChannel()), 0.0f), 1.0f / 340.0f);
    EXPECT_FLOAT_EQ(AudioSourceRolloffCallback(nullptr, 3.0f), 1.0f);

    source.SetBypassReverbZones(true);
    // The bypass flag reaches the channel with an update. It wins over the mix curve, which still
    // says 0.5.
    source.UpdateChannel(channel);
    channel.getReverbProperties(&reverb);
    EXPECT_EQ(reverb.Room, -10000);
    DestroyHolder(source);
    DestroyHolder(listener);
}

// ---- Listener ----

TEST_F(AudioManagerTest, AudioListenerVelocityFromTheFrameDelta)
{
    Start();
    struct Row
    {
        const char* what;
        Vector3f move;
        float delta;
        Vector3f velocity;
    };
    // Velocity is displacement divided by the frame delta: 1 unit in 0.02 s is 50 units a second.
    // With a delta of 0 the division is skipped and the displacement of 2 is used as it stands.
    const Row rows[] = {
        {"no movement", {0, 0, 0}, 0.02f, {0, 0, 0}},
        {"1 unit in 0.02 s", {1, 0, 0}, 0.02f, {50, 0, 0}},
        {"a frame delta of 0 gives the displacement", {0, 2, 0}, 0.0f, {0, 2, 0}},
    };
    for (const Row& row : rows)
    {
        AudioListener& listener = NewAudioHolder<AudioListener>("Ears", "AudioListener");
        EXPECT_EQ(Manager().GetFirstListener(), &listener);
        // The listener is created at the origin and moved afterwards, so the row's position is
        // also the displacement that DoUpdate sees.
        listener.GetGameObject().GetTransform().SetPosition(row.move);
        listener.DoUpdate(row.delta);
        EXPECT_FLOAT_EQ(listener.GetVelocity().x, row.velocity.x) << row.what;
        EXPECT_FLOAT_EQ(listener.GetVelocity().y, row.velocity.y) << row.what;
        EXPECT_FLOAT_EQ(listener.GetVelocity().z, row.velocity.z) << row.what;
        // Each row destroys its listener, so the next starts with no previous position and is
        // again the manager's first one.
        DestroyHolder(listener);
        EXPECT_EQ(Manager().GetFirstListener(), nullptr);
    }
}

// Several listeners all write the kit's listener 0, in list order, so the
// last one updated is the one heard: a 3D source between two listeners pans
// toward the side the last listener hears it on, and to the other side once
// that listener is gone.
TEST_F(AudioSourceTest, AudioListenerTheLastUpdatedOfSeveralIsHeard)
{
    AudioListener& first = NewAudioHolder<AudioListener>("First", "AudioListener");
    AudioListener& last = NewAudioHolder<AudioListener>("Last", "AudioListener");
    // The positions on the x axis are 0 for the first listener, 10 for the source and 20 for the
    // last, so the source lies on opposite sides of the two.
    last.GetGameObject().GetTransform().SetPosition(Vector3f(20.0f, 0.0f, 0.0f));
    AudioSource& source = NewSource();
    const AnimationCurve::Keyframe full(0.0f, 1.0f);
    source.GetSpatialBlendCurve().Assign(&full, &full + 1);
    source.GetGameObject().GetTransform().SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(Manager().GetFirstListener(), &first);
    const uint64_t heardByLast = Manager().GetDSPClock();
    source.PlayOneShot(*m_Clip, 1.0f);
    // Four frames are 3840 ticks, enough for the 2400 of the clip, so the first one-shot is over
    // before the second window begins.
    for (int f = 0; f < 4; ++f)
        Frame();
    DestroyHolder(last);
    // One frame without the destroyed listener lets the remaining one write its position to the
    // kit before the next sound starts.
    Frame();
    const uint64_t heardByFirst = Manager().GetDSPClock();
    source.PlayOneShot(*m_Clip, 1.0f);
    for (int f = 0; f < 4; ++f)
        Frame();
    DestroyHolder(source);
    DestroyHolder(first);
    Stop();

    const std::vector<int16_t> wav = WavSamples();
    // The second window lies later in the file, so checking its end covers the first window too.
    ASSERT_GE(wav.size(), (heardByFirst + 2400) * 2);
    // Sums absolute values over the clip's length on one channel, 0 for left and 1 for right.
    // Absolute values cannot cancel out, so a sum of 0 means that every sample in the window is
    // silent.
    const auto loudness = [&](uint64_t start, int channel)
    {
        int64_t sum = 0;
        for (uint64_t frame = start; frame < start + 2400; ++frame)
            sum += std::abs(static_cast<int32_t>(wav[frame * 2 + static_cast<uint64_t>(channel)]));
        return sum;
    };
    // The source is on the left of the last listener and on the right of the first.
    EXPECT_GT(loudness(heardByLast, 0), 0);
    EXPECT_EQ(loudness(heardByLast, 1), 0);
    EXPECT_EQ(loudness(heardByFirst, 0), 0);
    EXPECT_GT(loudness(heardByFirst, 1), 0);
}

// ---- Reverb zones ----

TEST_F(AudioManagerTest, SpatialReverbZonesTakeAPresetOrTheirOwnFieldsOverTheOffPreset)
{
    ReverbZone preset;
    preset.preset = 5;
    const FMOD_REVERB_PROPERTIES fifth = preset.GetReverbProperties();
    // The bytes of the whole structure are compared, so with a preset chosen none of the zone's
    // own fields may show in the result.
    EXPECT_EQ(std::memcmp(&fifth, &FMOD::ReverbPreset(5), sizeof(FMOD_REVERB_PROPERTIES)), 0);
    ReverbZone own;
    // With this value the zone's own fields are used. They are laid over preset 0, which supplies
    // the fields that a zone does not store.
    own.preset = 27;
    own.room = -500;
    own.decayTime = 2.5f;
    own.density = 40.0f;
    const FMOD_REVERB_PROPERTIES properties = own.GetReverbProperties();
    const FMOD_REVERB_PROPERTIES& off = FMOD::ReverbPreset(0);
    EXPECT_EQ(properties.Room, -500);
    EXPECT_EQ(properties.DecayTime, 2.5f);
    EXPECT_EQ(properties.Density, 40.0f);
    EXPECT_EQ(properties.Environment, off.Environment) << "the fields the zone has not keep the off preset's";
    EXPECT_EQ(properties.DecayLFRatio, off.DecayLFRatio);
    EXPECT_EQ(properties.Flags, off.Flags);

    Start();
    own.position = Vector3f(1.0f, 2.0f, 3.0f);
    // The manager is given the address of a local variable, so the zone must be removed again
    // before the test ends.
    Manager().AddReverbZone(&own);
    ASSERT_NE(own.reverbObject, nullptr);
    FMOD_REVERB_PROPERTIES set = {};
    own.reverbObject->getProperties(&set);
    EXPECT_EQ(set.Room, -500);
    // A restart invalidates the kit's reverb objects, so the manager has to make a new one for
    // each zone it holds and store it back in the zone.
    Manager().ResetSoundSystem();
    EXPECT_NE(own.reverbObject, nullptr) << "made again at the restart";
    Manager().RemoveReverbZone(&own);
    EXPECT_EQ(own.reverbObject, nullptr);
}
