/*
 * Lets an audio clip read a web request's body while it downloads, by forwarding each query to the
 * request. A reader takes Lock before using the data pointer and size, and calls Unlock
 * afterwards.
 */
#include "Runtime/WebRequest/WWWAudioDownload.h"

#include "Runtime/WebRequest/WWW.h"

WWWAudioDownload::WWWAudioDownload(WWW& request) : m_Request(request)
{
    // Keeps the request alive after its creator releases it, until the destructor gives this
    // reference back.
    m_Request.Retain();
}

WWWAudioDownload::~WWWAudioDownload()
{
    m_Request.Release();
}

bool WWWAudioDownload::IsDone() const
{
    return m_Request.IsDone();
}

void WWWAudioDownload::Lock()
{
    m_Request.LockPartialData();
}

void WWWAudioDownload::Unlock()
{
    m_Request.UnlockPartialData();
}

uint32_t WWWAudioDownload::GetTotalSize() const
{
    return static_cast<uint32_t>(m_Request.GetExpectedLength());
}

const uint8_t* WWWAudioDownload::GetData() const
{
    return m_Request.GetPartialData();
}

uint32_t WWWAudioDownload::GetDownloadedSize() const
{
    return static_cast<uint32_t>(m_Request.GetPartialSize());
}
