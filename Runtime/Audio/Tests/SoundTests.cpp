// The sound layer: weak sound handles and their instances' lifecycle, loads
// that finish while channels wait, streams that chain, disposal that waits for
// opens, and channels with buffered parameters and the main-thread rule.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// Tests the sound layer against the running kit: sounds are opened through the sound manager, and
// their weak handles and channels are followed while they load, wait, play and are disposed. A
// blocking open comes back loaded. A non-blocking one first has to finish in the kit and is then
// picked up by a manager update, so tests call WaitForKitOpen and Frame in that order. Named pipes
// play the part of files whose open stalls until a writer thread arrives. The manager's counts of
// loading, loaded and disposed sounds and of channels show where an instance currently is.
class SoundTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Start();
        // 4800 frames at 48000 Hz make a sound of 0.1 s, short enough to play to its end within a
        // test.
        m_Sound = WriteResourceSound(m_Folder, 4800, 48000);
        m_Resource.m_Source = m_Sound.path.c_str();
        m_Resource.m_Offset = m_Sound.offset;
        m_Resource.m_Size = m_Sound.size;
    }

    SoundManager& Sounds() { return *Manager().GetSoundManager(); }
    // The mode decides what comes back: with FMOD_NONBLOCKING the handle is still opening its
    // container, without it the sound is already loaded.
    SoundHandle Open(FMOD_MODE mode, uint32_t flags = 0) { return Sounds().GetHandle(m_Resource, -1, mode, flags, nullptr, false); }
    // Polls the kit until the instance's container finished opening.
    static void WaitForKitOpen(const SoundHandle& handle)
    {
        // Waits for at least a second in all (500 polls of 2 ms), then returns without reporting a
        // failure; the caller's own checks have to notice. An instance that is gone or has no
        // container ends the wait at once.
        for (int i = 0; i < 500 && handle.IsValid() && handle->GetContainer() != nullptr; ++i)
        {
            // Starts as loading, so a query that writes nothing counts as not finished. Every
            // other state ends the wait, a failed open included.
            FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
            handle->GetContainer()->getOpenState(&state, nullptr, nullptr);
            if (state != FMOD_OPENSTATE_LOADING)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    ResourceSound m_Sound;
    StreamedResource m_Resource;
};

// A writer that opens the named pipe after the delay and closes it at once,
// which ends the kit's open of it.
std::thread WriterAfter(const std::string& pipe, int milliseconds)
{
    // The path is captured by value because the thread outlives this call. The caller must join
    // the thread it gets back.
    return std::thread(
        [pipe, milliseconds]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            // Opening a pipe for writing only blocks until a reader has it open, so the writer and
            // the kit's open meet here whichever comes first.
            const int fd = open(pipe.c_str(), O_WRONLY);
            if (fd >= 0)
                close(fd);
        });
}

void CopyLogToErrorStream(const char* message, const char*, LogType, bool)
{
    std::fprintf(stderr, "%s\n", message);
}
} // namespace

TEST_F(SoundTest, TheLastHandleOfALoadedInstanceDisposesItButNotOfALoadingOne)
{
    SoundHandle loaded = Open(FMOD_CREATESAMPLE);
    ASSERT_EQ(loaded.GetLoadState(), SoundHandle::kLoadStateLoaded);
    SoundHandle copy = loaded;
    // Dropping one of two handles must not dispose the instance; only the last one does.
    loaded.Release();
    EXPECT_TRUE(copy.IsValid()) << "a copy keeps it";
    EXPECT_EQ(Sounds().GetLoadedCount(), 1u);
    copy.Release();
    EXPECT_EQ(Sounds().GetLoadedCount(), 0u);
    EXPECT_EQ(Sounds().GetDisposedCount(), 1u);
    // Disposal has two steps: the last release moves the instance to the disposed ones, and the
    // next update destroys it.
    Frame();
    EXPECT_EQ(Sounds().GetDisposedCount(), 0u) << "destroyed at the next update";

    SoundHandle loading = Open(FMOD_CREATESAMPLE | FMOD_NONBLOCKING);
    ASSERT_EQ(loading.GetLoadState(), SoundHandle::kLoadStateOpeningContainer);
    // No handle is left, yet the kit's open is still running, so the instance stays among the
    // loading ones instead of being disposed.
    loading.Release();
    EXPECT_EQ(Sounds().GetLoadingCount(), 1u) << "a loading instance stays";
    EXPECT_EQ(Sounds().GetDisposedCount(), 0u);
}

TEST_F(SoundTest, AStreamPlayedTwiceOpensASecondInstanceInOneChain)
{
    SoundHandle handle = Open(FMOD_CREATESTREAM, SoundHandle::Instance::kFlagStreamed);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    SoundHandle::Instance* first = handle.GetInstance();
    // The first channel plays the instance the handle already has.
    SoundChannel a = handle.CreateChannel(true);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(handle.GetInstance(), first);
    // A kit stream can only play once at a time, so a second channel needs an opened stream of its
    // own.
    SoundChannel b = handle.CreateChannel(true);
    ASSERT_TRUE(b.IsValid());
    SoundHandle::Instance* second = handle.GetInstance();
    EXPECT_NE(second, first) << "the caller's handle moves to the new instance";
    // The chain is a ring: with two instances, each one's next is the other.
    EXPECT_EQ(first->GetNextInChain(), second);
    EXPECT_EQ(second->GetNextInChain(), first);
    EXPECT_EQ(Sounds().GetLoadedCount(), 2u);
}

TEST_F(SoundTest, AnUnsupportedFormatIsRetriedOnceThenLogsItsNameAndLeavesTheHandleEmpty)
{
    const std::string bad = m_Folder + "/bad.resource";
    FILE* file = std::fopen(bad.c_str(), "wb");
    std::fputs("no sound in here at all", file);
    std::fclose(file);
    StreamedResource resource;
    resource.m_Source = bad.c_str();
    LogRecorder log;
    // The counter runs on across tests, so only the difference counts for this open.
    const uint64_t opensBefore = GetFMODFileOpenCount();
    SoundHandle handle = Sounds().GetHandle(resource, -1, FMOD_CREATESAMPLE, 0, nullptr, false);
    EXPECT_EQ(GetFMODFileOpenCount() - opensBefore, 2u) << "answered 25, retried once without the suggested type";
    EXPECT_TRUE(handle.IsNull());
    // The whole message is matched, and exactly once, so the retry must not log a failure of its
    // own.
    EXPECT_EQ(
        log.Count("Error: Cannot create FMOD::Sound instance for resource " + bad + ", (The format is not supported.)", kLogTypeError), 1);
    // The failed instance must be in neither list, or later updates would go on handling it.
    EXPECT_EQ(Sounds().GetLoadingCount() + Sounds().GetLoadedCount(), 0u);
}

TEST_F(SoundTest, AChannelAskedWhileLoadingStartsAtTheFirstUpdateAfterTheLoad)
{
    SoundHandle handle = Open(FMOD_CREATESAMPLE | FMOD_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(true);
    // The channel is valid before any kit channel exists; until the load ends it is only a waiting
    // entry.
    ASSERT_TRUE(channel.IsValid());
    EXPECT_TRUE(channel->IsWaiting());
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    WaitForKitOpen(handle);
    // The kit's finished open is not enough: the manager's update notices it, marks the sound
    // loaded and starts the waiting channel.
    Frame();
    EXPECT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_FALSE(channel->IsWaiting());
    EXPECT_NE(channel->GetFMODChannel(), nullptr);
}

TEST_F(SoundTest, AChannelStoppedWhileWaitingIsNeverCreatedAndItsInstanceIsDisposed)
{
    SoundHandle handle = Open(FMOD_CREATESAMPLE | FMOD_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    // With no kit channel to stop, the request is only recorded. The update after the load acts on
    // it, which is why the channel is checked after the frame.
    channel->Stop();
    EXPECT_TRUE(channel->IsStopRequested());
    WaitForKitOpen(handle);
    Frame();
    EXPECT_FALSE(channel.IsValid()) << "never created";
    EXPECT_FALSE(handle.IsValid()) << "the instance was disposed";
    EXPECT_EQ(Sounds().GetChannelCount(), 0u);
}

TEST_F(SoundTest, UnloadingWaitsForAnOpenAndGivesUpAfterItsLimit)
{
    // A named pipe opens only once a writer comes: the kit's open of it runs
    // until the test's writer arrives, after the wait has given up.
    const std::string pipe = m_Folder + "/stalled";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    StreamedResource stalled;
    stalled.m_Source = pipe.c_str();
    SoundHandle handle = Sounds().GetHandle(stalled, -1, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr, false);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateOpeningContainer);
    // Disposing explicitly puts the instance among the disposed ones although its open still runs,
    // unlike releasing the last handle, which would leave it loading.
    handle->Dispose();
    // The limit of 0.2 s ends well before the writer's 0.6 s, so the flush has to give up and
    // cannot succeed by luck.
    Sounds().SetOpenWaitLimit(0.2);
    std::thread writer = WriterAfter(pipe, 600);
    LogRecorder log;
    const auto start = std::chrono::steady_clock::now();
    Sounds().FlushDisposedSounds();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Joined before the checks, so the thread has ended whatever they find.
    writer.join();
    EXPECT_GE(waited, 0.2);
    // The limit is printed in whole seconds, so 0.2 s reads as 0 s.
    EXPECT_EQ(log.CountContaining("Gave up waiting for 1 disposed sounds still opening after 0 s: " + pipe, kLogTypeError), 1);
    EXPECT_EQ(Sounds().GetDisposedCount(), 0u);
}

TEST_F(SoundTest, TheManagersEndGivesUpOnASoundStillOpening)
{
    const std::string pipe = m_Folder + "/stalled-at-exit";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    StreamedResource stalled;
    stalled.m_Source = pipe.c_str();
    SoundHandle handle = Sounds().GetHandle(stalled, -1, FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0, nullptr, false);
    ASSERT_EQ(handle.GetLoadState(), SoundHandle::kLoadStateOpeningContainer);
    // The released instance stays among the loading ones, so the message below speaks of loading
    // sounds, not disposed ones.
    handle.Release();
    Sounds().SetOpenWaitLimit(0.2);
    std::thread writer = WriterAfter(pipe, 900);
    LogRecorder log;
    // Ending the manager runs into the same wait limit. Sounds() is not asked anything afterwards,
    // since its manager has ended.
    Stop();
    writer.join();
    EXPECT_EQ(log.CountContaining("Gave up waiting for 1 loading sounds still opening after 0 s: " + pipe, kLogTypeError), 1);
}

TEST_F(SoundTest, ValuesSetWhileWaitingAreAppliedOnAttach)
{
    SoundHandle handle = Open(FMOD_CREATESAMPLE | FMOD_NONBLOCKING);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    FMOD::ChannelGroup* group = Manager().GetChannelGroup_FX_UseVolume();
    const FMOD_VECTOR cone = {0.0f, 0.0f, 1.0f};
    FMOD_REVERB_CHANNELPROPERTIES reverb = {0, -200, 0, nullptr};
    // Each setter answers FMOD_OK without a kit channel: the value goes into the channel's buffer
    // and is marked as pending.
    EXPECT_EQ(channel->setChannelGroup(group), FMOD_OK);
    EXPECT_EQ(channel->SetLoop(true), FMOD_OK);
    EXPECT_EQ(channel->SetPositionPCM(120), FMOD_OK);
    // The clock value is passed as a high and a low half, here 0 and 960.
    EXPECT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, 0, 960), FMOD_OK);
    EXPECT_EQ(channel->setPan(-0.5f), FMOD_OK);
    EXPECT_EQ(channel->set3DConeOrientation(cone), FMOD_OK);
    EXPECT_EQ(channel->setReverbProperties(&reverb), FMOD_OK);
    // A negative minimum with a maximum below it is accepted, and the buffer must hand back just
    // these numbers.
    EXPECT_EQ(channel->set3DMinMaxDistance(-1.0f, -5.0f), FMOD_OK);
    channel->SetVolume(0.25f);
    channel->SetPitch(2.0f);

    // Preset to 7 so that the 0 read back is known to have been written.
    uint32_t high = 7;
    uint32_t low = 7;
    EXPECT_EQ(channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low), FMOD_OK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 960u);
    // Both start opposite to the expected answers. A waiting channel reports itself as virtual and
    // not playing.
    bool isVirtual = false;
    bool playing = true;
    EXPECT_EQ(channel->isVirtual(&isVirtual), FMOD_OK);
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_TRUE(isVirtual);
    EXPECT_FALSE(playing);
    EXPECT_NE(channel->GetBuffer().pendingB & 0x8000, 0) << "B15";
    EXPECT_EQ(channel->GetBuffer().minDistance, -1.0f);
    EXPECT_EQ(channel->GetBuffer().maxDistance, -5.0f);

    WaitForKitOpen(handle);
    Frame();
    FMOD::Channel* kit = channel->GetFMODChannel();
    ASSERT_NE(kit, nullptr);
    // Both pending masks must be empty after the attach, so nothing buffered is left to be sent
    // again.
    EXPECT_EQ(channel->GetBuffer().pendingA, 0);
    EXPECT_EQ(channel->GetBuffer().pendingB, 0);
    FMOD::ChannelGroup* kitGroup = nullptr;
    // From here the kit's own channel is asked, which shows that the values really left the
    // buffer.
    kit->getChannelGroup(&kitGroup);
    EXPECT_EQ(kitGroup, group);
    FMOD_MODE mode = 0;
    kit->getMode(&mode);
    EXPECT_NE(mode & FMOD_LOOP_NORMAL, 0u);
    unsigned int kitHigh = 0;
    unsigned int kitLow = 0;
    kit->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &kitHigh, &kitLow);
    EXPECT_EQ(kitLow, 960u);
    FMOD_VECTOR kitCone = {};
    kit->get3DConeOrientation(&kitCone);
    EXPECT_EQ(kitCone.z, 1.0f);
    FMOD_REVERB_CHANNELPROPERTIES kitReverb = {};
    kit->getReverbProperties(&kitReverb);
    EXPECT_EQ(kitReverb.Room, -200);
    float volume = 0.0f;
    kit->getVolume(&volume);
    EXPECT_EQ(volume, 0.25f);
    float frequency = 0.0f;
    kit->getFrequency(&frequency);
    EXPECT_EQ(frequency, 96000.0f) << "pitch 2 of the sound's 48 kHz";
    // The channel was never unpaused, so the kit's channel must not have begun to sound on attach.
    bool paused = false;
    kit->getPaused(&paused);
    EXPECT_TRUE(paused);
    EXPECT_EQ(channel->GetBuffer().minDistance, -1.0f) << "the buffer keeps the raw values";

    EXPECT_EQ(channel->set3DMinMaxDistance(-1.0f, -5.0f), FMOD_OK) << "sent as (0, 0) to the kit";
    EXPECT_EQ(channel->GetBuffer().maxDistance, -5.0f);
    // With a kit channel attached, the delay is set and read back again. Different halves, 1 and
    // 2, would show a swap.
    EXPECT_EQ(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, 1, 2), FMOD_OK);
    EXPECT_EQ(channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_END, &high, &low), FMOD_OK);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 2u);
}

TEST_F(SoundTest, AChannelKeptAfterTheEndReadsAsNotAlive)
{
    SoundHandle handle = Open(FMOD_CREATESAMPLE);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    channel->SetPaused(false);
    channel->UpdatePauseState();
    // A copy refers to the same instance, so both must turn invalid when the sound ends by itself.
    SoundChannel kept = channel;
    for (int i = 0; i < 8; ++i) // the sound is 0.1 s
        Frame();
    EXPECT_FALSE(kept.IsValid());
    EXPECT_FALSE(channel.IsValid());
    EXPECT_EQ(Sounds().GetChannelCount(), 0u);
}

TEST_F(SoundTest, AChannelUsedFromAnotherThreadLogsItsSignatureAndStops)
{
    SoundHandle handle = Open(FMOD_CREATESAMPLE);
    SoundChannel channel = handle.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    SoundChannelInstance* instance = channel.GetInstance();
    // The statement runs in a child process, so neither the registered callback nor the abort
    // reaches the other tests. The expected text is a regular expression, hence the escaped
    // parentheses.
    EXPECT_DEATH(
        {
            // The log goes to the console; the death test reads the error stream.
            GetGlobalCallbacks().logMessage.Register(&CopyLogToErrorStream);
            std::thread other([instance] { instance->UpdateVolume(); });
            other.join();
        },
        "Function void SoundChannelInstance::UpdateVolume\\(\\) may only be called from main thread!");
}
