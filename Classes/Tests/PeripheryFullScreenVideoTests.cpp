// Full-screen movies over the game: the movie-player path and the AVKit path
// pause the player and resume it when they finish; a tap on the cancel view,
// a source type of 0, an error, a dismissal end them; a route change plays
// the movie again; finishing twice is harmless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Classes/Korva/EngineGlue.h"
#include "Classes/Tests/Common/AppFoldersEnvironment.h"
#include "Classes/Tests/Common/PeripheryShellFixture.h"
#include "Classes/Video/FullScreenVideoPlayback.h"
#include "Platform/AVFoundation/AVKit.h"
#include "Platform/Foundation/Bundle.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/RawVideoWriter.h"

namespace
{
const ::testing::Environment* const s_FullScreenEnvironment = KORVA_TEST_ENVIRONMENT(new AppFoldersEnvironment("korva-fullscreen-tests"));

class PeripheryFullScreen : public PeripheryShellFixture
{
protected:
    void SetUp() override
    {
        PeripheryShellFixture::SetUp();
        Launch(5);
        NSRunLoop::Main().SetClock(&m_Clock);
        m_Folder = std::filesystem::temp_directory_path().string() + "/korva-fullscreen-" + std::to_string(getpid());
        std::filesystem::create_directories(m_Folder);
        // 1280 x 720 would fill a 1920 x 1080 screen; 8 x 6 keeps it small.
        ASSERT_TRUE(WriteRawVideoFile(m_Folder + "/movie.krvv", RawVideoLayout{8, 6, 1, 2, true, {0, 1}}));
        m_URL = "file://" + m_Folder + "/movie.krvv";
        AVKitVideoPlayback::ResetForTests();
    }
    void TearDown() override
    {
        NSBundle::RemoveBundle(kAVKitFrameworkPath);
        AVKitVideoPlayback::ResetForTests();
        NSRunLoop::Main().Reset();
        NSRunLoop::Main().SetClock(nullptr);
        std::filesystem::remove_all(m_Folder);
        StorePlayerPause(0);
        PeripheryShellFixture::TearDown();
    }
    void Turn() { NSRunLoop::Main().RunOneTurn(); }

    SteppedRunLoopClock m_Clock{0.02};
    std::string m_Folder;
    std::string m_URL;
};

TEST_F(PeripheryFullScreen, TheMoviePlayerPausesTheGameAndATapEndsIt)
{
    EXPECT_FALSE(KorvaGetPaused());
    MPVideoPlayback playback(m_URL, 0, 0, MPMovieScalingModeAspectFit, true);
    EXPECT_TRUE(KorvaGetPaused());
    EXPECT_EQ(playback.moviePlayer(), nullptr) << "the movie starts on the next turn";
    Turn();
    ASSERT_NE(playback.moviePlayer(), nullptr);
    EXPECT_TRUE(playback.moviePlayer()->playing);
    ASSERT_NE(playback.cancelOnTouchView(), nullptr);
    EXPECT_EQ(playback.cancelOnTouchView()->superview, m_Controller->rootView());
    EXPECT_EQ(playback.moviePlayer()->view()->superview, playback.cancelOnTouchView());
    // The availability posts: a file with video and sound, nothing ends.
    Turn();
    EXPECT_EQ(MPVideoPlayback::Current(), &playback);
    // A route change stops playback on the device; the movie plays again.
    playback.moviePlayer()->Pause();
    AVAudioSession::PostRouteChange();
    EXPECT_TRUE(playback.moviePlayer()->playing);

    playback.cancelOnTouchView()->touchesEnded();
    EXPECT_EQ(MPVideoPlayback::Current(), nullptr);
    EXPECT_EQ(playback.moviePlayer(), nullptr);
    EXPECT_FALSE(KorvaGetPaused());
    EXPECT_TRUE(m_Controller->rootView()->subviews.empty());
    playback.finish();
    EXPECT_FALSE(KorvaGetPaused());
}

TEST_F(PeripheryFullScreen, AMovieOfNoSourceFinishesAtOnceAndTheEndResumes)
{
    {
        MPVideoPlayback missing("file:///nonexistent/movie.krvv", 0, 0, MPMovieScalingModeAspectFit, false);
        Turn();
        Turn();
        EXPECT_EQ(missing.moviePlayer(), nullptr) << "source type 0 finishes";
        EXPECT_FALSE(KorvaGetPaused());
    }
    MPVideoPlayback playback(m_URL, 0, 0, MPMovieScalingModeAspectFit, false);
    Turn();
    Turn();
    ASSERT_NE(playback.moviePlayer(), nullptr);
    playback.moviePlayer()->PlayToEnd();
    EXPECT_EQ(playback.moviePlayer(), nullptr);
    EXPECT_FALSE(KorvaGetPaused());
    // Finishing a movie that never started still resumes a paused player.
    MPVideoPlayback never(m_URL, 0, 0, MPMovieScalingModeAspectFit, false);
    EXPECT_TRUE(KorvaGetPaused());
    never.finish();
    EXPECT_FALSE(KorvaGetPaused());
}

TEST_F(PeripheryFullScreen, TheAVKitPathNeedsItsClassAndPresentsOverTheGame)
{
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported()) << "no AVKit bundle";
    AVKitVideoPlayback::ResetForTests();
    NSBundle& bundle = NSBundle::RegisterBundle(kAVKitFrameworkPath);
    bundle.AddClass("AVPlayerViewController", &AVPlayerViewController::Class());
    ASSERT_TRUE(AVKitVideoPlayback::IsSupported());

    AVKitVideoPlayback playback(m_URL, 0, true, AVLayerVideoGravityResizeAspect, true);
    EXPECT_TRUE(KorvaGetPaused());
    Turn();
    AVPlayerViewController* shown = playback.videoViewController();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(m_Controller->topMostController(), shown) << "presented over the root";
    EXPECT_EQ(shown->player, playback.videoPlayer()->player());
    EXPECT_TRUE(playback.videoPlayer()->isPlaying());
    // Its orientations are the root controller's, through its slot.
    EXPECT_EQ(shown->supportedInterfaceOrientations(), m_Controller->rootViewController()->supportedInterfaceOrientations());

    playback.cancelOnTouchView()->touchesEnded();
    EXPECT_EQ(playback.videoViewController(), nullptr);
    EXPECT_EQ(m_Controller->topMostController(), m_Controller->rootViewController());
    EXPECT_FALSE(KorvaGetPaused());
    playback.finish();

    // The movie's end and a dismissal end it too.
    AVKitVideoPlayback ending(m_URL, 0, false, AVLayerVideoGravityResizeAspect, false);
    Turn();
    ASSERT_NE(ending.videoViewController(), nullptr);
    m_Clock.WaitUntil(m_Clock.Now() + 3.0);
    ending.videoPlayer()->player()->CurrentTime();
    EXPECT_EQ(ending.videoViewController(), nullptr);
    EXPECT_FALSE(KorvaGetPaused());
    AVKitVideoPlayback dismissed(m_URL, 0, false, AVLayerVideoGravityResizeAspect, false);
    Turn();
    ASSERT_NE(dismissed.videoViewController(), nullptr);
    dismissed.videoViewController()->DismissViewController();
    EXPECT_EQ(dismissed.videoViewController(), nullptr);
    EXPECT_FALSE(KorvaGetPaused());
}
} // namespace
