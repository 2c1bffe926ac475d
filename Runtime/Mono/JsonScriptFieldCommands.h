#pragma once

// The JSON kinds of the script-field commands (read 9, write 8): which command
// each field gets and the commands that move a field between a managed object
// and the JSON transfers' current node. Numbers and engine value types move in
// one block through the managed array's storage; strings, references and the
// wrapped kinds (curve, gradient, offset, GUI style) through temporaries.

#include "Runtime/Mono/ScriptTransferCommands.h"

class JsonReadTransfer;
class JsonWriteTransfer;

// The read kind's builder of one field, and its choosers. The type-code
// choosers add the bool and char meta flags to the command; the class choosers
// ask them first, then the engine value classes, the wrapped kinds, the GUI
// module's style, enums (not 64-bit) and engine-object references.
void BuildJsonReadFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out);
void BuildJsonReadArrayCommand(ScriptFieldInfo& info, ScriptFieldCommand& command, ScriptFieldCommandList& out);
ScriptFieldRunFunction ChooseJsonReadFieldCommand(const ScriptFieldInfo& info, ScriptFieldCommand& command);
ScriptFieldRunFunction ChooseJsonReadArrayElementCommand(const ScriptFieldInfo& info, ScriptFieldCommand& command);
ScriptFieldRunFunction ChooseJsonReadFieldByTypeCode(int32_t typeCode, ScriptFieldCommand& command);
ScriptFieldRunFunction ChooseJsonReadArrayElementByTypeCode(int32_t typeCode, ScriptFieldCommand& command);
// Binds the field's array or list, lets the element run function read into it
// and stores it back unless the count is still -1.
void RunJsonReadArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target);

// The write kind's twins.
void BuildJsonWriteFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out);
void BuildJsonWriteArrayCommand(ScriptFieldInfo& info, ScriptFieldCommand& command, ScriptFieldCommandList& out);
ScriptFieldRunFunction ChooseJsonWriteFieldCommand(const ScriptFieldInfo& info, ScriptFieldCommand& command);
ScriptFieldRunFunction ChooseJsonWriteArrayElementCommand(const ScriptFieldInfo& info, ScriptFieldCommand& command);
ScriptFieldRunFunction ChooseJsonWriteFieldByTypeCode(int32_t typeCode, ScriptFieldCommand& command);
ScriptFieldRunFunction ChooseJsonWriteArrayElementByTypeCode(int32_t typeCode, ScriptFieldCommand& command);
// The field's array or list with its count; a missing one is written empty
// and the field is not changed.
void RunJsonWriteArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target);

// The fields' home of a nested-object command: a class field's object (a new
// one is made and stored when it is null), a struct field in place. A target
// without data gives one without data.
ScriptFieldTarget ResolveJsonNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target);
