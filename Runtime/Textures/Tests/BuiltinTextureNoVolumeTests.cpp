// The built-in textures on a device without volume, array or 16-bit support:
// no 3D default, "_DitherMaskLOD" unbound, the tables in Alpha8.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"

namespace
{
using texture_testing::TextureTest;

const bool s_BuiltinNoVolumeEnvironment = (InstallTestEnvironmentOnce<texture_testing::TextureClassesEnvironment>(), true);

TEST_F(TextureTest, WithoutVolumeSupportNoVolumeBuiltinsExist)
{
    // Changed before CreateBuiltinTextures, which decides from these caps what to make and in
    // which format.
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.has3DTextures = false;
    caps.has2DArrayTextures = false;
    caps.hasCubeArrayTextures = false;
    caps.supportsTextureFormat[kTexFormatR16] = false;
    CreateBuiltinTextures();
    // Volumes (3), 2D arrays (5) and cube arrays (6) report ID 0, while the plain cube map (4)
    // needs none of the removed features and must still exist.
    EXPECT_EQ(GetDefaultTextureID(3), 0u);
    EXPECT_EQ(GetDefaultTextureID(5), 0u);
    EXPECT_EQ(GetDefaultTextureID(6), 0u);
    EXPECT_NE(GetDefaultTextureID(4), 0u);
    EXPECT_EQ(m_Device->GetBuiltinTexture(15).textureID, 0u) << "_DitherMaskLOD unbound";
    EXPECT_NE(m_Device->GetBuiltinTexture(16).textureID, 0u);
    const Texture2D* attenuation = GetAttenuationTexture();
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    // Distance 0 has full intensity, which is 255 in one byte.
    EXPECT_EQ(attenuation->GetTextureData()->GetData()[0], 255);
    const auto* table = dynamic_cast<const Texture2D*>(Texture::FindTextureByID(m_Device->GetBuiltinTexture(18).textureID));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture_testing::CountSpecularTableMismatches(*table), 0);
    // Every byte as the generators have always made them.
    const std::string own = "KorvaDitherMask2D 0e73caba\n"
                            "KorvaRandomRotation 81fb7905\n"
                            "KorvaNHxRoughness 5d5a87ba\n"
                            "KorvaAttenuation 0a4b8140\n"
                            "KorvaHalo 45cc7356\n"
                            "KorvaDefault2D 5290c017\n"
                            "KorvaDefaultCube b19c95ea\n";
    EXPECT_EQ(texture_testing::DescribeBuiltinPixels(), texture_testing::kSolidBuiltinPixels + own);
    // The built-ins stay alive after the test, so they are taken off the fixture's list.
    m_Made.clear();
}
} // namespace
