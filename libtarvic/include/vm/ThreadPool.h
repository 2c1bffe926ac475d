#pragma once

// The thread pool: two compartments of worker threads ("Worker Pool" and
// "Async I/O Pool") and the socket polling thread, their set-up and clean-up
// at start-up and shutdown, and the asynchronous delegate calls, the bodies of
// every generated BeginInvoke and EndInvoke.

#include <cstdint>

#include "libtarvic/include/vm/ObjectHeader.h"

struct TarvicArray;
struct TarvicMethodInfo;

// The fields every delegate begins with.
struct TarvicDelegate
{
    TarvicObject obj;
    void* methodPointer;
    void* invokeImpl;
    TarvicObject* target;
    const TarvicMethodInfo* method;
};

// System.MonoAsyncCall: the call record of one asynchronous call.
struct TarvicAsyncCall
{
    TarvicObject obj;
    TarvicObject* callback;
    TarvicObject* state;
    TarvicObject* result;
    TarvicObject* exception;
    TarvicArray* outArgs;
};

// System.Runtime.Remoting.Messaging.AsyncResult.
struct TarvicAsyncResult
{
    TarvicObject obj;
    TarvicObject* asyncState;
    TarvicObject* handle;
    TarvicObject* asyncDelegate;
    intptr_t data; // pinned GC handle of the argument array
    TarvicAsyncCall* objectData;
    uint8_t completed;
    uint8_t endInvokeCalled;
};

// The state object of a socket request (a "SocketAsyncCall" delegate of the
// "System" image): the fields the pool reads and writes. The class library's
// record must begin with them in this order.
struct TarvicSocketAsyncResult
{
    TarvicObject obj;
    TarvicObject* asyncResult; // back-reference, set by BeginInvoke
    TarvicArray* buffer;
    int32_t handle;
    int32_t offset;
    int32_t count;
    int32_t socketFlags;
    int32_t total;
    int32_t error;
    int32_t operation;
    uint8_t blocking; // flag of operation 1: no polling first
};

namespace tarvic::vm
{
class ThreadPool
{
public:
    // At start-up, after the finalizer thread: the two compartments and the
    // polling record (its thread starts with the first socket request).
    static void Initialize();
    // First step of shutdown: stops the socket polling thread when it runs.
    // Workers are background threads; the thread shutdown ends them.
    static void Cleanup();
    // After the thread shutdown: returns once every worker thread the pool
    // started has left its body, including workers still starting when the
    // shutdown began, which it never saw as threads.
    static void WaitForWorkerThreads();
    static TarvicObject* BeginInvoke(TarvicObject* delegate, void** params, TarvicObject* asyncCallback, TarvicObject* state);
    static TarvicObject* EndInvoke(TarvicObject* asyncResult, void** outArgs);
};
} // namespace tarvic::vm
