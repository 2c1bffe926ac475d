/*
 * Ties each screen to a window, a view and a rendering surface record, and drives that record
 * through the tables of step functions installed per rendering API. A single manager, made on
 * first use, holds one connection per screen and follows the screen notifications; the free
 * functions reach connections through it. A surface record is made lazily, remembers the API
 * selected at that moment, and is then sized, rebuilt, presented and released through that API's
 * steps. A size request is only noted and carried out after the next present. The API must
 * therefore be selected and its steps installed before the first surface is set up.
 */
#include "Classes/Korva/DisplayManager.h"

#include <atomic>
#include <cmath>

#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/Notifications.h"
#include "Classes/Korva/ObjCRuntime.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/QuartzCore/Layers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Services/Cameras.h"

namespace
{
// Sizes the static table of GetDisplayRenderingExtentsByIndex; the manager's own list of
// connections has no such limit.
constexpr int32_t kMaxDisplays = 8;

DisplaySurfaceSteps s_GLESSteps;
DisplaySurfaceSteps s_MetalSteps;
DisplaySettingsAnswers s_SettingsAnswers;
// A plain pointer: a process that exits without Destroy (the quit path's exit)
// must not run the manager's destructor after the notification centre, a
// function-local static made later, has already gone.
DisplayManager* s_Manager = nullptr;

// Asked afresh at each use. Work on an existing record goes by its renderingAPI field, which can
// differ from this answer if the selection changes later.
int32_t SelectedAPI()
{
    return GetEAGLShellServices().GetSelectedRenderingAPI();
}

bool SupportsMSAA(const DisplaySurfaceSteps& steps)
{
    return steps.supportsMSAA != nullptr && steps.supportsMSAA();
}

// Lets an API leave out the steps it has no work for, so callers need no check of their own.
void RunStep(void (*step)(KorvaDisplaySurfaceBase&), KorvaDisplaySurfaceBase& surface)
{
    if (step != nullptr)
        step(surface);
}

// Rounds halves away from zero after the platform's float conversion.
double RoundedPoints(double points)
{
    return static_cast<double>(std::round(static_cast<float>(points)));
}

ObjCClass& DisplayManagerClass()
{
    // The static initializer runs once, so the two methods are added a single time however many
    // managers are made and destroyed. Their names must match the selector strings the manager's
    // constructor gives to AddObserver.
    static ObjCClass& cls = [](ObjCClass& c) -> ObjCClass&
    {
        c.AddMethod("screenDidConnect:",
                    [](ObjCObject*, void* argument)
                    {
                        const auto* notification = static_cast<const NSNotification*>(argument);
                        // The notification's object is the screen that changed; the observer
                        // carries no pointer to the manager and goes through Instance().
                        DisplayManager::Instance().screenDidConnect(static_cast<const UIScreen*>(notification->object));
                    });
        c.AddMethod("screenDidDisconnect:",
                    [](ObjCObject*, void* argument)
                    {
                        const auto* notification = static_cast<const NSNotification*>(argument);
                        DisplayManager::Instance().screenDidDisconnect(static_cast<const UIScreen*>(notification->object));
                    });
        return c;
    }(ObjCRegisterClass("DisplayManager", "NSObject"));
    return cls;
}
} // namespace

// The flags are all worked out before the first write, because they compare the old record with
// the new values. Moving an assignment above the comparisons would hide a change and leave old
// buffers in use.
SurfaceChanges UpdateSurfaceRecord(KorvaDisplaySurfaceBase& surface, double systemWidth, double systemHeight,
                                   const RenderingSurfaceParams& params, bool supportsMSAA)
{
    SurfaceChanges changes;
    // The stored sizes are whole numbers and the new ones are not truncated: a width of 1000.5 is
    // stored as 1000 and compares as different again on the next call.
    changes.systemChanged = surface.systemWidth != systemWidth || surface.systemHeight != systemHeight;
    changes.samplesChanged = supportsMSAA && surface.antiAliasingSamples != params.antiAliasingSamples;
    // A requested size of 0 or less is compared with the old system size. With a target width of
    // 800, a system width of 1600 and renderWidth -1, 800 differs from 1600, so the target counts
    // as changed and becomes 1600 below. If the system size itself changes, systemChanged already
    // covers the rebuild.
    changes.targetChanged = (params.renderWidth > 0 && surface.targetWidth != static_cast<uint32_t>(params.renderWidth)) ||
                            (params.renderHeight > 0 && surface.targetHeight != static_cast<uint32_t>(params.renderHeight)) ||
                            (params.renderWidth <= 0 && surface.targetWidth != surface.systemWidth) ||
                            (params.renderHeight <= 0 && surface.targetHeight != surface.systemHeight);
    changes.cacheChanged = surface.useTextureCache != params.useTextureCache;
    changes.depthChanged = surface.noDepthAndStencil != params.noDepthAndStencil;

    surface.noDepthAndStencil = params.noDepthAndStencil;
    surface.useTextureCache = params.useTextureCache;
    surface.srgbOutput = params.srgbOutput;
    surface.systemWidth = static_cast<uint32_t>(systemWidth);
    surface.systemHeight = static_cast<uint32_t>(systemHeight);
    // Has to follow the system size assignments, since a target without a requested size takes the
    // new system size.
    surface.targetWidth = params.renderWidth > 0 ? static_cast<uint32_t>(params.renderWidth) : surface.systemWidth;
    surface.targetHeight = params.renderHeight > 0 ? static_cast<uint32_t>(params.renderHeight) : surface.systemHeight;
    surface.antiAliasingSamples = supportsMSAA ? params.antiAliasingSamples : 0;
    return changes;
}

void SetDisplaySurfaceSteps(int32_t renderingAPI, const DisplaySurfaceSteps& steps)
{
    (renderingAPI == apiMetal ? s_MetalSteps : s_GLESSteps) = steps;
}

const DisplaySurfaceSteps& GetDisplaySurfaceSteps(int32_t renderingAPI)
{
    // Every value other than apiMetal, 0 included, gives the OpenGL ES steps. The reference is to
    // the stored table, so a later SetDisplaySurfaceSteps shows through it.
    return renderingAPI == apiMetal ? s_MetalSteps : s_GLESSteps;
}

void SetDisplaySettingsAnswers(const DisplaySettingsAnswers& answers)
{
    s_SettingsAnswers = answers;
}

namespace
{
ObjCClass* NoLayerClass()
{
    return nullptr;
}
// Shared by all rendering views and read when a view is constructed. A later change does not reach
// views that already exist, and a view made while this is still NoLayerClass has no layer.
ObjCClass* (*s_LayerClass)() = NoLayerClass;
} // namespace

KorvaRenderingView::KorvaRenderingView()
{
    // initRendering recognises a rendering view by this class before it casts, so the name and the
    // parent must stay the same in both places.
    isa = &ObjCRegisterClass("KorvaRenderingView", "UIView");
    if (ObjCClass* cls = layerClass())
        m_Layer.reset(cls->CreateInstance());
}

KorvaRenderingView::~KorvaRenderingView() = default;

ObjCClass* KorvaRenderingView::layerClass()
{
    return s_LayerClass();
}

void KorvaRenderingView::InitializeForAPI(int32_t api)
{
    // A value that is none of the three APIs leaves the earlier choice in place.
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
        s_LayerClass = [] { return &CAEAGLLayerClass(); };
    else if (api == apiMetal)
        s_LayerClass = []() -> ObjCClass*
        {
            // The lookup runs when a view asks for its class, not here. Without the bundle the
            // answer is null and the view is made without a layer.
            NSBundle* bundle = NSBundle::BundleWithPath("/System/Library/Frameworks/QuartzCore.framework");
            if (bundle == nullptr)
                return nullptr;
            bundle->Load();
            return static_cast<ObjCClass*>(bundle->ClassNamed("CAMetalLayer"));
        };
}

// ---- DisplayConnection ----

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    // The mode is chosen before its size is read; the width and height below are those of the
    // preferred mode and serve until a view supplies its own.
    screen->currentMode = screen->PreferredMode();
    screen->overscanCompensation = 2;
    m_ScreenWidth = screen->currentMode.width;
    m_ScreenHeight = screen->currentMode.height;
}

DisplayConnection::~DisplayConnection()
{
    // The engine surfaces wrap the buffers, so they are released first, then the buffers, then the
    // record both steps work on. The steps come from the record's API, because that API made the
    // buffers.
    if (m_Surface != nullptr)
    {
        const DisplaySurfaceSteps& steps = GetDisplaySurfaceSteps(m_Surface->renderingAPI);
        RunStep(steps.releaseEngineSurfaces, *m_Surface);
        RunStep(steps.releaseBuffers, *m_Surface);
        m_Surface.reset();
    }
    // These two are plain pointers. A window and view made by createView belong to the m_Own
    // members and go after this body; those handed in from outside are left alone.
    m_View = nullptr;
    m_Window = nullptr;
}

void DisplayConnection::createWithWindowAndView(UIWindow* window, UIView* view)
{
    m_Window = window;
    m_View = view;
    // The controller's own check reports a missing game view.
    if (view == nullptr)
        return;
    // Points are rounded before scaling: 375.5 points at a scale of 2 give 376 * 2 = 752 pixels.
    // Without a view the screen mode's size stays.
    m_ScreenWidth = RoundedPoints(view->bounds.width) * view->contentScaleFactor;
    m_ScreenHeight = RoundedPoints(view->bounds.height) * view->contentScaleFactor;
}

void DisplayConnection::createView(bool forRendering, bool showRightAway)
{
    if (m_Screen == &UIScreen::Main())
        KorvaAssertionFailure("DisplayConnection for mainScreen should be created with createWithWindow:andView:",
                              "Classes/Korva/DisplayManager");
    // A connection keeps its first view. A later call with other arguments changes nothing, so a
    // plain view is not exchanged for a rendering view.
    if (m_View != nullptr)
        return;
    m_OwnWindow = std::make_unique<UIWindow>();
    m_OwnWindow->bounds = m_Screen->bounds;
    m_OwnWindow->screen = m_Screen;
    if (forRendering)
        m_OwnView = std::make_unique<KorvaRenderingView>();
    else
        m_OwnView = std::make_unique<UIView>();
    m_OwnView->bounds = m_Screen->bounds;
    // Must be set before createWithWindowAndView, which multiplies the bounds by it.
    m_OwnView->contentScaleFactor = KorvaGetScreenScale(*m_Screen);
    createWithWindowAndView(m_OwnWindow.get(), m_OwnView.get());
    // This branch is where the view is attached to its window; shouldShowWindow only switches
    // visibility and screen.
    if (showRightAway)
    {
        m_OwnWindow->AddSubview(m_OwnView.get());
        m_OwnWindow->MakeKeyAndVisible();
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    // Hiding also takes the window off its screen, and showing puts it back on this connection's
    // screen.
    m_Window->hidden = !show;
    m_Window->screen = show ? m_Screen : nullptr;
}

// Makes the record once and does nothing on later calls, so recreateSurface can call it every
// time. No buffers are made here by this class; that is left to the set-up steps.
void DisplayConnection::initRendering()
{
    if (m_Surface != nullptr)
        return;
    const int32_t api = SelectedAPI();
    const DisplaySurfaceSteps& steps = GetDisplaySurfaceSteps(api);
    KorvaDisplaySurfaceBase* surface = nullptr;
    // The record draws through the rendering view's layer.
    ObjCObject* layer = m_View;
    // m_View may be a plain UIView, so the class is checked before the cast. A view of another
    // class, or a rendering view without a layer, is itself passed to createRecord.
    if (m_View != nullptr && m_View->isa->IsSubclassOf(ObjCRegisterClass("KorvaRenderingView", "UIView")))
        if (ObjCObject* own = static_cast<KorvaRenderingView*>(m_View)->layer())
            layer = own;
    if (steps.createRecord != nullptr)
        surface = steps.createRecord(layer);
    // Reached when the API has no createRecord step or the step gave null. The type must match the
    // API, because surfaceGLES and surfaceMTL cast by renderingAPI alone.
    if (surface == nullptr)
    {
        if (api == apiMetal)
            surface = new KorvaDisplaySurfaceMTL();
        else
            surface = new KorvaDisplaySurfaceGLES();
    }
    // Set for both kinds of record. From here on this field picks the steps for presenting,
    // rebuilding and releasing.
    surface->renderingAPI = api;
    m_Surface.reset(surface);
}

// Brings the record to the given parameters and reruns just the steps whose inputs changed. On a
// new record the sizes are 0, so for a non-empty view all four steps run: layer, target, depth,
// wrap.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    initRendering();
    const double scale = KorvaGetScreenScale(*m_Screen);
    // The view's current bounds are scaled without the rounding of createWithWindowAndView: 375.5
    // points at a scale of 2 give 751 here. Without a view the last known size is used again.
    const double width = m_View != nullptr ? m_View->bounds.width * scale : m_ScreenWidth;
    const double height = m_View != nullptr ? m_View->bounds.height * scale : m_ScreenHeight;
    m_ScreenWidth = width;
    m_ScreenHeight = height;

    KorvaDisplaySurfaceBase& surface = *m_Surface;
    // The test follows the selected API; the work follows the record's own.
    const DisplaySurfaceSteps& steps = GetDisplaySurfaceSteps(surface.renderingAPI);
    const DisplaySurfaceSteps& selected = GetDisplaySurfaceSteps(SelectedAPI());
    // Runs before the steps so that they are handed a record that already holds the new sizes,
    // flags and sample count.
    const SurfaceChanges changes = UpdateSurfaceRecord(surface, width, height, params, SupportsMSAA(steps));

    const bool hasLayer = selected.hasLayerBuffer != nullptr && selected.hasLayerBuffer(surface);
    // A missing layer buffer forces the layer step even when the size is unchanged. For example, a
    // change of useTextureCache alone reruns the target step and the wrap, while a change of
    // noDepthAndStencil alone reruns only the depth step.
    const bool layer = changes.systemChanged || !hasLayer;
    const bool target = changes.samplesChanged || changes.cacheChanged || changes.systemChanged || changes.targetChanged;
    const bool depth = changes.samplesChanged || changes.depthChanged || changes.systemChanged || changes.targetChanged;
    if (layer)
        RunStep(steps.setupLayerBuffer, surface);
    if (target)
        RunStep(steps.setupTargetBuffers, surface);
    if (depth)
        RunStep(steps.setupDepthBuffer, surface);
    // Comes last, as the engine surfaces are wrapped around the buffers made above.
    if (layer || target)
        RunStep(steps.wrapEngineSurfaces, surface);
}

KorvaDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    // A connection without a surface passes this check and gives null; the same holds in
    // surfaceMTL.
    if (m_Surface != nullptr && m_Surface->renderingAPI == apiMetal)
        KorvaAssertionFailure("_surface->api != apiMetal", "Classes/Korva/DisplayManager");
    return static_cast<KorvaDisplaySurfaceGLES*>(m_Surface.get());
}

KorvaDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (m_Surface != nullptr && m_Surface->renderingAPI != apiMetal)
        KorvaAssertionFailure("_surface->api == apiMetal", "Classes/Korva/DisplayManager");
    return static_cast<KorvaDisplaySurfaceMTL*>(m_Surface.get());
}

// Shows the finished frame first and only then applies a waiting resolution request, so the
// buffers are not replaced under a frame still to be shown. Without a surface it returns early and
// the request stays waiting.
void DisplayConnection::present()
{
    if (m_Surface == nullptr)
        return;
    KorvaDisplaySurfaceBase& surface = *m_Surface;
    const DisplaySurfaceSteps& steps = GetDisplaySurfaceSteps(surface.renderingAPI);
    RunStep(steps.preparePresent, surface);
    RunStep(steps.presentLayer, surface);
    if (!m_NeedRecreateSurface)
        return;
    RenderingSurfaceParams params;
    // Everything but the size is carried over from the record, so a resolution request does not
    // alter sampling, colour space or depth.
    params.antiAliasingSamples = surface.antiAliasingSamples;
    params.srgbOutput = surface.srgbOutput;
    params.noDepthAndStencil = surface.noDepthAndStencil;
    params.renderWidth = static_cast<int32_t>(m_RequestedWidth);
    params.renderHeight = static_cast<int32_t>(m_RequestedHeight);
    // Taken from whether a texture cache exists, not from the record's useTextureCache flag.
    params.useTextureCache = surface.textureCache != nullptr ? 1 : 0;
    recreateSurface(params);
    m_NeedRecreateSurface = false;
    // Replaces the request with the size in effect: a request of -1 by -1 on a 1600 by 1200 system
    // size reads back as 1600 by 1200.
    m_RequestedWidth = surface.targetWidth;
    m_RequestedHeight = surface.targetHeight;
}

void DisplayConnection::requestRenderingResolution(double width, double height)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_NeedRecreateSurface = true;
}

// ---- DisplayManager ----

void DisplayManager::Initialize()
{
    if (s_Manager != nullptr)
    {
        KorvaAssertionFailure("[DisplayManager Initialize] called after creating handler", "Classes/Korva/DisplayManager");
    }
    Instance();
}

DisplayManager& DisplayManager::Instance()
{
    // The pointer is assigned only after the constructor returns, so nothing the constructor runs
    // may call Instance(); it would begin a second manager.
    if (s_Manager == nullptr)
        s_Manager = new DisplayManager();
    return *s_Manager;
}

DisplayManager* DisplayManager::Existing()
{
    return s_Manager;
}

void DisplayManager::Destroy()
{
    // The pointer is cleared after the delete, so it still has its old value while the connections
    // release their surfaces.
    delete s_Manager;
    s_Manager = nullptr;
}

DisplayManager::DisplayManager() : m_Observer(std::make_unique<ObjCObject>(&DisplayManagerClass()))
{
    NSNotificationCenter& center = NSNotificationCenter::Default();
    center.AddObserver(m_Observer.get(), "screenDidConnect:", UIScreenDidConnectNotification, nullptr);
    center.AddObserver(m_Observer.get(), "screenDidDisconnect:", UIScreenDidDisconnectNotification, nullptr);
    // Screens already present are registered directly, not through screenDidConnect, so no display
    // list is sent to the engine during construction.
    for (UIScreen* screen : UIScreen::Screens())
        registerScreen(screen);
    // Null when the main screen is not in the list; users of mainDisplay() check for that.
    m_MainDisplay = display(&UIScreen::Main());
}

DisplayManager::~DisplayManager()
{
    // The observer is removed before the members are destroyed; otherwise the centre would keep a
    // pointer to a freed object.
    NSNotificationCenter::Default().RemoveObserver(m_Observer.get());
}

DisplayConnection* DisplayManager::display(const UIScreen* screen) const
{
    for (const Entry& entry : m_Connections)
        if (entry.screen == screen)
            return entry.connection.get();
    return nullptr;
}

void DisplayManager::registerScreen(UIScreen* screen)
{
    for (Entry& entry : m_Connections)
        if (entry.screen == screen)
        {
            // A screen connected again keeps its place in the list and gets a new connection. The
            // old one is destroyed by the assignment, and its surface with it.
            entry.connection = std::make_unique<DisplayConnection>(screen);
            return;
        }
    m_Connections.push_back(Entry{screen, std::make_unique<DisplayConnection>(screen)});
}

// The enumeration skips connections without a surface, so the block may dereference surface()
// unchecked; endFrameRendering relies on the same.
void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock(
        [](DisplayConnection& connection)
        {
            KorvaDisplaySurfaceBase& surface = *connection.surface();
            RunStep(GetDisplaySurfaceSteps(surface.renderingAPI).beginFrame, surface);
        });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock(
        [](DisplayConnection& connection)
        {
            KorvaDisplaySurfaceBase& surface = *connection.surface();
            RunStep(GetDisplaySurfaceSteps(surface.renderingAPI).endFrame, surface);
        });
}

void DisplayManager::present()
{
    // Counts calls, not displays: one call with three screens adds 1, and so does one with no
    // surface at all.
    ++m_Presents;
    enumerateDisplaysWithBlock([](DisplayConnection& connection) { connection.present(); });
}

void DisplayManager::screenDidConnect(const UIScreen* screen)
{
    if (screen == nullptr)
        return;
    registerScreen(const_cast<UIScreen*>(screen));
    updateDisplayListInKorva();
}

void DisplayManager::screenDidDisconnect(const UIScreen* screen)
{
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
    {
        if (it->screen != screen)
            continue;
        // Cameras are moved off the surfaces before the erase below, which destroys the connection
        // and releases those surfaces.
        if (const KorvaDisplaySurfaceBase* surface = it->connection->surface())
            DetachCamerasFromSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
        // Cleared before the erase, while the connection can still be compared; mainDisplay()
        // would otherwise point to a destroyed object.
        if (m_MainDisplay == it->connection.get())
            m_MainDisplay = nullptr;
        m_Connections.erase(it);
        // The erase invalidates the iterator, so the loop must end here. One entry per screen
        // makes a further search needless.
        break;
    }
    // The list is sent even when the screen was not registered.
    updateDisplayListInKorva();
}

void DisplayManager::updateDisplayListInKorva()
{
    KorvaSendDisplayListToEngine();
}

// ---- Platform-layer functions ----

float KorvaGetScreenScale(const UIScreen& screen)
{
    if (screen.answersNativeScale)
        return std::isnan(screen.nativeScale) ? 1.0f : static_cast<float>(screen.nativeScale);
    return static_cast<float>(screen.scale);
}

int32_t KorvaGetDisplayCount()
{
    return DisplayManager::Instance().displayCount();
}

bool KorvaIsDisplayAvailable(const UIScreen* screen)
{
    return DisplayManager::Instance().displayAvailable(screen);
}

// Sets up a display on first use and returns early once its layer is in place. The view comes
// first, because the record is made from its layer and sized from its bounds.
void KorvaInitDisplayIfNeeded(DisplayConnection& connection)
{
    if (connection.view() == nullptr)
        connection.createView(true);
    const KorvaDisplaySurfaceBase* surface = connection.surface();
    const DisplaySurfaceSteps& steps = GetDisplaySurfaceSteps(SelectedAPI());
    // A Metal record holds a drawable only inside a frame: its layer says
    // whether it was set up.
    bool needsSurface = surface == nullptr;
    if (!needsSurface && surface->renderingAPI == apiMetal)
        needsSurface = static_cast<const KorvaDisplaySurfaceMTL*>(surface)->drawableLayer == nullptr;
    else if (!needsSurface)
        needsSurface = steps.hasLayerBuffer == nullptr || !steps.hasLayerBuffer(*surface);
    if (!needsSurface)
        return;
    RenderingSurfaceParams params;
    // A size of 0 or less selects the system size. The sample count and texture cache keep their
    // defaults of 0, so a display starts without multisampling.
    params.renderWidth = -1;
    params.renderHeight = -1;
    params.srgbOutput = s_SettingsAnswers.isLinearColorSpace != nullptr && s_SettingsAnswers.isLinearColorSpace() ? 1 : 0;
    params.noDepthAndStencil = s_SettingsAnswers.disableDepthAndStencil != nullptr && s_SettingsAnswers.disableDepthAndStencil() ? 1 : 0;
    connection.recreateSurface(params);
    // The main display's context comes back for the engine's frame.
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main != nullptr && main->surface() != nullptr)
        RunStep(GetDisplaySurfaceSteps(main->surface()->renderingAPI).makeCurrent, *main->surface());
}

namespace
{
// The record of a registered screen, set up on first use; null for others.
const KorvaDisplaySurfaceBase* InitializedSurfaceOf(const UIScreen* screen)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return nullptr;
    // A size query can thus create the view, the window and the surface. The two extents functions
    // below share this effect and answer 0 by 0 for an unregistered screen.
    KorvaInitDisplayIfNeeded(*connection);
    return connection->surface();
}
} // namespace

void KorvaGetDisplaySystemExtents(const UIScreen* screen, int32_t& width, int32_t& height)
{
    const KorvaDisplaySurfaceBase* surface = InitializedSurfaceOf(screen);
    width = surface != nullptr ? static_cast<int32_t>(surface->systemWidth) : 0;
    height = surface != nullptr ? static_cast<int32_t>(surface->systemHeight) : 0;
}

void KorvaGetDisplayRenderingExtents(const UIScreen* screen, int32_t& width, int32_t& height)
{
    const KorvaDisplaySurfaceBase* surface = InitializedSurfaceOf(screen);
    width = surface != nullptr ? static_cast<int32_t>(surface->targetWidth) : 0;
    height = surface != nullptr ? static_cast<int32_t>(surface->targetHeight) : 0;
}

EAGL::Context* KorvaGetMainDisplayContextGLES()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main == nullptr || main->surface() == nullptr)
        return nullptr;
    // For OpenGL ES records only: surfaceGLES() fails an assertion on a Metal one.
    return main->surfaceGLES()->glContext;
}

EAGL::Context* KorvaGetMainDisplayEAGLContext()
{
    return KorvaGetMainDisplayContextGLES();
}

void KorvaStartFrameRendering()
{
    DisplayManager::Instance().startFrameRendering();
}

void KorvaTeardownDisplays()
{
    // Tests the pointer instead of calling Instance(), so a teardown does not create a manager.
    if (s_Manager == nullptr)
        return;
    s_Manager->enumerateDisplaysWithBlock(
        [](DisplayConnection& connection)
        {
            KorvaDisplaySurfaceBase& surface = *connection.surface();
            // The record stays with its connection, whose destructor runs this step again;
            // releaseEngineSurfaces must accept a record it has already released.
            RunStep(GetDisplaySurfaceSteps(surface.renderingAPI).releaseEngineSurfaces, surface);
        });
}

void DetachCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    CameraServices& cameras = GetCameraServices();
    std::vector<Camera*> found;
    cameras.FindCamerasDrawingInto(color, depth, found);
    if (found.empty())
        return;
    // GetGfxDevice() is called only when a real device is set. Without one the cameras are given
    // null targets, which still takes them off the surfaces about to go.
    GfxDevice* device = GetRealGfxDeviceIfSet();
    RenderSurfaceBase* backColor = device != nullptr ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
    RenderSurfaceBase* backDepth = device != nullptr ? GetGfxDevice().GetBackBufferDepthSurface() : nullptr;
    for (Camera* camera : found)
        cameras.CameraSetTargetBuffers(*camera, backColor, backDepth);
}

// ---- The engine's display queries ----

int32_t GetRelativeMouseAt(int32_t, int32_t, int32_t& rx, int32_t& ry)
{
    rx = 0;
    ry = 0;
    return 0;
}

const DisplayRenderingExtents* GetDisplayRenderingExtentsByIndex(int32_t index)
{
    // The caller gets a pointer into this table. It stays valid for the life of the process, but
    // the next call with the same index overwrites the sizes.
    static DisplayRenderingExtents table[kMaxDisplays];
    const std::vector<UIScreen*>& screens = UIScreen::Screens();
    // The index counts along the screens list, not the manager's connections. With two screens, 0
    // and 1 are answered and 2 gives null; index 8 gives null however many screens there are.
    if (index < 0 || index >= kMaxDisplays || index >= static_cast<int32_t>(screens.size()))
        return nullptr;
    DisplayRenderingExtents& entry = table[index];
    KorvaGetDisplayRenderingExtents(screens[static_cast<size_t>(index)], entry.renderingWidth, entry.renderingHeight);
    return &entry;
}

namespace
{
// Atomic, because the callback is read on the presenting thread and may be set from another.
std::atomic<void (*)()> s_FrameResolved{nullptr};
} // namespace

void KorvaSetFrameResolvedCallback(void (*callback)())
{
    s_FrameResolved = callback;
}

void KorvaNotifyFrameResolved()
{
    // Loaded once, so the pointer tested is the one called even if it is set to null in between.
    if (void (*callback)() = s_FrameResolved.load())
        callback();
}
