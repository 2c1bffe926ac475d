/*
 * Tests the block of common strings, the table that finds strings in it, and ConstantString, which
 * points into the block for a common name and otherwise shares a counted heap copy. The table has
 * to be built before a common name can be recognised, so the ConstantString tests build it first,
 * and one removes it for a moment to see the difference. Counts and labels are read straight from
 * the memory in front of the characters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Objects/CommonStringTable.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// The heap record in front of a string's characters: count, then label.
int32_t ReferenceCountOf(const ConstantString& s)
{
    // Valid for heap strings only: a common string has other characters of the block in front of
    // it. Copying the bytes avoids reading them through a pointer of another type.
    int32_t count;
    std::memcpy(&count, s.c_str() - 8, sizeof(count));
    return count;
}
int32_t LabelOf(const ConstantString& s)
{
    int32_t label;
    std::memcpy(&label, s.c_str() - 4, sizeof(label));
    return label;
}

TEST(CommonStringBlock, OffsetsAreTheStoredOnes)
{
    const char* block = GetCommonStringBlockStart();
    EXPECT_EQ(static_cast<size_t>(GetCommonStringBlockEnd() - block), kCommonStringBlockSize);
    const std::pair<const char*, ptrdiff_t> table[] = {{"AABB", 0},     {"Array", 49},   {"int", 222},      {"m_Script", 490},
                                                       {"string", 840}, {"vector", 981}, {"Gradient", 1042}};
    for (const auto& [name, offset] : table)
        EXPECT_STREQ(block + offset, name) << name;
    // "Gradient" starts at 1042 and takes nine bytes with its terminator, so the empty string at
    // 1051 follows it directly.
    EXPECT_EQ(GetCommonStringBlockEmptyString(), block + 1051);
    EXPECT_EQ(*GetCommonStringBlockEmptyString(), '\0');
}

TEST(CommonStringBlock, HashIsTheElfHashOverSignedBytes)
{
    // Each step multiplies by 16 and adds the byte. For "abc": 97, then 97 * 16 + 98 = 1650, then
    // 1650 * 16 + 99 = 26499, still too small for the fold.
    const std::pair<const char*, uint32_t> table[] = {
        {"", 0u},
        {"abc", 26499u},
        // A byte above 127 counts as negative: 0 * 16 - 1, then the fold.
        {"\xff", 0x0FFFFF0Fu},
    };
    for (const auto& [text, hash] : table)
        EXPECT_EQ(CommonStringHash(text), hash) << text;
}

class ConstantStringTest : public ::testing::Test
{
protected:
    // Start-up normally builds it; building again is a no-op.
    static void SetUpTestSuite() { BuildCommonStringTable(); }
};

TEST_F(ConstantStringTest, TableFindsEveryBlockString)
{
    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(table, nullptr);
    int found = 0;
    // Steps from one terminator to the next name and so also visits the empty string.
    for (const char* p = GetCommonStringBlockStart(); p < GetCommonStringBlockEnd(); p += std::strlen(p) + 1)
    {
        // A copy lies outside the block, which forces a search by characters; passing p itself
        // would simply return p.
        const std::string copy(p);
        EXPECT_EQ(table->Find(copy.c_str()), p) << copy;
        ++found;
    }
    EXPECT_EQ(found, kCommonStringCount + 1) << "the empty string is the 101st";

    EXPECT_EQ(table->Find(nullptr), nullptr);
    // The search is case-sensitive: "m_Name" is in the block.
    EXPECT_EQ(table->Find("m_name"), nullptr);
    EXPECT_EQ(table->Find("NotACommonName"), nullptr);
    // A pointer into the block comes back as it is, even in the middle of a name.
    const char* inside = GetCommonStringBlockStart() + 1;
    EXPECT_EQ(table->Find(inside), inside);
}

TEST_F(ConstantStringTest, CommonNamesAreSharedWithoutCounting)
{
    ConstantString a, b;
    a.Create("m_Name", MemLabel::String);
    // Held in a string object so that the second name arrives from another address than the
    // literal.
    const std::string text = "m_Name";
    b.Create(text.c_str(), MemLabel::String);
    EXPECT_TRUE(a.IsCommonString());
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_TRUE(a == b);

    ConstantString empty, fromEmpty;
    fromEmpty.Create("", MemLabel::String);
    EXPECT_EQ(empty.c_str(), GetCommonStringBlockEmptyString());
    EXPECT_EQ(fromEmpty.c_str(), GetCommonStringBlockEmptyString());
    EXPECT_TRUE(empty.empty());
}

TEST_F(ConstantStringTest, HeapStringsAreCountedAndFreedOnce)
{
    // Allocated one by one, so that the test decides when each reference goes away.
    ConstantString* first = new ConstantString();
    first->Create("NotACommonName", MemLabel::Font);
    EXPECT_FALSE(first->IsCommonString());
    EXPECT_EQ(ReferenceCountOf(*first), 1);
    EXPECT_EQ(LabelOf(*first), MemLabel::Font);

    ConstantString* second = new ConstantString();
    ConstantString third(*first);
    // One reference each for the original, the copy and the assigned string.
    second->Assign(*first);
    EXPECT_EQ(ReferenceCountOf(*first), 3);
    EXPECT_EQ(second->c_str(), first->c_str());
    third.Assign(third);
    EXPECT_EQ(ReferenceCountOf(third), 3) << "self-assignment keeps the count";

    delete first;
    delete second;
    // The original is gone, but the characters stay until the last holder lets go.
    EXPECT_EQ(ReferenceCountOf(third), 1);
    EXPECT_STREQ(third.c_str(), "NotACommonName");
    // Re-creating releases the last reference; the sanitizer catches a second free.
    third.Create("m_Name", MemLabel::String);
    EXPECT_TRUE(third.IsCommonString());
}

TEST_F(ConstantStringTest, Equality)
{
    ConstantString heapA, heapB, common, other;
    heapA.Create("SomeName", MemLabel::String);
    heapB.Create("SomeName", MemLabel::String);
    common.Create("m_Name", MemLabel::String);
    other.Create("m_Type", MemLabel::String);
    EXPECT_NE(heapA.c_str(), heapB.c_str());
    // Two heap copies at different addresses are equal because their characters are.
    EXPECT_TRUE(heapA == heapB);
    EXPECT_FALSE(heapA == common);
    EXPECT_FALSE(common == other);

    // Before the table exists a common name becomes a heap copy; it still equals
    // the block's copy by characters.
    DestroyCommonStringTable();
    // Created between removing and rebuilding the table. The rebuild also serves later tests,
    // since the suite's set-up runs only once.
    ConstantString early;
    early.Create("m_Name", MemLabel::String);
    BuildCommonStringTable();
    EXPECT_FALSE(early.IsCommonString());
    EXPECT_TRUE(early == common);
    EXPECT_TRUE(common == early);
}
} // namespace
