#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AVFoundation/RawVideo.h"

struct CVPixelBuffer;

// Stand-in for the platform's media frameworks as the video player uses them:
// assets over our raw container (file URLs; any other URL makes an asset of
// no tracks), items, a player whose clock is the shell's main run-loop clock
// at the player's rate, and a reader whose track output hands out BGRA
// pixel buffers frame by frame. Observations are callbacks; each is told the
// current value at once when added ("initial"), then every change. Main
// thread.

// The platform's rational time.
struct CMTime
{
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};
constexpr uint32_t kCMTimeFlags_Valid = 1;
constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid, 0};
CMTime CMTimeMake(int64_t value, int32_t timescale);
// The seconds rounded to the nearest value of the timescale.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale);
double CMTimeGetSeconds(const CMTime& time);
// -1, 0 or 1, by value over timescale (invalid times compare as zero).
int32_t CMTimeCompare(const CMTime& a, const CMTime& b);

// The error a media call fails with (the platform's NSError: its localized
// texts; the Metal stand-in has an NSError class of its own).
struct NSErrorRecord
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

// A decoded frame: its BGRA pixel buffer (owned, released with the sample)
// and its presentation time.
struct CMSampleBuffer
{
    ~CMSampleBuffer();
    CVPixelBuffer* imageBuffer = nullptr;
    CMTime presentationTime;
};

class AVURLAsset
{
public:
    // Null for a text that is no URL (no scheme).
    static std::shared_ptr<AVURLAsset> Create(const std::string& url);
    const std::string& GetURL() const { return m_URL; }
    bool IsFileURL() const { return m_IsFile; }
    // Loads the keys "tracks" and "playable" (a file URL reads its file) and
    // then calls the completion.
    void LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, const std::function<void()>& completion);
    // 0 unknown, 2 loaded, 3 failed (with the error).
    int32_t StatusOfValueForKey(const std::string& key, NSErrorRecord& error) const;
    bool IsPlayable() const { return m_Loaded; }
    bool HasVideoTrack() const { return m_Loaded && m_File.header.frameCount > 0; }
    bool HasAudioTrack() const { return m_Loaded && m_File.header.HasAudioTrack(); }
    // The first video track's natural size (0 by 0 without one).
    double NaturalWidth() const { return HasVideoTrack() ? m_File.header.width : 0.0; }
    double NaturalHeight() const { return HasVideoTrack() ? m_File.header.height : 0.0; }
    CMTime Duration() const;
    const RawVideo::File& GetFile() const { return m_File; }

private:
    std::string m_URL;
    bool m_IsFile = false;
    bool m_Loaded = false;
    bool m_Failed = false;
    NSErrorRecord m_Error;
    RawVideo::File m_File;
};

class AVPlayer;

class AVPlayerItem
{
public:
    explicit AVPlayerItem(std::shared_ptr<AVURLAsset> asset) : m_Asset(std::move(asset)) {}
    const std::shared_ptr<AVURLAsset>& GetAsset() const { return m_Asset; }
    // 0 unknown, 1 ready to play (once a player has it), 2 failed.
    int32_t GetStatus() const { return m_Status; }
    const NSErrorRecord& GetError() const { return m_Error; }
    CMTime GetDuration() const { return m_Asset != nullptr ? m_Asset->Duration() : kCMTimeZero; }
    // Each audio track's volume from time zero (the item's audio mix).
    void SetAudioMixVolume(float volume) { m_AudioVolume = volume; }
    float GetAudioMixVolume() const { return m_AudioVolume; }

    // The "status" observation and the did-play-to-end notification.
    void ObserveStatus(std::function<void(int32_t)> observer);
    void RemoveStatusObserver() { m_StatusObserver = nullptr; }
    void ObserveDidPlayToEnd(std::function<void()> observer) { m_EndObserver = std::move(observer); }
    void RemoveDidPlayToEndObserver() { m_EndObserver = nullptr; }

private:
    friend class AVPlayer;
    // A player took the item: it becomes ready (or fails when its asset is unplayable).
    void Attach();
    void ReachEnd();
    std::shared_ptr<AVURLAsset> m_Asset;
    int32_t m_Status = 0;
    NSErrorRecord m_Error;
    float m_AudioVolume = 1.0f;
    bool m_Ended = false;
    std::function<void(int32_t)> m_StatusObserver;
    std::function<void()> m_EndObserver;
};

class AVPlayer
{
public:
    explicit AVPlayer(std::shared_ptr<AVPlayerItem> item);
    const std::shared_ptr<AVPlayerItem>& GetCurrentItem() const { return m_Item; }
    void ReplaceCurrentItem(std::shared_ptr<AVPlayerItem> item);
    // The "currentItem" observation: told whether there is an item.
    void ObserveCurrentItem(std::function<void(bool)> observer);
    void RemoveCurrentItemObserver() { m_ItemObserver = nullptr; }

    void Play() { SetRate(1.0f); }
    void Pause() { SetRate(0.0f); }
    float GetRate() const { return m_Rate; }
    void SetRate(float rate);
    // The item's time on the shell clock, held at the item's duration; reaching
    // it tells the item's did-play-to-end observer once.
    CMTime CurrentTime();
    void SeekToTime(const CMTime& time);
    bool allowsExternalPlayback = true;

private:
    double Now() const;
    std::shared_ptr<AVPlayerItem> m_Item;
    std::function<void(bool)> m_ItemObserver;
    float m_Rate = 0.0f;
    // The item time at m_Since on the clock.
    double m_Base = 0.0;
    double m_Since = 0.0;
};

class AVAssetReaderTrackOutput;

class AVAssetReader
{
public:
    // Null with the error when the asset has no file to read.
    static std::unique_ptr<AVAssetReader> Create(std::shared_ptr<AVURLAsset> asset, NSErrorRecord& error);
    // 0 unknown, 1 reading, 2 completed, 3 failed, 4 cancelled.
    int32_t GetStatus() const { return m_Status; }
    const NSErrorRecord& GetError() const { return m_Error; }
    void SetTimeRange(const CMTime& start, const CMTime& duration);
    // An output of the video track, unless reading started or one was added.
    bool CanAddOutput(const AVAssetReaderTrackOutput& output) const;
    void AddOutput(AVAssetReaderTrackOutput* output) { m_Output = output; }
    bool StartReading();
    void CancelReading() { m_Status = 4; }

private:
    friend class AVAssetReaderTrackOutput;
    std::shared_ptr<AVURLAsset> m_Asset;
    AVAssetReaderTrackOutput* m_Output = nullptr;
    int32_t m_Status = 0;
    NSErrorRecord m_Error;
    double m_RangeEnd = 0.0;
};

class AVAssetReaderTrackOutput
{
public:
    // The asset's first video track, decoded to the pixel format ('BGRA' only).
    AVAssetReaderTrackOutput(std::shared_ptr<AVURLAsset> asset, uint32_t pixelFormat)
        : m_Asset(std::move(asset)), m_PixelFormat(pixelFormat)
    {
    }
    bool alwaysCopiesSampleData = true;
    // The next frame within the reader's range; null at the end, which
    // completes the reader.
    std::unique_ptr<CMSampleBuffer> CopyNextSampleBuffer();
    uint32_t GetPixelFormat() const { return m_PixelFormat; }
    const std::shared_ptr<AVURLAsset>& GetAsset() const { return m_Asset; }

private:
    friend class AVAssetReader;
    std::shared_ptr<AVURLAsset> m_Asset;
    uint32_t m_PixelFormat;
    AVAssetReader* m_Reader = nullptr;
    size_t m_Next = 0;
};

// The audio session and its route changes ("F audio-route-change" in the
// event script): every observer is told.
namespace AVAudioSession
{
void SetActive(bool active);
bool IsActive();
// Returns a token for RemoveRouteChangeObserver.
int32_t AddRouteChangeObserver(std::function<void()> observer);
void RemoveRouteChangeObserver(int32_t token);
void PostRouteChange();
} // namespace AVAudioSession
