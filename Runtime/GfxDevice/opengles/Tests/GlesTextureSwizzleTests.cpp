// Textures uploaded through the device on Mesa and read back texel by texel
// (texelFetch into an RGBA8 target): each format's channels land where its
// name says, whether GL takes it directly, the CPU converts it or a swizzle
// reorders it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
using Texel = std::array<uint8_t, 4>;

struct SwizzleCase
{
    int32_t format;
    const char* name;
    std::vector<uint8_t> texel;
    // As RGBA8 after texelFetch.
    Texel expected;
};

const SwizzleCase kSwizzleCases[] = {
    // Alpha only: the record's (0, 0, 0, R) over GL_R8.
    {kTexFormatAlpha8, "Alpha8", {0x5A}, {0, 0, 0, 0x5A}},
    // 0x4321: alpha 4, red 3, green 2, blue 1 in nibbles; converted to RGBA4444.
    {kTexFormatARGB4444, "ARGB4444", {0x21, 0x43}, {3 * 17, 2 * 17, 1 * 17, 4 * 17}},
    {kTexFormatRGB24, "RGB24", {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 255}},
    {kTexFormatRGBA32, "RGBA32", {0x10, 0x20, 0x30, 0x40}, {0x10, 0x20, 0x30, 0x40}},
    {kTexFormatARGB32, "ARGB32", {0x40, 0x10, 0x20, 0x30}, {0x10, 0x20, 0x30, 0x40}},
    // 0xF81F less green: red 31, blue 0; then green 63 alone in the next case's texel.
    {kTexFormatRGB565, "RGB565 red", {0x00, 0xF8}, {255, 0, 0, 255}},
    {kTexFormatRGB565, "RGB565 green and blue", {0xFF, 0x07}, {0, 255, 255, 255}},
    // Converted to RGB24 on the CPU, so no swizzle may swap it back.
    {kTexFormatBGR24, "BGR24", {0x30, 0x20, 0x10}, {0x10, 0x20, 0x30, 255}},
    // 0x8080 is 128 / 255 exactly; the record's swizzle (0, 0, 0, R).
    {kTexFormatR16, "R16", {0x80, 0x80}, {0, 0, 0, 128}},
    // 0x1234: red 1, green 2, blue 3, alpha 4 in nibbles.
    {kTexFormatRGBA4444, "RGBA4444", {0x34, 0x12}, {1 * 17, 2 * 17, 3 * 17, 4 * 17}},
    // Stored as RGBA8 and swizzled (B, G, R, A).
    {kTexFormatBGRA32, "BGRA32", {0x30, 0x20, 0x10, 0x40}, {0x10, 0x20, 0x30, 0x40}},
};

constexpr const char* kFetchVertex = R"(#version 300 es
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
constexpr const char* kFetchFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D u_Texture;
out vec4 o_Color;
void main()
{
    o_Color = texelFetch(u_Texture, ivec2(0, 0), 0);
}
)";

// The raw GL of the read-back, apart from the device's state: it runs after
// every upload.
class TexelFetcher
{
public:
    explicit TexelFetcher(GlesRecordedDevice& gles) : m_Api(gles.Api())
    {
        m_Program = gles.LinkRawProgram(kFetchVertex, kFetchFragment);
        m_Api.glGenTextures(1, &m_Target);
        m_Api.glActiveTexture(GL_TEXTURE0);
        m_Api.glBindTexture(GL_TEXTURE_2D, m_Target);
        m_Api.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        m_Api.glGenFramebuffers(1, &m_Framebuffer);
        m_Api.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        m_Api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Target, 0);
        m_Api.glGenVertexArrays(1, &m_VertexArray);
    }
    ~TexelFetcher()
    {
        m_Api.glDeleteVertexArrays(1, &m_VertexArray);
        m_Api.glDeleteFramebuffers(1, &m_Framebuffer);
        m_Api.glDeleteTextures(1, &m_Target);
        m_Api.glDeleteProgram(m_Program);
    }
    bool Linked() const { return m_Program != 0; }

    Texel Fetch(GLuint texture)
    {
        m_Api.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        m_Api.glViewport(0, 0, 1, 1);
        m_Api.glDisable(GL_BLEND);
        m_Api.glDisable(GL_DEPTH_TEST);
        m_Api.glDisable(GL_CULL_FACE);
        m_Api.glDisable(GL_SCISSOR_TEST);
        m_Api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_Api.glUseProgram(m_Program);
        m_Api.glUniform1i(m_Api.glGetUniformLocation(m_Program, "u_Texture"), 0);
        m_Api.glActiveTexture(GL_TEXTURE0);
        m_Api.glBindTexture(GL_TEXTURE_2D, texture);
        m_Api.glBindVertexArray(m_VertexArray);
        m_Api.glDrawArrays(GL_TRIANGLES, 0, 3);
        Texel texel = {};
        m_Api.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        return texel;
    }

private:
    GLESApi& m_Api;
    GLuint m_Program = 0;
    GLuint m_Target = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_VertexArray = 0;
};

std::string TexelText(const Texel& t)
{
    return "(" + std::to_string(t[0]) + ", " + std::to_string(t[1]) + ", " + std::to_string(t[2]) + ", " + std::to_string(t[3]) + ")";
}

TEST(GlesTextureSwizzle, EachFormatReadsBackInItsChannelOrder)
{
    GlesRecordedDevice gles;
    ASSERT_TRUE(gles.Start(kGLLevelES3, 64, 64));
    GfxDeviceGLES& device = gles.Device();
    ASSERT_EQ(gles.Caps().gles.textureSwizzleMode, 2);
    ASSERT_TRUE(gles.Caps().supportsTextureFormat[kTexFormatR16]) << "Mesa without GL_EXT_texture_norm16";

    // Every upload first: the read-back's raw GL leaves the device's binding cache behind.
    std::vector<TextureID> textures;
    for (const SwizzleCase& c : kSwizzleCases)
    {
        textures.push_back(device.CreateTextureID());
        device.UploadTexture2D(textures.back(), 2, c.texel.data(), c.texel.size(), 1, 1, c.format, 1, 0, 0, 0);
    }
    TexelFetcher fetcher(gles);
    ASSERT_TRUE(fetcher.Linked());
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const SwizzleCase& c = kSwizzleCases[i];
        const TextureRecordGLES* record = device.FindTexture(textures[i]);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(TexelText(fetcher.Fetch(record->name)), TexelText(c.expected)) << c.name;
    }
    EXPECT_EQ(gles.Api().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
} // namespace
