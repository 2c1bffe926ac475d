/*
 * Drives the stream buffer in its three modes: a fixed ring shared by a writer and a reader, a
 * growable recording, and a read-only view over existing bytes. A writer reserves space, fills it
 * and submits it; a reader gets a pointer, uses the bytes and releases them, which gives the ring
 * its room back. No layout is stored with the data, so the reader must ask for the same sizes,
 * alignments and chunk sizes in the same order as the writer. The tests compare checksums, exact
 * offsets, sleep and wake counts and logged errors.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// ThreadSanitizer makes every byte copy expensive; it checks the same
// interleavings on a smaller volume.
#if defined(__SANITIZE_THREAD__)
constexpr uint64_t kStressBytes = 32ull << 20;
#else
// 100 MiB, or 104857600 bytes, which takes the 4096-byte ring round many thousands of times.
constexpr uint64_t kStressBytes = 100ull << 20;
#endif

// Running checksum that lets writer and reader compare the whole volume without keeping it. The
// table holds the result of eight shift steps for each byte value, so Add needs one lookup per
// byte.
class Crc32
{
public:
    Crc32()
    {
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            m_Table[i] = c;
        }
    }
    void Add(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The stored value is the inverted register; inverting it again resumes where the last
        // call stopped. Adding two blocks one after the other thus gives the same value as adding
        // them joined, and an empty block changes nothing.
        uint32_t c = ~m_Value;
        for (size_t i = 0; i < size; ++i)
            c = m_Table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
        m_Value = ~c;
    }
    uint32_t Value() const { return m_Value; }

private:
    uint32_t m_Table[256];
    uint32_t m_Value = 0;
};

// Shift-and-xor generator: the same seed gives the same sequence, so a failing run can be
// repeated. The state must not be 0, since each step would then give 0 again.
struct Rng
{
    uint64_t state;
    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // Gives 0 to n - 1; n must not be 0.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    void Fill(void* data, size_t size)
    {
        uint8_t* bytes = static_cast<uint8_t*>(data);
        while (size >= 8)
        {
            const uint64_t v = Next();
            std::memcpy(bytes, &v, 8);
            bytes += 8;
            size -= 8;
        }
        // The remaining 0 to 7 bytes cost one more step even when none are left, so a fill of 16
        // bytes advances the generator three times.
        const uint64_t v = Next();
        std::memcpy(bytes, &v, size);
    }
};

// Runs the action and returns what it wrote to standard output, where the tests look for the
// stream's error messages. Calls must not be nested, as gtest allows one capture of stdout at a
// time.
std::string CaptureLog(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Copies the word out, so the offset need not be aligned for a uint32_t.
uint32_t WordAt(const void* buffer, uint32_t offset)
{
    uint32_t value;
    std::memcpy(&value, static_cast<const char*>(buffer) + offset, 4);
    return value;
}
} // namespace

// --- Two threads through a small ring ----------------------------------------

namespace
{
enum RecordKind : uint32_t
{
    kRecordInline,
    kRecordStreamed,
    kRecordStreamedSkipped,
    kRecordEnd,
};

// Sent ahead of each payload and holds what the reader has to repeat in its own calls. For inline
// records chunk stays 0 and is not used.
struct RecordHeader
{
    uint32_t kind;
    uint32_t size;
    uint32_t alignment;
    uint32_t chunk;
};

// Each side fills its own copy, and the two are compared after the join. Skipped blocks count in
// records but not in bytes or crc, because the reader never sees their contents.
struct StreamTotals
{
    uint32_t crc = 0;
    uint64_t bytes = 0;
    uint64_t records = 0;
};

// Writer side: sends random records until enough bytes have been counted, then an end record.
// About one record in 24 is streamed in pieces, and a quarter of those are marked for the reader
// to skip; the others are written in place.
void WriteRecords(ThreadedStreamBuffer& stream, StreamTotals& totals)
{
    Rng rng{0x9E3779B97F4A7C15ull};
    Crc32 crc;
    std::vector<uint8_t> block(40000);
    static const uint32_t kAlignments[] = {1, 4, 8, 16};
    // 4096 and 8192 would need the whole ring: the pieces are cut to a quarter.
    static const uint32_t kChunks[] = {4096, 1000, 8192};

    while (totals.bytes < kStressBytes)
    {
        RecordHeader header{};
        if (rng.Below(24) == 0)
        {
            header.kind = rng.Below(4) == 0 ? kRecordStreamedSkipped : kRecordStreamed;
            // 2000 to 31999 bytes: within the 40000-byte block, but mostly larger than the ring,
            // so such data can only pass if the pieces are handed over while the call is still
            // running.
            header.size = 2000 + rng.Below(30000);
            header.alignment = rng.Below(2) == 0 ? 4 : 16;
            header.chunk = kChunks[rng.Below(3)];
            rng.Fill(block.data(), header.size);
            ASSERT_TRUE(stream.WriteValueType(header, 4));
            ASSERT_TRUE(stream.WriteStreamingData(block.data(), header.size, header.alignment, header.chunk));
            if (header.kind == kRecordStreamed)
            {
                crc.Add(block.data(), header.size);
                totals.bytes += header.size;
            }
        }
        else
        {
            header.kind = kRecordInline;
            // 1 to 1500 bytes, so an inline payload always fits the ring in one stretch.
            header.size = 1 + rng.Below(1500);
            header.alignment = kAlignments[rng.Below(4)];
            ASSERT_TRUE(stream.WriteValueType(header, 4));
            // The header has not been submitted yet; the single submit below publishes it together
            // with the payload.
            void* payload = stream.GetWriteDataPointer(header.size, header.alignment);
            ASSERT_NE(payload, nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(payload) % header.alignment, 0u);
            // Must be finished before the submit, after which the reader may already be using
            // these bytes.
            rng.Fill(payload, header.size);
            crc.Add(payload, header.size);
            totals.bytes += header.size;
            stream.WriteSubmitData();
        }
        ++totals.records;
    }
    RecordHeader end{kRecordEnd, 0, 0, 0};
    stream.WriteValueType(end, 4);
    // Without this submit the reader would wait for the end record for ever. That record is left
    // out of the count on both sides.
    stream.WriteSubmitData();
    totals.crc = crc.Value();
}

// Reader side: copies out a header, then makes the call that mirrors the writer's, with the
// header's size, alignment and chunk. It stops at the end record.
void ReadRecords(ThreadedStreamBuffer& stream, StreamTotals& totals)
{
    Crc32 crc;
    std::vector<uint8_t> block(40000);
    for (;;)
    {
        RecordHeader header;
        ASSERT_TRUE(stream.ReadValueType(header, 4));
        if (header.kind == kRecordEnd)
            break;
        ++totals.records;
        if (header.kind == kRecordInline)
        {
            const void* payload = stream.GetReadDataPointer(header.size, header.alignment);
            ASSERT_NE(payload, nullptr);
            // The payload is read in place, so the checksum must come before the release, which
            // lets the writer overwrite it.
            crc.Add(payload, header.size);
            totals.bytes += header.size;
            stream.ReadReleaseData();
        }
        else
        {
            ASSERT_LE(header.size, block.size());
            const bool skip = header.kind == kRecordStreamedSkipped;
            // A null destination moves past the block without copying; the next header is only
            // read correctly if the whole block was passed.
            ASSERT_TRUE(stream.ReadStreamingData(skip ? nullptr : block.data(), header.size, header.alignment, header.chunk));
            if (!skip)
            {
                crc.Add(block.data(), header.size);
                totals.bytes += header.size;
            }
        }
    }
    stream.ReadReleaseData();
    totals.crc = crc.Value();
}
} // namespace

TEST(ThreadedStreamBufferRing, VariableRecordsAndStreamedBlocksArriveIntactThroughSmallRing)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096);
    // The reader yields while it spins, so that on busy cores the writer runs.
    stream.SetReadDataWaitCallback([] { return false; });
    // Plain structs: the writer thread fills written, this thread fills read, and they are
    // compared only after the join.
    StreamTotals written, read;
    std::thread writer([&] { WriteRecords(stream, written); });
    ReadRecords(stream, read);
    writer.join();

    // The writer checks its total between records, so it ends at or somewhat above the limit.
    EXPECT_GE(written.bytes, kStressBytes);
    EXPECT_EQ(read.records, written.records);
    EXPECT_EQ(read.bytes, written.bytes);
    EXPECT_EQ(read.crc, written.crc);
}

namespace
{
// Filled by CountWaits on whichever thread waits, hence atomic. Tests that use them set both to 0
// first, because WaitForSleeps compares with the total since then.
std::atomic<int> s_SleepCount{0};
std::atomic<int> s_WakeCount{0};
// Notification handed to the stream: nonzero is counted as going to sleep, 0 as waking up.
void CountWaits(int waiting)
{
    (waiting ? s_SleepCount : s_WakeCount).fetch_add(1);
}
// Holds the test until the other thread has reported that many sleeps, which fixes the order of
// events without timed delays.
void WaitForSleeps(int count)
{
    while (s_SleepCount.load() < count)
        std::this_thread::yield();
}
} // namespace

TEST(ThreadedStreamBufferRing, WriterALapAheadWaitsUntilEnoughIsReleased)
{
    s_SleepCount = 0;
    s_WakeCount = 0;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    stream.SetWriteWaitNotification(CountWaits);
    // Fills the whole ring, so the next reservation has to wrap to the start and finds nothing
    // free.
    std::memset(stream.GetWriteDataPointer(1024, 1), 7, 1024);
    stream.WriteSubmitData();

    std::atomic<bool> done{false};
    void* wrapped = nullptr;
    std::thread writer(
        [&]
        {
            // Needs 100 bytes at the start of the ring: the first release frees 50 and the second
            // makes it 100.
            wrapped = stream.GetWriteDataPointer(100, 1);
            done = true;
        });

    WaitForSleeps(1);
    ASSERT_NE(stream.GetReadDataPointer(50, 1), nullptr);
    stream.ReadReleaseData();
    // Woken by the release, the writer finds 50 bytes free, too few, and
    // sleeps again without returning.
    WaitForSleeps(2);
    // Reliable because the writer has reported its second sleep and nothing more has been released
    // since.
    EXPECT_FALSE(done.load());

    ASSERT_NE(stream.GetReadDataPointer(50, 1), nullptr);
    stream.ReadReleaseData();
    writer.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(wrapped, stream.GetBuffer());
    // One wake for each of the two releases.
    EXPECT_EQ(s_WakeCount.load(), 2);
    EXPECT_GT(stream.GetWriteWaitTime(), 0.0);
}

TEST(ThreadedStreamBufferRing, SleepingReaderIsWokenByOneSubmit)
{
    s_SleepCount = 0;
    s_WakeCount = 0;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    stream.SetReadWaitNotification(CountWaits);

    uint64_t value = 0;
    std::thread reader([&] { ASSERT_TRUE(stream.ReadValueType(value)); });
    // Submitting only after the reader has reported its sleep makes sure that a sleeping reader is
    // tested, not one that finds data ready.
    WaitForSleeps(1);
    stream.WriteValueType<uint64_t>(0x1122334455667788ull);
    stream.WriteSubmitData();
    reader.join();

    EXPECT_EQ(value, 0x1122334455667788ull);
    // Exactly one sleep and one wake: the single submit was enough, and the reader did not go back
    // to sleep.
    EXPECT_EQ(s_SleepCount.load(), 1);
    EXPECT_EQ(s_WakeCount.load(), 1);
}

// --- One thread: wrap points, growth, streaming layout, misuse ---------------

TEST(ThreadedStreamBufferRing, WriterAndReaderWrapAtTheSamePoint)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    char* buffer = static_cast<char*>(stream.GetBuffer());

    // Leaves 24 bytes at the end of the ring. The 100 bytes that follow do not fit there, so
    // writer and reader must each skip the rest and go on at the start.
    EXPECT_EQ(stream.GetWriteDataPointer(1000, 1), buffer);
    stream.WriteSubmitData();
    EXPECT_EQ(stream.GetReadDataPointer(1000, 1), buffer);
    stream.ReadReleaseData();

    char* second = static_cast<char*>(stream.GetWriteDataPointer(100, 1));
    ASSERT_EQ(second, buffer);
    std::memset(second, 0x5A, 100);
    stream.WriteSubmitData();
    const char* read = static_cast<const char*>(stream.GetReadDataPointer(100, 1));
    ASSERT_EQ(read, buffer);
    EXPECT_EQ(read[99], 0x5A);
}

TEST(ThreadedStreamBufferRing, ReservationLargerThanRingFailsInsteadOfWaiting)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    std::string log = CaptureLog(
        [&]
        {
            // One byte more than the ring can ever free. With a single thread here, waiting
            // instead of failing would hang the test.
            EXPECT_EQ(stream.GetWriteDataPointer(1025, 1), nullptr);
            EXPECT_EQ(stream.GetReadDataPointer(2000, 4), nullptr);
        });
    EXPECT_NE(log.find("does not fit a ring of 1024 bytes"), std::string::npos) << log;
    // The stream is still usable.
    EXPECT_EQ(stream.GetWriteDataPointer(1024, 1), stream.GetBuffer());
}

TEST(ThreadedStreamBufferGrowable, GrowsByTheLargerOfRequestAndMinimumStep)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 100);
    ASSERT_NE(stream.GetWriteDataPointer(100, 1), nullptr);
    ASSERT_NE(stream.GetWriteDataPointer(200, 1), nullptr);
    // Twice the half size is the capacity. The 200 bytes do not fit in 100, and as they are less
    // than the minimum step of 8192, the buffer grows to 100 + 8192 = 8292.
    EXPECT_EQ(stream.GetHalfSize() * 2, 8292u);
    EXPECT_EQ(stream.GetCurrentSize(), 300u);

    // A step larger than the minimum grows by the step itself.
    ASSERT_NE(stream.GetWriteDataPointer(20000, 1), nullptr);
    // 300 bytes used plus 20000 exceed 8292, so the capacity grows by the request: 8292 + 20000 =
    // 28292.
    EXPECT_EQ(stream.GetHalfSize() * 2, 28292u);
}

TEST(ThreadedStreamBufferGrowable, AlignedReservationPastTheOldEndStaysInsideTheBuffer)
{
    // Start 64 and 9000 bytes: growing by the request alone (16 + 9000) would
    // end 48 bytes short of the reservation.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 16);
    ASSERT_NE(stream.GetWriteDataPointer(10, 1), nullptr);
    // Ten bytes are used, so alignment 64 moves the start to 64 and the end to 9064, where 16 +
    // 9000 would reach only 9016.
    char* reserved = static_cast<char*>(stream.GetWriteDataPointer(9000, 64));
    ASSERT_EQ(reserved, static_cast<char*>(stream.GetBuffer()) + 64);
    // Touches every reserved byte, so a buffer that is too short shows up under a memory checker.
    std::memset(reserved, 1, 9000);
    EXPECT_GE(stream.GetHalfSize() * 2, 9064u);
    EXPECT_EQ(stream.GetCurrentSize(), 9064u);

    // Sets the write position back to the start, so the next reservation begins at the first byte
    // again.
    stream.ResetGrowable();
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
    EXPECT_EQ(stream.GetWriteDataPointer(8, 1), stream.GetBuffer());
}

TEST(ThreadedStreamBufferStreaming, RecordsSizeWordPiecesAndMarkersAndReplays)
{
    std::vector<uint8_t> source(10000);
    Rng{42}.Fill(source.data(), source.size());

    ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0);
    ASSERT_TRUE(recording.WriteStreamingData(source.data(), 10000, 4, 4096));
    ASSERT_TRUE(recording.WriteValueType<uint32_t>(0xC0FFEE));

    // Fetched after the last write, since growing may give the stream another buffer.
    const void* bytes = recording.GetBuffer();
    // 10000 bytes in chunks of 4096 make pieces of 4096, 4096 and 1808. With the size word in
    // front, a marker after each piece and the final value, the total is 10020.
    EXPECT_EQ(recording.GetCurrentSize(), 4 + 4096 + 4 + 4096 + 4 + 1808 + 4 + 4u);
    EXPECT_EQ(WordAt(bytes, 0), 10000u);
    struct Piece
    {
        uint32_t offset, length, source;
    };
    // Offset in the recording, length, and offset in the source. The second piece starts at 4 +
    // 4096 + 4 = 4104.
    const Piece pieces[] = {{4, 4096, 0}, {4104, 4096, 4096}, {8204, 1808, 8192}};
    for (const Piece& p : pieces)
    {
        EXPECT_EQ(std::memcmp(static_cast<const char*>(bytes) + p.offset, source.data() + p.source, p.length), 0) << p.offset;
        EXPECT_EQ(WordAt(bytes, p.offset + p.length), ThreadedStreamBuffer::kStreamingMarker) << p.offset;
    }

    // Replay into a destination, then skip it with a null destination: both
    // leave the reader at the value that follows.
    for (bool skip : {false, true})
    {
        ThreadedStreamBuffer replay;
        // A view onto the recording's own bytes, so the recording must stay alive and unchanged
        // while it is replayed.
        replay.CreateReadOnly(bytes, recording.GetCurrentSize());
        std::vector<uint8_t> destination(10000, 0);
        ASSERT_TRUE(replay.ReadStreamingData(skip ? nullptr : destination.data(), 10000, 4, 4096));
        uint32_t after = 0;
        ASSERT_TRUE(replay.ReadValueType(after));
        EXPECT_EQ(after, 0xC0FFEEu);
        if (!skip)
        {
            EXPECT_EQ(destination, source);
        }
    }
}

TEST(ThreadedStreamBufferStreaming, AlignedPiecesAreRoundedToTheAlignment)
{
    std::vector<uint8_t> source(100, 3);
    ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0);
    ASSERT_TRUE(recording.WriteValueType<uint8_t>(9, 1));
    // The first byte puts the size word at 4, and the pieces then start on multiples of 16. The
    // last 36 bytes take up 48, so the final marker lies at 96 + 48 = 144 and the stream ends at
    // 148.
    ASSERT_TRUE(recording.WriteStreamingData(source.data(), 100, 16, 64));
    // size word at 4; pieces start on 16: [16, 80) + marker at 80, [96, 144) + marker at 144.
    const void* bytes = recording.GetBuffer();
    EXPECT_EQ(WordAt(bytes, 4), 100u);
    EXPECT_EQ(WordAt(bytes, 80), ThreadedStreamBuffer::kStreamingMarker);
    EXPECT_EQ(WordAt(bytes, 144), ThreadedStreamBuffer::kStreamingMarker);
    EXPECT_EQ(recording.GetCurrentSize(), 148u);

    ThreadedStreamBuffer replay;
    replay.CreateReadOnly(bytes, recording.GetCurrentSize());
    uint8_t first = 0;
    // The leading byte has to be read first, with the alignment it was written with, or the size
    // word would be looked for at offset 0.
    ASSERT_TRUE(replay.ReadValueType(first, 1));
    std::vector<uint8_t> destination(100);
    ASSERT_TRUE(replay.ReadStreamingData(destination.data(), 100, 16, 64));
    EXPECT_EQ(destination, source);
}

TEST(ThreadedStreamBufferReadOnly, ReadingPastTheEndFailsWithAnErrorAndNeverWaits)
{
    const uint32_t words[4] = {1, 2, 3, 4};
    ThreadedStreamBuffer stream;
    stream.CreateReadOnly(words, sizeof(words));

    uint64_t pair = 0;
    // Takes 8 of the 16 bytes, so the 16 asked for next run past the end.
    ASSERT_TRUE(stream.ReadValueType(pair));
    std::string log = CaptureLog(
        [&]
        {
            EXPECT_EQ(stream.GetReadDataPointer(16, 4), nullptr);
            // Writes into the caller's bytes are refused as well.
            EXPECT_EQ(stream.GetWriteDataPointer(4, 4), nullptr);
        });
    EXPECT_NE(log.find("past the end of the stream"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot write to a read-only stream"), std::string::npos) << log;

    // The failed read consumed nothing.
    uint32_t third = 0;
    ASSERT_TRUE(stream.ReadValueType(third));
    // The third word sits at offset 8, just where the first read stopped, so the failed request
    // did not move the position.
    EXPECT_EQ(third, 3u);
    EXPECT_EQ(words[0], 1u);
}

TEST(ThreadedStreamBufferReadOnly, DefaultStreamHasNothingToRead)
{
    ThreadedStreamBuffer stream;
    EXPECT_EQ(stream.GetMode(), ThreadedStreamBuffer::kModeReadOnly);
    uint32_t value = 0;
    // The capture only keeps the expected error message out of the test output.
    CaptureLog([&] { EXPECT_FALSE(stream.ReadValueType(value)); });

    // Destroy of a read-only view leaves the caller's bytes alone and returns
    // to the default state.
    char bytes[8] = {};
    stream.CreateReadOnly(bytes, sizeof(bytes));
    stream.Destroy();
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.GetCurrentSize(), 0u);
}
