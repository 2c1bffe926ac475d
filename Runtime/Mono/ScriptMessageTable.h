#pragma once

// The engine messages every script class may answer by a method of the
// message's name, one slot each; the slot number is also the index of the
// message's method entry in each class's MonoScriptCache. Slots 0 to 21 are
// fixed; the animation module fills 22 to 28 at start. Some messages guard
// their method with a signature check.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class ScriptingManager;

enum ScriptMessageSlotIndex : int32_t
{
    kScriptMessageUpdate = 0,
    kScriptMessageLateUpdate = 1,
    kScriptMessageFixedUpdate = 2,
    kScriptMessageAwake = 3,
    // Called right before Awake.
    kScriptMessageInternalAwake = 4,
    // Start and Main when they do not return IEnumerator.
    kScriptMessageStart = 5,
    kScriptMessageMain = 6,
    kScriptMessageOnRenderObject = 7,
    kScriptMessageOnEnable = 8,
    kScriptMessageOnDisable = 9,
    kScriptMessageOnDisableInternal = 10,
    // Start and Main whether or not they return IEnumerator: the form the engine runs.
    kScriptMessageCoroutineStart = 11,
    kScriptMessageCoroutineMain = 12,
    kScriptMessageOnRenderImage = 13,
    kScriptMessageOnDrawGizmos = 14,
    kScriptMessageOnGUI = 15,
    kScriptMessageOnValidate = 16,
    kScriptMessageOnSerializeNetworkView = 17,
    kScriptMessageOnNetworkInstantiate = 18,
    kScriptMessageOnDestroy = 19,
    kScriptMessageOnAudioFilterRead = 20,
    kScriptMessageOnDidApplyAnimationProperties = 21,
    // Filled at start by the animation module.
    kScriptMessageOnStateEnter = 22,
    kScriptMessageOnStateExit = 23,
    kScriptMessageOnStateUpdate = 24,
    kScriptMessageOnStateMove = 25,
    kScriptMessageOnStateIK = 26,
    kScriptMessageOnStateMachineEnter = 27,
    kScriptMessageOnStateMachineExit = 28,
};

constexpr int32_t kScriptMessageSlotCount = 29;

// Given the method the cache builder found by name in the script class, gives
// it back when it is acceptable and a null method when not (having logged
// why). The context object is the engine object the cache is built for (its
// instance ID goes into log entries); it may be null.
using MessageSignatureCheck = ScriptingMethodPtr (*)(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);

struct ScriptMessageTableEntry
{
    // Null for an empty slot.
    const char* name;
    // Null when the method only must take no parameters.
    MessageSignatureCheck check;
};

struct ScriptMessageTable
{
    ScriptMessageTableEntry slots[kScriptMessageSlotCount];
};

// The one table. Written only at start, before any cache is built.
const ScriptMessageTable& GetScriptMessageTable();

// Stores the check, then the name, into the slot; out-of-range slots are
// ignored. No lock: main thread during start-up.
void SetScriptMessageSlot(int32_t slot, MessageSignatureCheck check, const char* name);

// A message the cache builder warns about when a script implements it.
extern const char* const kOnLevelWasLoadedMessageName;
extern const char* const kOnLevelWasLoadedDeprecationText;

// The method must take exactly count parameters, parameter i of required[i]'s
// class, of a base of it, or System.Object. Logs why not (as an error with the
// context's instance ID and the manager's as identifier) and gives false.
bool CheckMessageMethodSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* required, int32_t count,
                                 Object* context, ScriptingManager* manager);
bool CheckMessageMethodSignature2(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second,
                                  Object* context, ScriptingManager* manager);
bool CheckMessageMethodSignature3(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second,
                                  ScriptingClassPtr third, Object* context, ScriptingManager* manager);
bool CheckMessageMethodSignature4(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr first, ScriptingClassPtr second,
                                  ScriptingClassPtr third, ScriptingClassPtr fourth, Object* context, ScriptingManager* manager);

// The checks of the fixed slots: (RenderTexture, RenderTexture); (BitStream)
// for one parameter, else (BitStream, NetworkMessageInfo); (NetworkMessageInfo);
// (float[], int).
ScriptingMethodPtr CheckOnRenderImageSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);
ScriptingMethodPtr CheckOnSerializeNetworkViewSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);
ScriptingMethodPtr CheckOnNetworkInstantiateSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);
ScriptingMethodPtr CheckOnAudioFilterReadSignature(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);

// The file and mode of the entries the cache builder and the checks log.
constexpr const char* kScriptCacheLogFile = "Runtime/Mono/MonoScriptCache";
constexpr uint32_t kScriptCacheErrorMode = 0x804;
// An error of the cache builder: the context object's instance ID (0 without
// one) and the scripting manager's as identifier (0 without one).
void LogScriptCacheError(const char* message, Object* context, ScriptingManager* manager);
