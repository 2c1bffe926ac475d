#pragma once

#include <cstdint>
#include <memory>

#include "Platform/EAGL/EAGL.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"

// The shell's GL services over the headless context stand-in: one main display
// whose context and layer it makes, presents that read the layer back into the
// display's image, and the device answers of this machine. Main thread.
class EAGLShellServices : public GLESShellServices
{
public:
    // The main display's layer size.
    static constexpr int32_t kDefaultDisplayWidth = 256;
    static constexpr int32_t kDefaultDisplayHeight = 256;

    ~EAGLShellServices() override;

    bool InitGLESContextFromPlatform(int32_t renderingAPI) override;
    void MakeMainDisplayContextCurrent() override;
    void MakeEAGLContextCurrent(void* context) override;
    void* GetCurrentEAGLContext() override;
    void PresentMainDisplayGLES() override;
    bool GetMainDisplaySurface(uint32_t& framebuffer, int32_t& width, int32_t& height) override;
    void ReleasePlatformBlitter() override;
    int32_t KorvaQueryDeviceGeneration() override { return 0; }
    int32_t GetGraphicsMemoryMB() override;
    // The API the shell selected at start-up, else the running context's.
    int32_t GetSelectedRenderingAPI() override { return m_SelectedAPI != 0 ? m_SelectedAPI : m_RenderingAPI; }
    void SetSelectedRenderingAPI(int32_t api) { m_SelectedAPI = api; }
    bool CheckGLESContext(bool& recreated) override;

    // The main display's size for the next InitGLESContextFromPlatform.
    void SetDisplaySize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    // Called with each presented image, rows as read back (bottom first); null
    // for none.
    using PresentListener = void (*)(const EAGL::Image& image, void* user);
    void SetPresentListener(PresentListener listener, void* user)
    {
        m_PresentListener = listener;
        m_PresentUser = user;
    }
    // Whether the next present's pixels are wanted (the listener gets an image
    // without pixels otherwise); null: every present's.
    void SetPresentPixelsWanted(bool (*wanted)()) { m_PixelsWanted = wanted; }
    bool PresentPixelsWanted() const { return m_PixelsWanted == nullptr || m_PixelsWanted(); }

    // Drops the main display (its context current first); a later
    // InitGLESContextFromPlatform makes a new one.
    void Shutdown();

    // Whether the device renders into the main display's own surface (the
    // OpenGL ES display steps were installed when the device started): its
    // context is the display's and a present presents the displays.
    bool UsesDisplaySurfaces() const { return m_DisplayContext != nullptr; }
    // What a present of the displays runs (the controller's present callback);
    // null presents the display manager's displays directly.
    void SetDisplayPresent(void (*present)()) { m_DisplayPresent = present; }
    // What makes the main display's rendering when the device starts (the
    // controller's: the display steps installed, the display's record made);
    // null for none.
    void SetMainDisplayRenderingInit(void (*init)()) { m_InitMainDisplay = init; }
    // Each image a display presented.
    void OnDisplayImage(const EAGL::Image& image);

    // The last failure of InitGLESContextFromPlatform.
    const std::string& GetLastError() const { return m_Error; }
    EAGL::Context* GetMainContext() const { return m_Context.get(); }
    const EAGL::Layer& GetMainLayer() const { return m_Layer; }
    // The main display's image as the last present left it, rows top first.
    const EAGL::Image& GetMainDisplayImage() const
    {
        EAGL::FlipToTopRowFirst(m_Image);
        return m_Image;
    }
    int32_t GetPresentCount() const { return m_Presents; }

    // Tests make the context check answer otherwise.
    struct ContextCheck
    {
        bool usable = true;
        bool recreated = false;
    };
    void SetContextCheckForTests(const ContextCheck& check) { m_Check = check; }
    // The platform blitter's release, which the back end's blitter installs.
    void SetBlitterRelease(void (*release)()) { m_ReleaseBlitter = release; }

private:
    std::unique_ptr<EAGL::Context> m_Context;
    // The main display's context, the display manager's.
    EAGL::Context* m_DisplayContext = nullptr;
    void (*m_DisplayPresent)() = nullptr;
    void (*m_InitMainDisplay)() = nullptr;
    EAGL::Layer m_Layer;
    // Kept between presents; flipped in place when first asked for.
    mutable EAGL::Image m_Image;
    int32_t m_RenderingAPI = 0;
    int32_t m_SelectedAPI = 0;
    int32_t m_Width = kDefaultDisplayWidth;
    int32_t m_Height = kDefaultDisplayHeight;
    PresentListener m_PresentListener = nullptr;
    bool (*m_PixelsWanted)() = nullptr;
    void* m_PresentUser = nullptr;
    int32_t m_Presents = 0;
    std::string m_Error;
    ContextCheck m_Check;
    void (*m_ReleaseBlitter)() = nullptr;
};

// The shell's one instance, for InstallEngineModules.
EAGLShellServices& GetEAGLShellServices();
