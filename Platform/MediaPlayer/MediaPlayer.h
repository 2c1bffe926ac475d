#pragma once

#include <memory>
#include <string>

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/UIKit/Application.h"

// Stand-in for the platform's movie-player controller over the media
// stand-in's assets: prepareToPlay loads the movie and, on the next run-loop
// turn, posts what became known (source type, media types, natural size) on
// the default notification center with the controller as object. The system
// side (PlayToEnd, ExitFullscreen) posts the end. Main thread.

extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;
extern const char* const MPMovieSourceTypeAvailableNotification;
extern const char* const MPMovieMediaTypesAvailableNotification;
extern const char* const MPMovieNaturalSizeAvailableNotification;

// 0 unknown (the movie could not be loaded), 1 file, 2 streaming.
constexpr int64_t MPMovieSourceTypeUnknown = 0;
// Media type bits: 1 video, 2 audio.
constexpr int64_t MPMovieMediaTypeMaskNone = 0;
// Scaling: 0 none, 1 aspect fit, 2 aspect fill, 3 fill.
constexpr int64_t MPMovieScalingModeAspectFit = 1;
constexpr int64_t MPMovieScalingModeAspectFill = 2;

class MPMoviePlayerController : public ObjCObject
{
public:
    explicit MPMoviePlayerController(const std::string& contentURL);
    ~MPMoviePlayerController() override;

    void PrepareToPlay();
    void Play() { playing = true; }
    void Pause() { playing = false; }
    void Stop()
    {
        playing = false;
        stopped = true;
    }
    // The system's side: the movie played through; the person left full screen.
    void PlayToEnd();
    void ExitFullscreen();

    UIView* view() { return &m_View; }
    UIView* backgroundView() { return &m_BackgroundView; }
    uint32_t backgroundColor = 0;
    int64_t controlStyle = 0;
    int64_t scalingMode = MPMovieScalingModeAspectFit;
    int64_t movieSourceType = MPMovieSourceTypeUnknown;
    int64_t movieMediaTypes = MPMovieMediaTypeMaskNone;
    double naturalWidth = 0.0;
    double naturalHeight = 0.0;
    bool playing = false;
    bool stopped = false;

private:
    std::shared_ptr<AVURLAsset> m_Asset;
    UIView m_View;
    UIView m_BackgroundView;
    // Whether this controller still lives when its queued posts run.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};
