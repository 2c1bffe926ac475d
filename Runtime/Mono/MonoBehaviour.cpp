/*
 * Binds a native behaviour to its managed script instance and runs the script's messages through
 * it. Binding takes a retained script cache, which supplies the class, the kind and the method
 * slots, then connects or constructs the instance. Entering the managers links list nodes for the
 * implemented messages and calls Awake and OnEnable; Start waits for the first update, render, GUI
 * or delayed call. Since script code may destroy the object or change its script, callers keep the
 * instance on the stack and test its binding before touching members again. Transfer binds the
 * script before it moves the managed fields.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include <climits>
#include <cmath>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/Physics2D.h"
#include "Runtime/Services/Scripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace
{
// The delayed-call modes of the pending start: the first of the startup, fixed
// and dynamic steps that comes, due at once.
constexpr int32_t kPendingStartMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
// Negative, so the call is already due when it is queued and waits for no time to pass, only for
// the next matching step.
constexpr float kPendingStartDelay = -10.0f;

// After a script call only the managed instance on the stack may be looked at:
// a script that destroyed its own object leaves it unbound and the native
// object freed.
bool IsMonoBehaviourInstanceBound(ScriptingObjectPtr instance)
{
    return GetCachedPtrFromScriptingWrapper(instance) != nullptr;
}

bool IsMonoBehaviourScriptableKind(int32_t kind)
{
    return kind == kScriptKindScriptableObject || kind == kScriptKindOtherValid;
}

// An object without a game object, such as a scriptable object, counts as not active here.
bool IsMonoBehaviourGameObjectActive(const GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// The notification bits a script asks for by implementing the message.
struct MonoBehaviourMessageMaskEntry
{
    const MessageIdentifier* message;
    uint32_t bit;
};
// Several messages may share a bit: a script with any of the three 2D collision messages gets
// 0x100 once. One with OnCollisionStay and OnCollisionEnter gets 0x1 | 0x2 = 0x3.
const MonoBehaviourMessageMaskEntry kMonoBehaviourMessageMask[] = {
    {&kOnCollisionStay, 0x1},     {&kOnCollisionEnter, 0x2}, {&kOnCollisionExit, 0x2},      {&kOnWillRenderObject, 0x10},
    {&kOnAnimatorMove, 0x40},     {&kOnAnimatorIK, 0x80},    {&kOnCollisionEnter2D, 0x100}, {&kOnCollisionExit2D, 0x100},
    {&kOnCollisionStay2D, 0x100}, {&kOnTriggerStay, 0x200},
};

const char* const kOnGUIWithoutModuleText = "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n";
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // The GUI state is made on demand by GetGUIOwnerState, so a behaviour that never drew a GUI
    // has none to free.
    if (m_GUIState != nullptr)
        KORVA_DELETE(m_GUIState, MemLabel::BaseObject);
    // Coroutines still pending are released by their waits, which now find no
    // behaviour.
    Coroutine::DetachAll(*this);
}

namespace
{
// The behaviour's tree with its script's fields, whose offsets lie in the
// managed instance (the second range).
void GenerateMonoBehaviourTypeTree(Object& object, TypeTree& tree, uint32_t transferFlags)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    // Without an instance the second range has size 0; Transfer then describes the script's fields
    // from the class alone.
    const size_t instanceSize = instance != nullptr ? scripting_class_instance_size(scripting_object_get_class(instance)) : 0;
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, transferFlags, &behaviour, sizeof(MonoBehaviour), instance, instanceSize);
    transfer.BeginTransfer("Base", behaviour.GetClassRecord().className, nullptr, 0);
    behaviour.Transfer(transfer);
    transfer.EndTransfer();
}
} // namespace

void MonoBehaviour::InitializeClass()
{
    GetMessageHandler().SetClassDefaultHandlers(GetClassRecordStatic(), &SendMessageWithArgument, &CanHandleMessage);
    RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldRename("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    // Starts from the standard set for the class and replaces only the tree generator, which must
    // know the managed range as well. The replacement has to happen before the set is registered.
    ObjectTransferFunctions transfers = ObjectTransfersOf<MonoBehaviour>::Get();
    transfers.generateTypeTree = &GenerateMonoBehaviourTypeTree;
    RegisterObjectTransferFunctions(kClassID, transfers);
    RegisterMonoBehaviourPropertyBinding();
}

void MonoBehaviour::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
    UnregisterMonoBehaviourPropertyBinding();
}

// ---- Binding the script ------------------------------------------------------

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance)
{
    SetResolvedScript(script, script, instance);
}

void MonoBehaviour::SetResolvedScript(const PPtr<MonoScript>& script, MonoScript* resolved, ScriptingObjectPtr instance)
{
    // Setting the same reference again keeps the instance and its field values. A read relies on
    // this: PrepareScriptForRead has already stored the reference and built the instance, so
    // Transfer arrives here and does not build a second one.
    if (script == m_Script)
    {
        ReportMissingScript();
        return;
    }
    MonoScript* current = nullptr;
    if (IsResolvedScriptAllowed(resolved))
    {
        m_Script = script;
        current = resolved;
    }
    else
    {
        // A refused script leaves the behaviour with no reference. The call below then gets a null
        // class and a null script, so the old instance is released and none of the refused class
        // is made.
        if (resolved != nullptr)
            resolved->ReleaseCache();
        m_Script = PPtr<MonoScript>();
    }
    SetScriptInstance(current != nullptr ? current->GetClass() : nullptr, instance, current);
}

bool MonoBehaviour::IsScriptAllowed(const PPtr<MonoScript>& script) const
{
    return IsResolvedScriptAllowed(script);
}

// Decides by the script's kind and by whether there is a game object. With one, the two scriptable
// kinds are refused. Without one, a behaviour that has no script yet takes any kind, and one that
// is already scriptable takes any but the MonoBehaviour kind. A script whose class is not valid
// can still pass; RebuildScriptInstance deals with it.
bool MonoBehaviour::IsResolvedScriptAllowed(const MonoScript* candidate) const
{
    // Null is allowed because it is how a script is removed.
    if (candidate == nullptr)
        return true;
    const int32_t kind = candidate->GetScriptType();
    if (GetGameObjectPtr() == nullptr)
    {
        // A scriptable object stays one.
        const MonoScript* current = m_Script;
        if (current == nullptr)
            return true;
        if (m_Cache != nullptr && IsMonoBehaviourScriptableKind(m_Cache->scriptType))
            return kind != kScriptKindMonoBehaviour;
    }
    return !IsMonoBehaviourScriptableKind(kind);
}

void MonoBehaviour::SetScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    SetScriptInstance(klass, instance, m_Script);
}

void MonoBehaviour::SetScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script)
{
    // Both are read first: RemoveFromManager changes the manager state, and the ID must still be
    // at hand if the object is freed during that call.
    const bool entered = IsAddedToManager();
    const InstanceID self = GetInstanceID();
    if (entered)
    {
        RemoveFromManager();
        // Its OnDisable may have destroyed the object.
        if (Object::IDToPointer(self) != this)
            return;
    }
    RebuildScriptInstance(klass, instance, script);
    // Goes back into the managers only if it was in them before, so that a swap on a disabled
    // behaviour does not enable it. AddToManager lists the nodes by the new script's methods.
    if (entered)
        AddToManager();
}

void MonoBehaviour::RebuildScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script)
{
    // The order matters: EnsureScriptCache returns at once while a cache is held, so without this
    // release the behaviour would keep the old script's class and methods.
    ReleaseScriptInstance();
    EnsureScriptCache(klass, script);

    // For a kind that is not valid the cache is kept, so GetScriptType can still tell the kind,
    // but m_Methods stays null and GetMethod finds nothing. The warning is given only while the
    // world plays.
    const int32_t kind = m_Cache->scriptType;
    if (!IsValidScriptType(kind))
    {
        if (IsWorldPlaying())
            WarningStringObject(FormatScriptClassError(kind, GetScriptFullClassName().c_str()), GetInstanceID());
        return;
    }
    // A ScriptableObject class cannot live on a game object.
    if (kind != kScriptKindMonoBehaviour && GetGameObjectPtr() != nullptr)
        return;

    // Set before the instance is connected or constructed, because a constructor runs script code
    // and the method table should be in place by then.
    m_Methods = m_Cache->methods.data();
    // An instance handed in was constructed by someone else: it is only connected, and no
    // constructor runs here.
    if (instance != nullptr)
    {
        ConnectScriptingWrapperToObject(instance, *this);
        return;
    }
    ScriptingExceptionPtr exception = nullptr;
    // An exception in the constructor is logged and does not end the binding. Whether an instance
    // came into being is asked separately, from the returned object.
    ScriptingObjectPtr created = CreateScriptingWrapperAndConstruct(m_Cache->scriptClass, *this, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceID());
    if (created == nullptr && IsWorldPlaying())
        WarningStringObject(Format("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()),
                            GetInstanceID());
}

void MonoBehaviour::ReleaseScriptInstance()
{
    // The wrapper is let go before the cache. From then on IsMonoBehaviourInstanceBound is false
    // for the old instance, which is how callers further up the stack learn that they must stop.
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
    ReleaseScriptCache();
}

void MonoBehaviour::ReleaseScriptCache()
{
    m_Methods = nullptr;
    if (m_Cache != nullptr)
    {
        // Both members are cleared before the count is given back, so nothing that runs during the
        // release can reach the cache through this behaviour.
        MonoScriptCache* cache = m_Cache;
        m_Cache = nullptr;
        ReleaseMonoScriptCache(*cache);
    }
}

void MonoBehaviour::EnsureScriptCache(ScriptingClassPtr klass, MonoScript* script)
{
    if (m_Cache != nullptr)
        return;
    // With a script, the class and the execution order come from the script and klass is not used.
    // Without one, the cache is made for klass with this behaviour as its owner argument and order
    // 0.
    if (script != nullptr)
        m_Cache = GetOrCreateMonoScriptCache(script->GetClass(), script, script->GetExecutionOrder());
    else
        m_Cache = GetOrCreateMonoScriptCache(klass, this, 0);
    // This reference is given back in ReleaseScriptCache; the two must stay paired, as the same
    // cache can serve other behaviours.
    RetainMonoScriptCache(*m_Cache);
}

void MonoBehaviour::ReportMissingScript()
{
    // Quiet when a class is bound, and also outside play, where a missing script is not warned
    // about.
    if (m_Cache != nullptr && m_Cache->scriptClass != nullptr)
        return;
    if (!IsWorldPlaying())
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    WarningStringObject(Format("The referenced script on this Behaviour (Game Object '%s') is missing!",
                               gameObject != nullptr ? gameObject->GetName() : "<null>"),
                        GetInstanceID());
}

void MonoBehaviour::InitializeScriptInstance(const MonoBehaviour& source)
{
    // A loaded script asset is preferred, because SetScript also stores the reference. A source
    // that has only a class passes that class on. In both cases the new object gets an instance of
    // its own; field values are not copied here.
    if (source.m_Script.operator MonoScript*() != nullptr)
        SetScript(source.m_Script);
    else
        CreateScriptableObjectInstance(*this, source.GetClass(), nullptr);
}

void MonoBehaviour::PrepareScriptForRead(InstanceID script, MonoScript* loadedScript)
{
    // Bypasses SetScript on purpose: the object is about to be read, so there is no check of the
    // kind and no leaving or entering of managers. When the script is not loaded only the
    // reference is stored and the instance has to come later.
    m_Script = PPtr<MonoScript>(script);
    if (loadedScript != nullptr)
        RebuildScriptInstance(loadedScript->GetClass(), nullptr, loadedScript);
}

// Binds an instance of a class, by way of its script asset if the manager knows one. Only that
// path stores a script reference in the behaviour; a class without an asset is bound directly. A
// null instance asks for a new one, any other is connected as it is.
void CreateScriptableObjectInstance(MonoBehaviour& behaviour, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        behaviour.ReportMissingScript();
        return;
    }
    ScriptingManager* manager = GetScriptingManager();
    if (MonoScript* script = manager != nullptr ? FindMonoScriptByClass(manager->GetScripts(), klass) : nullptr)
    {
        const int32_t kind = script->GetScriptType();
        if (kind != kScriptKindMonoBehaviour && !IsMonoBehaviourScriptableKind(kind))
            ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                               scripting_class_get_name(klass)));
        else if (script->GetClass() != nullptr)
        {
            behaviour.SetScript(PPtr<MonoScript>(script), instance);
            return;
        }
        else
            ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                               scripting_class_get_name(klass)));
    }
    behaviour.SetScriptInstance(klass, instance);
}

// ---- Queries -----------------------------------------------------------------

ScriptingClassPtr MonoBehaviour::GetClass() const
{
    return m_Cache != nullptr ? m_Cache->scriptClass : nullptr;
}

// Gives the not-built kind while no cache is held, so callers need no null check of their own
// before they compare kinds.
int32_t MonoBehaviour::GetScriptType() const
{
    return m_Cache != nullptr ? m_Cache->scriptType : kScriptKindNotBuilt;
}

bool MonoBehaviour::IsStateMachineBehaviour() const
{
    return m_Cache != nullptr && m_Cache->isStateMachineBehaviour;
}

namespace
{
// The class name (with its namespace when full) of the referenced script while
// it is loaded, read under the object lock; false when it is not loaded.
bool ReadLoadedScriptClassName(const PPtr<MonoScript>& script, bool full, EngineString& name)
{
    LockObjectCreation();
    const Object* object = Object::IDToPointer(script.GetInstanceID());
    const bool isScript = object != nullptr && object->IsDerivedFrom(MonoScript::GetClassRecordStatic());
    if (isScript)
    {
        const auto* loaded = static_cast<const MonoScript*>(object);
        // The name is copied into the caller's string while the lock is held, since the script
        // object may go away once it is released.
        name = full ? loaded->GetScriptFullClassName() : loaded->GetScriptClassName();
    }
    UnlockObjectCreation();
    return isScript;
}
} // namespace

EngineString MonoBehaviour::GetScriptClassName() const
{
    // A loaded script asset names the class even when no cache is bound, for example when its
    // class did not resolve. The bound class is the second choice and an empty string the last.
    EngineString name;
    if (ReadLoadedScriptClassName(m_Script, false, name))
        return name;
    if (ScriptingClassPtr klass = GetClass())
        return scripting_class_get_name(klass);
    return EngineString();
}

EngineString MonoBehaviour::GetScriptFullClassName() const
{
    EngineString name;
    if (ReadLoadedScriptClassName(m_Script, true, name))
        return name;
    return GetScriptingClassFullName(GetClass());
}

// Returns a borrowed pointer where GetScriptClassName returns a copy, and does the lookup without
// taking LockObjectCreation. The caller must not free it, nor keep it past the script or class it
// comes from.
const char* MonoBehaviour::GetStableScriptClassName() const
{
    const Object* object = Object::IDToPointer(m_Script.GetInstanceID());
    if (object != nullptr && object->IsDerivedFrom(MonoScript::GetClassRecordStatic()))
        return static_cast<const MonoScript*>(object)->GetScriptClassName().c_str();
    if (ScriptingClassPtr klass = GetClass())
        return scripting_class_get_name(klass);
    return "";
}

ScriptingMethodPtr MonoBehaviour::FindMethodByName(const char* name) const
{
    // Searches the hierarchy on each call, for any name and not just those with a slot. Without an
    // instance there is nothing to call the method on, so none is given.
    if (GetInstance() == nullptr)
        return ScriptingMethodPtr();
    return FindScriptingMethodInHierarchy(GetClass(), name, kScriptingSearchInstanceOnly);
}

bool MonoBehaviour::IsAlive() const
{
    ScriptingObjectPtr instance = GetInstance();
    // Checks both directions: the behaviour knows the instance and the instance points back to
    // this very behaviour.
    return instance != nullptr && GetCachedPtrFromScriptingWrapper(instance) == this;
}

// The one checked way to a slot. The empty method stands for every reason not to call: no cache,
// no usable script, a slot outside the table, no instance, or a message the script does not
// implement. Callers therefore test only the result, and must ask again after script code has run,
// because the table may have been replaced.
ScriptingMethodPtr MonoBehaviour::GetMethod(int32_t slot) const
{
    if (m_Methods == nullptr || m_Cache == nullptr || slot < 0 || static_cast<size_t>(slot) >= m_Cache->methods.size() ||
        GetInstance() == nullptr)
        return ScriptingMethodPtr();
    return m_Methods[slot];
}

const char* MonoBehaviour::GetName() const
{
    // On a game object the base class handles the name; m_Name counts only for objects without
    // one. SetName makes the same choice, so a name that is set is also the one read back.
    if (GetGameObjectPtr() != nullptr)
        return Super::GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    // For an object without a game object, null is stored as an empty name.
    if (GetGameObjectPtr() != nullptr)
        Super::SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

uint32_t MonoBehaviour::GetSupportedMessageMask() const
{
    if (GetInstance() == nullptr)
        return 0;
    uint32_t mask = 0;
    for (const MonoBehaviourMessageMaskEntry& entry : kMonoBehaviourMessageMask)
    {
        // A negative index means that the message has no slot; without this test the sum could
        // point at one of the fixed slots below the registered ones.
        const int32_t index = entry.message->messageIndex;
        if (index >= 0 && GetMethod(kScriptCacheFirstRegisteredMessage + index))
            mask |= entry.bit;
    }
    return mask;
}

bool MonoBehaviour::CanHandleMessage(Object* receiver, int32_t messageIndex)
{
    const MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    // Registered messages lie after the fixed slots in the table, hence the offset. The same sum
    // is used in SendMessageWithArgument, so a message accepted here finds its method there.
    return behaviour.GetInstance() != nullptr && static_cast<bool>(behaviour.GetMethod(kScriptCacheFirstRegisteredMessage + messageIndex));
}

int32_t GetBehaviourExecutionOrder(const Object& object)
{
    // Objects that are not MonoBehaviours, and those without a cache, sort at order 0, among the
    // scripts that have no order of their own.
    if (!object.IsDerivedFrom(MonoBehaviour::GetClassRecordStatic()))
        return 0;
    const MonoScriptCache* cache = static_cast<const MonoBehaviour&>(object).GetScriptCache();
    return cache != nullptr ? cache->executionOrder : 0;
}

// ---- Object operations -------------------------------------------------------

void MonoBehaviour::CleanupBeforeDestroy()
{
    // Unlinked first, so that no manager list still leads to an object that is being taken apart.
    UnlinkManagerNodes();
    if (m_AudioFilter != nullptr)
    {
        GetIAudio().ReleaseFilter(*this, m_AudioFilter);
        m_AudioFilter = nullptr;
    }
    // From here on GetMethod returns nothing, so the base class's cleanup can no longer reach the
    // script through a slot.
    ReleaseScriptCache();
    Super::CleanupBeforeDestroy();
}

void MonoBehaviour::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    // The set of handled messages depends on the script's methods, so the game object has to ask
    // again now that the script is bound.
    if (gameObject != nullptr)
        gameObject->UpdateSupportedMessages();
    // Kept on the stack for the whole method: after each script call below it is the only thing
    // that may be read until its binding has been checked.
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
    {
        Super::AwakeAfterLoad(mode);
        return;
    }

    const bool stateMachine = IsStateMachineBehaviour();
    const bool active = IsMonoBehaviourGameObjectActive(gameObject);
    if ((mode & 0x10) != 0 && active && !stateMachine)
    {
        if (ScriptingMethodPtr applied = GetMethod(kScriptMessageOnDidApplyAnimationProperties))
        {
            CallMethodLogged(applied);
            if (!IsMonoBehaviourInstanceBound(instance))
                return;
        }
    }
    // Entering the managers calls Awake and OnEnable.
    if (!stateMachine && GetEnabled() && active)
    {
        Super::AwakeAfterLoad(mode);
        return;
    }

    const int32_t kind = GetScriptType();
    // Three kinds of object get Awake here because no manager will call it. The first is a
    // disabled behaviour on an active game object: the enabled ones returned above. The second is
    // a scriptable object. The third is an enabled state machine behaviour that is either shared
    // between animators or not persistent, so a plain persistent one is not awakened. All three
    // need m_DidAwake to be false, so a second load does not repeat the call.
    const bool disabledOnActive = !stateMachine && !m_DidAwake && active;
    const bool scriptable = !stateMachine && !m_DidAwake && IsMonoBehaviourScriptableKind(kind);
    const bool machine = stateMachine && !m_DidAwake && GetEnabled() && (m_Cache->hasSharedBetweenAnimators || !IsPersistent());
    if (disabledOnActive || scriptable || machine)
    {
        CallAwake();
        if (!IsMonoBehaviourInstanceBound(instance))
            return;
        // The disabled behaviour gets Awake only; its OnEnable comes from AddToManager once it is
        // enabled. The other two kinds never enter the managers, so theirs is called here.
        if (scriptable || machine)
        {
            CallMethodLogged(GetMethod(kScriptMessageOnEnable));
            if (!IsMonoBehaviourInstanceBound(instance))
                return;
        }
    }
    Super::AwakeAfterLoad(mode);
}

void MonoBehaviour::ResetAndNotify()
{
    // Reset is called only outside play and only if the script has a version without parameters;
    // one that is absent is passed over.
    if (GetInstance() != nullptr && !IsWorldPlaying())
        CallMethodNoArgsByName("Reset");
}

void MonoBehaviour::WillDestroyGameObject()
{
    // The flag catches a script that destroys its game object from within its own OnDisable or
    // OnDestroy: the second call reports an error and runs no message twice.
    if (m_Destroying)
    {
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
        return;
    }
    m_Destroying = true;
    ScriptingObjectPtr instance = GetInstance();
    // OnDestroy is paired with Awake: a behaviour that never awoke gets neither of the messages
    // below.
    if (instance == nullptr || !m_DidAwake)
        return;
    // Only scriptable objects get OnDisable here. A behaviour on a game object gets it from
    // RemoveFromManager, and calling it here too would run it twice.
    if (IsMonoBehaviourScriptableKind(GetScriptType()))
    {
        CallMethodLogged(GetMethod(kScriptMessageOnDisable));
        if (!IsMonoBehaviourInstanceBound(instance))
            return;
        CallMethodLogged(GetMethod(kScriptMessageOnDisableInternal));
    }
    if (IsMonoBehaviourInstanceBound(instance))
        CallMethodLogged(GetMethod(kScriptMessageOnDestroy));
}

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    // Coroutines are stopped before the base class deactivates the object, so none of them can
    // resume on an inactive behaviour.
    StopAllCoroutines();
    Super::Deactivate(operation);
}

// Returns whether the instance is still bound after its OnDisable, so false tells the caller that
// the object must not be touched again. With no loaded script or no instance there is nothing to
// call and the answer is true. Behaviours that enter the managers are not called here, since
// RemoveFromManager does it.
bool MonoBehaviour::CallOnDisableForUnload()
{
    ScriptingObjectPtr instance = GetInstance();
    if (m_Script.operator MonoScript*() == nullptr || instance == nullptr)
        return true;
    if (m_Cache != nullptr)
    {
        const bool stateMachine = m_Cache->isStateMachineBehaviour;
        // The state machine condition matches the one in AwakeAfterLoad apart from the enabled
        // check, so a plain persistent one, which got no OnEnable, gets no OnDisable.
        if ((!stateMachine && IsMonoBehaviourScriptableKind(m_Cache->scriptType)) ||
            (stateMachine && (m_Cache->hasSharedBetweenAnimators || !IsPersistent())))
        {
            CallMethodLogged(GetMethod(kScriptMessageOnDisable));
            if (IsMonoBehaviourInstanceBound(instance))
                CallMethodLogged(GetMethod(kScriptMessageOnDisableInternal));
        }
    }
    return IsMonoBehaviourInstanceBound(instance);
}

// ---- Managers ----------------------------------------------------------------

void MonoBehaviour::AddToManager()
{
    // State machine behaviours stop here: they are never listed and get no Start, and their Awake
    // and OnEnable come from AwakeAfterLoad.
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsStateMachineBehaviour())
        return;
    // Ensures that Start runs even for a script without Update, OnGUI or any other message that
    // would trigger it. If such a message comes first, m_DidStart is already set and the delayed
    // call does nothing; the same holds when the behaviour is enabled again later.
    if (GetMethod(kScriptMessageCoroutineStart) || GetMethod(kScriptMessageCoroutineMain))
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CallDelayed(&RunPendingStart, GetInstanceID(), nullptr, nullptr, kPendingStartMode, kPendingStartDelay, 0.0f);
    }
    // Listed before Awake runs. If Awake disables the behaviour, leaving the managers takes the
    // nodes out again, and the check after CallAwake ends this method.
    AddToManagers();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsMonoBehaviourInstanceBound(instance) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onEnable = GetMethod(kScriptMessageOnEnable))
    {
        // Asked again because Awake may have deactivated the game object without disabling the
        // behaviour itself.
        if (IsMonoBehaviourGameObjectActive(GetGameObjectPtr()))
        {
            CallMethodLogged(onEnable);
            if (!IsMonoBehaviourInstanceBound(instance) || !GetEnabled())
                return;
        }
    }
    // Reached only if the behaviour is still bound and enabled after OnEnable, so a script that
    // disables itself there leaves no image effect behind and no filter running.
    AddImageEffect();
    SetAudioFilterBypass(false);
}

void MonoBehaviour::AddToManagers()
{
    // One order serves all three update lists. A node is linked only when its slot holds a method,
    // so the walks do not visit scripts that lack the message.
    const int32_t order = m_Cache != nullptr ? m_Cache->executionOrder : 0;
    if (BehaviourManagersExist())
    {
        if (GetMethod(kScriptMessageUpdate))
            GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
        if (GetMethod(kScriptMessageFixedUpdate))
            GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
        if (GetMethod(kScriptMessageLateUpdate))
            GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    }
    if (GetMethod(kScriptMessageOnRenderObject))
        GetCameraServices().AddToRenderObjectList(m_RenderObjectNode);
    if (GetMethod(kScriptMessageOnGUI))
    {
        IMGUIServices& gui = GetIMGUIServices();
        if (gui.HasIMGUIModule())
        {
            // The target is set before the node joins the list, so the behaviour is complete when
            // the GUI walk reaches it.
            m_GUITarget = gui.GetGUITarget(GetClass());
            gui.AddToGUIList(m_GUINode);
        }
        else
            PrintConsole("%s", kOnGUIWithoutModuleText);
    }
}

void MonoBehaviour::AddImageEffect()
{
    ScriptingMethodPtr onRenderImage = GetMethod(kScriptMessageOnRenderImage);
    GameObject* gameObject = GetGameObjectPtr();
    if (!onRenderImage || gameObject == nullptr)
        return;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Both properties are attributes on the script's method. If the attribute class itself was not
    // found, the property counts as absent.
    const bool toLDR =
        common.imageEffectTransformsToLDR != nullptr && scripting_method_has_attribute(onRenderImage, common.imageEffectTransformsToLDR);
    const bool opaque = common.imageEffectOpaque != nullptr && scripting_method_has_attribute(onRenderImage, common.imageEffectOpaque);
    GetCameraServices().AddImageEffect(*gameObject, *this, &OnRenderImageCallback, toLDR, opaque);
}

void MonoBehaviour::RemoveFromManager()
{
    // Leaving the lists comes first, so that no walk can call Update or OnGUI on the behaviour
    // while its OnDisable runs.
    UnlinkManagerNodes();
    ScriptingObjectPtr instance = GetInstance();
    // Done before any script call, while the slot and the game object can still be trusted to be
    // those AddImageEffect used. The same callback is passed, since it identifies the effect to
    // remove.
    if (instance != nullptr && GetMethod(kScriptMessageOnRenderImage))
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            GetCameraServices().RemoveImageEffect(*gameObject, *this, &OnRenderImageCallback);
    }
    if (instance == nullptr || IsStateMachineBehaviour())
        return;
    // OnDisable is sent only after an Awake, so a behaviour that left the managers before it awoke
    // gets neither. If OnDisable destroys the object, the method ends without a further look at
    // any member.
    if (IsAlive() && m_DidAwake)
    {
        CallMethodLogged(GetMethod(kScriptMessageOnDisable));
        if (!IsMonoBehaviourInstanceBound(instance))
            return;
        CallMethodLogged(GetMethod(kScriptMessageOnDisableInternal));
    }
    if (!IsMonoBehaviourInstanceBound(instance))
        return;
    // Takes back the call that AddToManager queued, naming the same function, ID and null data. A
    // behaviour disabled before its first step thus does not start; enabling it queues the call
    // anew.
    if (GetMethod(kScriptMessageCoroutineStart) || GetMethod(kScriptMessageCoroutineMain))
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelCallDelayed(GetInstanceID(), &RunPendingStart, nullptr, nullptr);
    }
    SetAudioFilterBypass(true);
}

void MonoBehaviour::UnlinkManagerNodes()
{
    // All five are unlinked without asking which were ever linked, because the script's methods
    // may have changed or gone since then.
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    m_RenderObjectNode.Unlink();
}

// ---- Calls -------------------------------------------------------------------

// The walk's common case in place: started, not a state machine, listed, and
// the slot's method with code, its invoker straight from the cache. Only reads
// until the call, so anything else takes CallUpdateMethod, which asks all
// again and does what it always did. Nothing is read through the managed
// instance or the game object, each a line of its own:
// - No script has run yet in this call, so this object is alive and its
//   cached instance is bound to it: a wrapper's pointer is cleared only when
//   the object releases the wrapper, which clears the cached instance with it.
// - The slot's node is in its list only while the behaviour is entered, and it
//   leaves as soon as its game object stops being active in the hierarchy; a
//   behaviour called while unlisted takes the full path, which asks the game
//   object.
template <int32_t Slot> void MonoBehaviour::CallUpdateSlot(const BehaviourListNode& node)
{
    // Checked at compile time, so the code below needs no test for a negative slot and only
    // compares with the table's size.
    static_assert(Slot >= 0 && Slot < kScriptMessageSlotCount, "a fixed message slot");
    const MonoScriptCache* cache = m_Cache;
    const ScriptingObjectPtr instance = GetInstance();
    if (cache != nullptr && instance != nullptr && m_DidStart && node.IsInList() && !cache->isStateMachineBehaviour &&
        static_cast<size_t>(Slot) < cache->invokers.size()) [[likely]]
    {
        // The invoker is null for a missing method and for one without code. Both fall through to
        // CallUpdateMethod, which tells the two apart.
        if (const ScriptingMethodInvoker invoker = cache->invokers[static_cast<size_t>(Slot)]) [[likely]]
        {
            scripting_method_invoke_resolved(invoker, cache->methods[static_cast<size_t>(Slot)], instance, GetInstanceID());
            return;
        }
    }
    CallUpdateMethod(Slot);
}

void MonoBehaviour::Update()
{
    CallUpdateSlot<kScriptMessageUpdate>(m_UpdateNode);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateSlot<kScriptMessageFixedUpdate>(m_FixedUpdateNode);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateSlot<kScriptMessageLateUpdate>(m_LateUpdateNode);
}

namespace
{
// The full call, apart so that the update walk's frame stays small.
__attribute__((noinline)) void InvokeUpdateMethodFully(ScriptingObjectPtr instance, ScriptingMethodPtr method, int32_t instanceID)
{
    // The exception is taken up here so that one script's failure does not end the walk over the
    // other behaviours.
    ScriptingInvocation call(instance, method);
    call.SetInstanceID(instanceID);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}
} // namespace

// The careful path of the update walk, taken for the first call, when Start is still due, and
// whenever one of CallUpdateSlot's tests fails. It runs the pending Start, checks that the object
// outlived it, and reads cache, method and game object anew before it calls.
__attribute__((noinline)) void MonoBehaviour::CallUpdateMethod(int32_t slot)
{
    const MonoScriptCache* cache = m_Cache;
    if (cache != nullptr && cache->isStateMachineBehaviour)
        return;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (!m_DidStart) [[unlikely]]
        CallPendingStart();
    if (!IsMonoBehaviourInstanceBound(instance))
        return;
    // GetMethod's checks in place, the cache read again (a pending Start ran
    // script code): the walk asks them of every behaviour.
    cache = m_Cache;
    if (m_Methods == nullptr || cache == nullptr || static_cast<size_t>(slot) >= cache->methods.size() || GetInstance() == nullptr)
        return;
    const ScriptingMethodPtr method = m_Methods[slot];
    if (!method || !IsMonoBehaviourGameObjectActive(GetGameObjectPtr()))
        return;
    // The cache resolved the method and checked its code: straight to its
    // invoker. One without code takes the full call, which raises and logs.
    if (ScriptingMethodInvoker invoker = cache->invokers[static_cast<size_t>(slot)]) [[likely]]
        scripting_method_invoke_resolved(invoker, method, instance, GetInstanceID());
    else
        InvokeUpdateMethodFully(instance, method, GetInstanceID());
}

void MonoBehaviour::CallOnRenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    CallPendingStart();
    if (!IsMonoBehaviourInstanceBound(instance))
        return;
    // Looked up only after Start has run, because Start may have changed the script or deactivated
    // the game object.
    ScriptingMethodPtr method = GetMethod(kScriptMessageOnRenderObject);
    if (method && IsMonoBehaviourGameObjectActive(GetGameObjectPtr()))
        CallMethodLogged(method);
}

ScriptGUIState& MonoBehaviour::GetGUIOwnerState()
{
    // Made on first use and then kept until the destructor, so the GUI state lasts from one GUI
    // pass to the next.
    if (m_GUIState == nullptr)
        m_GUIState = KORVA_NEW(ScriptGUIState, MemLabel::BaseObject);
    return *m_GUIState;
}

bool MonoBehaviour::DoGUI(int32_t layoutMode, int32_t skinMode, int32_t displayIndex)
{
    ScriptingObjectPtr instance = GetInstance();
    // The slot is tested twice. This first test keeps a script without OnGUI from being started by
    // a GUI pass; the second, after Start, catches a script that was replaced in the meantime.
    // False means that nothing was drawn.
    if (instance == nullptr || !GetMethod(kScriptMessageOnGUI))
        return false;
    CallPendingStart();
    if (!IsMonoBehaviourInstanceBound(instance))
        return false;
    ScriptingMethodPtr onGUI = GetMethod(kScriptMessageOnGUI);
    IMGUIServices& services = GetIMGUIServices();
    if (!onGUI || !services.HasIMGUIModule())
        return false;
    return services.DoGUI(layoutMode, skinMode, displayIndex, GetGUIOwnerState(), onGUI, GetInstanceID());
}

void MonoBehaviour::OnRenderImageCallback(MonoBehaviour& behaviour, Object* source, Object* destination)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (behaviour.IsStateMachineBehaviour() || instance == nullptr)
        return;
    // An image effect may be rendered before the first update step, so Start is made up for here
    // as in the other entry points.
    behaviour.CallPendingStart();
    if (!IsMonoBehaviourInstanceBound(instance))
        return;
    ScriptingMethodPtr method = behaviour.GetMethod(kScriptMessageOnRenderImage);
    if (!method)
        return;
    ScriptingInvocation call(instance, method);
    call.SetInstanceID(behaviour.GetInstanceID());
    // The arguments go in the order of the script method's parameters, source first. Either is
    // passed as its managed wrapper.
    call.AddObject(ScriptingWrapperFor(source));
    call.AddObject(ScriptingWrapperFor(destination));
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}

int32_t MonoBehaviour::RunPendingStart(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallPendingStart();
    return 1;
}

void MonoBehaviour::CallPendingStart()
{
    if (m_DidStart)
        return;
    // Set before the calls, not after: if Start leads back here, through a GUI or render call for
    // example, the inner call returns at once. It also means that a Start that raises is not tried
    // again.
    m_DidStart = true;
    ScriptingObjectPtr instance = GetInstance();
    if (ScriptingMethodPtr main = GetMethod(kScriptMessageCoroutineMain))
    {
        CallMethodHandlingCoroutine(main);
        if (!IsMonoBehaviourInstanceBound(instance))
            return;
    }
    // Read again: Main may have given the behaviour another script.
    if (ScriptingMethodPtr start = GetMethod(kScriptMessageCoroutineStart))
        CallMethodHandlingCoroutine(start);
}

void MonoBehaviour::CallAwake()
{
    // Set first, so that a behaviour disabled or destroyed from within its Awake already counts as
    // awake and gets OnDisable and OnDestroy.
    m_DidAwake = true;
    ScriptingObjectPtr instance = GetInstance();
    CallMethodLogged(GetMethod(kScriptMessageInternalAwake));
    if (!IsMonoBehaviourInstanceBound(instance))
        return;
    // A script whose Awake raised is switched off. A missing Awake counts as success in
    // CallMethodLogged, and the result of the internal call above is not looked at, so neither of
    // them disables the behaviour.
    if (!CallMethodLogged(GetMethod(kScriptMessageAwake)) && IsMonoBehaviourInstanceBound(instance))
        SetEnabled(false);
}

// Calls a method without arguments and returns false only if it raised. No instance or an empty
// method gives true, which lets callers pass the result of GetMethod straight in.
bool MonoBehaviour::CallMethodLogged(ScriptingMethodPtr method)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !method)
        return true;
    // Everything needed from this object is put into the call beforehand; after it only the local
    // exception is read, since the script may have destroyed the behaviour.
    ScriptingInvocation call(instance, method);
    call.SetInstanceID(GetInstanceID());
    ScriptingExceptionPtr exception = nullptr;
    call.InvokeChecked(&exception);
    return exception == nullptr;
}

namespace
{
// A new boxed value of the parameter's type for an argument of another of the
// types Int32, Single and Double; null for any other pair.
ScriptingObjectPtr ConvertNumericCallArgument(uint8_t to, uint8_t from, ScriptingObjectPtr argument)
{
    const ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return nullptr;
    const void* value = scripting_object_unbox(argument);
    // Double holds each Int32 and each Single exactly, so only the step to the target type can
    // lose anything. For example Int32 16777217 passed to a Single parameter becomes 16777216.
    double number = 0.0;
    if (from == static_cast<uint8_t>(TarvicTypeEnum::I4))
        number = *static_cast<const int32_t*>(value);
    else if (from == static_cast<uint8_t>(TarvicTypeEnum::R4))
        number = *static_cast<const float*>(value);
    else if (from == static_cast<uint8_t>(TarvicTypeEnum::R8))
        number = *static_cast<const double*>(value);
    else
        return nullptr;
    const CoreLibraryClasses& core = manager->GetCoreLibraryClasses();
    if (to == static_cast<uint8_t>(TarvicTypeEnum::I4))
    {
        int32_t converted = korva::SaturateToInt32(number);
        return scripting_value_box(core.int32, &converted);
    }
    if (to == static_cast<uint8_t>(TarvicTypeEnum::R4))
    {
        auto converted = static_cast<float>(number);
        return scripting_value_box(core.single, &converted);
    }
    if (to == static_cast<uint8_t>(TarvicTypeEnum::R8))
        return scripting_value_box(core.doubleClass, &number);
    return nullptr;
}
} // namespace

// Calls a method with at most one argument, fitting the argument to the parameter first. The
// exception is handed back, not logged. A null result without an exception can mean a void method,
// a null return, or a call that was refused with an error message, so callers cannot tell these
// apart.
ScriptingObjectPtr MonoBehaviour::CallMethodByName(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !method)
        return nullptr;
    const InstanceID self = GetInstanceID();
    ScriptingInvocation call(instance, method);
    call.SetInstanceID(self);
    call.SetLogException(false);
    // A method without parameters is called even when an argument was given; the argument is
    // dropped.
    const int32_t parameters = scripting_method_get_param_count(method);
    if (parameters == 0)
        return call.Invoke(exception);

    const char* name = scripting_method_get_name(method);
    // The engine passes one argument at most. A method with two parameters called with one value
    // gives "with 1 parameter but the function requires 2", and one called with none names the
    // count it needs. Neither is invoked.
    if (argument == nullptr || parameters > 1)
    {
        const EngineString reason = argument == nullptr
                                        ? Format("Calling function %s with no parameters but the function requires %d.", name, parameters)
                                        : Format("Calling function %s with 1 parameter but the function requires %d.", name, parameters);
        ErrorStringObject(Format("Failed to call function %s of class %s\n", name, GetScriptClassName().c_str()) + reason, self);
        return nullptr;
    }

    ScriptingTypePtr parameterType = scripting_method_get_param(method, 0);
    const uint8_t parameterCode = scripting_type_get_type(parameterType);
    ScriptingClassPtr parameterClass = scripting_class_from_type(parameterType);
    ScriptingClassPtr argumentClass = scripting_object_get_class(argument);
    const uint8_t argumentCode = scripting_type_get_type(scripting_class_get_type(argumentClass));
    // Held here so that the boxed conversion outlives the call.
    ScriptingObjectPtr converted = nullptr;
    bool added = true;
    // For the primitive types an equal type code passes the value as it is. Otherwise only Int32,
    // Single and Double convert into each other: an Int32 for a Single parameter is boxed anew,
    // while an Int32 for a Boolean one yields null and goes on to the managed call at the end.
    if (parameterCode >= static_cast<uint8_t>(TarvicTypeEnum::Boolean) && parameterCode <= static_cast<uint8_t>(TarvicTypeEnum::R8))
    {
        if (argumentCode != parameterCode)
            converted = ConvertNumericCallArgument(parameterCode, argumentCode, argument);
        if (argumentCode == parameterCode || converted != nullptr)
            call.AddStruct(scripting_object_unbox(converted != nullptr ? converted : argument));
        else
            added = false;
    }
    else if (parameterCode == static_cast<uint8_t>(TarvicTypeEnum::String) && argumentCode == parameterCode)
        call.AddStringObject(reinterpret_cast<ScriptingStringPtr>(argument));
    else if (parameterCode == static_cast<uint8_t>(TarvicTypeEnum::ValueType) && argumentClass == parameterClass)
        call.AddStruct(scripting_object_unbox(argument));
    else if (parameterCode == static_cast<uint8_t>(TarvicTypeEnum::Class) &&
             (argumentClass == parameterClass || scripting_class_is_subclass_of(argumentClass, parameterClass)))
        call.AddObject(argument);
    else if (parameterCode == static_cast<uint8_t>(TarvicTypeEnum::Object))
        call.AddObject(argument);
    else
        added = false;
    if (added)
        return call.Invoke(exception);

    // The managed side converts what it can and raises for the rest.
    ScriptingInvocation member(GetCommonScriptingClasses().setupCoroutineInvokeMember);
    // Passes the instance, the method's name and the original argument, so the binding is done by
    // name and may settle on another overload than the method given.
    member.SetInstanceID(self);
    member.SetLogException(false);
    ScriptingStringPtr memberName = scripting_string_new_wrapper(name);
    member.AddObject(instance);
    member.AddStringObject(memberName);
    member.AddObject(argument);
    return member.Invoke(exception);
}

Coroutine* MonoBehaviour::CallMethodHandlingCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !method)
        return nullptr;
    // Read before the call, so that an exception can still be logged under this ID when the script
    // has destroyed the object.
    const InstanceID self = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = CallMethodByName(method, argument, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, self);
        return nullptr;
    }
    // An enumerator returned by a script that destroyed its own behaviour is dropped, as there is
    // no owner left to run it.
    if (returned == nullptr || !IsMonoBehaviourInstanceBound(instance))
        return nullptr;
    return HandleCoroutineReturnValue(method, returned);
}

Coroutine* MonoBehaviour::HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returned)
{
    if (returned == nullptr)
        return nullptr;
    const ScriptingManager* manager = GetScriptingManager();
    // The method's declared return type decides. Any other method's result is ignored, and null is
    // returned since no coroutine was made.
    if (manager == nullptr || !MethodReturnsIEnumerator(method, manager->GetCoreLibraryClasses()))
        return nullptr;
    Coroutine* coroutine = nullptr;
    // Stays null if no coroutine comes out of the call, so the caller must be ready for null even
    // from a method that returns an enumerator.
    TryCreateAndRunCoroutine(returned, method, &coroutine);
    return coroutine;
}

// Returns whether such a method exists, not whether it ran well: one that raises is logged and
// still gives true.
bool MonoBehaviour::CallMethodNoArgsByName(const char* name)
{
    ScriptingMethodPtr method = FindScriptingMethodInHierarchy(GetClass(), name, kScriptingSearchNoParameters);
    if (!method)
        return false;
    CallMethodLogged(method);
    return true;
}

// ---- Audio filter ------------------------------------------------------------

void* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio& services = GetIAudio();
    if (!services.HasAudioModule())
        return nullptr;
    // The filter is made only when first asked for, and only for a script with OnAudioFilterRead
    // on an active game object. Once made it is returned whatever the state of the object, until
    // CleanupBeforeDestroy releases it.
    if (m_AudioFilter == nullptr && GetMethod(kScriptMessageOnAudioFilterRead) && IsMonoBehaviourGameObjectActive(GetGameObjectPtr()))
        m_AudioFilter = services.CreateFilterDSP(*this);
    return m_AudioFilter != nullptr ? services.GetFilterDSPView(m_AudioFilter) : nullptr;
}

void* MonoBehaviour::GetAudioFilterDSPIfCreated() const
{
    IAudio& services = GetIAudio();
    // Never creates a filter; null means that there is none yet or no audio module.
    return m_AudioFilter != nullptr && services.HasAudioModule() ? services.GetExistingDSPView(m_AudioFilter) : nullptr;
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio& services = GetIAudio();
    // Bypassing silences the script's part without releasing the filter: RemoveFromManager turns
    // it on and AddToManager off, so the filter survives a disable and enable.
    if (m_AudioFilter != nullptr && services.HasAudioModule())
        services.SetDSPBypass(m_AudioFilter, bypass);
}

// ---- Messages ----------------------------------------------------------------

void MonoBehaviour::SendMessageWithArgument(Object* receiver, int32_t messageIndex, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    // State machine behaviours take no part in game object messages, even if the script has a
    // method of that name.
    if (behaviour.IsStateMachineBehaviour() || instance == nullptr)
        return;
    ScriptingMethodPtr method = behaviour.GetMethod(kScriptCacheFirstRegisteredMessage + messageIndex);
    if (!method)
        return;
    const MessageIdentifier message = GetMessageHandler().GetMessageIdentifier(messageIndex);
    // Only messages that carry this option pass over disabled scripts; the others reach them as
    // well.
    if (!behaviour.GetEnabled() && (message.options & MessageIdentifier::kSkipDisabledScripts) != 0)
        return;

    const InstanceID self = behaviour.GetInstanceID();
    ScriptingInvocation call(instance, method);
    call.SetInstanceID(self);
    // A method that takes no parameter is called without the message's argument.
    if (data.parameterClass != nullptr && scripting_method_get_param_count(method) > 0)
    {
        // The data's type picks how the payload is read and added. Collisions are turned into
        // managed objects only here, once it is certain that a method will take them.
        switch (data.parameterClass->classID)
        {
        case PseudoTypes::kInt:
            call.AddInt(data.GetData<int32_t>());
            break;
        case PseudoTypes::kFloat:
            call.AddFloat(data.GetData<float>());
            break;
        case PseudoTypes::kBool:
            call.AddBoolean(data.GetData<bool>());
            break;
        case PseudoTypes::kCollision:
            call.AddObject(GetIPhysics().ConvertCollisionToManaged(data));
            break;
        case PseudoTypes::kCollision2D:
            call.AddObject(GetIPhysics2D().GetManagedCollision2D(data));
            break;
        case PseudoTypes::kMonoObject:
        {
            ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(data.scriptingObject);
            ScriptingClassPtr expected = scripting_class_from_type(scripting_method_get_param(method, 0));
            // A null object is passed on without the check, as it fits any reference parameter.
            // One of the wrong class would break the method's typed access, so the call is refused
            // with an error.
            if (object != nullptr && expected != nullptr && !scripting_class_is_subclass_of(scripting_object_get_class(object), expected))
            {
                ErrorStringObject(Format("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                         scripting_method_get_name(method), scripting_class_get_name(expected),
                                         scripting_class_get_name(scripting_object_get_class(object))),
                                  self);
                return;
            }
            call.AddObject(object);
            break;
        }
        default:
            // Any other class is taken to be an engine object, and its managed wrapper is passed.
            call.AddObject(ScriptingWrapperFor(data.GetData<Object*>()));
            break;
        }
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = call.Invoke(&exception);
    // A message method may be a coroutine too. It is started only if the call did not raise and
    // the behaviour still exists.
    if (returned != nullptr && exception == nullptr && IsMonoBehaviourInstanceBound(instance))
        behaviour.HandleCoroutineReturnValue(method, returned);
}

// ---- Transfers ---------------------------------------------------------------

template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Read into a copy, so that m_Script still holds the old reference when SetResolvedScript
    // compares the two and decides whether a new instance is needed.
    PPtr<MonoScript> script = m_Script;
    if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
    {
        // A stored reference of any script type is read by its fields.
        if (transfer.BeginTransfer("m_Script", SerializeTraits<PPtr<MonoScript>>::GetTypeString(), nullptr, true) != 0)
        {
            SerializeTraits<PPtr<MonoScript>>::Transfer(script, transfer);
            transfer.EndTransfer();
        }
    }
    else
        transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kMetaFlagHidden);

    // The managed instance must exist, of the right class, before its fields
    // arrive. The loading thread finds the script through the loading path.
    if constexpr (TransferFunction::kIsReading)
    {
        Object* found = InstanceIDToObject(script.GetInstanceID(), (transfer.GetFlags() & kTransferLoadingThread) != 0);
        MonoScript* resolved =
            found != nullptr && found->IsDerivedFrom(MonoScript::GetClassRecordStatic()) ? static_cast<MonoScript*>(found) : nullptr;
        // A script read in the same load as this object (a script asset beside
        // its script) is not awake yet, so its class is not looked up yet.
        if (resolved != nullptr && resolved->GetScriptType() == kScriptKindNotBuilt)
            resolved->ResolveScriptClass();
        // Binds the script before any script field is read. If it is refused, the reference is
        // cleared and the behaviour ends up without that script's instance.
        SetResolvedScript(script, resolved);
    }
    else if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Remapping visits every reference. Only one that really changed may rebind the script,
        // since that builds a new instance and loses the field values.
        if (script != m_Script)
            SetScript(script);
    }

    // Fetched only now, because the binding above may have replaced the instance.
    ScriptingObjectPtr instance = GetInstance();
    // A tree describes the script's class even before its instance exists.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuildTransfer>)
    {
        if (instance == nullptr && GetClass() != nullptr)
            TransferScriptObject(transfer, nullptr, GetClass(), m_Cache);
    }
    // With no usable script only the native fields are transferred.
    if (instance == nullptr)
        return;
    // The converting read is told the script's class name, so that what follows is looked up under
    // it and not under the native class's name.
    if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        transfer.SetCurrentTypeName(GetStableScriptClassName());
    TransferScriptObject(transfer, instance, GetClass(), m_Cache);
}
