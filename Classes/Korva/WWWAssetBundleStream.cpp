/*
 * Feeds the bytes of a download into an asset bundle load operation and tracks each stream in a
 * circular list around a sentinel. Feed records progress and failure in flags, and once the last
 * bytes are accepted it queues the operation for the preload manager. The frame step then walks
 * the list and calls Complete, which marks the stream done and gives up the list's reference.
 * Streams still listed at exit are released by the shutdown handler.
 */
#include "Classes/Korva/WWWAssetBundleStream.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/AssetBundleStream/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
Mutex& StreamListMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

// Made at start-up so that the exit release is registered before any stream.
const bool s_StreamShutdownRegistered = []
{
    // Constructs the mutex before the handler is registered: exit work runs in reverse order, so
    // the mutex still exists when the handler locks it.
    StreamListMutex();
    std::atexit(ShutdownAssetBundleStreams);
    return true;
}();
} // namespace

WWWAssetBundleStream::WWWAssetBundleStream()
{
    m_Previous = this;
    m_Next = this;
}

WWWAssetBundleStream& WWWAssetBundleStream::Sentinel()
{
    // Allocated once and not deleted, so the exit handler can still walk the list while statics
    // are being destroyed.
    static WWWAssetBundleStream* s_Sentinel = new WWWAssetBundleStream();
    return *s_Sentinel;
}

WWWAssetBundleStream::WWWAssetBundleStream(const char* url, uint64_t hashLow, uint64_t hashHigh, uint32_t crc, bool useCache)
{
    (void)s_StreamShutdownRegistered;
    m_Operation = new AssetBundleLoadFromStreamAsyncOperation(url);
    if (useCache)
    {
        Hash128 hash;
        hash.u64[0] = hashLow;
        hash.u64[1] = hashHigh;
        m_Operation->SetCacheFolderName(Cache::FolderNameForURL(url, hash).c_str());
    }
    m_Operation->SetExpectedCRC(crc);
    m_Operation->SetThreadedConversion(true);

    // The operation is set up before the stream is linked, so a list walk does not meet it half
    // built. The old tail must be linked through sentinel.m_Previous before that pointer changes;
    // in an empty list the tail is the sentinel itself.
    Mutex::AutoLock lock(StreamListMutex());
    m_References = 1;
    WWWAssetBundleStream& sentinel = Sentinel();
    m_Previous = sentinel.m_Previous;
    m_Next = &sentinel;
    sentinel.m_Previous->m_Next = this;
    sentinel.m_Previous = this;
}

WWWAssetBundleStream::~WWWAssetBundleStream()
{
    if (m_Operation != nullptr)
    {
        // The two references the operation holds after its construction.
        m_Operation->Release();
        m_Operation->Release();
    }
}

void WWWAssetBundleStream::Retain()
{
    Mutex::AutoLock lock(StreamListMutex());
    m_References++;
}

// Expects the list mutex to be held. A null m_Next means not listed, which makes a second call do
// nothing.
void WWWAssetBundleStream::Unlink()
{
    if (m_Next == nullptr)
        return;
    m_Previous->m_Next = m_Next;
    m_Next->m_Previous = m_Previous;
    m_Previous = nullptr;
    m_Next = nullptr;
}

bool WWWAssetBundleStream::IsLinked() const
{
    Mutex::AutoLock lock(StreamListMutex());
    return m_Next != nullptr;
}

void WWWAssetBundleStream::Release()
{
    Mutex::AutoLock lock(StreamListMutex());
    // A failed stream is never completed: its request's release takes the
    // list's reference with it rather than leaving it until exit.
    if (m_Failed != 0 && m_Next != nullptr && m_References == 2)
    {
        // With the list and one request holding it, a failed stream goes from 2 to 1 here and to 0
        // below, and is deleted. One that has not failed goes from 2 to 1 and stays listed for
        // Complete.
        Unlink();
        m_References--;
    }
    if (--m_References > 0)
        return;
    Unlink();
    delete this;
}

void WWWAssetBundleStream::Feed(const void* bytes, int32_t length, bool last)
{
    if (m_Operation == nullptr)
        return;
    // A negative length counts as 0. The first error message is kept, since later failures find
    // m_Failed already set.
    if (!m_Operation->FeedData(bytes, length > 0 ? static_cast<size_t>(length) : 0) && m_Failed == 0)
    {
        m_Error = m_Operation->GetErrorMessage();
        m_Failed = 1;
    }
    if (m_Failed == 0 && last)
    {
        if (m_Operation->FinishFeed())
        {
            m_Cached = m_Operation->GetCacheFolderName().empty() ? 0 : 1;
            // The finished archive is integrated by the preload manager.
            GetPreloadManager().AddToQueue(m_Operation);
        }
        else
        {
            m_Error = m_Operation->GetErrorMessage();
            m_Failed = 1;
        }
    }
    if (last)
        m_FeedFinished = 1;
}

bool WWWAssetBundleStream::IsDone() const
{
    if (m_Failed != 0)
        return true;
    if (m_FeedFinished != 0)
        return m_Completed != 0;
    return false;
}

uint64_t WWWAssetBundleStream::GetArchiveSize() const
{
    return m_Operation != nullptr ? m_Operation->GetExpectedArchiveSize() : 0;
}

void WWWAssetBundleStream::SetPriority(int32_t priority)
{
    if (m_Operation != nullptr)
        m_Operation->SetPriority(priority);
}

void WWWAssetBundleStream::WaitForCompletion()
{
    while (m_FeedFinished == 0 && m_Failed == 0)
        Thread::Sleep(0.001);
    Complete();
}

void WWWAssetBundleStream::Complete()
{
    if (m_Failed != 0 || m_Operation == nullptr || m_FeedFinished == 0)
        return;
    m_Completed = 1;
    Mutex::AutoLock lock(StreamListMutex());
    // Both the frame step and WaitForCompletion come here; the link check makes sure the list's
    // reference is dropped once.
    if (m_Next != nullptr)
    {
        Unlink();
        Release();
    }
}

bool WWWAssetBundleStream::StartsArchive(const void* bytes, size_t length)
{
    for (const char* signature : {kArchiveSignature, kArchiveSignatureWeb, kArchiveSignatureRaw, kArchiveSignatureLegacy})
    {
        // The terminating zero is compared too, so a seven-character signature needs eight
        // matching bytes.
        size_t size = std::strlen(signature) + 1;
        if (length >= size && std::memcmp(bytes, signature, size) == 0)
            return true;
    }
    return false;
}

void CompleteFinishedAssetBundleStreams()
{
    Mutex::AutoLock lock(StreamListMutex());
    WWWAssetBundleStream& sentinel = WWWAssetBundleStream::Sentinel();
    for (WWWAssetBundleStream* stream = sentinel.m_Next; stream != &sentinel;)
    {
        // Read first, because Complete may delete the stream.
        WWWAssetBundleStream* next = stream->m_Next;
        stream->Complete();
        stream = next;
    }
}

void ShutdownAssetBundleStreams()
{
    Mutex::AutoLock lock(StreamListMutex());
    WWWAssetBundleStream& sentinel = WWWAssetBundleStream::Sentinel();
    for (WWWAssetBundleStream* stream = sentinel.m_Next; stream != &sentinel;)
    {
        WWWAssetBundleStream* next = stream->m_Next;
        // Cleared by hand before Release: with m_Next still set, a failed stream with two
        // references would lose both there, including the one its other holder still owns.
        stream->m_Previous = nullptr;
        stream->m_Next = nullptr;
        stream->Release();
        stream = next;
    }
    sentinel.m_Previous = &sentinel;
    sentinel.m_Next = &sentinel;
}

int CountAssetBundleStreams()
{
    Mutex::AutoLock lock(StreamListMutex());
    int count = 0;
    WWWAssetBundleStream& sentinel = WWWAssetBundleStream::Sentinel();
    for (WWWAssetBundleStream* stream = sentinel.m_Next; stream != &sentinel; stream = stream->m_Next)
        count++;
    return count;
}
