#pragma once

#include <vector>

#include "Platform/Foundation/ObjCRuntime.h"

struct KorvaDisplaySurfaceBase;
struct NSNotification;
struct RenderingSurfaceParams;

// What a native rendering plug-in hears from the shell. The calls go by
// selector and each is made only when the object answers it, so a plug-in's
// class registers just the selectors it implements:
//   LifeCycleListener: "didFinishLaunching:", "didBecomeActive:",
//     "willResignActive:", "didEnterBackground:", "willEnterForeground:",
//     "willTerminate:", each with the NSNotification;
//   RenderPluginDelegate: "mainDisplayInited:" (required; the main display's
//     KorvaDisplaySurfaceBase, when the graphics start),
//     "onBeforeMainDisplaySurfaceRecreate:" (the RenderingSurfaceParams the
//     re-creation will use, which the delegate may change),
//     "onAfterMainDisplaySurfaceRecreate" and "onFrameResolved" (each present,
//     after multisampling is resolved; on the presenting thread).
// The C++ interfaces below are the same calls for classes made here.
struct LifeCycleListener
{
    virtual ~LifeCycleListener() = default;
    virtual void didFinishLaunching(const NSNotification& /*notification*/) {}
    virtual void didBecomeActive(const NSNotification& /*notification*/) {}
    virtual void willResignActive(const NSNotification& /*notification*/) {}
    virtual void didEnterBackground(const NSNotification& /*notification*/) {}
    virtual void willEnterForeground(const NSNotification& /*notification*/) {}
    virtual void willTerminate(const NSNotification& /*notification*/) {}
};

// The base delegate: keeps the main display's surface record (owned by the
// display connection) and observes the life-cycle notifications it answers.
class RenderPluginDelegate : public ObjCObject, public LifeCycleListener
{
public:
    static constexpr const char* kClassName = "RenderPluginDelegate";
    RenderPluginDelegate();
    ~RenderPluginDelegate() override;

    virtual void mainDisplayInited(KorvaDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* /*params*/) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}

    KorvaDisplaySurfaceBase* mainDisplaySurface = nullptr;

protected:
    explicit RenderPluginDelegate(ObjCClass& cls);
};

// Fans every call but didFinishLaunching: out to its delegates, in order,
// each call only to the delegates that answer it. The delegates are not
// owned here: they must outlive the array's use of them.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    static constexpr const char* kClassName = "RenderPluginArrayDelegate";
    RenderPluginArrayDelegate();

    void mainDisplayInited(KorvaDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const NSNotification& notification) override;
    void willResignActive(const NSNotification& notification) override;
    void didEnterBackground(const NSNotification& notification) override;
    void willEnterForeground(const NSNotification& notification) override;
    void willTerminate(const NSNotification& notification) override;

    const std::vector<ObjCObject*>& delegateArray() const { return m_DelegateArray; }
    void setDelegateArray(std::vector<ObjCObject*> delegates) { m_DelegateArray = std::move(delegates); }

private:
    void Forward(const char* selector, void* argument);
    std::vector<ObjCObject*> m_DelegateArray;
};
