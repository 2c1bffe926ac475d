// Our block decoders against Mesa's own sampling: the compressed blocks are
// given to GL as they are, a full-screen triangle reads every texel with
// texelFetch into an RGBA8 target, and the read-back is compared with
// DecompressNativeTextureFormat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Image/TextureDecompression.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Image/Tests/BlockTestData.h"

namespace
{
// The three vertices come from gl_VertexID alone, so no vertex buffer is needed. IDs 0, 1 and 2
// give p = (0,0), (2,0) and (0,2), which become the clip positions (-1,-1), (3,-1) and (-1,3).
// That one triangle covers the whole viewport with no diagonal seam.
const char* const kOracleVertex = "#version 300 es\n"
                                  "void main() {\n"
                                  "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                                  "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                                  "}\n";
// gl_FragCoord sits at pixel centres, so pixel (5, 3) arrives as (5.5, 3.5) and truncates to texel
// (5, 3). texelFetch skips filtering and wrapping, so each target pixel holds exactly one decoded
// texel.
const char* const kOracleFragment = "#version 300 es\n"
                                    "precision highp float;\n"
                                    "uniform highp sampler2D blocks;\n"
                                    "out vec4 color;\n"
                                    "void main() { color = texelFetch(blocks, ivec2(gl_FragCoord.xy), 0); }\n";

GLenum OracleGLFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatETC_RGB4:
        return GL_ETC1_RGB8_OES;
    case kTexFormatETC2_RGB:
        return GL_COMPRESSED_RGB8_ETC2;
    case kTexFormatETC2_RGBA1:
        return GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2;
    case kTexFormatETC2_RGBA8:
        return GL_COMPRESSED_RGBA8_ETC2_EAC;
    default:
        break;
    }
    // Formats 48 to 59 are two runs of six that share block sizes, so 48 and 54 both pick 4x4
    // while 59 gives 11 % 6 = 5, the 12x12 entry. Callers must pass one of the four formats above
    // or a value from 48 up, as a smaller one would index before the array.
    const GLenum astc[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR, GL_COMPRESSED_RGBA_ASTC_5x5_KHR,   GL_COMPRESSED_RGBA_ASTC_6x6_KHR,
                            GL_COMPRESSED_RGBA_ASTC_8x8_KHR, GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
    return astc[(format - 48) % 6];
}

// Holds one GL device and the texel-reading program for a test. MesaTexels uploads blocks and
// passes the texture to ReadTexels, which also accepts a texture made elsewhere, as the PVRTC test
// does.
class ImageDecodeOracle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, 64, 64));
        GLESApi& gl = m_Gles.Api();
        // The two strings are read before the program is linked, so a link failure can already
        // name the driver through Describe.
        m_Renderer = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
        m_Version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
        m_Program = m_Gles.LinkRawProgram(kOracleVertex, kOracleFragment);
        ASSERT_NE(m_Program, 0u) << Describe();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp stopped at a failed assertion, and then m_Program is still
        // 0. The program has to go before Stop, while the GL functions can still be called.
        if (m_Program != 0)
            m_Gles.Api().glDeleteProgram(m_Program);
        m_Gles.Stop();
    }

    std::string Describe() const { return "GL_RENDERER " + m_Renderer + ", GL_VERSION " + m_Version; }

    // Mesa's texels of the level, rows bottom (row 0) first as stored.
    std::vector<uint8_t> MesaTexels(int32_t format, const std::vector<uint8_t>& blocks, int32_t width, int32_t height)
    {
        GLESApi& gl = m_Gles.Api();
        GLuint texture = 0;
        gl.glGenTextures(1, &texture);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL demands that the byte count match the size and format exactly, so blocks must hold
        // this level and nothing more. An error raised here stays pending until ReadTexels checks
        // glGetError.
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, OracleGLFormat(format), width, height, 0, static_cast<GLsizei>(blocks.size()),
                                  blocks.data());
        std::vector<uint8_t> texels = ReadTexels(texture, width, height);
        gl.glDeleteTextures(1, &texture);
        return texels;
    }

    // Every texel of level 0 of the texture, drawn into an RGBA8 target.
    std::vector<uint8_t> ReadTexels(GLuint texture, int32_t width, int32_t height)
    {
        GLESApi& gl = m_Gles.Api();
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter expects a mipmap chain. Nearest filtering and a maximum
        // level of 0 make a texture with a single level complete, which texelFetch needs for
        // defined results.
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        GLuint target = 0;
        gl.glGenTextures(1, &target);
        gl.glBindTexture(GL_TEXTURE_2D, target);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLuint framebuffer = 0;
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(gl.glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE)) << Describe();
        // The texture may come from the device's own upload path, so state that could drop or
        // alter fragments is set here instead of assumed.
        for (GLenum state : {GL_BLEND, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE})
            gl.glDisable(state);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glViewport(0, 0, width, height);
        gl.glUseProgram(m_Program);
        gl.glUniform1i(gl.glGetUniformLocation(m_Program, "blocks"), 0);
        // Creating the target left it bound to unit 0. Without this second bind the shader would
        // sample the very texture it is drawing into.
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        // A fresh vertex array has no attributes enabled, so the draw depends on no earlier vertex
        // setup.
        GLuint vertexArray = 0;
        gl.glGenVertexArrays(1, &vertexArray);
        gl.glBindVertexArray(vertexArray);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Row 0 of the read-back is the row where gl_FragCoord.y is 0.5, which fetched texel row
        // 0, so no vertical flip is needed before comparing.
        gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << Describe();
        gl.glBindVertexArray(0);
        gl.glDeleteVertexArrays(1, &vertexArray);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteTextures(1, &target);
        return texels;
    }

    GlesRecordedDevice m_Gles;
    GLuint m_Program = 0;
    std::string m_Renderer;
    std::string m_Version;
};

// The first differing texel, or empty.
std::string FirstDifference(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& mesa, int32_t width, int tolerance)
{
    // The loop is bounded by ours alone, so mesa must be at least as long.
    for (size_t i = 0; i < ours.size(); ++i)
    {
        const int difference = ours[i] > mesa[i] ? ours[i] - mesa[i] : mesa[i] - ours[i];
        if (difference > tolerance)
        {
            // Four bytes make a texel: with width 6, byte 31 is texel 7, reported as (1, 1)
            // channel 3.
            const size_t texel = i / 4;
            return "texel (" + std::to_string(texel % width) + ", " + std::to_string(texel / width) + ") channel " + std::to_string(i % 4) +
                   ": ours " + std::to_string(ours[i]) + ", Mesa " + std::to_string(mesa[i]);
        }
    }
    return "";
}

TEST_F(ImageDecodeOracle, ETCFamilyEqualsMesa)
{
    struct Size
    {
        int32_t width, height;
    };
    for (int32_t format : {kTexFormatETC_RGB4, kTexFormatETC2_RGB, kTexFormatETC2_RGBA1, kTexFormatETC2_RGBA8})
    {
        const size_t blockBytes = format == kTexFormatETC2_RGBA8 ? 16 : 8;
        // 4096 blocks are just enough for the largest size, 256x256, which takes 64 x 64 of them.
        // The smaller sizes reuse the front of the same data.
        const std::vector<uint8_t> all = MakeRandomBlocks(4096, blockBytes, 0x5EED0000u + static_cast<uint32_t>(format));
        for (const Size size : {Size{256, 256}, Size{6, 6}, Size{10, 7}})
        {
            // Partial blocks count as whole ones: 6x6 needs 2 x 2 = 4 blocks and 10x7 needs 3 x 2
            // = 6, so the last two sizes test clipping at the right and top edges.
            const size_t blocks = static_cast<size_t>((size.width + 3) / 4) * ((size.height + 3) / 4);
            const std::vector<uint8_t> data(all.begin(), all.begin() + static_cast<long>(blocks * blockBytes));
            std::vector<uint8_t> ours(static_cast<size_t>(size.width) * size.height * 4);
            ASSERT_TRUE(DecompressNativeTextureFormat(format, size.width, size.height, data.data(), size.width, size.height, ours.data()));
            const std::vector<uint8_t> mesa = MesaTexels(format, data, size.width, size.height);
            // ETC decoding is defined in integer arithmetic, so no tolerance is allowed.
            EXPECT_EQ(FirstDifference(ours, mesa, size.width, 0), "")
                << "format " << format << " at " << size.width << "x" << size.height << "; " << Describe();
        }
    }
}

TEST_F(ImageDecodeOracle, ASTCEqualsTheLibraryAndMesaWithinOne)
{
    // 44 is a multiple of 4 but not of 5, 6, 8, 10 or 12, so every block size except 4x4 ends in
    // partly used blocks.
    constexpr int32_t kWidth = 60, kHeight = 44;
    const std::vector<uint8_t> card = MakeRGBATestCard(kWidth, kHeight, 0xCA4D);
    for (int32_t format = 48; format <= 59; ++format)
    {
        const ASTCTestCardDecode decode = DecodeASTCTestCard(card, kWidth, kHeight, format);
        ASSERT_TRUE(decode.decoded) << format;
        EXPECT_EQ(decode.ours, decode.direct) << format;
        const std::vector<uint8_t> mesa = MesaTexels(format, decode.blocks, kWidth, kHeight);
        // Against Mesa a channel may differ by one step, while the check against the library's
        // direct decode above is exact.
        EXPECT_EQ(FirstDifference(decode.ours, mesa, kWidth, 1), "") << "format " << format << "; " << Describe();
    }
}

// Mesa has no PVRTC: the device's upload path decodes it through the image
// module with no provider installed, and the texture holds our decode.
TEST_F(ImageDecodeOracle, TheUploadPathDecodesPVRTC)
{
    SetTextureFormatServices(nullptr);
    // If the driver did take PVRTC, the upload would not need our decoder and the comparison below
    // would prove nothing, so the test stops here.
    ASSERT_TRUE(NeedsSoftwareDecompression(kTexFormatPVRTC_RGBA4)) << Describe();
    const std::vector<uint8_t> blocks = MakeRandomBlocks(16, 8, 0x9E);
    std::vector<uint8_t> ours(16 * 16 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 16, 16, blocks.data(), 16, 16, ours.data()));
    GfxDeviceGLES& device = m_Gles.Device();
    const TextureID texture = device.CreateTextureID();
    device.UploadTexture2D(texture, 2, blocks.data(), blocks.size(), 16, 16, kTexFormatPVRTC_RGBA4, 1, 0, 0, 0);
    const TextureRecordGLES* record = device.FindTexture(texture);
    ASSERT_NE(record, nullptr);
    // The upload went through the device, but the texels are read by the raw GL name in its
    // record. The texture must therefore stay alive until this read is done.
    EXPECT_EQ(ReadTexels(record->name, 16, 16), ours) << Describe();
    device.DeleteTexture(texture);
}
} // namespace
