/*
 * Checks how the stream moves its 4096-byte window over a file and when it goes round it. Each
 * test writes a patterned file, wraps an accessor in a stream, and compares the bytes, position,
 * window and the ok and end-of-file flags after each step. The steps of a test build on each
 * other, because the window and the flags persist between calls on one stream.
 */
#include "Runtime/GI/Enlighten/KorvaGeoStream.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Files/FileEntry.h"
#include "tools/TestSupport/FilesTestSupport.h"

namespace
{
// Byte i of a pattern file is i mod 251, so that every offset is recognisable.
std::string Pattern(size_t size)
{
    // The period of 251 does not divide the block size: offset 4096 holds 4096 - 16 * 251 = 80,
    // not 0, so bytes taken from the wrong block do not match.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

class GeoStreamTest : public ::testing::Test
{
protected:
    std::string MakeFile(size_t size)
    {
        const std::string path = m_Temp / "stream.bin";
        WriteFileBytes(path, Pattern(size));
        return path;
    }

    FileSystemScope m_Files;
    TempFolder m_Temp;
};

TEST_F(GeoStreamTest, SmallReadsComeFromTheAlignedWindowAndBlockCrossingReadsGoDirect)
{
    const std::string path = MakeFile(10000);
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileOpenRead));
    KorvaGeoStream stream(file);
    const std::string pattern = Pattern(10000);

    uint8_t bytes[8];
    // 4090 + 8 = 4098, so the read spans the blocks that meet at 4096.
    ASSERT_TRUE(stream.SetPosition(4090));
    EXPECT_EQ(stream.Read(bytes, 8, 1), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 8), pattern.substr(4090, 8));
    EXPECT_EQ(stream.GetWindowLength(), 0u) << "crossing 4096: straight from the file, the window untouched";
    EXPECT_EQ(stream.GetPosition(), 4098u);

    // Bytes 4098 to 4101 lie inside one block, so the window fills from the block's start at 4096,
    // not from the read position.
    EXPECT_EQ(stream.Read(bytes, 4, 1), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), pattern.substr(4098, 4));
    EXPECT_EQ(stream.GetWindowStart(), 4096u);
    EXPECT_EQ(stream.GetWindowLength(), 4096u);

    // The last block is shorter than the window.
    ASSERT_TRUE(stream.SetPosition(9000));
    // 9000 rounds down to 8192, and the file has 10000 - 8192 = 1808 bytes left for the window.
    EXPECT_EQ(stream.Read(bytes, 2, 2), 2u);
    EXPECT_EQ(stream.GetWindowStart(), 8192u);
    EXPECT_EQ(stream.GetWindowLength(), 10000u - 8192u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), pattern.substr(9000, 4));

    // A read larger than a block bypasses the window.
    std::vector<uint8_t> large(5000);
    ASSERT_TRUE(stream.SetPosition(100));
    EXPECT_EQ(stream.Read(large.data(), 1, large.size()), 5000u);
    EXPECT_EQ(std::string(large.begin(), large.end()), pattern.substr(100, 5000));
    // Still the start left by the read at 9000, which shows that the large read did not refill the
    // window.
    EXPECT_EQ(stream.GetWindowStart(), 8192u);
    EXPECT_TRUE(stream.IsOk());
    EXPECT_FALSE(stream.IsEof());
    EXPECT_EQ(stream.Read(bytes, 0, 4), 0u) << "nothing asked, nothing read";
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(GeoStreamTest, AShortReadAtTheEndReturnsWholeElementsClearsOkAndSetsEndOfFile)
{
    const std::string path = MakeFile(4100);
    FileAccessor file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileOpenRead));
    KorvaGeoStream stream(file);
    uint32_t words[2] = {0, 0};
    ASSERT_TRUE(stream.SetPosition(4094));
    // The file ends at 4100, so 4100 - 4094 = 6 bytes remain, and 6 / 4 gives one whole element.
    EXPECT_EQ(stream.Read(words, 4, 2), 1u) << "6 of 8 bytes: one whole element";
    EXPECT_FALSE(stream.IsOk());
    EXPECT_TRUE(stream.IsEof());
    // The position stays where the short read began, even though one element was delivered.
    EXPECT_EQ(stream.GetPosition(), 4094u);

    // Overflowing size × count fails without touching the file.
    KorvaGeoStream overflow(file);
    // 2^33 * 2^33 is 2^66, which wraps to 0 in a 64-bit size_t. Unchecked, it would pass for an
    // empty request, which leaves the stream ok.
    EXPECT_EQ(overflow.Read(words, size_t(1) << 33, size_t(1) << 33), 0u);
    EXPECT_FALSE(overflow.IsOk());
    EXPECT_FALSE(overflow.IsEof());
    KorvaGeoStream overflowWrite(file);
    EXPECT_EQ(overflowWrite.Write(words, size_t(1) << 33, size_t(1) << 33), 0u);
    EXPECT_FALSE(overflowWrite.IsOk());
}

TEST_F(GeoStreamTest, AFailedRefillClearsOkWithoutEndOfFile)
{
    FileAccessor unopened;
    // The accessor was never opened, so the first refill fails; that must look different from
    // reaching the end.
    KorvaGeoStream stream(unopened);
    uint32_t word = 0;
    EXPECT_EQ(stream.Read(&word, 4, 1), 0u);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_FALSE(stream.IsEof());
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(stream.ReadToEnd(bytes)) << "a failing file never counts as read to its end";
}

TEST_F(GeoStreamTest, ReadToEndStopsAtTheEndWhateverTheLength)
{
    // An empty file, one shorter than a block, and one that needs a second block.
    for (size_t size : {size_t(0), size_t(2048), size_t(5000)})
    {
        const std::string path = MakeFile(size);
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kFileOpenRead));
        KorvaGeoStream stream(file);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(stream.ReadToEnd(bytes)) << size;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Pattern(size)) << size;
        EXPECT_TRUE(stream.IsEof());
    }
}

TEST_F(GeoStreamTest, WritesGatherInTheWindowAndLargeOnesGoDirect)
{
    const std::string path = MakeFile(0);
    const std::string large = Pattern(5000);
    const uint32_t words[2] = {0x11111111, 0x22222222};
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(path.c_str(), kFileOpenReadWrite));
        KorvaGeoStream stream(file);
        EXPECT_EQ(stream.Write(large.data(), 1, large.size()), 5000u);
        EXPECT_EQ(stream.GetWindowLength(), 0u) << "larger than the window: straight to the file";

        ASSERT_TRUE(stream.SetPosition(5000));
        EXPECT_EQ(stream.Write(words, 4, 2), 2u);
        // A write window begins at the write position itself; a read window would have started at
        // 4096.
        EXPECT_EQ(stream.GetWindowStart(), 5000u) << "pending in the window";
        EXPECT_EQ(stream.GetWindowLength(), 8u);
        // Until this call the 8 bytes are pending in the window, so it has to come before the file
        // is closed and read back.
        EXPECT_TRUE(stream.FlushWindow());
        EXPECT_EQ(stream.GetWindowLength(), 0u);
        EXPECT_TRUE(stream.IsOk());
        EXPECT_TRUE(file.Close());
    }
    const std::string written = ReadFileBytes(path);
    EXPECT_EQ(written.size(), 5008u);
    EXPECT_TRUE(written.substr(0, 5000) == large);
    // Each word repeats one byte, so the expected text is the same in either byte order.
    EXPECT_TRUE(written.substr(5000) == std::string("\x11\x11\x11\x11\x22\x22\x22\x22", 8));
}
} // namespace
