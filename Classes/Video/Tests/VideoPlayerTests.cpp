// The video player over movies our writer makes: readiness, the texture path
// on OpenGL ES following the player's clock (a stepped run-loop clock), seek,
// the end, and the failures with their "[%s]Error: %s\n" lines.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "Classes/Korva/Tests/GLESMainDisplayFixture.h"
#include "Classes/Video/VideoPlayer.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/Foundation/RunLoop.h"
#include "tools/TestSupport/RawVideoWriter.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
// Counts the player's callbacks. Errors arrive with a record from reportError() and with null from
// reportErrorWithString(), and withError counts only the former.
struct RecordingDelegate final : VideoPlayerDelegate
{
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const NSErrorRecord* error) override
    {
        ++errors;
        withError += error != nullptr ? 1 : 0;
    }
    int ready = 0;
    int finished = 0;
    int errors = 0;
    int withError = 0;
};

// The blue byte of the texture's texel (0, 0): the frame's number.
int FrameOfTexture(uint64_t texture)
{
    GLuint framebuffer = 0;
    // OpenGL ES cannot read a texture back directly, so the texture is attached to a temporary
    // framebuffer and one pixel is read from there.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
    uint8_t rgba[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    // The read asks for RGBA order, so index 2 is blue whatever the order of the source pixels.
    return rgba[2];
}

// A 32 x 32 main display on OpenGL ES 3 (its context is the texture cache's),
// a stepped clock, and a folder of movies.
class PeripheryVideo : public GLESMainDisplayFixture
{
protected:
    void SetUp() override
    {
        GLESMainDisplayFixture::SetUp();
        Make(0, -1, -1);
        // Installed before any player exists, so playback time moves only when a test calls At().
        NSRunLoop::Main().SetClock(&m_Clock);
        // The flag is shared by the whole process. Left over from an earlier test, it would make
        // curFrameTexture() restart a player this test had stopped.
        VideoPlayer::ClearAudioRouteChangedForTests();
        // The process number keeps test processes running side by side out of each other's folder.
        m_Folder = std::filesystem::temp_directory_path().string() + "/korva-video-tests-" + std::to_string(getpid());
        std::filesystem::create_directories(m_Folder);
        // 4 x 2, frames at 0, 1, 2 and 3 s of a 4 s movie with sound.
        ASSERT_TRUE(WriteRawVideoFile(Movie("four"), RawVideoLayout{4, 2, 10, 40, true, {0, 10, 20, 30}}));
    }
    void TearDown() override
    {
        // The player goes first, while the OpenGL ES context that owns its textures and the clock
        // still exist. The run loop then has to let go of m_Clock, which is a member of this
        // fixture, and the movies are deleted once nothing reads them.
        m_Player.reset();
        NSRunLoop::Main().SetClock(nullptr);
        GLESMainDisplayFixture::TearDown();
        std::filesystem::remove_all(m_Folder);
    }
    std::string Movie(const char* name) const { return m_Folder + "/" + name + ".krvv"; }
    std::string URL(const char* name) const { return "file://" + Movie(name); }
    // Takes a point on the clock, not a step: At(0.7) after At(0.5) moves on by 0.2 s.
    void At(double seconds) { m_Clock.WaitUntil(seconds); }
    VideoPlayer& Player()
    {
        // Made on first use, so a test that resets m_Player gets a fresh player with the same
        // delegate at its next call.
        if (m_Player == nullptr)
        {
            m_Player = std::make_unique<VideoPlayer>();
            m_Player->delegate = &m_Delegate;
        }
        return *m_Player;
    }

    SteppedRunLoopClock m_Clock{0.02};
    std::string m_Folder;
    // Declared before m_Player and so destroyed after it: the player holds a plain pointer to the
    // delegate.
    RecordingDelegate m_Delegate;
    std::unique_ptr<VideoPlayer> m_Player;
};

// The movie as the writer made it, and as korva-data copied it into a bundle.
class PeripheryVideoSource : public PeripheryVideo, public testing::WithParamInterface<bool>
{
protected:
    // With false the written file is used as it is; with true the data tool builds a bundle from a
    // short description, and the copy inside it is played. The same test body then has to hold for
    // both.
    std::string SourceURL()
    {
        if (!GetParam())
            return URL("four");
        const std::string description = m_Folder + "/bundle.txt";
        std::ofstream(description) << "movie Movies/four.krvv four.krvv\nscene A\n";
        const ProcessResult built = RunProcess({KORVA_DATA_PATH, "build", description, m_Folder + "/bundle"}, m_Folder + "/build");
        // EXPECT, not ASSERT, because googletest's ASSERT macros need a function that returns
        // void.
        EXPECT_EQ(built.exitCode, 0) << built.err;
        return "file://" + m_Folder + "/bundle/Data/Raw/Movies/four.krvv";
    }
};

INSTANTIATE_TEST_SUITE_P(WrittenAndBundled, PeripheryVideoSource, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "InABundle" : "AsWritten"; });

TEST_P(PeripheryVideoSource, TheTextureFollowsThePlayersClockToTheEnd)
{
    ASSERT_TRUE(Player().loadVideo(SourceURL()));
    // Checked right after loading: the asset's keys complete inside loadVideo(), so there is
    // nothing to wait for.
    EXPECT_EQ(m_Delegate.ready, 1);
    EXPECT_TRUE(Player().readyToPlay());
    EXPECT_EQ(Player().videoWidth(), 4.0);
    EXPECT_EQ(Player().durationSeconds(), 4.0f);
    // Cache counts are compared with this value, so a cache the fixture itself may hold does not
    // matter.
    const int32_t cachesBefore = CVGetLiveObjects().caches;
    ASSERT_TRUE(Player().playToTexture());
    EXPECT_TRUE(Player().isPlaying());
    EXPECT_EQ(CVGetLiveObjects().caches, cachesBefore + 1);
    EXPECT_EQ(Player().curFrameTexture(), 0u) << "no time has passed";

    // At 0.5 s frame 0 is skipped without upload: the first frame after the time shows.
    At(0.5);
    // Playback time is 0.5 s. The reader hands out the frame at 0 s, which is not later, then the
    // one at 1 s, which is; reading stops there and that frame is uploaded.
    const uint64_t first = Player().curFrameTexture();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(FrameOfTexture(first), 1);
    EXPECT_EQ(CVGetLiveObjects().textures, 1);
    At(0.7);
    // The frame already shown is stamped 1 s, still ahead of 0.7 s, so nothing is read and the
    // handle stays the same.
    EXPECT_EQ(Player().curFrameTexture(), first) << "no newer frame";
    At(2.2);
    const uint64_t later = Player().curFrameTexture();
    EXPECT_EQ(FrameOfTexture(later), 3);
    // Still one: frame 1's texture was released when frame 3's was made.
    EXPECT_EQ(CVGetLiveObjects().textures, 1);

    // A whole-second seek (timescale 1).
    Player().seekTo(2.5f);
    EXPECT_EQ(Player().lastFrameTimestamp().timescale, 1);
    // 2.5 s at one unit per second is rounded to 3.
    EXPECT_EQ(Player().lastFrameTimestamp().value, 3);

    At(5.0);
    // The seek left both timestamps at 3 s, that of the last frame. Playback is now past that, the
    // next read gives no sample, and the texture and its cache are dropped.
    EXPECT_EQ(Player().curFrameTexture(), 0u) << "the end";
    EXPECT_EQ(CVGetLiveObjects().caches, cachesBefore) << "the end releases the cache";
    EXPECT_EQ(CVGetLiveObjects().textures, 0);
    EXPECT_EQ(m_Delegate.finished, 1);
    EXPECT_FALSE(Player().isPlaying());
    EXPECT_EQ(m_Delegate.errors, 0);
}

TEST_F(PeripheryVideo, FailuresAndThingsDoneBeforeReadiness)
{
    // One source and what it should lead to: the results of loadVideo(), readyToPlay() and
    // playToTexture(), and a part of the printed text, where empty means that nothing may be
    // printed.
    struct Row
    {
        const char* what;
        const char* url;
        // Only a URL that makes no asset fails here. A missing or unreadable file still loads, and
        // its failure comes through the delegate and the printed line.
        bool loads;
        bool ready;
        bool toTexture;
        const char* printed;
    };
    ASSERT_TRUE(WriteRawVideoFile(Movie("silent"), RawVideoLayout{0, 0, 1, 3, true, {}}));
    std::ofstream(Movie("text")) << "not a movie";
    const std::string silent = URL("silent");
    const std::string text = URL("text");
    const Row rows[] = {
        {"a text that makes no asset", "no url", false, false, false, ""},
        {"a missing file: the tracks key fails", "file:///nonexistent/movie.krvv", true, false, false, "[prepareAsset]Error: "},
        {"another file's bytes", text.c_str(), true, false, false, "not a raw video file"},
        {"a remote movie", "http://127.0.0.1/movie.krvv", true, true, false, "[prepareReader]Error: non-file url. no video to texture.\n"},
        {"no video track", silent.c_str(), true, true, false, "[prepareReader]Error: no video track\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The old player goes before its delegate's counts are reset, so nothing it does while
        // unloading is counted for the new row.
        m_Player.reset();
        m_Delegate = RecordingDelegate();
        // Before a movie is ready these calls have to be harmless: pausing and resuming do
        // nothing, and the volume is refused.
        EXPECT_FALSE(Player().isPlaying());
        Player().pause();
        Player().resume();
        EXPECT_FALSE(Player().setAudioVolume(0.5f));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(Player().loadVideo(row.url), row.loads);
        EXPECT_EQ(Player().readyToPlay(), row.ready);
        EXPECT_EQ(Player().playToTexture(), row.toTexture);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (row.printed[0] == '\0')
            EXPECT_EQ(printed, "");
        else
            EXPECT_NE(printed.find(row.printed), std::string::npos) << printed;
        // One error at most, even where loading has failed and playToTexture() is tried
        // afterwards: without readiness play() returns false and reports nothing.
        EXPECT_EQ(m_Delegate.errors, row.printed[0] == '\0' ? 0 : 1);
        EXPECT_EQ(m_Delegate.ready, row.ready ? 1 : 0);
    }
    // The remote movie plays to a view.
    m_Player.reset();
    ASSERT_TRUE(Player().loadVideo("http://127.0.0.1/movie.krvv"));
    VideoPlayerView view;
    // Only the texture path needs a local file; the view path hands the player over and starts it.
    EXPECT_TRUE(Player().playToView(&view));
    EXPECT_EQ(view.player, Player().player());
    EXPECT_TRUE(Player().setAudioVolume(0.5f));
}

TEST_F(PeripheryVideo, ASecondAssetReplacesTheItemAndARouteChangeRestartsPlayback)
{
    ASSERT_TRUE(WriteRawVideoFile(Movie("two"), RawVideoLayout{2, 2, 1, 2, false, {0, 1}}));
    ASSERT_TRUE(Player().loadVideo(URL("four")));
    const std::shared_ptr<AVPlayer> player = Player().player();
    // The second load finds a player and gives it a new item, so a player handed out earlier stays
    // valid.
    ASSERT_TRUE(Player().loadVideo(URL("two")));
    EXPECT_EQ(Player().player(), player) << "the same player";
    EXPECT_EQ(player->GetCurrentItem()->GetAsset()->GetURL(), URL("two"));
    EXPECT_EQ(Player().videoWidth(), 2.0);

    ASSERT_TRUE(Player().playToTexture());
    Player().pause();
    EXPECT_FALSE(Player().isPlaying());
    AVAudioSession::PostRouteChange();
    EXPECT_TRUE(VideoPlayer::AudioRouteChanged());
    // The restart comes before the comparison of times, so it happens although the clock has not
    // moved.
    Player().curFrameTexture();
    EXPECT_TRUE(Player().isPlaying()) << "the texture path restarts the stopped player";
    EXPECT_TRUE(Player().setAudioVolume(0.25f));
    Player().unloadPlayer();
    EXPECT_FALSE(Player().readyToPlay());
    EXPECT_EQ(Player().curFrameTexture(), 0u);
}

TEST(PeripheryVideoScaling, AspectFillOnlyKeepsTheProportions)
{
    // Both are 16:9, so the ratio of the proportions is 1 and the size is unchanged. For 640 x 480
    // the ratio is 0.75, which turns 640 into 480.
    EXPECT_TRUE(VideoPlayer::CheckScalingModeAspectFill(1280.0, 720.0, 1920.0, 1080.0));
    EXPECT_FALSE(VideoPlayer::CheckScalingModeAspectFill(640.0, 480.0, 1920.0, 1080.0));
    // Only the start of the text counts; no such file has to exist.
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture("file:///movie.krvv"));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture("http://host/movie.krvv"));
}
} // namespace
