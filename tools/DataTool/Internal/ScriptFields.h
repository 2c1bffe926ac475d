#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/DataTool/DataTool.h"

class TypeTreeBuildTransfer;

// The (file ID, path ID) of a reference target ("<object>[:<Component>]" or an
// asset path); false when the description has no such target.
using DataReferenceResolver = std::function<bool(const std::string& target, int32_t& fileID, int64_t& pathID)>;

// The script's fields in the stream form script fields are stored in (the
// fields in order, no names; counts before arrays; 1- and 2-byte values and
// strings aligned), encoded from the description alone. False with
// "<file>:<line>: expected ..., found ..." for a field the tool cannot encode.
bool EncodeDataScriptFields(const std::vector<DataScriptField>& fields, const DataReferenceResolver& resolve, const std::string& fileName,
                            std::vector<uint8_t>& out, std::string& error);

// The class name a reference target stands for ("GameObject", the component's
// class, or a script asset's class), for the reference's "PPtr<$Name>" node.
using DataReferenceClassNamer = std::function<std::string(const std::string& target)>;

// Appends the typed lines' nodes to the open node of the tree: the stored
// layout the lines describe, in the nodes a script class's type tree has.
bool EncodeDataScriptFieldTree(const std::vector<DataScriptField>& fields, const DataReferenceClassNamer& referenceClass,
                               const std::string& fileName, TypeTreeBuildTransfer& tree, std::string& error);

// The field types a description may give, for --help.
const char* DataScriptFieldTypesHelp();
