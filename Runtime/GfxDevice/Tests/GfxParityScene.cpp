#include "Runtime/GfxDevice/Tests/GfxParityScene.h"

#include <gtest/gtest.h>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace GfxParityScene
{
namespace
{
using GfxTestScene::kTextureSide;
using GfxTestScene::SceneVertex;

enum BlendIndex
{
    kOneOne,
    kZeroSourceColor,
    kSourceAlpha,
    kMin,
    kMax,
    kReverseSubtract,
    kMasked,
    kOpaqueAlpha,
    kBlendCount,
};

TextureID MakeTexture(GfxDevice& device, int32_t side, const std::vector<uint8_t>& rgba, int32_t filter)
{
    const TextureID texture = device.CreateTextureID();
    device.UploadTexture2D(texture, 2, rgba.data(), rgba.size(), side, side, kTexFormatRGBA32, 1, 0, 0, 0);
    device.SetTextureParams(texture, 2, filter, 1, 0, 0.0f, false, 0, 0);
    return texture;
}
} // namespace

ParityScene::ParityScene(GfxDevice& device, GfxTestScene::ProgramMaker makeProgram) : m_Scene(device, std::move(makeProgram))
{
}

ParityScene::ParityScene(GfxDevice& device, GfxTestScene::ProgramMaker makeVertex, GfxTestScene::ProgramMaker makeFragment)
    : m_Scene(device, std::move(makeVertex), std::move(makeFragment))
{
}

ParityScene::~ParityScene()
{
    GfxDevice& device = m_Scene.Device();
    for (RenderSurfaceHandle* surface : {&m_Offscreen, &m_OffscreenDepth})
        if (*surface != nullptr)
            device.DestroyRenderSurface(*surface);
    for (TextureID texture : {m_White, m_Points, m_Linear})
        if (texture != 0)
            device.DeleteTexture(texture);
}

bool ParityScene::Create(std::string& error)
{
    if (!m_Scene.Create(error))
        return false;
    GfxDevice& device = m_Scene.Device();
    m_White = MakeTexture(device, 1, {255, 255, 255, 255}, 0);
    // Four colours in 2 x 2 blocks, point-sampled.
    std::vector<uint8_t> points;
    const uint8_t colors[4][4] = {{255, 255, 255, 255}, {255, 51, 51, 255}, {51, 255, 102, 255}, {0, 0, 204, 255}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            points.insert(points.end(), colors[(x / 2) + 2 * (y / 2)], colors[(x / 2) + 2 * (y / 2)] + 4);
    m_Points = MakeTexture(device, 4, points, 0);
    // Multiples of 64: at 2x magnification the bilinear weights are
    // sixteenths, so every filtered texel is whole.
    std::vector<uint8_t> ramps;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            ramps.insert(ramps.end(), {uint8_t(64 * x), uint8_t(64 * y), uint8_t(192 - 64 * ((x + y) % 4)), 255});
    m_Linear = MakeTexture(device, 4, ramps, 1);
    m_OffscreenTexture = device.CreateTextureID();
    m_Offscreen = device.CreateRenderColorSurface(m_OffscreenTexture, kSide, kSide, 1, 1, 2, 0, 0);
    device.SetTextureParams(m_OffscreenTexture, 2, 0, 1, 0, 0.0f, false, 0, 0);
    m_OffscreenDepthTexture = device.CreateTextureID();
    m_OffscreenDepth = device.CreateRenderDepthSurface(m_OffscreenDepthTexture, kSide, kSide, 1, 2, 2, 0);
    // {write mask, source, destination colour, source, destination alpha, colour and alpha operations}.
    const GfxBlendTarget targets[kBlendCount] = {
        {15, 1, 1, 1, 1, 0, 0, 0}, {15, 0, 3, 0, 3, 0, 0, 0}, {15, 5, 10, 5, 10, 0, 0, 0}, {15, 1, 1, 1, 1, 3, 3, 0},
        {15, 1, 1, 1, 1, 4, 4, 0}, {15, 1, 1, 1, 1, 2, 2, 0}, {6, 1, 0, 1, 0, 0, 0, 0},    {1, 1, 0, 1, 0, 0, 0, 0},
    };
    for (int32_t i = 0; i < kBlendCount; ++i)
    {
        GfxBlendState state = {};
        for (GfxBlendTarget& target : state.targets)
            target = targets[i];
        m_Blends[i] = device.CreateBlendState(state);
    }
    m_DepthGreater = device.CreateDepthState({0, 5});
    m_DepthEqual = device.CreateDepthState({0, 3});
    m_CullBack = device.CreateRasterState({2, 0, 0.0f});
    return true;
}

RectInt ParityScene::Rows(const RectInt& rect, int32_t side) const
{
    if (!m_Upright)
        return rect;
    RectInt flipped = rect;
    flipped.y = side - rect.y - rect.height;
    return flipped;
}

void ParityScene::Camera(int32_t width, int32_t height)
{
    Matrix4x4f projection;
    projection.SetOrtho(0, float(width), 0, float(height), -10, 10);
    m_Scene.Device().SetProjectionMatrix(projection);
    Matrix4x4f view;
    view.SetIdentity();
    m_Scene.Device().SetViewMatrix(view);
}

void ParityScene::Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float z, const ShaderVector4f& color, TextureID texture)
{
    // The scene's quad spans -1 to 1: whole corners, its centre at most half a pixel off.
    const float halfX = 0.5f * float(x1 - x0), halfY = 0.5f * float(y1 - y0);
    m_Scene.DrawMesh(m_Scene.Quad(), GfxTestScene::Transform(float(x0) + halfX, float(y0) + halfY, z, halfX, halfY, 0), color, texture);
}

void ParityScene::RenderTexturePass(int32_t frame)
{
    GfxDevice& device = m_Scene.Device();
    m_Scene.SetTarget(m_Scene.Surface(), nullptr);
    device.SetViewport({0, 0, kTextureSide, kTextureSide});
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    Camera(kTextureSide, kTextureSide);
    m_Scene.SetStates(m_Scene.m_Opaque, m_Scene.m_NoDepth, m_Scene.m_NoStencil, 0);
    m_Scene.SetPass();
    Quad(2, 2, 30, 30, 0, {1, 1, 0, 1}, m_White);
    // Inside the open pass: the clear quad, over everything drawn so far.
    device.Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    // A viewport inside the target with its own camera: the 4 x 4 texture at 4x.
    device.SetViewport({4, 4, 24, 24});
    Camera(24, 24);
    m_Scene.SetPass();
    Quad(2 + frame, 2, 18 + frame, 18, 0, {1, 1, 1, 1}, m_Points);
    Quad(18, 20 - frame, 22, 24 - frame, 0, {0.8f, 0.2f, 1, 1}, m_White);
}

void ParityScene::BackBufferPieces(int32_t frame, int32_t side)
{
    GfxDevice& device = m_Scene.Device();
    device.SetViewport({0, 0, side, side});
    device.Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f), 1.0f, 0);
    Camera(side, side);
    const GfxTestScene::SceneContext& scene = m_Scene;
    m_Scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
    m_Scene.SetPass();
    // The render texture, texel for pixel; the textures at 2x, point and linear.
    Quad(0, 32, 32, 64, 0, {1, 1, 1, 1}, m_Scene.SurfaceTexture());
    Quad(36 + frame, 54, 44 + frame, 62, 0, {1, 1, 1, 1}, m_Points);
    Quad(50, 54, 58, 62, 0, {1, 1, 1, 1}, m_Linear);

    // Blends over a strip, one 4-pixel cell each; the alpha-blended cells
    // take alpha 0 and 1.
    Quad(32, 44, 64, 52, 0, {0.4f, 0.6f, 0.8f, 1}, m_White);
    const struct
    {
        int32_t blend;
        ShaderVector4f color;
    } cells[] = {{kOneOne, {0.6f, 0.4f, 0.2f, 0}},
                 {kZeroSourceColor, {1, 0, 1, 1}},
                 {kSourceAlpha, {1, 0, 0, 0}},
                 {kSourceAlpha, {1, 0, 0.4f, 1}},
                 {kMin, {0.6f, 0.4f, 0.2f, 0.4f}},
                 {kMax, {0.6f, 0.4f, 0.2f, 0.4f}},
                 {kReverseSubtract, {0.6f, 0.4f, 0.2f, 0.2f}},
                 {kMasked, {1, 0, 0.2f, 0}}};
    for (int32_t i = 0; i < 8; ++i)
    {
        m_Scene.SetStates(m_Blends[cells[i].blend], scene.m_NoDepth, scene.m_NoStencil, 0);
        m_Scene.SetPass();
        Quad(32 + 4 * i, 45 + (i + frame) % 2, 36 + 4 * i, 51, 0, cells[i].color, m_White);
    }

    // Depth: the nearer square written, a farther one behind it, one that
    // passes only where it is farther than what is there, and one at the
    // nearer square's depth that passes only on it.
    m_Scene.SetStates(scene.m_Opaque, scene.m_DepthLess, scene.m_NoStencil, 0);
    m_Scene.SetPass();
    Quad(2, 2, 14, 14, -2, {1, 0, 0, 1}, m_White);
    Quad(8 + frame, 8, 20 + frame, 20, 4, {0, 1, 0, 1}, m_White);
    m_Scene.SetStates(scene.m_Opaque, m_DepthGreater, scene.m_NoStencil, 0);
    m_Scene.SetPass();
    Quad(10, 4, 24, 12, 1, {0, 0, 1, 1}, m_White);
    m_Scene.SetStates(scene.m_Opaque, m_DepthEqual, scene.m_NoStencil, 0);
    m_Scene.SetPass();
    Quad(4, 0, 10, 24, -2, {1, 1, 0, 1}, m_White);

    // Stencil: a mask written without colour, then a strip only where it is.
    m_Scene.SetStates(scene.m_NoColor, scene.m_NoDepth, scene.m_StencilWrite, 1);
    m_Scene.SetPass();
    Quad(34, 2, 50 - frame, 18, 0, {1, 1, 1, 1}, m_White);
    m_Scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_StencilEqual, 1);
    m_Scene.SetPass();
    Quad(40, 6, 62, 14, 0, {0.8f, 0.6f, 1, 1}, m_White);

    // Scissor.
    m_Scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
    device.SetScissorRect(Rows({52 + frame, 20, 8, 8}, side));
    m_Scene.SetPass();
    Quad(48, 18, 64, 32, 0, {1, 1, 0.2f, 1}, m_White);
    device.DisableScissor();

    // Culling of back faces: front faces wind clockwise, so the square as the
    // quad winds it faces away and is not drawn; its mirror image is.
    m_Scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);
    device.SetRasterState(m_CullBack);
    m_Scene.SetPass();
    Quad(34, 20, 40, 26, 0, {0.2f, 1, 1, 1}, m_White);
    Quad(48, 20, 42, 26, 0, {1, 0.2f, 1, 1}, m_White);
    m_Scene.SetStates(scene.m_Opaque, scene.m_NoDepth, scene.m_NoStencil, 0);

    // Quads in a DynamicVBO chunk.
    m_Scene.SetPass();
    m_Scene.SetObject({0.6f, 0.8f, 0.2f, 1}, m_White);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    DynamicVBO* vbo = device.GetDynamicVBO();
    ASSERT_NE(vbo, nullptr);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo->GetChunk(GfxTestScene::kStride, 8, 0, kPrimitiveQuads, chunk));
    auto* out = static_cast<SceneVertex*>(chunk.vertexPointer);
    for (int32_t quad = 0; quad < 2; ++quad)
    {
        const float x = float(24 + 4 * quad), y = float(14 + 4 * quad + frame % 2);
        *out++ = {x, y, 0, 0, 0};
        *out++ = {x + 4, y, 0, 1, 0};
        *out++ = {x + 4, y + 4, 0, 1, 1};
        *out++ = {x, y + 4, 0, 0, 1};
    }
    vbo->ReleaseChunk(chunk, 8, 0);
    vbo->DrawChunk(chunk, GfxTestScene::kChannelMask, GfxTestScene::kChannelMask, m_Scene.Declaration(), nullptr, 0);

    // An immediate quad filling a viewport of its own: the point texture at 2x.
    m_Scene.SetPass();
    m_Scene.SetObject({1, 1, 1, 1}, m_Points);
    device.SetViewport(Rows({24, 0, 8, 8}, side));
    {
        const DeviceMatricesState saved(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        DrawImmediateQuad(device, nullptr, false, 0, 0, 1, 1);
    }
    device.SetViewport({0, 0, side, side});
}

void ParityScene::RenderFrame(int32_t frame, const FinalBlit& blit, std::vector<uint8_t>& pixels)
{
    GfxDevice& device = m_Scene.Device();
    device.BeginFrame();
    RenderTexturePass(frame);
    const bool offscreen = frame == kOffscreenFrame && blit != nullptr;
    if (offscreen)
    {
        m_Scene.SetTarget(m_Offscreen, m_OffscreenDepth);
        // A frame for the display is drawn the right way up, as into the back
        // buffer: each back end's final blit copies rows in its own order.
        // Where render textures are drawn upside down, rectangles on it are
        // then given in the target's own row order.
        const GraphicsCaps* caps = GetGraphicsCaps();
        m_Upright = caps != nullptr && !caps->usesOpenGLConventions;
        device.SetInvertProjectionMatrix(false);
    }
    else
        m_Scene.SetTarget(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
    BackBufferPieces(frame, kSide);
    if (offscreen)
    {
        // The display takes no alpha (one back end's blit writes 1): the
        // frame is made opaque first, through a write mask of alpha alone.
        m_Scene.SetStates(m_Blends[kOpaqueAlpha], m_Scene.m_NoDepth, m_Scene.m_NoStencil, 0);
        m_Scene.SetPass();
        Quad(0, 0, kSide, kSide, 0, {1, 1, 1, 1}, m_White);
        m_Upright = false;
        m_Scene.SetTarget(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface());
        blit(device, m_OffscreenTexture);
    }
    pixels.assign(size_t(kSide) * kSide * 4, 0);
    device.CaptureScreenshot(0, 0, kSide, kSide, pixels.data());
    device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    device.EndFrame();
    device.PresentFrame();
}
} // namespace GfxParityScene
