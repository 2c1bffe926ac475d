// Vertex formats: one per distinct layout, declarations cached per requested
// mask and additional format, and the layouts the device is asked for.
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"

#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"

namespace
{
VertexChannelLayout SingleStream(uint32_t mask)
{
    VertexChannelLayout layout;
    BuildSingleStreamChannels(mask, kDefaultChannelFormats, layout);
    return layout;
}

// Compares every byte, so an absent channel equals only an all-zero entry.
bool SameChannel(const ChannelInfo& a, const ChannelInfo& b)
{
    return std::memcmp(&a, &b, sizeof(ChannelInfo)) == 0;
}

class VertexFormatTest : public ::testing::Test
{
protected:
    ScopedGeometryTestDevice m_Scope;
    // The cache is a global that m_Scope creates and destroys, so the reference is good only
    // during the test.
    VertexFormatCache& Cache() { return *GetVertexFormatCache(); }
};

TEST_F(VertexFormatTest, IdenticalLayoutsShareOneFormatAndAChangedOffsetMakesTheNext)
{
    // The static formats are already in the cache, so the count is compared with this value and
    // not with zero.
    const size_t before = Cache().GetFormatCount();
    VertexChannelLayout layout = SingleStream(0x0B);
    VertexFormat* first = Cache().GetVertexFormat(layout);
    VertexChannelLayout copy;
    std::memcpy(&copy, &layout, sizeof(copy));
    EXPECT_EQ(Cache().GetVertexFormat(copy), first);
    // Mask 0x0B holds channels 0, 1 and 3 at offsets 0, 12 and 24. Moving the last one to 28
    // changes a single field, which is enough for a new format with the next ID.
    copy.channels[kShaderChannelTexCoord0].offset = 28;
    VertexFormat* second = Cache().GetVertexFormat(copy);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetID(), first->GetID() + 1);
    EXPECT_EQ(Cache().GetFormatCount(), before + 2);
    EXPECT_EQ(first->GetAvailableChannels(), 0x0Bu);
}

TEST_F(VertexFormatTest, MissingChannelsReadTheDefaultStreamsOrTheLastTextureCoordinate)
{
    struct Case
    {
        const char* name;
        uint32_t layoutMask;
        uint32_t requested;
        int32_t channel;
        ChannelInfo expected;
    };
    const VertexChannelLayout positionUv = SingleStream(0x09);
    // The layouts use stream 0, so default streams start at 1: request 0x0F on layout 0x09 lacks
    // normal and colour, which take streams 1 and 2. A missing texture coordinate copies a lower
    // one instead, so uv1 gets stream 0, offset 12 from uv0.
    const Case cases[] = {
        {"normal from kind 1 at stream 1", 0x09, 0x0F, kShaderChannelNormal, {1, 0, 2, 4}},
        {"colour from kind 0 at stream 2", 0x09, 0x0F, kShaderChannelColor, {2, 0, 2, 4}},
        {"uv1 reads uv0", 0x09, 0x19, kShaderChannelTexCoord1, positionUv.channels[kShaderChannelTexCoord0]},
        {"uv0 below the lowest present one stays absent", 0x11, 0x19, kShaderChannelTexCoord0, {0, 0, 0, 0}},
        {"a layout of no channel numbers its default stream 1", 0x00, 0x04, kShaderChannelColor, {1, 0, 2, 4}},
    };
    for (const Case& c : cases)
    {
        VertexFormat* format = Cache().GetVertexFormat(SingleStream(c.layoutMask));
        VertexDeclaration* declaration = format->GetVertexDeclaration(c.requested, nullptr);
        // This refers into the device's layout list, which may move when the next declaration is
        // added, so it is used only within this round.
        const ChannelInfo& got = m_Scope.Device().LayoutOf(declaration).channels[c.channel];
        EXPECT_TRUE(SameChannel(got, c.expected)) << c.name << ": stream " << int(got.stream) << " offset " << int(got.offset) << " format "
                                                  << int(got.format) << " dimension " << int(got.dimension);
    }
}

TEST_F(VertexFormatTest, TheSameMaskAsksTheDeviceOnceAndAnAdditionalFormatIsAnotherEntry)
{
    VertexFormat* format = Cache().GetVertexFormat(SingleStream(0x09));
    // Each request that reaches the device adds one layout to its list, so the list's growth shows
    // which lookups the format answered from its own cache.
    const size_t asked = m_Scope.Device().layouts.size();
    VertexDeclaration* first = format->GetVertexDeclaration(0x09, nullptr);
    EXPECT_EQ(format->GetVertexDeclaration(0x09, nullptr), first);
    EXPECT_EQ(m_Scope.Device().layouts.size(), asked + 1);

    VertexFormat* normals = StaticVertexFormats::Get(2).GetVertexFormat();
    ASSERT_NE(normals, nullptr);
    // The format has no normal, so the additional format supplies it: three floats at stream 1,
    // not the four-component default of the cases above.
    VertexDeclaration* withNormals = format->GetVertexDeclaration(0x0B, normals);
    EXPECT_NE(withNormals, first);
    EXPECT_EQ(format->GetDeclarationCount(), 2u);
    EXPECT_EQ(m_Scope.Device().layouts.size(), asked + 2);
    // The additional stream follows the format's own.
    EXPECT_TRUE(SameChannel(m_Scope.Device().LayoutOf(withNormals).channels[kShaderChannelNormal], {1, 0, 0, 3}));
}

TEST_F(VertexFormatTest, StaticFormatsResolveInDeclarationOrderToTheirSingleStreamLayouts)
{
    EXPECT_EQ(StaticVertexFormats::GetCount(), 14);
    for (int32_t i = 0; i < StaticVertexFormats::GetCount(); ++i)
    {
        StaticVertexFormat& format = StaticVertexFormats::GetAt(i);
        ASSERT_NE(format.GetVertexFormat(), nullptr);
        EXPECT_EQ(format.GetVertexFormat()->GetAvailableChannels(), format.GetChannelMask());
    }
    // Two static entries with the same layout resolve to one shared format.
    EXPECT_EQ(StaticVertexFormats::GetAt(0).GetVertexFormat(), StaticVertexFormats::GetAt(7).GetVertexFormat());
    uint8_t offsets[kShaderChannelCount];
    // 159 is 0x9F, channels 0 to 4 and 7. The tangent comes last, after 12 + 12 + 4 + 8 + 8 = 44
    // bytes, and the stride is 60.
    EXPECT_EQ(CalculateChannelOffsetsAndStride(159, kDefaultChannelFormats, offsets), 12u + 12 + 4 + 8 + 8 + 16);
    EXPECT_EQ(offsets[kShaderChannelTangent], 44);
    EXPECT_EQ(BuildSingleStreamChannels(0, kDefaultChannelFormats, *std::make_unique<VertexChannelLayout>()), 0u);
}
} // namespace
