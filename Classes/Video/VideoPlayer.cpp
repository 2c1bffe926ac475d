/*
 * Loads a movie, plays it in a view, in another owner's controller or into an OpenGL ES texture,
 * and reports readiness, the end and errors to a delegate. loadVideo() leads to prepareAsset(),
 * which builds the item and player; observeValue() collects their state and declares the movie
 * ready once both have reported. The play calls share play(), which refuses to run before that.
 * For textures, prepareReader() opens an asset reader beside the player, and curFrameTexture(),
 * called once per drawn frame, moves the reader up to the player's clock and uploads the newest
 * frame. unloadPlayer() undoes all of it and leaves the object ready for another load.
 */
#include "Classes/Video/VideoPlayer.h"

#include <cmath>
#include <cstdio>

#include <GLES3/gl3.h>

#include "Classes/Korva/CVTextureCache.h"
#include "Platform/CoreVideo/CoreVideo.h"

namespace
{
// Shared by all players in the process: the observer of any of them sets it, and curFrameTexture()
// of each reads it.
bool s_AudioRouteChanged = false;
} // namespace

// Overwrites the struct without releasing what it held, so a sampling in use must go through
// ReleaseVideoSampling() first, as prepareReader() does.
void CreateVideoSampling(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling{};
    sampling->cvTextureCache = CreateCVTextureCache();
}

// The texture goes before the cache it was made from. Each pointer is nulled after its release, so
// a second call, or one on an empty sampling, does nothing.
void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer != nullptr)
    {
        CVPixelBufferRelease(sampling->cvImageBuffer);
        sampling->cvImageBuffer = nullptr;
    }
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
    }
    if (sampling->cvTextureCache != nullptr)
    {
        ReleaseCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCache = nullptr;
    }
}

uint64_t VideoSamplingTextureFromSample(CMVideoSampling* sampling, CMSampleBuffer& sample, int32_t* width, int32_t* height)
{
    // The buffer is kept until the next frame because the texture made from it may share its
    // memory; it is given back only when its successor arrives.
    if (sampling->cvImageBuffer != nullptr)
        CVPixelBufferRelease(sampling->cvImageBuffer);
    // The stand-in's buffers are not counted: the sampling takes the sample's
    // buffer over (no pixel copy), and the sample is released next anyway.
    sampling->cvImageBuffer = sample.imageBuffer;
    // Leaves the sampling as the only owner, so that the buffer is not released a second time with
    // the sample.
    sample.imageBuffer = nullptr;
    const int32_t w = sampling->cvImageBuffer != nullptr ? sampling->cvImageBuffer->width : 0;
    const int32_t h = sampling->cvImageBuffer != nullptr ? sampling->cvImageBuffer->height : 0;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCVTexture(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        // Flushing lets the cache recycle textures no longer in use, so the old one must be
        // released before it.
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    // The old texture is already gone here, so 0 means there is nothing to draw, not that the last
    // frame is still valid. Width and height have been written all the same.
    if (sampling->cvTextureCache == nullptr || sampling->cvImageBuffer == nullptr)
        return 0;
    sampling->cvTextureCacheTexture = CreateTextureFromCVTextureCache(sampling->cvTextureCache, sampling->cvImageBuffer, w, h);
    const uint64_t handle = sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
    // The cache exists only over OpenGL ES here (no Metal cache is made).
    if (handle != 0)
    {
        GLint previous = 0;
        // The caller's binding is remembered and put back below, so rendering code that relies on
        // its bound 2D texture is not disturbed.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(handle));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Needed, not just nicer: the default minifying filter expects mipmaps, and without them
        // the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    return handle;
}

uint64_t VideoSamplingCurrentTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
}

VideoPlayerView::VideoPlayerView()
{
    isa = &ObjCRegisterClass("VideoPlayerView", "UIView");
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer()
{
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    return url.rfind("file://", 0) == 0;
}

bool VideoPlayer::CheckScalingModeAspectFill(double videoWidth, double videoHeight, double screenWidth, double screenHeight)
{
    // The movie's proportions divided by the screen's: 1 when they agree. A 640 x 480 movie on
    // 1920 x 1080 gives 1.333 / 1.778 = 0.75, and 640 x 0.75 = 480 is not 640, so the answer is
    // false. A movie or screen of 0 x 0 makes this NaN, which equals nothing and gives false too.
    const double r = (videoWidth / videoHeight) / (screenWidth / screenHeight);
    // The conversion to float drops the last-digit error of the divisions, which ceil would
    // otherwise lift to the next whole number. Rounding up also forgives a slightly smaller ratio:
    // 0.9995 turns 1280 x 720 into 1279.36 x 719.64, and both come back to the original size.
    return videoWidth == std::ceil(static_cast<float>(videoWidth * r)) && videoHeight == std::ceil(static_cast<float>(videoHeight * r));
}

bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(url);
    // The one failure told by the return value. What goes wrong later reaches the delegate's
    // onPlayerError() while this function still returns true.
    if (asset == nullptr)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    // The stand-in completes at once, on the caller's (main) thread.
    asset->LoadValuesAsynchronouslyForKeys(keys, [this, asset, keys] { prepareAsset(asset, keys); });
    return true;
}

void VideoPlayer::prepareAsset(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        NSErrorRecord error;
        // 3 is the failed state. The first failed key ends the preparation before the current item
        // is touched.
        if (asset->StatusOfValueForKey(key, error) == 3)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    if (_playerItem != nullptr)
    {
        // The observers' blocks capture this object, and others may keep the old item alive, so
        // they are taken off before the pointer is dropped.
        _playerItem->RemoveStatusObserver();
        _playerItem->RemoveDidPlayToEndObserver();
        _playerItem = nullptr;
    }
    _playerItem = std::make_shared<AVPlayerItem>(asset);
    // Attached before the player gets the item, so a status change caused by that is not missed.
    _playerItem->ObserveStatus([this](int32_t status) { observeValue(1, status); });
    _playerItem->ObserveDidPlayToEnd([this] { playerItemDidReachEnd(); });
    // The player, the audio session and the route observer are set up once and kept for later
    // movies; only the item changes.
    if (_player == nullptr)
    {
        _player = std::make_shared<AVPlayer>(_playerItem);
        _player->ObserveCurrentItem([this](bool present) { observeValue(2, present ? 1 : 0); });
        _player->allowsExternalPlayback = false;
        AVAudioSession::SetActive(true);
        _routeObserver = AVAudioSession::AddRouteChangeObserver([this] { audioRouteChanged(); });
    }
    // A player made just above already has the item and is only wound to the start. An older one
    // still holds the previous item and gets the new one.
    if (_player->GetCurrentItem() != _playerItem)
        _player->ReplaceCurrentItem(_playerItem);
    else
        _player->SeekToTime(kCMTimeZero);
}

float VideoPlayer::durationSeconds() const
{
    // An invalid time has no usable number of seconds, so 0 is returned for it.
    return (_duration.flags & kCMTimeFlags_Valid) != 0 ? static_cast<float>(CMTimeGetSeconds(_duration)) : 0.0f;
}

void VideoPlayer::observeValue(int32_t context, int64_t newValue)
{
    // Context 2 is the player's current item, context 1 the item's status. Each sets its own flag,
    // and the one that completes the pair sets _playerReady and tells the delegate, so their order
    // does not matter. The flags last until unloadPlayer(), so an item loaded later can report
    // readiness again.
    if (context == 2)
    {
        if (newValue == 0)
            return;
        _itemReady = true;
        if (_assetReady)
        {
            _playerReady = true;
            if (delegate != nullptr)
                delegate->onPlayerReady();
        }
        return;
    }
    if (context != 1)
        return;
    if (newValue == 1)
    {
        const std::shared_ptr<AVURLAsset>& asset = _playerItem != nullptr ? _playerItem->GetAsset() : nullptr;
        // A sound-only movie leaves the size as it was.
        if (asset != nullptr && asset->HasVideoTrack())
        {
            _videoWidth = asset->NaturalWidth();
            _videoHeight = asset->NaturalHeight();
        }
        _duration = _playerItem != nullptr ? _playerItem->GetDuration() : kCMTimeZero;
        _assetReady = true;
        if (_itemReady)
        {
            _playerReady = true;
            if (delegate != nullptr)
                delegate->onPlayerReady();
        }
    }
    else if (newValue == 2 && _playerItem != nullptr)
        reportError(_playerItem->GetError(), "prepareAsset");
}

bool VideoPlayer::play(Preparation preparation, VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    if (preparation == Preparation::View && view != nullptr)
        view->player = _player;
    // The reader is prepared before playback starts, so a failure returns false with the player
    // untouched.
    if (preparation == Preparation::Reader && !prepareReader())
        return false;
    // A new run starts with no frame shown; timestamps left from an earlier run would make
    // curFrameTexture() take early frames for old ones.
    _lastFrameTimestamp = kCMTimeZero;
    _curFrameTimestamp = kCMTimeZero;
    _player->Play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return play(Preparation::View, view);
}

bool VideoPlayer::playToTexture()
{
    return play(Preparation::Reader, nullptr);
}

bool VideoPlayer::playVideoPlayer()
{
    return play(Preparation::None, nullptr);
}

bool VideoPlayer::isPlaying() const
{
    return _playerReady && _player != nullptr && _player->GetRate() != 0.0f;
}

void VideoPlayer::pause()
{
    // _playerReady is enough to use _player here, because unloadPlayer() clears the two together.
    if (_playerReady && _player->GetRate() != 0.0f)
        _player->Pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player->GetRate() == 0.0f)
        _player->Play();
}

void VideoPlayer::seekTo(float seconds)
{
    // The timescale of 1 keeps whole seconds only: 2.5 becomes 3.
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(const CMTime& time)
{
    if (_player != nullptr)
        _player->SeekToTime(time);
    // Both move to the target, so the next frame uploaded is one stamped later than it.
    _lastFrameTimestamp = time;
    _curFrameTimestamp = time;
}

bool VideoPlayer::prepareReader()
{
    if (!_playerReady)
        return false;
    // A reader runs once from start to end, so playing again needs a new one and the old one is
    // cancelled first.
    cleanupAssetReader();
    const std::shared_ptr<AVURLAsset> asset = _playerItem->GetAsset();
    if (!asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    NSErrorRecord error;
    _reader = AVAssetReader::Create(asset, error);
    if (_reader == nullptr)
    {
        reportError(error, "prepareReader");
        return false;
    }
    // The range has to be set before reading starts; afterwards the reader no longer accepts it.
    _reader->SetTimeRange(kCMTimeZero, _duration);
    // An asset without a video track has no track to read.
    if (!asset->HasVideoTrack())
    {
        reportErrorWithString("no video track", "prepareReader");
        cleanupAssetReader();
        return false;
    }
    _videoOut = std::make_unique<AVAssetReaderTrackOutput>(asset, kCVPixelFormatType_32BGRA);
    // The frames are only read, so the reader may hand out its own buffers and spare a copy per
    // frame.
    _videoOut->alwaysCopiesSampleData = false;
    if (!_reader->CanAddOutput(*_videoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        cleanupAssetReader();
        return false;
    }
    // The reader gets a plain pointer while _videoOut keeps ownership, so the output must live as
    // long as the reader.
    _reader->AddOutput(_videoOut.get());
    if (!_reader->StartReading())
    {
        reportError(_reader->GetError(), "prepareReader");
        cleanupAssetReader();
        return false;
    }
    // The old sampling is released first because the next call overwrites its pointers.
    cleanupCVTextureCache();
    CreateVideoSampling(&_videoSampling);
    return true;
}

uint64_t VideoPlayer::curFrameTexture()
{
    if (_reader == nullptr)
        return 0;
    // Taken before anything changes: this is the answer whenever there is no newer frame.
    const uint64_t result = VideoSamplingCurrentTexture(&_videoSampling);
    const CMTime now = _player != nullptr ? _player->CurrentTime() : kCMTimeZero;
    // A route change (headphones out) stops the player; the texture path restarts it.
    if (s_AudioRouteChanged && _player != nullptr && _player->GetRate() == 0.0f)
        _player->SetRate(1.0f);
    // Further calls at the same playback time cost no read or upload. A reader that is no longer
    // reading keeps its last texture on show.
    if (CMTimeCompare(now, _curTime) == 0 || _reader->GetStatus() != 1)
        return result;
    _curTime = now;
    while (_reader->GetStatus() == 1)
    {
        // Reads until a frame lies ahead of the clock and uploads only that one. With frames at 2
        // s and 3 s next and the clock at 2.2 s, the first is read and passed over, the second is
        // shown.
        if (CMTimeCompare(_curFrameTimestamp, _curTime) > 0)
            break;
        _cmSampleBuffer = _videoOut->CopyNextSampleBuffer();
        // No more samples: the texture and its cache are given up, and 0 tells the caller to stop
        // drawing the movie.
        if (_cmSampleBuffer == nullptr)
        {
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = _cmSampleBuffer->presentationTime;
    }
    // Nothing newer was read, as when the waiting frame is still ahead of the clock. The null test
    // covers the time before any sample has been read.
    if (CMTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) >= 0 || _cmSampleBuffer == nullptr)
        return result;
    _lastFrameTimestamp = _curFrameTimestamp;
    int32_t width = 0;
    int32_t height = 0;
    // This releases the previous texture, so from here on the new handle must be returned and not
    // result.
    const uint64_t texture = VideoSamplingTextureFromSample(&_videoSampling, *_cmSampleBuffer, &width, &height);
    _videoWidth = width;
    _videoHeight = height;
    return texture;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady)
        return false;
    // A movie without sound is no failure: the volume has nothing to act on and the call still
    // returns true.
    if (_playerItem->GetAsset()->HasAudioTrack())
        _playerItem->SetAudioMixVolume(volume);
    return true;
}

void VideoPlayer::unloadPlayer()
{
    // Texture and cache go first, then the reader, then the player. The steps accept missing
    // objects, so this can run before any load or twice in a row; the delegate is kept.
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoWidth = 0.0;
    _videoHeight = 0.0;
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = kCMTimeZero;
    _playerReady = _assetReady = _itemReady = false;
}

void VideoPlayer::cleanupCVTextureCache()
{
    _cmSampleBuffer.reset();
    ReleaseVideoSampling(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (_reader != nullptr)
        _reader->CancelReading();
    // Released before _videoOut, to which it holds a plain pointer.
    _reader.reset();
    _videoOut.reset();
}

void VideoPlayer::cleanupPlayer()
{
    if (_player != nullptr)
    {
        // The route observer's block captures this object, so it must be gone before the player
        // object is.
        AVAudioSession::RemoveRouteChangeObserver(_routeObserver);
        _routeObserver = 0;
        if (_player->GetCurrentItem() != nullptr)
            _player->GetCurrentItem()->RemoveStatusObserver();
        _player->RemoveCurrentItemObserver();
        // player() hands out shared ownership, so a view may keep the player alive; without the
        // pause it would go on playing there.
        _player->Pause();
        _player = nullptr;
    }
    if (_playerItem != nullptr)
    {
        _playerItem->RemoveDidPlayToEndObserver();
        _playerItem = nullptr;
    }
}

void VideoPlayer::reportError(const NSErrorRecord& error, const char* category)
{
    std::printf("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        std::printf("%s\n", error.localizedFailureReason.c_str());
    // Flushed so the line is out before the delegate acts on the error.
    std::fflush(stdout);
    if (delegate != nullptr)
        delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    std::fflush(stdout);
    // There is no record for these failures, so delegates must accept null.
    if (delegate != nullptr)
        delegate->onPlayerError(nullptr);
}

void VideoPlayer::playerItemDidReachEnd()
{
    // Only passes the news on. The player stays loaded until its owner unloads it, and the texture
    // path frees its cache when the reader runs out.
    if (delegate != nullptr)
        delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::audioRouteChanged()
{
    // Only noted here. curFrameTexture() acts on it, so a movie playing without a reader is not
    // restarted by this class.
    s_AudioRouteChanged = true;
}

bool VideoPlayer::AudioRouteChanged()
{
    return s_AudioRouteChanged;
}

void VideoPlayer::ClearAudioRouteChangedForTests()
{
    s_AudioRouteChanged = false;
}
