/*
 * Holds the one table that pairs each engine message slot with a method name and an optional
 * signature check, and implements those checks. A check gets a method already found by name and
 * answers with that method or with a null one. The four checks pick the required parameter classes
 * and all end in CheckMessageMethodSignature, which compares count and types and logs a refusal
 * through LogScriptCacheError. The table is a plain global without a lock, so slots must be
 * written before other threads read it.
 */
#include "Runtime/Mono/ScriptMessageTable.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"

namespace
{
// Slots 22 to 28 stay empty until the animation module fills them.
ScriptMessageTable s_ScriptMessageTable = {{
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"__internalAwake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &CheckOnRenderImageSignature},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnSerializeNetworkView", &CheckOnSerializeNetworkViewSignature},
    {"OnNetworkInstantiate", &CheckOnNetworkInstantiateSignature},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &CheckOnAudioFilterReadSignature},
    {"OnDidApplyAnimationProperties", nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
}};

// The result goes into "%s" formats and string appends, so a null class gives an empty string
// instead of a null pointer.
const char* ScriptMessageClassNameOf(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_class_get_name(klass) : "";
}

// Parameter i is acceptable when its class is System.Object, the required
// class or a base of it.
bool ScriptMessageParameterFits(ScriptingClassPtr parameter, ScriptingClassPtr required, ScriptingClassPtr systemObject)
{
    // Tested first, because without a core library class systemObject is null too.
    if (parameter == nullptr)
        return false;
    if (systemObject != nullptr && parameter == systemObject)
        return true;
    // The argument order matters: the required class must derive from the declared one. A method
    // that declares a base of RenderTexture fits, since it can receive the render texture; one
    // that declares a class derived from RenderTexture does not.
    return required != nullptr && scripting_class_is_subclass_of(required, parameter);
}

// Turns the yes or no of the signature test into the form MessageSignatureCheck promises: the
// method itself, or a null method that makes the caller ignore it.
ScriptingMethodPtr ScriptMessageCheckResult(bool accepted, ScriptingMethodPtr method)
{
    return accepted ? method : ScriptingMethodPtr();
}
} // namespace

// The header's extern declarations give these two constants external linkage; a const pointer at
// namespace scope would otherwise be visible in this file alone.
const char* const kOnLevelWasLoadedMessageName = "OnLevelWasLoaded";
const char* const kOnLevelWasLoadedDeprecationText =
    "This message has been deprecated and will be removed in a later version of Korva.\n"
    "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed";

// Gives a reference to the live table, not a copy, so slots filled later show through a reference
// taken earlier.
const ScriptMessageTable& GetScriptMessageTable()
{
    return s_ScriptMessageTable;
}

// The name pointer is stored without copying the text, so it must stay valid as long as the table
// is read; a string literal does.
void SetScriptMessageSlot(int32_t slot, MessageSignatureCheck check, const char* name)
{
    if (slot < 0 || slot >= kScriptMessageSlotCount)
        return;
    s_ScriptMessageTable.slots[slot].check = check;
    s_ScriptMessageTable.slots[slot].name = name;
}

// Both IDs fall back to 0, so the error is still logged when there is no context object or no
// manager.
void LogScriptCacheError(const char* message, Object* context, ScriptingManager* manager)
{
    const int32_t instanceID = context != nullptr ? context->GetInstanceID() : 0;
    const uint32_t identifier = manager != nullptr ? static_cast<uint32_t>(manager->GetInstanceID()) : 0;
    LogMessage(message, 0, kScriptCacheLogFile, __LINE__, kScriptCacheErrorMode, instanceID, identifier);
}

// Tests the count first, then the types, and logs one error at the first test that fails. The
// class serves the log text alone; it has no part in the decision.
bool CheckMessageMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* required, int32_t count,
                                 Object* context, ScriptingManager* manager)
{
    const char* className = ScriptMessageClassNameOf(klass);
    const char* methodName = scripting_method_get_name(method);
    // Leaving here on a wrong count keeps the loop below in range: every index it uses exists both
    // in the method and in required.
    if (scripting_method_get_param_count(method) != count)
    {
        const EngineString prefix = Format("Script error (%s): %s.\n", className, methodName);
        LogScriptCacheError(
            Format("%sThe function must have exactly %i parameters.\n%s", prefix.c_str(), count, "The function will be ignored.").c_str(),
            context, manager);
        return false;
    }

    // Without a manager there is no System.Object to compare with, so a parameter declared as
    // object is then judged by the base class test alone.
    ScriptingClassPtr systemObject = manager != nullptr ? manager->GetCoreLibraryClasses().object : nullptr;
    bool accepted = true;
    // Stops at the first parameter that does not fit. The error below therefore lists the whole
    // required signature and does not say which parameter failed.
    for (int32_t i = 0; i < count && accepted; ++i)
    {
        ScriptingTypePtr type = scripting_method_get_param(method, static_cast<uint32_t>(i));
        // A parameter without a type becomes a null class, which ScriptMessageParameterFits
        // refuses.
        ScriptingClassPtr parameter = type != nullptr ? scripting_class_from_type(type) : nullptr;
        accepted = ScriptMessageParameterFits(parameter, required[i], systemObject);
    }
    if (accepted)
        return true;

    // Joins the required names in parameter order: two RenderTexture parameters give
    // "RenderTexture and RenderTexture.".
    EngineString list;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i != 0)
            list += " and ";
        list += ScriptMessageClassNameOf(required[i]);
    }
    list += ".";
    EngineString message = Format("Script error(%s): %s.\n", className, methodName);
    message += "The function parameters have to be of type: ";
    message += list;
    message += "\n";
    message += "The function will be ignored.";
    LogScriptCacheError(message.c_str(), context, manager);
    return false;
}

// The fixed-count forms put their classes into a local array in parameter order; the array has to
// live just for the call.
bool CheckMessageMethodSignature2(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second,
                                  Object* context, ScriptingManager* manager)
{
    const ScriptingClassPtr required[] = {first, second};
    return CheckMessageMethodSignature(method, klass, required, 2, context, manager);
}

bool CheckMessageMethodSignature3(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second,
                                  ScriptingClassPtr third, Object* context, ScriptingManager* manager)
{
    const ScriptingClassPtr required[] = {first, second, third};
    return CheckMessageMethodSignature(method, klass, required, 3, context, manager);
}

bool CheckMessageMethodSignature4(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second,
                                  ScriptingClassPtr third, ScriptingClassPtr fourth, Object* context, ScriptingManager* manager)
{
    const ScriptingClassPtr required[] = {first, second, third, fourth};
    return CheckMessageMethodSignature(method, klass, required, 4, context, manager);
}

// Both parameters need the same class, so a method that swaps the two cannot be told apart here.
ScriptingMethodPtr CheckOnRenderImageSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    ScriptingClassPtr renderTexture = GetCommonScriptingClasses().renderTexture;
    return ScriptMessageCheckResult(CheckMessageMethodSignature2(method, klass, renderTexture, renderTexture, context, GetMonoManager()),
                                    method);
}

ScriptingMethodPtr CheckOnSerializeNetworkViewSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    MonoManager* manager = GetMonoManager();
    // Exactly one parameter selects the short form. Other counts, such as 0 or 3, go to the
    // two-parameter test, whose error then names 2 as the expected count.
    if (scripting_method_get_param_count(method) == 1)
        return ScriptMessageCheckResult(CheckMessageMethodSignature(method, klass, &common.bitStream, 1, context, manager), method);
    return ScriptMessageCheckResult(
        CheckMessageMethodSignature2(method, klass, common.bitStream, common.networkMessageInfo, context, manager), method);
}

ScriptingMethodPtr CheckOnNetworkInstantiateSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    // The address of the single class serves as an array of one element, which matches the count
    // of 1.
    return ScriptMessageCheckResult(
        CheckMessageMethodSignature(method, klass, &GetCommonScriptingClasses().networkMessageInfo, 1, context, GetMonoManager()), method);
}

ScriptingMethodPtr CheckOnAudioFilterReadSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    MonoManager* manager = GetMonoManager();
    // Without a manager both required classes are null and no System.Object is known, so no
    // parameter fits and the method is refused.
    const CoreLibraryClasses* core = manager != nullptr ? &manager->GetCoreLibraryClasses() : nullptr;
    return ScriptMessageCheckResult(CheckMessageMethodSignature2(method, klass, core != nullptr ? core->singleArray : nullptr,
                                                                 core != nullptr ? core->int32 : nullptr, context, manager),
                                    method);
}
