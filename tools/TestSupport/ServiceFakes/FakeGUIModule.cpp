/*
 * Stands in for the GUI module by driving OnGUI passes from a player loop hook. Install points the
 * global service accessors and the hook at one module; each frame the hook reaches RunFrame, which
 * sends the layout event to all listed behaviours before the repaint event starts. RunEvent sets
 * the event type, which SetCurrentEvent then copies into the event made current, and DoGUI wraps
 * one OnGUI call between the scripting side's begin and end calls. The white texture and the
 * default skin are made on demand and held by instance identifier.
 */
#include "tools/TestSupport/ServiceFakes/FakeGUIModule.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Text.h"

namespace
{
const int32_t kWhiteTextureSize = 4;
// Objects the module makes stay when a scene load unloads the others.
constexpr uint32_t kHideFlagDontUnloadUnusedAsset = 4;

// The module the frame step runs; one at a time.
FakeGUIModule* s_Running = nullptr;

void RunInstalledGUIFrame()
{
    // The hook is a plain function without arguments, so it finds its module through s_Running;
    // with none running the frame step does nothing.
    if (s_Running != nullptr)
        s_Running->RunFrame();
}

// GUIUtility's static method of the name with integer arguments; false when
// it threw, the exception in thrown.
bool CallGUIUtility(const char* name, std::initializer_list<int32_t> arguments, ScriptingExceptionPtr& thrown)
{
    ScriptingInvocation call("KorvaEngine.dll", "KorvaEngine", "GUIUtility", name);
    for (int32_t argument : arguments)
        call.AddInt(argument);
    // Logging is left to the caller, which must first learn whether an exception is only an exit
    // request.
    call.SetLogException(false);
    // Cleared first, so that an exception left from an earlier call is not taken for a failure of
    // this one.
    thrown = nullptr;
    call.Invoke(&thrown);
    return thrown == nullptr;
}
} // namespace

// ---- Textures -----------------------------------------------------------------------

void FakeGUITextures::Release()
{
    if (Object* white = Object::IDToPointer(m_White))
        DestroySingleObject(white);
    m_White = 0;
}

Object* FakeGUITextures::GetWhiteTexture()
{
    // Looked up by identifier on each call: if something else destroyed the texture, the lookup
    // finds nothing and a new one is made.
    if (Object* white = Object::IDToPointer(m_White))
        return white;
    // The texture module is not built: its registered stand-in class.
    Object* white =
        Object::AllocateAndAssignInstanceID(ProduceObject<ObjectStandIns::Texture2D>(MemLabel::BaseObject, kCreateObjectDefault));
    if (white == nullptr)
        return nullptr;
    white->SetHideFlags(white->GetHideFlags() | kHideFlagDontUnloadUnusedAsset);
    m_White = white->GetInstanceID();
    return white;
}

int32_t FakeGUITextures::TextureGetDataWidth(Object& texture)
{
    // Only the white texture has a size here; any other texture reports 0.
    return texture.GetInstanceID() == m_White ? kWhiteTextureSize : 0;
}

int32_t FakeGUITextures::TextureGetDataHeight(Object& texture)
{
    return texture.GetInstanceID() == m_White ? kWhiteTextureSize : 0;
}

// ---- Screen drawing -------------------------------------------------------------------

void FakeGUICameras::DrawGUITexture(const Rectf& screenRect, Object*, const Rectf& sourceRect, int32_t, int32_t, int32_t, int32_t,
                                    ColorRGBA32 color, Object*, int32_t)
{
    if (m_Owner.output == nullptr)
        return;
    std::fprintf(m_Owner.output, "draw (%g, %g, %g, %g) (%g, %g, %g, %g) (%u, %u, %u, %u)\n", double(screenRect.x), double(screenRect.y),
                 double(screenRect.width), double(screenRect.height), double(sourceRect.x), double(sourceRect.y), double(sourceRect.width),
                 double(sourceRect.height), unsigned(color.r), unsigned(color.g), unsigned(color.b), unsigned(color.a));
    // Flushed line by line, so the output is complete up to the last draw even if the process ends
    // abruptly.
    std::fflush(m_Owner.output);
}

// ---- The module -----------------------------------------------------------------------

FakeGUIModule::FakeGUIModule() : m_Cameras(*this)
{
    currentState.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    currentState.pixelsPerPoint = 1.0f;
}

FakeGUIModule::~FakeGUIModule()
{
    // The globals hold pointers into this object, so they must be released before its members go.
    // After an explicit Uninstall this does nothing.
    Uninstall();
}

void FakeGUIModule::Install()
{
    // A repeated Install changes nothing, even if another module or service was registered in
    // between.
    if (m_Installed)
        return;
    m_Installed = true;
    s_Running = this;
    SetIIMGUI(this);
    service_fakes::InstallUIServices(*this);
    SetTextureServices(&m_Textures);
    SetCameraServices(&m_Cameras);
    GetPlayerLoopCallbacks().afterLateUpdateHook = &RunInstalledGUIFrame;
}

void FakeGUIModule::Uninstall()
{
    if (!m_Installed)
        return;
    m_Installed = false;
    if (GetPlayerLoopCallbacks().afterLateUpdateHook == &RunInstalledGUIFrame)
        GetPlayerLoopCallbacks().afterLateUpdateHook = nullptr;
    if (s_Running == this)
        s_Running = nullptr;
    // Here and below, a service is reset only while it still points at this module, so one
    // registered by someone else after Install stays in place.
    if (&GetCameraServices() == &m_Cameras)
        SetCameraServices(nullptr);
    if (&GetTextureServices() == &m_Textures)
        SetTextureServices(nullptr);
    if (&GetTextServices() == this)
        SetTextServices(nullptr);
    if (&GetCanvasServices() == this)
        SetCanvasServices(nullptr);
    if (&GetIMGUIServices() == this)
        SetIMGUIServices(nullptr);
    if (GetIIMGUI() == this)
        SetIIMGUI(nullptr);
    m_Behaviours.Clear();
    m_Textures.Release();
    if (Object* skin = Object::IDToPointer(m_DefaultSkin))
        DestroySingleObject(skin);
    // With the identifier cleared, a later Install starts without a skin and GetDefaultSkin makes
    // a fresh one.
    m_DefaultSkin = 0;
}

TarvicClass* FakeGUIModule::GetGUIStyleClass()
{
    const MonoManager* manager = GetMonoManagerForClassLookup();
    return manager != nullptr ? manager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", "GUIStyle") : nullptr;
}

Object* FakeGUIModule::GetDefaultSkin()
{
    if (Object* skin = Object::IDToPointer(m_DefaultSkin))
        return skin;
    const MonoManager* manager = GetMonoManagerForClassLookup();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", "GUISkin") : nullptr;
    // A failure here or below leaves m_DefaultSkin as it was, so the next call tries again.
    if (klass == nullptr)
        return nullptr;
    // The skin is created from its scripting type, and the native object is then taken from the
    // scripting instance.
    ScriptingObjectPtr instance = CreateScriptableObjectFromType(GetScriptingTypeObjectOfClass(klass), true);
    Object* skin = instance != nullptr ? GetCachedPtrFromScriptingWrapper(instance) : nullptr;
    if (skin == nullptr)
        return nullptr;
    skin->SetHideFlags(skin->GetHideFlags() | kHideFlagDontUnloadUnusedAsset);
    m_DefaultSkin = skin->GetInstanceID();
    return skin;
}

void FakeGUIModule::SetCurrentEvent(GUIState&, InputEvent& event)
{
    event.type = m_EventType;
    // Keeps the caller's event by address, not a copy, so the event must outlive its use as the
    // current one.
    currentEvent = &event;
}

void FakeGUIModule::RunFrame()
{
    RunEvent(kLayoutEvent);
    RunEvent(kRepaintEvent);
}

void FakeGUIModule::RunEvent(int32_t type)
{
    // By identifier: an OnGUI may destroy any behaviour, its own node with it.
    std::vector<InstanceID> listed;
    for (BehaviourListNode* node = m_Behaviours.GetFirst(); node != nullptr && node != m_Behaviours.GetEnd(); node = node->GetNext())
    {
        // Nodes without an owner have no identifier to list. A behaviour that enters the list
        // during the pass waits for the next event.
        if (node->GetOwner() != nullptr)
            listed.push_back(node->GetOwner()->GetInstanceID());
    }
    // Set before the first DoGUI, because SetCurrentEvent reads it while the passes run.
    m_EventType = type;
    for (InstanceID id : listed)
    {
        Object* object = Object::IDToPointer(id);
        // An earlier OnGUI in this loop may have destroyed the object. The class check is what
        // makes the cast below valid.
        if (object == nullptr || !object->IsDerivedFrom(MonoBehaviour::GetClassRecordStatic()))
            continue;
        static_cast<MonoBehaviour*>(object)->DoGUI(1, 0, 0);
    }
}

bool FakeGUIModule::DoGUI(int32_t layoutMode, int32_t skinMode, int32_t displayIndex, ScriptGUIState&, ScriptingMethodPtr onGUI,
                          int32_t instanceID)
{
    // The cast is unchecked, so instanceID must name a MonoBehaviour or nothing.
    auto* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(instanceID));
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return false;
    ScriptingInvocation makeCurrent("KorvaEngine.dll", "KorvaEngine", "Event", "Internal_MakeMasterEventCurrent");
    makeCurrent.AddInt(displayIndex);
    ScriptingExceptionPtr thrown = nullptr;
    makeCurrent.Invoke(&thrown);
    // Leaves before the counters change, so a pass whose event could not be made current is not
    // counted.
    if (thrown != nullptr)
        return false;

    ++passes;
    // Raised before BeginGUI and lowered after the exception handling, with no return between, so
    // the depth balances even when a script throws. A DoGUI started from inside an OnGUI runs at
    // depth 2, which deepestNesting keeps.
    ++currentState.guiNestingDepth;
    deepestNesting = std::max(deepestNesting, currentState.guiNestingDepth);
    bool ended = false;
    // The arguments are skin mode, owner, layout mode: layoutMode 1 and skinMode 0 for instance 12
    // call BeginGUI(0, 12, 1).
    if (CallGUIUtility("BeginGUI", {skinMode, instanceID, layoutMode}, thrown))
    {
        ScriptingInvocation call(behaviour->GetInstance(), onGUI);
        call.SetInstanceID(instanceID);
        call.SetLogException(false);
        call.Invoke(&thrown);
        // EndGUI runs only after an OnGUI that returned normally; otherwise thrown keeps the
        // exception for the block below.
        if (thrown == nullptr)
            ended = CallGUIUtility("EndGUI", {layoutMode}, thrown);
    }
    // Also reached when BeginGUI or EndGUI itself threw, not just OnGUI.
    if (!ended && thrown != nullptr)
    {
        ScriptingInvocation fromException("KorvaEngine.dll", "KorvaEngine", "GUIUtility", "EndGUIFromException");
        fromException.AddObject(reinterpret_cast<ScriptingObjectPtr>(thrown));
        ScriptingExceptionPtr again = nullptr;
        const bool exitRequest = fromException.InvokeReturningBool(&again);
        // An exit request is a script's normal way to leave the GUI early, so only other
        // exceptions are logged.
        if (!exitRequest)
            LogScriptingException(thrown, instanceID);
    }
    --currentState.guiNestingDepth;
    // The result is false even after a completed pass; passes tells how many got as far as
    // BeginGUI.
    return false;
}
