/*
 * Exercises the counted references that keep assets alive and the hash table keyed by instance
 * identifier. The storage tests work on the one storage returned by GetAssetReferenceStorage, so
 * they compare with the held count found at the start, use identifiers of their own and give back
 * what they acquired. The table test replays random operations on the table and on a std::map and
 * expects equal answers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "Runtime/UnusedAssets/AssetReferenceStorage.h"
#include "Runtime/UnusedAssets/Internal/InstanceIDHashTable.h"

namespace
{
TEST(AssetReferenceStorageTest, CountsDownAndDropsAtZero)
{
    AssetReferenceStorage* storage = GetAssetReferenceStorage();
    ASSERT_NE(storage, nullptr) << "made by the start-up registry";
    const uint32_t held = storage->GetHeldCount();

    // Two acquisitions of -40 give it a count of 2 but raise the held count by only one, which
    // counts distinct identifiers. Identifier 0 adds nothing.
    storage->Acquire(-40);
    storage->Acquire(-40);
    storage->Acquire(0);
    EXPECT_EQ(storage->GetReferenceCount(-40), 2);
    EXPECT_EQ(storage->GetHeldCount(), held + 1);

    // Identifier 0 and identifiers the storage does not hold change nothing.
    storage->Release(0);
    storage->Release(-42);
    EXPECT_EQ(storage->GetHeldCount(), held + 1);

    storage->Release(-40);
    EXPECT_EQ(storage->GetReferenceCount(-40), 1);
    storage->Release(-40);
    EXPECT_EQ(storage->GetReferenceCount(-40), 0);
    EXPECT_EQ(storage->GetHeldCount(), held);
    // A release past zero must not wrap the count or lower the held count again.
    storage->Release(-40);
    EXPECT_EQ(storage->GetHeldCount(), held);
}

TEST(AssetReferenceStorageTest, HandleReleasesWhatItHolds)
{
    AssetReferenceStorage* storage = GetAssetReferenceStorage();
    ASSERT_NE(storage, nullptr);
    {
        AssetReferenceHandle empty;
        EXPECT_EQ(empty.GetInstanceID(), 0);
        AssetReferenceHandle handle;
        handle.Reset(-50);
        AssetReferenceHandle other;
        other.Reset(-50);
        EXPECT_EQ(storage->GetReferenceCount(-50), 2);
        // Resetting to another identifier gives up the old one first-hand: -50 falls from 2 to 1
        // while -52 rises to 1.
        other.Reset(-52);
        EXPECT_EQ(storage->GetReferenceCount(-50), 1);
        EXPECT_EQ(storage->GetReferenceCount(-52), 1);
    }
    EXPECT_EQ(storage->GetReferenceCount(-50), 0);
    EXPECT_EQ(storage->GetReferenceCount(-52), 0);
}

// Against an ordered map under heavy insert and erase: deleted buckets must not
// hide keys behind them, and growth must keep every live key.
TEST(InstanceIDHashTableTest, MatchesAMapUnderInsertAndErase)
{
    UnusedAssetsDetail::InstanceIDHashTable<-1, -2> table(MemLabel::GarbageCollector);
    std::map<int32_t, int32_t> reference;
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> keys(-300, 300);
    for (int step = 0; step < 20000; ++step)
    {
        const int32_t key = keys(random) * 2;
        // Doubling yields even keys, so of the two reserved keys only -2 can come up, from a drawn
        // -1.
        if (key == -2)
            continue;
        if (random() % 3 == 0)
        {
            EXPECT_EQ(table.Erase(key), reference.erase(key) == 1);
        }
        else
        {
            // Inserting a present key keeps its old value, as emplace does.
            int32_t* value = table.Insert(key, step);
            ASSERT_NE(value, nullptr);
            reference.emplace(key, step);
            EXPECT_EQ(*value, reference[key]);
        }
    }
    EXPECT_EQ(table.Count(), reference.size());
    EXPECT_LE(table.Count() * 2, table.BucketCount());
    // The sweep also asks for absent keys, which must not be found.
    for (int32_t key = -600; key <= 600; key += 2)
    {
        const int32_t* value = table.Find(key);
        const auto found = reference.find(key);
        ASSERT_EQ(value != nullptr, found != reference.end()) << key;
        if (value != nullptr)
        {
            EXPECT_EQ(*value, found->second);
        }
    }
    EXPECT_EQ(table.Insert(-1, 0), nullptr);
    EXPECT_EQ(table.Insert(-2, 0), nullptr);
}
} // namespace
