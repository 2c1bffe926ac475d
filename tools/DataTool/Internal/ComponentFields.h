#pragma once

#include <cstdint>
#include <vector>

#include "tools/DataTool/DataTool.h"
#include "tools/DataTool/Internal/ScriptFields.h"

class TypeTree;

// The description's field lines of an engine component or clip applied to its
// written stream bytes, each field found by name in the tree: "<type> <name>
// <values>" with the line types of script fields (bool, int, uint, float,
// string, Vector2, Vector3, Rect, Color, Color32) matched against the stored
// type, and "ref <name> <target>" for a reference. False with "<file>:<line>:
// expected ..., found ..." for an unknown field, a type that is not the
// field's, a value that does not fit it or a target that is not there.
bool ApplyDataComponentFields(const DataComponent& component, const TypeTree& tree, std::vector<uint8_t>& bytes,
                              const DataReferenceResolver& resolve, const std::string& fileName, std::string& error);
