// The texture base on the null device: settings applied only on change, the
// anisotropy modes and limits, clamping on caps without full non-power-of-two
// or half-float filtering, the copy-on-write block, and the shared operations
// placed with the texture code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ThreadedKeyLists.h"
#include "Runtime/Textures/Barycentric.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using texture_testing::TextureTest;

// The comma expression installs the environment while the program's static objects are
// initialized, before the tests run. The constant exists only to carry that call.
const bool s_TextureEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

// Each setter compares with the stored value and returns before ApplySettings when they are equal,
// so writing back what the getter gave must leave params empty.
TEST_F(TextureTest, ASettingSetToItsValueIssuesNoDeviceCall)
{
    Texture2D& texture = MakeFilled(16, 16, kTexFormatRGBA32, false);
    // Making the texture may already have recorded calls, which would spoil the count.
    m_Device->ClearRecords();
    texture.SetFilterMode(texture.GetFilterMode());
    texture.SetWrapMode(texture.GetWrapMode());
    texture.SetAnisoLevel(texture.GetAnisoLevel());
    // The stored color space is the one the setter compares with. The one used for uploads reads 0
    // whenever the active color space is not linear, so it could differ.
    texture.SetColorSpace(texture.GetStoredColorSpace());
    EXPECT_TRUE(m_Device->params.empty());
    // This counts as a change only because a new texture's filter is not 0.
    texture.SetFilterMode(0);
    ASSERT_EQ(m_Device->params.size(), 1u) << "a change is applied at once";
    EXPECT_EQ(m_Device->params[0].filter, 0);
    EXPECT_EQ(texture.GetFilterMode(), 0);
}

// The level is first cut to the upper limit and then raised to the lower one. In mode 1 (limits 1
// and 16) level 40 becomes 16; in mode 2 (limits 9 and 16) level 1 becomes 9 and 12 stays. Level 0
// or filter 0 skips the limits and gives 1.
TEST_F(TextureTest, AnisotropicModesAndLevels)
{
    Texture2D& texture = MakeFilled(16, 16, kTexFormatRGBA32, false);
    struct Case
    {
        const char* what;
        int32_t mode, filter, level, expected;
    };
    const Case cases[] = {
        {"mode 0 gives 1", 0, 1, 8, 1},
        {"mode 1 keeps the level", 1, 1, 4, 4},
        {"mode 1 limits to 16", 1, 1, 40, 16},
        {"mode 2 raises level 1 to 9", 2, 1, 1, 9},
        {"mode 2 keeps 12", 2, 2, 12, 12},
        {"level 0 gives 1 in mode 2", 2, 1, 0, 1},
        {"point filter gives 1 in mode 2", 2, 0, 5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new mode applies the settings of every live texture at once, so the records are
        // cleared only after this.
        Texture::SetAnisotropicFilteringMode(c.mode);
        // The fields are written directly, since the setters would each make a device call of
        // their own and the count below expects exactly one.
        texture.GetSettings().m_FilterMode = c.filter;
        texture.GetSettings().m_Aniso = c.level;
        m_Device->ClearRecords();
        texture.ApplySettings();
        ASSERT_EQ(m_Device->params.size(), 1u);
        EXPECT_EQ(m_Device->params[0].aniso, c.expected);
    }
    int32_t minimum = 0, maximum = 0;
    // The last case left the mode at 2, so this call returns early and the limits read next are
    // the ones set during the cases.
    Texture::SetAnisotropicFilteringMode(2);
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 9);
    EXPECT_EQ(maximum, 16);

    LogCapture capture;
    // Both values are out of range by one, so each gives its own error. The errors only report;
    // neither value is corrected.
    Texture::SetGlobalAnisoLimits(0, 17);
    EXPECT_EQ(LogCapture::Count("gUserMinAniso < 1"), 1);
    EXPECT_EQ(LogCapture::Count("gUserMaxAniso > 16"), 1);
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0) << "the values stay stored";
    EXPECT_EQ(maximum, 17);
    // The direct call above changed the limits without touching the mode. Forcing mode 1 brings
    // back 1 and 16 whatever mode is current, so later tests start from the usual limits.
    Texture::ApplyAnisotropicFilteringMode(1, true);
}

// The height stays at 64, so the width alone decides whether the texture is a power of two. Width
// 100 is clamped at support 1 but not at 2, and width 64 keeps its wrap mode even at support 0.
TEST_F(TextureTest, ANonPowerOfTwoTextureIsClampedWithoutFullSupport)
{
    struct Case
    {
        int32_t npotSupport, width;
        int32_t expectedWrap;
    };
    const Case cases[] = {{2, 100, 0}, {1, 100, 1}, {1, 64, 0}, {0, 64, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "support " << c.npotSupport << ", width " << c.width);
        // The caps are read each time settings are applied, so the change works without a new
        // device.
        GetGraphicsCaps()->npotTextureSupport = c.npotSupport;
        Texture2D& texture = MakeFilled(c.width, 64, kTexFormatRGBA32, false);
        texture.GetSettings().m_WrapMode = 0;
        m_Device->ClearRecords();
        texture.ApplySettings();
        ASSERT_FALSE(m_Device->params.empty());
        // The forced wrap is seen in the device call, because Apply changes a local copy and not
        // the stored mode.
        EXPECT_EQ(m_Device->params[0].wrap, c.expectedWrap);
    }
}

TEST_F(TextureTest, AHalfFloatTextureTurnsPointWhereHalfFloatsCannotBeFiltered)
{
    // Must be set before the settings are applied, as the filter is decided then.
    GetGraphicsCaps()->hasHalfFloatLinearFilter = false;
    Texture2D& texture = MakeFilled(8, 8, kTexFormatRGBAHalf, false);
    texture.GetSettings().m_FilterMode = 2;
    m_Device->ClearRecords();
    texture.ApplySettings();
    ASSERT_FALSE(m_Device->params.empty());
    EXPECT_EQ(m_Device->params[0].filter, 0);
    EXPECT_EQ(texture.GetFilterMode(), 0) << "the stored filter changes too";

    // The counter-check runs with half-float filtering still off, so it is the format that makes
    // the difference.
    Texture2D& bytes = MakeFilled(8, 8, kTexFormatRGBA32, false);
    bytes.GetSettings().m_FilterMode = 2;
    bytes.ApplySettings();
    EXPECT_EQ(bytes.GetFilterMode(), 2) << "8-bit formats keep theirs";

    // Render texture formats: half (2), the desktop-only half (1), float (11), 8-bit (0).
    struct Case
    {
        int32_t renderFormat;
        bool halfFilter, floatFilter, desktop;
        int32_t expected;
    };
    // An expected 1 is the default filter left untouched. Format 1 turns to point without the
    // desktop level even though half floats can be filtered, and format 11 looks only at the float
    // cap, so a missing half-float filter does not matter to it.
    for (const Case& c : {Case{2, false, true, true, 0}, Case{2, true, false, true, 1}, Case{1, true, true, false, 0},
                          Case{11, true, false, true, 0}, Case{11, false, true, true, 1}, Case{0, false, false, false, 1}})
    {
        GetGraphicsCaps()->hasHalfFloatLinearFilter = c.halfFilter;
        GetGraphicsCaps()->hasFloatLinearFilter = c.floatFilter;
        GetGraphicsCaps()->hasDesktopLevel = c.desktop;
        // A new object for each case, because clamping only ever sets the filter to 0 and would
        // hide what the next case does.
        GLTextureSettings settings;
        settings.ClampFilterForRenderTextureFormat(c.renderFormat);
        EXPECT_EQ(settings.m_FilterMode, c.expected) << "render format " << c.renderFormat;
    }
}

// Needs no device, so it runs without the fixture. A 5 x 5 RGBA32 image takes 5 * 5 * 4 = 100
// bytes, and two of them plus 4 bytes for the extra pixel make 204.
TEST(SharedTextureDataTest, AllocationFlagsSizeAndFill)
{
    SharedTextureData filled(MemLabel::Texture, 5, 5, kTexFormatRGBA32, 100, 2, 1, SharedTextureData::kAllocateAndFill);
    EXPECT_EQ(filled.GetDataSize(), 204u) << "two images of 100 bytes and one pixel";
    // The loop runs to the full data size, so the fill has to cover the extra pixel as well.
    for (size_t i = 0; i < filled.GetDataSize(); ++i)
        ASSERT_EQ(filled.GetData()[i], 0xCD) << i;
    SharedTextureData sized(MemLabel::Texture, 5, 5, kTexFormatRGBA32, 100, 2, 1, SharedTextureData::kAllocate);
    EXPECT_EQ(sized.GetDataSize(), 204u);
    SharedTextureData empty(MemLabel::Texture, 5, 5, kTexFormatRGBA32, 100, 2, 1, SharedTextureData::kNoAllocation);
    EXPECT_TRUE(empty.IsEmpty());
    // DXT1 stores each 4 x 4 block in 8 bytes, so 8 x 8 pixels take 4 * 8 = 32.
    SharedTextureData compressed(MemLabel::Texture, 8, 8, kTexFormatDXT1, 32, 1, 1, SharedTextureData::kAllocate);
    EXPECT_EQ(compressed.GetDataSize(), 32u) << "block formats have no padding";
    ImageReference image;
    EXPECT_FALSE(compressed.GetImageReference(image, 0, 0)) << "no image of compressed data";
}

TEST_F(TextureTest, UnsharingCopiesOnlyABlockHeldElsewhere)
{
    Texture2D& texture = MakeFilled(4, 4, kTexFormatRGBA32, false);
    SharedTextureData* before = texture.GetTextureData();
    texture.UnshareTextureData();
    EXPECT_EQ(texture.GetTextureData(), before) << "held once: nothing copied";

    // The extra reference plays a second holder: the count goes to 2, and unsharing now has to
    // copy. It also keeps the old block alive for the comparisons below.
    before->AddRef();
    texture.UnshareTextureData();
    SharedTextureData* after = texture.GetTextureData();
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetRefCount(), 1);
    EXPECT_EQ(before->GetRefCount(), 1) << "the old reference was released";
    // This has to stop the test on a difference, since memcmp below reads that many bytes from
    // both blocks.
    ASSERT_EQ(after->GetDataSize(), before->GetDataSize());
    EXPECT_EQ(std::memcmp(after->GetData(), before->GetData(), before->GetDataSize()), 0);
    // Gives back the reference taken above, which is the last one to the old block.
    before->Release();
}

TEST(SharedOperationsTest, DynamicArrayGrowthFillAndExternalMemory)
{
    dynamic_array<uint8_t> bytes(MemLabel::DynamicArray);
    // With true as the last argument the capacity is exactly the size asked for, which the growth
    // checks below start from.
    ASSERT_TRUE(bytes.resize_initialized(10, 0xAB, true));
    bytes[3] = 7;
    ASSERT_TRUE(bytes.resize_initialized(4, 0xCD));
    EXPECT_EQ(bytes.size(), 4u);
    EXPECT_EQ(bytes[3], 7) << "shrinking writes nothing";
    // Bytes 0 to 3 survive the shrink and the new growth; the fill starts at the old size, 4.
    ASSERT_TRUE(bytes.resize_initialized(10, 0xCD));
    EXPECT_EQ(bytes[3], 7);
    EXPECT_EQ(bytes[4], 0xCD) << "only the new bytes are filled";

    // Growth takes the larger of twice the capacity and the size needed: from 10, a request for 15
    // gives 20.
    ASSERT_EQ(bytes.capacity(), 10u);
    ASSERT_TRUE(bytes.resize_initialized(15, 0));
    EXPECT_EQ(bytes.capacity(), 20u);
    dynamic_array<uint8_t> other(MemLabel::DynamicArray);
    ASSERT_TRUE(other.resize_initialized(10, 0, true));
    // Here doubling to 20 would not be enough for 25, so the capacity is the size itself.
    ASSERT_TRUE(other.resize_initialized(25, 0));
    EXPECT_EQ(other.capacity(), 25u);

    uint8_t outside[8] = {};
    uint8_t elsewhere[4] = {};
    // Counted before the view exists, so that an allocation or a release by either assignment
    // would show.
    const uint32_t allocations = GetMemoryManager().GetAllocator(MemLabel::DynamicArray)->GetNumberOfAllocations();
    dynamic_array<uint8_t> view(MemLabel::DynamicArray);
    view.assign_external(outside, outside + 8);
    // The second assignment replaces memory the array does not own, the case in which it must not
    // free the old pointer.
    view.assign_external(elsewhere, elsewhere + 4);
    EXPECT_EQ(view.data(), elsewhere);
    EXPECT_EQ(view.size(), 4u);
    EXPECT_EQ(GetMemoryManager().GetAllocator(MemLabel::DynamicArray)->GetNumberOfAllocations(), allocations)
        << "outside memory is neither freed nor copied";
}

// In this right triangle the weights can be read off the point: w1 is x, w2 is y, and w0 is the
// rest. For (0.25, 0.5) that gives 1 - 0.25 - 0.5 = 0.25 for w0.
TEST(SharedOperationsTest, BarycentricCoordinates)
{
    const Vector3f v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    struct Case
    {
        Vector3f point;
        float w0, w1, w2;
    };
    const Case cases[] = {
        {Vector3f(0, 0, 0), 1, 0, 0},
        {Vector3f(1, 0, 0), 0, 1, 0},
        {Vector3f(0.25f, 0.5f, 0), 0.25f, 0.25f, 0.5f},
        {Vector3f(0.25f, 0.5f, 7), 0.25f, 0.25f, 0.5f}, // z is dropped
    };
    for (const Case& c : cases)
    {
        float weights[3];
        CalculateBarycentricCoordinates(v0, v1, v2, c.point, weights);
        EXPECT_FLOAT_EQ(weights[0], c.w0);
        EXPECT_FLOAT_EQ(weights[1], c.w1);
        EXPECT_FLOAT_EQ(weights[2], c.w2);
    }

    // Normal (1, 1, 0): x and y tie above z, and the first test wins: the
    // (y, z) projection, where the point's x no longer matters.
    const Vector3f a(0, 0, 0), b(1, -1, 0), c(0, 0, 1);
    // In (y, z) the corners are (0, 0), (-1, 0) and (0, 1), so the point (-0.25, 0.5) has weight
    // 0.25 for b, 0.5 for c and 0.25 left for a.
    float tied[3], shifted[3];
    CalculateBarycentricCoordinates(a, b, c, Vector3f(0.25f, -0.25f, 0.5f), tied);
    // Only x differs from the call before. A projection that kept x would give other weights for
    // 9.
    CalculateBarycentricCoordinates(a, b, c, Vector3f(9.0f, -0.25f, 0.5f), shifted);
    EXPECT_FLOAT_EQ(tied[0], 0.25f);
    EXPECT_FLOAT_EQ(tied[1], 0.25f);
    EXPECT_FLOAT_EQ(tied[2], 0.5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(tied[i], shifted[i]);
}
} // namespace

namespace
{
TEST_F(TextureTest, TheBlitTextureIsNeverUploadedAndErasesOnlyItsNativeEntry)
{
    // A normal texture beside the blit texture, to show that destroying one leaves the other's
    // entries alone.
    Texture2D& other = MakeFilled(4, 4, kTexFormatRGBA32, false);
    other.UploadTexture();
    // Not made through the fixture, so TearDown does not know it and the test destroys it itself.
    LowerResBlitTexture* blit = LowerResBlitTexture::Create(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
    ASSERT_NE(blit, nullptr);
    EXPECT_STREQ(blit->GetClassName(), "Texture") << "the class record of Texture";
    blit->SetSurfaceSize(320, 240, 1.0f / 320.0f, -1.0f / 240.0f);
    EXPECT_EQ(blit->GetDataWidth(), 320);
    EXPECT_EQ(blit->GetTexelSize(), Vector2f(1.0f / 320.0f, -1.0f / 240.0f));
    EXPECT_EQ(blit->GetDimension(), 2);

    Image destination(4, 4, kTexFormatRGBA32);
    EXPECT_FALSE(blit->ExtractImage(destination, ImageBlitMode::Exact, 0));
    m_Device->ClearRecords();
    blit->SetFilterMode(0);
    blit->UploadToGfxDevice();
    EXPECT_TRUE(m_Device->params.empty()) << "a filter change issues no device call";
    EXPECT_TRUE(m_Device->uploads.empty());

    m_Device->RegisterNativeTexture(blit->GetTextureID(), 0x1234, 2);
    m_Device->RegisterNativeTexture(other.GetMainTextureID(), 0x5678, 2);
    // Both the map size and the ID are taken before the destruction, as the object cannot be asked
    // afterwards.
    const size_t mapped = Texture::GetTextureIDMapSize();
    const TextureID blitID = blit->GetTextureID();
    DestroySingleObject(blit);
    // FindNativeTexture returns 0 for an ID without an entry.
    EXPECT_EQ(FindNativeTexture(blitID), 0);
    EXPECT_EQ(FindNativeTexture(other.GetMainTextureID()), 0x5678) << "only its own entry goes";
    EXPECT_EQ(Texture::GetTextureIDMapSize(), mapped) << "the texture ID map is left alone";
    EXPECT_EQ(Texture::FindTextureByID(other.GetMainTextureID()), &other);
}

TEST_F(TextureTest, TheNativeTextureTableErasesOnce)
{
    // The table is keyed by the number alone, so no texture with this ID has to exist.
    m_Device->RegisterNativeTexture(77, 0x42, 2);
    EXPECT_EQ(FindNativeTexture(77), 0x42);
    EXPECT_TRUE(EraseNativeTexture(77));
    EXPECT_FALSE(EraseNativeTexture(77));
    EXPECT_EQ(FindNativeTexture(77), 0);
    m_Device->RegisterNativeTexture(77, 0x43, 2);
    EXPECT_EQ(FindNativeTexture(77), 0x43) << "an erased bucket is used again";
    EXPECT_FALSE(EraseNativeTexture(0)) << "the table's marker keys are never entries";
}
} // namespace

namespace
{
// The lists are shared by the whole process. The test therefore starts by checking that they are
// empty and ends by replacing them with empty ones.
TEST(SharedOperationsTest, TheThreadedKeyListsExistEmptyAndMoveOnlyOffTheMainThread)
{
    GfxThreadedKeyLists& lists = GetGfxThreadedKeyLists();
    EXPECT_TRUE(lists.pending.empty());
    EXPECT_TRUE(lists.done.empty());
    for (uintptr_t key : {11u, 22u, 33u})
        lists.pending.push_back(key);
    EXPECT_FALSE(MoveGfxThreadedKeyToDone(22)) << "nothing on the main thread";
    // Each flag starts at the opposite of what is expected, so the checks pass only if the thread
    // really wrote them.
    bool moved = false, missing = true;
    std::thread renderThread(
        [&]
        {
            moved = MoveGfxThreadedKeyToDone(22);
            missing = MoveGfxThreadedKeyToDone(44);
        });
    // The join has to come before the flags and lists are read, as it orders the thread's writes
    // before these reads.
    renderThread.join();
    EXPECT_TRUE(moved);
    EXPECT_FALSE(missing);
    EXPECT_EQ(std::vector<uintptr_t>(lists.pending.begin(), lists.pending.end()), (std::vector<uintptr_t>{11, 33})) << "order kept";
    EXPECT_EQ(std::vector<uintptr_t>(lists.done.begin(), lists.done.end()), (std::vector<uintptr_t>{22}));
    // Drops the remaining keys, 11 and 33 in pending and 22 in done, for whatever test runs next.
    lists.pending = dynamic_array<uintptr_t>(MemLabel::DynamicArray);
    lists.done = dynamic_array<uintptr_t>(MemLabel::DynamicArray);
}
} // namespace
