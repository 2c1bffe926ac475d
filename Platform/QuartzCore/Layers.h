#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Foundation/ObjCRuntime.h"

// Stand-ins for the layers a view draws through: records of what the view and
// the display surface set on them. Main thread.
struct CALayer : ObjCObject
{
    explicit CALayer(ObjCClass* cls) : ObjCObject(cls) {}
    bool opaque = false;
    double contentsScale = 1.0;
};

// The OpenGL ES layer: its drawable's properties and pixel size, which the
// display surface's layer renderbuffer takes.
struct CAEAGLLayer : CALayer
{
    explicit CAEAGLLayer(ObjCClass* cls) : CALayer(cls) {}
    bool retainedBacking = false;
    std::string colorFormat = "EAGLColorFormatRGBA8";
};

class CAMetalDrawable;
class CAMetalDrawablePool;
class MTLDevice;

// The Metal layer: what the display surface sets on it, and its drawables from
// its pool (Platform/QuartzCore/MetalDrawables.h), made with the layer's
// device, pixel format and drawable size as they are when one is asked for.
struct CAMetalLayer : CALayer
{
    explicit CAMetalLayer(ObjCClass* cls);
    bool framebufferOnly = true;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    // Device RGB.
    double backgroundColor[4] = {0.0, 0.0, 0.0, 0.0};
    MTLDevice* device = nullptr;
    // BGRA8Unorm unless set.
    uint32_t pixelFormat = 80;
    double drawableWidth = 0.0;
    double drawableHeight = 0.0;
    std::shared_ptr<CAMetalDrawablePool> drawables;
    // The next this many drawables come without a texture (tests).
    int32_t drawablesWithoutTexture = 0;

    // An autoreleased drawable, nil without a device or after the pool's wait.
    CAMetalDrawable* nextDrawable();
};

// The class "CAMetalLayer" in the object runtime; its instances are CAMetalLayer records.
ObjCClass& CAMetalLayerClass();
// Registers the QuartzCore framework's bundle, which gives the Metal layer's
// class by name (hosts that render with Metal).
void InstallQuartzCoreFramework();
void RemoveQuartzCoreFramework();
constexpr const char* kQuartzCoreFrameworkPath = "/System/Library/Frameworks/QuartzCore.framework";

// The class "CAEAGLLayer" in the object runtime; its instances are CAEAGLLayer records.
ObjCClass& CAEAGLLayerClass();

// Groups layer changes into one display update. Layers have no pixels here,
// so a transaction only counts its nesting and its outermost commits.
struct CATransaction
{
    static void Begin();
    static void Commit();
    static int32_t GetDepth();
    static int64_t GetCommitCount();
};
