// The kit's threads: the open thread under non-blocking opens and their
// release, and the mixer thread against DSP releases on another thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/FMOD/FMOD.h"
#include "Platform/FMOD/Tests/Common/SoundFixtures.h"
#include "Platform/FMOD/WavWriter.h"

using namespace AudioKitFixtures;

namespace
{
// Every test works in a folder named after itself, holding a constant 0.25 mono sound of 480
// frames, which is 10 ms at 48 kHz. TearDown removes the folder, so no test sees another's files.
struct KitThreadTest : ::testing::Test
{
    void SetUp() override
    {
        folder = TemporaryFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        wavPath = folder + "/out.wav";
        tonePath = folder + "/tone.wav";
        ASSERT_TRUE(WriteFile(tonePath, FMOD::EncodeWav(std::vector<float>(480, 0.25f), 1, 48000, FMOD_SOUND_FORMAT_PCM16)));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder;
    std::string wavPath;
    std::string tonePath;
};

// A gate the open callbacks wait at, so an open is seen while it loads.
struct OpenGate
{
    // Guards open and reached, which the callback and the test touch from different threads. fail
    // and path are set before createSound and stay fixed after that.
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    bool fail = false;
    std::string path;
    int reached = 0;
};
// The open callback finds its gate through this pointer. It points at a local of the running test,
// so the sounds must be released before that gate goes out of scope.
OpenGate* s_Gate = nullptr;

// Announces its arrival, then blocks until the test opens the gate. The name argument is ignored:
// the file opened is the gate's own path.
FMOD_RESULT GatedOpen(const char*, int unicode, unsigned int* size, void** handle, void** user)
{
    std::unique_lock<std::mutex> lock(s_Gate->lock);
    s_Gate->reached++;
    s_Gate->changed.notify_all();
    // Waiting gives up the lock, which is what lets the test read reached and set open while the
    // callback is held here.
    s_Gate->changed.wait(lock, [] { return s_Gate->open; });
    if (s_Gate->fail)
        return FMOD_ERR_FILE_NOTFOUND;
    return PlainFileOpen(s_Gate->path.c_str(), unicode, size, handle, user);
}

// A unit whose read callback marks that it is inside, and whose release
// callback checks nobody is and that no read follows.
struct WatchedUnit
{
    std::atomic<int> inside{0};
    std::atomic<bool> released{false};
    std::atomic<int> readsAfterRelease{0};
    std::atomic<int> releasedWhileInside{0};
    std::atomic<int> reads{0};
};

FMOD_RESULT WatchedRead(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int, int outchannels)
{
    WatchedUnit* unit = static_cast<WatchedUnit*>(state->plugindata);
    // The count goes up first and comes down last, so the release callback reads non-zero
    // throughout the copy and the sleep.
    unit->inside++;
    if (unit->released)
        unit->readsAfterRelease++;
    // length counts frames, so 480 frames in stereo means 960 interleaved floats. The input is
    // taken to have as many channels as the output.
    for (unsigned int i = 0; i < length * static_cast<unsigned int>(outchannels); ++i)
        out[i] = in[i];
    // Stretches each read so that a release on the other thread is likely to land in the middle of
    // one.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Raised before inside drops, so a test thread polling reads can call release while this
    // callback is still running.
    unit->reads++;
    unit->inside--;
    return FMOD_OK;
}

FMOD_RESULT WatchedRelease(FMOD_DSP_STATE* state)
{
    WatchedUnit* unit = static_cast<WatchedUnit*>(state->plugindata);
    if (unit->inside != 0)
        unit->releasedWhileInside++;
    unit->released = true;
    return FMOD_OK;
}
} // namespace

// Runs the same open twice, once succeeding and once failing, and checks the state before and
// after the gate opens.
TEST_F(KitThreadTest, NonBlockingOpensMoveFromLoadingToReadyOrError)
{
    const std::string path = tonePath;
    KitHost host(wavPath);
    for (bool fail : {false, true})
    {
        SCOPED_TRACE(fail ? "failing open" : "good open");
        OpenGate gate;
        gate.path = path;
        gate.fail = fail;
        s_Gate = &gate;
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = 216;
        info.useropen = &GatedOpen;
        info.userclose = &PlainFileClose;
        info.userread = &PlainFileRead;
        info.userseek = &PlainFileSeek;
        FMOD::Sound* sound = nullptr;
        // Succeeds in the failing pass too, because the outcome of the open is reported later
        // through getOpenState.
        ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_NONBLOCKING | FMOD_CREATESAMPLE, &info, &sound), FMOD_OK);
        {
            std::unique_lock<std::mutex> lock(gate.lock);
            // Once the callback is known to be held at the gate, the loading state below is
            // certain and not a matter of timing.
            gate.changed.wait(lock, [&gate] { return gate.reached == 1; });
        }
        FMOD_OPENSTATE state = FMOD_OPENSTATE_READY;
        EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr), FMOD_OK);
        EXPECT_EQ(state, FMOD_OPENSTATE_LOADING);
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_ERR_NOTREADY);
        {
            // Setting the flag under the lock keeps the callback from testing it, missing the
            // change and then sleeping through the notify.
            std::lock_guard<std::mutex> lock(gate.lock);
            gate.open = true;
        }
        gate.changed.notify_all();
        // Polls at most 2000 times with 1 ms sleeps, so an open that never finishes ends in a
        // failed check and not an endless loop.
        for (int i = 0; i < 2000 && state == FMOD_OPENSTATE_LOADING; ++i)
        {
            sound->getOpenState(&state, nullptr, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(state, fail ? FMOD_OPENSTATE_ERROR : FMOD_OPENSTATE_READY);
        // In the failing pass the call returns the error that the open callback itself gave.
        EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr), fail ? FMOD_ERR_FILE_NOTFOUND : FMOD_OK);
        EXPECT_EQ(sound->release(), FMOD_OK);
        s_Gate = nullptr;
    }
}

TEST_F(KitThreadTest, ReleaseCancelsAnOpenInProgress)
{
    const std::string path = tonePath;
    KitHost host(wavPath);
    OpenGate gate;
    gate.path = path;
    s_Gate = &gate;
    FMOD_CREATESOUNDEXINFO info{};
    info.useropen = &GatedOpen;
    info.userclose = &PlainFileClose;
    info.userread = &PlainFileRead;
    info.userseek = &PlainFileSeek;
    FMOD::Sound* first = nullptr;
    FMOD::Sound* queued = nullptr;
    ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_NONBLOCKING, &info, &first), FMOD_OK);
    ASSERT_EQ(host.system->createSound(path.c_str(), FMOD_NONBLOCKING, &info, &queued), FMOD_OK);
    {
        std::unique_lock<std::mutex> lock(gate.lock);
        // The first open is now held in its callback, so the second can only be waiting behind it.
        gate.changed.wait(lock, [&gate] { return gate.reached == 1; });
    }
    // The queued open never starts; the running one is waited for.
    EXPECT_EQ(queued->release(), FMOD_OK);
    // The release below blocks this thread until the running open ends, so another thread has to
    // open the gate. The 20 ms delay gives that release time to begin waiting.
    std::thread opener(
        [&gate]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(gate.lock);
            gate.open = true;
            gate.changed.notify_all();
        });
    EXPECT_EQ(first->release(), FMOD_OK);
    opener.join();
    // A count still at one shows that the queued sound's open callback was never entered.
    EXPECT_EQ(gate.reached, 1);
    s_Gate = nullptr;
}

// Units released on one thread while another updates the kit: a release
// returns once the mixer has left the unit's callbacks, which it never enters again.
TEST_F(KitThreadTest, ReleasingAUnitWhileTheMixerRunsIt)
{
    KitHost host(wavPath);
    FMOD::Sound* sound = nullptr;
    // The tone lasts only 10 ms, so it loops to keep the channel playing throughout the test.
    ASSERT_EQ(host.system->createSound(tonePath.c_str(), FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL, nullptr, &sound), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    std::atomic<bool> done{false};
    std::thread updater(
        [&]
        {
            while (!done)
                host.Step(0.01);
        });
    // Sized once and never grown: the atomics cannot be moved, and each unit's address is handed
    // to the kit below.
    std::vector<WatchedUnit> units(40);
    for (WatchedUnit& watched : units)
    {
        FMOD_DSP_DESCRIPTION description{};
        description.read = &WatchedRead;
        description.release = &WatchedRelease;
        description.userdata = &watched;
        FMOD::DSP* dsp = nullptr;
        ASSERT_EQ(host.system->createDSP(&description, &dsp), FMOD_OK);
        ASSERT_EQ(host.master->addDSP(dsp, nullptr), FMOD_OK);
        // Waits until the mixer has run the unit at least once, so the release meets a unit in
        // use.
        while (watched.reads == 0)
            std::this_thread::yield();
        ASSERT_EQ(dsp->release(), FMOD_OK);
    }
    done = true;
    updater.join();
    for (const WatchedUnit& watched : units)
    {
        EXPECT_TRUE(watched.released);
        EXPECT_EQ(watched.releasedWhileInside, 0);
        EXPECT_EQ(watched.readsAfterRelease, 0);
    }
    sound->release();
}

// A stream longer than its buffer: the stream thread reads it ahead through the
// engine's callbacks, and it mixes as the same sound opened as a sample does.
TEST_F(KitThreadTest, StreamsReadAheadOnTheStreamThread)
{
    // Rounded to 16-bit values first, since the file stores PCM16. 9000 samples take 18000 bytes,
    // more than four buffers of 4096.
    const std::vector<float> tone = As16Bit(Tone(9000, 1, 48000));
    const std::string path = folder + "/long.wav";
    ASSERT_TRUE(WriteFile(path, FMOD::EncodeWav(tone, 1, 48000, FMOD_SOUND_FORMAT_PCM16)));
    std::vector<uint8_t> outputs[2];
    for (int run = 0; run < 2; ++run)
    {
        PlainFileCounts() = FileCounts{};
        {
            KitHost host(wavPath);
            // The host comes up already initialised with a larger stream buffer, so it is closed
            // and initialised again with the small one.
            host.system->close();
            host.system->setStreamBufferSize(4096, FMOD_TIMEUNIT_RAWBYTES);
            ASSERT_EQ(host.system->init(512, 0, nullptr), FMOD_OK);
            FMOD::Sound* sound = nullptr;
            ASSERT_EQ(
                host.system->createSound(path.c_str(), (run == 0 ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE) | FMOD_LOOP_OFF, nullptr, &sound),
                FMOD_OK);
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(host.system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
            for (int i = 0; i < 10; ++i)
                host.Step();
            sound->release();
        }
        // Read after the host's scope has ended and closed the system. Both runs write to the same
        // path, so the bytes must be taken before the next run.
        outputs[run] = ReadFile(wavPath);
        if (run == 0)
        {
            EXPECT_GT(PlainFileCounts().reads, 4);
            // Every read of the streamed run must come from a thread other than the recorded
            // caller.
            EXPECT_EQ(PlainFileCounts().readsOffCaller, PlainFileCounts().reads);
        }
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}
