/*
 * Keeps the engine's screen size, content orientation and main display surface in step with the
 * game view. Layout reports the new size and marks the surface as outdated when the size changed;
 * didRotate then re-creates it, so layout has to come before didRotate. A separate check compares
 * the live surface with the wanted settings and re-creates it on a difference. Touches are passed
 * straight on to the shared touch functions.
 */
#include "Classes/UI/KorvaView.h"

#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Classes/KorvaAppController.h"
#include "Classes/UI/Input/TouchInput.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/QuartzCore/Layers.h"

#include <optional>

namespace
{
bool IsMetal()
{
    return KorvaSelectedRenderingAPI() == apiMetal;
}

// Null for any other API, so callers can test the result and skip the Metal-only steps.
CAMetalLayer* MetalLayer(const KorvaRenderingView& view)
{
    return IsMetal() ? static_cast<CAMetalLayer*>(view.layer()) : nullptr;
}

} // namespace

void KorvaRunUnpresentedFrame()
{
    // The flag covers just this one frame. It is cleared again even when no frame runs, so the
    // next ordinary frame is presented.
    KorvaShellState.skipPresent = true;
    if (!KorvaGetPaused() && KorvaShellRunsOwnFrames())
        KorvaDisplayLinkFrame();
    KorvaShellState.skipPresent = false;
}

KorvaView::KorvaView(const UIRect& frame, double scale)
{
    isa = &ObjCRegisterClass("KorvaView", "KorvaRenderingView");
    initImpl(frame, scale);
}

KorvaView* KorvaView::initFromMainScreen()
{
    const UIScreen& screen = UIScreen::Main();
    return new KorvaView(screen.bounds, KorvaGetScreenScale(screen));
}

void KorvaView::initImpl(const UIRect& frame, double scale)
{
    bounds = UIRect{0.0, 0.0, frame.width, frame.height};
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    // The scale must be set before onUpdateSurfaceSize, which multiplies by it: 320 x 568 points
    // at scale 2 are reported as 640 x 1136 pixels.
    contentScaleFactor = scale;
    isAccessibilityElement = true;
    accessibilityTraits = UIAccessibilityTraitAllowsDirectInteraction;
    onUpdateSurfaceSize(frame.width, frame.height);
    if (CAMetalLayer* metal = MetalLayer(*this))
        metal->framebufferOnly = false;
}

void KorvaView::onUpdateSurfaceSize(double width, double height)
{
    _surfaceWidth = width;
    _surfaceHeight = height;
    const double pixelWidth = width * contentScaleFactor;
    const double pixelHeight = height * contentScaleFactor;
    // The current orientation goes in and comes back corrected to fit the new size, so the stored
    // value can change here without any rotation.
    _curOrientation = OnSurfaceSizeChanged(static_cast<uint32_t>(pixelWidth), static_cast<uint32_t>(pixelHeight), _curOrientation);
    if (CAMetalLayer* metal = MetalLayer(*this))
    {
        metal->drawableWidth = pixelWidth;
        metal->drawableHeight = pixelHeight;
    }
}

void KorvaView::layoutSubviews()
{
    // Compared before onUpdateSurfaceSize, which overwrites the stored size. The other way round
    // no change would ever be seen.
    if (_surfaceWidth != bounds.width || _surfaceHeight != bounds.height)
        _recreateView = true;
    onUpdateSurfaceSize(bounds.width, bounds.height);
    // A copy: a subview's layout may change the list.
    const std::vector<UIView*> children = subviews;
    for (UIView* child : children)
        child->PerformSelector("onKorvaUpdateViewLayout");
}

void KorvaView::willRotateToOrientation(int32_t to, int32_t from)
{
    to = to > 4 ? 1 : to;
    from = from > 4 ? 1 : from;
    // With no previous orientation the new one is taken directly. Otherwise the turn between the
    // two is applied to the content orientation, which need not equal the interface's.
    if (from == 0)
        _curOrientation = to;
    else
        _curOrientation = OrientationAfterTransform(_curOrientation, TransformBetweenOrientations(from, to));
}

void KorvaView::didRotate()
{
    // A rotation that left the size unchanged keeps the surface, since only the layout's mark
    // leads to a re-creation here.
    if (!_recreateView)
        return;
    recreateGLESSurface();
    if (KorvaShellState.gameUIShown && !KorvaGetPaused() && KorvaShellRunsOwnFrames())
        KorvaDisplayLinkFrame();
}

void KorvaView::recreateGLESSurfaceIfNeeded()
{
    DisplayConnection* display = DisplayManager::Instance().mainDisplay();
    const KorvaDisplaySurfaceBase* surface = display != nullptr ? display->surface() : nullptr;
    // A missing display or surface leaves nothing to compare with, so it goes the same way as a
    // pending re-creation.
    if (_recreateView || surface == nullptr)
    {
        recreateGLESSurface();
        return;
    }
    const RenderingSurfaceParams wanted = KorvaGetWantedSurfaceParams();
    const DisplaySurfaceSteps& steps = GetDisplaySurfaceSteps(surface->renderingAPI);
    // The sample count takes part in the comparison only where the API supports multisampling.
    // Elsewhere a difference in it causes no re-creation.
    const bool supportsMSAA = steps.supportsMSAA != nullptr && steps.supportsMSAA();
    // A size of 0 or less is the system size, as the re-creation takes it.
    const uint32_t width = wanted.renderWidth > 0 ? static_cast<uint32_t>(wanted.renderWidth) : surface->systemWidth;
    const uint32_t height = wanted.renderHeight > 0 ? static_cast<uint32_t>(wanted.renderHeight) : surface->systemHeight;
    if (surface->targetWidth != width || surface->targetHeight != height || surface->noDepthAndStencil != wanted.noDepthAndStencil ||
        (supportsMSAA && surface->antiAliasingSamples != wanted.antiAliasingSamples) || surface->srgbOutput != wanted.srgbOutput)
        recreateGLESSurface();
}

void KorvaView::recreateGLESSurface()
{
    // Before graphics are initialised there is no surface to rebuild, so the mark is dropped
    // instead of being kept for later.
    if (!KorvaShellState.graphicsInitialized)
    {
        _recreateView = false;
        return;
    }
    RenderingSurfaceParams params = KorvaGetWantedSurfaceParams();
    KorvaAppController* controller = GetKorvaAppController();
    ObjCObject* delegate = controller != nullptr ? controller->renderDelegate() : nullptr;
    if (delegate != nullptr && delegate->RespondsToSelector("onBeforeMainDisplaySurfaceRecreate:"))
        delegate->PerformSelector("onBeforeMainDisplaySurfaceRecreate:", &params);
    if (DisplayConnection* display = DisplayManager::Instance().mainDisplay())
    {
        // A Metal display's frame steps run on the render thread and read
        // the record this changes.
        std::optional<ScopedDisplayDeviceOwnership> ownership;
        // Ownership is held only for the re-creation and the buffer update. It ends with this
        // block, before the delegate's second call and the frame below.
        if (IsMetal())
            ownership.emplace();
        display->recreateSurface(params);
        // The engine must be given the new surface's buffers before anything renders again.
        KorvaSetDisplayBackBuffer(display->surface()->engineColorBuffer, display->surface()->engineDepthBuffer);
    }
    if (delegate != nullptr && delegate->RespondsToSelector("onAfterMainDisplaySurfaceRecreate"))
        delegate->PerformSelector("onAfterMainDisplaySurfaceRecreate");
    // Fills the new surface without presenting it. During showGameUI the flag is not yet set and
    // the frame is left to that method.
    if (KorvaShellState.gameUIShown)
        KorvaRunUnpresentedFrame();
    _recreateView = false;
}

// The touch input's entries come with the input issue.
void KorvaView::touchesBegan(const std::vector<UITouch*>& touches, UIEvent* event)
{
    // The touch functions take an event object, so a null event is replaced by a default one. The
    // other three entries do the same.
    KorvaTouchesBegan(touches, event != nullptr ? *event : UIEvent());
}

void KorvaView::touchesEnded(const std::vector<UITouch*>& touches, UIEvent* event)
{
    KorvaTouchesEnded(touches, event != nullptr ? *event : UIEvent());
}

void KorvaView::touchesCancelled(const std::vector<UITouch*>& touches, UIEvent* event)
{
    KorvaTouchesCancelled(touches, event != nullptr ? *event : UIEvent());
}

void KorvaView::touchesMoved(const std::vector<UITouch*>& touches, UIEvent* event)
{
    KorvaTouchesMoved(touches, event != nullptr ? *event : UIEvent());
}

int32_t OnSurfaceSizeChanged(uint32_t width, uint32_t height, int32_t orientation)
{
    return UpdateScreenFromSurface(static_cast<int32_t>(width), static_cast<int32_t>(height), orientation);
}

void KorvaGetRequestedRenderingSize(int32_t& width, int32_t& height)
{
    // Each axis falls back on its own: a request of 0 x 720 with a rendering size of 1136 x 640
    // gives 1136 x 720.
    width = KorvaScreenState.requestedWidth > 0 ? KorvaScreenState.requestedWidth : KorvaScreenState.renderingWidth;
    height = KorvaScreenState.requestedHeight > 0 ? KorvaScreenState.requestedHeight : KorvaScreenState.renderingHeight;
}

// Both the check and the re-creation take their values from here, so a surface is compared with
// the same settings it would be built from.
RenderingSurfaceParams KorvaGetWantedSurfaceParams()
{
    RenderingSurfaceParams params;
    // Without quality settings the surface is not multisampled.
    params.antiAliasingSamples = KorvaGetDesiredSampleCount(0);
    KorvaGetRequestedRenderingSize(params.renderWidth, params.renderHeight);
    params.srgbOutput = KorvaIsLinearColorSpace() ? 1 : 0;
    params.noDepthAndStencil = KorvaGetDisableDepthAndStencil() ? 1 : 0;
    params.useTextureCache = 0;
    return params;
}
