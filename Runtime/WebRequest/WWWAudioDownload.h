#pragma once

#include "Runtime/Audio/AudioDownload.h"

class WWW;

// A request as the download an audio clip streams from: its done test, its
// partial data under the download buffer's lock, its announced length and the
// bytes received. Holds one reference on the request; the clip that owns it
// deletes it.
class WWWAudioDownload : public AudioDownload
{
public:
    explicit WWWAudioDownload(WWW& request);
    ~WWWAudioDownload() override;
    WWWAudioDownload(const WWWAudioDownload&) = delete;
    WWWAudioDownload& operator=(const WWWAudioDownload&) = delete;

    bool IsDone() const override;
    void Lock() override;
    void Unlock() override;
    uint32_t GetTotalSize() const override;
    const uint8_t* GetData() const override;
    uint32_t GetDownloadedSize() const override;

private:
    WWW& m_Request;
};
