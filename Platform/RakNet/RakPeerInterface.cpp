/*
 * Runs a message peer over TCP streams, with one network thread for connecting, accepting, reading
 * and closing. Application calls change the shared State under its mutex and wake that thread,
 * which works through the handshake and turns frames into packets. Sends go directly from the
 * caller's thread or, in a burst, through a queue per connection that the network thread writes.
 * Received packets wait in a queue until ReceiveIgnoreRPC hands them out, and DeallocatePacket
 * returns their memory for reuse. Startup has to succeed before connections can be made, and
 * Shutdown joins the thread.
 */
#include "Platform/RakNet/RakPeerInterface.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/Frames.h"

namespace RakNet
{
namespace
{
// An outgoing stream goes from TcpConnecting to AwaitAnswer to Connected, and an accepted one from
// AwaitHello to Connected. Closing follows Connected when this side sends a close notice. Phases
// change under the peer's mutex.
enum class Phase
{
    TcpConnecting, // client: waiting for the stream to open (fd -1 between attempts)
    AwaitHello,    // server: waiting for the client's hello
    AwaitAnswer,   // client: hello sent, waiting for the answer or the pong
    Connected,
    Closing, // our close notice went out; dropped silently at the other side's end
};

// One stream to one address, for a lasting connection or a single ping. It is shared by pointer,
// so a sender that found it can finish after the network thread has taken it off the list.
struct Connection
{
    // -1 means no socket yet or a wait between attempts, and -2 means dropped for good; Run opens
    // a stream just for -1.
    int fd = -1;
    SystemAddress address;
    RakNetGUID guid;
    Phase phase = Phase::TcpConnecting;
    Frames::Purpose purpose = Frames::Purpose::Connect;
    std::string password;
    // Counts the attempt under way too, so a value of 3 allows three tries in all.
    unsigned attemptsLeft = 0;
    unsigned attemptInterval = 0;
    // On GetTime's millisecond clock; 0 makes the first attempt due at once.
    uint64_t nextAttempt = 0;
    Frames::FrameDecoder decoder;
    // Guards fd against closing while a writer is in it, and the queue below.
    std::mutex sendMutex;
    // A burst's messages after its first, waiting for the network thread to
    // write them in one call.
    std::vector<uint8_t> pending;
    uint64_t lastWrite = 0; // microseconds of the steady clock
    // Set by CloseConnection on the application's thread; the network thread sees it and does the
    // closing.
    std::atomic<bool> dropRequested{false};
    // Only accepted streams count against the limit on incoming connections.
    bool incoming = false;
};
using ConnectionPtr = std::shared_ptr<Connection>;

// The address is already in network byte order, but the port is kept in host order and has to be
// swapped.
sockaddr_in ToSockaddr(const SystemAddress& address)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = address.binaryAddress;
    result.sin_port = htons(address.port);
    return result;
}

SystemAddress FromSockaddr(const sockaddr_in& address)
{
    SystemAddress result;
    result.binaryAddress = address.sin_addr.s_addr;
    result.port = ntohs(address.sin_port);
    return result;
}

// Takes the first IPv4 result and leaves the address alone on failure. A name lookup can block for
// long, so Connect and Ping call this before they take the peer's mutex.
bool Resolve(const char* host, uint16_t port, SystemAddress& address)
{
    if (host == nullptr)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    address = FromSockaddr(*reinterpret_cast<const sockaddr_in*>(found->ai_addr));
    // The lookup was made without a service name, so the port has to be filled in here.
    address.port = port;
    freeaddrinfo(found);
    return true;
}

// Messages closer together than this are a burst: the first goes straight out,
// the rest queue for one write by the network thread, woken once.
constexpr uint64_t kBurstMicroseconds = 50;
// Beyond this much queued the sender writes the queue itself, waiting for room
// as a direct write does.
constexpr size_t kPendingLimit = size_t{1} << 20;

uint64_t NowMicroseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Writes the parts in order, in as few calls as the socket allows; without
// waiting, it stops where the socket is full. The bytes written, or nothing
// when the connection failed.
std::optional<size_t> WriteParts(int fd, std::span<iovec> parts, bool wait)
{
    msghdr message{};
    message.msg_iov = parts.data();
    message.msg_iovlen = parts.size();
    size_t total = 0;
    // Callers pass at least one byte in total, because a call that writes nothing counts as a
    // failure below.
    while (message.msg_iovlen > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed stream into an error; otherwise SIGPIPE could end
        // the process.
        ssize_t written = sendmsg(fd, &message, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK))
            return total;
        if (written <= 0)
            return std::nullopt;
        total += static_cast<size_t>(written);
        // Steps over finished and empty parts. With parts of 0, 9 and 100 bytes and 50 written,
        // the first two go and the third resumes 41 bytes in with 59 left.
        while (message.msg_iovlen > 0 && static_cast<size_t>(written) >= message.msg_iov->iov_len)
        {
            written -= static_cast<ssize_t>(message.msg_iov->iov_len);
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen > 0)
        {
            message.msg_iov->iov_base = static_cast<uint8_t*>(message.msg_iov->iov_base) + written;
            message.msg_iov->iov_len -= static_cast<size_t>(written);
        }
    }
    return total;
}

// Network thread: what the senders queued, as far as the socket takes it
// without waiting. True when some remains. A sender holding the lock either
// writes the queue itself or signals again after queueing.
bool FlushPending(Connection& connection)
{
    // The lock is only tried, since a sender may hold it while it waits for room in a full socket,
    // and the network thread must not stall with it.
    std::unique_lock lock(connection.sendMutex, std::try_to_lock);
    if (!lock.owns_lock() || connection.fd < 0 || connection.pending.empty())
        return false;
    iovec part{connection.pending.data(), connection.pending.size()};
    const std::optional<size_t> written = WriteParts(connection.fd, {&part, 1}, false);
    // A flush counts as a write, so a message that comes within 50 microseconds after it is queued
    // as well.
    connection.lastWrite = NowMicroseconds();
    if (!written)
    {
        // The reader sees the broken stream and reports it.
        connection.pending.clear();
        return false;
    }
    // The unwritten tail stays at the front of the queue. Run then watches for POLLOUT to continue
    // with it.
    connection.pending.erase(connection.pending.begin(), connection.pending.begin() + static_cast<std::ptrdiff_t>(*written));
    return !connection.pending.empty();
}

// A packet and its bytes in one block. Blocks of the common size go back to the
// peer's pool when returned, so a steady stream of messages allocates nothing.
struct PacketBlock
{
    // First member, so that the address of the packet is also the address of its block, as BlockOf
    // relies on.
    Packet packet;
    // The room for bytes after the block, independent of packet.length, which a plug-in may
    // shorten.
    size_t capacity = 0;
};
constexpr size_t kPooledCapacity = 240;
// Holds for each of the two pools, so one keeps at most 4096 * 240 = 983040 message bytes.
constexpr size_t kPoolLimit = 4096;

void FreeBlock(PacketBlock* block)
{
    // The block was built with placement new in raw memory, so it is destroyed and released in two
    // steps; a plain delete would not match.
    block->~PacketBlock();
    ::operator delete(block);
}

// A packet of the size from the pool, or new when the pool is empty or the size
// is uncommon.
Packet* TakePacket(std::vector<PacketBlock*>& pool, size_t size)
{
    // The caller must have the pool to itself: the returned pool needs queueMutex, while the spare
    // pool belongs to the network thread.
    PacketBlock* block = nullptr;
    if (size <= kPooledCapacity && !pool.empty())
    {
        block = pool.back();
        pool.pop_back();
        // Clears the sender and sizes left from the block's last use.
        block->packet = Packet{};
    }
    else
    {
        // A 12-byte message still gets 240 bytes, which makes its block reusable. One of 1000
        // bytes gets exactly that and is freed when it comes back.
        const size_t capacity = std::max(size, kPooledCapacity);
        block = new (::operator new(sizeof(PacketBlock) + capacity)) PacketBlock;
        block->capacity = capacity;
    }
    block->packet.data = reinterpret_cast<uint8_t*>(block + 1);
    block->packet.length = static_cast<uint32_t>(size);
    // Assumes whole bytes; callers that know the exact bit count overwrite it.
    block->packet.bitSize = static_cast<uint32_t>(size * 8);
    return &block->packet;
}

// Keeps a block for reuse, or frees it when it is uncommon or the pool is full.
void GiveBack(std::vector<PacketBlock*>& pool, PacketBlock* block)
{
    if (block->capacity == kPooledCapacity && pool.size() < kPoolLimit)
        pool.push_back(block);
    else
        FreeBlock(block);
}

PacketBlock* BlockOf(Packet* packet)
{
    return reinterpret_cast<PacketBlock*>(packet);
}

uint64_t RandomGuid()
{
    std::random_device device;
    const uint64_t value = (uint64_t{device()} << 32) | device();
    // All ones is the unassigned GUID.
    return value == ~uint64_t{0} ? 1 : value;
}
} // namespace

// All that the application's threads and the network thread share. The main mutex guards the
// connection list, phases and settings, while narrower locks cover sending, waking and the packet
// queue. A thread holding the main mutex may take a narrower one, but not the other way round, or
// two threads could wait for each other.
struct RakPeerInterface::State
{
    RakPeerInterface* owner = nullptr;
    mutable std::mutex mutex;
    // True from a successful Startup to the end of Shutdown; stopping tells Run to leave its loop.
    bool active = false;
    bool stopping = false;
    int listenFd = -1;
    // A pipe: Run polls the first end and Wake writes to the second. Both are -1 while the peer is
    // not running.
    int wakeFds[2] = {-1, -1};
    // A sender wakes the thread without the peer's lock; the write end closes
    // only between wakes.
    std::mutex wakeMutex;
    std::thread thread;
    // Signalled by Drop, so that Shutdown can wait for closing connections to go.
    std::condition_variable drained;

    // Starts at 0, which refuses incoming connections until the application raises it.
    uint16_t maximumIncoming = 0;
    std::string incomingPassword;
    bool occasionalPing = false;
    // Chosen once per object, so it survives a Shutdown followed by a new Startup.
    RakNetGUID guid{RandomGuid()};
    SystemAddress bound;
    // A connection's position in this list is the systemIndex given to its packets.
    std::vector<ConnectionPtr> connections;
    std::map<std::string, RPCFunction> calls;
    std::vector<uint32_t> banned;

    // The received packets, the plug-ins that see them and the returned blocks
    // have a lock of their own (taken after the peer's): the application's polls
    // and returns never wait on the network thread's reads.
    std::mutex queueMutex;
    std::deque<Packet*> packets;
    std::vector<PluginInterface*> plugins;
    std::vector<PacketBlock*> returned;
    // The queue's length, so that a poll of an empty queue takes no lock.
    std::atomic<size_t> queued{0};

    // A sender that queued sets the first and wakes the network thread only
    // when the second says it sleeps (or is about to: it reads the first after).
    std::atomic<bool> flushWanted{false};
    std::atomic<bool> polling{false};

    // The network thread's own: its read buffer, the blocks it fills without
    // a lock, the packets of one read, and its poll lists.
    std::vector<uint8_t> readBuffer = std::vector<uint8_t>(65536);
    std::vector<PacketBlock*> spare;
    std::vector<Packet*> batch;
    std::vector<pollfd> polls;
    std::vector<ConnectionPtr> polled;
    std::vector<ConnectionPtr> snapshot;

    // A message to the connection: written at once, or queued behind the
    // burst it belongs to (a frame of the handshake or a close always goes
    // out at once, after what is queued).
    bool SendParts(Connection& connection, const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize, bool mayQueue)
    {
        {
            std::lock_guard lock(connection.sendMutex);
            if (connection.fd < 0)
                return false;
            const uint64_t now = NowMicroseconds();
            // Three cases write at once: a frame that may not queue, an idle stream with nothing
            // queued, and a queue that would pass its limit. For messages at 0, 10 and 20
            // microseconds, the first is written and the other two are queued. While anything is
            // queued, later messages join or follow it, which keeps the order.
            if (!mayQueue || (connection.pending.empty() && now - connection.lastWrite >= kBurstMicroseconds) ||
                connection.pending.size() + headSize + bodySize > kPendingLimit)
                return WriteNowLocked(connection, head, headSize, body, bodySize);
            // The bytes are copied, so the caller's buffer is free for reuse after the return.
            // True then means queued, not yet written.
            connection.pending.insert(connection.pending.end(), head, head + headSize);
            connection.pending.insert(connection.pending.end(), body, body + bodySize);
        }
        // Signalled once the queue is visible: a flush that found the lock held
        // then either sees the flag before it sleeps or is woken. Only the first
        // of a burst wakes the thread; the rest find it awake.
        if (!flushWanted.exchange(true) && polling.load())
            Wake();
        return true;
    }

    // Caller holds the connection's send lock: the queue, then the message.
    static bool WriteNowLocked(Connection& connection, const uint8_t* head, size_t headSize, const uint8_t* body, size_t bodySize)
    {
        // The queue comes first so that older messages stay ahead. The casts are needed because
        // iovec has no const pointer; sendmsg only reads the bytes.
        iovec parts[3] = {{connection.pending.data(), connection.pending.size()},
                          {const_cast<uint8_t*>(head), headSize},
                          {const_cast<uint8_t*>(body), bodySize}};
        const bool written = WriteParts(connection.fd, parts, true).has_value();
        // Cleared on failure too: part of it may have gone out, and a broken stream cannot be
        // resumed.
        connection.pending.clear();
        connection.lastWrite = NowMicroseconds();
        return written;
    }

    bool SendFrame(Connection& connection, const std::vector<uint8_t>& frame)
    {
        return SendParts(connection, frame.data(), frame.size(), nullptr, 0, false);
    }

    void Wake()
    {
        const uint8_t byte = 0;
        // Keeps Shutdown from closing the pipe between the check and the write. The pipe does not
        // block, and a failed write to a full one is harmless, since the bytes already in it wake
        // the thread.
        std::lock_guard lock(wakeMutex);
        if (wakeFds[1] >= 0)
            (void)!write(wakeFds[1], &byte, 1);
    }

    // Caller holds both locks: the packets, filled, join the queue from the sender.
    void QueueLocked(std::span<Packet* const> received, const Connection& from)
    {
        SystemAddress address = from.address;
        const auto slot = std::find_if(connections.begin(), connections.end(), [&](const ConnectionPtr& c) { return c.get() == &from; });
        // Later entries move down when a connection is dropped, so the index is valid for the
        // moment of queueing. Notices have to be pushed before Drop, while the connection is still
        // in the list.
        address.systemIndex = static_cast<uint16_t>(slot - connections.begin());
        for (Packet* packet : received)
        {
            packet->systemAddress = address;
            packet->guid = from.guid;
            packets.push_back(packet);
        }
        // Pairs with the acquire load in ReceiveIgnoreRPC, which skips the lock when it reads 0.
        queued.store(packets.size(), std::memory_order_release);
    }

    // Caller holds the mutex.
    void Push(uint8_t identifier, const Connection& from, const uint8_t* body = nullptr, size_t bodySize = 0)
    {
        std::lock_guard queueLock(queueMutex);
        // Uses the returned pool because application threads push notices too, as Connect does,
        // and the spare pool is the network thread's alone.
        Packet* packet = TakePacket(returned, 1 + bodySize);
        packet->data[0] = identifier;
        if (bodySize > 0)
            std::memcpy(packet->data + 1, body, bodySize);
        QueueLocked({&packet, 1}, from);
    }

    // Caller holds the mutex.
    void PushBytes(const std::vector<uint8_t>& bytes, uint32_t bitCount, const Connection& from)
    {
        std::lock_guard queueLock(queueMutex);
        Packet* packet = TakePacket(returned, bytes.size());
        std::memcpy(packet->data, bytes.data(), bytes.size());
        // Replaces the rounded size: a 12-bit message has length 2 and bitSize 12, not 16.
        packet->bitSize = bitCount;
        QueueLocked({&packet, 1}, from);
    }

    // Caller holds the mutex: the packets of one read join the queue under one
    // lock, and the network thread takes back the returned blocks.
    void FlushBatch(const Connection& from)
    {
        if (batch.empty())
            return;
        std::lock_guard queueLock(queueMutex);
        QueueLocked(batch, from);
        batch.clear();
        // Moves blocks over while the lock is held anyway, so that TakePacket can fill the next
        // packets without one.
        while (!returned.empty() && spare.size() < kPoolLimit)
        {
            spare.push_back(returned.back());
            returned.pop_back();
        }
    }

    void DiscardBatch()
    {
        for (Packet* packet : batch)
            GiveBack(spare, BlockOf(packet));
        batch.clear();
    }

    // A connected stream's bytes, read and cut into packets without the peer's
    // lock; the lock is taken once per read, to queue them in order and to
    // handle whatever is not a message. Caller holds the lock.
    void ReadConnected(const ConnectionPtr& connection, std::unique_lock<std::mutex>& lock)
    {
        // A bounded share per wake-up, so that one busy stream cannot starve the rest.
        for (int round = 0; round < 16; ++round)
        {
            // Senders and other calls can proceed during the read. The descriptor stays open
            // meanwhile, because this thread is the one that closes it.
            lock.unlock();
            ssize_t received = 0;
            do
                received = recv(connection->fd, readBuffer.data(), readBuffer.size(), MSG_DONTWAIT);
            while (received < 0 && errno == EINTR);
            // Worked out before other calls can change errno.
            const bool wouldBlock = received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            // A frame that is not a well-formed message ends the fast path.
            std::optional<std::span<const uint8_t>> other;
            if (received > 0)
            {
                connection->decoder.Append(readBuffer.data(), static_cast<size_t>(received));
                // Ends with an empty value when no whole frame is left, or with the frame that
                // stopped it. That view points into the decoder's buffer and has to be used before
                // the next Append.
                while ((other = connection->decoder.NextView()))
                {
                    const std::span<const uint8_t> frame = *other;
                    const std::optional<uint32_t> bitCount = static_cast<Frames::Kind>(frame[0]) == Frames::Kind::Data
                                                                 ? Frames::DecodeDataBitCount(frame.data() + 1, frame.size() - 1)
                                                                 : std::nullopt;
                    if (!bitCount)
                        break;
                    // Skips the kind byte and the 4-byte bit count: a 7-byte frame carries 2
                    // message bytes.
                    const size_t size = frame.size() - 5;
                    Packet* packet = TakePacket(spare, size);
                    std::memcpy(packet->data, frame.data() + 5, size);
                    packet->bitSize = *bitCount;
                    batch.push_back(packet);
                }
            }
            lock.lock();
            // The application may have closed the connection while the lock was free, so the state
            // is checked again.
            if (connection->phase != Phase::Connected || connection->dropRequested)
            {
                // Closed from this side meanwhile: what came after is not delivered.
                DiscardBatch();
                // For a connection in Closing this is the other end finishing its side, which
                // completes the close. A requested drop is left to Run.
                if (!wouldBlock && received <= 0 && !connection->dropRequested)
                    OnEndOfStream(connection);
                return;
            }
            // Queued ahead of any notice below, so the application gets the last messages before
            // it learns that the connection ended.
            FlushBatch(*connection);
            if (other)
            {
                // A close or a foreign frame: either ends the connection.
                OnFrame(connection, std::vector<uint8_t>(other->begin(), other->end()));
                return;
            }
            if (wouldBlock)
                return;
            // Zero bytes is the other end's orderly close; a failed decoder has lost the frame
            // boundaries and cannot go on.
            if (received <= 0 || connection->decoder.Failed())
            {
                OnEndOfStream(connection);
                return;
            }
        }
    }

    // Caller holds the mutex; the network thread alone closes descriptors.
    void Drop(const ConnectionPtr& connection)
    {
        {
            // Waits for a sender that is inside a write; closing under it could send its bytes to
            // an unrelated descriptor with the same number.
            std::lock_guard lock(connection->sendMutex);
            if (connection->fd >= 0)
            {
                // What a burst left queued goes as far as it can without waiting.
                iovec part{connection->pending.data(), connection->pending.size()};
                if (!connection->pending.empty())
                    WriteParts(connection->fd, {&part, 1}, false);
                close(connection->fd);
            }
            connection->pending.clear();
            // Senders that still hold the pointer see a negative value and return false, and Run
            // does not take it for a pending attempt.
            connection->fd = -2;
        }
        // This shifts the list, so callers loop over a copy and do not pass a reference to one of
        // its own elements.
        std::erase(connections, connection);
        drained.notify_all();
    }

    bool StartStream(Connection& connection)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const int one = 1;
        // Small messages go out without waiting to be merged; the burst queue does the merging
        // instead.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        const sockaddr_in target = ToSockaddr(connection.address);
        // A non-blocking connect normally reports EINPROGRESS. Service learns the outcome once
        // poll reports the socket.
        if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0 && errno != EINPROGRESS)
        {
            close(fd);
            return false;
        }
        std::lock_guard lock(connection.sendMutex);
        connection.fd = fd;
        return true;
    }

    void FailAttempt(const ConnectionPtr& connection)
    {
        {
            std::lock_guard lock(connection->sendMutex);
            if (connection->fd >= 0)
                close(connection->fd);
            connection->fd = -1;
        }
        // With three attempts, the first two failures schedule another try and the third ends the
        // connection.
        if (connection->attemptsLeft > 1)
        {
            --connection->attemptsLeft;
            connection->nextAttempt = GetTime() + connection->attemptInterval;
            return;
        }
        // Failed pings end without a notice. The push comes before Drop so that the sender's index
        // can still be found.
        if (connection->purpose == Frames::Purpose::Connect)
            Push(ID_CONNECTION_ATTEMPT_FAILED, *connection);
        Drop(connection);
    }

    // Streams that have not finished the handshake take no place.
    uint16_t IncomingCount() const
    {
        return static_cast<uint16_t>(std::count_if(connections.begin(), connections.end(),
                                                   [](const ConnectionPtr& c) { return c->phase == Phase::Connected && c->incoming; }));
    }

    // Moves a connection through the handshake and ends it on a frame its phase does not expect.
    // Called on the network thread with the mutex held; the connection may be dropped on return,
    // so callers must check before they use it again.
    void OnFrame(const ConnectionPtr& connection, const std::vector<uint8_t>& frame)
    {
        const auto kind = static_cast<Frames::Kind>(frame[0]);
        const uint8_t* payload = frame.data() + 1;
        const size_t size = frame.size() - 1;
        switch (connection->phase)
        {
        case Phase::AwaitHello:
        {
            const std::optional<Frames::Hello> hello = kind == Frames::Kind::Hello ? Frames::DecodeHello(payload, size) : std::nullopt;
            if (!hello)
            {
                Drop(connection);
                return;
            }
            const bool full = IncomingCount() >= maximumIncoming;
            if (hello->purpose != Frames::Purpose::Connect)
            {
                // A plain ping is answered even by a full host, the other kind just when a place
                // is free. Either way the stream has done its work and is dropped.
                if (hello->purpose == Frames::Purpose::Ping || !full)
                    SendFrame(*connection, Frames::EncodePong(GetTime()));
                Drop(connection);
                return;
            }
            uint8_t result = ID_CONNECTION_REQUEST_ACCEPTED;
            // The order decides which reason the client hears: a banned address learns nothing
            // about its password, and a wrong password is reported even when the host is full.
            if (std::find(banned.begin(), banned.end(), connection->address.binaryAddress) != banned.end())
                result = ID_CONNECTION_BANNED;
            else if (hello->password != incomingPassword)
                result = ID_INVALID_PASSWORD;
            else if (full)
                result = ID_NO_FREE_INCOMING_CONNECTIONS;
            SendFrame(*connection, Frames::EncodeAnswer({result, guid.g}));
            if (result != ID_CONNECTION_REQUEST_ACCEPTED)
            {
                Drop(connection);
                return;
            }
            // The client's identity comes from its hello; packets queued from now on carry it.
            connection->guid.g = hello->guid;
            connection->phase = Phase::Connected;
            Push(ID_NEW_INCOMING_CONNECTION, *connection);
            return;
        }
        case Phase::AwaitAnswer:
        {
            if (connection->purpose != Frames::Purpose::Connect)
            {
                const std::optional<uint64_t> time = kind == Frames::Kind::Pong ? Frames::DecodePong(payload, size) : std::nullopt;
                if (time)
                {
                    BitStream body;
                    // Written through BitStream, so the time has the layout that a BitStream
                    // reader expects.
                    body.Write(*time);
                    Push(ID_PONG, *connection, body.GetData(), body.GetNumberOfBytesUsed());
                }
                Drop(connection);
                return;
            }
            const std::optional<Frames::Answer> answer = kind == Frames::Kind::Answer ? Frames::DecodeAnswer(payload, size) : std::nullopt;
            // The result becomes the identifier of a local packet, so just the four known outcomes
            // pass; any other is reported as a failed attempt.
            if (!answer || (answer->result != ID_CONNECTION_REQUEST_ACCEPTED && answer->result != ID_INVALID_PASSWORD &&
                            answer->result != ID_NO_FREE_INCOMING_CONNECTIONS && answer->result != ID_CONNECTION_BANNED))
            {
                Push(ID_CONNECTION_ATTEMPT_FAILED, *connection);
                Drop(connection);
                return;
            }
            connection->guid.g = answer->guid;
            // The application can poll this notice before the phase changes below, but a Send it
            // then makes waits for the mutex and finds the connection ready.
            Push(answer->result, *connection);
            if (answer->result == ID_CONNECTION_REQUEST_ACCEPTED)
                connection->phase = Phase::Connected;
            else
                Drop(connection);
            return;
        }
        case Phase::Connected:
            if (kind == Frames::Kind::Data)
            {
                // Well-formed data reaches this point when it arrived right behind the handshake
                // and Service was still reading; otherwise ReadConnected queues it directly.
                if (std::optional<Frames::DataMessage> message = Frames::DecodeData(payload, size))
                {
                    PushBytes(message->bytes, message->bitCount, *connection);
                    return;
                }
            }
            else if (kind == Frames::Kind::Close)
            {
                Push(ID_DISCONNECTION_NOTIFICATION, *connection);
                Drop(connection);
                return;
            }
            // Anything else means the other end speaks another framing.
            Push(ID_CONNECTION_LOST, *connection);
            Drop(connection);
            return;
        case Phase::Closing:
        case Phase::TcpConnecting:
            return;
        }
    }

    // Reports by phase: a connected stream was lost, and an unanswered connect has failed. Pings,
    // unfinished incoming handshakes and closes begun by this side end silently.
    void OnEndOfStream(const ConnectionPtr& connection)
    {
        if (connection->phase == Phase::Connected)
            Push(ID_CONNECTION_LOST, *connection);
        else if (connection->phase == Phase::AwaitAnswer && connection->purpose == Frames::Purpose::Connect)
            Push(ID_CONNECTION_ATTEMPT_FAILED, *connection);
        Drop(connection);
    }

    void Service(const ConnectionPtr& connection, short events)
    {
        if (connection->phase == Phase::TcpConnecting)
        {
            int error = 0;
            socklen_t length = sizeof(error);
            // The socket turned writable or failed; SO_ERROR tells which way the connect went.
            getsockopt(connection->fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0 || (events & (POLLERR | POLLHUP)) != 0)
            {
                FailAttempt(connection);
                return;
            }
            // Established: writers block from here on; the reader never does.
            fcntl(connection->fd, F_SETFL, fcntl(connection->fd, F_GETFL) & ~O_NONBLOCK);
            connection->phase = Phase::AwaitAnswer;
            Frames::Hello hello{connection->purpose, guid.g, connection->password};
            if (!SendFrame(*connection, Frames::EncodeHello(hello)))
                FailAttempt(connection);
            return;
        }
        uint8_t buffer[65536];
        // A bounded share per wake-up, so that a busy sender cannot hold the lock.
        for (int round = 0; round < 16; ++round)
        {
            const ssize_t received = recv(connection->fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (received < 0 && errno == EINTR)
                continue;
            if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (received <= 0)
            {
                OnEndOfStream(connection);
                return;
            }
            // The bytes are read and thrown away, because the end of the stream shows up only
            // after them.
            if (connection->phase == Phase::Closing)
                continue;
            connection->decoder.Append(buffer, static_cast<size_t>(received));
            while (std::optional<std::vector<uint8_t>> frame = connection->decoder.Next())
            {
                OnFrame(connection, *frame);
                // The frame may have dropped the connection; the frames behind it are then
                // ignored.
                if (connection->fd < 0)
                    return;
            }
            if (connection->decoder.Failed())
            {
                OnEndOfStream(connection);
                return;
            }
        }
    }

    void Accept()
    {
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        // Takes one stream per pass; poll reports the listener again if more are waiting. The new
        // socket blocks on writes, as senders expect, while reads pass MSG_DONTWAIT.
        const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        connection->address = FromSockaddr(from);
        connection->phase = Phase::AwaitHello;
        connection->incoming = true;
        connections.push_back(connection);
    }

    // The network thread's loop: prepare the poll list, write queued bursts, sleep, then handle
    // what happened. The mutex is held except while it flushes, sleeps and receives on connected
    // streams.
    void Run()
    {
        std::unique_lock lock(mutex);
        while (!stopping)
        {
            // Cleared before the queues are flushed, so a message queued afterwards sets it again
            // and is not overlooked.
            flushWanted.store(false);
            // The pipe and the listener take the first two places, so polls[i + 2] belongs to
            // polled[i].
            polls.assign({{wakeFds[0], POLLIN, 0}, {listenFd, POLLIN, 0}});
            polled.clear();
            const uint64_t now = GetTime();
            int timeout = 1000;
            // Drop takes entries out of connections during the loop, so it runs over a copy.
            snapshot = connections;
            for (const ConnectionPtr& connection : snapshot)
            {
                if (connection->dropRequested)
                {
                    Drop(connection);
                    continue;
                }
                if (connection->fd == -1)
                {
                    if (now >= connection->nextAttempt)
                    {
                        if (!StartStream(*connection))
                        {
                            FailAttempt(connection);
                            continue;
                        }
                    }
                    else
                    {
                        // Sleeps no longer than the nearest retry: one due in 300 ms cuts the
                        // usual 1000 to 300.
                        timeout = std::min<int>(timeout, static_cast<int>(connection->nextAttempt - now));
                        continue;
                    }
                }
                // A connecting socket becomes writable when the connect is decided; the others
                // wait for something to read.
                polls.push_back({connection->fd, static_cast<short>(connection->phase == Phase::TcpConnecting ? POLLOUT : POLLIN), 0});
                polled.push_back(connection);
            }
            lock.unlock();
            // The descriptors are this thread's to close: the queues are written
            // without the peer's lock.
            for (size_t i = 0; i < polled.size(); ++i)
                if (FlushPending(*polled[i]))
                    polls[i + 2].events |= POLLOUT;
            // The order matters: this thread sets polling and then reads flushWanted, while a
            // sender sets flushWanted and then reads polling. At least one sees the other's
            // change, so a queued burst does not wait out the timeout.
            polling.store(true);
            if (!flushWanted.load())
                poll(polls.data(), polls.size(), timeout);
            polling.store(false);
            lock.lock();
            if ((polls[0].revents & POLLIN) != 0)
            {
                uint8_t drain[64];
                // Empties the pipe, so that many wakes cost one pass and old bytes do not end the
                // next sleep early.
                while (read(wakeFds[0], drain, sizeof(drain)) > 0)
                {
                }
            }
            if ((polls[1].revents & POLLIN) != 0)
                Accept();
            for (size_t i = 0; i < polled.size(); ++i)
            {
                // Earlier work in this pass may have dropped the connection or asked for it to go.
                if (polls[i + 2].revents == 0 || polled[i]->fd < 0 || polled[i]->dropRequested)
                    continue;
                if (polled[i]->phase == Phase::Connected)
                {
                    // Room to write needs nothing here, as the next pass flushes the queue. Data,
                    // errors and hang-ups all show up by reading.
                    if ((polls[i + 2].revents & ~POLLOUT) != 0)
                        ReadConnected(polled[i], lock);
                }
                else
                    Service(polled[i], polls[i + 2].revents);
            }
            // Lets go of dropped connections, so they are freed now rather than after the next
            // sleep.
            snapshot.clear();
            polled.clear();
        }
    }

    // Priority, reliability and channel change nothing on one ordered stream.
    bool SendBits(const uint8_t* data, size_t bitCount, const SystemAddress& target, bool broadcast)
    {
        // The receiver refuses empty messages and frames over kMaximumFrame. The limit leaves room
        // for the kind and bit count: (1048576 - 5) * 8 = 8388568 bits.
        if (bitCount == 0 || bitCount > size_t{Frames::kMaximumFrame - 5} * 8)
            return false;
        uint8_t header[Frames::kDataHeaderSize];
        Frames::WriteDataHeader(header, static_cast<uint32_t>(bitCount));
        const size_t byteCount = (bitCount + 7) / 8;
        if (!broadcast)
        {
            // One stream per address: its connection alone, without a list.
            ConnectionPtr receiver;
            {
                // Held for the lookup alone, because the write may block. The shared pointer keeps
                // the connection alive after the lock is released.
                std::lock_guard lock(mutex);
                const auto found =
                    std::find_if(connections.begin(), connections.end(),
                                 [&](const ConnectionPtr& c) { return c->phase == Phase::Connected && c->address == target; });
                if (found != connections.end())
                    receiver = *found;
            }
            return receiver != nullptr && SendParts(*receiver, header, sizeof(header), data, byteCount, true);
        }
        std::vector<ConnectionPtr> receivers;
        {
            std::lock_guard lock(mutex);
            // In a broadcast the target is the one left out; the unassigned address leaves out
            // nobody.
            for (const ConnectionPtr& connection : connections)
                if (connection->phase == Phase::Connected && !(connection->address == target))
                    receivers.push_back(connection);
        }
        bool sent = false;
        // The send stands before the ||, so an earlier success does not skip the remaining
        // receivers. The result is true when at least one took the message.
        for (const ConnectionPtr& connection : receivers)
            sent = SendParts(*connection, header, sizeof(header), data, byteCount, true) || sent;
        return sent;
    }

    // The caller holds the mutex. Matches in any phase, so an address that is still connecting,
    // being pinged or closing is found too.
    ConnectionPtr Find(const SystemAddress& address) const
    {
        for (const ConnectionPtr& connection : connections)
            if (connection->address == address)
                return connection;
        return nullptr;
    }
};

RakPeerInterface::RakPeerInterface() : m_State(std::make_unique<State>())
{
    m_State->owner = this;
}

RakPeerInterface::~RakPeerInterface()
{
    // Joins the network thread, after which its spare pool can be freed from here. Packets the
    // application still holds are in none of these lists and have to be returned before.
    Shutdown(0);
    State& state = *m_State;
    for (Packet* packet : state.packets)
        FreeBlock(BlockOf(packet));
    for (PacketBlock* block : state.returned)
        FreeBlock(block);
    for (PacketBlock* block : state.spare)
        FreeBlock(block);
}

bool RakPeerInterface::Startup(uint16_t maximumConnections, int, const SocketDescriptor& socketDescriptor)
{
    State& state = *m_State;
    std::lock_guard lock(state.mutex);
    if (state.active)
        return false;
    SystemAddress local;
    local.binaryAddress = htonl(INADDR_ANY);
    local.port = socketDescriptor.port;
    if (!socketDescriptor.hostAddress.empty() && !Resolve(socketDescriptor.hostAddress.c_str(), socketDescriptor.port, local))
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address = ToSockaddr(local);
    socklen_t length = sizeof(address);
    int wake[2] = {-1, -1};
    // getsockname replaces a requested port of 0 with the one the system chose. The pipe comes
    // last, so a failure at any step leaves just the socket to close.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0)
    {
        close(fd);
        return false;
    }
    {
        std::lock_guard wakeLock(state.wakeMutex);
        state.wakeFds[0] = wake[0];
        state.wakeFds[1] = wake[1];
    }
    state.listenFd = fd;
    state.bound = FromSockaddr(address);
    // Can only lower the limit set earlier: 8 with a maximum of 4 becomes 4, and 0 stays 0.
    state.maximumIncoming = std::min(state.maximumIncoming, maximumConnections);
    state.active = true;
    state.stopping = false;
    // The thread waits for the mutex at the top of Run until this call returns.
    state.thread = std::thread([&state] { state.Run(); });
    return true;
}

// Ends the session and leaves the peer ready for another Startup. With a duration of 0 no close
// notices are sent, so the other ends report a lost connection. Queued packets can still be polled
// afterwards.
void RakPeerInterface::Shutdown(unsigned blockDurationMilliseconds, uint8_t, PacketPriority)
{
    State& state = *m_State;
    std::unique_lock lock(state.mutex);
    if (!state.active)
        return;
    if (blockDurationMilliseconds > 0)
    {
        for (const ConnectionPtr& connection : state.connections)
        {
            if (connection->phase != Phase::Connected)
                continue;
            // The notice goes out before the write side is shut. The other end then closes its
            // stream, which this side's network thread sees and answers with Drop.
            state.SendFrame(*connection, Frames::EncodeClose());
            std::lock_guard sendLock(connection->sendMutex);
            if (connection->fd >= 0)
                shutdown(connection->fd, SHUT_WR);
            connection->phase = Phase::Closing;
        }
        // The wait releases the mutex, which the network thread needs to finish the closes.
        // Connections still closing after the time are dropped below.
        state.drained.wait_for(lock, std::chrono::milliseconds(blockDurationMilliseconds),
                               [&state]
                               {
                                   return std::none_of(state.connections.begin(), state.connections.end(),
                                                       [](const ConnectionPtr& c) { return c->phase == Phase::Closing; });
                               });
    }
    state.stopping = true;
    state.Wake();
    // Run needs the mutex to see stopping and leave, so joining with it held would hang.
    lock.unlock();
    state.thread.join();
    lock.lock();
    // With the network thread gone, this thread may close the descriptors. The loop runs over a
    // copy because Drop changes the list.
    for (const ConnectionPtr& connection : std::vector<ConnectionPtr>(state.connections))
        state.Drop(connection);
    close(state.listenFd);
    {
        std::lock_guard wakeLock(state.wakeMutex);
        close(state.wakeFds[0]);
        close(state.wakeFds[1]);
        state.wakeFds[0] = state.wakeFds[1] = -1;
    }
    state.listenFd = -1;
    state.active = false;
}

bool RakPeerInterface::IsActive() const
{
    std::lock_guard lock(m_State->mutex);
    return m_State->active;
}

namespace
{
ConnectionPtr MakeOutgoing(const SystemAddress& target, Frames::Purpose purpose, std::string password, unsigned attempts, unsigned interval)
{
    auto connection = std::make_shared<Connection>();
    connection->address = target;
    connection->purpose = purpose;
    connection->password = std::move(password);
    // Zero attempts still means one try.
    connection->attemptsLeft = std::max(attempts, 1u);
    connection->attemptInterval = std::max(interval, 1u);
    return connection;
}
} // namespace

// True means that an attempt has begun or the address is already connected; the outcome arrives
// later as a packet.
bool RakPeerInterface::Connect(const char* host, uint16_t port, const char* password, int passwordLength, unsigned connectionAttempts,
                               unsigned attemptIntervalMilliseconds, unsigned)
{
    SystemAddress target;
    if (!Resolve(host, port, target))
        return false;
    State& state = *m_State;
    std::lock_guard lock(state.mutex);
    if (!state.active)
        return false;
    if (const ConnectionPtr existing = state.Find(target))
    {
        // An address that is still connecting, being pinged or closing is refused; a connected one
        // gets a notice instead of a second stream.
        if (existing->phase != Phase::Connected)
            return false;
        state.Push(ID_ALREADY_CONNECTED, *existing);
        return true;
    }
    std::string secret;
    // Cut to the length DecodeHello accepts, as SetIncomingPassword also does, so a longer
    // password matches on both ends.
    if (password != nullptr && passwordLength > 0)
        secret.assign(password, std::min<size_t>(static_cast<size_t>(passwordLength), Frames::kMaximumPassword));
    state.connections.push_back(
        MakeOutgoing(target, Frames::Purpose::Connect, std::move(secret), connectionAttempts, attemptIntervalMilliseconds));
    // Without this the attempt could wait for the rest of the network thread's sleep, up to a
    // second.
    state.Wake();
    return true;
}

void RakPeerInterface::Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections)
{
    SystemAddress target;
    if (!Resolve(host, port, target))
        return;
    State& state = *m_State;
    std::lock_guard lock(state.mutex);
    if (!state.active)
        return;
    // One connection's time to answer: three attempts 500 ms apart.
    state.connections.push_back(
        MakeOutgoing(target, onlyReplyOnAcceptingConnections ? Frames::Purpose::PingIfAccepting : Frames::Purpose::Ping, {}, 3, 500));
    state.Wake();
}

void RakPeerInterface::CloseConnection(const SystemAddress& target, bool sendNotice, uint8_t, PacketPriority)
{
    State& state = *m_State;
    std::lock_guard lock(state.mutex);
    const ConnectionPtr connection = state.Find(target);
    if (connection == nullptr)
        return;
    if (sendNotice && connection->phase == Phase::Connected)
    {
        state.SendFrame(*connection, Frames::EncodeClose());
        std::lock_guard sendLock(connection->sendMutex);
        // Shutting the write side lets the other end read everything up to the notice. The network
        // thread drops the connection when that end closes in turn.
        if (connection->fd >= 0)
            shutdown(connection->fd, SHUT_WR);
        connection->phase = Phase::Closing;
        return;
    }
    // This thread must not close the descriptor itself, so it leaves a request. No notice is
    // queued for the local application.
    connection->dropRequested = true;
    state.Wake();
}

bool RakPeerInterface::Send(const BitStream* stream, PacketPriority, PacketReliability, char, const SystemAddress& target, bool broadcast)
{
    if (stream == nullptr)
        return false;
    return m_State->SendBits(stream->GetData(), stream->GetNumberOfBitsUsed(), target, broadcast);
}

bool RakPeerInterface::Send(const uint8_t* data, uint32_t length, PacketPriority, PacketReliability, char, const SystemAddress& target,
                            bool broadcast)
{
    if (data == nullptr)
        return false;
    // Widened before the multiplication, which could overflow 32 bits.
    return m_State->SendBits(data, size_t{length} * 8, target, broadcast);
}

Packet* RakPeerInterface::ReceiveIgnoreRPC()
{
    Packet* packet = nullptr;
    std::vector<PluginInterface*> plugins;
    State& state = *m_State;
    if (state.queued.load(std::memory_order_acquire) == 0)
        return nullptr;
    {
        std::lock_guard lock(state.queueMutex);
        // Checked again under the lock, since another thread may have taken the last packet.
        if (state.packets.empty())
            return nullptr;
        packet = state.packets.front();
        state.packets.pop_front();
        state.queued.store(state.packets.size(), std::memory_order_release);
        if (!state.plugins.empty())
            plugins = state.plugins;
    }
    for (PluginInterface* plugin : plugins)
        plugin->OnReceive(*packet);
    return packet;
}

// Accepts null. Blocks collect here until FlushBatch passes them to the network thread.
void RakPeerInterface::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    std::lock_guard lock(m_State->queueMutex);
    GiveBack(m_State->returned, BlockOf(packet));
}

void RakPeerInterface::SetMaximumIncomingConnections(uint16_t count)
{
    std::lock_guard lock(m_State->mutex);
    m_State->maximumIncoming = count;
}

uint16_t RakPeerInterface::GetMaximumIncomingConnections() const
{
    std::lock_guard lock(m_State->mutex);
    return m_State->maximumIncoming;
}

uint16_t RakPeerInterface::NumberOfConnections() const
{
    std::lock_guard lock(m_State->mutex);
    return static_cast<uint16_t>(std::count_if(m_State->connections.begin(), m_State->connections.end(),
                                               [](const ConnectionPtr& c) { return c->phase == Phase::Connected; }));
}

// Bans the address whatever its port; text that does not parse is ignored. The list is read at the
// hello, so existing connections stay.
void RakPeerInterface::AddToBanList(const char* address)
{
    SystemAddress parsed;
    if (!parsed.FromString(address))
        return;
    std::lock_guard lock(m_State->mutex);
    m_State->banned.push_back(parsed.binaryAddress);
}

// Null or a length of 0 leaves an empty password, which a client that sends none will match.
void RakPeerInterface::SetIncomingPassword(const char* password, int passwordLength)
{
    std::lock_guard lock(m_State->mutex);
    m_State->incomingPassword.clear();
    if (password != nullptr && passwordLength > 0)
        m_State->incomingPassword.assign(password, std::min<size_t>(static_cast<size_t>(passwordLength), Frames::kMaximumPassword));
}

std::string RakPeerInterface::GetIncomingPassword() const
{
    std::lock_guard lock(m_State->mutex);
    return m_State->incomingPassword;
}

void RakPeerInterface::InitializeSecurity(const char*, const char*, const char*, const char*)
{
}

void RakPeerInterface::DisableSecurity()
{
}

void RakPeerInterface::SetOccasionalPing(bool doPing)
{
    std::lock_guard lock(m_State->mutex);
    m_State->occasionalPing = doPing;
}

bool RakPeerInterface::GetOccasionalPing() const
{
    std::lock_guard lock(m_State->mutex);
    return m_State->occasionalPing;
}

SystemAddress RakPeerInterface::GetInternalID(const SystemAddress& target) const
{
    std::lock_guard lock(m_State->mutex);
    // The unassigned address asks for the listening address. For any other, the result is the
    // local end of the stream to it, found under the send lock so that the descriptor stays open.
    if (target == UNASSIGNED_SYSTEM_ADDRESS)
        return m_State->active ? m_State->bound : UNASSIGNED_SYSTEM_ADDRESS;
    const ConnectionPtr connection = m_State->Find(target);
    if (connection == nullptr)
        return UNASSIGNED_SYSTEM_ADDRESS;
    std::lock_guard sendLock(connection->sendMutex);
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (connection->fd < 0 || getsockname(connection->fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return UNASSIGNED_SYSTEM_ADDRESS;
    return FromSockaddr(local);
}

SystemAddress RakPeerInterface::GetExternalID(const SystemAddress& target) const
{
    return GetInternalID(target);
}

RakNetGUID RakPeerInterface::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    std::lock_guard lock(m_State->mutex);
    // The unassigned address stands for this peer itself. Others have a GUID here only once they
    // are connected.
    if (address == UNASSIGNED_SYSTEM_ADDRESS)
        return m_State->guid;
    const ConnectionPtr connection = m_State->Find(address);
    return connection != nullptr && connection->phase == Phase::Connected ? connection->guid : UNASSIGNED_RAKNET_GUID;
}

SystemAddress RakPeerInterface::GetSystemAddressFromGuid(const RakNetGUID& guid) const
{
    std::lock_guard lock(m_State->mutex);
    for (const ConnectionPtr& connection : m_State->connections)
        if (connection->phase == Phase::Connected && connection->guid == guid)
            return connection->address;
    return UNASSIGNED_SYSTEM_ADDRESS;
}

RakNetGUID RakPeerInterface::GetMyGUID() const
{
    std::lock_guard lock(m_State->mutex);
    return m_State->guid;
}

void RakPeerInterface::AttachPlugin(PluginInterface* plugin)
{
    {
        std::lock_guard lock(m_State->queueMutex);
        // A plug-in attached twice is kept once and gets no second OnAttach. The peer stores a
        // plain pointer and does not own it, so it has to be detached before it is destroyed.
        if (plugin == nullptr || std::find(m_State->plugins.begin(), m_State->plugins.end(), plugin) != m_State->plugins.end())
            return;
        m_State->plugins.push_back(plugin);
    }
    // Called after the lock is released, so the plug-in can use the peer from its callback.
    plugin->OnAttach(this);
}

void RakPeerInterface::DetachPlugin(PluginInterface* plugin)
{
    {
        std::lock_guard lock(m_State->queueMutex);
        const auto found = std::find(m_State->plugins.begin(), m_State->plugins.end(), plugin);
        if (found == m_State->plugins.end())
            return;
        m_State->plugins.erase(found);
    }
    plugin->OnDetach(this);
}

void RakPeerInterface::RegisterAsRemoteProcedureCall(const char* name, RPCFunction function)
{
    std::lock_guard lock(m_State->mutex);
    if (name != nullptr && function != nullptr)
        m_State->calls[name] = function;
}

void RakPeerInterface::UnregisterAsRemoteProcedureCall(const char* name)
{
    std::lock_guard lock(m_State->mutex);
    if (name != nullptr)
        m_State->calls.erase(name);
}

// Writes the identifier, name length, name, time, parameter bit count and parameters, in the order
// HandleRPCPacket reads them. The length travels in one byte, so names of 1 to 255 characters are
// accepted; otherwise nothing is written.
bool WriteRemoteCallMessage(BitStream& out, const char* name, const BitStream* parameters, const uint64_t* timestamp)
{
    const size_t nameLength = name != nullptr ? std::strlen(name) : 0;
    if (nameLength == 0 || nameLength > 255)
        return false;
    out.Write(static_cast<uint8_t>(ID_RPC));
    out.Write(static_cast<uint8_t>(nameLength));
    out.WriteBytes(name, nameLength);
    out.Write(timestamp != nullptr ? *timestamp : GetTime());
    out.Write(static_cast<uint32_t>(parameters != nullptr ? parameters->GetNumberOfBitsUsed() : 0));
    if (parameters != nullptr)
        out.Write(*parameters);
    return true;
}

bool RakPeerInterface::RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
                           char orderingChannel, const SystemAddress& target, bool broadcast, const uint64_t* timestamp)
{
    BitStream message;
    return WriteRemoteCallMessage(message, name, parameters, timestamp) &&
           Send(&message, priority, reliability, orderingChannel, target, broadcast);
}

bool RakPeerInterface::RPCThroughProxy(const char* name, const BitStream* parameters, PacketPriority priority,
                                       PacketReliability reliability, char orderingChannel, const SystemAddress& proxy,
                                       const SystemAddress& receiver, const uint64_t* timestamp)
{
    BitStream message;
    message.Write(static_cast<uint8_t>(134));
    // The final receiver's address precedes an ordinary call message, and the whole goes to the
    // proxy.
    message.Write(receiver);
    return WriteRemoteCallMessage(message, name, parameters, timestamp) &&
           Send(&message, priority, reliability, orderingChannel, proxy, false);
}

// Returns null on success and a description of the problem otherwise. The function runs on the
// calling thread.
const char* RakPeerInterface::HandleRPCPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender)
{
    if (data == nullptr)
        return "Remote call message is empty";
    BitStream message(data, length);
    uint8_t identifier = 0;
    uint8_t nameLength = 0;
    // Zeroed and one longer than the longest name, so the text is terminated even at 255
    // characters.
    char name[256] = {};
    uint64_t timestamp = 0;
    uint32_t bitCount = 0;
    // The bit count is compared with what is really left before it sizes the buffer below.
    if (!message.Read(identifier) || identifier != ID_RPC || !message.Read(nameLength) || !message.ReadBytes(name, nameLength) ||
        !message.Read(timestamp) || !message.Read(bitCount) || bitCount > message.GetNumberOfUnreadBits())
        return "Remote call message is damaged";
    std::vector<uint8_t> parameters((size_t{bitCount} + 7) / 8);
    message.ReadBits(parameters.data(), bitCount, false);
    RPCFunction function = nullptr;
    {
        // Released before the function runs, so the function can call back into the peer.
        std::lock_guard lock(m_State->mutex);
        const auto found = m_State->calls.find(std::string(name, nameLength));
        if (found != m_State->calls.end())
            function = found->second;
    }
    if (function == nullptr)
        return "Remote call to an unregistered function";
    RPCParameters call;
    // The input and name point to local storage and end with this call; a function that needs them
    // later must copy them.
    call.input = parameters.data();
    call.numberOfBitsOfData = bitCount;
    call.sender = sender;
    call.remoteTimestamp = timestamp;
    call.functionName = name;
    call.recipient = this;
    function(&call);
    return nullptr;
}

// The caller owns the peer and ends it with DestroyRakPeerInterface, whose delete also shuts it
// down.
RakPeerInterface* RakNetworkFactory::GetRakPeerInterface()
{
    return new RakPeerInterface;
}

void RakNetworkFactory::DestroyRakPeerInterface(RakPeerInterface* peer)
{
    delete peer;
}
} // namespace RakNet
