// Writes the seed corpora of the type-tree entry ("trees": every stored form of
// the trees of the fuzz layouts, both byte orders) and of the converting-read
// entry ("converting": each layout's tree and bytes in both byte orders, read as
// each running class).

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/Fuzz/SerializeFuzzClasses.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Both parts come from the same value, and the bytes stay unswapped here; ConvertingSeeds swaps
// its own copy.
struct Layout
{
    TypeTree tree;
    std::vector<uint8_t> bytes;
};

// The root takes T's type string, so FuzzWideOld is described as "FuzzWide" and both layouts carry
// the same root type name.
template <class T> Layout Describe(T& value)
{
    Layout layout;
    BuildObjectTypeTree(value, T::GetTypeString(), layout.tree);
    WriteObjectBytes(value, layout.bytes);
    return layout;
}

std::vector<Layout> MakeLayouts()
{
    FuzzWide wide;
    wide.m_Flag = true;
    wide.m_Byte = 200;
    wide.m_Short = -2;
    wide.m_UShort = 65534;
    wide.m_Int = -77;
    wide.m_UInt = 0xFFFFFFF0u;
    wide.m_Long = -(int64_t(1) << 40);
    wide.m_ULong = ~uint64_t(0);
    wide.m_Float = 2.5f;
    wide.m_Double = -0.125;
    wide.m_Text = "wide text";
    wide.m_Ints = {1, -2, 3};
    // Empty elements sit between filled ones, here and in m_Grid, so a zero count is followed by
    // more data.
    wide.m_Texts = {"a", "", "ccc"};
    wide.m_Grid = {{1.0f}, {}, {2.0f, 3.0f}};
    wide.m_Table = {{1, "one"}, {-5, "minus five"}};
    wide.m_Set = {"x", "yy"};
    wide.m_Parts.resize(2);
    wide.m_Parts[1].m_Small = 9;
    wide.m_Parts[1].m_Tags = {"tag"};
    wide.m_Guid.data[2] = 0xABCDEF01u;
    wide.m_Stream.offset = 4096;
    wide.m_Stream.size = 12;
    wide.m_Stream.path = "archive:/data.resS";

    FuzzWideOld old;
    old.m_Double = 3.5;
    old.m_Flag = true;
    // Above 127, so widening the stored byte to the running int16_t depends on its sign: a signed
    // reading would give -6 instead of 250.
    old.m_Short = 250;
    // The fraction has no place in the running int32_t m_Int, so this value meets a lossy
    // conversion.
    old.m_Int = 12.75f;
    old.m_Float = -40;
    old.m_Removed = {{"gone", "too"}, {}};
    old.m_Text = "old text";
    old.m_Strings = {"renamed", "field"};
    old.m_Ints = {7};
    old.m_Grid = {{}, {4.0f}};
    // Bit 35 lies outside the running uint32_t m_UInt, so this value cannot fit the field it is
    // converted to.
    old.m_UInt = uint64_t(1) << 35;

    TestObject test = TestObject::Filled();
    std::vector<Layout> layouts;
    layouts.push_back(Describe(wide));
    layouts.push_back(Describe(old));
    layouts.push_back(Describe(test));
    return layouts;
}

// Each layout gives 14 seeds: two byte orders, each with one compact tree and six legacy ones.
SeedCorpus TreeSeeds(const std::vector<Layout>& layouts)
{
    // Seeds store an index into this list, not the version itself, so its order must match the
    // list in the type-tree entry.
    static constexpr int32_t kLegacyVersions[] = {2, 3, 4, 5, 9, 11};
    SeedCorpus seeds;
    for (const Layout& layout : layouts)
    {
        for (bool bigEndian : {false, true})
        {
            const uint8_t swap = bigEndian ? 2 : 0;
            SeedInput compact(1, swap);
            WriteCompactTypeTree(layout.tree, bigEndian, compact);
            seeds.push_back(compact);
            for (size_t v = 0; v < sizeof(kLegacyVersions) / sizeof(kLegacyVersions[0]); ++v)
            {
                // Version 5 has index 3, so its big-endian seed starts with 1 | 2 | 12 = 15; the
                // entry shifts that right by two and gets 3 again.
                SeedInput legacy(1, uint8_t(1 | swap | (v << 2)));
                std::vector<uint8_t> tree;
                WriteLegacyTypeTree(layout.tree, uint32_t(kLegacyVersions[v]), bigEndian, tree);
                legacy.insert(legacy.end(), tree.begin(), tree.end());
                seeds.push_back(legacy);
            }
        }
    }
    return seeds;
}

SeedCorpus ConvertingSeeds(const std::vector<Layout>& layouts)
{
    SeedCorpus seeds;
    for (const Layout& layout : layouts)
    {
        for (bool swapped : {false, true})
        {
            std::vector<uint8_t> tree;
            WriteCompactTypeTree(layout.tree, swapped, tree);
            std::vector<uint8_t> bytes = layout.bytes;
            // A layout whose bytes cannot be swapped gets no swapped seeds, since a swapped tree
            // over unswapped bytes would contradict the flag.
            if (swapped && !SwapObjectBytes(layout.tree, bytes, true))
                continue;
            for (uint8_t readAs : {uint8_t(0), uint8_t(kSerializeFuzzReadChanged)})
            {
                SeedInput input(1, uint8_t(readAs | (swapped ? kSerializeFuzzSwapped : 0)));
                // The swapped flag does not cover this count: its four bytes are copied as they
                // lie in memory, so a little-endian host writes the order the entry expects.
                const uint32_t treeSize = uint32_t(tree.size());
                AppendBytes(input, &treeSize, 4);
                input.insert(input.end(), tree.begin(), tree.end());
                input.insert(input.end(), bytes.begin(), bytes.end());
                seeds.push_back(input);
            }
        }
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(SerializeSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>& options)
                         {
                             InitCleanupRegistry::InitializeAll();
                             const std::vector<Layout> layouts = MakeLayouts();
                             SeedCorpus seeds;
                             // Anything but exactly one known option leaves the corpus empty.
                             if (options.size() == 1 && options[0] == "trees")
                                 seeds = TreeSeeds(layouts);
                             else if (options.size() == 1 && options[0] == "converting")
                                 seeds = ConvertingSeeds(layouts);
                             InitCleanupRegistry::CleanupAll();
                             return seeds;
                         });
}
