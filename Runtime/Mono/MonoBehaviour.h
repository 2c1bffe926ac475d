#pragma once

#include <cstdint>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

class AudioCustomFilter;
class Coroutine;
class MonoScript;
class MonoScriptCache;
struct MessageData;
struct ScriptGUIState;

// The native object behind every script instance: on a game object a behaviour
// that the frame's managers update and that runs the script's message methods
// (found once per class in its MonoScriptCache); without a game object the
// carrier of a ScriptableObject instance. The managed instance is the object's
// cached scripting object; the behaviour is alive while that instance still
// points back at it, and every call sequence stops as soon as it is not: a
// script may destroy its own object during a call, so after a call only the
// managed instance held on the stack is looked at.
// Main thread only.
class MonoBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kMonoBehaviour;

    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    static const char* GetTypeString() { return "MonoBehaviour"; }
    // The default message handler, the field renames and the transfers.
    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // Binding the script.
    void SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance = nullptr);
    bool IsScriptAllowed(const PPtr<MonoScript>& script) const;
    // The same with the script already found (null for none or not loadable).
    void SetResolvedScript(const PPtr<MonoScript>& script, MonoScript* resolved, ScriptingObjectPtr instance = nullptr);
    bool IsResolvedScriptAllowed(const MonoScript* candidate) const;
    void SetScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void SetScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);
    void RebuildScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);
    void ReleaseScriptInstance();
    void ReportMissingScript();
    // A copy made of another behaviour's kind takes its script, or its class.
    void InitializeScriptInstance(const MonoBehaviour& source);
    // Before a loaded behaviour is read, perhaps on the loading thread: takes
    // the script's identifier without resolving it and, with the script in
    // memory, builds the managed instance the script's fields are read into.
    void PrepareScriptForRead(InstanceID script, MonoScript* loadedScript);
    PPtr<MonoScript> GetScript() const { return m_Script; }
    // The stored reference alone, binding nothing: for tools that write data.
    void SetStoredScript(PPtr<MonoScript> script) { m_Script = script; }

    // Queries.
    ScriptingClassPtr GetClass() const;
    // The cache's kind of script, -1 without a cache.
    int32_t GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_Cache; }
    EngineString GetScriptClassName() const;
    EngineString GetScriptFullClassName() const;
    ScriptingMethodPtr FindMethodByName(const char* name) const;
    ScriptingObjectPtr GetInstance() const { return reinterpret_cast<ScriptingObjectPtr>(GetCachedScriptingObject()); }
    // The managed instance still points back at this object.
    bool IsAlive() const;
    // The method entry of a message slot (or 29 + message index); {null, 0}
    // without a managed instance or an entry.
    ScriptingMethodPtr GetMethod(int32_t slot) const;
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    // Bit d: the behaviour receives display d's GUI events.
    int32_t GetGUITarget() const { return m_GUITarget; }
    // The behaviour's GUI owner state, made on first use.
    ScriptGUIState& GetGUIOwnerState();
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    bool GetDidAwake() const { return m_DidAwake; }
    bool GetDidStart() const { return m_DidStart; }
    bool IsDestroying() const { return m_Destroying; }

    // Object operations.
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void ResetAndNotify() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptBehaviour() const override { return true; }
    uint32_t GetSupportedMessageMask() const override;
    void WillDestroyGameObject() override;
    void Deactivate(DeactivateOperation operation) override;
    bool CanBeEnabled() const override { return true; }

    // The frame's calls.
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // The full call of a message slot: the pending start first, every check
    // asked in place.
    void CallUpdateMethod(int32_t slot);
    void CallOnRenderObject();
    // Offers the behaviour's "OnRenderImage" to its game object's camera.
    void AddImageEffect();
    // Runs the three GUI arguments through the GUI module; false without it.
    bool DoGUI(int32_t layoutMode, int32_t skinMode, int32_t displayIndex);
    // The camera's image-effect callback.
    static void OnRenderImageCallback(MonoBehaviour& behaviour, Object* source, Object* destination);
    // The delayed call AddToManager schedules: the pending start; always true.
    static int32_t RunPendingStart(Object* object, void* userData);
    // "Main", then "Start", once.
    void CallPendingStart();
    void CallAwake();
    // Calls with no arguments when the method takes none; logs an exception with
    // this object's identifier. True when nothing was raised.
    bool CallMethodLogged(ScriptingMethodPtr method);
    // Calls a method found by name with no argument or the one given, converted
    // to its one parameter (between Int32, Single and Double; otherwise the
    // managed SetupCoroutine.InvokeMember converts it or raises). Logs and calls
    // nothing when the parameters cannot be filled. Exceptions are not logged:
    // they come back through the out parameter.
    ScriptingObjectPtr CallMethodByName(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    // CallMethodByName, an exception logged with this object's identifier, then
    // a returned enumerator started as a coroutine. The coroutine when it still
    // runs after its first step.
    Coroutine* CallMethodHandlingCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument = nullptr);
    // The parameterless method of that name in the class or a parent; false
    // when there is none.
    bool CallMethodNoArgsByName(const char* name);
    // Starts a coroutine on what the method returned when it returns an
    // enumerator; the coroutine when it still runs after its first step.
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returned);

    // Coroutines. A start runs the first step at once; the script may destroy
    // this object in it, so nothing of it is used afterwards.
    // The managed Coroutine object, or null when the game object is inactive,
    // the enumerator cannot be stepped or the coroutine ended in its first step.
    ScriptingObjectPtr StartCoroutineManaged(ScriptingObjectPtr enumerator);
    // Calls the instance method of that name with the argument; the managed
    // Coroutine object when it returned an enumerator that still runs.
    ScriptingObjectPtr StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    // False when the enumerator cannot be stepped or its first step raised; the
    // record is left only when the coroutine still runs.
    bool TryCreateAndRunCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method, Coroutine** coroutine);
    // Stopping cancels the pending continuations (their clean-up releases) and
    // unlinks the record. By name: the continuations of every coroutine of the
    // method, and the first listed one.
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutine(Coroutine* coroutine);
    void StopAllCoroutines();
    // The most recently started running coroutine; the list is circular.
    Coroutine* GetFirstCoroutine() const { return m_Coroutines; }
    // Answers the unused-asset collector before it destroys a behaviour without
    // game object: whether the behaviour lives on.
    bool CallOnDisableForUnload();

    // The audio kit's DSP unit of the "OnAudioFilterRead" filter.
    void* GetOrCreateAudioFilterDSP();
    void* GetAudioFilterDSPIfCreated() const;
    void SetAudioFilterBypass(bool bypass);

    // The class's default message handler and its check.
    static void SendMessageWithArgument(Object* receiver, int32_t messageIndex, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int32_t messageIndex);

    // Stored form: Behaviour's fields, "m_Script", "m_Name", then the script's
    // fields. A read binds the script it read before the script's fields arrive.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void AddToManagers();
    template <int32_t Slot> void CallUpdateSlot(const BehaviourListNode& node);
    void UnlinkManagerNodes();
    void EnsureScriptCache(ScriptingClassPtr klass, MonoScript* script);
    // Forgets the method table and gives the cache reference back.
    void ReleaseScriptCache();
    bool IsStateMachineBehaviour() const;
    // The class name a converting read records before the script's fields.
    const char* GetStableScriptClassName() const;

    // First, right after the object's header (its table pointer, identifier,
    // managed instance and game object): the update walk writes the node and
    // reads the cache and the flags of every behaviour, so all of it stays
    // within as few cache lines as can be.
    BehaviourListNode m_UpdateNode{this};
    MonoScriptCache* m_Cache = nullptr;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_Destroying = false;
    int32_t m_GUITarget = 1;
    const ScriptingMethodPtr* m_Methods = nullptr;
    PPtr<MonoScript> m_Script;
    EngineString m_Name;
    // Linked and unlinked by the records.
    friend class Coroutine;
    Coroutine* m_Coroutines = nullptr;
    BehaviourListNode m_FixedUpdateNode{this};
    BehaviourListNode m_LateUpdateNode{this};
    BehaviourListNode m_GUINode{this};
    BehaviourListNode m_RenderObjectNode{this};
    ScriptGUIState* m_GUIState = nullptr;
    AudioCustomFilter* m_AudioFilter = nullptr;
};

// Binds a behaviour to a class when only the class is known (components added
// by type, scriptable objects made from a type), through the class's script
// when the scripting manager has one.
void CreateScriptableObjectInstance(MonoBehaviour& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr instance);

// The execution order of a script behaviour's class (0 without a cache) and,
// for any other object, 0.
int32_t GetBehaviourExecutionOrder(const Object& object);
