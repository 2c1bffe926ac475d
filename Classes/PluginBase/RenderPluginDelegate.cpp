/*
 * Bridges selector calls to C++ virtual methods and lets one delegate stand for several. The two
 * classes are registered on first use, with lambdas that cast the untyped argument back and call
 * the matching method. The array's methods hand their argument to Forward, which sends the same
 * selector on to the delegates that answer it. Life-cycle observation starts in mainDisplayInited,
 * not in the constructor.
 */
#include "Classes/PluginBase/RenderPluginDelegate.h"

#include <utility>

#include "Classes/KorvaAppController.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace
{
// The cast is unchecked: self must really be a T, so a class made here may only be given to
// objects of its C++ type.
template <typename T> T& As(ObjCObject* self)
{
    return *static_cast<T*>(self);
}

const NSNotification& NotificationOf(void* argument)
{
    return *static_cast<const NSNotification*>(argument);
}

ObjCClass& BaseClass()
{
    static ObjCClass& cls = []() -> ObjCClass&
    {
        ObjCClass& made = ObjCRegisterClass(RenderPluginDelegate::kClassName, "NSObject");
        made.AddMethod("mainDisplayInited:", [](ObjCObject* self, void* surface)
                       { As<RenderPluginDelegate>(self).mainDisplayInited(static_cast<KorvaDisplaySurfaceBase*>(surface)); });
        return made;
    }();
    return cls;
}

ObjCClass& ArrayClass()
{
    static ObjCClass& cls = []() -> ObjCClass&
    {
        // The base must be registered before it is named as superclass. "mainDisplayInited:" is
        // not added again below: the base's entry makes a virtual call, which lands in the array's
        // override.
        BaseClass();
        ObjCClass& made = ObjCRegisterClass(RenderPluginArrayDelegate::kClassName, RenderPluginDelegate::kClassName);
        made.AddMethod(
            "onBeforeMainDisplaySurfaceRecreate:", [](ObjCObject* self, void* params)
            { As<RenderPluginArrayDelegate>(self).onBeforeMainDisplaySurfaceRecreate(static_cast<RenderingSurfaceParams*>(params)); });
        made.AddMethod("onAfterMainDisplaySurfaceRecreate",
                       [](ObjCObject* self, void*) { As<RenderPluginArrayDelegate>(self).onAfterMainDisplaySurfaceRecreate(); });
        made.AddMethod("onFrameResolved", [](ObjCObject* self, void*) { As<RenderPluginArrayDelegate>(self).onFrameResolved(); });
        made.AddMethod("didBecomeActive:",
                       [](ObjCObject* self, void* n) { As<RenderPluginArrayDelegate>(self).didBecomeActive(NotificationOf(n)); });
        made.AddMethod("willResignActive:",
                       [](ObjCObject* self, void* n) { As<RenderPluginArrayDelegate>(self).willResignActive(NotificationOf(n)); });
        made.AddMethod("didEnterBackground:",
                       [](ObjCObject* self, void* n) { As<RenderPluginArrayDelegate>(self).didEnterBackground(NotificationOf(n)); });
        made.AddMethod("willEnterForeground:",
                       [](ObjCObject* self, void* n) { As<RenderPluginArrayDelegate>(self).willEnterForeground(NotificationOf(n)); });
        made.AddMethod("willTerminate:",
                       [](ObjCObject* self, void* n) { As<RenderPluginArrayDelegate>(self).willTerminate(NotificationOf(n)); });
        return made;
    }();
    return cls;
}
} // namespace

RenderPluginDelegate::RenderPluginDelegate() : RenderPluginDelegate(BaseClass())
{
}

// The class passed in decides which selectors the object answers, so a subclass hands over its
// own.
RenderPluginDelegate::RenderPluginDelegate(ObjCClass& cls) : ObjCObject(&cls)
{
}

RenderPluginDelegate::~RenderPluginDelegate()
{
    // Ends the observation begun in mainDisplayInited, so that no notification goes to a destroyed
    // object.
    NSNotificationCenter::Default().RemoveObserver(this);
}

void RenderPluginDelegate::mainDisplayInited(KorvaDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    AddLifeCycleObserver(this);
}

RenderPluginArrayDelegate::RenderPluginArrayDelegate() : RenderPluginDelegate(ArrayClass())
{
}

void RenderPluginArrayDelegate::Forward(const char* selector, void* argument)
{
    // A copy: a delegate may change the array.
    const std::vector<ObjCObject*> delegates = m_DelegateArray;
    // If a delegate sets a new array during the call, this pass still finishes the old list and
    // the next Forward uses the new one. A delegate dropped that way must therefore stay alive
    // until the pass ends. Null entries are skipped, and an empty array sends nothing.
    for (ObjCObject* delegate : delegates)
        if (delegate != nullptr && delegate->RespondsToSelector(selector))
            delegate->PerformSelector(selector, argument);
}

void RenderPluginArrayDelegate::mainDisplayInited(KorvaDisplaySurfaceBase* surface)
{
    // The base goes first, so the array has its surface and is observing before its delegates hear
    // of the display.
    RenderPluginDelegate::mainDisplayInited(surface);
    Forward("mainDisplayInited:", surface);
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // The delegates share one params object: with A before B in the array, B sees what A changed
    // and can overwrite it.
    Forward("onBeforeMainDisplaySurfaceRecreate:", params);
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    Forward("onAfterMainDisplaySurfaceRecreate", nullptr);
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    Forward("onFrameResolved", nullptr);
}

void RenderPluginArrayDelegate::didBecomeActive(const NSNotification& notification)
{
    // The selector call carries a plain void*, so const is dropped here and NotificationOf
    // restores it in an array that receives the call; receivers must only read.
    Forward("didBecomeActive:", const_cast<NSNotification*>(&notification));
}

void RenderPluginArrayDelegate::willResignActive(const NSNotification& notification)
{
    Forward("willResignActive:", const_cast<NSNotification*>(&notification));
}

void RenderPluginArrayDelegate::didEnterBackground(const NSNotification& notification)
{
    Forward("didEnterBackground:", const_cast<NSNotification*>(&notification));
}

void RenderPluginArrayDelegate::willEnterForeground(const NSNotification& notification)
{
    Forward("willEnterForeground:", const_cast<NSNotification*>(&notification));
}

void RenderPluginArrayDelegate::willTerminate(const NSNotification& notification)
{
    Forward("willTerminate:", const_cast<NSNotification*>(&notification));
}
