/*
 * Routes the script component's calls to the camera, GUI, audio and physics service pages through
 * one object that holds no state of its own. Each override fetches its page at the time of the
 * call, so a page installed or replaced later is used without installing this object again.
 * Installing hands over the object's address, and removal works by comparing that address with the
 * current one.
 */
#include "Runtime/ScriptingBindings/ScriptBehaviourModuleServices.h"

#include "Runtime/Mono/MonoBehaviourServices.h"
#include "Runtime/ScriptingBindings/Services/AudioServices.h"
#include "Runtime/ScriptingBindings/Services/CameraServices.h"
#include "Runtime/ScriptingBindings/Services/CanvasGUITextServices.h"
#include "Runtime/ScriptingBindings/Services/PhysicsServices.h"

namespace
{
// Script-field serialization stays with the base: it belongs to the
// serialization module, not to a service page.
class PageForwardingBehaviourServices final : public MonoBehaviourServices
{
public:
    void AddToRenderObjectList(BehaviourListNode& node) override { GetCameraServices().AddToRenderObjectList(node); }
    bool AddImageEffect(GameObject& gameObject, MonoBehaviour& behaviour, ImageEffectCallback callback, bool transformsToLDR,
                        bool opaque) override
    {
        return GetCameraServices().AddImageEffect(gameObject, behaviour, callback, transformsToLDR, opaque);
    }
    void RemoveImageEffect(GameObject& gameObject, MonoBehaviour& behaviour, ImageEffectCallback callback) override
    {
        GetCameraServices().RemoveImageEffect(gameObject, behaviour, callback);
    }

    // The getter gives a reference to the page's defaults when no module has installed its own, so
    // no null test is needed before forwarding; the audio and physics pages work the same way.
    bool HasIMGUIModule() const override { return GetCanvasGUITextServices().HasIMGUIModule(); }
    int32_t GetGUITarget(ScriptingClassPtr klass) override { return GetCanvasGUITextServices().GetGUITarget(klass); }
    void AddToGUIList(BehaviourListNode& node) override { GetCanvasGUITextServices().AddToGUIList(node); }
    bool DoGUI(int32_t layoutMode, int32_t skinMode, int32_t displayIndex, ScriptGUIState& state, ScriptingMethodPtr onGUI,
               int32_t instanceID) override
    {
        return GetCanvasGUITextServices().DoGUI(layoutMode, skinMode, displayIndex, state, onGUI, instanceID);
    }

    bool HasAudioModule() const override { return GetAudioServices().HasAudioModule(); }
    void* CreateAudioFilterDSP(MonoBehaviour& behaviour) override { return GetAudioServices().CreateFilterDSP(behaviour); }
    // The dsp pointer is opaque here and passes through unchanged. This call and the next go to
    // different page methods and must not be merged.
    void* GetAudioFilterView(void* dsp) override { return GetAudioServices().GetFilterDSPView(dsp); }
    void* GetExistingAudioFilterView(void* dsp) override { return GetAudioServices().GetExistingDSPView(dsp); }
    void SetAudioFilterBypass(void* dsp, bool bypass) override { GetAudioServices().SetDSPBypass(dsp, bypass); }
    void ReleaseAudioFilter(MonoBehaviour& behaviour, void* dsp) override { GetAudioServices().ReleaseFilter(behaviour, dsp); }

    // With no physics services installed, the default page answers null for both the 3D and the 2D
    // collision.
    ScriptingObjectPtr GetManagedCollision(const MessageData& data) override { return GetPhysicsServices().GetManagedCollision(data); }
    ScriptingObjectPtr GetManagedCollision2D(const MessageData& data) override { return GetPhysicsServices().GetManagedCollision2D(data); }
};

// Static storage, because only the address is handed over and it has to outlive the installation.
PageForwardingBehaviourServices s_PageForwardingBehaviourServices;
} // namespace

void InstallScriptBehaviourModuleServices()
{
    SetMonoBehaviourServices(&s_PageForwardingBehaviourServices);
}

void RemoveScriptBehaviourModuleServices()
{
    // Services that someone else installed in the meantime fail this comparison and stay in place.
    if (&GetMonoBehaviourServices() == &s_PageForwardingBehaviourServices)
        SetMonoBehaviourServices(nullptr);
}
