/*
 * Holds the bodies of web requests in memory: a buffer that grows as a download arrives, and a
 * private copy of upload data read out piece by piece. Both report the memory they take to one
 * shared counter, which also records its peak. An announced length lets the download buffer
 * reserve ahead and measure progress; ReceiveData then appends, and CompleteContent marks the end.
 * Handlers are reference counted and destroy themselves on the last Release.
 */
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
std::atomic<uint64_t> s_BodyBytes{0};
std::atomic<uint64_t> s_BodyBytesPeak{0};

void AccountBodyBytes(uint64_t added, uint64_t removed)
{
    // The difference may wrap below zero, but unsigned addition wraps back: 300 held, 0 added and
    // 100 removed gives 200. fetch_add returns the old total, hence the second sum.
    const uint64_t now = s_BodyBytes.fetch_add(added - removed, std::memory_order_acq_rel) + added - removed;
    uint64_t peak = s_BodyBytesPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has recorded one at least as high.
    while (now > peak && !s_BodyBytesPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed))
    {
    }
}
} // namespace

uint64_t GetWebRequestBodyBytes()
{
    return s_BodyBytes.load(std::memory_order_acquire);
}

uint64_t GetWebRequestBodyBytesPeak()
{
    return s_BodyBytesPeak.load(std::memory_order_acquire);
}

void ResetWebRequestBodyBytesPeak()
{
    // Starts from what is held now, not from 0, because living bodies still count.
    s_BodyBytesPeak.store(s_BodyBytes.load(std::memory_order_acquire), std::memory_order_release);
}

DownloadHandler::~DownloadHandler()
{
    if (m_ManagedHandle != kNoScriptingGCHandle)
        scripting_gchandle_free(m_ManagedHandle);
}

void DownloadHandler::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_seq_cst) == 1)
        KORVA_DELETE(this, MemLabel::WebRequest);
}

DownloadHandlerBuffer::DownloadHandlerBuffer() : m_Body(MemLabel::WebRequest)
{
}

DownloadHandlerBuffer::~DownloadHandlerBuffer()
{
    // Capacity is what ReserveBody counted, so capacity is what must be taken off, however few
    // bytes were received.
    AccountBodyBytes(0, m_Body.capacity());
}

void DownloadHandlerBuffer::ReserveBody(uint64_t capacity)
{
    // Takes no lock itself: Append and SetAnnouncedLength call it with m_Mutex held. It never
    // shrinks the body, and a failed reserve leaves the count as it was.
    const uint64_t before = m_Body.capacity();
    if (capacity <= before || !m_Body.reserve(capacity))
        return;
    AccountBodyBytes(m_Body.capacity(), before);
}

void DownloadHandlerBuffer::Append(const void* bytes, uint32_t length)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    const uint64_t needed = m_Body.size() + length;
    if (needed > m_Body.capacity())
    {
        // Doubling keeps the number of moves low. With capacity 1000, size 900 and a chunk of 200,
        // needed is 1100 and grown 2000; an announced 1500 lowers that to 1500, but an announced
        // 1050 is already passed and ignored.
        uint64_t grown = std::max<uint64_t>(needed, m_Body.capacity() * 2);
        // Growth stops at an announced length that the body has not passed.
        if (m_Announced >= needed)
            grown = std::min(grown, m_Announced);
        ReserveBody(grown);
        if (needed > m_Body.capacity())
            return;
    }
    const size_t at = m_Body.size();
    // The new bytes need no clearing, as the copy below fills them all.
    m_Body.resize_uninitialized(needed);
    if (length != 0)
        std::memcpy(m_Body.data() + at, bytes, length);
}

uint32_t DownloadHandlerBuffer::ReceiveData(const void* bytes, uint32_t length)
{
    Append(bytes, length);
    AddBytesReceived(length);
    return length;
}

void DownloadHandlerBuffer::SetAnnouncedLength(uint64_t length)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Every data call repeats the length: only a new one reserves, else the
    // body would be moved on every chunk.
    if (length == m_Announced)
        return;
    m_Announced = length;
    // Reserves at most kMaxReserveAhead beyond the present size, so a huge announced length does
    // not claim its memory at once; Append grows the rest as bytes arrive.
    ReserveBody(std::min(length, m_Body.size() + kMaxReserveAhead));
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length)
{
    SetAnnouncedLength(length);
}

void DownloadHandlerBuffer::CompleteContent()
{
    SetDone();
}

const uint8_t* DownloadHandlerBuffer::GetData()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The lock covers only reading the pointer: a later Append that grows the body can move it.
    return m_Body.data();
}

uint64_t DownloadHandlerBuffer::GetCapacity()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Body.capacity();
}

uint64_t DownloadHandlerBuffer::GetSize()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Body.size();
}

uint64_t DownloadHandlerBuffer::GetAnnouncedLength() const
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    return m_Announced;
}

float DownloadHandlerBuffer::GetProgress()
{
    // Done means 1 even when fewer bytes came than were announced.
    if (IsDone())
        return 1.0f;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // The announced length, or without one the body's growth.
    const uint64_t whole = m_Announced != 0 ? m_Announced : m_Body.capacity();
    if (whole == 0)
        return 0.0f;
    // 250 bytes of an announced 1000 give 0.25; the limit holds a body that outgrew its
    // announcement at 1.
    return std::min(1.0f, static_cast<float>(m_Body.size()) / static_cast<float>(whole));
}

UploadHandler::~UploadHandler()
{
    if (m_ManagedHandle != kNoScriptingGCHandle)
        scripting_gchandle_free(m_ManagedHandle);
}

void UploadHandler::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_seq_cst) == 1)
        KORVA_DELETE(this, MemLabel::WebRequest);
}

UploadHandlerRaw::UploadHandlerRaw(const void* data, uint64_t size)
{
    // Null or empty data leaves m_Data null and m_Size 0, which Read reports as kNoBody.
    if (data == nullptr || size == 0)
        return;
    m_Data = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(MemLabel::WebRequest, size, 16));
    if (m_Data == nullptr)
        return;
    std::memcpy(m_Data, data, size);
    // Set only after the allocation succeeded, so a nonzero size always has memory behind it.
    m_Size = size;
    AccountBodyBytes(m_Size, 0);
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
    {
        AccountBodyBytes(0, m_Size);
        KORVA_FREE(MemLabel::WebRequest, m_Data);
    }
    m_Data = nullptr;
    m_Size = 0;
    m_Position = 0;
}

uint64_t UploadHandlerRaw::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    // No body at all is told apart from a body read to its end, which returns 0.
    if (m_Data == nullptr || m_Size == 0)
        return kNoBody;
    if (m_Position >= m_Size)
        return 0;
    uint64_t wanted = 0;
    // An overflowing product becomes the largest value, which the minimum below cuts to what
    // remains.
    if (__builtin_mul_overflow(elementSize, count, &wanted))
        wanted = UINT64_MAX;
    // The result counts bytes, not elements: with 10 bytes and position 8, a request for 1 times 4
    // copies 2, and the next returns 0.
    const uint64_t n = std::min(wanted, m_Size - m_Position);
    std::memcpy(destination, m_Data + m_Position, n);
    m_Position += n;
    return n;
}

float UploadHandlerRaw::GetProgress()
{
    // Nothing to send counts as sent, which also avoids dividing by zero.
    if (m_Size == 0)
        return 1.0f;
    return static_cast<float>(m_Position) / static_cast<float>(m_Size);
}

bool StatusHelper::IsRedirectStatus(int64_t code) const
{
    // The list is explicit rather than a range: 304, which says a cached copy is still valid, is
    // not a redirect.
    switch (code)
    {
    case 300:
    case 301:
    case 302:
    case 303:
    case 305:
    case 307:
        return true;
    default:
        return false;
    }
}
