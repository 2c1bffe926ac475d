// A clip made from a web request's audio download, fetched from the loopback
// server in small writes, played by a source: the kit's WAV holds the served
// sound's samples exactly, on both channels, from the block the source starts
// in. Once after the download finished (the whole sound opened at once) and
// once as a stream.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Korva/iPhoneWWW.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Services/WebTransport.h"
#include "Runtime/WebRequest/WWW.h"
#include "Runtime/WebRequest/WWWAudioDownload.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

namespace
{
constexpr int kFrames = 2400;

class AudioDownloadLoopback : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        SetWebTransportServices(&GetKorvaWebTransport());
    }
    void TearDown() override
    {
        AudioManagerTest::TearDown();
        SetWebTransportServices(nullptr);
    }

    static bool WaitDone(const AudioDownload& download)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!download.IsDone())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    LoopbackHttpServer server;
};

TEST_F(AudioDownloadLoopback, AClipOfARequestsAudioDownloadPlaysTheServedSamplesExactly)
{
    const ResourceSound sound = WriteResourceSound(m_Folder, kFrames, 48000);
    LoopbackResponse response;
    const std::vector<uint8_t> bytes = ResourceSoundBytes(sound);
    response.body.assign(bytes.begin(), bytes.end());
    response.writeSize = 512;
    server.Route("/tone.wav", response);
    Start();
    Frame();

    const struct
    {
        const char* what;
        int32_t stream;
    } rows[] = {{"opened whole", 0}, {"streamed", 1}};
    std::vector<uint64_t> starts;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        WWW* request = WWW::Create(server.URL("/tone.wav").c_str(), nullptr, 0, WWWRestHeaderMap{}, false, 0, 0, 0);
        ASSERT_NE(request, nullptr);
        auto* download = new WWWAudioDownload(*request);
        ASSERT_TRUE(WaitDone(*download));
        AudioModule module;
        AudioClip* clip =
            module.CreateClipFromStream(static_cast<AudioDownload*>(download), server.URL("/tone.wav").c_str(), row.stream, 0, 0);
        ASSERT_NE(clip, nullptr);
        GameObject& holder = *CreateGameObjectWithComponents("Piece", "Transform", "AudioSource", nullptr);
        AudioSource& source = *static_cast<AudioSource*>(holder.GetComponentAtIndex(1));
        source.SetPlayOnAwake(false);
        source.SetClip(clip);
        source.Play(0.0);
        starts.push_back(Manager().GetDSPClock());
        // 0.1 s of frames: the 0.05 s sound ends inside them.
        for (int f = 0; f < 5; ++f)
            Frame();
        EXPECT_FALSE(source.IsPlaying());
        DestroyObjectHighLevel(&holder, false);
        // The clip deletes the download, which lets the request go.
        DestroyObjectHighLevel(clip, false);
        EXPECT_EQ(request->GetReferenceCount(), 1);
        request->Release();
    }
    Stop();

    const std::vector<int16_t> wav = WavSamples();
    ASSERT_GE(wav.size(), (starts.back() + kFrames) * 2);
    for (size_t frame = 0; frame < wav.size() / 2; ++frame)
    {
        int16_t want = 0;
        for (uint64_t start : starts)
            if (frame >= start && frame < start + kFrames)
                want = sound.samples[frame - start];
        ASSERT_EQ(wav[frame * 2], want) << "frame " << frame;
        ASSERT_EQ(wav[frame * 2 + 1], want) << "frame " << frame;
    }
}
} // namespace
