#pragma once

#include <cstdint>
#include <vector>

#include "Classes/Korva/DisplayManager.h"

struct UITouch;
struct UIEvent;

// The game view: the one view the engine renders into. It reports its pixel
// size and content orientation to the screen manager and re-creates the main
// display's surface after a size change, a rotation or a change of the
// settings that shape the surface. Main thread.
struct KorvaView : KorvaRenderingView
{
    // initFromMainScreen: the main screen's bounds and scale.
    static KorvaView* initFromMainScreen();
    // initWithFrame: (scale 1) and initWithFrame:scaleFactor:.
    explicit KorvaView(const UIRect& frame, double scale = 1.0);

    void onUpdateSurfaceSize(double width, double height);
    void layoutSubviews() override;
    // Interface orientations; above 4 counts as 1.
    void willRotateToOrientation(int32_t to, int32_t from);
    void didRotate();
    void recreateGLESSurfaceIfNeeded();
    // Serves Metal surfaces as well.
    void recreateGLESSurface();

    void touchesBegan(const std::vector<UITouch*>& touches, UIEvent* event);
    void touchesEnded(const std::vector<UITouch*>& touches, UIEvent* event);
    void touchesCancelled(const std::vector<UITouch*>& touches, UIEvent* event);
    void touchesMoved(const std::vector<UITouch*>& touches, UIEvent* event);

    int32_t contentOrientation() const { return _curOrientation; }
    bool recreateViewPending() const { return _recreateView; }
    double surfaceWidth() const { return _surfaceWidth; }
    double surfaceHeight() const { return _surfaceHeight; }

private:
    void initImpl(const UIRect& frame, double scale);

    // The size in points last reported to the screen manager.
    double _surfaceWidth = 0.0;
    double _surfaceHeight = 0.0;
    // 1 to 4; 0 before the first report.
    int32_t _curOrientation = 0;
    bool _recreateView = false;
};

// The view's pixel size and content orientation to the screen manager; gives
// the orientation corrected to fit the size.
int32_t OnSurfaceSizeChanged(uint32_t width, uint32_t height, int32_t orientation);
// Per axis the requested size when above 0, else the rendering size.
void KorvaGetRequestedRenderingSize(int32_t& width, int32_t& height);
// The surface-recreation parameters the settings ask for now.
RenderingSurfaceParams KorvaGetWantedSurfaceParams();
// One frame, unless paused, that renders into the surface without presenting it.
void KorvaRunUnpresentedFrame();
