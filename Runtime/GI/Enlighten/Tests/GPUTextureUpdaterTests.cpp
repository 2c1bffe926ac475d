/*
 * Exercises the texture updater and the handle that owns it. The first test builds an updater over
 * a local texel array and reads its fields back through the getters. The second routes the kit's
 * memory through a counting allocator, so that creating and releasing the pair leaves tagged
 * totals to compare.
 */
#include "Runtime/GI/Enlighten/KorvaGPUTexture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{
// Counts the kit's allocations and frees by tag.
class TagCountingAllocator : public Geo::IGeoMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* tag) override
    {
        ++allocated[tag];
        return m_Inner.Allocate(size, alignment, tag);
    }
    void Free(void* pointer, const char* tag) override
    {
        ++freed[tag];
        m_Inner.Free(pointer, tag);
    }
    std::map<std::string, int> allocated, freed;

private:
    Geo::AnsiAllocator m_Inner;
};

TEST(GPUTextureUpdaterTest, TheUpdaterAnswersItsFieldsAndOnlyItsOwnFormat)
{
    uint32_t texels[8] = {};
    KorvaGPUTextureUpdater* updater = KorvaGPUTextureUpdater::Create(3, 64, 8, 4, texels, 1, 5, 1);
    ASSERT_NE(updater, nullptr);
    EXPECT_TRUE(updater->IsFormat(3));
    EXPECT_FALSE(updater->IsFormat(2));
    EXPECT_FALSE(updater->IsFormat(4));
    EXPECT_EQ(updater->GetTexelData(0), texels);
    EXPECT_EQ(updater->GetRowPitch(), 64);
    EXPECT_EQ(updater->GetUpdateFlags(), 0);
    EXPECT_TRUE(updater->IsWritable());
    // Called before the remaining getters, so the size, color space, kind and output index are
    // read after a whole update and solve cycle.
    updater->BeginUpdate();
    updater->OnSolveStarted();
    updater->EndUpdate();
    updater->OnSolveDone();
    EXPECT_EQ(updater->GetWidth(), 8);
    EXPECT_EQ(updater->GetHeight(), 4);
    EXPECT_EQ(updater->GetColorSpace(), 1);
    EXPECT_EQ(updater->GetKind(), 5);
    EXPECT_EQ(updater->GetOutputIndex(), 1);
    updater->Release();
}

TEST(GPUTextureUpdaterTest, ReleasingAHandleReleasesItsUpdaterOnce)
{
    TagCountingAllocator allocator;
    // Installed before the first Create, or the updater's allocation would go uncounted.
    Geo::SetMemoryAllocator(&allocator);
    uint32_t texels[4] = {};
    KorvaGPUTextureUpdater* updater = KorvaGPUTextureUpdater::Create(3, 16, 2, 2, texels, 0, 5, 0);
    KorvaGPUTexture* texture = KorvaGPUTexture::Create(updater);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureUpdater(), updater);
    EXPECT_EQ(KorvaGPUTexture::Create(nullptr), nullptr) << "no handle without an updater";
    // Only the handle is released here; the updater's single free below must therefore come from
    // it.
    texture->Release();
    Geo::SetMemoryAllocator(nullptr);

    // Whole maps are compared, so an allocation under any other tag fails too.
    EXPECT_EQ(allocator.allocated, (std::map<std::string, int>{{"KorvaGPUTexture", 1}, {"KorvaGPUTextureUpdater", 1}}));
    EXPECT_EQ(allocator.freed, (std::map<std::string, int>{{"KorvaGPUTexture this", 1}, {"KorvaGPUTextureUpdater this", 1}}));
}
} // namespace
