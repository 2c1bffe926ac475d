/*
 * Wraps BSD sockets and keeps a locked table that maps numeric handles to reference-counted Socket
 * objects. An inserted socket starts with one reference; AcquireSocketHandle adds one and
 * ReleaseSocketHandle drops one, destroying the socket with the last. Failed transfers return 1
 * and store a translated code both in the object and through SetLastError.
 */
#include "os/Socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <map>

#include "Runtime/Threads/LockRank.h"
#include "os/SocketTable.h"
#include "os/ErrorCodes.h"
#include "os/FastMutex.h"

namespace tarvic::os
{
namespace
{
// Flags the class library may pass: out-of-band, peek, do not route, and
// the two it uses for partial transfers.
constexpr int32_t kSupportedFlags = 0x8017;

struct SocketTable
{
    FastMutex mutex{LockRank::kSockets};
    std::map<uint32_t, Socket::HandleEntry> entries;
};

int64_t MonotonicMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Two seconds and 3500 nanoseconds give 2000003.
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

SocketTable& GetSocketTable()
{
    static SocketTable* const s_Table = new SocketTable();
    return *s_Table;
}
[[maybe_unused]] SocketTable& s_SocketTableAtStart = GetSocketTable();
} // namespace

bool InsertSocketHandle(uint32_t handle, Socket* socket)
{
    if (handle == 0)
        return false;
    SocketTable& table = GetSocketTable();
    FastAutoLock lock(&table.mutex);
    // A handle already in the table keeps its entry and the result is false; the table has then
    // not taken the new socket over.
    return table.entries.emplace(handle, Socket::HandleEntry{socket, 1}).second;
}

Socket::Socket(int descriptor)
    : m_Descriptor(descriptor), m_StillReadable(0), m_LastError(0), m_State(descriptor != -1 ? kStateOpen : kStateClosed)
{
}

Socket::~Socket()
{
    if (m_Descriptor != -1)
        close(m_Descriptor);
}

void Socket::StoreError(int error)
{
    m_LastError = SocketErrnoToErrorCode(error);
    SetLastError(m_LastError);
}

int32_t Socket::Close()
{
    m_LastError = 0;
    // The descriptor is forgotten even when close fails, because Linux may have released it
    // already and a second close could hit a number reused elsewhere. The failure shows only in
    // the stored error, as the return value is 0 either way.
    if (m_State == kStateOpen && m_Descriptor != -1 && close(m_Descriptor) == -1)
        StoreError(errno);
    m_Descriptor = -1;
    m_State = kStateClosed;
    return 0;
}

int32_t Socket::Receive(uint8_t* buffer, int32_t count, int32_t flags, int32_t* received)
{
    *received = 0;
    if (flags != 0 && (flags & ~kSupportedFlags) != 0)
    {
        m_LastError = kErrorCodeSocketOperationNotSupported;
        SetLastError(m_LastError);
        return 1;
    }
    ssize_t result;
    do
    {
        // Only the three lowest flags reach the kernel; the two for partial transfers are accepted
        // and dropped.
        result = recvfrom(m_Descriptor, buffer, static_cast<size_t>(count < 0 ? 0 : count), flags & 0x7, nullptr, nullptr);
    } while (result == -1 && errno == EINTR);
    // Zero bytes for a non-empty request means the peer has finished sending. That is reported as
    // an interruption unless m_StillReadable is 1, when it counts as a successful read of nothing.
    if (result == 0 && count > 0 && m_StillReadable != 1)
    {
        m_LastError = kErrorCodeSocketInterrupted;
        SetLastError(m_LastError);
        return 1;
    }
    if (result == -1)
    {
        StoreError(errno);
        return 1;
    }
    *received = static_cast<int32_t>(result);
    return 0;
}

int32_t Socket::Send(const uint8_t* data, int32_t count, int32_t flags, int32_t* sent)
{
    *sent = 0;
    if ((flags & ~kSupportedFlags) != 0)
    {
        m_LastError = kErrorCodeSocketOperationNotSupported;
        SetLastError(m_LastError);
        return 1;
    }
    ssize_t result;
    do
    {
        // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which ends the
        // process by default; now it fails with EPIPE.
        result = send(m_Descriptor, data, static_cast<size_t>(count < 0 ? 0 : count), flags | MSG_NOSIGNAL);
    } while (result == -1 && errno == EINTR);
    if (result == -1)
    {
        StoreError(errno);
        return 1;
    }
    *sent = static_cast<int32_t>(result);
    return 0;
}

int32_t Socket::Poll(pollfd* requests, int32_t count, int64_t timeoutUs)
{
    // After an interruption the remainder shrinks by the time really spent,
    // measured on the monotonic clock, so neither frequent signals nor a
    // wall-clock step stretch or cut the time-out.
    const auto elapsedUs = [start = MonotonicMicroseconds()]() { return MonotonicMicroseconds() - start; };
    int64_t remainingUs = timeoutUs;
    for (;;)
    {
        // Microseconds are rounded down to milliseconds, so 1500 waits 1 ms and 999 does not wait
        // at all. A negative time-out waits without limit.
        const int timeoutMs = remainingUs < 0 ? -1 : static_cast<int>(remainingUs / 1000 > INT32_MAX ? INT32_MAX : remainingUs / 1000);
        const int result = poll(requests, static_cast<nfds_t>(count), timeoutMs);
        if (result != -1)
            return result;
        if (errno != EINTR)
            return -1;
        if (timeoutUs >= 0)
        {
            // Counted from the original time-out, not from the last remainder: 5000000 interrupted
            // after 2000000 leaves 3000000.
            remainingUs = timeoutUs - elapsedUs();
            if (remainingUs < 0)
                remainingUs = 0;
        }
    }
}

Socket::HandleEntry* Socket::AcquireSocketHandle(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    SocketTable& table = GetSocketTable();
    FastAutoLock lock(&table.mutex);
    const auto found = table.entries.find(handle);
    if (found == table.entries.end())
        return nullptr;
    ++found->second.referenceCount;
    // Map entries do not move when others come or go, so the pointer stays good outside the lock
    // for as long as the reference is held.
    return &found->second;
}

void Socket::ReleaseSocketHandle(uint32_t handle)
{
    if (handle == 0)
        return;
    Socket* released = nullptr;
    {
        SocketTable& table = GetSocketTable();
        FastAutoLock lock(&table.mutex);
        const auto found = table.entries.find(handle);
        if (found == table.entries.end())
            return;
        // Insert sets 1, an acquire makes it 2, and two releases bring it to 0.
        if (--found->second.referenceCount != 0)
            return;
        released = found->second.socket;
        // Erased under the lock so that no new acquire can find the socket; closing and deleting
        // it then happen outside, without holding up other threads.
        table.entries.erase(found);
    }
    if (released != nullptr)
    {
        if (released->m_Descriptor != -1)
            released->Close();
        delete released;
    }
}
} // namespace tarvic::os
