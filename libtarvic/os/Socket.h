#pragma once

#include <poll.h>

#include <cstdint>

#include "utils/NonCopyable.h"

namespace tarvic::os
{
// One socket of the class library's socket layer, reached through the socket
// handle table. Failures set the socket's and the thread's last error in
// Windows socket numbering; nothing throws.
class Socket : utils::NonCopyable
{
public:
    enum State : int32_t
    {
        kStateClosed = 0,
        kStateOpen = 1,
    };

    // Takes over an open descriptor (-1 for none).
    explicit Socket(int descriptor);
    ~Socket();

    int32_t Close();
    // 0 on success with the count in received, 1 on failure.
    int32_t Receive(uint8_t* buffer, int32_t count, int32_t flags, int32_t* received);
    int32_t Send(const uint8_t* data, int32_t count, int32_t flags, int32_t* sent);
    int32_t GetLastError() const { return m_LastError; }
    int GetDescriptor() const { return m_Descriptor; }
    void SetStillReadable(bool readable) { m_StillReadable = readable ? 1 : 0; }

    // poll with a time-out in microseconds (negative: no limit); the number of
    // ready requests, or -1.
    static int32_t Poll(pollfd* requests, int32_t count, int64_t timeoutUs);

    struct HandleEntry
    {
        Socket* socket;
        uint32_t referenceCount;
    };
    // The entry of a handle with its reference count raised; null for 0 or an
    // unknown handle.
    static HandleEntry* AcquireSocketHandle(uint32_t handle);
    // The last release removes the entry and closes and frees the socket.
    static void ReleaseSocketHandle(uint32_t handle);

private:
    void StoreError(int error);

    int m_Descriptor;
    int32_t m_StillReadable;
    int32_t m_LastError;
    State m_State;
};
} // namespace tarvic::os
