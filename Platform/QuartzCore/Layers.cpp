/*
 * Registers the layer classes with the object runtime and passes a Metal layer's settings to its
 * drawable pool each time a drawable is asked for. It also counts nested transactions.
 */
#include "Platform/QuartzCore/Layers.h"

#include <algorithm>

#include "Platform/Foundation/Bundle.h"
#include "Platform/QuartzCore/MetalDrawables.h"

ObjCClass& CAEAGLLayerClass()
{
    // The static registers the class once, on the first call.
    static ObjCClass& cls = ObjCRegisterClass("CAEAGLLayer", "CALayer", [](ObjCClass& c) -> ObjCObject* { return new CAEAGLLayer(&c); });
    return cls;
}

CAMetalLayer::CAMetalLayer(ObjCClass* cls) : CALayer(cls), drawables(std::make_shared<CAMetalDrawablePool>())
{
}

CAMetalDrawable* CAMetalLayer::nextDrawable()
{
    drawables->SetDevice(device);
    drawables->SetPixelFormat(pixelFormat);
    // An unset size of 0 becomes 1 by 1, and fractions are cut: 2.7 gives 2.
    drawables->SetDrawableSize(static_cast<uint64_t>(std::max(drawableWidth, 1.0)), static_cast<uint64_t>(std::max(drawableHeight, 1.0)));
    const bool withTexture = drawablesWithoutTexture <= 0;
    CAMetalDrawable* drawable = drawables->nextDrawable(withTexture);
    // Only a drawable really handed out uses up the count; a nil answer leaves it for the next
    // call.
    if (!withTexture && drawable != nullptr)
        --drawablesWithoutTexture;
    return drawable;
}

ObjCClass& CAMetalLayerClass()
{
    static ObjCClass& cls = ObjCRegisterClass("CAMetalLayer", "CALayer", [](ObjCClass& c) -> ObjCObject* { return new CAMetalLayer(&c); });
    return cls;
}

void InstallQuartzCoreFramework()
{
    NSBundle::RegisterBundle(kQuartzCoreFrameworkPath).AddClass("CAMetalLayer", &CAMetalLayerClass());
}

void RemoveQuartzCoreFramework()
{
    NSBundle::RemoveBundle(kQuartzCoreFrameworkPath);
}

namespace
{
int32_t s_TransactionDepth = 0;
int64_t s_TransactionCommits = 0;
} // namespace

void CATransaction::Begin()
{
    ++s_TransactionDepth;
}

void CATransaction::Commit()
{
    if (s_TransactionDepth == 0)
        return;
    // Begin, Begin, Commit, Commit counts one commit, at the last call; a Commit without a Begin
    // has already returned.
    if (--s_TransactionDepth == 0)
        ++s_TransactionCommits;
}

int32_t CATransaction::GetDepth()
{
    return s_TransactionDepth;
}

int64_t CATransaction::GetCommitCount()
{
    return s_TransactionCommits;
}
