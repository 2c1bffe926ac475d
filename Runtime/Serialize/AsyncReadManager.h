#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Strings/EngineString.h"
#include "Runtime/Threads/Semaphore.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadInProgress = 1, // queued or being served
    kAsyncReadFailed = 2,
    kAsyncReadCreated = 3,
};

enum AsyncReadKind : int32_t
{
    kAsyncReadBytes = 0,
    kAsyncReadCloseFile = 1,     // closes the cached file of the command's path
    kAsyncReadCloseAllFiles = 2, // closes every cached file
};

// A read served by the asynchronous file-read thread. The caller owns it, fills
// path, buffer, byte count, offset and kind, and keeps it alive until its status
// leaves kAsyncReadInProgress. The status is written under the manager's lock and
// may be read from any thread; once it reads done the buffer holds the bytes.
struct AsyncReadCommand
{
    AsyncReadCommand();
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    int32_t GetStatus() const { return m_Status.load(std::memory_order_acquire); }

    EngineString m_Path;
    void* m_Buffer;
    uint64_t m_Size;
    uint64_t m_Offset;
    std::atomic<int32_t> m_Status;
    int32_t m_Kind;
    // Guarded by the manager's lock: a thread is blocked on m_Completion.
    bool m_Waiting;
    Semaphore m_Completion;
};

// The process-wide read service: one worker thread, "AsyncReadManager", serves the
// commands in arrival order and keeps up to five files open between them.
void CreateAsyncReadManager();
// Stops the worker, closes the cached files and fails every command still queued
// (waking its waiter). Requests made afterwards fail at once.
void DestroyAsyncReadManager();

// Queues the command. Without a running manager it fails at once.
void AsyncReadRequest(AsyncReadCommand& command);
// Blocks until the command is no longer in progress; returns at once otherwise.
void AsyncReadWaitForRequest(AsyncReadCommand& command);
// Closes the worker's cached file of the path (if it has one) and waits for it.
void AsyncReadCloseFile(const char* path);
