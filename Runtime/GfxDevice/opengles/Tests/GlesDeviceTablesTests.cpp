// The OpenGL ES device's GL calls over the recording table on Mesa: state
// objects and their redundant-state skipping, textures and samplers, render
// targets and the upload slots, one table of rows per area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/EAGL/EAGL.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "Runtime/GfxDevice/opengles/GLESTextureUpload.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Runs a device whose GL calls are recorded as text. Most rows set up a state, clear the record,
// make one device call and then compare the recorded strings, so a missing Clear would let calls
// from the setup into the check.
class GlesDeviceTables : public ::testing::Test
{
protected:
    // Both pointers are stored before the assertion, so they are set even when the start is
    // reported as failed. SetUp starts at ES3; a test for another level calls TearDown and then
    // Start itself.
    void Start(GLDeviceLevel level)
    {
        const bool started = m_Gles.Start(level, 64, 64);
        m_Device = &m_Gles.Device();
        m_Record = &m_Gles.Record();
        ASSERT_TRUE(started);
    }
    void SetUp() override { Start(kGLLevelES3); }
    // Surfaces are destroyed first, as that needs the running device. The format services are
    // reset because a test may have installed a fake that lived in its own body.
    void TearDown() override
    {
        for (RenderSurfaceHandle& surface : m_Surfaces)
            m_Device->DestroyRenderSurface(surface);
        m_Device = nullptr;
        m_Record = nullptr;
        m_Gles.Stop();
        SetTextureFormatServices(nullptr);
    }

    GLESApi& Api() { return m_Device->GetApi(); }
    // The reference is writable: tests set capability flags through it to force one path or the
    // other, whatever the driver supports.
    GraphicsCaps& Caps() { return *GetGraphicsCaps(); }
    // Matches the whole text of a call, arguments included. Calls that contain a generated name or
    // a pointer are checked by prefix or by search instead.
    bool Called(const std::string& call) const
    {
        const auto& calls = m_Record->Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    std::string AllCalls() const
    {
        std::string all;
        for (const std::string& call : m_Record->Calls())
            all += call + "\n";
        return all;
    }
    // Adds the surface to m_Surfaces, which TearDown destroys. A test that destroys a surface
    // itself has to take it off that list first.
    RenderSurfaceHandle MakeSurface(int32_t width, int32_t height, int32_t depth, int32_t dimension)
    {
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), width, height, 1, depth, dimension, 0, 0));
        return m_Surfaces.back();
    }
    // Fills the colour slots from 0 upwards; the caller keeps the number within setup.color.
    // Targets set here are not yet applied in GL, which is why the tests follow up with a Clear.
    void SetTargets(std::vector<RenderSurfaceHandle> colors, int32_t mip = 0, int32_t slice = -1)
    {
        RenderTargetSetup setup = {};
        for (size_t i = 0; i < colors.size(); ++i)
            setup.color[i] = colors[i];
        setup.colorCount = static_cast<int32_t>(colors.size());
        setup.mipLevel = mip;
        setup.cubemapFace = -1;
        setup.depthSlice = slice;
        m_Device->SetRenderTargets(setup);
    }
    // All four channels are written, and the destination factors stay 0 from the initialisation,
    // so the source replaces what is there. Tests change single fields of this to make one
    // difference at a time.
    static GfxBlendState Opaque()
    {
        GfxBlendState state = {};
        for (GfxBlendTarget& target : state.targets)
        {
            target.writeMask = 15;
            target.srcColor = 1;
            target.srcAlpha = 1;
        }
        return state;
    }
    // Returns the first table index that has every bit of flags, no bit of without and a nonzero
    // internal format, or kNoFormat. Searching keeps the tests free of fixed indices into the
    // table.
    uint32_t FirstFormatWith(uint32_t flags, uint32_t without) const
    {
        for (uint32_t i = 0; i < GLESTranslationTables::kFormatCount; ++i)
        {
            const GLESFormatRecord& record = m_Device->GetApi().GetTables().GetFormat(i);
            if ((record.flags & flags) == flags && (record.flags & without) == 0 && record.internalFormat != 0)
                return i;
        }
        return GLESTranslationTables::kNoFormat;
    }

    GlesRecordedDevice m_Gles;
    // The started device's parts, null once stopped.
    GfxDeviceGLES* m_Device = nullptr;
    // Borrowed from m_Gles like the device pointer, and fetched anew by each Start.
    GLESRecordingTable* m_Record = nullptr;
    std::vector<RenderSurfaceHandle> m_Surfaces;
};

// Sizes of format 24 in 4 x 4 blocks of 16 bytes and a decoder that paints
// every pixel, for the decompress path.
class FakeBlockFormats : public TextureFormatServices
{
public:
    // Partial blocks count as whole ones: 8 x 8 gives 2 * 2 * 16 = 64 bytes, and 1 x 1 still takes
    // 16. Other formats keep the real sizes of the base class.
    size_t CalculateImageSize(int32_t width, int32_t height, int32_t format) override
    {
        if (format == 24)
            return static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4) * 16;
        return TextureFormatServices::CalculateImageSize(width, height, format);
    }
    int32_t GetMinimumTextureSize(int32_t format) override { return format == 24 ? 4 : 1; }
    bool DecompressNativeTextureFormat(int32_t, int32_t destinationFormat, int32_t, int32_t, const uint8_t*, int32_t width, int32_t height,
                                       uint8_t* destination) override
    {
        // The count shows that the decompress path ran. The source is ignored, and the fill spans
        // the full image in the destination format, so the caller's buffer has to be that large.
        ++decoded;
        std::memset(destination, 0x7F, TextureFormatServices::CalculateImageSize(width, height, destinationFormat));
        return true;
    }
    int decoded = 0;
};
} // namespace

TEST_F(GlesDeviceTables, StateRows)
{
    // The same blend state twice issues nothing the second time.
    const DeviceBlendState* opaque = m_Device->CreateBlendState(Opaque());
    EXPECT_EQ(m_Device->CreateBlendState(Opaque()), opaque) << "interned";
    m_Device->SetBlendState(opaque);
    m_Record->Clear();
    m_Device->SetBlendState(opaque);
    EXPECT_TRUE(m_Record->Calls().empty()) << AllCalls();

    // Only render target 2's write mask differs, with separate blending: one glColorMaski.
    SetTargets({MakeSurface(4, 4, 1, 2), MakeSurface(4, 4, 1, 2), MakeSurface(4, 4, 1, 2)});
    GfxBlendState separate = Opaque();
    separate.flags = 1;
    separate.targets[0].srcColor = 5;
    m_Device->SetBlendState(m_Device->CreateBlendState(separate));
    // The one field that differs from the state set just before. The second state is a separate
    // object, so the device has to compare contents to find that a single call is enough.
    separate.targets[2].writeMask = 8;
    m_Record->Clear();
    m_Device->SetBlendState(m_Device->CreateBlendState(separate));
    ASSERT_EQ(m_Record->Calls().size(), 1u) << AllCalls();
    // Mask 8 is the highest of the four bits and stands for red: index 2, then red on and green,
    // blue and alpha off.
    EXPECT_EQ(m_Record->Calls()[0], "glColorMaski(2, 1, 0, 0, 0)");

    // A first target that writes nothing gives the no-colour state: blending off, no colour writes.
    GfxBlendState nothing = Opaque();
    nothing.targets[0].writeMask = 0;
    // A destination factor that would otherwise ask for blending. With the write mask at 0 it must
    // not reach glBlendFuncSeparate.
    nothing.targets[0].dstColor = 10;
    // Puts the device in a state with colour writes on, so the following glColorMask is a real
    // change and cannot be skipped as redundant.
    m_Device->SetBlendState(m_Device->CreateBlendState(Opaque()));
    m_Record->Clear();
    m_Device->SetBlendState(m_Device->CreateBlendState(nothing));
    EXPECT_TRUE(Called("glColorMask(0, 0, 0, 0)")) << AllCalls();
    EXPECT_EQ(m_Record->Count("glBlendFuncSeparate"), 0) << AllCalls();

    // A global bias of 1 with a state bias of 2.
    m_Device->SetGlobalDepthBias(1.0f, 0.0f);
    m_Record->Clear();
    // The slope factors add to 0.5 + 0 and the constant biases to 2 + 1, hence
    // glPolygonOffset(0.5, 3). The global bias is reset afterwards so the next rows start from
    // zero.
    m_Device->SetRasterState(m_Device->CreateRasterState({2, 2, 0.5f}));
    EXPECT_TRUE(Called("glPolygonOffset(0.5, 3)")) << AllCalls();
    m_Device->SetGlobalDepthBias(0.0f, 0.0f);

    // A forced cull mode, then none: the raster state's own mode (back) at once.
    m_Device->SetRasterState(m_Device->CreateRasterState({2, 0, 0.0f}));
    m_Record->Clear();
    // 0 is itself a cull mode, culling off, so it is -1 that means no forced mode. 2884 is
    // GL_CULL_FACE and 1029 is GL_BACK.
    m_Device->SetForceCullMode(0);
    EXPECT_TRUE(Called("glDisable(2884)")) << AllCalls();
    m_Record->Clear();
    m_Device->SetForceCullMode(-1);
    EXPECT_TRUE(Called("glCullFace(1029)")) << AllCalls();
    EXPECT_TRUE(Called("glEnable(2884)")) << AllCalls();

    // Odd negative scale with the backface mode off, then on.
    m_Record->Clear();
    // Each of the two switches turns the winding over. The first gives GL_CCW, and the second
    // cancels it and returns to GL_CW, so both calls must reach GL.
    m_Device->SetOddNegativeScale(true);
    m_Device->SetUserBackfaceMode(true);
    ASSERT_EQ(m_Record->Calls().size(), 2u) << AllCalls();
    EXPECT_EQ(m_Record->Calls()[0], "glFrontFace(2305)") << "GL_CCW";
    EXPECT_EQ(m_Record->Calls()[1], "glFrontFace(2304)") << "GL_CW";

    // CopyTexture between format groups.
    LogCapture log;
    const TextureID rgba = m_Device->CreateTextureID(), compressed = m_Device->CreateTextureID();
    const std::vector<uint8_t> pixels(16 * 16 * 4);
    m_Device->UploadTexture2D(rgba, 2, pixels.data(), pixels.size(), 16, 16, 4, 1, 0, 0, 0);
    m_Device->UploadTexture2D(compressed, 2, pixels.data(), pixels.size(), 16, 16, 4, 1, 0, 0, 0);
    // Stands for a compressed texture: its record names an ETC2 format.
    const uint32_t etc = FirstFormatWith(kGLESFormatCompressed | kGLESFormatETCFamily, 0);
    ASSERT_NE(etc, GLESTranslationTables::kNoFormat);
    // Only the record changes; the GL texture stays RGBA8. That is enough here because the copy is
    // refused, with both formats and block sizes in the message.
    const_cast<TextureRecordGLES*>(m_Device->FindTexture(compressed))->formatIndex = etc;
    m_Device->CopyTexture(rgba, compressed);
    const GLESFormatRecord& etcRecord = Api().GetTables().GetFormat(etc);
    EXPECT_EQ(
        LogCapture::Count("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=32856, "
                          "blockSize=4 ; dst=" +
                          std::to_string(etcRecord.internalFormat) + ", blockSize=" + std::to_string(etcRecord.bytes) + ")"),
        1)
        << LogCapture::AllText();
    // An id that no CreateTextureID call here returned, for the case where the destination has no
    // texture.
    m_Device->CopyTexture(rgba, 999999);
    EXPECT_EQ(LogCapture::Count("could not find destination GL texture object"), 1);
    m_Device->DeleteTexture(rgba);
    m_Device->DeleteTexture(compressed);
}

TEST_F(GlesDeviceTables, TextureRows)
{
    // The block rule of the mip chain: PVRTC 4-bit 8 x 8 on 2D (4 levels), 16 elsewhere, PVRTC 2-bit 16, ETC 4.
    const uint32_t etc = FirstFormatWith(kGLESFormatETCFamily, 0);
    struct MipCase
    {
        uint32_t format;
        int dimension;
        int asked;
        int usable;
    };
    // The asked count implies the base size: 10 levels start at 512. With a smallest side of 8,
    // the levels 512 down to 8 remain, which is 7; with 16 it is 6 and with 4 it is 8. Asking for
    // 3 starts at 4, already below 8, and still gives 1. Format 3 has no blocks and keeps its
    // count.
    for (const MipCase& c : {MipCase{47, 2, 10, 7}, MipCase{47, 4, 10, 6}, MipCase{45, 2, 10, 6}, MipCase{47, 2, 3, 1},
                             MipCase{etc, 2, 10, 8}, MipCase{3, 2, 10, 10}, MipCase{3, 2, 1, 1}})
        EXPECT_EQ(GLESApi::GetUsableMipCount(c.format, c.dimension, c.asked), c.usable) << c.format << " " << c.dimension;

    // Immutable storage is allocated once.
    const uint32_t immutable = FirstFormatWith(kGLESFormatImmutable, kGLESFormatCompressed);
    ASSERT_NE(immutable, GLESTranslationTables::kNoFormat);
    GLuint name = 0;
    Api().glGenTextures(1, &name);
    EXPECT_EQ(Api().AllocateTexture(name, 2, immutable, 3, 16, 16, 1), 3);
    EXPECT_EQ(m_Record->Count("glTexStorage2D"), 1);
    m_Record->Clear();
    // The same request again must return the same level count without touching GL, since
    // glTexStorage2D on a texture that already has immutable storage is a GL error.
    EXPECT_EQ(Api().AllocateTexture(name, 2, immutable, 3, 16, 16, 1), 3);
    EXPECT_EQ(m_Record->Count("glTexStorage2D"), 0) << AllCalls();

    // A texture on units 0 and 5 is unbound from both, the active unit kept.
    m_Device->BindTextureUnit(name, 2, 0, 4);
    m_Device->BindTextureUnit(name, 2, 5, 4);
    GLuint other = 0;
    Api().glGenTextures(1, &other);
    // This last bind leaves unit 3 active, which is the unit the deletion has to restore.
    m_Device->BindTextureUnit(other, 2, 3, 4);
    m_Record->Clear();
    // A copy, because DeleteTexture overwrites its argument with kGLESInvalidName.
    uint32_t deleted = name;
    Api().DeleteTexture(deleted);
    EXPECT_EQ(deleted, kGLESInvalidName);
    // Unit n is 33984 + n, so the order is unit 0, unit 5, then back to unit 3 before the delete.
    // The last entry stops before the pointer argument, which is why the loop below compares
    // prefixes.
    const std::vector<std::string> expected = {"glActiveTexture(33984)", "glBindTexture(3553, 0)", "glActiveTexture(33989)",
                                               "glBindTexture(3553, 0)", "glActiveTexture(33987)", "glDeleteTextures(1, "};
    ASSERT_EQ(m_Record->Calls().size(), expected.size()) << AllCalls();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m_Record->Calls()[i].rfind(expected[i], 0), 0u) << i << ": " << m_Record->Calls()[i];

    // Sampler kinds bind sampler objects only with compute shaders.
    for (bool compute : {false, true})
    {
        Caps().hasComputeShaders = compute;
        // Makes the device forget its bindings. Without it the second pass would repeat a bind the
        // device already holds, and a skipped call would look like a missing sampler.
        m_Device->InvalidateState();
        m_Record->Clear();
        m_Device->BindTextureUnit(other, 2, 1, 2);
        EXPECT_EQ(m_Record->Count("glBindSampler"), compute ? 1 : 0) << AllCalls();
        EXPECT_EQ(m_Record->Count("glGenSamplers"), compute ? 1 : 0);
    }
    Api().glDeleteTextures(1, &other);

    // Sparse textures: the size must be a multiple of the tile; the mip tail is committed.
    m_Record->Script<kGLES_glGetInternalformativ>([](GLenum, GLenum, GLenum, GLsizei, GLint* value) { *value = 256; });
    // Answers the query for the number of sparse levels, so the mip tail begins at level 3
    // whatever the driver says. The storage call is scripted to do nothing, so the driver need not
    // support sparse storage.
    m_Record->Script<kGLES_glGetTexParameteriv>([](GLenum, GLenum, GLint* value) { *value = 3; });
    m_Record->Script<kGLES_glTexStorage2D>([](GLenum, GLsizei, GLenum, GLsizei, GLsizei) {});
    std::vector<std::string> commits;
    const bool canCommit = Api().glTexPageCommitment != nullptr;
    LogCapture log;
    int tileWidth = 0, tileHeight = 0, levels = 0;
    Api().glGenTextures(1, &name);
    // 1024 is four tiles of 256, but 1000 leaves a remainder of 232, so the creation is refused.
    // The 11 levels are the full chain of a 1024 texture.
    EXPECT_FALSE(Api().CreateSparseTexture(name, 2, 3, 11, 1024, 1000, tileWidth, tileHeight, levels));
    EXPECT_EQ(LogCapture::Count("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 256x256; trying to "
                                "create texture of size 1024x1000"),
              1);
    m_Record->Clear();
    EXPECT_TRUE(Api().CreateSparseTexture(name, 2, 3, 11, 1024, 1024, tileWidth, tileHeight, levels));
    EXPECT_EQ(levels, 3);
    // Level 3 of a 1024 texture is 1024 >> 3 = 128 on a side, and the final 1 commits it. Where
    // the extension has no entry point, the creation still succeeds without a commit.
    if (canCommit)
        EXPECT_TRUE(Called("glTexPageCommitment(3553, 3, 0, 0, 0, 128, 128, 1, 1)")) << AllCalls();
    else
        EXPECT_EQ(m_Record->Count("glTexPageCommitment"), 0) << "no entry point on this GL";
    // The rows below upload a real texture, so the scripted functions have to give way to the
    // driver's again.
    m_Record->Unscript(kGLES_glGetInternalformativ);
    m_Record->Unscript(kGLES_glGetTexParameteriv);
    m_Record->Unscript(kGLES_glTexStorage2D);
    Api().glDeleteTextures(1, &name);

    // Debug names go to the texture and renderbuffer namespaces.
    const TextureID labelled = m_Device->CreateTextureID();
    const uint8_t texel[4] = {};
    m_Device->UploadTexture2D(labelled, 2, texel, 4, 1, 1, 4, 1, 0, 0, 0);
    // Made without a texture, so a renderbuffer holds the depth and the label has to go to that
    // object's name.
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(0, 8, 8, 1, 2, 1, 0);
    m_Surfaces.push_back(depth);
    m_Record->Clear();
    m_Device->SetTextureName(labelled, "sky");
    m_Device->SetRenderSurfaceName(depth, "shadow depth");
    const std::string labels = AllCalls();
    // The extension's entry takes length 0 for terminated text; Mesa refuses -1.
    EXPECT_NE(labels.find("(5890, " + std::to_string(m_Device->FindTexture(labelled)->name) + ", 0, "), std::string::npos) << labels;
    // 36161 is GL_RENDERBUFFER, as 5890 above is GL_TEXTURE. Names are counted separately for the
    // two kinds, so a label sent with the wrong kind could land on another object.
    EXPECT_NE(labels.find("(36161, " + std::to_string(static_cast<RenderSurfaceGLES*>(depth)->renderbuffer) + ", 0, "), std::string::npos)
        << labels;
    struct LabelCase
    {
        int labelNamespace;
        uint32_t name;
        std::string text;
    };
    for (const LabelCase& c : {LabelCase{7, m_Device->FindTexture(labelled)->name, "sky"},
                               LabelCase{8, static_cast<RenderSurfaceGLES*>(depth)->renderbuffer, "shadow depth"}})
    {
        char text[64] = {};
        int length = 0;
        Api().GetObjectLabel(c.labelNamespace, c.name, sizeof(text), &length, text);
        // A negative length is raised to 0 before the cast; as size_t it would become a huge count
        // and read past the buffer.
        EXPECT_EQ(std::string(text, static_cast<size_t>(std::max(length, 0))), c.text) << "Mesa holds the label";
    }
    m_Device->DeleteTexture(labelled);
}

TEST_F(GlesDeviceTables, AtES2UncompressedTexturesUseTheExternalFormat)
{
    // SetUp has already started an ES3 device, so that one is stopped first. No surface has been
    // made yet, and the list TearDown walks is empty.
    TearDown();
    Start(kGLLevelES2);
    const uint32_t rgba = Api().GetTables().GetTextureFormatIndex(4, false);
    const GLESFormatRecord& record = Api().GetTables().GetFormat(rgba);
    GLuint name = 0;
    Api().glGenTextures(1, &name);
    m_Record->Clear();
    Api().AllocateTexture(name, 2, rgba, 3, 8, 8, 1);
    // ES2 requires the internal format of glTexImage2D to equal its external format, so the same
    // number appears twice. The null pointer allocates level 0 without data.
    EXPECT_TRUE(Called("glTexImage2D(3553, 0, " + std::to_string(record.externalFormat) + ", 8, 8, 0, " +
                       std::to_string(record.externalFormat) + ", " + std::to_string(record.type) + ", (nil))"))
        << AllCalls();
    EXPECT_EQ(m_Record->Count("glGenerateMipmap"), 1) << "the chain comes from glGenerateMipmap";
    EXPECT_EQ(m_Record->Count("glTexStorage2D"), 0);
    Api().glDeleteTextures(1, &name);
}

TEST_F(GlesDeviceTables, TargetRows)
{
    // One framebuffer per depth slice, one per equal setup.
    RenderSurfaceHandle layers = MakeSurface(8, 8, 4, 5);
    // Framebuffers may exist already, so the check counts the increase. Slices 0 and 1 make one
    // each and the return to slice 0 finds the first again, which gives 2 for three passes.
    const size_t before = m_Device->GetFramebufferState()->GetFramebufferCount();
    for (int32_t slice : {0, 1, 0})
    {
        SetTargets({layers}, 0, slice);
        m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    }
    EXPECT_EQ(m_Device->GetFramebufferState()->GetFramebufferCount(), before + 2);

    // The viewport waits while an apply is pending.
    SetTargets({MakeSurface(8, 8, 1, 2)});
    m_Record->Clear();
    m_Device->SetViewport({0, 0, 8, 8});
    EXPECT_EQ(m_Record->Count("glViewport"), 0);
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_TRUE(Called("glViewport(0, 0, 8, 8)")) << AllCalls();

    // Mip 2 without render-to-mip support warns once and renders into level 0.
    Caps().gles.hasRenderToMipLevels = false;
    {
        LogCapture log;
        for (int i = 0; i < 2; ++i)
        {
            SetTargets({MakeSurface(8, 8, 1, 2)}, 2);
            m_Record->Clear();
            m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            EXPECT_EQ(m_Record->Count("glFramebufferTexture2D"), 1);
            // The attachment is the first colour slot (36064) of the framebuffer (36160), and the
            // last argument is the level. It must be 0 although level 2 was asked for.
            EXPECT_NE(AllCalls().find("glFramebufferTexture2D(36160, 36064, 3553, "), std::string::npos);
            EXPECT_NE(AllCalls().find(", 0)\n"), std::string::npos) << AllCalls();
        }
        // Zero warnings pass as well as one; the bound rules out a second warning from the second
        // pass.
        EXPECT_LE(LogCapture::Count("Warning: Rendering to mipmap levels other than zero is not supported on this device"), 1);
    }

    // A full-screen clear of the back buffer, whose load action is clear, clears once.
    m_Device->BeginFrame();
    // The viewport has to cover the whole 64 x 64 back buffer from Start for the clear to count as
    // full-screen.
    m_Device->SetViewport({0, 0, 64, 64});
    m_Record->Clear();
    m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.25f, 0.5f, 0.75f, 1), 1.0f, 0);
    EXPECT_EQ(m_Record->Count("glClear"), 1) << AllCalls();
    m_Device->EndFrame();
}

TEST_F(GlesDeviceTables, UploadRows)
{
    // Large enough for any chain below: the nine levels from 256 x 256 hold 87381 texels, or
    // 349524 bytes, and the buffer has 524288.
    std::vector<uint8_t> pixels(256 * 256 * 4 * 2, 0x40);
    // Every level down to 1 x 1, for a square and a wide texture.
    struct LevelCase
    {
        int width, height, mips;
        const char* last;
    };
    // The wide texture reaches height 1 at level 6, as 4 x 1, and goes on with the height held at
    // 1 until level 8 is 1 x 1.
    for (const LevelCase& c : {LevelCase{256, 256, 9, "1, 1"}, LevelCase{256, 64, 9, "1, 1"}})
    {
        const TextureID texture = m_Device->CreateTextureID();
        m_Record->Clear();
        m_Device->UploadTexture2D(texture, 2, pixels.data(), pixels.size(), c.width, c.height, 4, c.mips, 0, 0, 0);
        std::vector<std::string> levels;
        // Levels may arrive through either call, depending on whether the storage was allocated
        // beforehand, so both are collected.
        for (const std::string& call : m_Record->Calls())
        {
            if (call.rfind("glTexImage2D(", 0) == 0 || call.rfind("glTexSubImage2D(", 0) == 0)
                levels.push_back(call);
        }
        ASSERT_EQ(levels.size(), 9u) << AllCalls();
        EXPECT_NE(levels.back().find("3553, 8, "), std::string::npos) << levels.back();
        EXPECT_NE(levels.back().find(std::string(", ") + c.last + ", "), std::string::npos) << levels.back();
        EXPECT_EQ(m_Device->FindTexture(texture)->mipCount, 9);
        m_Device->DeleteTexture(texture);
    }

    // Format 2 is uploaded as 13.
    const TextureID small = m_Device->CreateTextureID();
    m_Device->UploadTexture2D(small, 2, pixels.data(), 8, 2, 2, 2, 1, 0, 0, 0);
    EXPECT_EQ(m_Device->FindTexture(small)->formatIndex, Api().GetTables().GetTextureFormatIndex(13, false));
    m_Device->DeleteTexture(small);

    // Format 24 without support is decompressed into 17 when that exists, else 4, with the warning.
    FakeBlockFormats fake;
    SetTextureFormatServices(&fake);
    for (bool half : {true, false})
    {
        Caps().supportsTextureFormat[24] = false;
        Caps().supportsTextureFormat[17] = half;
        LogCapture log;
        const TextureID texture = m_Device->CreateTextureID();
        // 8 x 8 in 4 x 4 blocks is four blocks of 16 bytes, exactly what FakeBlockFormats reports
        // as needed.
        m_Device->UploadTexture2D(texture, 2, pixels.data(), 16 * 4, 8, 8, 24, 1, 0, 0, 0);
        EXPECT_EQ(m_Device->FindTexture(texture)->formatIndex, Api().GetTables().GetTextureFormatIndex(half ? 17 : 4, false));
        EXPECT_NE(LogCapture::AllText().find("WARNING: BC6H/BC7 texture format is not supported, decompressing texture\n"),
                  std::string::npos)
            << LogCapture::AllText();
        m_Device->DeleteTexture(texture);
    }
    EXPECT_EQ(fake.decoded, 2);
    // The fake is a local object, so the device must stop using it before the test ends.
    SetTextureFormatServices(nullptr);

    // Cube face i is read at data + i x s and the record's depth is 6.
    std::vector<const void*> faces;
    m_Record->Script<kGLES_glTexImage2D>([&faces](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void* data)
                                         { faces.push_back(data); });
    m_Record->Script<kGLES_glTexSubImage2D>([&faces](GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void* data)
                                            { faces.push_back(data); });
    const TextureID cube = m_Device->CreateTextureID();
    // A face holds 4 * 4 * 4 = 64 bytes and the stride is 76. The 12 bytes of padding tell
    // stepping by the stride apart from stepping by the face size.
    const size_t stride = 4 * 4 * 4 + 12;
    m_Device->UploadTextureCube(cube, pixels.data(), stride * 6, stride, 4, 4, 1, 0, 0);
    // The scripts hold a reference to the local vector and swallow the uploads, so they are
    // removed as soon as the addresses are collected, before an assertion can leave the test.
    m_Record->Unscript(kGLES_glTexImage2D);
    m_Record->Unscript(kGLES_glTexSubImage2D);
    ASSERT_EQ(faces.size(), 6u);
    for (size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(faces[i], pixels.data() + i * stride) << i;
    EXPECT_EQ(m_Device->FindTexture(cube)->depth, 6);
    m_Device->DeleteTexture(cube);

    // Short data uploads nothing.
    LogCapture log;
    m_Record->Clear();
    const TextureID shortCube = m_Device->CreateTextureID();
    // Five strides are 380 bytes, while six faces need 5 * 76 + 64 = 444: the last face counts
    // without its padding.
    m_Device->UploadTextureCube(shortCube, pixels.data(), stride * 5, stride, 4, 4, 1, 0, 0);
    EXPECT_EQ(m_Record->Count("glTexImage2D") + m_Record->Count("glTexSubImage2D"), 0);
    EXPECT_EQ(LogCapture::Count("bytes given, " + std::to_string(stride * 5 + 64) + " needed"), 1) << LogCapture::AllText();
    m_Device->DeleteTexture(shortCube);
}

TEST_F(GlesDeviceTables, ASurfaceDestroyedUnderAnotherContextLosesItsFramebuffersThereAtThatContextsReset)
{
    std::string error;
    // Created from the main context, so textures are shared between the two. Framebuffer objects
    // are not shared in GL, and one made here can be deleted only while this context is current.
    std::unique_ptr<EAGL::Context> other(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, m_Gles.Shell().GetMainContext(), error));
    ASSERT_NE(other, nullptr) << error;
    RenderSurfaceHandle surface = MakeSurface(8, 8, 1, 2);
    // The test destroys this surface itself, so it is taken off the list to keep TearDown from
    // destroying it again.
    m_Surfaces.pop_back();

    // The other context renders into the surface: one framebuffer there.
    ASSERT_TRUE(EAGL::SetCurrentContext(other.get()));
    // Two steps that belong together: EAGL switches the GL context, and the registry switches the
    // device to the state it keeps for that context. With one of them missing, the device would
    // record objects against the wrong context.
    m_Device->GetRegistry().MakeCurrent(Api(), other.get());
    // Fetched while the other context is current, so the count can still be read after the device
    // has moved back to the main one.
    GLESFramebufferState* there = m_Device->GetFramebufferState();
    SetTargets({surface});
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(there->GetFramebufferCount(), 1u);

    // Destroyed while the main context is current: nothing happens there yet.
    m_Gles.Shell().MakeMainDisplayContextCurrent();
    // The value 1 serves as the registry's key for the main context, in place of a context
    // pointer.
    m_Device->GetRegistry().MakeCurrent(Api(), reinterpret_cast<void*>(1));
    m_Device->DestroyRenderSurface(surface);
    EXPECT_EQ(there->GetFramebufferCount(), 1u);

    // That context's next reset deletes it in that context.
    ASSERT_TRUE(EAGL::SetCurrentContext(other.get()));
    m_Device->GetRegistry().MakeCurrent(Api(), other.get());
    m_Record->Clear();
    // The deferred deletion happens in this reset, now that the owning context is current: the
    // count falls to 0 through a single glDeleteFramebuffers.
    m_Device->InvalidateState();
    EXPECT_EQ(there->GetFramebufferCount(), 0u);
    EXPECT_EQ(m_Record->Count("glDeleteFramebuffers"), 1) << AllCalls();

    // The main context has to be current again before the other one is destroyed at the end of the
    // scope and before TearDown makes its GL calls.
    m_Gles.Shell().MakeMainDisplayContextCurrent();
    m_Device->GetRegistry().MakeCurrent(Api(), reinterpret_cast<void*>(1));
}
