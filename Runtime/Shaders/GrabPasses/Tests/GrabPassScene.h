#pragma once

// The grab-pass scene, whatever device it runs on (64 x 64): the
// render-texture pool, a camera over the whole target made current through
// the render manager, and the passes: a background colour, a grab, and an
// inverting pass that samples the grab texture at the fragment's pixel. The
// device's world starts the device, then the scene with its colour pass, and
// makes the inverting passes in its shading language.

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Shaders/GrabPasses/GrabPasses.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"

namespace grab_testing
{
constexpr int32_t kSide = 64;

class GrabPassScene
{
public:
    GrabPassScene() = default;
    virtual ~GrabPassScene() = default;
    GrabPassScene(const GrabPassScene&) = delete;
    GrabPassScene& operator=(const GrabPassScene&) = delete;

    void Stop()
    {
        if (!m_Started)
            return;
        m_Started = false;
        ReleaseGrabPassTextures();
        RenderTexture::SetActive(nullptr);
        GetRenderManager().SetCurrentCamera(nullptr);
        if (Object* object = Object::IDToPointer(m_CameraObject))
            DestroyObjectHighLevel(object, false);
        for (Quenlar::Pass* pass : m_Passes)
            pass->Release();
        m_Passes.clear();
        InstallGrabPassHooks(false);
        SetShaderTextureQueries(nullptr);
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->ReleaseAll();
        TemporaryRenderTexturePool::Destroy();
        RenderTexture::DestroySurfaceRegistry();
    }

    Quenlar::Pass* Keep(Quenlar::Pass* pass)
    {
        m_Passes.push_back(pass);
        return pass;
    }
    // A grab pass of the name; null for the default name.
    Quenlar::Pass& Grab(const char* name)
    {
        Quenlar::Pass& pass = *Keep(QuenlarTesting::PassBuilder("Grab").Kind(Quenlar::kPassGrab).Build());
        pass.m_GrabTextureName = name != nullptr ? QuenlarTesting::PropertyID(name) : -1;
        return pass;
    }
    // Draws 1 - the texel of the named texture under the fragment, opaque.
    Quenlar::Pass& Invert(const char* textureName) { return *Keep(MakeInvertPass(textureName)); }
    const uint32_t* Apply(Quenlar::Pass& pass, const ShaderPropertySheet& material, const GrabPassTextureCache* cache = nullptr)
    {
        return pass.ApplyPass(0, material, m_Context, nullptr, cache, nullptr);
    }
    // Two triangles over the pixel rectangle, identity matrices.
    static void DrawRect(const uint32_t* channels, float x, float y, float width, float height)
    {
        const auto ndc = [](float pixels) { return pixels / static_cast<float>(kSide) * 2.0f - 1.0f; };
        const float left = ndc(x), right = ndc(x + width), bottom = ndc(y), top = ndc(y + height);
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kPrimitiveTriangles, channels);
        const float corners[6][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, bottom}, {right, top}, {left, top}};
        for (const auto& corner : corners)
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        device.ImmediateEnd();
    }
    void DrawBackground()
    {
        BeginBlackFrame();
        DrawRect(Apply(*m_Color, m_Background), 0.0f, 0.0f, kSide, kSide);
    }
    int32_t Grabs() const { return GetGfxDevice().GetFrameStats().grabCount; }
    static RenderTexturePool& Pool() { return *GetRenderTexturePool(); }

    // The frame's pixels as CaptureScreenshot reads them as it ends.
    virtual std::vector<uint8_t> EndFrameReadingPixels() = 0;

    bool m_Started = false;
    InstanceID m_CameraObject = 0;
    Camera* m_Camera = nullptr;
    ShaderPassContext m_Context;
    ShaderPropertySheet m_Background{MemLabel::Shader};
    ShaderPropertySheet m_NoProperties{MemLabel::Shader};
    Quenlar::Pass* m_Color = nullptr;
    std::vector<Quenlar::Pass*> m_Passes;

protected:
    // On the started device: the scene, its background drawn by the colour
    // pass (of "_Color"), kept with the scene's passes; false without it.
    bool StartScene(Quenlar::Pass* colorPass)
    {
        m_Started = true;
        RenderTexture::CreateSurfaceRegistry();
        TemporaryRenderTexturePool::Create();
        SetShaderTextureQueries(&GetTextureShaderQueries());
        InstallGrabPassHooks(true);
        GameObject& gameObject = *CreateGameObjectWithName("Grab camera");
        m_CameraObject = gameObject.GetInstanceID();
        m_Camera = static_cast<Camera*>(AddComponentByName(gameObject, "Camera", nullptr));
        GfxDevice& device = GetGfxDevice();
        RenderSurfaceHandle color = device.GetBackBufferColorSurface();
        m_Camera->SetTargetBuffers(nullptr, 1, &color, device.GetBackBufferDepthSurface(), nullptr);
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Context.CopyFrom(GetDefaultPassContext());
        m_Background.SetVector(QuenlarTesting::PropertyID("_Color"), {0.2f, 0.4f, 0.6f, 1.0f}, 0);
        m_Color = colorPass != nullptr ? Keep(colorPass) : nullptr;
        return m_Color != nullptr;
    }
    // A frame over the whole target, cleared to opaque black, identity matrices.
    virtual void BeginBlackFrame() = 0;
    virtual Quenlar::Pass* MakeInvertPass(const char* textureName) = 0;
};
} // namespace grab_testing
