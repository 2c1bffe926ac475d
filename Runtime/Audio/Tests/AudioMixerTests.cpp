// The mixer runtime on the kit's WAV driver: constants from the test writer,
// snapshots and their transitions, effects, sends, plug-ins, suspension, and
// the level a group's fade leaves in the WAV.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/FMOD/WavWriter.h"
#include "Runtime/Audio/AudioEffectPlugins.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Fuzz/MixerConstantWriter.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Player/NativePlugins.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// The value that an exposed parameter's override holds while it is not set.
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// A master with one child group "Music"; snapshot 0 at 0 dB, snapshot 1 with
// "Music" at the given level.
struct TwoGroupMixer
{
    // Has to stay the first member: the two groups below are added by their initialisers, which
    // run in the order of declaration and need a finished writer.
    MixerConstantWriter writer;
    int32_t master = writer.AddGroup("Master", -1);
    int32_t music = writer.AddGroup("Music", 0);

    // Both snapshots get the same transition type, and only the second changes a value. Snapshot 0
    // keeps the writer's defaults.
    TwoGroupMixer(int32_t transitionType, float musicDecibels)
    {
        writer.AddSnapshot(transitionType);
        const int32_t second = writer.AddSnapshot(transitionType);
        writer.SetValue(second, writer.Group(music).volumeIndex, musicDecibels);
    }
};

// Runs each case on a started kit and keeps what the mixers need alive. The mixers are plain
// pointers that ReleaseMixers frees, while the writers behind their constants go later, with the
// fixture's members.
class AudioMixerTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Start();
        // A fatal failure in SetUp skips the body of the case, so the cases can use the system
        // without checking it again.
        ASSERT_NE(Manager().GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        // The mixers' groups and DSPs belong to the kit, so they are released before the base
        // class shuts it down.
        ReleaseMixers();
        AudioManagerTest::TearDown();
    }

    // Before the constants they were made from go.
    void ReleaseMixers()
    {
        for (AudioMixer* mixer : m_Mixers)
        {
            // Some cases release a runtime themselves before they call Stop. For those mixers this
            // is a second release, which has to find nothing left to do, and the system passed may
            // be null.
            mixer->ReleaseRuntime(m_Manager != nullptr ? m_Manager->GetFMODSystem() : nullptr);
            delete mixer;
        }
        // Cases also call this between rows, so the list has to be empty before TearDown walks it
        // again.
        m_Mixers.clear();
    }

    // The reference stays good when the list grows, since the list holds pointers. It ends with
    // the next ReleaseMixers.
    AudioMixer& NewMixer(const MixerConstant& constant, AudioMixer::Settings settings = {})
    {
        m_Mixers.push_back(new AudioMixer(constant, settings));
        return *m_Mixers.back();
    }
    // Usable only between Start and Stop, while the manager has a system.
    FMOD::System& System() { return *Manager().GetFMODSystem(); }

    // A looping mono sound of a constant level, playing into the group.
    FMOD::Channel* PlayConstant(FMOD::ChannelGroup* group, float level)
    {
        // The sound is made once for each case, so the level of the first call holds for the later
        // ones.
        if (m_Constant == nullptr)
        {
            const std::string path = m_Folder + "/constant.wav";
            // 4800 frames are 0.1 s, or ten blocks of 480, and looping makes the level endless.
            // The float format keeps the level from being rounded in the file.
            const std::vector<uint8_t> bytes = FMOD::EncodeWav(std::vector<float>(4800, level), 1, 48000, FMOD_SOUND_FORMAT_PCMFLOAT);
            FILE* file = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            // Closed before the kit opens the path, so that the buffered bytes are in the file.
            std::fclose(file);
            EXPECT_EQ(System().createSound(path.c_str(), FMOD_LOOP_NORMAL | FMOD_2D | FMOD_CREATESAMPLE, nullptr, &m_Constant), FMOD_OK);
        }
        FMOD::Channel* channel = nullptr;
        // Started paused. If it ran at once, a block could be mixed in the default group before
        // the channel reaches the wanted one.
        EXPECT_EQ(System().playSound(FMOD_CHANNEL_FREE, m_Constant, true, &channel), FMOD_OK);
        EXPECT_EQ(channel->setChannelGroup(group), FMOD_OK);
        EXPECT_EQ(channel->setPaused(false), FMOD_OK);
        return channel;
    }

    // Reads the mixer's state from the kit itself: the head DSP of group 0, the master, is
    // inactive while the mixer is suspended. The flag starts as true, so a failed query does not
    // pass for a suspension.
    static bool IsSuspended(const MixerMemory& memory)
    {
        FMOD::DSP* head = nullptr;
        bool active = true;
        memory.groupChannelGroups[0]->getDSPHead(&head);
        head->getActive(&active);
        return !active;
    }

    // Writers that live as long as the test's mixers.
    MixerConstantWriter& NewWriter()
    {
        // Held by pointer, so that a writer keeps its address when the list grows. The constants
        // built from it and the returned reference both need that.
        m_Writers.push_back(std::make_unique<MixerConstantWriter>());
        return *m_Writers.back();
    }
    TwoGroupMixer& NewTwoGroupMixer(int32_t transitionType, float musicDecibels)
    {
        m_TwoGroupMixers.push_back(std::make_unique<TwoGroupMixer>(transitionType, musicDecibels));
        return *m_TwoGroupMixers.back();
    }

    std::vector<std::unique_ptr<MixerConstantWriter>> m_Writers;
    std::vector<std::unique_ptr<TwoGroupMixer>> m_TwoGroupMixers;
    std::vector<AudioMixer*> m_Mixers;
    FMOD::Sound* m_Constant = nullptr;
};

// The power of two is built from its bits: it must round as ldexp does, at
// the ends of the exponent's range too (a subnormal at -127, infinity at 128).
TEST(AudioMixerValues, TheFastExponentialScalesAsLdexpDoesAcrossItsRange)
{
    // The list has whole numbers, where the fraction is 0, values close below a whole number, and
    // negative ones, where floor goes down: -0.3 splits into -1 and 0.7.
    for (const float y : {-127.0f, -126.75f, -126.0f, -125.5f, -60.2f, -0.3f, 0.0f, 0.5f, 126.9f, 127.0f, 127.99f, 128.0f})
    {
        const float whole = std::floor(y);
        const float f = y - whole;
        // A quadratic stands in for 2^f between whole powers. For y = 0.5 it gives 1 + 0.3411 +
        // 0.0794 = 1.4206, where the exact root is 1.4142. At f = 1 it reaches 2, so neighbouring
        // steps join.
        const float want = std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, static_cast<int>(whole));
        // Compared exactly. The expected value repeats the approximation, not the true power, so
        // what is checked is the scaling by the exponent.
        EXPECT_EQ(AudioFastExp2(y), want) << y;
    }
}

TEST(AudioMixerValues, DecibelsGiveGainsWithTheFloorAndTransitionsFollowTheirTypes)
{
    // At -80 dB and below the gain is exactly 0, not the 0.0001 that the formula would give.
    EXPECT_EQ(MixerDecibelsToGain(-80.0f), 0.0f);
    EXPECT_EQ(MixerDecibelsToGain(-200.0f), 0.0f);
    EXPECT_NEAR(MixerDecibelsToGain(-6.0206f), 0.5f, 1e-4f);
    EXPECT_NEAR(MixerDecibelsToGain(0.0f), 1.0f, 1e-6f);
    // A NaN or huge stored level (found by fuzzing: the exponent's conversion
    // to an int was undefined) gives silence or infinity.
    EXPECT_LT(AudioFastExp2(std::numeric_limits<float>::quiet_NaN()), 1e-37f);
    EXPECT_LT(AudioFastExp2(-1e30f), 1e-37f);
    EXPECT_EQ(AudioFastExp2(1e30f), std::numeric_limits<float>::infinity());

    struct Row
    {
        int32_t type;
        float progress;
        float want;
    };
    // From 2 to 10 (d = 8).
    const Row rows[] = {
        {0, 0.25f, 4.0f},  {1, 0.25f, 2.0f + (3 * 0.0625f - 2 * 0.015625f) * 8},
        {1, 2.0f, 10.0f},  {2, 0.5f, 4.0f},
        {3, 0.25f, 6.0f},  {4, 0.0f, 2.0f},
        {4, 1e-6f, 10.0f}, {5, 0.999f, 2.0f},
        {5, 1.0f, 10.0f},  {6, 0.5f, 0.0f},
        {-1, 0.5f, 0.0f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(MixerInterpolate(row.type, 2.0f, 10.0f, row.progress), row.want) << "type " << row.type << " at " << row.progress;
    // Type 7 is unknown and would give 0, so the test for equal ends has to come before the choice
    // by type.
    EXPECT_EQ(MixerInterpolate(7, 3.0f, 3.0f, 0.5f), 3.0f) << "equal ends give the target for any type";
}

TEST_F(AudioMixerTest, TransitionsMoveByDurationAndTypeAndExposedOverridesReplaceOnlyWhenSet)
{
    struct Row
    {
        int32_t type;
        float duration;
        float dt;
        float afterFirst; // the music volume after the first update
        float afterSecond;
    };
    // The level moves from 0 to -20 dB. For the linear row each update adds 0.25 of the way,
    // giving -5 and then -10. For type 5 the first update reaches progress 0.5 and changes
    // nothing, and the second reaches 1 and jumps.
    const Row rows[] = {
        {0, 0.0f, 0.0f, -20.0f, -20.0f}, // duration 0 jumps in one update
        {0, 1.0f, 0.25f, -5.0f, -10.0f},
        {4, 1.0f, 0.25f, -20.0f, -20.0f}, // type 4 at the first update
        {5, 1.0f, 0.5f, 0.0f, -20.0f},    // type 5 only at the end
    };
    for (const Row& row : rows)
    {
        TwoGroupMixer& made = NewTwoGroupMixer(row.type, -20.0f);
        // An index into the mixer's table of current values, not a level.
        const int32_t volume = made.writer.Group(made.music).volumeIndex;
        AudioMixer& mixer = NewMixer(made.writer.Build());
        // Creates the runtime memory from the constant, so GetMemory can be used only after it
        // succeeds.
        ASSERT_TRUE(Manager().EnsureMixerInitialized(&mixer));
        MixerMemory& memory = *mixer.GetMemory();
        EXPECT_EQ(memory.currentValues[volume], 0.0f);
        mixer.TransitionToSnapshot(1, row.duration);
        Manager().UpdateMixer(&mixer, row.dt);
        EXPECT_FLOAT_EQ(memory.currentValues[volume], row.afterFirst) << "type " << row.type;
        Manager().UpdateMixer(&mixer, row.dt);
        EXPECT_FLOAT_EQ(memory.currentValues[volume], row.afterSecond) << "type " << row.type;
        // The same update also turns the new level into the group's linear gain.
        EXPECT_FLOAT_EQ(memory.vuStates[made.music].targetGain, MixerDecibelsToGain(row.afterSecond));
        ReleaseMixers();
    }

    // A per-parameter override of the transition type wins over the snapshot's.
    TwoGroupMixer& made = NewTwoGroupMixer(0, -20.0f);
    const int32_t volume = made.writer.Group(made.music).volumeIndex;
    // For snapshot 1 the music volume gets type 5, while the snapshot itself has type 0. At half
    // the duration the linear type would stand at -10 dB, so the 0 found below shows that the
    // override was used.
    made.writer.AddTransitionOverride(1, volume, 5);
    made.writer.AddExposedParameter(made.writer.Group(made.master).volumeIndex);
    AudioMixer& mixer = NewMixer(made.writer.Build());
    ASSERT_TRUE(Manager().EnsureMixerInitialized(&mixer));
    MixerMemory& memory = *mixer.GetMemory();
    mixer.TransitionToSnapshot(1, 1.0f);
    Manager().UpdateMixer(&mixer, 0.5f);
    EXPECT_EQ(memory.currentValues[volume], 0.0f);

    const int32_t masterVolume = made.writer.Group(made.master).volumeIndex;
    EXPECT_EQ(memory.exposedOverrides[0], kMinusInfinity);
    // A step of 0 s leaves the transition where it is but still applies the exposed overrides.
    Manager().UpdateMixer(&mixer, 0.0f);
    EXPECT_EQ(memory.currentValues[masterVolume], 0.0f) << "minus infinity does not override";
    // The first exposed parameter is the master's volume. An override of -80 dB lands on the
    // floor, so the gain becomes exactly 0.
    memory.exposedOverrides[0] = -80.0f;
    Manager().UpdateMixer(&mixer, 0.0f);
    EXPECT_EQ(memory.currentValues[masterVolume], -80.0f);
    EXPECT_EQ(memory.vuStates[made.master].targetGain, 0.0f);
}

TEST_F(AudioMixerTest, ASnapshotFadesAGroupByTheSmoothCurveAndTheQuietMasterSuspendsAfterItsHold)
{
    // Half gain: 20 * log10(0.5) is about -6.0206, so the level of 0.5 ends at 0.25.
    const float kMusicDecibels = -6.0206f;
    TwoGroupMixer& made = NewTwoGroupMixer(1, kMusicDecibels);
    AudioMixer::Settings settings;
    settings.suspendEnabled = true;
    settings.suspendThreshold = -60.0f;
    AudioMixer& mixer = NewMixer(made.writer.Build(), settings);
    ASSERT_TRUE(Manager().EnsureMixerInitialized(&mixer));
    MixerMemory& memory = *mixer.GetMemory();
    EXPECT_TRUE(IsSuspended(memory)) << "nothing plays at creation";

    FMOD::Channel* channel = PlayConstant(memory.groupChannelGroups[made.music], 0.5f);
    // Playing a channel does not wake the mixer by itself; the update notices it. It has to run
    // before the next Frame, or that block would be mixed while the master's head is still
    // inactive.
    Manager().UpdateMixer(&mixer, 0.0f);
    EXPECT_FALSE(IsSuspended(memory)) << "a channel resumes the mixer";
    // One update per block of 480 frames (0.01 s); the transition takes 100.
    Frame(0.01);
    mixer.TransitionToSnapshot(1, 1.0f);
    std::vector<float> want;
    // A hundred updates cover the transition, and ten more show that the level stays at its end.
    for (int block = 1; block <= 110; ++block)
    {
        // The update comes before the frame, so that each block is mixed with the gain of its own
        // step.
        Manager().UpdateMixer(&mixer, 0.01f);
        const float u = std::min(block * 0.01f, 1.0f);
        // Halfway, at block 50, the smooth curve is also at one half: -3.01 dB, a gain of about
        // 0.707 and an expected sample of about 0.354.
        want.push_back(0.5f * MixerDecibelsToGain(MixerInterpolate(1, 0.0f, kMusicDecibels, u)));
        Frame(0.01);
    }
    channel->stop();
    int quietUpdates = 0;
    // The limit of 300 lets a mixer that never suspends fail the checks below instead of looping
    // forever.
    while (!IsSuspended(memory) && quietUpdates < 300)
    {
        Manager().UpdateMixer(&mixer, 0.01f);
        Frame(0.01);
        ++quietUpdates;
    }
    EXPECT_GE(quietUpdates, 100) << "the master holds for a second after the last playing update";
    // A hold of one second is 100 updates of 0.01 s; the five further ones leave room for the
    // level to fall after the stop.
    EXPECT_LE(quietUpdates, 105);
    // Suspended: the master's head no longer feeds the output.
    FMOD::Channel* second = PlayConstant(memory.groupChannelGroups[made.music], 0.5f);
    Manager().UpdateMixer(&mixer, 0.01f);
    EXPECT_FALSE(IsSuspended(memory));
    // No frame is run between this channel's start and its stop, so it adds nothing to the WAV.
    second->stop();
    // The runtime goes while the system still exists, and the WAV is read only after Stop has
    // closed it.
    mixer.ReleaseRuntime(&System());
    Stop();

    const std::vector<int16_t> samples = WavSamples();
    // The first block that holds the signal starts the comparison.
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0)
        ++first;
    ASSERT_LT(first, samples.size());
    // The index counts both channels, so a block is 480 * 2 samples long.
    ASSERT_EQ(first % (480 * 2), 0u) << "the channel starts at a block";
    // Halving the index turns samples into frames. One block is skipped, the one that was mixed at
    // full gain before the transition began.
    const size_t start = first / 2 + 480; // the block the first transition update shapes
    for (size_t block = 0; block < want.size(); ++block)
    {
        // Only the last frame of a block is compared, so a gain that moves within the block has to
        // arrive just by its end.
        const size_t frame = start + block * 480 + 479;
        ASSERT_LT(frame * 2 + 1, samples.size());
        EXPECT_NEAR(samples[frame * 2] / 32768.0f, want[block], 1e-3f) << "block " << block;
        EXPECT_EQ(samples[frame * 2], samples[frame * 2 + 1]);
    }
    // The last of the 110 blocks, with a tighter tolerance because the level has settled at 0.5 *
    // 0.5.
    EXPECT_NEAR(samples[(start + 109 * 480 + 479) * 2] / 32768.0f, 0.25f, 1e-4f);
}

TEST_F(AudioMixerTest, EffectsSendsAndPluginsAreMadeAsTheConstantSays)
{
    // A send without a target, and one whose target has no sidechain: no DSP,
    // no message.
    {
        MixerConstantWriter& writer = NewWriter();
        const int32_t master = writer.AddGroup("Master", -1);
        MixerConstantWriter::Effect send;
        send.type = kMixerEffectSend;
        send.group = master;
        const int32_t noTarget = writer.AddEffect(send);
        MixerConstantWriter::Effect plain;
        plain.type = kMixerEffectPlainMixer;
        plain.group = master;
        const int32_t plainIndex = writer.AddEffect(plain);
        // The target is an index, so the plain effect has to be added before the send that names
        // it.
        send.sendTarget = plainIndex;
        const int32_t toPlain = writer.AddEffect(send);
        writer.AddSnapshot(0);
        LogRecorder log;
        AudioMixer& mixer = NewMixer(writer.Build());
        ASSERT_TRUE(Manager().EnsureMixerInitialized(&mixer));
        EXPECT_EQ(mixer.GetMemory()->effects[noTarget].dsp, nullptr);
        EXPECT_EQ(mixer.GetMemory()->effects[toPlain].dsp, nullptr);
        EXPECT_NE(mixer.GetMemory()->effects[plainIndex].dsp, nullptr);
        // An effect without a wet-level parameter runs fully wet.
        EXPECT_EQ(mixer.GetMemory()->effects[plainIndex].wetGain, 1.0f);
        // The message after the check is evaluated only when it fails, and then the list has a
        // first entry to print.
        EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
        ReleaseMixers();
    }
    // A missing plug-in logs its text and the mixer is made without it; a kit
    // type the kit lacks logs both texts.
    {
        MixerConstantWriter& writer = NewWriter();
        const int32_t master = writer.AddGroup("Master", -1);
        const int32_t missing = writer.AddPluginEffect("Korva Shimmer", master);
        MixerConstantWriter::Effect unsupported;
        unsupported.type = 17;
        unsupported.group = master;
        writer.AddEffect(unsupported);
        writer.AddSnapshot(0);
        LogRecorder log;
        AudioMixer& mixer = NewMixer(writer.Build());
        // An effect that cannot be made leaves a null DSP in its slot and does not stop the mixer
        // from being created.
        ASSERT_TRUE(Manager().EnsureMixerInitialized(&mixer));
        EXPECT_EQ(mixer.GetMemory()->effects[missing].dsp, nullptr);
        EXPECT_EQ(log.Count("Audio effect Korva Shimmer could not be found. Check that the project contains the correct native audio "
                            "plugin libraries and that the importer settings are set up correctly.",
                            kLogTypeError),
                  1);
        EXPECT_EQ(log.Count("Could not initialise internal audio effect", kLogTypeError), 1);
        EXPECT_EQ(log.CountContaining("AudioMixer: Instantiation of DSP effect of type 17 failed.", kLogTypeError), 1);
        // The missing plug-in is reported by its name only; the message for failed kit effects
        // must not follow for it.
        EXPECT_EQ(log.CountContaining("type 1000", kLogTypeError), 0);
        ReleaseMixers();
    }
}

TEST_F(AudioMixerTest, SendsReachTheirReceiveThroughTheSidechainAndWetLevelsMixWithDryPaths)
{
    // Group "Music" sends at 0 dB into a receive on "Bus"; the receive adds it
    // to what "Bus" hears (nothing), so the master gets the music twice.
    MixerConstantWriter& writer = NewWriter();
    const int32_t master = writer.AddGroup("Master", -1);
    const int32_t music = writer.AddGroup("Music", master);
    const int32_t bus = writer.AddGroup("Bus", master);
    MixerConstantWriter::Effect receive;
    receive.type = kMixerEffectReceive;
    receive.group = bus;
    const int32_t receiveIndex = writer.AddEffect(receive);
    MixerConstantWriter::Effect send;
    send.type = kMixerEffectSend;
    send.group = music;
    send.sendTarget = receiveIndex;
    // A wet level is the index of a parameter that holds decibels, so 0.0f here means a send at
    // full gain.
    send.wetLevel = writer.AddParameter(0.0f);
    const int32_t sendIndex = writer.AddEffect(send);
    // A kit low-pass with a wet level of -80 dB: all dry, and bypassed.
    MixerConstantWriter::Effect plain;
    plain.type = FMOD_DSP_TYPE_LOWPASS;
    plain.group = music;
    plain.wetLevel = writer.AddParameter(-80.0f);
    const int32_t plainIndex = writer.AddEffect(plain);
    // The send and its receive meet in one shared buffer, and the constant has to state how many
    // such buffers it needs.
    writer.SetSideChainBufferCount(1);
    writer.AddSnapshot(0);
    AudioMixer& mixer = NewMixer(writer.Build());
    ASSERT_TRUE(Manager().EnsureMixerInitialized(&mixer));
    MixerMemory& memory = *mixer.GetMemory();
    EXPECT_EQ(memory.effects[sendIndex].sideChainBuffer, memory.effects[receiveIndex].sideChainBuffer);
    ASSERT_NE(memory.effects[plainIndex].dryConnection, nullptr);
    float dry = 0.0f;
    memory.effects[plainIndex].dryConnection->getMix(&dry);
    // Dry and wet share the signal: a wet gain of 0 leaves a dry mix of 1, and the effect passes
    // its input on unchanged.
    EXPECT_EQ(dry, 1.0f);
    EXPECT_EQ(memory.effects[plainIndex].wetGain, 0.0f);
    bool bypassed = false;
    memory.effects[plainIndex].dsp->getBypass(&bypassed);
    EXPECT_TRUE(bypassed) << "a kit effect without wet level is bypassed";

    PlayConstant(memory.groupChannelGroups[music], 0.25f);
    // Six blocks are more than enough to get past the one-block delay between send and receive, so
    // the last sample shows the settled sum.
    for (int i = 0; i < 6; ++i)
    {
        Manager().UpdateMixer(&mixer, 0.01f);
        Frame(0.01);
    }
    mixer.ReleaseRuntime(&System());
    Stop();
    const std::vector<int16_t> samples = WavSamples();
    // Six blocks of 480 frames with two channels each.
    ASSERT_GE(samples.size(), 6u * 960);
    // The receive hears the send one block later (it may run first); from
    // then on the master has 0.25 dry plus 0.25 received.
    const int16_t last = samples[samples.size() - 2];
    EXPECT_NEAR(last / 32768.0f, 0.5f, 1e-3f);
}

TEST_F(AudioMixerTest, ConstantsWithAnIndexOutOfRangeAreRefused)
{
    struct Row
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*spoil)(MixerConstantWriter& writer);
    };
    // Each row breaks one rule in a constant with groups 0 and 1 and the single effect 0. Effect
    // group 3, send target 5 and dry-level effect 1 are all past the end. The last row turns the
    // effect into a receive while no sidechain buffer was announced.
    const Row rows[] = {
        {"parent after its child", [](MixerConstantWriter& w) { w.Group(1).parentIndex = 2; }},
        {"master with a parent", [](MixerConstantWriter& w) { w.Group(0).parentIndex = 0; }},
        {"volume parameter", [](MixerConstantWriter& w) { w.Group(1).volumeIndex = 99; }},
        {"pitch parameter", [](MixerConstantWriter& w) { w.Group(0).pitchIndex = -1; }},
        {"effect group", [](MixerConstantWriter& w) { w.EffectAt(0).group = 3; }},
        {"send target", [](MixerConstantWriter& w) { w.EffectAt(0).sendTarget = 5; }},
        {"wet level", [](MixerConstantWriter& w) { w.EffectAt(0).wetLevel = 40; }},
        {"dry-level effect", [](MixerConstantWriter& w) { w.EffectAt(0).dryLevelEffect = 1; }},
        {"effect parameter", [](MixerConstantWriter& w) { w.EffectAt(0).parameters.push_back(1000); }},
        {"exposed parameter", [](MixerConstantWriter& w) { w.AddExposedParameter(77); }},
        {"transition override", [](MixerConstantWriter& w) { w.AddTransitionOverride(0, 12, 1); }},
        {"plug-in name", [](MixerConstantWriter& w) { w.EffectAt(0).type = kMixerEffectFirstPlugin + 4; }},
        {"sidechain count", [](MixerConstantWriter& w) { w.EffectAt(0).type = kMixerEffectReceive; }},
    };
    for (const Row& row : rows)
    {
        MixerConstantWriter writer;
        writer.AddGroup("Master", -1);
        writer.AddGroup("Music", 0);
        MixerConstantWriter::Effect plain;
        plain.group = 1;
        writer.AddEffect(plain);
        writer.AddSnapshot(0);
        // The constant is first accepted unspoilt, so that the refusal below can only come from
        // the row's change.
        MixerMemory* unspoilt = CreateMixerMemory(writer.Build(), System(), GetAudioMixerAllocator(), 0, false);
        ASSERT_NE(unspoilt, nullptr) << row.what;
        ReleaseMixerMemory(unspoilt, writer.Build(), System(), GetAudioMixerAllocator());
        row.spoil(writer);
        AudioMixer& mixer = NewMixer(writer.Build());
        LogRecorder log;
        EXPECT_FALSE(Manager().EnsureMixerInitialized(&mixer)) << row.what;
        // A refused mixer has no memory. The update has to notice that, log the error and return.
        Manager().UpdateMixer(&mixer, 0.0f);
        EXPECT_EQ(log.Count("Mixer is not initialized", kLogTypeError), 1) << row.what;
        ReleaseMixers();
    }
    MixerConstantWriter empty;
    // Without groups there is no master to build on, and the creation gives null.
    EXPECT_EQ(CreateMixerMemory(empty.Build(), System(), GetAudioMixerAllocator(), 0, false), nullptr) << "no master";
}

TEST_F(AudioMixerTest, MutedGroupsAnswerTheMuteGroupAndSoloMutesTheRest)
{
    TwoGroupMixer& made = NewTwoGroupMixer(0, 0.0f);
    const int32_t other = made.writer.AddGroup("Other", 0);
    // Solo on one group mutes the others: "Other" and the master are flagged, "Music" is not.
    made.writer.Group(made.music).solo = 1;
    AudioMixer& mixer = NewMixer(made.writer.Build());
    ASSERT_TRUE(Manager().EnsureMixerInitialized(&mixer));
    MixerMemory& memory = *mixer.GetMemory();
    EXPECT_EQ(Manager().FindMixerGroup(&mixer, *reinterpret_cast<const FMOD_GUID*>(made.writer.GUIDOf(made.music))),
              memory.groupChannelGroups[made.music]);
    // A muted group is answered with the shared mute group and not with its own, which keeps it
    // apart from an unknown GUID, for which the result is null.
    EXPECT_EQ(Manager().FindMixerGroup(&mixer, *reinterpret_cast<const FMOD_GUID*>(made.writer.GUIDOf(other))), memory.muteGroup);
    EXPECT_EQ(memory.groupMuted[made.master], 1) << "the master is neither soloed nor below a soloed group";
    const FMOD_GUID unknown = {};
    EXPECT_EQ(Manager().FindMixerGroup(&mixer, unknown), nullptr);
}
} // namespace

namespace
{
TEST(AudioMixerEffects, DuckVolumeFollowsTheCompressorFormulaAndItsParameters)
{
    const AudioEffectDefinitionRecord* duck = FindBuiltInMixerEffect("Duck Volume");
    ASSERT_NE(duck, nullptr);
    EXPECT_EQ(duck->parameterCount, 7u);
    EXPECT_STREQ(duck->parameterDefinitions[6].name, "Sidechain Mix");
    EXPECT_EQ(duck->parameterDefinitions[6].displayScale, 100.0f);
    EXPECT_EQ(duck->flags, 1u);
    constexpr unsigned int kFrames = 64;
    std::vector<float> in(kFrames * 2);
    std::vector<float> sideChain(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        in[i] = 0.5f * std::sin(static_cast<float>(i) * 0.2f);
        // The index runs over interleaved stereo samples, so 40 of them are 20 frames.
        sideChain[i] = i < 40 ? 0.0f : 0.9f; // the sidechain starts loud after 20 frames
    }
    MixerEffectMemory effect = {};
    // Counted in floats over both channels, here 128, and not in frames.
    effect.sideChainLength = static_cast<uint32_t>(sideChain.size());
    AudioEffectState state = {};
    state.sampleRate = 1000;
    state.sideChainBuffer = sideChain.data();
    // The effect finds its own data through this pointer, so it has to be set before create is
    // called.
    state.effectData = &effect;
    ASSERT_EQ(duck->create(&state), 0);
    // Threshold -30 dB, ratio 4, attack 0.01 s, release 0.05 s, make-up 3 dB, knee 6 dB, mix 0.8.
    const float p[7] = {-30.0f, 4.0f, 0.01f, 0.05f, 3.0f, 6.0f, 0.8f};
    for (int i = 0; i < 7; ++i)
        duck->setFloatParameter(&state, i, p[i]);
    // The parameters run from 0 to 6, so 7 is one past the last and must not disturb the values
    // set above.
    duck->setFloatParameter(&state, 7, 99.0f); // ignored
    std::vector<float> out(in.size());
    ASSERT_EQ(duck->process(&state, in.data(), out.data(), kFrames, 2, 2), 0);

    const float rate = 1000.0f;
    // The envelope moves once per interleaved sample, hence twice the rate. An attack of 0.01 s at
    // 1000 Hz spans 20 steps and gives about 0.206 per step, which leaves about one percent of a
    // jump after that time.
    const float attack = 1.0f - std::pow(0.00999999f, 1.0f / (2.0f * p[2] * rate));
    const float release = 1.0f - std::pow(0.00999999f, 1.0f / (2.0f * p[3] * rate));
    const float makeup = std::pow(10.0f, p[4] / 20.0f);
    // The inverse of the threshold as a power: -30 dB gives 1000, so threshold times envelope
    // reaches 1 exactly at the threshold.
    const float t = std::pow(10.0f, -p[0] / 10.0f);
    // The knee as a power ratio: 6 dB gives about 0.251, so the soft range runs from 0.251 to 3.98
    // around the threshold.
    const float k = std::pow(10.0f, -p[5] / 10.0f);
    const float slope = 1.0f / p[1] - 1.0f;
    float envelope = 0.0f;
    int ducked = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const float y = in[i] + (sideChain[i] - in[i]) * p[6];
        // The small constant keeps the power above 0 in silence, so the logarithm further down has
        // a valid input.
        const float power = y * y + 1e-11f;
        // Rising power follows the attack and falling power the slower release.
        envelope += (power - envelope) * (envelope < power ? attack : release) + 1e-16f;
        const float r = t * envelope;
        float gain = makeup;
        // Above the knee the ratio applies in full. At 20 dB over the threshold r is 100 and the
        // factor 100^-0.375, or -15 dB, which leaves 5 dB: a quarter, as ratio 4 asks.
        if (r >= 1.0f / k)
            gain = makeup * std::pow(r, slope * 0.5f);
        else if (r >= k)
        {
            // The distance into the knee in decibels, 0 at its lower end and 12 at the upper one.
            // The square makes the reduction start gently and meet the straight part: both give a
            // factor of about 0.596 at r = 3.98.
            const float w = 10.0f * std::log10(r) + p[5];
            gain = makeup * std::pow(10.0f, w * w * slope * 0.0125f / p[5]);
        }
        ducked += gain < makeup ? 1 : 0;
        // Compared exactly, so the arithmetic above has to keep the effect's order of operations
        // and its float precision.
        ASSERT_EQ(out[i], in[i] * gain) << "sample " << i;
    }
    // 88 of the 128 samples have a loud sidechain. The limit leaves room for the attack and makes
    // sure that the comparison covered reduced gains as well.
    EXPECT_GT(ducked, 40) << "the loud sidechain ducks";
    duck->release(&state);
}
} // namespace
