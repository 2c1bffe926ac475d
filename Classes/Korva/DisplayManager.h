#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/UIKit/Application.h"

struct RenderSurfaceBase;
class CAMetalDrawable;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;

// The rendering APIs.
constexpr int32_t apiOpenGLES2 = 2;
constexpr int32_t apiOpenGLES3 = 3;
constexpr int32_t apiMetal = 4;
namespace EAGL
{
class Context;
}

// The rendering surface of one display: the one record the shell and the
// graphics back ends share. The shell makes the layer-backed ("system")
// buffer, an optional off-screen target, an optional multisample buffer and a
// depth buffer and wraps them as engine render surfaces; the engine renders
// into engineColorBuffer/engineDepthBuffer. Made zero-filled by
// DisplayConnection::initRendering, owned by its connection.
struct KorvaDisplaySurfaceBase
{
    virtual ~KorvaDisplaySurfaceBase() = default;

    RenderSurfaceBase* engineColorBuffer = nullptr;
    RenderSurfaceBase* engineDepthBuffer = nullptr;
    // Set only when the engine does not render straight into the layer buffer.
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    void* textureCache = nullptr;
    void* cacheTexture = nullptr;
    void* cachePixelBuffer = nullptr;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    uint32_t systemWidth = 0;
    uint32_t systemHeight = 0;
    // Up to 1: no multisampling.
    int32_t antiAliasingSamples = 0;
    int32_t useTextureCache = 0;
    int32_t srgbOutput = 0;
    int32_t noDepthAndStencil = 0;
    int32_t screenshotAllowed = 0;
    // 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal: the API selected when the record was made.
    int32_t renderingAPI = 0;
};

struct KorvaDisplaySurfaceGLES : KorvaDisplaySurfaceBase
{
    ObjCObject* drawableLayer = nullptr;
    EAGL::Context* glContext = nullptr;
    uint32_t layerFramebuffer = 0;
    uint32_t layerColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetTexture = 0;
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaRenderbuffer = 0;
    // Over targetTexture, when both multisampling and an off-screen target are used.
    RenderSurfaceBase* resolvedColorBuffer = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorInternalFormat = 0;
    uint32_t depthInternalFormat = 0;
};

// The Metal side of a display surface (Classes/Korva/DisplaySurfaceMTL.h).
// The objects are held with ownership: replacing one releases the previous.
struct KorvaDisplaySurfaceMTL : KorvaDisplaySurfaceBase
{
    // The view's CAMetalLayer.
    ObjCObject* drawableLayer = nullptr;
    MTLDevice* metalDevice = nullptr;
    MTLCommandQueue* metalQueue = nullptr;
    // The frame's drawable and its texture; nil between frames.
    CAMetalDrawable* currentDrawable = nullptr;
    MTLTexture* drawableTexture = nullptr;
    MTLTexture* targetTexture = nullptr;
    MTLTexture* msaaTexture = nullptr;
    MTLTexture* depthTexture = nullptr;
    MTLTexture* stencilTexture = nullptr;
    // 81 (BGRA8Unorm_sRGB) or 80 (BGRA8Unorm).
    uint32_t layerPixelFormat = 0;
};

// renderWidth/renderHeight of 0 or less mean the system size.
struct RenderingSurfaceParams
{
    int32_t antiAliasingSamples = 0;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    int32_t srgbOutput = 0;
    int32_t noDepthAndStencil = 0;
    int32_t useTextureCache = 0;
};

// What a re-creation found changed against the record before it was updated.
struct SurfaceChanges
{
    bool systemChanged = false;
    bool samplesChanged = false;
    bool targetChanged = false;
    bool cacheChanged = false;
    bool depthChanged = false;
};

// Compares the record with the new system size (pixels, untruncated) and the
// parameters, then updates the record's sizes, flags and sample count. A
// change of srgbOutput alone is no change; without multisample support the
// sample count stays 0 and never counts as a change.
SurfaceChanges UpdateSurfaceRecord(KorvaDisplaySurfaceBase& surface, double systemWidth, double systemHeight,
                                   const RenderingSurfaceParams& params, bool supportsMSAA);

// The work on a surface record that the rendering surface of an API does: the
// OpenGL ES surface installs its steps at graphics start. Null steps do
// nothing.
struct DisplaySurfaceSteps
{
    // A new record of the API (zero-filled), its context made.
    KorvaDisplaySurfaceBase* (*createRecord)(ObjCObject* layer) = nullptr;
    bool (*supportsMSAA)() = nullptr;
    // Whether the layer buffer exists (OpenGL ES: layerFramebuffer is not 0).
    bool (*hasLayerBuffer)(const KorvaDisplaySurfaceBase& surface) = nullptr;
    void (*setupLayerBuffer)(KorvaDisplaySurfaceBase& surface) = nullptr;
    void (*setupTargetBuffers)(KorvaDisplaySurfaceBase& surface) = nullptr;
    void (*setupDepthBuffer)(KorvaDisplaySurfaceBase& surface) = nullptr;
    void (*wrapEngineSurfaces)(KorvaDisplaySurfaceBase& surface) = nullptr;
    void (*preparePresent)(KorvaDisplaySurfaceBase& surface) = nullptr;
    void (*presentLayer)(KorvaDisplaySurfaceBase& surface) = nullptr;
    // The frame's start and end on the thread that executes device commands
    // (Metal: the drawable taken and dropped); OpenGL ES has none.
    void (*beginFrame)(KorvaDisplaySurfaceBase& surface) = nullptr;
    void (*endFrame)(KorvaDisplaySurfaceBase& surface) = nullptr;
    void (*releaseEngineSurfaces)(KorvaDisplaySurfaceBase& surface) = nullptr;
    // The layer, target and depth buffers (the engine surfaces go first).
    void (*releaseBuffers)(KorvaDisplaySurfaceBase& surface) = nullptr;
    // Makes the record's context current (the main display after an
    // external display's set-up).
    void (*makeCurrent)(KorvaDisplaySurfaceBase& surface) = nullptr;
};
// The steps of an API (2 and 3 share the OpenGL ES steps); a copy is kept.
void SetDisplaySurfaceSteps(int32_t renderingAPI, const DisplaySurfaceSteps& steps);
const DisplaySurfaceSteps& GetDisplaySurfaceSteps(int32_t renderingAPI);

// The view class the connection makes for a rendering view on an external
// screen; the game view derives from it. Its layer is of the class the
// rendering API chose.
struct KorvaRenderingView : UIView
{
    KorvaRenderingView();
    ~KorvaRenderingView() override;

    // The layer class of every instance: nil until InitializeForAPI.
    static ObjCClass* layerClass();
    // The OpenGL ES APIs give the OpenGL ES layer, Metal the Metal layer of
    // the QuartzCore bundle (nil without it). Must run before the first view.
    static void InitializeForAPI(int32_t api);
    // Made from layerClass with the view; null without one.
    ObjCObject* layer() const { return m_Layer.get(); }

private:
    std::unique_ptr<ObjCObject> m_Layer;
};

// A screen's rendering: its window, view and surface record.
class DisplayConnection
{
public:
    explicit DisplayConnection(UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The main screen: the application's window and the game view.
    void createWithWindowAndView(UIWindow* window, UIView* view);
    // External screens: a window and a view of their own.
    void createView(bool forRendering) { createView(forRendering, true); }
    void createView(bool forRendering, bool showRightAway);
    void shouldShowWindow(bool show);

    void initRendering();
    void recreateSurface(const RenderingSurfaceParams& params);
    void present();
    // Takes effect at the next present.
    void requestRenderingResolution(double width, double height);

    UIScreen* screen() const { return m_Screen; }
    UIWindow* window() const { return m_Window; }
    UIView* view() const { return m_View; }
    double screenWidth() const { return m_ScreenWidth; }
    double screenHeight() const { return m_ScreenHeight; }
    KorvaDisplaySurfaceBase* surface() const { return m_Surface.get(); }
    KorvaDisplaySurfaceGLES* surfaceGLES() const;
    KorvaDisplaySurfaceMTL* surfaceMTL() const;
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    double requestedRenderingWidth() const { return m_RequestedWidth; }
    double requestedRenderingHeight() const { return m_RequestedHeight; }

private:
    bool m_NeedRecreateSurface = false;
    double m_RequestedWidth = -1.0;
    double m_RequestedHeight = -1.0;
    UIScreen* m_Screen = nullptr;
    UIWindow* m_Window = nullptr;
    UIView* m_View = nullptr;
    // The window and view made here for an external screen.
    std::unique_ptr<UIWindow> m_OwnWindow;
    std::unique_ptr<UIView> m_OwnView;
    double m_ScreenWidth = 0.0;
    double m_ScreenHeight = 0.0;
    std::unique_ptr<KorvaDisplaySurfaceBase> m_Surface;
};

// The screens' connections, one per screen, the main screen's first. Main
// thread, except startFrameRendering/endFrameRendering/present, which run on
// the thread that executes device commands.
class DisplayManager
{
public:
    // Once, at launch; a second call fails an assertion and keeps the instance.
    static void Initialize();
    static DisplayManager& Instance();
    // The instance when one was made, else null.
    static DisplayManager* Existing();
    // Drops the instance and its connections: when the device is gone (a host
    // that ends leaves no display contexts behind), and between tests.
    static void Destroy();

    DisplayConnection* operator[](const UIScreen* screen) const { return display(screen); }
    DisplayConnection* display(const UIScreen* screen) const;
    bool displayAvailable(const UIScreen* screen) const { return display(screen) != nullptr; }
    int32_t displayCount() const { return static_cast<int32_t>(m_Connections.size()); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }

    // Connections with a surface, in connection order.
    template <typename F> void enumerateDisplaysWithBlock(F&& block) const
    {
        for (const Entry& entry : m_Connections)
            if (entry.connection->surface() != nullptr)
                block(*entry.connection);
    }
    void startFrameRendering();
    void endFrameRendering();
    void present();
    int64_t GetPresentCount() const { return m_Presents; }

    void registerScreen(UIScreen* screen);
    void screenDidConnect(const UIScreen* screen);
    void screenDidDisconnect(const UIScreen* screen);
    void updateDisplayListInKorva();

    ~DisplayManager();

private:
    DisplayManager();
    struct Entry
    {
        UIScreen* screen;
        std::unique_ptr<DisplayConnection> connection;
    };
    std::vector<Entry> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
    // The notifications' observer in the object runtime.
    std::unique_ptr<ObjCObject> m_Observer;
    int64_t m_Presents = 0;
};

// A screen's scale: its nativeScale when it answers one (NaN gives 1), else its scale.
float KorvaGetScreenScale(const UIScreen& screen);

// Told at every present of every display once multisampling is resolved (the
// render delegate's onFrameResolved); null for none. Called on the thread that
// presents.
void KorvaSetFrameResolvedCallback(void (*callback)());
void KorvaNotifyFrameResolved();

int32_t KorvaGetDisplayCount();
bool KorvaIsDisplayAvailable(const UIScreen* screen);
void KorvaInitDisplayIfNeeded(DisplayConnection& connection);
void KorvaGetDisplaySystemExtents(const UIScreen* screen, int32_t& width, int32_t& height);
void KorvaGetDisplayRenderingExtents(const UIScreen* screen, int32_t& width, int32_t& height);
EAGL::Context* KorvaGetMainDisplayContextGLES();
EAGL::Context* KorvaGetMainDisplayEAGLContext();
void KorvaStartFrameRendering();
// Every display's engine surfaces go, while the graphics device still lives
// (its clean-up); the displays' own buffers stay.
void KorvaTeardownDisplays();

// The glue's settings answers the display set-up uses; the surface glue
// installs them (null: linear off, depth and stencil kept).
struct DisplaySettingsAnswers
{
    bool (*isLinearColorSpace)() = nullptr;
    bool (*disableDepthAndStencil)() = nullptr;
};
void SetDisplaySettingsAnswers(const DisplaySettingsAnswers& answers);

// Resets every camera drawing into either surface to the device back buffer.
void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// ---- The engine's display queries ----

// One entry of the display table: only the two sizes are read.
struct DisplayRenderingExtents
{
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
    int32_t reserved[6] = {};
};
int32_t GetRelativeMouseAt(int32_t x, int32_t y, int32_t& rx, int32_t& ry);
// Screens 0 to 7 of the screens list; null past either end.
const DisplayRenderingExtents* GetDisplayRenderingExtentsByIndex(int32_t index);
