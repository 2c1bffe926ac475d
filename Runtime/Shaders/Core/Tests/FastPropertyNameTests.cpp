/*
 * Checks how property names become integer ids and back: ordinary names count up from 0, while
 * built-in names carry a table tag in the top two bits. The registry is shared static state, so
 * the fixture creates it before each of its tests and drops it afterwards. The pending test makes
 * those calls itself, because it needs the time before a registry exists. The remaining tests
 * cover the hash and the word of the spin lock.
 */
#include "Runtime/Shaders/Core/FastPropertyName.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Shaders/Core/ReadWriteSpinLock.h"

namespace
{
// A fresh registry per test: ordinary ids start at 0.
class FastPropertyNameTest : public testing::Test
{
protected:
    void SetUp() override { FastPropertyName::InitializeRegistry(); }
    void TearDown() override { FastPropertyName::CleanupRegistry(); }

    // Registers the name as a side effect, so the order of calls within a test decides which
    // ordinary ids come out.
    static int32_t IDOf(const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    }
};

TEST_F(FastPropertyNameTest, NoninitIsMinusOneAndRegistersNothing)
{
    // Starts at 7 so that the -1 below must have been written by Init rather than left over.
    FastPropertyName property(7);
    property.Init("<noninit>");
    EXPECT_EQ(property.index, -1);
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    // A null text is no name either.
    property.index = 3;
    property.Init(nullptr);
    EXPECT_EQ(property.index, -1);
    EXPECT_EQ(FastPropertyName::HashName(nullptr), 0u);
    // The counter still at 0 shows that neither the reserved text nor null used up an id.
    EXPECT_EQ(FastPropertyName::GetNextOrdinaryID(), 0);
}

TEST_F(FastPropertyNameTest, OrdinaryNamesNumberFromZeroAndRepeatsKeepTheirID)
{
    EXPECT_EQ(IDOf("_Color"), 0);
    EXPECT_EQ(IDOf("_MainTex"), 1);
    EXPECT_EQ(IDOf("_Color"), 0);
    EXPECT_EQ(FastPropertyName::GetNextOrdinaryID(), 2);
    EXPECT_STREQ(FastPropertyName::GetName(0), "_Color");
    EXPECT_STREQ(FastPropertyName::GetName(1), "_MainTex");
    // The empty text is a name like any other.
    EXPECT_EQ(IDOf(""), 2);
    EXPECT_STREQ(FastPropertyName::GetName(2), "");
}

TEST_F(FastPropertyNameTest, BuiltinNamesCarryTheirTableTag)
{
    const char* vector5 = GetBuiltinVectorParamName(5);
    // The tag 0x40000000 with table index 5 in the low bits gives 0x40000005.
    EXPECT_EQ(static_cast<uint32_t>(IDOf(vector5)), 0x40000005u);
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0x40000005u)), vector5);
    EXPECT_EQ(static_cast<uint32_t>(IDOf(GetBuiltinMatrixParamName(3))), 0x80000003u);
    // Index 21 is 0x15, so under the texture tag 0xC0000000 the id is 0xC0000015.
    EXPECT_EQ(static_cast<uint32_t>(IDOf(GetBuiltinTexEnvParamName(21))), 0xC0000015u);
    // An alias gets its main name's id, and the id names the main name.
    EXPECT_EQ(static_cast<uint32_t>(IDOf("glstate_light0_position")), 0x40000008u);
    EXPECT_STREQ(FastPropertyName::GetName(static_cast<int32_t>(0x40000008u)), GetBuiltinVectorParamName(8));
    // Built-in names take no number from the ordinary counter, so the next new name still gets 0.
    EXPECT_EQ(FastPropertyName::GetNextOrdinaryID(), 0);

    // A target holding a built-in id gets the new ordinary name's own id.
    FastPropertyName property(static_cast<int32_t>(0x40000005u));
    property.Init("_Fresh");
    EXPECT_EQ(property.index, 0);
}

TEST_F(FastPropertyNameTest, VectorTableWinsOverTheLaterTables)
{
    // Every name the vector table holds takes the vector id, whatever the
    // matrix and texture tables say.
    for (int32_t i = 0; i < kBuiltinVectorCount; ++i)
    {
        const char* name = GetBuiltinVectorParamName(i);
        int32_t index = -1;
        // The expected id uses the index this search returns, not i, so the check also holds if
        // two positions carry the same name.
        ASSERT_TRUE(FindBuiltinVector(name, index));
        EXPECT_EQ(static_cast<uint32_t>(IDOf(name)), 0x40000000u | static_cast<uint32_t>(index)) << name;
    }
}

TEST_F(FastPropertyNameTest, IDsThatNameNothingGiveNoninit)
{
    IDOf("_Only");
    // With one name registered, 1 is the first unused ordinary id. The tagged ids ask for indices
    // 110, 19 and 22 of their tables, and 0x7FFFFFFF is the vector tag with the largest index its
    // low 30 bits can hold.
    const int32_t ids[] = {1,
                           1000,
                           static_cast<int32_t>(0x40000000u + 110),
                           static_cast<int32_t>(0x80000000u + 19),
                           static_cast<int32_t>(0xC0000000u + 22),
                           static_cast<int32_t>(0x7FFFFFFF)};
    for (int32_t id : ids)
        EXPECT_STREQ(FastPropertyName::GetName(id), "<noninit>") << std::hex << id;
}

TEST(FastPropertyNameHashTest, HashIsZlibCrc32LowBits)
{
    const char* names[] = {"abc", "_MainTex", "a much longer property name than most"};
    for (const char* name : names)
    {
        // The mask keeps the low 28 bits of the checksum.
        const uint32_t expected =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(name), static_cast<uInt>(std::strlen(name)))) & 0x0FFFFFFFu;
        EXPECT_EQ(FastPropertyName::HashName(name), expected) << name;
    }
    // The checksum of no bytes is 0, the same answer a null name gets, so the hash alone cannot
    // tell the two apart.
    EXPECT_EQ(FastPropertyName::HashName(""), 0u);
}

TEST_F(FastPropertyNameTest, FindByHashFindsRegisteredNamesOnly)
{
    const int32_t color = IDOf("_Color");
    FastPropertyName found;
    found.FindByHash(FastPropertyName::HashName("_Color"));
    EXPECT_EQ(found.index, color);
    // found still holds the id of _Color here, so a miss has to overwrite the index with -1.
    found.FindByHash(FastPropertyName::HashName("_NeverRegistered"));
    EXPECT_EQ(found.index, -1);
    // A built-in name nobody initialised is not in the map.
    found.FindByHash(FastPropertyName::HashName(GetBuiltinVectorParamName(7)));
    EXPECT_EQ(found.index, -1);
}

TEST_F(FastPropertyNameTest, CompareNamesIsBytewise)
{
    EXPECT_TRUE(FastPropertyName::CompareNames(IDOf("_Color"), IDOf("_MainTex")));
    EXPECT_FALSE(FastPropertyName::CompareNames(IDOf("_MainTex"), IDOf("_Color")));
    // 'B' is 0x42 and 'a' is 0x61, so upper case sorts first; an order that ignored case would
    // give the opposite answer.
    EXPECT_TRUE(FastPropertyName::CompareNames(IDOf("B"), IDOf("a")));
    // Equal names compare false, as a strict order used for sorting requires.
    EXPECT_FALSE(FastPropertyName::CompareNames(IDOf("a"), IDOf("a")));
}

TEST(FastPropertyNamePendingTest, QueuedRequestsResolveInOrderAndAgainAfterCleanup)
{
    // Static because the registry writes to these objects again at a later InitializeRegistry, so
    // they must outlive any single use of it.
    static FastPropertyName first;
    static FastPropertyName second;
    // Holds only if every earlier test has cleaned up its registry; otherwise Init would resolve
    // at once instead of queueing.
    ASSERT_FALSE(FastPropertyName::IsRegistryInitialized());
    first.Init("_QueuedFirst");
    second.Init("_QueuedSecond");
    EXPECT_EQ(first.index, -1);
    FastPropertyName::InitializeRegistry();
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(second.index, 1);
    FastPropertyName::CleanupRegistry();

    FastPropertyName::InitializeRegistry();
    // The queued names are registered again during InitializeRegistry and take 0 and 1 first,
    // which leaves 2 for this one.
    FastPropertyName other;
    other.Init("_Other");
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(other.index, 2);
    FastPropertyName::CleanupRegistry();
}

TEST(ReadWriteSpinLockTest, WordCountsReadersAndMarksTheWriter)
{
    ReadWriteSpinLock lock;
    lock.ReadLock();
    lock.ReadLock();
    EXPECT_EQ(lock.GetWord(), 2u);
    lock.ReadUnlock();
    lock.ReadUnlock();
    lock.WriteLock();
    // While a writer holds the lock the word is a fixed mark in the low 32 bits, with the upper
    // half zero, and not a count of holders.
    EXPECT_EQ(lock.GetWord(), 0x00000000FFFFFFF1ull);
    lock.WriteUnlock();
    EXPECT_EQ(lock.GetWord(), 0u);
}
} // namespace
