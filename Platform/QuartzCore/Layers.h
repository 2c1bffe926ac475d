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

class CAMetalDrawablePool;

// The Metal layer: declared for the Metal surface; no bundle on this platform
// gives its class. Its drawables come from its pool (Platform/QuartzCore/MetalDrawables.h).
struct CAMetalLayer : CALayer
{
    explicit CAMetalLayer(ObjCClass* cls) : CALayer(cls) {}
    bool framebufferOnly = true;
    double drawableWidth = 0.0;
    double drawableHeight = 0.0;
    std::shared_ptr<CAMetalDrawablePool> drawables;
};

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
