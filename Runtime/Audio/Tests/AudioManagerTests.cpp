// The audio manager: its settings and stored form, the kit's start-up with
// its fallbacks, restarts, pauses and the DSP clock, devices and the
// configuration-change notification, and a sound played into the WAV output.

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/FMOD/WavWriter.h"
#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Must match the manager's message word for word, since the fallback case counts log entries by
// this text.
const char kNullOutputText[] = "FMOD failed to initialize the output device, attempting to initialize the null output.";
} // namespace

TEST_F(AudioManagerTest, SettingsAreClampedToTheirRanges)
{
    // One set of raw settings with the values expected after clamping, in the order SetRawSettings
    // takes them.
    struct Case
    {
        float volume, rolloff, doppler;
        int32_t speakerMode, sampleRate, bufferSize, virtualVoices, realVoices;
        float wantVolume, wantRolloff, wantDoppler;
        int32_t wantSpeakerMode, wantSampleRate, wantBufferSize, wantVirtualVoices, wantRealVoices;
    };
    // The rows go below, above and inside the ranges. Speaker mode and both voice counts have a
    // floor of 1, so 0 becomes 1. Rate and buffer size have a floor of 0, which stays legal
    // because it asks for the driver's own value. The second row oversteps the integer limits by
    // one: 96001 gives 96000 and 256 real voices give 255.
    const Case cases[] = {
        {-1.0f, -2.0f, -3.0f, 0, -5, -1, 0, 0, 0.0f, 0.0f, 0.0f, 1, 0, 0, 1, 1},
        {2.0f, 11.0f, 12.0f, 8, 96001, 8193, 4096, 256, 1.0f, 10.0f, 10.0f, 7, 96000, 8192, 4095, 255},
        {0.5f, 5.0f, 2.0f, 5, 44100, 1024, 100, 16, 0.5f, 5.0f, 2.0f, 5, 44100, 1024, 100, 16},
    };
    for (const Case& c : cases)
    {
        Manager().SetRawSettings(c.volume, c.rolloff, c.doppler, c.speakerMode, c.sampleRate, c.bufferSize, c.virtualVoices, c.realVoices);
        // The getters are read only after this call, because the raw setter takes values outside
        // the ranges and the clamping is expected here.
        Manager().CheckConsistency();
        EXPECT_EQ(Manager().GetVolume(), c.wantVolume);
        EXPECT_EQ(Manager().GetRolloffScale(), c.wantRolloff);
        EXPECT_EQ(Manager().GetDopplerFactor(), c.wantDoppler);
        EXPECT_EQ(Manager().GetSpeakerMode(), c.wantSpeakerMode);
        EXPECT_EQ(Manager().GetSampleRate(), c.wantSampleRate);
        EXPECT_EQ(Manager().GetDSPBufferSize(), c.wantBufferSize);
        EXPECT_EQ(Manager().GetVirtualVoiceCount(), c.wantVirtualVoices);
        EXPECT_EQ(Manager().GetRealVoiceCount(), c.wantRealVoices);
    }
}

TEST_F(AudioManagerTest, TheStoredFormHoldsTheElevenSettingsWithTheBoolsAsBytesAligned)
{
    // The defaults are restored first, so that the two bool bytes checked below have known values.
    Manager().ResetToDefaults();
    MemoryStream empty;
    empty.Write(Manager());
    // Eight 4-byte values, an empty string's length, two bytes, two of padding.
    EXPECT_EQ(empty.Bytes().size(), 40u);
    // The eight values fill bytes 0 to 31 and the string's length bytes 32 to 35, which puts the
    // two bools at 36 and 37.
    EXPECT_EQ(empty.Bytes()[36], '\0') << "m_DisableAudio";
    EXPECT_EQ(empty.Bytes()[37], '\1') << "m_VirtualizeEffects";

    Manager().SetRawSettings(0.25f, 2.0f, 3.0f, 5, 22050, 256, 64, 8);
    // Both bools are set opposite to the defaults checked above. A reader that swapped or skipped
    // them would leave the copy with different values.
    Manager().SetDisableAudio(true);
    Manager().SetVirtualizeEffects(false);
    MemoryStream stream;
    stream.Write(Manager());
    // A second manager made through the class registry, beside the fixture's own. Nothing else
    // owns it, so it has to be destroyed by hand at the end.
    AudioManager& copy = *static_cast<AudioManager*>(
        CreateObjectFromClassRecord(FindClassByClassID(AudioManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    stream.Read(copy);
    EXPECT_EQ(copy.GetVolume(), 0.25f);
    EXPECT_EQ(copy.GetRolloffScale(), 2.0f);
    EXPECT_EQ(copy.GetDopplerFactor(), 3.0f);
    EXPECT_EQ(copy.GetSpeakerMode(), 5);
    EXPECT_EQ(copy.GetSampleRate(), 22050);
    EXPECT_EQ(copy.GetDSPBufferSize(), 256);
    EXPECT_EQ(copy.GetVirtualVoiceCount(), 64);
    EXPECT_EQ(copy.GetRealVoiceCount(), 8);
    EXPECT_TRUE(copy.IsAudioDisabled());
    EXPECT_FALSE(copy.GetVirtualizeEffects());
    DestroyObjectHighLevel(&copy, false);
}

TEST_F(AudioManagerTest, DisabledAudioMakesNoKitCall)
{
    // Read before anything is started. The equal count at the end shows that neither the start,
    // the frame nor the setters made the kit allocate through the engine.
    const uint64_t before = GetFMODAllocationCount();
    // Has to come before Start, which reads the setting to decide whether the kit is opened at
    // all.
    Manager().SetDisableAudio(true);
    Start();
    Frame();
    Manager().SetVolume(0.5f);
    Manager().SetPauseAll(true);
    EXPECT_EQ(Manager().GetFMODSystem(), nullptr);
    EXPECT_EQ(Manager().GetSoundManager(), nullptr);
    EXPECT_EQ(Manager().GetDSPClock(), 0u);
    EXPECT_EQ(Manager().GetNumOutputDrivers(), 0);
    EXPECT_EQ(GetFMODAllocationCount(), before);
}

TEST_F(AudioManagerTest, TheStartBuildsTheGroupGraphAndTheMasterDSPCountsTheMix)
{
    Start();
    ASSERT_NE(Manager().GetFMODSystem(), nullptr);
    ASSERT_NE(Manager().GetSoundManager(), nullptr);
    EXPECT_GT(GetFMODAllocationCount(), 0u) << "the kit allocates through the engine";
    // Each UseVol group hangs below its IgnoreVol partner and not directly below the kit's master.
    // A sound in "FX_UseVol" therefore passes through "FX_IgnoreVol" as well on its way to the
    // output.
    const struct
    {
        FMOD::ChannelGroup* group;
        const char* name;
        FMOD::ChannelGroup* parent;
    } groups[] = {
        {Manager().GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", Manager().GetChannelGroup_FMODMaster()},
        {Manager().GetChannelGroup_FX_UseVolume(), "FX_UseVol", Manager().GetChannelGroup_FX_IgnoreVolume()},
        {Manager().GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", Manager().GetChannelGroup_FMODMaster()},
        {Manager().GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", Manager().GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const auto& expected : groups)
    {
        // Fatal, because the calls that follow go through the pointer.
        ASSERT_NE(expected.group, nullptr) << expected.name;
        char name[32] = {};
        expected.group->getName(name, sizeof(name));
        EXPECT_STREQ(name, expected.name);
        FMOD::ChannelGroup* parent = nullptr;
        expected.group->getParentGroup(&parent);
        EXPECT_EQ(parent, expected.parent) << expected.name;
    }
    ASSERT_NE(Manager().GetMasterDSP(), nullptr);
    char dspName[32] = {};
    Manager().GetMasterDSP()->getInfo(dspName, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(dspName, "MasterDSP");
    EXPECT_EQ(KitRate(), 48000u);
    EXPECT_EQ(GetAudioHostInfo().sampleRate, 48000u);
    EXPECT_EQ(GetAudioHostInfo().dspBufferLength, 480u);

    // The host info is shared by the whole process and its clock may already have run, so only the
    // difference is compared. The manager's clock belongs to the system just started and can be
    // compared directly.
    const uint64_t hostBefore = GetAudioHostInfo().dspClock.load();
    // At 48000 Hz 0.1 s is 4800 ticks, which is ten whole blocks of 480.
    Frame(0.1);
    EXPECT_EQ(Manager().GetDSPClock(), 4800u);
    EXPECT_EQ(GetAudioHostInfo().dspClock.load() - hostBefore, 4800u) << "the master DSP counts what it mixed";
    // Only the lowest bit is tested, whatever the other flags hold.
    EXPECT_EQ(GetAudioHostInfo().flags & 1u, 1u);
}

TEST_F(AudioManagerTest, WithoutADriverTheNoSoundOutputRunsTheClock)
{
    // The drivers have to be gone before Start, where the output is chosen.
    UseNoDriver();
    Start();
    ASSERT_NE(Manager().GetFMODSystem(), nullptr);
    // Starts as a value other than the expected one, so a getOutput that writes nothing cannot
    // pass.
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    Manager().GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
    Frame(0.05);
    // A running clock is the proof that the mixer still works without a device: 0.05 s at 48000 Hz
    // is 2400 ticks.
    EXPECT_EQ(Manager().GetDSPClock(), 2400u);
}

TEST_F(AudioManagerTest, AnOutputThatCannotOpenFallsBackToTheNullOutput)
{
    FMOD::Host_SetOutput(FMOD::HostOutput::WavFile, m_Folder.c_str()); // a folder is no file
    // Has to exist before Start, because the message is logged while the kit is being opened.
    LogRecorder log;
    Start();
    EXPECT_EQ(log.Count(kNullOutputText, kLogTypeError), 1);
    ASSERT_NE(Manager().GetFMODSystem(), nullptr);
    Frame(0.02);
    // The fallback output keeps mixing: 0.02 s at 48000 Hz gives 960 ticks.
    EXPECT_EQ(Manager().GetDSPClock(), 960u);
}

TEST_F(AudioManagerTest, RateAndBufferOfZeroUseTheDriversAndAnUnsupportedRateIsRetried)
{
    // A rate of 0 takes the driver's 48000. A rate of 4000 is refused by the kit and ends at 48000
    // too, while its buffer of 480 is kept. A supported 22050 is used as it stands.
    const struct
    {
        int32_t rate;
        int32_t buffer;
        uint32_t wantRate;
    } cases[] = {{0, 0, 48000}, {4000, 480, 48000}, {22050, 256, 22050}};
    for (const auto& c : cases)
    {
        Manager().SetSampleRate(c.rate);
        Manager().SetDSPBufferSize(c.buffer);
        Start();
        EXPECT_EQ(KitRate(), c.wantRate) << c.rate;
        unsigned int length = 0;
        Manager().GetFMODSystem()->getDSPBufferSize(&length, nullptr);
        if (c.buffer != 0)
            EXPECT_EQ(length, static_cast<unsigned int>(c.buffer));
        else
            EXPECT_GT(length, 0u) << "the kit's default length";
        // Closes the system, so that the next row opens a new one with its own settings instead of
        // changing a running one.
        Manager().CleanupBeforeDestroy();
    }
}

TEST_F(AudioManagerTest, OnlyVirtualizeEffectsAppliesInPlaceWhileTheRateRestarts)
{
    Start();
    // The clock has to leave 0 first. It is the only sign of a restart here: 4800 means that the
    // same system goes on, 0 that a new one was opened.
    Frame(0.1);
    ASSERT_EQ(Manager().GetDSPClock(), 4800u);
    Manager().SetVirtualizeEffects(false);
    // A second Start applies the changed settings to a manager that already runs.
    Start();
    EXPECT_EQ(Manager().GetDSPClock(), 4800u) << "no restart";

    Manager().SetSampleRate(24000);
    Start();
    EXPECT_EQ(KitRate(), 24000u);
    EXPECT_EQ(Manager().GetDSPClock(), 0u) << "a restarted system's clock";
}

TEST_F(AudioManagerTest, ASpeakerModeAboveTheDriversUsesTheDriversWithoutALaterRestart)
{
    // The driver is stereo, so this request cannot be met and the kit has to run in the driver's
    // mode.
    Manager().SetSpeakerMode(FMOD_SPEAKERMODE_5POINT1);
    Start();
    FMOD_SPEAKERMODE mode = FMOD_SPEAKERMODE_RAW;
    Manager().GetFMODSystem()->getSpeakerMode(&mode);
    EXPECT_EQ(mode, FMOD_SPEAKERMODE_STEREO);
    Frame(0.1);
    // The wanted mode (5.1) and the running one (stereo) still differ here. If that difference
    // alone counted as a change, each further Start would reopen the kit and set the clock back to
    // 0.
    Start();
    EXPECT_EQ(Manager().GetDSPClock(), 4800u) << "no restart at the next AwakeAfterLoad";
}

TEST_F(AudioManagerTest, PausesKeepTheIntervalUntilBothAreClear)
{
    Start();
    EXPECT_EQ(ComputeScheduledStartClock(0.0, 5000, 48000, 300), 0u) << "no scheduled start";
    // A positive time is absolute: 2.5 s * 48000 = 120000, plus the last argument of 300. The
    // current clock of 5000 plays no part.
    EXPECT_EQ(ComputeScheduledStartClock(2.5, 5000, 48000, 300), 120300u);
    // A negative time is a delay from the current clock: 5000 + 0.5 s * 48000 = 29000. The 300 is
    // not added in this case.
    EXPECT_EQ(ComputeScheduledStartClock(-0.5, 5000, 48000, 300), 29000u);

    Frame(0.02);
    // The two pauses overlap, so that clearing one of them leaves the other in force.
    Manager().SetPause(true);
    Manager().SetPauseAll(true);
    EXPECT_TRUE(Manager().IsPausedFor(true));
    Frame(0.02);
    Manager().SetPauseAll(false);
    // With only SetPause left, IsPausedFor(false) still holds and IsPausedFor(true) does not. The
    // argument true therefore asks about the global pause alone.
    EXPECT_TRUE(Manager().IsPausedFor(false));
    EXPECT_FALSE(Manager().IsPausedFor(true));
    EXPECT_EQ(Manager().GetPausedDSPTicks(), 0u) << "the interval goes on";
    Frame(0.02);
    Manager().SetPause(false);
    // The ticks are added once, when the last pause ends: two frames of 960 make 1920. The frame
    // before the first pause is not counted, and neither pause is counted twice.
    EXPECT_EQ(Manager().GetPausedDSPTicks(), 1920u);
}

TEST_F(AudioManagerTest, DeviceSelectionByGUID)
{
    Start();
    FMOD_GUID wav = {};
    // Read from the running system, hence after Start. It is fatal because the later checks
    // compare against this GUID.
    ASSERT_EQ(Manager().GetFMODSystem()->getDriverInfo(0, nullptr, 0, &wav), FMOD_OK);
    const FMOD_GUID zero = {};
    EXPECT_TRUE(Manager().SetOutputDevice(&zero));
    EXPECT_FALSE(Manager().GetConfigurationChanged()) << "the default device raises nothing";
    EXPECT_TRUE(Manager().SetOutputDevice(&wav));
    EXPECT_FALSE(Manager().GetConfigurationChanged()) << "the driver in use changes nothing";
    FMOD_GUID other = wav;
    // One changed bit is enough to make a GUID that belongs to no listed driver, and the selection
    // is refused.
    other.Data1 ^= 1u;
    EXPECT_FALSE(Manager().SetOutputDevice(&other));
}

namespace
{
// The registered callback takes no arguments, so its counter and its manager are passed through
// these two variables.
int s_ConfigurationCalls = 0;
AudioManager* s_NestingManager = nullptr;
void NestConfigurationChange()
{
    // Counted before the reset, because the reset raises the notification again and enters this
    // function a second time before it returns.
    ++s_ConfigurationCalls;
    s_NestingManager->ResetSoundSystem();
}
} // namespace

TEST_F(AudioManagerTest, AThirdNestedConfigurationChangeIsStopped)
{
    Start();
    // Set here and not only at the definition, since the variable keeps its value when the case is
    // repeated in one process.
    s_ConfigurationCalls = 0;
    s_NestingManager = &Manager();
    GetGlobalCallbacks().audioConfigurationChanged.Register(&NestConfigurationChange);
    LogRecorder log;
    // This reset calls the callback (1), whose reset calls it again (2). The reset in that second
    // call would make a third, which is dropped with the error, so the counter stays at 2.
    Manager().ResetSoundSystem();
    // The callback list is global and outlives the fixture. A registration left behind would later
    // call into a manager that is gone.
    GetGlobalCallbacks().audioConfigurationChanged.Unregister(&NestConfigurationChange);
    EXPECT_EQ(s_ConfigurationCalls, 2);
    EXPECT_EQ(
        log.Count("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted "
                  "after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to "
                  "device changes.",
                  kLogTypeError),
        1);
    EXPECT_NE(Manager().GetFMODSystem(), nullptr);
}

namespace
{
int s_DeviceChanges = 0;
void CountDeviceChange()
{
    ++s_DeviceChanges;
}
} // namespace

TEST_F(AudioManagerTest, ADriverListChangeNotifiesAtTheNextFrame)
{
    Start();
    s_DeviceChanges = 0;
    GetGlobalCallbacks().audioConfigurationChanged.Register(&CountDeviceChange);
    // Changing the list only makes the change known. The callback waits for the manager's next
    // frame, and one change notifies once, so the second frame adds nothing.
    FMOD::Host_SetDrivers(FMOD::HostOutput::WavFile, m_WavPath.c_str());
    EXPECT_EQ(s_DeviceChanges, 0);
    Frame();
    EXPECT_EQ(s_DeviceChanges, 1);
    Frame();
    EXPECT_EQ(s_DeviceChanges, 1);
    GetGlobalCallbacks().audioConfigurationChanged.Unregister(&CountDeviceChange);
}

TEST_F(AudioManagerTest, TheKitsMemoryTypesChooseTheLabelsAndFilesReadThroughTheEngine)
{
    // Only a single type bit selects a label of its own. Combinations such as 3 (1 and 2) or 9 (1
    // and 8) and an empty type fall back to the general label. Bit 16 is ignored, so 0x10004 is
    // treated as 4.
    const struct
    {
        FMOD_MEMORY_TYPE type;
        MemoryLabel label;
    } labels[] = {{1, MemLabel::FMODStream},   {2, MemLabel::FMODStream}, {4, MemLabel::FMODSample},
                  {8, MemLabel::FMODExtraDSP}, {3, MemLabel::FMOD},       {5, MemLabel::FMOD},
                  {7, MemLabel::FMOD},         {0, MemLabel::FMOD},       {0x10004, MemLabel::FMODSample},
                  {9, MemLabel::FMOD}};
    for (const auto& c : labels)
        EXPECT_EQ(LabelForFMODMemoryType(c.type), c.label) << c.type;

    const ResourceSound sound = WriteResourceSound(m_Folder, 100, 48000);
    unsigned int size = 0;
    void* handle = nullptr;
    EXPECT_EQ(FMODFileOpen((m_Folder + "/missing").c_str(), 0, &size, &handle, nullptr), FMOD_ERR_FILE_NOTFOUND);
    ASSERT_EQ(FMODFileOpen(sound.path.c_str(), 0, &size, &handle, nullptr), FMOD_OK);
    // The file holds the bytes before the range, the range itself and 8 more bytes after it, and
    // the size covers the whole file.
    EXPECT_EQ(size, sound.offset + sound.size + 8);
    EXPECT_EQ(FMODFileSeek(handle, size - 4, nullptr), FMOD_OK);
    char bytes[16] = {};
    unsigned int read = 0;
    // Sixteen bytes are asked for with four left. The read still delivers those four and reports
    // their number, together with the end-of-file result.
    EXPECT_EQ(FMODFileRead(handle, bytes, sizeof(bytes), &read, nullptr), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::memcmp(bytes, "ling", 4), 0);
    EXPECT_EQ(FMODFileClose(handle, nullptr), FMOD_OK);
    EXPECT_EQ(FMODFileRead(nullptr, bytes, 1, &read, nullptr), FMOD_ERR_INVALID_HANDLE_FILE);
    EXPECT_EQ(FMODFileSeek(nullptr, 0, nullptr), FMOD_ERR_INVALID_HANDLE_FILE);
}

// The sound of a resource range through a channel put in "FX_UseVol", with the
// manager's volume and the global pause, sample for sample in the WAV.
TEST_F(AudioManagerTest, ASoundFromAResourceRangeMixesIntoTheWavExactly)
{
    // 9600 samples last longer than the 4800 frames that are played below, so the sound cannot end
    // by itself during the comparison.
    const ResourceSound sound = WriteResourceSound(m_Folder, 9600, 48000);
    Start();
    Frame();
    Frame();
    StreamedResource resource;
    resource.m_Source = sound.path.c_str();
    resource.m_Offset = sound.offset;
    resource.m_Size = sound.size;
    SoundHandle handle = Manager().GetSoundManager()->GetHandle(resource, -1, FMOD_CREATESAMPLE, 0, nullptr, false);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    // The group is set before the channel is unpaused, so that no block is mixed outside it.
    channel->setChannelGroup(Manager().GetChannelGroup_FX_UseVolume());
    channel->SetPaused(false);
    channel->UpdatePauseState();
    Frame();
    Frame();
    Frame();
    Manager().SetVolume(0.5f);
    Frame();
    Frame();
    Manager().SetPauseAll(true);
    Frame();
    Frame();
    Manager().SetPauseAll(false);
    EXPECT_EQ(Manager().GetPausedDSPTicks(), 1920u);
    // The channel goes before the handle of the sound it plays, and both before Stop closes the
    // system they belong to.
    channel.Release();
    handle.Release();
    Stop();

    const std::vector<int16_t> wav = WavSamples();
    // Nine frames of 960 are written in stereo: two silent, three at full volume, two at half
    // volume and two paused.
    ASSERT_EQ(wav.size(), 8640u * 2);
    for (size_t frame = 0; frame < 8640; ++frame)
    {
        // Zero stands for the two frames before the sound and for the paused end.
        int16_t want = 0;
        // The sound starts at output frame 1920, so frame 4800, the first at half volume, holds
        // sample 2880. The limits are exact, because volume and pause take effect at a block's
        // start without a ramp.
        if (frame >= 1920 && frame < 4800)
            want = sound.samples[frame - 1920];
        else if (frame >= 4800 && frame < 6720)
            want = static_cast<int16_t>(FMOD::QuantizeSample(sound.samples[frame - 1920] / 32768.0f * 0.5f, FMOD_SOUND_FORMAT_PCM16));
        // Fatal, so that a shift by one sample ends the loop at the first wrong frame instead of
        // printing thousands of failures.
        ASSERT_EQ(wav[frame * 2], want) << "left, frame " << frame;
        ASSERT_EQ(wav[frame * 2 + 1], want) << "right, frame " << frame;
    }
}
