#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/UIKit/Application.h"

// The shell's video player over the media stand-in: loads a movie from a URL,
// tells its delegate when it is ready, plays into a view or reads its frames
// into textures through the texture cache, seeks, pauses, sets the audio
// volume and reports errors as "[%s]Error: %s\n" on standard output. Main
// thread; curFrameTexture on the thread that may use the GL context.

// The texture path's record, owned by its user.
struct CMVideoSampling
{
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    CVPixelBuffer* cvImageBuffer = nullptr;
};
void CreateVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The frame's pixel buffer (taken from the sample) as the current texture;
// its size in the outputs. The handle of the texture, or 0.
uint64_t VideoSamplingTextureFromSample(CMVideoSampling* sampling, CMSampleBuffer& sample, int32_t* width, int32_t* height);
uint64_t VideoSamplingCurrentTexture(const CMVideoSampling* sampling);

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // The error, or null for errors that carry only a text.
    virtual void onPlayerError(const NSErrorRecord* error) = 0;
};

// A view whose layer shows a player.
struct VideoPlayerView : UIView
{
    VideoPlayerView();
    ~VideoPlayerView() override { player = nullptr; }
    std::shared_ptr<AVPlayer> player;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();

    static bool CanPlayToTexture(const std::string& url);
    static bool CheckScalingModeAspectFill(double videoWidth, double videoHeight, double screenWidth, double screenHeight);

    bool loadVideo(const std::string& url);
    void prepareAsset(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys);
    bool readyToPlay() const { return _playerReady; }
    double videoWidth() const { return _videoWidth; }
    double videoHeight() const { return _videoHeight; }
    CMTime duration() const { return _duration; }
    float durationSeconds() const;

    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind() { seekToTimestamp(kCMTimeZero); }
    void seekTo(float seconds);
    void seekToTimestamp(const CMTime& time);
    uint64_t curFrameTexture();
    bool setAudioVolume(float volume);
    void unloadPlayer();

    void reportError(const NSErrorRecord& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);
    void playerItemDidReachEnd();
    void audioRouteChanged();
    // The observations: context 1 the item's "status", 2 the player's "currentItem".
    void observeValue(int32_t context, int64_t newValue);

    VideoPlayerDelegate* delegate = nullptr;
    const std::shared_ptr<AVPlayer>& player() const { return _player; }
    // The time of the last frame turned into a texture (tests).
    CMTime lastFrameTimestamp() const { return _lastFrameTimestamp; }

    // The process-wide audio-route-changed flag (tests clear it).
    static bool AudioRouteChanged();
    static void ClearAudioRouteChangedForTests();

private:
    enum class Preparation
    {
        View,
        Reader,
        None,
    };
    bool play(Preparation preparation, VideoPlayerView* view);
    bool prepareReader();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();

    std::shared_ptr<AVPlayerItem> _playerItem;
    std::shared_ptr<AVPlayer> _player;
    std::unique_ptr<AVAssetReader> _reader;
    std::unique_ptr<AVAssetReaderTrackOutput> _videoOut;
    std::unique_ptr<CMSampleBuffer> _cmSampleBuffer;
    CMVideoSampling _videoSampling;
    CMTime _duration = kCMTimeZero;
    CMTime _curTime = kCMTimeZero;
    CMTime _curFrameTimestamp = kCMTimeZero;
    CMTime _lastFrameTimestamp = kCMTimeZero;
    double _videoWidth = 0.0;
    double _videoHeight = 0.0;
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;
    int32_t _routeObserver = 0;
};
