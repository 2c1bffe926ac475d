// Identifier remapping: the maps, the preallocated block and their limits.

#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Persistence/Remapper.h"

namespace
{
// Checks how a Remapper pairs a file index and local identifier with an instance identifier, in
// both directions. Each test starts from a new Remapper, so the literal identifiers it expects
// follow from its own earlier calls: the first is 2 and later ones go up by 2. Pair builds the
// inputs and Resolve does the reverse lookup.
SerializedObjectIdentifier Pair(int32_t file, int64_t local)
{
    SerializedObjectIdentifier identifier;
    identifier.fileIndex = file;
    identifier.localIdentifierInFile = local;
    return identifier;
}

// Drops the returned success flag, so a failed lookup shows only as Pair(-1, 0) in the result.
SerializedObjectIdentifier Resolve(const Remapper& remapper, int32_t instanceID)
{
    SerializedObjectIdentifier out;
    remapper.InstanceIDToSerializedObjectIdentifier(instanceID, out);
    return out;
}

TEST(RemapperTest, IdentifiersAreHandedOutEvenInOrderOfFirstRequestAndKept)
{
    Remapper remapper;
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(0, 5)), 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(1, 5)), 4);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(0, 5)), 2);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(-1, 5)), 0);
    EXPECT_EQ(Resolve(remapper, 4), Pair(1, 5));

    SerializedObjectIdentifier out;
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(6, out));
    EXPECT_EQ(out, Pair(-1, 0));
}

TEST(RemapperTest, BlockMapsLocalIdentifiersArithmeticallyUntilReleased)
{
    Remapper remapper;
    for (int64_t local = 0; local < 4; ++local)
        remapper.GetOrGenerateInstanceID(Pair(3, local)); // 2..8
    const int32_t file = 7;
    // The block covers locals 0 to 9, two apart, after the 2 to 8 already given, so its last
    // identifier is 10 + 2 * 9 = 28.
    ASSERT_TRUE(remapper.PreallocateIDs(file, 9));
    EXPECT_EQ(remapper.GetBlockFirst(), 10);
    EXPECT_EQ(remapper.GetBlockLast(), 28);
    EXPECT_FALSE(remapper.PreallocateIDs(8, 3)) << "one block at a time";

    // Local 7 lies at 10 + 2 * 7 = 24 by arithmetic alone. The count of 5 below is four pairs of
    // file 3 and one of file 4.
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(file, 7)), 24);
    EXPECT_EQ(Resolve(remapper, 24), Pair(file, 7));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(4, 1)), 30) << "another file continues after the block";
    EXPECT_EQ(remapper.GetMappedCount(), 5u) << "block identifiers never enter the maps";

    remapper.ReleasePreallocatedIDs();
    EXPECT_EQ(Resolve(remapper, 24), Pair(-1, 0));
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(file, 7)), 32) << "the block's space stays consumed";
}

TEST(RemapperTest, ReferencesOutsideTheBlockAreMappedOneByOne)
{
    struct Case
    {
        const char* what;
        int64_t local;
    };
    const Case cases[] = {
        {"negative local identifier", -3},
        {"beyond the file's highest identifier", 10},
        {"far beyond, where block arithmetic would wrap", int64_t(1) << 40},
    };
    for (const Case& c : cases)
    {
        Remapper remapper;
        ASSERT_TRUE(remapper.PreallocateIDs(0, 9)); // 2..20
        // The block ends at 20, so 22 is the next free identifier. Computed as if in the block, 1
        // << 40 would give 2 + 2^41, which cut to 32 bits is 2, the identifier of local 0.
        const int32_t id = remapper.GetOrGenerateInstanceID(Pair(0, c.local));
        EXPECT_EQ(id, 22) << c.what;
        EXPECT_EQ(Resolve(remapper, id), Pair(0, c.local)) << c.what;
        EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(0, c.local)), id) << c.what;
    }
}

TEST(RemapperTest, BlockIsShortenedAtTheEndOfTheIdentifierSpace)
{
    Remapper remapper;
    ASSERT_TRUE(remapper.PreallocateIDs(0, INT64_MAX / 4));
    EXPECT_EQ(remapper.GetBlockFirst(), 2);
    EXPECT_GT(remapper.GetBlockLast(), 0);
    EXPECT_LE(remapper.GetBlockLast(), INT32_MAX);
    // Inverts the block arithmetic to find the highest local that still fits: a last identifier of
    // 2147483646 gives 1073741822.
    const int64_t span = (int64_t(remapper.GetBlockLast()) - 2) / 2;
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(0, span)), remapper.GetBlockLast());
    // Past the block nothing is left to hand out: none, never a wrapped identifier.
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(0, span + 1)), 0);
    EXPECT_EQ(remapper.GetOrGenerateInstanceID(Pair(1, 0)), 0);
    remapper.ReleasePreallocatedIDs();
    // Even a block for the single local 0 is refused, since releasing gives no identifiers back.
    EXPECT_FALSE(remapper.PreallocateIDs(1, 0));
}

TEST(RemapperTest, RemovingIdentifiersAndFiles)
{
    Remapper remapper;
    const int32_t a = remapper.GetOrGenerateInstanceID(Pair(1, 1));
    const int32_t b = remapper.GetOrGenerateInstanceID(Pair(1, 2));
    const int32_t c = remapper.GetOrGenerateInstanceID(Pair(2, 1));
    const int32_t d = remapper.GetOrGenerateInstanceID(Pair(0, 9));

    remapper.RemoveInstanceID(a);
    remapper.RemoveInstanceID(12345); // unknown: nothing happens
    EXPECT_FALSE(remapper.IsMapped(a));
    EXPECT_NE(remapper.GetOrGenerateInstanceID(Pair(1, 1)), a) << "a removed pair gets a new identifier";

    remapper.RemoveFile(1);
    EXPECT_FALSE(remapper.IsMapped(b));
    EXPECT_EQ(Resolve(remapper, c), Pair(2, 1));
    EXPECT_EQ(Resolve(remapper, d), Pair(0, 9));
    // Only c and d remain; the pair (1, 1), mapped again above, went with file 1 too.
    EXPECT_EQ(remapper.GetMappedCount(), 2u);
}
} // namespace
