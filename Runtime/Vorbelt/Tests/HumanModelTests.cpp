/*
 * Checks the static tables of the human model and the layout of its pose records. The name table
 * is compared with a separately computed CRC32 and with fixed index and name pairs, so a shifted
 * block or an unsorted lookup shows up as a failure. InitHumanValueNames has to run before
 * GetHumanValueNames is read. The remaining cases need no set-up, since they read constants, sizes
 * and a mask built on the spot.
 */
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/HumanPose.h"

using namespace vorbelt;

namespace humanmodel_test
{
// The reflected polynomial bit by bit, independent of the hashing module.
uint32_t ReferenceCRC32(const char* text)
{
    // The register starts at all ones and is complemented at the end, so an empty text gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* p = text; *p != 0; ++p)
    {
        // The cast keeps a char with its top bit set from being sign-extended into the upper 24
        // bits.
        crc ^= static_cast<uint8_t>(*p);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(HumanModelNames, IdentifiersAreTheCRC32OfTheNamesAndThePairsAreSorted)
{
    InitHumanValueNames();
    const HumanValueNames& table = GetHumanValueNames();
    EXPECT_STREQ(table.m_Names[0], "MotionT.x");
    EXPECT_EQ(table.m_IDs[0], ReferenceCRC32("MotionT.x"));

    // The rows sit at the edges of the blocks, where an inserted or dropped name would shift
    // everything after it. For example 94 to 113 are the 20 left finger values and 114 to 133 the
    // 20 right ones; 145 is 134 + 3 * 3 + 2, the z of the fourth translation triple.
    const std::pair<uint32_t, const char*> names[] = {
        {6, "MotionQ.w"},
        {7, "RootT.x"},
        {14, "LeftFootT.x"},
        {27, "RightFootQ.w"},
        {41, "RightHandQ.w"},
        {42, "Spine Front-Back"},
        {93, "Right Hand In-Out"},
        {94, "LeftHand.Thumb.1 Stretched"},
        {95, "LeftHand.Thumb.Spread"},
        {113, "LeftHand.Little.3 Stretched"},
        {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
        {134, "SpineTDOF.x"},
        {145, "LeftUpperLegTDOF.z"},
        {154, "RightShoulderTDOF.z"},
    };
    for (const auto& [index, name] : names)
        EXPECT_STREQ(table.m_Names[index], name) << index;

    // Every index is below the count and the set ends up with as many members as the count, so the
    // sorted pairs are a permutation of the table.
    std::set<uint32_t> indices, ids;
    for (uint32_t i = 0; i < kHumanValueNameCount; ++i)
    {
        EXPECT_EQ(table.m_IDs[i], ReferenceCRC32(table.m_Names[i])) << table.m_Names[i];
        ids.insert(table.m_IDs[i]);
        const HumanValueIDPair& pair = table.m_SortedIDs[i];
        indices.insert(pair.m_Index);
        // Asserted rather than expected, because the index is used to read the table on the next
        // line.
        ASSERT_LT(pair.m_Index, kHumanValueNameCount);
        EXPECT_EQ(pair.m_ID, table.m_IDs[pair.m_Index]);
        // Strictly rising identifiers, so two names with the same hash fail here as well as in the
        // set of identifiers.
        if (i > 0)
        {
            EXPECT_LT(table.m_SortedIDs[i - 1].m_ID, pair.m_ID);
        }
    }
    EXPECT_EQ(indices.size(), kHumanValueNameCount);
    EXPECT_EQ(ids.size(), kHumanValueNameCount);
    EXPECT_EQ(&GetHumanValueNames(), &table);
}

TEST(HumanModelTables, EveryMuscleHasOneBoneAxisAndTheGoalsTheirLimbs)
{
    std::set<int32_t> muscles;
    for (const auto& row : BoneMuscleTable)
        for (int32_t muscle : row)
            if (muscle != -1)
            {
                // The second member of the result is false when the muscle was already there, that
                // is when two bone axes claim it. An entry of -1 is an axis without a muscle.
                EXPECT_TRUE(muscles.insert(muscle).second) << muscle;
            }
    EXPECT_EQ(muscles.size(), size_t(kBodyMuscleCount));
    EXPECT_EQ(*muscles.rbegin(), kBodyMuscleCount - 1);

    EXPECT_STREQ(GetBoneName(kJaw), "Jaw");
    EXPECT_STREQ(GetMuscleName(kBodyMuscleCount - 1), "Right Hand In-Out");
    EXPECT_STREQ(GetFingerName(4), "Little");
    EXPECT_STREQ(GetPhalanxName(1), "Intermediate");
    EXPECT_STREQ(GetFingerMuscleName(3), "3 Stretched");
    // One past the last bone gives an empty string, not a null pointer.
    EXPECT_STREQ(GetBoneName(kHumanBoneCount), "");
    // Within a row the first and last numbers agree and the last three step by two, as in 1, 3, 5;
    // each right-hand row is its left one plus 1.
    const int32_t expected[kHumanGoalCount][4] = {{5, 1, 3, 5}, {6, 2, 4, 6}, {17, 13, 15, 17}, {18, 14, 16, 18}};
    EXPECT_EQ(std::memcmp(GoalTable, expected, sizeof(expected)), 0);
}

TEST(HumanModelRecords, SizesAndTheFullMask)
{
    // The records are multiples of 16 bytes: 1072 is 67 * 16, 96 is 6 * 16 and 144 is 9 * 16. A
    // new field has to keep to that or these numbers change.
    EXPECT_EQ(sizeof(MusclePose), 1072u);
    EXPECT_EQ(alignof(MusclePose), 16u);
    EXPECT_EQ(sizeof(LimbGoal), 96u);
    EXPECT_EQ(sizeof(FingerPose), 144u);
    const MusclePoseMask full = FullMusclePoseMask();
    EXPECT_EQ(full.m_Words[0], 0xFFFFFFFFu);
    EXPECT_EQ(full.m_Words[1], 0xFFFFFFFFu);
    // Two bits of the third word are in use, so the mask has 32 + 32 + 2 = 66 bits and 65 is the
    // highest.
    EXPECT_EQ(full.m_Words[2], 3u);
    MusclePoseMask mask = {{0, 0, 0}};
    // Bit 65 lands in word 65 / 32 = 2 at position 1, hence the value 2.
    mask.Set(65, true);
    mask.Set(kMaskLeftFingersBit, true);
    EXPECT_EQ(mask.m_Words[2], 2u);
    EXPECT_EQ(mask.m_Words[1], 1u << (57 - 32));
    EXPECT_TRUE(mask.Test(57));
    EXPECT_FALSE(mask.Test(58));
}
} // namespace humanmodel_test
