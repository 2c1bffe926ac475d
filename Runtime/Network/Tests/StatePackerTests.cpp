/*
 * Checks how values are packed into a bit stream and read back, alone or as differences against an
 * earlier record. A packer either writes or reads, so one walk over the fields serves both ends as
 * long as the order is the same. In delta use a pass takes a reference record and collects a new
 * one, which becomes the reference of the next pass. Sender and receiver must end up with the same
 * record, or later differences decode wrongly. View IDs in compact form, packing without records
 * and the networking services page are covered as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Network/NetworkModule.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
using RakNet::BitStream;

std::vector<uint8_t> BytesOf(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

TEST(StatePackerViewIDs, TakeTheirCompactForms)
{
    struct Case
    {
        NetworkViewID id;
        size_t bits;
    };
    // The sizes follow from the bit layout. A kind 1 ID fits 16 bits when its prefix is at most 15
    // (4 bits) and its identifier at most 1023 (10 bits), after 2 leading bits; the 32-bit form
    // has 3 leading bits, then 15 and 14 bits. Kind 0 gives the same room to the identifier alone:
    // 14 bits, up to 16383, or 29 bits, up to 536870911. Beyond the larger limits, or below zero,
    // the ID is refused, shown here as 0 bits.
    const Case cases[] = {
        {{3, 200, 1}, 16},  {{3, 2000, 1}, 32},      {{0, 20000, 0}, 32},     {{0, 16383, 0}, 16},    {{15, 1023, 1}, 16},
        {{16, 5, 1}, 32},   {{32767, 16383, 1}, 32}, {{0, 536870911, 0}, 32}, {{0, 536870912, 0}, 0}, {{32768, 1, 1}, 0},
        {{0, 16384, 1}, 0}, {{0, -1, 0}, 0},         {{-1, 1, 1}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id.levelPrefix << "/" << c.id.identifier << "/" << c.id.kind);
        BitStream stream;
        EXPECT_EQ(WriteCompactViewID(stream, c.id), c.bits != 0);
        // A refused ID leaves the stream untouched, so there is nothing to read back for it.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        if (c.bits == 0)
            continue;
        // Starts from 9s so that a field the reader left alone would fail the comparisons below.
        NetworkViewID back{9, 9, 9};
        ASSERT_TRUE(ReadCompactViewID(stream, back));
        EXPECT_EQ(back.identifier, c.id.identifier);
        EXPECT_EQ(back.kind, c.id.kind != 0 ? 1 : 0);
        // The level prefix is expected back only for a kind other than 0.
        EXPECT_EQ(back.levelPrefix, c.id.kind != 0 ? c.id.levelPrefix : 0);
    }
    // (3, 200, scene): 0 0, prefix 0011, then 200 (low byte 11001000), then its 2 high bits 00.
    BitStream stream;
    WriteCompactViewID(stream, {3, 200, 1});
    EXPECT_EQ(BytesOf(stream), (std::vector<uint8_t>{0x0F, 0x20}));
}

TEST(StatePackerViewIDs, ReadFailuresGiveTheZeroID)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t bits;
        bool ok;
        NetworkViewID expected;
    };
    // The first two bits fix how many bits must be present: 16 in all when the first is 0, 32 for
    // 1 0, and 64 for 1 1. The failing rows stop one bit short of that. In the longer forms the
    // third bit is the kind inverted, so 0xC0 (1 1 0) yields kind 1 and 0xE0 (1 1 1) yields kind
    // 0.
    const Case cases[] = {
        {"fewer than 16 bits", {0x0F, 0x20}, 15, false, {}},
        {"first bit 1, 29 bits after the second", {0x80, 0, 0, 0}, 31, false, {}},
        // 1 0 1, then ID 5 right-aligned: its low byte first.
        {"first bit 1, 30 bits after the second", {0xA0, 0xA0, 0, 0}, 32, true, {0, 5, 0}},
        {"second bit 1, third 0: 62 bits follow", {0xC0, 0, 0, 0, 0, 0, 0, 0}, 64, true, {0, 0, 1}},
        {"second bit 1, third 1", {0xE0, 0, 0, 0, 0, 0, 0, 0}, 64, true, {0, 0, 0}},
        {"second bit 1, too short", {0xE0, 0, 0, 0, 0, 0, 0, 0}, 63, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BitStream full(c.bytes.data(), c.bytes.size());
        BitStream stream;
        // Copying by bit count lets a stream end inside a byte, as at 15 or 63 bits. The false
        // takes the last partial byte from its high bits, not its low ones.
        stream.WriteBits(c.bytes.data(), c.bits, false);
        NetworkViewID id{7, 7, 7};
        EXPECT_EQ(ReadCompactViewID(stream, id), c.ok);
        EXPECT_EQ(id, c.expected);
        // A failed read gives back the bits it looked at: the offset is 0 again, so the caller's
        // position is unchanged.
        EXPECT_EQ(stream.GetReadOffset(), c.ok ? c.bits : 0u);
    }
}

// A writing pass against a reference record, then the matching reading pass.
struct DeltaPass
{
    BitStream stream;
    // The record the packer builds during the pass; a following pass can take it as its reference.
    std::vector<uint8_t> collected;
    bool changed = false;
};

// Runs body on a writing packer that works directly on the returned pass's stream and record. The
// reference stays a separate vector, so a caller can still compare it with the new record
// afterwards.
template <typename Body> DeltaPass Write(const std::vector<uint8_t>& reference, Body body)
{
    DeltaPass pass;
    StatePacker packer(pass.stream, false, reference.data(), static_cast<int32_t>(reference.size()), &pass.collected);
    body(packer);
    pass.changed = packer.HasChanged();
    return pass;
}

TEST(StatePackerDelta, FloatsFollowTheirMaximumDelta)
{
    struct Case
    {
        float reference;
        float value;
        float maximumDelta;
        bool sent;
    };
    // A value is sent when its distance from the reference is greater than the maximum delta. With
    // 0 an equal value is not sent, and -0.0f compares equal to 0.0f, but the next float above 1
    // goes out. With -1 even a distance of 0 is greater, so a negative delta forces the send.
    const Case cases[] = {
        {1.0f, 1.0f, 0.0f, false}, {1.0f, 1.0000001f, 0.0f, true}, {1.0f, 1.0f, -1.0f, true},
        {1.0f, 1.4f, 0.5f, false}, {1.0f, 1.6f, 0.5f, true},       {0.0f, -0.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.reference << " -> " << c.value << " within " << c.maximumDelta);
        std::vector<uint8_t> reference(4);
        std::memcpy(reference.data(), &c.reference, 4);
        float value = c.value;
        const DeltaPass pass = Write(reference, [&](StatePacker& p) { BitStreamSerializef(p, value, c.maximumDelta); });
        EXPECT_EQ(pass.changed, c.sent);
        // One changed bit, plus the 32 raw bits of the float when it is sent.
        EXPECT_EQ(pass.stream.GetNumberOfBitsUsed(), c.sent ? 33u : 1u);
        float kept = 0;
        std::memcpy(&kept, pass.collected.data(), 4);
        // An unsent value must not enter the record: for 1.4 against 1.0 within 0.5 it still holds
        // 1.0, which is what the other side has.
        EXPECT_EQ(kept, c.sent ? c.value : c.reference);
    }
}

TEST(StatePackerDelta, SmallDriftsNeverAccumulate)
{
    std::vector<uint8_t> state(4, 0); // 0.0f
    float value = 0.0f;
    int sends = 0;
    for (int step = 1; step <= 30; ++step)
    {
        value = 0.04f * static_cast<float>(step);
        DeltaPass pass = Write(state, [&](StatePacker& p) { BitStreamSerializef(p, value, 0.1f); });
        sends += pass.changed ? 1 : 0;
        float kept = 0;
        std::memcpy(&kept, pass.collected.data(), 4);
        // The reference keeps the last value sent until the drift exceeds the delta.
        EXPECT_LE(std::fabs(value - kept), 0.1f + 1e-6f) << step;
        // Feeding the record back keeps the drift bounded. The values 0.04 and 0.08 leave it at 0,
        // then 0.12 is sent and becomes the new base. If the record took unsent values too, each
        // step would differ by only 0.04 and nothing would ever go out.
        state = pass.collected;
    }
    // 1.2 in steps of 0.04 with a delta of 0.1: a send every third step.
    EXPECT_EQ(sends, 10);
}

TEST(StatePackerDelta, BoolsCostOneBitChangedOrNot)
{
    for (const bool reference : {false, true})
        for (const bool value : {false, true})
        {
            bool current = value;
            const DeltaPass pass = Write({static_cast<uint8_t>(reference)}, [&](StatePacker& p) { BitStreamSerializeb(p, current); });
            EXPECT_EQ(pass.stream.GetNumberOfBitsUsed(), 1u);
            EXPECT_EQ(pass.changed, reference != value);
            EXPECT_EQ(pass.collected, std::vector<uint8_t>{static_cast<uint8_t>(value)});

            BitStream stream(pass.stream.GetData(), pass.stream.GetNumberOfBytesUsed());
            std::vector<uint8_t> received;
            const std::vector<uint8_t> old{static_cast<uint8_t>(reference)};
            StatePacker reader(stream, true, old.data(), 1, &received);
            // Starts as the opposite of the expected value, so a read that does nothing is caught.
            bool read = !value;
            BitStreamSerializeb(reader, read);
            EXPECT_EQ(read, value);
            EXPECT_TRUE(reader.IsOk());
        }
}

TEST(StatePackerDelta, AnEmptyStreamGivesTheReferenceAndClearsOk)
{
    const int32_t referenceValue = 1234;
    std::vector<uint8_t> reference(4);
    std::memcpy(reference.data(), &referenceValue, 4);
    BitStream empty;
    std::vector<uint8_t> collected;
    StatePacker packer(empty, true, reference.data(), 4, &collected);
    int32_t value = -1;
    // With no bit to read, a delta reader falls back to the reference: the int becomes 1234
    // instead of keeping its -1. The record is filled all the same, so a field after it would keep
    // its offset.
    BitStreamSerializei(packer, value);
    EXPECT_EQ(value, 1234);
    EXPECT_FALSE(packer.IsOk());
    EXPECT_EQ(collected, reference);

    // A text's missing changed bit counts as 0 and keeps ok.
    BitStream alsoEmpty;
    std::vector<uint8_t> textCollected;
    // A text is recorded as a 4-byte length, low byte first, then its characters without a
    // terminator: 6 bytes for "ok".
    const std::vector<uint8_t> textReference{2, 0, 0, 0, 'o', 'k'};
    StatePacker textPacker(alsoEmpty, true, textReference.data(), 6, &textCollected);
    std::string text = "other";
    BitStreamSerialize(textPacker, text);
    EXPECT_EQ(text, "ok");
    EXPECT_TRUE(textPacker.IsOk());
    EXPECT_EQ(textCollected, textReference);
}

TEST(StatePackerDelta, AChangedTextIsCollectedOnce)
{
    std::string text = "new";
    const DeltaPass pass = Write({3, 0, 0, 0, 'o', 'l', 'd'}, [&](StatePacker& p) { BitStreamSerialize(p, text); });
    EXPECT_TRUE(pass.changed);
    // Seven bytes in all: the new text takes the place of the old one and is not appended to it.
    EXPECT_EQ(pass.collected, (std::vector<uint8_t>{3, 0, 0, 0, 'n', 'e', 'w'}));
    // Changed bit, length 3 as uint16, then the bytes.
    EXPECT_EQ(pass.stream.GetNumberOfBitsUsed(), 1u + 16 + 24);
}

// One walk serves both directions, as it does for a component's state.
struct PackerTestState
{
    // The defaults mix values equal to an empty reference (flag, zero, text, the middle of vector)
    // with others that differ, so one pass shows both the short and the full form of a field.
    bool flag = false;
    int32_t zero = 0;
    int32_t number = 5;
    float real = 2.5f;
    Vector3f vector = Vector3f(1, 0, 3);
    NetworkViewID id{3, 200, 1};
    std::string text;

    // Neither the stream nor the record names its fields; a field is known by its position alone.
    // Changing the order or a type here changes both formats.
    void Walk(StatePacker& packer)
    {
        BitStreamSerializeb(packer, flag);
        BitStreamSerializei(packer, zero);
        BitStreamSerializei(packer, number);
        BitStreamSerializef(packer, real, 0.0f);
        BitStreamSerializev(packer, vector, 0.0f);
        BitStreamSerializen(packer, id);
        BitStreamSerialize(packer, text);
    }
};

TEST(StatePackerDelta, TheInitialStateCarriesChangedBits)
{
    // Every field against an empty reference: numbers count as 0, texts as empty.
    PackerTestState sent;
    const DeltaPass pass = Write({}, [&](StatePacker& p) { sent.Walk(p); });
    EXPECT_TRUE(pass.changed);
    // bool 1; zero 1; number 1+32; real 1+32; vector (1+32)+1+(1+32); id 1+16; text 1.
    EXPECT_EQ(pass.stream.GetNumberOfBitsUsed(), 1u + 1 + 33 + 33 + 33 + 1 + 33 + 17 + 1);
    // Unchanged fields still take their full width in the record, 41 bytes here, so offsets do not
    // depend on what was sent. The view ID takes 12 bytes, not its 2-byte compact form.
    EXPECT_EQ(pass.collected.size(), 1u + 4 + 4 + 4 + 12 + 12 + 4);

    // The receiver walks the same bits against its own empty reference.
    BitStream stream(pass.stream.GetData(), pass.stream.GetNumberOfBytesUsed());
    std::vector<uint8_t> received;
    StatePacker reader(stream, true, nullptr, 0, &received);
    // The flag, zero and text fields start different from what was sent, so an unchanged field
    // must still overwrite them with the reference's value.
    PackerTestState got{true, 9, 0, 0.0f, Vector3f(), NetworkViewID{}, "x"};
    got.Walk(reader);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_FALSE(got.flag);
    EXPECT_EQ(got.zero, 0);
    EXPECT_EQ(got.number, 5);
    EXPECT_EQ(got.real, 2.5f);
    EXPECT_EQ(got.vector, sent.vector);
    EXPECT_EQ(got.id, sent.id);
    EXPECT_EQ(got.text, "");
    EXPECT_EQ(received, pass.collected);
}

TEST(StatePackerRecords, ADamagedReferenceReadsAsEmpty)
{
    // A text whose stored length runs past the record: empty, and only the
    // length word is passed, so the int after it is read from byte 4.
    const int32_t after = 77;
    std::vector<uint8_t> reference{200, 0, 0, 0};
    reference.resize(8);
    std::memcpy(reference.data() + 4, &after, 4);
    std::string text = "";
    int32_t number = 77;
    const DeltaPass pass = Write(reference,
                                 [&](StatePacker& p)
                                 {
                                     BitStreamSerialize(p, text);
                                     BitStreamSerializei(p, number);
                                 });
    EXPECT_FALSE(pass.changed);
    // One bit per unchanged field. Had the packer skipped 200 bytes of the record, the int's
    // reference would count as 0 and the 77 would cost 33 bits.
    EXPECT_EQ(pass.stream.GetNumberOfBitsUsed(), 2u);
}

struct PlainTestValues
{
    bool flag = false;
    uint8_t byte = 0;
    int16_t shortValue = 0;
    int32_t number = 0;
    Quaternionf rotation;
    std::string text;
    uint8_t block[3] = {};

    void Walk(StatePacker& packer)
    {
        BitStreamSerializeb(packer, flag);
        BitStreamSerializec(packer, byte);
        BitStreamSerializes(packer, shortValue);
        BitStreamSerializei(packer, number);
        BitStreamSerializeq(packer, rotation, 0.0f);
        BitStreamSerialize(packer, text);
        BitStreamSerializeBytes(packer, block, 3);
    }
};

TEST(StatePackerPlain, ValuesRoundTripWithoutRecords)
{
    BitStream stream;
    // Without a reference or a record to collect, the pass counts as changed whatever the values
    // are.
    StatePacker writer(stream, false);
    PlainTestValues sent{true, 0xAB, -300, 0x01020304, Quaternionf(0.5f, -0.5f, 0.25f, 1.0f), "tarvic", {1, 2, 3}};
    sent.Walk(writer);
    EXPECT_TRUE(writer.HasChanged());
    EXPECT_TRUE(writer.IsWriting());

    BitStream input(stream.GetData(), stream.GetNumberOfBytesUsed());
    StatePacker reader(input, true);
    PlainTestValues got;
    got.Walk(reader);
    EXPECT_TRUE(reader.IsOk());
    EXPECT_TRUE(got.flag);
    EXPECT_EQ(got.byte, 0xAB);
    EXPECT_EQ(got.shortValue, -300);
    EXPECT_EQ(got.number, 0x01020304);
    EXPECT_EQ(got.rotation, sent.rotation);
    EXPECT_EQ(got.text, "tarvic");
    EXPECT_EQ(std::vector<uint8_t>(got.block, got.block + 3), (std::vector<uint8_t>{1, 2, 3}));
    // The input was copied in whole bytes, so at most 7 padding bits are left, too few for an int.
    // A plain reader has no reference to fall back on, so the variable keeps its 5 and only ok is
    // cleared.
    int32_t past = 5;
    BitStreamSerializei(reader, past);
    EXPECT_EQ(past, 5);
    EXPECT_FALSE(reader.IsOk());
}

TEST(StatePackerPage, TheNetworkingPageAnswersThroughThePacker)
{
    RegisterNetworkModule();
    ASSERT_EQ(&GetNetworkingServices(), &GetNetworkPage());
    // Inside this namespace the bare name BitStream means RakNet's, so the leading :: is needed to
    // pick the global type that the services page takes.
    RakNet::BitStream stream;
    ::BitStream writer(stream, false);
    NetworkingServices& page = GetNetworkingServices();
    EXPECT_FALSE(page.BitStreamIsReading(writer));
    char16_t character = u'\u0141'; // the low byte travels
    EngineString text = "hi";
    Vector3f position(1, 2, 3);
    page.BitStreamSerializec(writer, character);
    page.BitStreamSerialize(writer, text);
    page.BitStreamSerializev(writer, position, 0.0f);

    RakNet::BitStream input(stream.GetData(), stream.GetNumberOfBytesUsed());
    ::BitStream reader(input, true);
    EXPECT_TRUE(page.BitStreamIsReading(reader));
    char16_t readCharacter = 0;
    EngineString readText;
    Vector3f readPosition;
    page.BitStreamSerializec(reader, readCharacter);
    page.BitStreamSerialize(reader, readText);
    page.BitStreamSerializev(reader, readPosition, 0.0f);
    // 0x0141 loses its high byte, which leaves 0x41.
    EXPECT_EQ(readCharacter, u'\u0041');
    EXPECT_EQ(readText, "hi");
    EXPECT_EQ(readPosition, position);
    // The services page is global to the process, so the defaults are brought back for whatever
    // runs next.
    RemoveNetworkModule();
    EXPECT_TRUE(IsDefaultNetworkingServices());
}
} // namespace
