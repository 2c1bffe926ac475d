/*
 * Plays and reads raw video assets, taking time from the main run loop's clock. An asset has to be
 * loaded first: attaching an item and creating a reader both test the flag that loading sets. The
 * player has no tick of its own but works out its position when asked, so the end of an item is
 * noticed in CurrentTime. A reader and its track output work as a pair: StartReading links and
 * rewinds the output, and each copied sample tests the reader's status, which the output sets to
 * completed at the end.
 */
#include "Platform/AVFoundation/AVFoundation.h"

#include <cmath>
#include <map>
#include <utility>

#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Foundation/RunLoop.h"

CMTime CMTimeMake(int64_t value, int32_t timescale)
{
    return CMTime{value, timescale, kCMTimeFlags_Valid, 0};
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale)
{
    return CMTimeMake(static_cast<int64_t>(std::llround(seconds * timescale)), timescale);
}

// An invalid time or a timescale of zero or less reads as 0, which also keeps the division from
// meeting a zero.
double CMTimeGetSeconds(const CMTime& time)
{
    if ((time.flags & kCMTimeFlags_Valid) == 0 || time.timescale <= 0)
        return 0.0;
    return static_cast<double>(time.value) / time.timescale;
}

// An invalid time is treated as 0 over 1. For 1/3 against 333/1000 the products are 1000 and 999,
// so the result is 1, with no rounding through seconds.
int32_t CMTimeCompare(const CMTime& a, const CMTime& b)
{
    // Cross-multiplied in 128 bits: exact for every value and timescale.
    const bool av = (a.flags & kCMTimeFlags_Valid) != 0 && a.timescale > 0;
    const bool bv = (b.flags & kCMTimeFlags_Valid) != 0 && b.timescale > 0;
    const __int128 left = static_cast<__int128>(av ? a.value : 0) * (bv ? b.timescale : 1);
    const __int128 right = static_cast<__int128>(bv ? b.value : 0) * (av ? a.timescale : 1);
    return left < right ? -1 : left > right ? 1 : 0;
}

CMSampleBuffer::~CMSampleBuffer()
{
    CVPixelBufferRelease(imageBuffer);
}

std::shared_ptr<AVURLAsset> AVURLAsset::Create(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos || scheme == 0)
        return nullptr;
    auto asset = std::make_shared<AVURLAsset>();
    asset->m_URL = url;
    asset->m_IsFile = url.compare(0, scheme, "file") == 0;
    return asset;
}

// The completion runs before this method returns, so whatever it uses must be set up before the
// call. The keys are not looked at. Both flags are cleared first, so a second load does not keep
// the outcome of the first.
void AVURLAsset::LoadValuesAsynchronouslyForKeys(const std::vector<std::string>&, const std::function<void()>& completion)
{
    m_Loaded = false;
    m_Failed = false;
    if (m_IsFile)
    {
        std::string error;
        if (RawVideo::ReadFile(m_URL.substr(7), m_File, error))
            m_Loaded = true;
        else
        {
            m_Failed = true;
            m_Error.localizedDescription = "The operation could not be completed";
            m_Error.localizedFailureReason = error;
        }
    }
    else
    {
        // A remote movie: nothing is fetched here; it plays to a view with no tracks.
        m_File = RawVideo::File{};
        m_Loaded = true;
    }
    if (completion)
        completion();
}

// The error is written just for status 3; otherwise the caller's record is left as it was.
int32_t AVURLAsset::StatusOfValueForKey(const std::string& key, NSErrorRecord& error) const
{
    if (key != "tracks" && key != "playable")
        return 0;
    if (m_Failed)
    {
        error = m_Error;
        return 3;
    }
    return m_Loaded ? 2 : 0;
}

CMTime AVURLAsset::Duration() const
{
    // A loaded file without frames still reports its header's duration, provided the timescale is
    // positive.
    if (!HasVideoTrack() && m_File.header.timescale <= 0)
        return kCMTimeZero;
    return CMTimeMake(m_File.header.duration, m_File.header.timescale);
}

void AVPlayerItem::ObserveStatus(std::function<void(int32_t)> observer)
{
    m_StatusObserver = std::move(observer);
    if (m_StatusObserver)
        m_StatusObserver(m_Status);
}

// The status is settled once. An item attached before its asset is loaded fails and stays failed,
// and attaching a settled item again does not call the observer. The error is filled in before the
// call, so the observer can read it.
void AVPlayerItem::Attach()
{
    if (m_Status != 0)
        return;
    if (m_Asset != nullptr && m_Asset->IsPlayable())
        m_Status = 1;
    else
    {
        m_Status = 2;
        m_Error.localizedDescription = "The item cannot be played";
    }
    if (m_StatusObserver)
        m_StatusObserver(m_Status);
}

void AVPlayerItem::ReachEnd()
{
    if (m_Ended)
        return;
    // Set before the observer runs, so an observer that asks for the current time does not set off
    // a second notification.
    m_Ended = true;
    if (m_EndObserver)
        m_EndObserver();
}

AVPlayer::AVPlayer(std::shared_ptr<AVPlayerItem> item) : m_Item(std::move(item))
{
    m_Since = Now();
    if (m_Item != nullptr)
        m_Item->Attach();
}

double AVPlayer::Now() const
{
    return NSRunLoop::Main().GetClock().Now();
}

// The rate is kept, so a playing player goes on with the new item from 0. Attaching comes before
// the item observer, which therefore finds the item's status already settled.
void AVPlayer::ReplaceCurrentItem(std::shared_ptr<AVPlayerItem> item)
{
    m_Item = std::move(item);
    m_Base = 0.0;
    m_Since = Now();
    if (m_Item != nullptr)
        m_Item->Attach();
    if (m_ItemObserver)
        m_ItemObserver(m_Item != nullptr);
}

void AVPlayer::ObserveCurrentItem(std::function<void(bool)> observer)
{
    m_ItemObserver = std::move(observer);
    if (m_ItemObserver)
        m_ItemObserver(m_Item != nullptr);
}

void AVPlayer::SetRate(float rate)
{
    const double now = Now();
    // Time passed so far is banked at the old rate before the new one applies. With a base of 2
    // and 3 seconds at rate 1, the base becomes 5, and a pause then holds it there.
    m_Base += (now - m_Since) * m_Rate;
    m_Since = now;
    m_Rate = rate;
}

CMTime AVPlayer::CurrentTime()
{
    if (m_Item == nullptr)
        return kCMTimeZero;
    const CMTime duration = m_Item->GetDuration();
    const double end = CMTimeGetSeconds(duration);
    double seconds = m_Base + (Now() - m_Since) * m_Rate;
    if (seconds >= end)
    {
        // The player stops at the end.
        seconds = end;
        m_Base = end;
        m_Since = Now();
        m_Rate = 0.0f;
        m_Item->ReachEnd();
        return duration;
    }
    const int32_t timescale = duration.timescale > 0 ? duration.timescale : 600;
    // Truncated, so a time never runs ahead of the clock.
    return CMTimeMake(static_cast<int64_t>(std::floor(seconds * timescale)), timescale);
}

// Clearing the flag lets the end be told again after a seek. The rate is untouched, so a player
// that stopped at its end stays paused until a rate is set.
void AVPlayer::SeekToTime(const CMTime& time)
{
    m_Base = CMTimeGetSeconds(time);
    m_Since = Now();
    if (m_Item != nullptr)
        m_Item->m_Ended = false;
}

std::unique_ptr<AVAssetReader> AVAssetReader::Create(std::shared_ptr<AVURLAsset> asset, NSErrorRecord& error)
{
    if (asset == nullptr || !asset->IsFileURL() || !asset->IsPlayable())
    {
        error.localizedDescription = "Cannot open";
        return nullptr;
    }
    auto reader = std::unique_ptr<AVAssetReader>(new AVAssetReader());
    reader->m_Asset = std::move(asset);
    // Until SetTimeRange is called, the range runs to the end of the asset.
    reader->m_RangeEnd = CMTimeGetSeconds(reader->m_Asset->Duration());
    return reader;
}

void AVAssetReader::SetTimeRange(const CMTime& start, const CMTime& duration)
{
    m_RangeEnd = CMTimeGetSeconds(start) + CMTimeGetSeconds(duration);
}

bool AVAssetReader::CanAddOutput(const AVAssetReaderTrackOutput& output) const
{
    // The asset is compared by pointer: an output made from another asset object with the same URL
    // is refused.
    return m_Status == 0 && m_Output == nullptr && output.GetAsset() == m_Asset && m_Asset->HasVideoTrack() &&
           output.GetPixelFormat() == kCVPixelFormatType_32BGRA;
}

bool AVAssetReader::StartReading()
{
    if (m_Status != 0 || m_Output == nullptr)
    {
        m_Status = 3;
        m_Error.localizedDescription = "The reader has no output to read";
        return false;
    }
    // The reader and the output hold plain pointers to each other, so each must outlive the
    // other's use of it during reading.
    m_Output->m_Reader = this;
    m_Output->m_Next = 0;
    m_Status = 1;
    return true;
}

std::unique_ptr<CMSampleBuffer> AVAssetReaderTrackOutput::CopyNextSampleBuffer()
{
    if (m_Reader == nullptr || m_Reader->m_Status != 1)
        return nullptr;
    const RawVideo::File& file = m_Asset->GetFile();
    // The count is tested first, so the index is valid when the time is read. A frame exactly at
    // the range end is still handed out: at timescale 30 and a range end of 3 seconds, time 90
    // passes and 91 completes the reader.
    if (m_Next >= file.frames.size() || static_cast<double>(file.frames[m_Next].time) / file.header.timescale > m_Reader->m_RangeEnd)
    {
        m_Reader->m_Status = 2;
        return nullptr;
    }
    const size_t frame = m_Next++;
    auto sample = std::make_unique<CMSampleBuffer>();
    const auto width = static_cast<int32_t>(file.header.width);
    const auto height = static_cast<int32_t>(file.header.height);
    if (CVPixelBufferCreate(width, height, kCVPixelFormatType_32BGRA, &sample->imageBuffer) != kCVReturnSuccess)
        return nullptr;
    const uint8_t* pixels = file.Pixels(frame);
    // Rows are copied one by one because the source is packed at four bytes a pixel, while the
    // buffer's rows are bytesPerRow apart, which may be more.
    for (int32_t row = 0; row < height; ++row)
        std::copy(pixels + static_cast<size_t>(row) * width * 4, pixels + static_cast<size_t>(row + 1) * width * 4,
                  sample->imageBuffer->bytes.begin() + static_cast<std::ptrdiff_t>(row) * sample->imageBuffer->bytesPerRow);
    sample->presentationTime = CMTimeMake(file.frames[frame].time, file.header.timescale);
    return sample;
}

namespace AVAudioSession
{
namespace
{
bool s_Active = false;
int32_t s_NextToken = 1;
std::map<int32_t, std::function<void()>>& Observers()
{
    // Built on first use, so an observer can be added even while other static objects are being
    // constructed.
    static std::map<int32_t, std::function<void()>> observers;
    return observers;
}
} // namespace

void SetActive(bool active)
{
    s_Active = active;
}

bool IsActive()
{
    return s_Active;
}

int32_t AddRouteChangeObserver(std::function<void()> observer)
{
    // Tokens count up from 1 and are not handed out again after removal, so an old token does not
    // remove a later observer.
    const int32_t token = s_NextToken++;
    Observers()[token] = std::move(observer);
    return token;
}

void RemoveRouteChangeObserver(int32_t token)
{
    Observers().erase(token);
}

// Observers are called in the order of their tokens, which is the order they were added. One that
// is removed during the round is still called in it, since the copy holds it.
void PostRouteChange()
{
    // A copy: an observer may remove itself.
    const auto observers = Observers();
    for (const auto& [token, observer] : observers)
        observer();
}
} // namespace AVAudioSession
