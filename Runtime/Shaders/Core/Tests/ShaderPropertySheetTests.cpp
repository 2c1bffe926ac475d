/*
 * Checks the property sheet, which keeps ids and descriptors grouped by type and the value bytes
 * in one separate block. Setters insert an entry at the end of its type's range while its value
 * goes to the end of the block, so positions shift but byte offsets stay. The tests follow that
 * data through colour conversion, arrays, hashing, the flat form, copies and the size limit. The
 * last ones cover the dynamic sheet, whose queued properties stay invisible until they are
 * committed together. Ids come from the name registry, so every test runs on the registry fixture.
 */
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Hashing/MurmurHash2A.h"
#include "Runtime/Shaders/Core/Tests/SheetTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
class ShaderPropertySheetTest : public SheetRegistryTest
{
protected:
    static ShaderVector4f V(float x, float y, float z, float w) { return ShaderVector4f{x, y, z, w}; }
    // Gives where each of the five type ranges begins, then the total count. {0, 1, 2, 3, 3, 4}
    // reads as one float, one vector, one matrix, no texture and one buffer.
    static std::vector<int32_t> Bounds(const ShaderPropertySheet& sheet)
    {
        std::vector<int32_t> bounds;
        for (int32_t t = 0; t < kShaderPropertyTypeCount; ++t)
            bounds.push_back(sheet.GetRangeBegin(t));
        bounds.push_back(sheet.GetPropertyCount());
        return bounds;
    }
    // Lists the ids in position order, which is by type first and by order of adding within a
    // type.
    static std::vector<int32_t> Names(const ShaderPropertySheet& sheet)
    {
        std::vector<int32_t> names;
        for (int32_t i = 0; i < sheet.GetPropertyCount(); ++i)
            names.push_back(sheet.GetNameAt(i));
        return names;
    }
};

TEST_F(ShaderPropertySheetTest, PropertiesKeepTheirRangesAndValuesNeverMove)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    EXPECT_EQ(sheet.GetFlagByte(), 1);
    // Added out of type order on purpose: the values land at 0 (vector), 16 (buffer), 20 (matrix)
    // and 84 (float), while the positions become float, vector, matrix, buffer.
    sheet.SetVector(ID("_V"), V(1, 2, 3, 4), 0);
    sheet.SetBuffer(ID("_B"), 7, 0);
    sheet.SetMatrix(ID("_M"), Matrix4x4f::identity, 0);
    const int32_t vectorOffset = sheet.FindVectorProperty(ID("_V"));
    sheet.SetFloat(ID("_F"), 0, 0.25f);
    EXPECT_EQ(Bounds(sheet), (std::vector<int32_t>{0, 1, 2, 3, 3, 4}));
    EXPECT_EQ(Names(sheet), (std::vector<int32_t>{ID("_F"), ID("_V"), ID("_M"), ID("_B")}));
    // The float took position 0 and pushed the vector to 1, yet the vector's byte offset is
    // unchanged.
    EXPECT_EQ(sheet.FindVectorProperty(ID("_V")), vectorOffset);
    EXPECT_EQ(sheet.FindFloatProperty(ID("_F")), 16 + 4 + 64);
    EXPECT_EQ(sheet.GetFloatAt(0), 0.25f);
    EXPECT_EQ(sheet.GetVectorAt(1).w, 4.0f);
    EXPECT_EQ(sheet.FindBuffer(ID("_B")), 16);
    EXPECT_EQ(sheet.FindFloatProperty(ID("_V")), -1);
    // FindInType answers with a position, unlike the Find...Property calls, which answer with a
    // byte offset; the two must not be mixed.
    EXPECT_EQ(sheet.FindInType(ID("_M"), kShaderPropertyMatrix), 2);

    // One id may live once in each range.
    sheet.SetVector(ID("_F"), V(0, 0, 0, 0), 0);
    EXPECT_GE(sheet.FindVectorProperty(ID("_F")), 0);
    EXPECT_TRUE(sheet.HasProperty(ID("_F")));
    EXPECT_FALSE(sheet.HasProperty(ID("_Absent")));
    // Flag 2 appends without looking: the older entry is found first.
    sheet.SetFloat(ID("_F"), kShaderPropertyAppend, 9.0f);
    // The float range begins at 0, so an end of 2 means that both entries are held.
    EXPECT_EQ(sheet.GetRangeEnd(kShaderPropertyFloat), 2);
    EXPECT_EQ(sheet.GetFloatAt(sheet.FindInType(ID("_F"), kShaderPropertyFloat)), 0.25f);
}

// The lookup tests names four at a time and then the rest one by one: every
// position of sheets on both sides of those steps is found, and an absent id
// in none.
TEST_F(ShaderPropertySheetTest, HasPropertyAtEveryPosition)
{
    // Counts 0 to 9 cover none, one and two full groups of four, with every remainder from 0 to 3.
    for (int32_t count = 0; count <= 9; ++count)
    {
        ShaderPropertySheet sheet(MemLabel::Material);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < count; ++i)
        {
            const std::string name = "_P" + std::to_string(i);
            ids.push_back(ID(name.c_str()));
            sheet.SetFloat(ids.back(), 0, float(i));
        }
        ASSERT_EQ(sheet.GetPropertyCount(), count);
        for (const int32_t id : ids)
            EXPECT_TRUE(sheet.HasProperty(id)) << count << " names, id " << id;
        // _Absent is registered as a name but not set on the sheet, so its id is valid and the
        // search has to run to the end.
        EXPECT_FALSE(sheet.HasProperty(ID("_Absent"))) << count << " names";
    }
}

TEST_F(ShaderPropertySheetTest, ColourConversionsAtTheirEdges)
{
    struct Case
    {
        float in;
        float toLinear;
    };
    // 0.04045 is the last input on the straight segment and negative inputs follow that segment
    // too. Above 1 a plain 2.2 power applies, so 2.0 gives about 4.595.
    const Case cases[] = {{1.0f, 1.0f}, {0.04045f, 0.04045f / 12.92f}, {2.0f, std::pow(2.0f, 2.2f)}, {0.0f, 0.0f}, {-1.0f, -1.0f / 12.92f}};
    for (const Case& c : cases)
        EXPECT_EQ(ShaderGammaToLinear(c.in), c.toLinear) << c.in;
    EXPECT_NEAR(ShaderGammaToLinear(2.0f), 4.595f, 0.001f);
    // Negative values clamp to 0 on the way back, although the other direction keeps them, so they
    // do not survive a round trip.
    EXPECT_EQ(ShaderLinearToGamma(-0.5f), 0.0f);
    EXPECT_EQ(ShaderLinearToGamma(0.0f), 0.0f);
    EXPECT_EQ(ShaderLinearToGamma(1.0f), 1.0f);
    // Small values use the straight segment: 0.002 becomes 0.02584.
    EXPECT_EQ(ShaderLinearToGamma(0.002f), 12.92f * 0.002f);
}

TEST_F(ShaderPropertySheetTest, GammaColoursAreHeldLinearInLinearSpace)
{
    struct Case
    {
        int32_t space;
        float stored;
    };
    // In linear space 0.5 is held as about 0.214. The uninitialised space behaves like gamma space
    // and keeps the value as given.
    const Case cases[] = {
        {kLinearColorSpace, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)}, {kGammaColorSpace, 0.5f}, {kUninitializedColorSpace, 0.5f}};
    for (const Case& c : cases)
    {
        // Has to cover both the set and the read, since each converts according to the space
        // active at that moment.
        SheetColorSpaceScope space(c.space);
        ShaderPropertySheet sheet(MemLabel::Material);
        const int32_t index = sheet.SetVector(ID("_Color"), V(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropertyGammaColor);
        // Reads the raw bytes, because GetVectorAt converts back and would hide the form that is
        // stored.
        const float* stored = reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.GetValueOffsetAt(index));
        EXPECT_EQ(stored[0], c.stored) << c.space;
        EXPECT_EQ(stored[3], 0.5f) << "w is kept as given";
        EXPECT_NEAR(sheet.GetVectorAt(index).x, 0.5f, 1e-6f) << c.space;
        EXPECT_EQ(sheet.GetVectorAt(index).w, 0.5f);
    }
    SheetColorSpaceScope linear(kLinearColorSpace);
    ShaderPropertySheet sheet(MemLabel::Material);
    EXPECT_NEAR(ShaderGammaToLinear(0.5f), 0.214f, 0.001f);

    // The fourth component converts through SetVectorComponent on a colour.
    const int32_t color = sheet.SetVector(ID("_Tint"), V(0, 0, 0, 0), kShaderPropertyGammaColor);
    // Flag 0 is passed here, yet the value is converted because the property already carries the
    // gamma bit. Unlike SetVector, which keeps w, this call also converts component 3.
    sheet.SetVectorComponent(ID("_Tint"), 3, V(0, 0, 0, 0), 0, 0.5f);
    const float* stored = reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.GetValueOffsetAt(color));
    EXPECT_EQ(stored[3], ShaderGammaToLinear(0.5f));
    // A new vector through a component stores the converted default first.
    const int32_t added = sheet.SetVectorComponent(ID("_New"), 1, V(0.5f, 1, 1, 0.5f), kShaderPropertyGammaColor, 1.0f);
    const float* fresh = reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.GetValueOffsetAt(added));
    EXPECT_EQ(fresh[0], ShaderGammaToLinear(0.5f));
    EXPECT_EQ(fresh[3], 0.5f);

    // Gamma is sticky: later plain sets still convert.
    const int32_t f = sheet.SetFloat(ID("_Gloss"), kShaderPropertyGammaColor, 0.5f);
    sheet.SetFloat(ID("_Gloss"), 0, 0.5f);
    EXPECT_NE(sheet.GetDescriptorAt(f) & kShaderPropertyGammaBit, 0u);
    // The second set passed flag 0, so the converted value shows that the bit, not the argument,
    // decides.
    EXPECT_EQ(*reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.GetValueOffsetAt(f)), ShaderGammaToLinear(0.5f));
    // Matrices and buffers ignore flag 1.
    const int32_t m = sheet.SetMatrix(ID("_Mat"), Matrix4x4f::identity, kShaderPropertyGammaColor);
    EXPECT_EQ(sheet.GetDescriptorAt(m) & kShaderPropertyGammaBit, 0u);
}

TEST_F(ShaderPropertySheetTest, ArraysCapAndKeepTheirFirstSize)
{
    LogCapture capture;
    ShaderPropertySheet sheet(MemLabel::Material);
    std::vector<ShaderVector4f> elements(2000);
    for (size_t i = 0; i < elements.size(); ++i)
        elements[i] = V(static_cast<float>(i), 0, 0, 0);
    // The first set fixes the size for good: 2000 is cut to 1023 elements, or 16,368 bytes.
    sheet.SetArray(ID("_Arr"), kShaderPropertyVector, elements.data(), sizeof(ShaderVector4f), 2000);
    EXPECT_EQ(capture.Count("Property (_Arr) exceeds maximum allowed array size (2000). Cap to (1023)."), 1);
    const int32_t index = sheet.FindInType(ID("_Arr"), kShaderPropertyVector);
    EXPECT_EQ(sheet.GetArrayCountAt(index), 1023);
    EXPECT_EQ(sheet.GetValueByteCount(), 1023u * 16u);

    // A new y value marks the elements that the next call really writes.
    for (ShaderVector4f& e : elements)
        e.y = 5.0f;
    sheet.SetArray(ID("_Arr"), kShaderPropertyVector, elements.data(), sizeof(ShaderVector4f), 1500);
    EXPECT_EQ(capture.Count("Property (_Arr) exceeds previous array size (1500 vs 1023). Cap to previous size."), 1);
    // Element 1022 is the last one held, so the capped call still wrote the array to its end.
    EXPECT_EQ(sheet.GetVectorArrayAt(index)[1022].y, 5.0f);

    for (ShaderVector4f& e : elements)
        e.y = 7.0f;
    // A shorter set writes elements 0 to 9 and leaves the rest: element 10 keeps its 5 and the
    // count stays 1023.
    sheet.SetArray(ID("_Arr"), kShaderPropertyVector, elements.data(), sizeof(ShaderVector4f), 10);
    EXPECT_EQ(sheet.GetVectorArrayAt(index)[9].y, 7.0f);
    EXPECT_EQ(sheet.GetVectorArrayAt(index)[10].y, 5.0f);
    const ShaderPropertySheet::ArrayWithCount array = sheet.GetArrayWithCount(index);
    EXPECT_EQ(array.count, 1023);

    // Over a plain property: nothing written, the previous size is 0.
    sheet.SetFloat(ID("_Plain"), 0, 3.0f);
    const float two[2] = {1.0f, 2.0f};
    // Capping to a previous size of 0 leaves no elements to write, so the plain value 3 survives.
    sheet.SetArray(ID("_Plain"), kShaderPropertyFloat, two, sizeof(float), 2);
    EXPECT_EQ(capture.Count("Property (_Plain) exceeds previous array size (2 vs 0). Cap to previous size."), 1);
    const int32_t plain = sheet.FindInType(ID("_Plain"), kShaderPropertyFloat);
    EXPECT_EQ(sheet.GetFloatAt(plain), 3.0f);
    // A plain property has no array to point to, so callers of the array getters have to expect
    // null.
    EXPECT_EQ(sheet.GetFloatArrayAt(plain), nullptr);
    EXPECT_EQ(sheet.GetArrayWithCount(plain).data, nullptr);

    // SetFloat on a float array writes its first element.
    sheet.SetArray(ID("_Floats"), kShaderPropertyFloat, two, sizeof(float), 2);
    sheet.SetFloat(ID("_Floats"), 0, 9.0f);
    EXPECT_EQ(sheet.GetFloatArrayAt(sheet.FindInType(ID("_Floats"), kShaderPropertyFloat))[0], 9.0f);

    // Count 0 changes nothing, through either call.
    const int32_t before = sheet.GetPropertyCount();
    sheet.SetArray(ID("_Zero"), kShaderPropertyFloat, two, sizeof(float), 0);
    sheet.ReserveArray(ID("_Zero"), kShaderPropertyFloat, 0);
    EXPECT_EQ(sheet.GetPropertyCount(), before);

    // Reserving follows the same cap as setting: 1024 becomes 1023.
    sheet.ReserveArray(ID("_Reserved"), kShaderPropertyMatrix, 1024);
    EXPECT_EQ(capture.Count("Property (_Reserved) exceeds maximum allowed array size (1024). Cap to (1023)."), 1);
    EXPECT_EQ(sheet.GetArrayCountAt(sheet.FindInType(ID("_Reserved"), kShaderPropertyMatrix)), 1023);
}

TEST_F(ShaderPropertySheetTest, HashAndFlatFormOfTheEmptySheet)
{
    ShaderPropertySheet sheet(MemLabel::Shader);
    // An empty sheet hashes to 0 rather than to the seed of the chain.
    EXPECT_EQ(sheet.ComputeHash(), 0u);
    EXPECT_EQ(sheet.GetLayoutHash(), 0u);
    // Six range bounds take 24 bytes, and 8 more follow the values; with no properties nothing
    // lies between them.
    EXPECT_EQ(sheet.GetFlatSize(), 32u);
    alignas(16) uint8_t block[32];
    // Filled with 0xAB so that a byte which CopyToFlat skipped would show up in the loop below.
    std::memset(block, 0xAB, sizeof(block));
    sheet.CopyToFlat(block);
    for (uint8_t byte : block)
        EXPECT_EQ(byte, 0);
    ShaderPropertySheet copy(MemLabel::TempAlloc);
    EXPECT_TRUE(copy.CopyFromFlat(block, sizeof(block)));
    EXPECT_EQ(copy.GetPropertyCount(), 0);
}

TEST_F(ShaderPropertySheetTest, HashChainsIdsDescriptorsAndValues)
{
    ShaderPropertySheet sheet(MemLabel::Shader);
    sheet.SetFloat(ID("_A"), 0, 1.0f);
    sheet.SetVector(ID("_B"), V(1, 2, 3, 4), 0);
    // Built by hand as a chain: 8 bytes of ids, then 8 of descriptors, then 20 of values (4 for
    // the float, 16 for the vector), each result seeding the next step.
    const int32_t ids[2] = {sheet.GetNameAt(0), sheet.GetNameAt(1)};
    const uint32_t descriptors[2] = {sheet.GetDescriptorAt(0), sheet.GetDescriptorAt(1)};
    uint32_t expected = MurmurHash2A(ids, 8, 0x9747b28cu);
    expected = MurmurHash2A(descriptors, 8, expected);
    // The chain before the values go in is the layout hash, so changing a value leaves it alone.
    const uint32_t layout = expected;
    expected = MurmurHash2A(sheet.GetValueBytes(), 20, expected);
    EXPECT_EQ(sheet.ComputeHash(), expected);
    EXPECT_EQ(sheet.GetHash(), expected);
    EXPECT_EQ(sheet.GetLayoutHash(), layout);
    // The setters do not keep it.
    sheet.SetFloat(ID("_A"), 0, 2.0f);
    // GetHash returns the result of the last ComputeHash, so after a set it is out of date until
    // that runs again.
    EXPECT_EQ(sheet.GetHash(), expected);
    EXPECT_NE(sheet.ComputeHash(), expected);
    EXPECT_EQ(sheet.GetLayoutHash(), layout);
}

TEST_F(ShaderPropertySheetTest, FlatRoundTripBorrowsTheBlock)
{
    SheetColorSpaceScope linear(kLinearColorSpace);
    ShaderPropertySheet source(MemLabel::Material);
    source.SetFloat(ID("_F"), 0, 0.75f);
    source.SetVector(ID("_Color"), V(0.5f, 0.25f, 1, 1), kShaderPropertyGammaColor);
    source.SetMatrix(ID("_M"), Matrix4x4f::identity, 0);
    source.SetBuffer(ID("_Buf"), 11, 0);
    const float array[3] = {1, 2, 3};
    source.SetArray(ID("_Arr"), kShaderPropertyFloat, array, sizeof(float), 3);
    // Setters leave the hash stale, so it is brought up to date before the block is written and
    // the copy's hash compared.
    source.ComputeHash();

    // Held as 32-bit words because CopyFromFlat refuses a block that is not word aligned; the
    // assert below shows that the division lost nothing.
    std::vector<uint32_t> block(source.GetFlatSize() / 4);
    ASSERT_EQ(source.GetFlatSize() % 4, 0u);
    source.CopyToFlat(block.data());
    ShaderPropertySheet copy(MemLabel::TempAlloc);
    ASSERT_TRUE(copy.CopyFromFlat(block.data(), source.GetFlatSize()));
    EXPECT_TRUE(copy.IsBorrowingFlatBlock());
    // Values begin after 24 bytes of bounds and, for each of the five properties, 4 bytes of id
    // and 4 of descriptor: 24 + 40 = 64. The copy points into the block, so the block has to
    // outlive the borrowing.
    EXPECT_EQ(copy.GetValueBytes(), reinterpret_cast<const uint8_t*>(block.data()) + 24 + 8 * 5);
    EXPECT_EQ(Bounds(copy), Bounds(source));
    EXPECT_EQ(copy.GetHash(), source.GetHash());
    EXPECT_EQ(copy.GetLayoutHash(), source.GetLayoutHash());
    EXPECT_EQ(copy.ComputeHash(), source.GetHash());
    for (const char* name : {"_F", "_Color", "_M", "_Buf", "_Arr"})
        EXPECT_EQ(copy.HasProperty(ID(name)), true) << name;
    EXPECT_EQ(copy.FindVectorProperty(ID("_Color")), source.FindVectorProperty(ID("_Color")));
    // The gamma bit travels in the descriptor, so the read converts back; this needs the linear
    // scope still to be active.
    EXPECT_NEAR(copy.GetVectorAt(copy.FindInType(ID("_Color"), kShaderPropertyVector)).y, 0.25f, 1e-6f);
    EXPECT_EQ(copy.GetFloatArrayAt(copy.FindInType(ID("_Arr"), kShaderPropertyFloat))[2], 3.0f);

    // A write to a borrowed sheet copies first: the block is left as it was.
    const std::vector<uint32_t> before = block;
    // The first set overwrites an existing value and the second adds a property, so both kinds of
    // write are tried against the block.
    copy.SetFloat(ID("_F"), 0, 5.0f);
    copy.SetFloat(ID("_G"), 0, 6.0f);
    EXPECT_EQ(block, before);
    EXPECT_FALSE(copy.IsBorrowingFlatBlock());
    EXPECT_EQ(copy.GetFloatAt(copy.FindInType(ID("_F"), kShaderPropertyFloat)), 5.0f);
}

TEST_F(ShaderPropertySheetTest, CorruptBlocksLeaveTheSheetEmpty)
{
    ShaderPropertySheet source(MemLabel::Material);
    source.SetFloat(ID("_F"), 0, 1.0f);
    source.SetVector(ID("_V"), V(1, 2, 3, 4), 0);
    // Seventeen words: 0 to 5 are the bounds {0, 1, 2, 2, 2, 2}, 6 and 7 the ids, 8 and 9 the
    // descriptors, 10 to 14 the values, and two more follow.
    std::vector<uint32_t> good(source.GetFlatSize() / 4);
    source.CopyToFlat(good.data());
    const size_t size = source.GetFlatSize();

    struct Case
    {
        const char* label;
        size_t word;
        uint32_t value;
        size_t size;
    };
    // Each row spoils one thing. Offset 16 in the vector's descriptor would end it at byte 32 of
    // 20. An array count of 6, held from bit 20 up, needs 24 bytes for the float. A second bound
    // of 1 followed by 0 makes the ranges run backwards.
    const Case cases[] = {
        {"b0 not 0", 0, 1, size},
        {"falling bounds", 2, 0, size},
        {"count past the block", 5, 1000, size},
        {"size not v + 8n + 32 (too short)", 0, 0, 28},
        {"descriptor past the values", 6 + 2 + 1, 0x10, size},
        {"array past the values", 6 + 2 + 0, (6u << 20), size},
        {"unaligned offset", 6 + 2 + 1, 2, size},
        // A property added later would land off a word.
        {"not whole words long", 0, 0, size + 2},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        std::vector<uint32_t> block = good;
        // One spare word, so the row with two extra bytes still describes memory that the vector
        // owns.
        block.push_back(0);
        // Rows about the size leave the words intact, so the size is the only thing wrong with
        // them.
        if (c.size == size)
            block[c.word] = c.value;
        ShaderPropertySheet sheet(MemLabel::TempAlloc);
        // Gives the sheet old content, so a refusal has to empty it rather than leave it as it
        // was.
        sheet.SetFloat(ID("_Old"), 0, 1.0f);
        EXPECT_FALSE(sheet.CopyFromFlat(block.data(), c.size)) << c.label;
        EXPECT_EQ(sheet.GetPropertyCount(), 0) << c.label;
        EXPECT_EQ(sheet.GetHash(), 0u) << c.label;
        // Every refusal logs once, whichever check fails.
        EXPECT_EQ(capture.Count("is not a property sheet"), 1) << c.label;
    }
    // A misaligned block is refused rather than read as misaligned words.
    std::vector<uint8_t> shifted(size + 1);
    // The content is a good block moved by one byte, so its alignment is the only reason to refuse
    // it.
    std::memcpy(shifted.data() + 1, good.data(), size);
    LogCapture capture;
    ShaderPropertySheet sheet(MemLabel::TempAlloc);
    EXPECT_FALSE(sheet.CopyFromFlat(shifted.data() + 1, size));
}

TEST_F(ShaderPropertySheetTest, CopiesAndClear)
{
    ShaderPropertySheet source(MemLabel::Material);
    source.SetFloat(ID("_F"), 0, 1.0f);
    source.SetVector(ID("_V"), V(1, 2, 3, 4), 0);
    source.ComputeHash();
    // The copy constructor takes the content from the source but the memory label from its
    // argument.
    ShaderPropertySheet copy(MemLabel::Shader, source);
    EXPECT_EQ(copy.GetMemoryLabel(), MemLabel::Shader);
    EXPECT_EQ(copy.GetHash(), source.GetHash());
    EXPECT_EQ(Names(copy), Names(source));
    ShaderPropertySheet other(MemLabel::TempAlloc);
    other.SetMatrix(ID("_M"), Matrix4x4f::identity, 0);
    // Replaces the matrix set just before, while the target keeps its own label.
    other.CopyFrom(source);
    EXPECT_EQ(other.GetMemoryLabel(), MemLabel::TempAlloc);
    EXPECT_EQ(Bounds(other), Bounds(source));
    EXPECT_EQ(std::memcmp(other.GetValueBytes(), source.GetValueBytes(), 20), 0);
    // Copying a sheet onto itself must leave it whole; clearing the target first would lose both
    // properties.
    other.CopyFrom(other);
    EXPECT_EQ(other.GetPropertyCount(), 2);

    other.ReserveProperties(16);
    other.ReserveValueBytes(256);
    other.Clear(true);
    EXPECT_EQ(other.GetPropertyCount(), 0);
    EXPECT_EQ(other.GetHash(), 0u);
    // All six bounds have to return to 0, or the next property would be inserted at a stale
    // position.
    EXPECT_EQ(Bounds(other), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
    other.Clear(false);
    EXPECT_EQ(other.GetValueByteCount(), 0u);
}

TEST_F(ShaderPropertySheetTest, ValueBytesPastOneMebibyteAreRefused)
{
    LogCapture capture;
    ShaderPropertySheet sheet(MemLabel::Material);
    // 16 arrays of 1023 matrices fill 1,047,552 bytes; 1024 bytes remain.
    for (int i = 0; i < 16; ++i)
        sheet.ReserveArray(ID(("_Big" + std::to_string(i)).c_str()), kShaderPropertyMatrix, 1023);
    EXPECT_EQ(sheet.GetValueByteCount(), 1047552u);
    // 16 matrices of 64 bytes are exactly the 1024 bytes left, so filling the block to its limit
    // is allowed.
    sheet.ReserveArray(ID("_Fits"), kShaderPropertyMatrix, 16);
    EXPECT_EQ(sheet.GetValueByteCount(), kShaderPropertyMaxValueBytes);
    const int32_t count = sheet.GetPropertyCount();
    // Taken on the full sheet, so the equal hash below shows that the refused additions changed no
    // id, descriptor or value byte.
    sheet.ComputeHash();
    const uint32_t hash = sheet.GetHash();

    // The block is full, so even 4 bytes are refused; -1 is the answer, and callers must not use
    // it as a position.
    EXPECT_EQ(sheet.SetFloat(ID("_OneMore"), 0, 1.0f), -1);
    EXPECT_EQ(sheet.FindOrAddTexture(ID("_Tex")), -1);
    sheet.ReserveArray(ID("_Over"), kShaderPropertyFloat, 1);
    EXPECT_EQ(sheet.GetPropertyCount(), count);
    EXPECT_EQ(sheet.GetValueByteCount(), kShaderPropertyMaxValueBytes);
    EXPECT_EQ(sheet.ComputeHash(), hash);
    EXPECT_EQ(capture.Count("the property is not added"), 3);
    // Existing properties are still written.
    EXPECT_GE(sheet.SetMatrix(ID("_Fits"), Matrix4x4f::identity, 0), 0);

    // A borrowed block may hold more value bytes than a sheet addresses;
    // additions to it are refused as well.
    const size_t bigValues = kShaderPropertyMaxValueBytes + 8;
    // 32 fixed bytes, 8 for the id and descriptor of one property, then values 8 bytes beyond the
    // limit.
    std::vector<uint32_t> big((32 + 8 + bigValues) / 4, 0);
    const int32_t bigBounds[6] = {0, 1, 1, 1, 1, 1};
    std::memcpy(big.data(), bigBounds, sizeof(bigBounds));
    // Word 6 is the first id. Word 7, its descriptor, stays 0, which describes a plain float at
    // offset 0.
    big[6] = static_cast<uint32_t>(ID("_Held"));
    ShaderPropertySheet borrowed(MemLabel::TempAlloc);
    ASSERT_TRUE(borrowed.CopyFromFlat(big.data(), big.size() * 4));
    EXPECT_EQ(borrowed.SetFloat(ID("_New"), 0, 1.0f), -1);
    // The refused addition leaves the borrowed property in place.
    EXPECT_EQ(borrowed.GetPropertyCount(), 1);
    EXPECT_EQ(capture.Count("the property is not added"), 4);

    DynamicPropertySheet dynamic(MemLabel::TempAlloc);
    std::vector<float> floats(1023, 0.0f);
    // 256 arrays of 1023 floats take 1,047,552 bytes, and the 256 floats added after the loop fill
    // the last 1024.
    for (int i = 0; i < 256; ++i)
        dynamic.SetArray(ID(("_D" + std::to_string(i)).c_str()), kShaderPropertyFloat, floats.data(), 4, 1023);
    dynamic.SetArray(ID("_DLast"), kShaderPropertyFloat, floats.data(), 4, 256);
    EXPECT_EQ(dynamic.GetValueByteCount(), kShaderPropertyMaxValueBytes);
    const float one = 1.0f;
    // The limit is checked when a property is queued, not only on commit, so a refused one leaves
    // nothing pending.
    EXPECT_FALSE(dynamic.QueuePendingProperty(kShaderPropertyFloat, ID("_P"), &one));
    EXPECT_FALSE(dynamic.HasExtraData());
}

class DynamicPropertySheetTest : public ShaderPropertySheetTest
{
};

TEST_F(DynamicPropertySheetTest, CommittingVectorsBehindOldOnes)
{
    ShaderPropertySheet other(MemLabel::TempAlloc);
    DynamicPropertySheet sheet(MemLabel::TempAlloc);
    sheet.SetFloat(ID("_F1"), 0, 1.0f);
    sheet.SetFloat(ID("_F2"), 0, 2.0f);
    sheet.SetVector(ID("_V"), V(3, 3, 3, 3), 0);
    // The result is a byte offset, not a position, which is why it still finds the record after
    // the commit below.
    const int32_t texture = sheet.AddTextureProperty(ID("_T"), nullptr);
    // The texture brought its three derived vectors: remove them from the
    // picture by using a texture added without them.
    DynamicPropertySheet plain(MemLabel::TempAlloc);
    plain.SetFloat(ID("_F1"), 0, 1.0f);
    plain.SetFloat(ID("_F2"), 0, 2.0f);
    plain.SetVector(ID("_V"), V(3, 3, 3, 3), 0);
    plain.SetTextureWithID(ID("_T"), 5, 2, 0);
    EXPECT_FALSE(plain.HasExtraData());
    const ShaderVector4f a = V(1, 0, 0, 0);
    const ShaderVector4f b = V(2, 0, 0, 0);
    ASSERT_TRUE(plain.QueuePendingProperty(kShaderPropertyVector, ID("_A"), &a));
    ASSERT_TRUE(plain.QueuePendingProperty(kShaderPropertyVector, ID("_B"), &b));
    EXPECT_TRUE(plain.HasExtraData());
    EXPECT_EQ(plain.FindVectorProperty(ID("_A")), -1) << "invisible until committed";
    // Remembered because a commit does not recompute the hash, as the comparison after it shows.
    const uint32_t hashBefore = plain.GetHash();
    plain.CommitPendingProperties();
    EXPECT_FALSE(plain.HasExtraData());
    // Before the commit the bounds were {0, 2, 3, 3, 4, 4}; two new vectors raise every bound
    // after the vector range by 2.
    EXPECT_EQ(Bounds(plain), (std::vector<int32_t>{0, 2, 5, 5, 6, 6}));
    // New vectors go behind _V in the order they were queued, and the texture moves from position
    // 3 to 5.
    EXPECT_EQ(Names(plain), (std::vector<int32_t>{ID("_F1"), ID("_F2"), ID("_V"), ID("_A"), ID("_B"), ID("_T")}));
    EXPECT_EQ(plain.GetVectorAt(4).x, 2.0f);
    // The texture's position changed but its value did not, so a lookup by name still reaches id
    // 5.
    EXPECT_EQ(plain.GetTextureAtOffset(plain.FindTextureProperty(ID("_T"))).textureID, 5);
    EXPECT_EQ(plain.GetHash(), hashBefore);

    // The same with derived vectors: their indices from b1 stay right.
    const ShaderVector4f c = V(9, 9, 9, 9);
    ASSERT_TRUE(sheet.QueuePendingProperty(kShaderPropertyVector, ID("_C"), &c));
    // Queued after a vector although floats come first in the sheet, so the commit has to sort the
    // list into the type ranges.
    ASSERT_TRUE(sheet.QueuePendingProperty(kShaderPropertyFloat, ID("_F3"), &c));
    sheet.CommitPendingProperties();
    const ShaderTextureProperty& record = sheet.GetTextureAtOffset(texture);
    // The record counts from the start of the vector range, not of the sheet. The new float moves
    // that start from 2 to 3, and adding the current start keeps the index right.
    EXPECT_EQ(sheet.GetNameAt(sheet.GetRangeBegin(kShaderPropertyVector) + record.scaleOffsetIndex), ID("_T_ST"));
    EXPECT_EQ(sheet.GetNameAt(sheet.GetRangeBegin(kShaderPropertyVector) + record.hdrDecodeIndex), ID("_T_HDR"));
    // The float range held positions 0 and 1, so the committed float lands at 2.
    EXPECT_EQ(sheet.GetNameAt(2), ID("_F3"));

    // An empty list changes nothing.
    const std::vector<int32_t> names = Names(sheet);
    sheet.CommitPendingProperties();
    EXPECT_EQ(Names(sheet), names);
}

TEST_F(DynamicPropertySheetTest, PendingFloatMovesEveryOtherRangeUp)
{
    DynamicPropertySheet sheet(MemLabel::TempAlloc);
    sheet.SetVector(ID("_V1"), V(1, 1, 1, 1), 0);
    sheet.SetVector(ID("_V2"), V(2, 2, 2, 2), 0);
    sheet.SetMatrix(ID("_M"), Matrix4x4f::identity, 0);
    sheet.SetTextureWithID(ID("_T"), 3, 2, 0);
    sheet.SetBuffer(ID("_B"), 4, 0);
    const float value = 0.5f;
    ASSERT_TRUE(sheet.QueuePendingProperty(kShaderPropertyFloat, ID("_F"), &value));
    // A pending id the range already holds is held twice; the older wins.
    const ShaderVector4f again = V(7, 7, 7, 7);
    ASSERT_TRUE(sheet.QueuePendingProperty(kShaderPropertyVector, ID("_V1"), &again));
    sheet.CommitPendingProperties();
    EXPECT_EQ(Names(sheet), (std::vector<int32_t>{ID("_F"), ID("_V1"), ID("_V2"), ID("_V1"), ID("_M"), ID("_T"), ID("_B")}));
    // The bounds were {0, 0, 2, 3, 4, 5}. The vectors move up by one for the new float; matrix,
    // texture and buffer move by two, since a vector is added as well.
    EXPECT_EQ(Bounds(sheet), (std::vector<int32_t>{0, 1, 4, 5, 6, 7}));
    EXPECT_EQ(sheet.GetFloatAt(0), 0.5f);
    // The search runs from the front of the range, so the entry at position 1 hides the one with
    // 7s at position 3.
    EXPECT_EQ(sheet.GetVectorAt(sheet.FindInType(ID("_V1"), kShaderPropertyVector)).x, 1.0f);
    // The buffer's descriptor moved from position 4 to 6, yet it still leads to the bytes holding
    // 4.
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(sheet.GetValueBytes() + sheet.FindBuffer(ID("_B"))), 4);
}
} // namespace
