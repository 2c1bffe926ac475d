// Managed wait handles made from native code, and the transfer steps of an
// asynchronous socket request.

#include "libtarvic/include/vm/WaitHandle.h"

#include <atomic>
#include <cstring>

#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/os/Handle.h"
#include "libtarvic/os/Socket.h"
#include "libtarvic/os/WaitObject.h"

namespace tarvic::vm
{
namespace
{
// Offset of "os_handle" in ManualResetEvent; every thread that looks it up
// stores the same value.
std::atomic<int32_t> s_OsHandleOffset{0};

int32_t OsHandleOffset()
{
    // Zero means that no lookup has happened yet and -1 that the field was not found. Both results
    // are cached, so the ManualResetEvent class must be in the core class table before the first
    // call.
    int32_t offset = s_OsHandleOffset.load(std::memory_order_acquire);
    if (offset != 0)
        return offset;
    const TarvicFieldInfo* field = g_CoreClasses.manualResetEventClass != nullptr
                                       ? Class::GetFieldFromName(g_CoreClasses.manualResetEventClass, "os_handle")
                                       : nullptr;
    offset = field != nullptr ? field->offset : -1;
    s_OsHandleOffset.store(offset, std::memory_order_release);
    return offset;
}

// Finalizer callback that NewManualResetEvent registers on its events. It runs only for objects
// made after the offset proved positive, so it uses the offset without testing it; deleting a null
// handle does nothing.
void FreeEventHandle(void* object, void*)
{
    const int32_t offset = OsHandleOffset();
    os::Handle* handle = nullptr;
    std::memcpy(&handle, static_cast<uint8_t*>(object) + offset, sizeof(handle));
    delete handle;
}

// Element offset .. offset + count of the array, or false when that range is
// not inside it.
bool InRange(TarvicArray* buffer, int32_t offset, int32_t count)
{
    if (buffer == nullptr || offset < 0 || count < 0)
        return false;
    // Subtracting in 64 bits avoids the 32-bit overflow that offset + count could have. With
    // length 10 and count 4, offset 6 passes (6 >= 6) and offset 7 fails; a count of 0 is accepted
    // even at offset 10.
    return int64_t(Array::GetLength(buffer)) - count >= offset;
}

// Shared frame of Receive and Send: acquires the socket entry, runs the transfer and returns the
// bytes moved. The callers set *error to 0 first, because it is written here only on failure.
template <typename Transfer> int32_t Run(int32_t handle, int32_t* error, Transfer transfer)
{
    os::Socket::HandleEntry* entry = os::Socket::AcquireSocketHandle(uint32_t(handle));
    if (entry == nullptr)
    {
        *error = 6;
        return 0;
    }
    // Declared after the null check, so only an acquired handle is released. The destructor runs
    // after the socket's last error has been read, on every way out.
    struct Release
    {
        int32_t handle;
        ~Release() { os::Socket::ReleaseSocketHandle(uint32_t(handle)); }
    } release{handle};
    int32_t moved = 0;
    if (transfer(entry->socket, &moved) == 1)
        *error = entry->socket->GetLastError();
    return moved;
}
} // namespace

TarvicObject* WaitHandle::NewManualResetEvent(bool initialState)
{
    const int32_t offset = OsHandleOffset();
    // The store below relies on Raise not returning, since the offset would be 0 or negative.
    if (offset <= 0)
        Exception::Raise(Exception::GetExecutionEngineException("System.Threading.ManualResetEvent has no field os_handle"));
    TarvicObject* event = Object::New(g_CoreClasses.manualResetEventClass);
    os::Handle* handle = new os::EventHandle(new os::Event(true, initialState));
    std::memcpy(reinterpret_cast<uint8_t*>(event) + offset, &handle, sizeof(handle));
    // Registered after the handle is stored, so the finalizer finds the handle in the field.
    gc::GarbageCollector::RegisterFinalizerWithCallback(event, &FreeEventHandle);
    return event;
}

os::Handle* WaitHandle::GetPlatformHandle(TarvicObject* waitHandle)
{
    const int32_t offset = OsHandleOffset();
    if (waitHandle == nullptr || offset <= 0)
        return nullptr;
    os::Handle* handle = nullptr;
    std::memcpy(&handle, reinterpret_cast<uint8_t*>(waitHandle) + offset, sizeof(handle));
    return handle;
}

int32_t SocketTransfer::Receive(int32_t handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error)
{
    *error = 0;
    return Run(handle, error,
               [&](os::Socket* socket, int32_t* moved)
               {
                   // Tested inside the transfer, so a handle that cannot be acquired is reported
                   // even when the range is bad. A bad range alone gives 0 bytes and leaves *error
                   // at 0.
                   if (!InRange(buffer, offset, count))
                       return 0;
                   return socket->Receive(Array::GetFirstElementAddress(buffer) + offset, count, flags, moved);
               });
}

int32_t SocketTransfer::Send(int32_t handle, TarvicArray* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error)
{
    *error = 0;
    if (!InRange(buffer, offset, count))
        return 0;
    return Run(handle, error,
               [&](os::Socket* socket, int32_t* moved)
               { return socket->Send(Array::GetFirstElementAddress(buffer) + offset, count, flags, moved); });
}
} // namespace tarvic::vm
