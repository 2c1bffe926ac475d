/*
 * Carries a web request from creation to its last release and, when the body turns out to be an
 * archive, hands the bytes to a bundle stream while they arrive. Once FeedBundleStream has
 * published that stream, it answers for IsDone and GetCached in place of the transfer, and
 * supplies the error text when none was set. The wait functions poll a request through the
 * delayed-call manager: a record holds a reference on it until the cleanup runs.
 */
#include "Runtime/WebRequest/WWW.h"

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Files/FileAdapter.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileTypes.h"
#include "Runtime/Objects/Object.h"

namespace
{
// Whether the body's first bytes are an archive signature, read through an
// in-memory file as any archive reader would.
bool BodyStartsArchive(const uint8_t* bytes, uint64_t size)
{
    // Every signature begins with "Korva" and none is shorter than the
    // first: most bodies are ruled out without an in-memory file each.
    constexpr size_t kSharedPrefix = 5;
    if (bytes == nullptr || size < std::strlen(kArchiveSignature) || std::memcmp(bytes, kArchiveSignature, kSharedPrefix) != 0)
        return false;
    FileEntry entry = MakeMemoryFileEntry(MemLabel::TempAlloc, kFileOpenRead, const_cast<uint8_t*>(bytes), size, false);
    FileAccessor file;
    if (!file.Open(entry, kFileOpenRead))
        return false;
    const bool archive = IsArchiveFile(file);
    file.Close();
    return archive;
}
} // namespace

WWWRestHeaderMap WWW::RequestHeaders(const char* url, const WWWRestHeaderMap& headers)
{
    WWWRestHeaderMap copy = headers;
    // The prefix test also takes in "https", is case-sensitive, and skips a null URL. The
    // assignment replaces a value the caller gave under the same key.
    if (url != nullptr && std::strncmp(url, "http", 4) == 0)
        copy[kVersionHeader] = kEngineVersion;
    return copy;
}

WWW* WWW::Create(const char* url, const uint8_t* body, int32_t bodyLength, const WWWRestHeaderMap& headers, bool cached, uint64_t hashLow,
                 uint64_t hashHigh, uint32_t crc)
{
    const WWWRestHeaderMap copy = RequestHeaders(url, headers);
    return GetWebTransportServices().CreateWebRequest(url != nullptr ? url : "", body, bodyLength, copy, cached, hashLow, hashHigh, crc);
}

WWW::WWW(bool cached, uint64_t hashLow, uint64_t hashHigh, uint32_t crc)
    : m_Error(), m_Cached(cached), m_HashLow(hashLow), m_HashHigh(hashHigh), m_Crc(crc)
{
}

WWW::~WWW()
{
    // The exchange empties the pointer as it reads it, so the stream's reference is given back
    // once.
    if (WebBundleStream* stream = m_BundleStream.exchange(nullptr))
        stream->Release();
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (m_References.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

bool WWW::IsDone()
{
    // With a stream, a finished download is not enough: the request is done when the stream is.
    if (WebBundleStream* stream = GetBundleStream())
        return stream->IsDone();
    return IsDownloadDone();
}

const char* WWW::GetError()
{
    // The lock covers the text while it is built, but the returned pointer leads into m_Error and
    // holds only until SetError changes it. An error already set wins over the stream's.
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    if (m_Error.empty())
    {
        WebBundleStream* stream = GetBundleStream();
        if (stream == nullptr || !stream->IsFailed())
            return nullptr;
        // Kept in m_Error so that the pointer outlives this call; later calls return the same text
        // without asking the stream.
        m_Error = stream->GetError();
        m_Error += " URL: ";
        m_Error += GetWebTransportServices().URLWithoutUserInfo(GetUrl()).c_str();
    }
    return m_Error.c_str();
}

void WWW::SetError(const char* error)
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    // Null clears the error, after which GetError looks at the stream again.
    m_Error = error != nullptr ? error : "";
}

EngineString WWW::GetResponseHeaders()
{
    return m_ResponseHeaderText;
}

bool WWW::GetCached()
{
    if (WebBundleStream* stream = GetBundleStream())
        return stream->IsCached();
    return m_Cached;
}

void WWW::SetThreadPriority(int32_t priority)
{
    // Stored before the stream is looked up, so that a stream made later starts with this
    // priority.
    m_ThreadPriority.store(priority, std::memory_order_release);
    if (WebBundleStream* stream = GetBundleStream())
        stream->SetPriority(priority);
}

void WWW::FeedBundleStream(bool complete)
{
    // Detection runs until it has decided once. With 8 bytes and complete false it returns and
    // waits for more; with 8 bytes and complete true it decides on what there is.
    if (!m_StreamDetectionDone)
    {
        LockPartialData();
        const uint64_t size = GetPartialSize();
        // Decided once the longest signature can have arrived, or at the end:
        // a first chunk shorter than a signature must not rule a body out.
        const bool decide = complete || size >= kArchiveDetectionBytes;
        const bool archive = decide && BodyStartsArchive(GetPartialData(), size);
        UnlockPartialData();
        if (!decide)
            return;
        if (archive)
        {
            // The stream names its URL in its errors: never with a password.
            WebTransportServices& transport = GetWebTransportServices();
            const std::string url = transport.URLWithoutUserInfo(GetUrl());
            if (WebBundleStream* stream = transport.CreateWebBundleStream(url.c_str(), m_HashLow, m_HashHigh, m_Crc, m_Cached))
            {
                // The priority is set before the store that makes the stream visible to other
                // threads through GetBundleStream.
                stream->SetPriority(GetThreadPriority());
                m_BundleStream.store(stream, std::memory_order_release);
            }
        }
        // Set for an ordinary body and for a null stream too, so later calls skip detection and
        // return at the null check below.
        m_StreamDetectionDone = true;
    }
    WebBundleStream* stream = GetBundleStream();
    if (stream == nullptr)
        return;
    LockPartialData();
    const auto size = static_cast<int32_t>(GetPartialSize());
    // Passes only what is new: with 20 bytes fed and 50 present, 30 bytes from offset 20. The
    // first feed starts at 0 and so includes the bytes held back during detection. The lock keeps
    // data and size in step.
    stream->Feed(GetPartialData() + m_BytesFed, size - m_BytesFed, complete);
    m_BytesFed = size;
    UnlockPartialData();
}

uint64_t WWW::GetBundleExpectedSize()
{
    WebBundleStream* stream = GetBundleStream();
    return stream != nullptr ? stream->GetArchiveSize() : 0;
}

void WWWWaitRecord::Finish()
{
    // The request's reference goes back before the caller's own cleanup sees its user data.
    if (request != nullptr)
        request->Release();
    request = nullptr;
    if (cleanupFunction != nullptr)
        cleanupFunction(userData);
}

void ScheduleWWWWait(WWW* request, DelayedCallback continueFunction, Object* object, void* userData, DelayedCallCleanup cleanupFunction)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
    {
        // Without a manager the continuation never runs, so the user data is cleaned up here and
        // no reference is taken.
        if (cleanupFunction != nullptr)
            cleanupFunction(userData);
        return;
    }
    auto* record =
        KORVA_NEW(WWWWaitRecord, MemLabel::WebRequest, WWWWaitRecord{request, continueFunction, object, userData, cleanupFunction});
    if (request != nullptr)
        request->Retain();
    // WWWWaitCallback derives the id in the same way, 0 for no object, so that its cancel names
    // the same entry.
    const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
    manager->CallDelayed(&WWWWaitCallback, id, record, &WWWWaitCleanup, 10, 0.0f, -1.0f);
}

int32_t WWWWaitCallback(Object* object, void* userData)
{
    auto* record = static_cast<WWWWaitRecord*>(userData);
    // A null request counts as done. While the request is still running the call changes nothing
    // and relies on being called again.
    if (record->request == nullptr || record->request->IsDone())
    {
        // Taken first: the continuation may destroy the object.
        const InstanceID id = object != nullptr ? object->GetInstanceID() : 0;
        record->continueFunction(object, record->userData);
        // Fetched anew, since the continuation has just run and the manager may be null. Matching
        // on the record's address cancels this wait alone, not others on the same object.
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
            manager->CancelCallDelayed(id, &WWWWaitCallback, &WWWWaitMatches, record);
    }
    return 1;
}

int32_t WWWWaitMatches(void* userData, void* matchData)
{
    return userData == matchData ? 1 : 0;
}

void WWWWaitCleanup(void* userData)
{
    auto* record = static_cast<WWWWaitRecord*>(userData);
    record->Finish();
    KORVA_DELETE(record, MemLabel::WebRequest);
}
