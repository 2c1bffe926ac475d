#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
struct AnimatorControllerBehaviourContext;
struct AnimatorStateInfo;

// The lookups of the state messages (slots 22 to 26) and of the sub-state
// machine messages (27, 28) that the Animator's static initialisation enters
// into the script message table.
ScriptingMethodPtr FindStateMessageMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);
ScriptingMethodPtr FindStateMachineMessageMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);
void RegisterStateMachineMessageSlots();

// A state message (1, 2, 4, 8 or 16) to the behaviours of the state named by
// the information's third identifier on the layer; true when a method ran
// without an exception.
bool SendStateMessage(const AnimatorControllerBehaviourContext& context, AnimatorStateInfo& stateInfo, int32_t layer, int32_t message);
