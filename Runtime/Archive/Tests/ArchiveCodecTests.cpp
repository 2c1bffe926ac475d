// The codecs: the factories' answers, the LZ4 wrappers and the LZMA decoder's one
// call and stream forms, including the bounds a corrupt block must not get past.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Archive/Compression.h"
#include "Runtime/Archive/Tests/Common/ArchiveTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// Type 0 yields no codec and no message, while an unsupported type yields none and logs exactly
// one error.
TEST(ArchiveCodecs, FactoriesAnswerByType)
{
    struct Case
    {
        bool compressor;
        int type;
        bool made;
        const char* message;
    };
    const Case cases[] = {
        {false, 0, false, nullptr},
        {false, 1, true, nullptr},
        {false, 2, true, nullptr},
        {false, 3, true, nullptr},
        {false, 4, false, "Decompressing this format (4) is not supported on this platform."},
        {false, 9, false, "Decompressing this format (9) is not supported on this platform."},
        {true, 0, false, nullptr},
        {true, 1, false, "Compressing this format (1) is not supported on this platform."},
        {true, 2, true, nullptr},
        {true, 3, false, "Compressing this format (3) is not supported on this platform."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.compressor ? "compressor " : "decompressor ") << c.type);
        // A recorder for each case keeps the message count from carrying over from the case
        // before.
        LogRecorder log;
        bool made;
        if (c.compressor)
        {
            ICompressor* compressor = CreateCompressor(c.type, MemLabel::File);
            made = compressor != nullptr;
            // This also runs for the cases where the factory answered null.
            DestroyCompressor(compressor, MemLabel::File);
        }
        else
        {
            IDecompressor* decompressor = CreateDecompressor(c.type, MemLabel::File);
            made = decompressor != nullptr;
            if (decompressor != nullptr && c.type == 3)
            {
                // Types 2 and 3 share one decoder, which reports itself as 2 whichever was asked
                // for.
                EXPECT_EQ(2, decompressor->GetCompressionType());
            }
            DestroyDecompressor(decompressor, MemLabel::File);
        }
        EXPECT_EQ(c.made, made);
        EXPECT_EQ(c.message != nullptr ? 1u : 0u, log.Size());
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.message, kLogTypeError));
        }
    }
}

TEST(ArchiveCodecs, Lz4RoundTripsAndRefusesWhatDoesNotShrink)
{
    ICompressor* compressor = CreateCompressor(kCompressionLz4, MemLabel::File);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, MemLabel::File);
    // The bound is the input plus one byte per 255 and 16 more: 1000 + 3 + 16 = 1019.
    EXPECT_EQ(1000u + 1000 / 255 + 16, compressor->GetMaxCompressedSize(1000));

    const Bytes text = MakeTextBytes(50000, 1);
    Bytes packed(text.size());
    // The size goes in as the room available and comes back as the bytes written, so packed keeps
    // its full length and only packedSize tells how much of it counts.
    size_t packedSize = packed.size();
    ASSERT_TRUE(compressor->Compress(text.data(), text.size(), packed.data(), &packedSize, 5));
    Bytes unpacked(text.size());
    size_t consumed = packedSize, produced = unpacked.size();
    ASSERT_TRUE(decompressor->Decompress(packed.data(), &consumed, unpacked.data(), &produced));
    EXPECT_EQ(text.size(), produced);
    EXPECT_EQ(text, unpacked);

    // Noise into a destination no larger than itself does not fit: the writer stores it.
    const Bytes noise = MakeNoiseBytes(4096, 2);
    Bytes room(noise.size());
    size_t roomSize = room.size();
    EXPECT_FALSE(compressor->Compress(noise.data(), noise.size(), room.data(), &roomSize, 5));
    void* state = nullptr;
    // LZ4 has no stream form here: the start is refused, so there is no state to end.
    EXPECT_FALSE(decompressor->BeginStream(&state, 100));
    DestroyCompressor(compressor, MemLabel::File);
    DestroyDecompressor(decompressor, MemLabel::File);
}

class LzmaDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Plain = MakeTextBytes(200000, 3);
        m_Packed = CompressLzma(m_Plain);
        // Five bytes are the LZMA properties, which the tests below overwrite or cut short, so
        // there must be data behind them.
        ASSERT_GT(m_Packed.size(), 5u);
        m_Decoder = CreateDecompressor(kCompressionLzma, MemLabel::File);
    }
    void TearDown() override { DestroyDecompressor(m_Decoder, MemLabel::File); }

    // Feeds the stored bytes in pieces of the given size (the first at least 5).
    bool DecodeStream(const Bytes& packed, size_t firstPiece, size_t piece, uint64_t outputSize, Bytes& out)
    {
        // Returns the decoder's verdict, not whether the output is complete: a stream that stalls
        // early still gives true with a shorter out, so callers compare the bytes as well.
        void* state = nullptr;
        if (!m_Decoder->BeginStream(&state, outputSize))
            return false;
        out.assign(size_t(outputSize), 0);
        size_t in = 0, made = 0;
        bool ok = true;
        while (ok && made < out.size())
        {
            // The first piece size applies until something has been consumed, and the last piece
            // is cut to what is left. With 12 stored bytes and pieces of 5 and then 4, fully
            // consumed, the calls offer 5, 4 and 3.
            const size_t available = std::min(in == 0 ? firstPiece : piece, packed.size() - in);
            size_t consumed = available;
            size_t produced = out.size() - made;
            // True from the piece that reaches the last stored byte onwards, including later calls
            // that offer no input and only drain output.
            const bool final = in + available == packed.size();
            ok = m_Decoder->DecompressStream(state, packed.data() + in, &consumed, out.data() + made, &produced, final);
            // A call that neither takes input nor gives output would repeat forever, so it ends
            // the loop.
            if (ok && consumed == 0 && produced == 0)
                break;
            in += consumed;
            made += produced;
        }
        m_Decoder->EndStream(state);
        // Cuts the zero-filled tail, so a comparison with the plain bytes also checks the length.
        out.resize(made);
        return ok;
    }

    Bytes m_Plain;
    Bytes m_Packed;
    IDecompressor* m_Decoder = nullptr;
};

TEST_F(LzmaDecoderTest, OneCallAndByteByByteStreamGiveTheSameBytes)
{
    Bytes whole(m_Plain.size());
    size_t consumed = m_Packed.size(), produced = whole.size();
    ASSERT_TRUE(m_Decoder->Decompress(m_Packed.data(), &consumed, whole.data(), &produced));
    EXPECT_EQ(m_Plain.size(), produced);
    EXPECT_EQ(m_Plain, whole);

    Bytes streamed;
    // After the five property bytes, each call offers a single byte, so the decoder has to stop
    // and resume at every point of the input.
    ASSERT_TRUE(DecodeStream(m_Packed, 5, 1, m_Plain.size(), streamed));
    EXPECT_EQ(m_Plain, streamed);
}

TEST_F(LzmaDecoderTest, StreamWithNoInputLeftIsNoError)
{
    // Found by the fuzz entry: a window asked of a stream whose stored bytes ran out
    // reached the decoder with no input at all.
    void* state = nullptr;
    ASSERT_TRUE(m_Decoder->BeginStream(&state, m_Plain.size()));
    Bytes out(4096);
    // 64 bytes cover the properties and some data, so the decoder is already set up when the empty
    // calls come.
    size_t consumed = 64, produced = out.size();
    ASSERT_TRUE(m_Decoder->DecompressStream(state, m_Packed.data(), &consumed, out.data(), &produced, false));
    // Both values of final are tried on the same state; with a null pointer and length 0, nothing
    // may be reported as consumed.
    for (bool final : {false, true})
    {
        size_t none = 0, room = out.size();
        m_Decoder->DecompressStream(state, nullptr, &none, out.data(), &room, final);
        EXPECT_EQ(0u, none);
    }
    m_Decoder->EndStream(state);
}

TEST_F(LzmaDecoderTest, TooFewBytesForThePropertiesFail)
{
    Bytes out(16);
    // All three lengths are below the five property bytes; 4 is the nearest miss.
    for (size_t size : {0u, 3u, 4u})
    {
        size_t consumed = size, produced = out.size();
        EXPECT_FALSE(m_Decoder->Decompress(m_Packed.data(), &consumed, out.data(), &produced)) << size;
    }
    Bytes streamed;
    // The properties must arrive whole in the first piece: the stream form fails on 4 bytes even
    // though more would follow.
    EXPECT_FALSE(DecodeStream(m_Packed, 4, 1, m_Plain.size(), streamed));
}

TEST_F(LzmaDecoderTest, DictionaryRequestsAreBounded)
{
    // The properties ask for 4 GiB - 1: refused before anything is allocated.
    Bytes huge = m_Packed;
    // Bytes 1 to 4 hold the dictionary size, lowest byte first; byte 0 holds the other coding
    // parameters and stays valid, so only the size can cause the refusal.
    for (int i = 1; i <= 4; ++i)
        huge[size_t(i)] = 0xFF;
    Bytes out;
    EXPECT_FALSE(DecodeStream(huge, 5, 4096, m_Plain.size(), out));

    // 128 MiB asked for a 200 KB stream: the dictionary is cut to the stream and it decodes.
    Bytes large = m_Packed;
    const uint32_t dictionary = 128u << 20;
    // 128 MiB is 0x08000000, so the bytes written are 0, 0, 0 and 8.
    for (int i = 0; i < 4; ++i)
        large[size_t(1 + i)] = uint8_t(dictionary >> (8 * i));
    // No match can reach back further than the 200000 bytes produced, so a dictionary of the
    // stream's size loses nothing.
    ASSERT_TRUE(DecodeStream(large, 5, 4096, m_Plain.size(), out));
    EXPECT_EQ(m_Plain, out);
}
} // namespace
