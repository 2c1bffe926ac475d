#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class BehaviourListNode;
class ConvertingReadTransfer;
class GameObject;
class MonoBehaviour;
class MonoScriptCache;
class Object;
class PPtrRemapTransfer;
class StreamReadSwappedTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTreeBuildTransfer;
struct MessageData;

// A script behaviour's immediate-mode GUI state. Its layout belongs to the GUI
// module; the behaviour makes it on first use and frees it.
struct ScriptGUIState
{
    dynamic_array<void*> entries{MemLabel::DynamicArray};
};

// What a script behaviour asks of modules that are not built yet: rendering
// (the "OnRenderObject" list and the camera's image effects), the
// immediate-mode GUI, audio filters, the physics modules' managed collision
// objects and the managed-object serialization of the script's fields. The
// scripting bindings install one that passes each question to the module's
// service page (Runtime/ScriptingBindings/Services), so a module implements its
// page only. The defaults answer as if each module were absent, so that scripts
// run headless. Installed on the main thread before behaviours use it.
class MonoBehaviourServices
{
public:
    // Called by a camera with the source and destination render textures.
    using ImageEffectCallback = void (*)(MonoBehaviour& behaviour, Object* source, Object* destination);

    virtual ~MonoBehaviourServices() = default;

    // Puts the node at the front of the render manager's "OnRenderObject" list.
    virtual void AddToRenderObjectList(BehaviourListNode&) {}
    // Registers the callback as an image effect of the game object's camera;
    // false when the game object has no camera.
    virtual bool AddImageEffect(GameObject&, MonoBehaviour&, ImageEffectCallback, bool /*transformsToLDR*/, bool /*opaque*/)
    {
        return false;
    }
    virtual void RemoveImageEffect(GameObject&, MonoBehaviour&, ImageEffectCallback) {}

    virtual bool HasIMGUIModule() const { return false; }
    // The GUI target of a class's "OnGUI" method; 1 without the attribute.
    virtual int32_t GetGUITarget(ScriptingClassPtr) { return 1; }
    virtual void AddToGUIList(BehaviourListNode&) {}
    // Runs "OnGUI"; the first three arguments come from the GUI module and go
    // back to it unread.
    virtual bool DoGUI(int32_t /*layoutMode*/, int32_t /*skinMode*/, int32_t /*displayIndex*/, ScriptGUIState&, ScriptingMethodPtr,
                       int32_t /*instanceID*/)
    {
        return false;
    }

    virtual bool HasAudioModule() const { return false; }
    // The filter DSP of a behaviour with "OnAudioFilterRead", and the module's view of one.
    virtual void* CreateAudioFilterDSP(MonoBehaviour&) { return nullptr; }
    virtual void* GetAudioFilterView(void*) { return nullptr; }
    // The module's view of a DSP made earlier.
    virtual void* GetExistingAudioFilterView(void*) { return nullptr; }
    virtual void SetAudioFilterBypass(void*, bool) {}
    virtual void ReleaseAudioFilter(MonoBehaviour&, void*) {}

    // The managed Collision and Collision2D objects for a message's native data.
    virtual ScriptingObjectPtr GetManagedCollision(const MessageData&) { return nullptr; }
    virtual ScriptingObjectPtr GetManagedCollision2D(const MessageData&) { return nullptr; }

    // The script's serialized fields, after the behaviour's own.
    virtual void TransferScriptFields(StreamWriteTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*) {}
    virtual void TransferScriptFields(StreamReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*) {}
    virtual void TransferScriptFields(StreamReadSwappedTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*) {}
    virtual void TransferScriptFields(ConvertingReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*) {}
    virtual void TransferScriptFields(TypeTreeBuildTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*) {}
    virtual void TransferScriptFields(PPtrRemapTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*) {}
};

// The installed services or the defaults; null restores the defaults.
MonoBehaviourServices& GetMonoBehaviourServices();
void SetMonoBehaviourServices(MonoBehaviourServices* services);
