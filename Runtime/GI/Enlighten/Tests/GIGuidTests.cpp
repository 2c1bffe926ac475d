/*
 * Checks the GUID set and map on small hand-made keys: order and duplicates, the two-way Diff,
 * removal, and the content hash. Most keys differ just in their first word, so containers are
 * built from and compared as plain lists of integers. One helper sorts a container before reading
 * it, while another reads Diff's outputs untouched, which makes their order part of what is
 * tested.
 */
#include "Runtime/GI/Enlighten/GIGuidSet.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

#include "Runtime/Hashing/SpookyHash.h"

namespace
{
Hash128 Key(uint64_t first, uint64_t second = 0)
{
    Hash128 key;
    key.u64[0] = first;
    key.u64[1] = second;
    return key;
}

// Inserts in the order given, duplicates included, and doesn't call Sort, so the tests start from
// unordered input.
GIGuidSet MakeSet(std::initializer_list<uint64_t> keys)
{
    GIGuidSet set;
    for (uint64_t key : keys)
        set.Insert(Key(key));
    return set;
}

// Sorts the caller's container in place, hence the non-const reference. GIGuidKeyOf lets the same
// code read set keys and map entries; second words are dropped.
template <class Container> std::vector<uint64_t> FirstWords(Container& container)
{
    container.Sort();
    std::vector<uint64_t> words;
    for (const auto& entry : container)
        words.push_back(GIGuidKeyOf(entry).u64[0]);
    return words;
}

// Doesn't sort, so a comparison also pins the order in which Diff appended: {} against {5, 1} must
// list 1, 5.
std::vector<uint64_t> ListedWords(const dynamic_array<Hash128>& keys)
{
    std::vector<uint64_t> words;
    for (const Hash128& key : keys)
        words.push_back(key.u64[0]);
    return words;
}

TEST(GIGuidSetTest, SortingCollapsesDuplicatesAndOrdersByFirstThenSecondWordUnsigned)
{
    // Four inserts with 1 twice. Find is called before any explicit Sort, and the size read after
    // it must be 3.
    GIGuidSet set = MakeSet({3, 1, 2, 1});
    const Hash128* found = set.Find(Key(1));
    ASSERT_NE(found, set.end());
    EXPECT_EQ(found->u64[0], 1u);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(FirstWords(set), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(set.Find(Key(4)), set.end());

    // The second word breaks ties; both words compare unsigned.
    GIGuidSet words;
    // Compared as signed, ~0 would be -1 and come first; here it must come last in either word.
    words.Insert(Key(~0ull, 0));
    words.Insert(Key(5, 9));
    words.Insert(Key(5, ~0ull));
    words.Insert(Key(5, 1));
    words.Sort();
    std::vector<std::pair<uint64_t, uint64_t>> order;
    for (const Hash128& key : words)
        order.emplace_back(key.u64[0], key.u64[1]);
    EXPECT_EQ(order, (std::vector<std::pair<uint64_t, uint64_t>>{{5, 1}, {5, 9}, {5, ~0ull}, {~0ull, 0}}));
}

TEST(GIGuidSetTest, DiffAppendsEachSidesOwnKeysAndCountsWhatTheOutputsHold)
{
    struct Case
    {
        // These lists merely refer to arrays that live as long as the cases array, so a Case
        // copied out of it must not outlive it.
        std::initializer_list<uint64_t> a, b;
        std::vector<uint64_t> onlyInB, onlyInA;
    };
    const Case cases[] = {
        {{1, 2, 3}, {2, 3, 4}, {4}, {1}}, {{3, 1, 2}, {2, 3, 1}, {}, {}}, // same keys, other orders: one hash compare
        {{}, {5, 1}, {1, 5}, {}},                                         // against an empty container: everything
        {{7, 2}, {}, {}, {2, 7}},         {{1, 4, 9}, {2, 3, 10}, {2, 3, 10}, {1, 4, 9}},
    };
    for (const Case& c : cases)
    {
        GIGuidSet a = MakeSet(c.a);
        GIGuidSet b = MakeSet(c.b);
        dynamic_array<Hash128> onlyInB, onlyInA;
        EXPECT_EQ(Diff(a, b, onlyInB, onlyInA), c.onlyInB.size() + c.onlyInA.size());
        EXPECT_EQ(ListedWords(onlyInB), c.onlyInB);
        EXPECT_EQ(ListedWords(onlyInA), c.onlyInA);
    }

    // The count includes what the outputs held before.
    GIGuidSet a = MakeSet({1});
    GIGuidSet b = MakeSet({2});
    dynamic_array<Hash128> onlyInB, onlyInA;
    // The expected 3 is this earlier key plus 1 only in a and 2 only in b.
    onlyInA.push_back(Key(99));
    EXPECT_EQ(Diff(a, b, onlyInB, onlyInA), 3u);
}

TEST(GIGuidSetTest, MapDiffsGiveKeysAgainstASetAndWholeEntriesAgainstAMap)
{
    GIGuidMap<uint64_t> lights;
    lights.Insert({Key(1), 100});
    lights.Insert({Key(3), 300});
    GIGuidSet wanted = MakeSet({3, 4});
    dynamic_array<Hash128> added, removed;
    EXPECT_EQ(Diff(lights, wanted, added, removed), 2u);
    EXPECT_EQ(ListedWords(added), (std::vector<uint64_t>{4}));
    EXPECT_EQ(ListedWords(removed), (std::vector<uint64_t>{1}));

    GIGuidMap<uint64_t> next;
    // Key 3 is in both maps with values 300 and 301, yet the count stays 2: entries are matched by
    // key, and a changed payload isn't a difference.
    next.Insert({Key(3), 301});
    next.Insert({Key(5), 500});
    dynamic_array<GIGuidMapEntry<uint64_t>> newEntries, oldEntries;
    EXPECT_EQ(Diff(lights, next, newEntries, oldEntries), 2u);
    ASSERT_EQ(newEntries.size(), 1u);
    ASSERT_EQ(oldEntries.size(), 1u);
    EXPECT_EQ(newEntries[0].value, 500u);
    EXPECT_EQ(oldEntries[0].value, 100u);
}

TEST(GIGuidSetTest, RemovalSwapsWithTheLastAndAnAbsentKeyKeepsTheCachedHash)
{
    GIGuidSet set = MakeSet({1, 2, 3});
    set.Remove(Key(2));
    EXPECT_EQ(FirstWords(set), (std::vector<uint64_t>{1, 3}));

    // Hash must run before the removal: it leaves a cached hash, so the clean flags afterwards
    // show that removing the absent 7 invalidated nothing.
    const Hash128 hash = set.Hash();
    set.Remove(Key(7));
    EXPECT_FALSE(set.HashDirty());
    EXPECT_FALSE(set.NeedsSort());
    EXPECT_EQ(set.Hash(), hash);

    struct Case
    {
        std::initializer_list<uint64_t> keys, remove;
        std::vector<uint64_t> left;
    };
    const Case cases[] = {
        {{1, 3, 5, 7}, {5, 1}, {3, 7}},
        {{1, 3, 5, 7}, {7, 5}, {1, 3}}, // the last elements themselves
        {{1, 3, 5, 7}, {1, 3, 5, 7}, {}},
        {{1, 3}, {2}, {1, 3}},
    };
    for (const Case& c : cases)
    {
        GIGuidMap<uint64_t> map;
        // The payload is derived from the key, so an entry whose key and value were separated by a
        // swap fails the check below.
        for (uint64_t key : c.keys)
            map.Insert({Key(key), key * 10});
        std::vector<Hash128> remove;
        for (uint64_t key : c.remove)
            remove.push_back(Key(key));
        map.RemoveKeys(remove.data(), remove.size());
        EXPECT_EQ(FirstWords(map), c.left);
        for (const auto& entry : map)
            EXPECT_EQ(entry.value, entry.key.u64[0] * 10) << "payloads travel with their keys";
    }

    // More keys than the stack holds take temporary memory.
    GIGuidMap<uint64_t> large;
    std::vector<Hash128> all;
    // The even keys 0 to 598 are removed, 300 of 600, leaving the odd ones.
    for (uint64_t key = 0; key < 600; ++key)
    {
        large.Insert({Key(key), key});
        if (key % 2 == 0)
            all.push_back(Key(key));
    }
    large.RemoveKeys(all.data(), all.size());
    EXPECT_EQ(large.size(), 300u);
    EXPECT_EQ(large.Find(Key(1))->value, 1u);
    EXPECT_EQ(large.Find(Key(2)), large.end());
}

TEST(GIGuidSetTest, HashChainsSpookyHashOverTheSortedKeysAndIgnoresPayloads)
{
    GIGuidSet empty;
    EXPECT_EQ(empty.Hash(), Hash128());
    GIGuidSet once = MakeSet({42});
    EXPECT_NE(once.Hash(), Hash128());
    once.Remove(Key(42));
    EXPECT_EQ(once.Hash(), Hash128()) << "insert then remove: the empty hash again";

    GIGuidSet set = MakeSet({9, 2});
    // Both words are seed and result: the first call starts from 0, 0 and its output seeds the
    // second. Keys go in sorted order, 2 then 9, although 9 was inserted first.
    uint64_t h1 = 0, h2 = 0;
    const Hash128 two = Key(2), nine = Key(9);
    SpookyHash::Hash128(&two, 16, &h1, &h2);
    SpookyHash::Hash128(&nine, 16, &h1, &h2);
    EXPECT_EQ(set.Hash(), Key(h1, h2));

    GIGuidMap<Hash128> map;
    // Payloads are nonzero and differ, so mixing them into the hash would break equality with the
    // set.
    map.Insert({Key(2), Key(77, 77)});
    map.Insert({Key(9), Key(88)});
    EXPECT_EQ(map.Hash(), set.Hash()) << "a map and a set with the same keys hash alike";
    EXPECT_TRUE(GIGuidSet::SameContents(map, set));
    GIGuidSet other = MakeSet({2});
    EXPECT_FALSE(GIGuidSet::SameContents(other, set));
}
} // namespace
