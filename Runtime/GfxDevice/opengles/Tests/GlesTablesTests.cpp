/*
 * Checks the tables that turn engine format numbers and enumerations into GL values, creating no
 * GL context of its own. Each format check builds its tables from a small set of capabilities, so
 * one format number can be compared between levels and swizzle modes. The enumeration and blend
 * checks go through static functions and a plain record, so they need no built tables.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
struct TablesCase
{
    GLDeviceLevel level;
    bool storage;
    bool srgb;
    int swizzle;
};

// The capabilities are freed on return, so afterwards the tables may rely only on what Build took
// from them.
std::unique_ptr<GLESTranslationTables> BuildTables(const TablesCase& c)
{
    auto caps = std::make_unique<GraphicsCaps>();
    caps->gles.hasTextureStorage = c.storage;
    caps->hasSRGBReadWrite = c.srgb;
    caps->gles.textureSwizzleMode = c.swizzle;
    // Follows from the level and not from the case: level 1 alone goes without it.
    caps->gles.hasPackedDepthStencil = c.level != 1;
    auto tables = std::make_unique<GLESTranslationTables>();
    tables->Build(*caps, c.level);
    return tables;
}

TEST(GlesTablesTests, TextureFormatRecords)
{
    const auto es2 = BuildTables({1, false, true, 0});
    const GLESFormatRecord& rgba = es2->GetTextureFormat(4, false);
    EXPECT_EQ(rgba.internalFormat, static_cast<uint32_t>(GL_RGBA8));
    EXPECT_EQ(rgba.externalFormat, static_cast<uint32_t>(GL_RGBA));
    EXPECT_EQ(rgba.type, static_cast<uint32_t>(GL_UNSIGNED_BYTE));
    EXPECT_EQ(rgba.flags, 0u);
    // The sRGB flag changes the external format as well, because GL_EXT_sRGB brings an upload
    // format of its own.
    const GLESFormatRecord& srgb = es2->GetTextureFormat(4, true);
    EXPECT_EQ(srgb.internalFormat, static_cast<uint32_t>(GL_SRGB_ALPHA_EXT));
    EXPECT_EQ(srgb.externalFormat, static_cast<uint32_t>(GL_SRGB_ALPHA_EXT));

    struct AlphaCase
    {
        int swizzle;
        uint32_t internalFormat;
        uint32_t swizzleIndex;
    };
    // Storage is on in both cases and only the swizzle mode differs. Mode 2 expects GL_R8 and mode
    // 0 GL_ALPHA, yet both records must route red to alpha and zero to red.
    for (const AlphaCase& a : {AlphaCase{2, GL_R8, 7}, AlphaCase{0, GL_ALPHA, 7}})
    {
        const auto tables = BuildTables({2, true, true, a.swizzle});
        const GLESFormatRecord& alpha = tables->GetTextureFormat(1, false);
        EXPECT_EQ(alpha.internalFormat, a.internalFormat) << a.swizzle;
        EXPECT_EQ(alpha.externalFormat, a.swizzle == 2 ? static_cast<uint32_t>(GL_RED) : static_cast<uint32_t>(GL_ALPHA));
        // GL_ALPHA is an unsized format and immutable storage takes sized ones, so the flag is
        // expected for GL_R8 only.
        EXPECT_EQ(alpha.flags, a.swizzle == 2 ? static_cast<uint32_t>(kGLESFormatImmutable) : 0u);
        const uint32_t* channels = GLESTranslationTables::Swizzle(alpha.swizzle);
        EXPECT_EQ(channels[3], static_cast<uint32_t>(GL_RED));
        EXPECT_EQ(channels[0], static_cast<uint32_t>(GL_ZERO));
    }

    // The same format number follows the level: ETC2 decoders also read ETC1 data, so level 2 can
    // use the ETC2 enum.
    EXPECT_EQ(es2->GetTextureFormat(34, false).internalFormat, static_cast<uint32_t>(GL_ETC1_RGB8_OES));
    const auto es3 = BuildTables({2, true, true, 2});
    EXPECT_EQ(es3->GetTextureFormat(34, false).internalFormat, static_cast<uint32_t>(GL_COMPRESSED_RGB8_ETC2));

    EXPECT_EQ(es3->GetTextureFormatIndex(5, true), 10u);
    const GLESFormatRecord& argb = es3->GetTextureFormat(5, true);
    EXPECT_EQ(argb.internalFormat, static_cast<uint32_t>(GL_SRGB8_ALPHA8));
    const uint32_t* channels = GLESTranslationTables::Swizzle(argb.swizzle);
    EXPECT_EQ(channels[0], static_cast<uint32_t>(GL_ALPHA));
    EXPECT_EQ(channels[1], static_cast<uint32_t>(GL_RED));

    EXPECT_TRUE(es3->IsDepthStencilFormat(es3->GetDepthFormatIndex(2)));
    EXPECT_FALSE(es3->IsDepthStencilFormat(es3->GetDepthFormatIndex(1)));
    EXPECT_TRUE(es3->IsFloatFormat(es3->GetRenderTextureFormatIndex(2, false)));
    EXPECT_TRUE(es3->IsIntegerFormat(es3->GetRenderTextureFormatIndex(17, false)));
    EXPECT_EQ(es3->GetRenderTextureFormatIndex(21, false), GLESTranslationTables::kNoFormat);
    // Index 200 must give an empty record, recognisable by its internal format of 0.
    EXPECT_EQ(es3->GetFormat(200).internalFormat, 0u);
}

TEST(GlesTablesTests, EnumerationsAndStates)
{
    EXPECT_EQ(GLESTranslationTables::Topology(2), kGLESInvalidEnum) << "quads";
    EXPECT_EQ(GLESTranslationTables::BlendOperation(7), kGLESInvalidEnum) << "logical operations";
    EXPECT_EQ(GLESTranslationTables::BlendOperation(21), static_cast<uint32_t>(GL_MULTIPLY_KHR));
    EXPECT_EQ(GLESTranslationTables::CompareFunction(0), static_cast<uint32_t>(GL_ALWAYS));
    EXPECT_EQ(GLESTranslationTables::ShaderStageOfGLType(GL_FRAGMENT_SHADER), 4u);
    EXPECT_EQ(GLESTranslationTables::ShaderStageOfGLType(0x1234), kGLESInvalidEnum);
    EXPECT_STREQ(GetShaderStageName(GLESShaderStage::Geometry), "geometry evaluation shader");
    // The parts occupy separate bits, so 1, 12 and 48 combine to 61.
    EXPECT_EQ(GLESTranslationTables::AttributeKey(1, 4, 2), 1 | 12 | 48);

    GLESBlendDescription description = {};
    for (GLESBlendTarget& target : description.targets)
        target = {0xF, 1, 0, 1, 0, 0, 0, 0};
    GLESBlendStateRecord record;
    MakeBlendStateRecord(record, description);
    EXPECT_EQ(record.inUse, 0) << "one, zero, one, zero, add, add is no blending";
    // One changed target is enough to mark the whole record as blending.
    description.targets[3].colorOp = 4;
    description.targets[3].alphaOp = 22;
    MakeBlendStateRecord(record, description);
    EXPECT_EQ(record.inUse, 1);
    EXPECT_EQ(record.gl[3][6], 3) << "min/max and advanced";
    // Target 3 returns to neutral, so the flag word alone must account for inUse being 1.
    description.targets[3] = {0xF, 1, 0, 1, 0, 0, 0, 0};
    description.flags = 1;
    MakeBlendStateRecord(record, description);
    EXPECT_EQ(record.inUse, 1) << "the flag word's bit 0";
}
} // namespace
