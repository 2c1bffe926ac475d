/*
 * Loads a movie asset for a player controller and reports progress through notifications on the
 * default center. PrepareToPlay fills the public movie fields first and queues the posts for
 * later, so observers find the fields set. The system-side calls post at once. Queued posts and
 * the controller share only m_Alive, which tells a post whether its controller still exists.
 */
#include "Platform/MediaPlayer/MediaPlayer.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const MPMovieSourceTypeAvailableNotification = "MPMovieSourceTypeAvailableNotification";
const char* const MPMovieMediaTypesAvailableNotification = "MPMovieMediaTypesAvailableNotification";
const char* const MPMovieNaturalSizeAvailableNotification = "MPMovieNaturalSizeAvailableNotification";

MPMoviePlayerController::MPMoviePlayerController(const std::string& contentURL)
    : ObjCObject(&ObjCRegisterClass("MPMoviePlayerController", "NSObject")), m_Asset(AVURLAsset::Create(contentURL))
{
    m_View.AddSubview(&m_BackgroundView);
}

// Queued posts hold their own reference to this flag, so they can read it after the controller is
// gone.
MPMoviePlayerController::~MPMoviePlayerController()
{
    *m_Alive = false;
}

void MPMoviePlayerController::PrepareToPlay()
{
    bool loaded = false;
    if (m_Asset != nullptr)
    {
        m_Asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable"}, nullptr);
        NSErrorRecord error;
        loaded = m_Asset->StatusOfValueForKey("tracks", error) == 2;
    }
    // Status 2 means loaded; with anything else the type, media types and size all fall back to
    // zero.
    movieSourceType = !loaded ? 0 : m_Asset->IsFileURL() ? 1 : 2;
    // A movie with both picture and sound gives 1 | 2 = 3.
    movieMediaTypes = loaded ? (m_Asset->HasVideoTrack() ? 1 : 0) | (m_Asset->HasAudioTrack() ? 2 : 0) : 0;
    naturalWidth = loaded ? m_Asset->NaturalWidth() : 0.0;
    naturalHeight = loaded ? m_Asset->NaturalHeight() : 0.0;
    std::shared_ptr<bool> alive = m_Alive;
    NSRunLoop::Main().EnqueueMainQueue(
        [this, alive]
        {
            NSNotificationCenter& center = NSNotificationCenter::Default();
            for (const char* name :
                 {MPMovieSourceTypeAvailableNotification, MPMovieMediaTypesAvailableNotification, MPMovieNaturalSizeAvailableNotification})
            {
                // An observer may end the controller.
                if (!*alive)
                    return;
                center.Post(name, this);
            }
        });
}

void MPMoviePlayerController::PlayToEnd()
{
    // Cleared before the post, so an observer that reads playing sees false.
    playing = false;
    NSNotificationCenter::Default().Post(MPMoviePlayerPlaybackDidFinishNotification, this);
}

void MPMoviePlayerController::ExitFullscreen()
{
    NSNotificationCenter::Default().Post(MPMoviePlayerDidExitFullscreenNotification, this);
}
