#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Classes/Video/VideoPlayer.h"
#include "Platform/AVFoundation/AVKit.h"
#include "Platform/MediaPlayer/MediaPlayer.h"

// Full-screen movies over the game: with the movie-player controller
// (MPVideoPlayback) or, where AVKit is present, an AVPlayerViewController
// driven by a VideoPlayer (AVKitVideoPlayback). Either pauses the player
// while the movie plays and resumes it when the movie finishes; an optional
// transparent view ends the movie on a tap. No engine entry creates them.
// Main thread.

// A clear view over the root view that calls its block when a touch ends.
struct CancelOnTouchView : UIView
{
    explicit CancelOnTouchView(std::function<void()> onTouch);
    void touchesEnded();
    // The game view's layout: it and its subviews take the root view's bounds.
    void onKorvaUpdateViewLayout();

    std::function<void()> onTouch;
};

// Observes the controllers' notifications for each of the eight selectors
// ("viewWillLayoutSubviews:" ... "interfaceDidChangeOrientation:") the object
// answers; Remove forgets all eight.
void AddViewControllerListener(ObjCObject* listener);
void RemoveViewControllerListener(ObjCObject* listener);

class MPVideoPlayback : public ObjCObject
{
public:
    // Pauses the player and starts the movie on the next run-loop turn.
    MPVideoPlayback(const std::string& url, uint32_t bgColor, int64_t controlMode, int64_t scalingMode, bool cancelOnTouch);
    ~MPVideoPlayback() override;
    // The playback shown, or null.
    static MPVideoPlayback* Current();

    void actuallyStartTheMovie();
    void moviePlayBackDidFinish();
    void moviePlayBackSourceTypeAvailable();
    void moviePlayBackMediaTypesAvailable();
    void moviePlayBackNaturalSizeAvailable();
    void audioRouteChanged();
    void viewDidLayoutSubviews();
    // Tears everything down once and resumes a paused player.
    void finish();

    MPMoviePlayerController* moviePlayer() const { return m_MoviePlayer.get(); }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView.get(); }
    int64_t scalingMode() const { return m_ScalingMode; }

private:
    std::recursive_mutex m_Lock;
    std::string m_URL;
    std::unique_ptr<MPMoviePlayerController> m_MoviePlayer;
    std::unique_ptr<CancelOnTouchView> m_CancelOnTouchView;
    uint32_t m_BgColor;
    int64_t m_ControlMode;
    int64_t m_ScalingMode;
    bool m_CancelOnTouch;
    int32_t m_RouteObserver = 0;
};

class AVKitVideoPlayback : public VideoPlayerDelegate, public UIViewControllerTransitioningDelegate
{
public:
    // Whether the AVKit bundle gives the class AVPlayerViewController; looked
    // up once (ResetForTests looks again).
    static bool IsSupported();
    static void ResetForTests();

    AVKitVideoPlayback(const std::string& url, uint32_t bgColor, bool showControls, const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;
    static AVKitVideoPlayback* Current();

    void actuallyStartTheMovie();
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override { finish(); }
    void onPlayerError(const NSErrorRecord*) override { finish(); }
    // A tap gesture's state (3 ended).
    void handleTap(int64_t state);
    void animationControllerForDismissedController(UIViewController* dismissed) override;
    void finish();

    AVPlayerViewController* videoViewController() const { return m_VideoViewController.get(); }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer.get(); }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView.get(); }

private:
    std::recursive_mutex m_Lock;
    std::string m_URL;
    std::unique_ptr<AVPlayerViewController> m_VideoViewController;
    std::unique_ptr<VideoPlayer> m_VideoPlayer;
    std::unique_ptr<CancelOnTouchView> m_CancelOnTouchView;
    uint32_t m_BgColor;
    std::string m_VideoGravity;
    bool m_ShowControls;
    bool m_CancelOnTouch;
    bool m_Finishing = false;
};
