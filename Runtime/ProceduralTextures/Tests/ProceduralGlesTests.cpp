// A two-output procedural material generated on the worker with our kit and
// drawn on the OpenGL ES device over Mesa: the gradient on the left half and
// the checker on the right, exact against Golden/procedural-outputs.png,
// which records GL_RENDERER and GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites
// the golden after a reviewed change. A second run with a fresh system reads
// the outputs from the cache and draws the same frame.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Platform/Foundation/FileManager.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ProceduralTextures/SubstanceLinking.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/ProceduralTextures/Tests/ProceduralTestSupport.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
using namespace procedural_testing;
const bool s_GlesEnvironment = (InstallTestEnvironmentOnce<ProceduralClassesEnvironment>(), true);

constexpr int32_t kSide = 128;

// Draws texture a on the left half and b on the right, each stretched over
// its half by texelFetch, into a framebuffer of our own; the device's state
// is put back.
std::vector<uint8_t> DrawTwoTextures(GfxDevice& device, TextureID a, TextureID b)
{
    const char* vertex = "#version 300 es\n"
                         "void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
                         "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
    const char* fragment = "#version 300 es\nprecision highp float;\nuniform highp sampler2D ta;\nuniform highp sampler2D tb;\n"
                           "out vec4 color;\nvoid main() {\n"
                           "  ivec2 p = ivec2(gl_FragCoord.xy); bool left = p.x < 64;\n"
                           "  ivec2 size = left ? textureSize(ta, 0) : textureSize(tb, 0);\n"
                           "  ivec2 at = ivec2((p.x % 64) * size.x / 64, p.y * size.y / 128);\n"
                           "  color = left ? texelFetch(ta, at, 0) : texelFetch(tb, at, 0); }\n";
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}})
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    GLint framebuffer = 0, previous = 0, vertexArray = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    GLuint target = 0, colour = 0, arrays = 0;
    glGenFramebuffers(1, &target);
    glGenRenderbuffers(1, &colour);
    glGenVertexArrays(1, &arrays);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSide, kSide);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, kSide, kSide);
    glUseProgram(program);
    const GLuint names[2] = {static_cast<GLuint>(reinterpret_cast<uintptr_t>(device.GetNativeTexturePointer(a))),
                             static_cast<GLuint>(reinterpret_cast<uintptr_t>(device.GetNativeTexturePointer(b)))};
    for (int i = 0; i < 2; ++i)
    {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, names[i]);
    }
    glUniform1i(glGetUniformLocation(program, "ta"), 0);
    glUniform1i(glGetUniformLocation(program, "tb"), 1);
    glBindVertexArray(arrays);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindVertexArray(static_cast<GLuint>(vertexArray));
    glDeleteVertexArrays(1, &arrays);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glDeleteFramebuffers(1, &target);
    glDeleteRenderbuffers(1, &colour);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(static_cast<GLuint>(previous));
    glDeleteProgram(program);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return pixels;
}

void ExpectGolden(const std::vector<uint8_t>& bottomUp, const char* name)
{
    EAGL::Image image;
    image.width = image.height = kSide;
    image.pixels.resize(bottomUp.size());
    const size_t row = size_t(kSide) * 4;
    for (int32_t y = 0; y < kSide; ++y)
        std::memcpy(&image.pixels[size_t(y) * row], &bottomUp[size_t(kSide - 1 - y) * row], row);
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const EAGL::PNGText text = {{"GL_RENDERER", caps.rendererString.c_str()}, {"GL_VERSION", caps.driverVersionString.c_str()}};
    const std::string goldenPath = std::string(KORVA_PROCEDURAL_GOLDEN_DIR) + "/" + name + ".png";
    std::string error;
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        ::mkdir(KORVA_PROCEDURAL_GOLDEN_DIR, 0755);
        ASSERT_TRUE(EAGL::WritePNGFile(goldenPath, image, text, error)) << error;
        return;
    }
    EAGL::Image golden;
    EAGL::PNGText goldenText;
    ASSERT_TRUE(EAGL::ReadPNGFile(goldenPath, golden, goldenText, error)) << error;
    if (golden.pixels == image.pixels)
        return;
    ::mkdir(KORVA_PROCEDURAL_FAILURE_DIR, 0755);
    const std::string failurePath = std::string(KORVA_PROCEDURAL_FAILURE_DIR) + "/" + name + ".png";
    EAGL::WritePNGFile(failurePath, image, text, error);
    ADD_FAILURE() << name << " differs from its golden; written to " << failurePath;
}

class ProceduralGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kSide)) << m_Gles.Shell().GetLastError();
        FileManager::SetFolderPath(FileManager::Folder::Library, m_Library.Path().c_str());
        ASSERT_TRUE(GetCachingManager().OpenCache("ProceduralGles", CachingManager::kUnlimited));
        Cache& cache = *GetCachingManager().GetCurrentCache();
        for (int i = 0; i < 2000 && !cache.IsIndexReady(); ++i)
            Thread::Sleep(0.005);
        m_Package = new SubstancePackage(SubstanceSamples::MakePackageBytes());
        Substance::ResetComputedOutputCount();
    }
    void TearDown() override
    {
        DestroySubstanceSystem();
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Package->Release();
        FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
    }
    // A fresh system and material of the same hash, generated.
    ProceduralMaterial& Run(uint32_t mode, bool checkPlaceholder)
    {
        DestroySubstanceSystem();
        CreateSubstanceSystem(true, true);
        ProceduralMaterial& material = MakeSampleMaterial(m_Made, m_Package, mode, "Sample", 5);
        material.RequestGeneration();
        if (checkPlaceholder)
        {
            const std::vector<uint8_t> before = Draw(material);
            // Bytes FF 00 00 FF as ARGB32: opaque blue everywhere.
            size_t placeholder = 0;
            for (size_t i = 0; i < before.size(); i += 4)
                placeholder += std::memcmp(&before[i], "\x00\x00\xFF\xFF", 4) == 0 ? 1 : 0;
            EXPECT_EQ(placeholder, before.size() / 4) << "the one-pixel placeholder until generated; first pixel " << int(before[0]) << " "
                                                      << int(before[1]) << " " << int(before[2]) << " " << int(before[3]);
        }
        GetSubstanceSystem()->WaitUntilIdle(nullptr);
        return material;
    }
    std::vector<uint8_t> Draw(ProceduralMaterial& material)
    {
        return DrawTwoTextures(m_Gles.Device(), FindProceduralTexture(material.GetTextures()[0])->GetTextureID(),
                               FindProceduralTexture(material.GetTextures()[1])->GetTextureID());
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    FileSystemScope m_Files;
    TempFolder m_Library;
    SubstancePackage* m_Package = nullptr;
    std::vector<Object*> m_Made;
};

TEST_F(ProceduralGles, TwoOutputsGenerateDrawTheGoldenAndComeFromTheCacheNextRun)
{
    std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    ProceduralMaterial& material = Run(kSubstanceLoadCached, true);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
    const std::vector<uint8_t> frame = Draw(material);
    ExpectGolden(frame, "procedural-outputs");

    // The same configuration again: every output from the cache, the same frame.
    Substance::ResetComputedOutputCount();
    ProceduralMaterial& cached = Run(kSubstanceLoadCached, false);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 0u);
    EXPECT_EQ(Draw(cached), frame);

    // One file cut by a byte: deleted, recomputed and written again.
    const std::string file = ProceduralMaterial::GetCacheFolder(cached.GetData()) + "/11.cache";
    std::string bytes = ReadFileBytes(file);
    ASSERT_GT(bytes.size(), 20u);
    WriteFileBytes(file, bytes.substr(0, bytes.size() - 1));
    Substance::ResetComputedOutputCount();
    ProceduralMaterial& repaired = Run(kSubstanceLoadCached, false);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 1u);
    EXPECT_EQ(ReadFileBytes(file), bytes);
    EXPECT_EQ(Draw(repaired), frame);

    // "$randomseed" on the mode-4 material stops cache use: both outputs again.
    Substance::ResetComputedOutputCount();
    const float seed[4] = {3, 0, 0, 0};
    repaired.SetInputValueByName("$randomseed", seed);
    repaired.RequestGeneration();
    GetSubstanceSystem()->WaitUntilIdle(nullptr);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
    const std::vector<uint8_t> seeded = Draw(repaired);
    EXPECT_NE(seeded, frame) << "the checker moved";
    EXPECT_EQ(std::memcmp(seeded.data(), frame.data(), 4), 0) << "the gradient did not";
}

TEST_F(ProceduralGles, AModeOneMaterialRecomputesOnlyWhatAnInputAlters)
{
    ProceduralMaterial& material = Run(kSubstanceLoadGenerate, false);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
    Substance::ResetComputedOutputCount();
    const float seed[4] = {3, 0, 0, 0};
    material.SetInputValueByName("$randomseed", seed);
    material.RequestGeneration();
    GetSubstanceSystem()->WaitUntilIdle(nullptr);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 1u);
}
} // namespace
