#pragma once

// The stream write and read commands of script fields: the byte form of every
// field kind (the write's form is the read's), helpers the other reads share.

#include <vector>

#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Strings/EngineString.h"

// Calls "InternalOnAfterDeserialize" of the GUI module's GUIStyle class (or a
// parent) on the style; null, or no GUI module, does nothing.
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style);

// A managed string array as engine strings (null elements empty), and back as a
// new array of the core library's String.
void ScriptingStringArrayToVector(ScriptingArrayPtr array, std::vector<EngineString>& out);
ScriptingArrayPtr VectorToScriptingStringArray(const std::vector<EngineString>& strings);

// The selectors: the run function of a single field or of an array's contents
// for the descriptor (meta flags set for bool and char), null when no command
// moves it; holdsReferences is set for object references and GUI styles.
template <class TransferFunction> ScriptFieldRunFunction SelectScriptFieldCommand(ScriptFieldInfo& info, bool& holdsReferences);
template <class TransferFunction> ScriptFieldRunFunction SelectArrayElementCommand(ScriptFieldInfo& info, bool& holdsReferences);
