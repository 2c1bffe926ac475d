/*
 * Tests the asynchronous read worker and the block cacher built on files, through a handler
 * mounted over a temporary folder. The handler logs opens and reads as they arrive, so tests can
 * check handle reuse, eviction and read order as well as the returned bytes. Its gate holds the
 * worker inside one read, which makes queueing and shutdown repeatable without sleeps. The usual
 * order is to set the gate, request the gated file, wait until the worker is held, queue more
 * commands and then release.
 */
#include "Runtime/Serialize/AsyncReadManager.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// A local handler for the paths below a prefix that records the worker's opens and
// reads, and can hold the reads of one file until the test lets them go.
class RecordingHandler : public LocalFileSystemiPhone
{
public:
    explicit RecordingHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}

    // Claims paths by prefix alone, so files in the fixture's folder come here and other paths are
    // left to other handlers.
    bool AcceptsPath(const char* path) override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Counted before the real open is tried, so failed opens count too. The lock ends with
            // this block and is not held during the disk call.
            ++m_Opens[entry.Path()];
        }
        return LocalFileSystemiPhone::Open(entry, mode, flags);
    }
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // Logged before the gate and the disk access, so held and failing reads appear as
            // well, in the order they reached the handler.
            m_Reads.push_back(std::string(entry.Path()) + "@" + std::to_string(position));
            if (!m_GatedPath.empty() && m_GatedPath == entry.Path())
            {
                m_Entered = true;
                m_Changed.notify_all();
                // The wait gives up the mutex, so the test can still call Release, Opens or Reads
                // while the worker is held. m_Released stays true afterwards, so later reads of
                // the same path pass straight through until Gate is called again.
                m_Changed.wait(lock, [this] { return m_Released; });
            }
        }
        return LocalFileSystemiPhone::ReadAt(entry, position, size, buffer, bytesRead);
    }

    // Call this before requesting the file, or the worker may already be past the check. Clearing
    // both flags lets one handler be gated again.
    void Gate(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_GatedPath = path;
        m_Entered = false;
        m_Released = false;
    }
    void WaitUntilGated()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Tests a flag and not just the signal, so it also returns when the worker got to the gate
        // first.
        m_Changed.wait(lock, [this] { return m_Entered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Changed.notify_all();
    }
    int Opens(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A path that was never opened gives 0, since the map lookup inserts a zero count.
        return m_Opens[path];
    }
    std::vector<std::string> Reads()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Returns a copy made under the lock, so the caller can compare it while the worker goes
        // on adding entries.
        return m_Reads;
    }

private:
    std::string m_Prefix;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::map<std::string, int> m_Opens;
    std::vector<std::string> m_Reads;
    std::string m_GatedPath;
    bool m_Entered = false;
    bool m_Released = false;
};

class AsyncReadTest : public ::testing::Test
{
protected:
    AsyncReadTest() : m_Handler(m_Temp.Path())
    {
        // Mounted before the manager exists, so even the worker's first open goes through the
        // recording handler.
        GetFileSystem()->Mount(&m_Handler);
        CreateAsyncReadManager();
    }
    ~AsyncReadTest() override
    {
        // The manager goes first, so the handler is still mounted while the worker finishes. After
        // the shutdown test this is a second destroy, so the call has to accept having no manager.
        DestroyAsyncReadManager();
        GetFileSystem()->Unmount(&m_Handler);
    }

    std::string P(const std::string& name) const { return m_Temp / name; }

    static void Fill(AsyncReadCommand& command, const std::string& path, void* buffer, uint64_t size, uint64_t offset)
    {
        command.m_Path = path.c_str();
        command.m_Buffer = buffer;
        command.m_Size = size;
        command.m_Offset = offset;
        command.m_Kind = kAsyncReadBytes;
    }

    // Reads and waits; returns the status.
    int32_t ReadNow(const std::string& path, void* buffer, uint64_t size, uint64_t offset)
    {
        AsyncReadCommand command;
        Fill(command, path, buffer, size, offset);
        AsyncReadRequest(command);
        AsyncReadWaitForRequest(command);
        return command.GetStatus();
    }

    FileSystemScope m_Scope;
    // Must stay declared above m_Handler, whose constructor argument is this folder's path.
    TempFolder m_Temp;
    RecordingHandler m_Handler;
    LogCapture m_Log;
};

TEST_F(AsyncReadTest, ReadsCompleteWithTheirStatus)
{
    const std::string bytes = PatternBytes(1000, 3);
    WriteFileBytes(P("data"), bytes);

    AsyncReadCommand untouched;
    EXPECT_EQ(untouched.GetStatus(), kAsyncReadCreated);
    AsyncReadWaitForRequest(untouched); // never requested: returns at once
    EXPECT_EQ(untouched.GetStatus(), kAsyncReadCreated);

    char buffer[100];
    struct Case
    {
        std::string path;
        uint64_t offset;
        uint64_t size;
        int32_t status;
    };
    // The file has 1000 bytes. 900 + 100 ends exactly at the end and succeeds, while 950 + 100
    // reaches 1050 and must fail as a whole.
    const Case cases[] = {
        {P("data"), 900, 100, kAsyncReadDone},
        {P("data"), 0, 100, kAsyncReadDone},
        {P("data"), 950, 100, kAsyncReadFailed}, // more than the file holds
        {P("missing"), 0, 10, kAsyncReadFailed},
    };
    for (const Case& c : cases)
    {
        AsyncReadCommand command;
        Fill(command, c.path, buffer, c.size, c.offset);
        AsyncReadRequest(command);
        AsyncReadWaitForRequest(command);
        EXPECT_EQ(command.GetStatus(), c.status) << c.path << " " << c.offset;
        if (c.status == kAsyncReadDone)
        {
            EXPECT_EQ(std::string(buffer, c.size), bytes.substr(c.offset, c.size));
        }
        AsyncReadWaitForRequest(command); // completed: returns at once
    }
    EXPECT_EQ(m_Log.Count("Could not open file " + P("missing") + " for read"), 1);
    EXPECT_EQ(m_Handler.Opens(P("data")), 1) << "one handle served every read of the file";

    AsyncReadCommand unknownKind;
    // A kind the worker does not know must still complete, as failed; otherwise the wait below
    // would never return.
    unknownKind.m_Kind = 7;
    AsyncReadRequest(unknownKind);
    AsyncReadWaitForRequest(unknownKind);
    EXPECT_EQ(unknownKind.GetStatus(), kAsyncReadFailed);
}

TEST_F(AsyncReadTest, FiveFilesStayOpenAndTheLeastRecentlyUsedGoes)
{
    for (int i = 1; i <= 6; ++i)
        WriteFileBytes(P("f" + std::to_string(i)), "content");
    char buffer[4];
    // Each read is waited for, so this list is exactly the order of use. After the second 1, the
    // files from oldest to newest use are 2, 3, 4, 5, 1.
    const int order[] = {1, 2, 3, 4, 5, 1, 6, 2, 1};
    for (int i : order)
        ASSERT_EQ(ReadNow(P("f" + std::to_string(i)), buffer, 4, 0), kAsyncReadDone);
    // 6 evicted 2 (1 had been used again); reading 2 again evicted 3; 1 stayed.
    struct Case
    {
        int file;
        int opens;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 1}, {6, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Handler.Opens(P("f" + std::to_string(c.file))), c.opens) << c.file;
    // An open count of 1 cannot tell a cached file from an evicted one. The second open here
    // proves that 3 had really gone.
    ASSERT_EQ(ReadNow(P("f3"), buffer, 4, 0), kAsyncReadDone);
    EXPECT_EQ(m_Handler.Opens(P("f3")), 2);
}

TEST_F(AsyncReadTest, CloseCommandsReleaseCachedFiles)
{
    WriteFileBytes(P("a"), "aaaa");
    WriteFileBytes(P("b"), "bbbb");
    char buffer[4];
    ASSERT_EQ(ReadNow(P("a"), buffer, 4, 0), kAsyncReadDone);
    ASSERT_EQ(ReadNow(P("b"), buffer, 4, 0), kAsyncReadDone);

    // Closing a path with no cached handle must do no harm to the others: b is still at one open
    // below.
    AsyncReadCloseFile(P("not-cached").c_str());
    AsyncReadCloseFile(P("a").c_str());
    ASSERT_EQ(ReadNow(P("a"), buffer, 4, 0), kAsyncReadDone);
    ASSERT_EQ(ReadNow(P("b"), buffer, 4, 0), kAsyncReadDone);
    EXPECT_EQ(m_Handler.Opens(P("a")), 2);
    EXPECT_EQ(m_Handler.Opens(P("b")), 1);

    AsyncReadCommand closeAll;
    closeAll.m_Kind = kAsyncReadCloseAllFiles;
    AsyncReadRequest(closeAll);
    AsyncReadWaitForRequest(closeAll);
    EXPECT_EQ(closeAll.GetStatus(), kAsyncReadDone);
    // b was still cached until the close-all command, so this read has to open it a second time.
    ASSERT_EQ(ReadNow(P("b"), buffer, 4, 0), kAsyncReadDone);
    EXPECT_EQ(m_Handler.Opens(P("b")), 2);
}

TEST_F(AsyncReadTest, CommandsQueuedTogetherAreServedInOrder)
{
    WriteFileBytes(P("gate"), "gggg");
    WriteFileBytes(P("data"), PatternBytes(64, 1));
    // Holding the worker in the first read lets all six commands pile up behind it.
    m_Handler.Gate(P("gate"));
    char gateBuffer[4];
    AsyncReadCommand first;
    Fill(first, P("gate"), gateBuffer, 4, 0);
    AsyncReadRequest(first);
    m_Handler.WaitUntilGated();

    // Queued while the worker is busy, so it finds them all at its next wake-up.
    char buffers[6][8];
    AsyncReadCommand commands[6];
    // Deliberately not sorted, so a worker that reordered reads by offset would produce a
    // different log.
    const uint64_t offsets[6] = {40, 8, 0, 56, 16, 32};
    for (int i = 0; i < 6; ++i)
    {
        Fill(commands[i], P("data"), buffers[i], 8, offsets[i]);
        AsyncReadRequest(commands[i]);
        EXPECT_EQ(commands[i].GetStatus(), kAsyncReadInProgress);
    }
    m_Handler.Release();
    for (AsyncReadCommand& command : commands)
    {
        AsyncReadWaitForRequest(command);
        EXPECT_EQ(command.GetStatus(), kAsyncReadDone);
    }
    // Its command and buffer are locals, so the request must be complete before the test returns.
    AsyncReadWaitForRequest(first);

    std::vector<std::string> expected = {P("gate") + "@0"};
    for (uint64_t offset : offsets)
        expected.push_back(P("data") + "@" + std::to_string(offset));
    EXPECT_EQ(m_Handler.Reads(), expected);
}

// Shuts the manager down while one read is held and others are queued. The held read must finish,
// everything queued must fail, and a thread already waiting must wake.
TEST_F(AsyncReadTest, ShutdownFailsWhatIsStillQueuedAndWakesItsWaiter)
{
    WriteFileBytes(P("gate"), "gggg");
    WriteFileBytes(P("data"), "dddd");
    m_Handler.Gate(P("gate"));
    char buffer[3][4];
    AsyncReadCommand running;
    Fill(running, P("gate"), buffer[0], 4, 0);
    AsyncReadRequest(running);
    m_Handler.WaitUntilGated();

    AsyncReadCommand queued[2];
    for (int i = 0; i < 2; ++i)
    {
        Fill(queued[i], P("data"), buffer[i + 1], 4, 0);
        AsyncReadRequest(queued[i]);
    }
    // Written by the waiter thread and looked at only after its join, so it needs no lock.
    int32_t seenByWaiter = -1;
    std::thread waiter(
        [&]
        {
            AsyncReadWaitForRequest(queued[1]);
            seenByWaiter = queued[1].GetStatus();
        });
    // Needs its own thread: the worker is still held at the gate, and this thread has to release
    // it.
    std::thread destroyer([] { DestroyAsyncReadManager(); });

    // Once a request is refused the shutdown has begun, and the worker may go on.
    // The probes queued before that stay alive: the shutdown must fail them too.
    std::deque<AsyncReadCommand> probes;
    for (;;)
    {
        // A deque does not move its elements when it grows at the end, so probes already queued
        // keep their addresses.
        AsyncReadCommand& probe = probes.emplace_back();
        probe.m_Path = P("not-cached").c_str();
        probe.m_Kind = kAsyncReadCloseFile;
        AsyncReadRequest(probe);
        if (probe.GetStatus() == kAsyncReadFailed)
            break;
        std::this_thread::yield();
    }
    // Releasing any earlier could let the worker serve the queued reads, and they would end as
    // done instead of failed.
    m_Handler.Release();
    destroyer.join();
    waiter.join();

    EXPECT_EQ(running.GetStatus(), kAsyncReadDone) << "the read in progress finishes";
    EXPECT_EQ(queued[0].GetStatus(), kAsyncReadFailed);
    EXPECT_EQ(queued[1].GetStatus(), kAsyncReadFailed);
    EXPECT_EQ(seenByWaiter, kAsyncReadFailed);
    for (const AsyncReadCommand& probe : probes)
        EXPECT_EQ(probe.GetStatus(), kAsyncReadFailed);

    AsyncReadCommand late;
    Fill(late, P("data"), buffer[0], 4, 0);
    AsyncReadRequest(late);
    EXPECT_EQ(late.GetStatus(), kAsyncReadFailed) << "no manager: fails at once";
}

TEST_F(AsyncReadTest, FileCacherReadsEachBlockOnceAndReadsAhead)
{
    const uint64_t kBlock = 64;
    // 3 * 64 + 40 = 232 bytes: three full blocks and a last one of 40, starting at 192.
    const std::string bytes = PatternBytes(kBlock * 3 + 40, 9);
    WriteFileBytes(P("file"), bytes);
    {
        FileCacherRead cacher(P("file").c_str(), kBlock);
        EXPECT_EQ(cacher.GetFileLength(), bytes.size());
        EXPECT_EQ(std::string(cacher.GetPathName()), P("file"));
        CachedReader reader;
        // Starts inside block 0 and covers 222 bytes, so End must report position 232. The block
        // read is still logged at 0, not at 10.
        reader.InitRead(cacher, 10, bytes.size() - 10);
        std::string back;
        for (size_t i = 10; i < bytes.size(); ++i)
        {
            char c;
            reader.Read1(&c);
            back += c;
        }
        EXPECT_EQ(reader.End(), bytes.size());
        EXPECT_EQ(back, bytes.substr(10));
        EXPECT_FALSE(reader.IsOutOfBounds());

        std::string direct(kBlock * 2, '\0');
        // Covers bytes 30 to 157, which touch blocks 0, 1 and 2, yet it is logged as one read at
        // 30 and not as block reads.
        EXPECT_TRUE(cacher.DirectRead(direct.data(), 30, direct.size()));
        EXPECT_EQ(direct, bytes.substr(30, direct.size()));
    }
    const std::vector<std::string> reads = m_Handler.Reads();
    std::vector<std::string> expected;
    // Each block appears once and in ascending order, although the reader took the bytes one at a
    // time.
    for (uint64_t block = 0; block < 4; ++block)
        expected.push_back(P("file") + "@" + std::to_string(block * kBlock));
    expected.push_back(P("file") + "@30");
    EXPECT_EQ(reads, expected);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(AsyncReadTest, FailedBlockReadReachesTheReaderAsCorruption)
{
    const uint64_t kBlock = 64;
    WriteFileBytes(P("file"), PatternBytes(kBlock * 4, 2));
    // Must be created before the truncate, so that it keeps the old length of 256 and the later
    // reads look in range.
    FileCacherRead cacher(P("file").c_str(), kBlock);
    // The file shrinks after its size was taken: block 2 comes back short.
    ASSERT_EQ(truncate(P("file").c_str(), kBlock * 2 + 10), 0);
    CachedReader reader;
    reader.InitRead(cacher, 0, kBlock * 4);
    // Position 132. The file now ends at 138, so these four bytes still exist, but block 2 starts
    // at 128 and has only 10 of its 64 bytes. The short block fails as a whole.
    reader.SetPosition(kBlock * 2 + 4);
    // Starts nonzero, so the check for 0 shows that the failed read cleared it.
    uint32_t value = 1;
    reader.Read4(&value);
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    reader.End();
    EXPECT_EQ(m_Log.Count("The file '" + P("file") + "' is corrupted!"), 1);

    // Filled with x to show that a failed direct read zeroes the whole buffer, including the part
    // for the 10 bytes the file still has.
    std::string direct(kBlock * 2, 'x');
    EXPECT_FALSE(cacher.DirectRead(direct.data(), kBlock * 2, direct.size()));
    EXPECT_EQ(direct, std::string(direct.size(), '\0'));
}
} // namespace
