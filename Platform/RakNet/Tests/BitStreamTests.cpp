/*
 * Checks the bit stream, the string coder, address parsing and the table form against each other
 * and against fixed bytes. The fixed bytes pin the wire format, which a round trip alone would not
 * do, as a matching change in writer and reader would pass it. The other tests read back what they
 * wrote at shifted bit positions, or feed short and damaged input and check that it is refused.
 * Where a refused read must leave its target or position alone, the target starts with a
 * recognisable value.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <string_view>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Platform/RakNet/TableSerializer.h"

namespace
{
using RakNet::BitStream;

// A partly filled last byte counts as a whole one, so a 14-bit stream gives two bytes.
std::vector<uint8_t> BytesOf(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

TEST(BitStream, WritesTheWireForms)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. A failed ASSERT
        // inside one returns from that lambda only, and the comparisons below still run.
        void (*write)(BitStream&);
        size_t bits;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"address 192.168.0.1|25000",
         [](BitStream& s)
         {
             // The four address bytes go out inverted and the port does not: C0 A8 00 01 becomes
             // 3F 57 FF FE, while 25000 stays 61 A8.
             RakNet::SystemAddress address;
             ASSERT_TRUE(address.FromString("192.168.0.1|25000"));
             s.Write(address);
         },
         48,
         {0x3F, 0x57, 0xFF, 0xFE, 0x61, 0xA8}},
        {"uint32", [](BitStream& s) { s.Write(uint32_t{0x01020304}); }, 32, {0x01, 0x02, 0x03, 0x04}},
        {"uint16 and uint64",
         [](BitStream& s)
         {
             s.Write(uint16_t{0xA1B2});
             s.Write(uint64_t{0x0102030405060708});
         },
         80,
         {0xA1, 0xB2, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"float 1.0", [](BitStream& s) { s.Write(1.0f); }, 32, {0x3F, 0x80, 0x00, 0x00}},
        // Low byte BC first, then the low six bits of 2A, each most significant bit first.
        {"14-bit field 0x2ABC",
         [](BitStream& s)
         {
             // The value is passed as raw memory, so the expected bytes hold on a little-endian
             // machine, where BC is the first byte.
             const uint16_t value = 0x2ABC;
             s.WriteBits(reinterpret_cast<const uint8_t*>(&value), 14, true);
         },
         14,
         {0xBC, 0xA8}},
        {"bits then a byte, unaligned",
         [](BitStream& s)
         {
             // The bits 1 and 0 followed by eight ones give 10111111 11, which is BF and then C0
             // with the unused low bits zero.
             s.Write1();
             s.Write0();
             s.Write(uint8_t{0xFF});
         },
         10,
         {0xBF, 0xC0}},
        {"string", [](BitStream& s) { RakNet::StringCompressor::Instance()->EncodeString("ab", 4096, s); }, 32, {0x00, 0x02, 'a', 'b'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BitStream stream;
        c.write(stream);
        // The bit count is compared as well because the bytes alone cannot tell 10 used bits from
        // 16.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        EXPECT_EQ(BytesOf(stream), c.bytes);
    }
}

// The reads must follow the order and widths of the writes, since the stream stores no field
// markers.
TEST(BitStream, ReadsBackWhatItWrote)
{
    BitStream stream;
    RakNet::SystemAddress address;
    ASSERT_TRUE(address.FromString("10.1.2.3|7777"));
    const uint16_t field = 0x1ABC;
    stream.Write1();
    // One bit and thirteen more make 14, so the next field starts at bit 6 of the second byte and
    // the following reads are tested off a byte boundary.
    stream.WriteBits(reinterpret_cast<const uint8_t*>(&field), 13, true);
    stream.Write(int32_t{-5});
    stream.Write(-2.5f);
    stream.Write(address);
    stream.Write(RakNet::RakNetGUID{0x1122334455667788});
    // The accented letter takes two bytes, so the text is five characters but six bytes, and its
    // count is 6.
    RakNet::StringCompressor::Instance()->EncodeString("h\xC3\xA9llo", 4096, stream);

    bool flag = false;
    uint16_t readField = 0;
    int32_t number = 0;
    float real = 0;
    RakNet::SystemAddress readAddress;
    RakNet::RakNetGUID guid;
    std::string text;
    ASSERT_TRUE(stream.Read(flag));
    ASSERT_TRUE(stream.ReadBits(reinterpret_cast<uint8_t*>(&readField), 13, true));
    ASSERT_TRUE(stream.Read(number));
    ASSERT_TRUE(stream.Read(real));
    ASSERT_TRUE(stream.Read(readAddress));
    ASSERT_TRUE(stream.Read(guid));
    ASSERT_TRUE(RakNet::StringCompressor::Instance()->DecodeString(text, 4096, stream));
    EXPECT_TRUE(flag);
    EXPECT_EQ(readField, 0x1ABC);
    EXPECT_EQ(number, -5);
    EXPECT_EQ(real, -2.5f);
    EXPECT_EQ(readAddress, address);
    EXPECT_EQ(readAddress.ToString(), "10.1.2.3|7777");
    EXPECT_EQ(readAddress.ToString(false), "10.1.2.3");
    // The GUID's text is the decimal form of 0x1122334455667788.
    EXPECT_EQ(guid.ToString(), "1234605616436508552");
    EXPECT_EQ(text, "h\xC3\xA9llo");
    // Zero unread bits shows that every read consumed exactly what its write produced.
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
}

// Reads take whole words where the buffer has eight bytes left and byte by
// byte near its end: every start bit and width must give the same fields.
TEST(BitStream, FieldsReadBackAtEveryOffsetNearAndFarFromTheEnd)
{
    // The leading bits shift all later fields. The fields take 89 bits, so without a tail the
    // buffer is 12 bytes and the later ones lie within its last eight; with nine tail bytes even
    // the last field has eight bytes from its start.
    for (size_t lead = 0; lead < 8; ++lead)
        for (size_t tail : {size_t{0}, size_t{9}})
        {
            SCOPED_TRACE("lead " + std::to_string(lead) + " tail " + std::to_string(tail));
            BitStream stream;
            for (size_t i = 0; i < lead; ++i)
                stream.Write(i % 2 == 0);
            // The values make a slip of one bit visible: 0x8001, for example, has only its two end
            // bits set.
            stream.Write(uint32_t{0xDEADBEEF});
            stream.Write(-1.5f);
            stream.Write(uint16_t{0x8001});
            stream.Write(uint8_t{0x5A});
            stream.Write(true);
            // The tail is all ones, so a read that takes in bits beyond its field is likely to
            // show.
            for (size_t i = 0; i < tail; ++i)
                stream.Write(uint8_t{0xFF});
            for (size_t i = 0; i < lead; ++i)
            {
                bool bit = false;
                ASSERT_TRUE(stream.Read(bit));
                EXPECT_EQ(bit, i % 2 == 0);
            }
            uint32_t word = 0;
            float number = 0.0f;
            uint16_t half = 0;
            uint8_t byte = 0;
            bool flag = false;
            ASSERT_TRUE(stream.Read(word) && stream.Read(number) && stream.Read(half) && stream.Read(byte) && stream.Read(flag));
            EXPECT_EQ(word, 0xDEADBEEFu);
            EXPECT_EQ(number, -1.5f);
            EXPECT_EQ(half, 0x8001u);
            EXPECT_EQ(byte, 0x5Au);
            EXPECT_TRUE(flag);
            // The tail must remain untouched, which proves that the reads together advanced by the
            // exact width of the fields.
            EXPECT_EQ(stream.GetNumberOfUnreadBits(), tail * 8);
        }
}

TEST(BitStream, AReadPastTheEndFailsAndKeepsTheValue)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56};
    BitStream stream(bytes, sizeof(bytes));
    // Skipping one bit leaves 23 of 24, so the three-byte block read below fails by a single bit.
    ASSERT_TRUE(stream.IgnoreBits(1));
    uint32_t number = 0xDEADBEEF;
    EXPECT_FALSE(stream.Read(number));
    EXPECT_EQ(number, 0xDEADBEEFu);
    RakNet::SystemAddress address;
    EXPECT_FALSE(stream.Read(address));
    EXPECT_EQ(address, RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    uint8_t block[3] = {9, 9, 9};
    EXPECT_FALSE(stream.ReadBytes(block, 3));
    EXPECT_EQ(block[0], 9);
    // Nothing moved: the 23 bits left still read.
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 23u);
    uint16_t half = 0;
    EXPECT_TRUE(stream.Read(half));
    // Dropping the first bit of 12 34 56 shifts the rest left by one, so the next 16 bits are
    // 0x1234 doubled, 0x2468.
    EXPECT_EQ(half, 0x2468);

    // A text whose count runs past the stream or over the limit's longest form.
    std::string text = "kept";
    // The count says nine bytes but two follow. The position must return to before the count, not
    // stay after it.
    const uint8_t longCount[] = {0x00, 0x09, 'a', 'b'};
    BitStream shortText(longCount, sizeof(longCount));
    EXPECT_FALSE(RakNet::StringCompressor::Instance()->DecodeString(text, 4096, shortText));
    EXPECT_EQ(shortText.GetReadOffset(), 0u);
    // All three bytes are present here, so only the limit can refuse them: zero characters allow 0
    // * 4 = 0 bytes.
    const uint8_t overLimit[] = {0x00, 0x03, 'a', 'b', 'c'};
    BitStream limited(overLimit, sizeof(overLimit));
    EXPECT_FALSE(RakNet::StringCompressor::Instance()->DecodeString(text, 0, limited));
    EXPECT_EQ(text, "kept");
}

TEST(BitStream, TextsStopAfter4096Characters)
{
    std::string text(4095, 'x');
    text += "\xC3\xA9\xC3\xA9"; // two two-byte characters: the second is the 4097th
    BitStream stream;
    RakNet::StringCompressor::Instance()->EncodeString(text, 100000, stream);
    std::string decoded;
    ASSERT_TRUE(RakNet::StringCompressor::Instance()->DecodeString(decoded, 4096, stream));
    EXPECT_EQ(decoded, text.substr(0, 4097));
}

TEST(BitStream, ATextDecodedInPlaceEqualsTheCopiedOneAtEveryStartBit)
{
    RakNet::StringCompressor& coder = *RakNet::StringCompressor::Instance();
    // A lead of 8 is aligned again, but one byte into the stream, so the in-place view must add
    // the byte offset and not just point at the start. The 16-bit count does not change the
    // alignment.
    for (size_t lead = 0; lead < 9; ++lead)
    {
        SCOPED_TRACE(lead);
        BitStream stream;
        for (size_t i = 0; i < lead; ++i)
            stream.Write(i % 2 == 0);
        coder.EncodeString("h\xC3\xA9llo", 4096, stream);
        stream.Write(uint8_t{0x5A});
        // The second stream lets both decoders start from the same bit. Its length is rounded up
        // to whole bytes, so it can have more unread bits than the first.
        BitStream copy(stream.GetData(), stream.GetNumberOfBytesUsed());
        std::string buffer;
        std::string_view view;
        std::string copied;
        ASSERT_TRUE(stream.IgnoreBits(lead) && copy.IgnoreBits(lead));
        ASSERT_TRUE(coder.DecodeString(view, buffer, 4096, stream));
        ASSERT_TRUE(coder.DecodeString(copied, 4096, copy));
        EXPECT_EQ(view, copied);
        EXPECT_EQ(view, "h\xC3\xA9llo");
        // Only a text that starts inside a byte is copied.
        EXPECT_EQ(buffer.empty(), lead % 8 == 0);
        // Read offsets are compared because they do not depend on that rounding.
        EXPECT_EQ(stream.GetReadOffset(), copy.GetReadOffset());
        uint8_t after = 0;
        // The marker byte reads correctly only if the in-place decode also stepped over the text
        // it left in the stream.
        ASSERT_TRUE(stream.Read(after));
        EXPECT_EQ(after, 0x5A);
    }
    // The refusals of the copying decode, the position kept.
    const uint8_t longCount[] = {0x00, 0x09, 'a', 'b'};
    BitStream shortText(longCount, sizeof(longCount));
    std::string buffer;
    std::string_view view = "kept";
    EXPECT_FALSE(coder.DecodeString(view, buffer, 4096, shortText));
    EXPECT_EQ(shortText.GetReadOffset(), 0u);
    // The view is assigned only after the count is accepted, so a refusal leaves it on the old
    // text.
    EXPECT_EQ(view, "kept");
    const uint8_t overLimit[] = {0x00, 0x03, 'a', 'b', 'c'};
    BitStream limited(overLimit, sizeof(overLimit));
    EXPECT_FALSE(coder.DecodeString(view, buffer, 0, limited));
    EXPECT_EQ(limited.GetReadOffset(), 0u);
}

TEST(BitStream, AddressTextsAreCheckedBeforeUse)
{
    RakNet::SystemAddress address;
    // The cases are an empty text, an octet above 255, a separator without a port, a port above
    // 65535, trailing characters after the digits, and a host name, which is not resolved here.
    for (const char* bad : {"", "256.1.1.1", "1.2.3.4|", "1.2.3.4|70000", "1.2.3.4|12x", "host|80"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(address.FromString(bad));
        EXPECT_EQ(address, RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    }
    // The port part may be left out. The address is held in network byte order, hence the
    // conversion of the expected value.
    ASSERT_TRUE(address.FromString("127.0.0.1"));
    EXPECT_EQ(address.binaryAddress, htonl(0x7F000001));
}
TEST(BitStream, TablesRoundTripAndRefuseDamage)
{
    RakNet::Table table;
    table.columns = {{"NAT", RakNet::Table::NUMERIC}, {"Game name", RakNet::Table::STRING}, {"IP address", RakNet::Table::BINARY}};
    RakNet::Table::Row row;
    row.rowId = 4;
    row.cells.resize(3);
    row.cells[0].isEmpty = false;
    row.cells[0].i = 1;
    row.cells[1].isEmpty = false;
    row.cells[1].c = "korva";
    row.cells[2].isEmpty = false;
    // The explicit length keeps the seven zero bytes after the nine characters; without it the
    // string would end at the first zero.
    row.cells[2].c = std::string("127.0.0.1\0\0\0\0\0\0\0", 16);
    // The second row has only empty cells, so it takes its identifier and three presence bits.
    table.rows = {row, RakNet::Table::Row{9, std::vector<RakNet::Table::Cell>(3)}};
    BitStream stream;
    RakNet::TableSerializer::SerializeTable(table, stream);

    RakNet::Table back;
    ASSERT_TRUE(RakNet::TableSerializer::DeserializeTable(stream, back));
    ASSERT_EQ(back.columns.size(), 3u);
    EXPECT_EQ(back.columns[1].name, "Game name");
    EXPECT_EQ(back.columns[2].type, RakNet::Table::BINARY);
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0].rowId, 4u);
    EXPECT_EQ(back.rows[0].cells[0].i, 1.0);
    EXPECT_EQ(back.rows[0].cells[1].c, "korva");
    EXPECT_EQ(back.rows[0].cells[2].c.size(), 16u);
    EXPECT_TRUE(back.rows[1].cells[1].isEmpty);

    // Cut anywhere, the table reads as nothing.
    const std::vector<uint8_t> bytes = BytesOf(stream);
    // One byte cuts the column count itself. Ten bytes end just after the second name's count,
    // with none of its nine characters. Losing the last byte cuts into the second row, after the
    // first was read whole.
    for (size_t length : {size_t{1}, size_t{10}, bytes.size() - 1})
    {
        BitStream cut(bytes.data(), length);
        // The target starts as a full table, so empty rows afterwards show that the failed read
        // cleared it.
        RakNet::Table damaged = table;
        EXPECT_FALSE(RakNet::TableSerializer::DeserializeTable(cut, damaged)) << length;
        EXPECT_TRUE(damaged.rows.empty());
    }
}
} // namespace
