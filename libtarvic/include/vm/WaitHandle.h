#pragma once

// What the thread pool and the wait-handle calls share: a managed
// ManualResetEvent made from native code, the OS handle behind a managed wait
// handle, and the transfer steps of an asynchronous socket request.

#include <cstdint>

struct TarvicArray;
struct TarvicObject;

namespace tarvic::os
{
class Handle;
}

namespace tarvic::vm
{
class WaitHandle
{
public:
    // A System.Threading.ManualResetEvent with a new OS event behind it, freed
    // with the object.
    static TarvicObject* NewManualResetEvent(bool initialState);
    // The OS handle of a managed wait handle, null when it has none.
    static os::Handle* GetPlatformHandle(TarvicObject* waitHandle);
};

class SocketTransfer
{
public:
    // The bytes moved between the socket of the handle and
    // buffer[offset, offset + count); *error is 0, 6 for a handle that names
    // no socket, or the socket's error code.
    static int32_t Receive(int32_t handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error);
    static int32_t Send(int32_t handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error);
};
} // namespace tarvic::vm
