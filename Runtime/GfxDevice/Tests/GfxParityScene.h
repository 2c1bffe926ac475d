#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxTestScene.h"

// A scene any two correct devices draw to the same bytes: 4 frames on a
// 64 x 64 back buffer and a 32 x 32 render texture, through the test scene's
// programs. An orthographic camera over pixel coordinates puts every vertex
// on a whole pixel, so no pixel centre lies on an edge between two colours;
// colours are multiples of 0.2; textures are point-sampled at 2x and 4x
// magnification or linear-sampled at 2x with texels that are multiples of 64,
// so every filtered value is whole; blends give whole results in any
// arithmetic. The last frame is drawn off-screen and put on the display by
// the device's own final blit, which the caller gives.
namespace GfxParityScene
{
constexpr int32_t kSide = 64;
constexpr int32_t kFrameCount = 4;
constexpr int32_t kOffscreenFrame = 3;

// Draws the texture over the whole back buffer with the device's final blit,
// on the thread that runs the device.
using FinalBlit = std::function<void(GfxDevice& device, TextureID source)>;

class ParityScene
{
public:
    ParityScene(GfxDevice& device, GfxTestScene::ProgramMaker makeProgram);
    ParityScene(GfxDevice& device, GfxTestScene::ProgramMaker makeVertex, GfxTestScene::ProgramMaker makeFragment);
    ~ParityScene();
    ParityScene(const ParityScene&) = delete;
    ParityScene& operator=(const ParityScene&) = delete;

    bool Create(std::string& error);
    // One frame from its begin to the present; the pixels bottom row first,
    // as CaptureScreenshot reads them.
    void RenderFrame(int32_t frame, const FinalBlit& blit, std::vector<uint8_t>& pixels);

private:
    void RenderTexturePass(int32_t frame);
    void BackBufferPieces(int32_t frame, int32_t side);
    // A rectangle of the frame in the row order of the target drawn to.
    RectInt Rows(const RectInt& rect, int32_t side) const;
    void Camera(int32_t width, int32_t height);
    void Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float z, const ShaderVector4f& color, TextureID texture);

    GfxTestScene::SceneContext m_Scene;
    TextureID m_White = 0;
    TextureID m_Points = 0;
    TextureID m_Linear = 0;
    TextureID m_OffscreenTexture = 0;
    TextureID m_OffscreenDepthTexture = 0;
    RenderSurfaceHandle m_Offscreen = nullptr;
    RenderSurfaceHandle m_OffscreenDepth = nullptr;
    const DeviceBlendState* m_Blends[8] = {};
    bool m_Upright = false;
    const DeviceDepthState* m_DepthGreater = nullptr;
    const DeviceDepthState* m_DepthEqual = nullptr;
    const DeviceRasterState* m_CullBack = nullptr;
};
} // namespace GfxParityScene
