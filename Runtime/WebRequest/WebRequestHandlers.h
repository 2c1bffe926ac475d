#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Platform/libSystem/CheckedMutex.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ScriptingBridge.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/WebRequest/WebHeaders.h"

// The receiver and the source of a request's body bytes, reference counted
// (any thread may release; the last release destroys on that thread), and the
// response status with its headers.

class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;
    virtual ~DownloadHandler();

    virtual void OnAttached() {}
    virtual void OnDetached() {}
    // Bytes taken.
    virtual uint32_t ReceiveData(const void* bytes, uint32_t length) = 0;
    virtual void ReceiveContentLength(uint64_t length) = 0;
    virtual void CompleteContent() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetCapacity() = 0;
    virtual uint64_t GetSize() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t GetText() { return 0; }
    virtual void OnAbort() {}
    virtual bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    virtual int32_t GetNativeData() { return 0; }
    virtual bool ReceivesOnMainThread() const { return false; }

    void Retain() { m_References.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    ScriptingGCHandle GetManagedHandle() const { return m_ManagedHandle; }
    void SetManagedHandle(ScriptingGCHandle handle) { m_ManagedHandle = handle; }
    uint64_t GetBytesReceived() const { return m_BytesReceived.load(std::memory_order_acquire); }
    void AddBytesReceived(uint64_t count) { m_BytesReceived.fetch_add(count, std::memory_order_acq_rel); }

protected:
    void SetDone() { m_Done.store(true, std::memory_order_release); }

private:
    ScriptingGCHandle m_ManagedHandle = 0;
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_References{1};
    std::atomic<uint64_t> m_BytesReceived{0};
};

// The body in memory under "WebRequest". The body, its size, capacity and
// announced length change and are read under the buffer's own lock, which
// readers on other threads also hold across reads of the body's bytes.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    // Bytes reserved ahead of the bytes received, whatever length a server
    // announces; growth past it doubles.
    static constexpr uint64_t kMaxReserveAhead = uint64_t(1) << 20;

    DownloadHandlerBuffer();
    ~DownloadHandlerBuffer() override;

    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    void CompleteContent() override;
    const uint8_t* GetData() override;
    uint64_t GetCapacity() override;
    uint64_t GetSize() override;
    float GetProgress() override;

    void Lock() const { m_Mutex.lock(); }
    void Unlock() const { m_Mutex.unlock(); }
    uint64_t GetAnnouncedLength() const;

protected:
    void Append(const void* bytes, uint32_t length);
    void SetAnnouncedLength(uint64_t length);

private:
    void ReserveBody(uint64_t capacity);

    mutable CheckedMutex<std::recursive_mutex> m_Mutex;
    dynamic_array<uint8_t> m_Body;
    uint64_t m_Announced = 0;
};

class UploadHandler
{
public:
    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;
    virtual ~UploadHandler();

    virtual void OnAttached() {}
    virtual void OnDetached() {}
    virtual void Reset() = 0;
    // Bytes copied; 0 at the end; 0xFFFFFFFF without a body.
    virtual uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) = 0;
    virtual uint64_t GetRemaining() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetPosition() = 0;
    virtual float GetProgress() = 0;
    virtual void OnBytesSent(int64_t /*bytes*/) {}

    void Retain() { m_References.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

private:
    std::atomic<int32_t> m_References{1};
    ScriptingGCHandle m_ManagedHandle = 0;
    EngineString m_Text;
};

// A private copy of the body (alignment 16, "WebRequest").
class UploadHandlerRaw : public UploadHandler
{
public:
    static constexpr uint64_t kNoBody = 0xFFFFFFFFu;

    UploadHandlerRaw(const void* data, uint64_t size);
    ~UploadHandlerRaw() override;

    void Reset() override { m_Position = 0; }
    uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
    uint64_t GetRemaining() override { return m_Position < m_Size ? m_Size - m_Position : 0; }
    const uint8_t* GetData() override { return m_Data; }
    uint64_t GetPosition() override { return m_Position; }
    float GetProgress() override;
    uint64_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};

class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatusCode() const { return m_StatusCode.load(std::memory_order_acquire); }
    virtual void SetStatusCode(int64_t code) { m_StatusCode.store(code, std::memory_order_release); }
    virtual bool IsErrorStatus(int64_t code) const { return code >= 400; }
    virtual bool IsFinalStatus(int64_t code) const { return code != 100 && code != 101 && !IsRedirectStatus(code); }
    virtual bool IsRedirectStatus(int64_t code) const;

    // Written by the transfer's response before any byte of the body; read
    // under the lock from other threads.
    WWWHeaderMap& GetResponseHeaders() { return m_ResponseHeaders; }
    std::mutex& GetHeadersMutex() { return m_HeadersMutex; }

private:
    std::atomic<int64_t> m_StatusCode{0};
    WWWHeaderMap m_ResponseHeaders;
    CheckedMutex<std::mutex> m_HeadersMutex;
};

// Bytes the request bodies of this process hold under "WebRequest", and the
// most they held since the last reset (tests and the limits' checks).
uint64_t GetWebRequestBodyBytes();
uint64_t GetWebRequestBodyBytesPeak();
void ResetWebRequestBodyBytesPeak();
