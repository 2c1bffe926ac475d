#pragma once

// The engine values' parts of the type-tree, converting-read, swapped-read and
// remap command families of script fields that other code reaches too.

#include <string>

#include "Runtime/Services/IMGUI.h"

class ConvertingReadTransfer;
class PPtrRemapTransfer;
class StreamReadSwappedTransfer;
class TypeTreeBuildTransfer;

// "PPtr<$Name>" for a reference field of the class named Name (no namespace).
std::string FormatScriptReferenceTypeName(const char* className);

// The children of a "RectOffset" and a "GUIStyle" node.
void TransferRectOffsetBuildTypeTree(TypeTreeBuildTransfer& tree);
void TransferGUIStyleBuildTypeTree(TypeTreeBuildTransfer& tree);

// The members of the open stored "RectOffset" or "GUIStyle" node, each by its
// name; what is not stored keeps its value.
void TransferRectOffsetConvertingRead(RectOffsetRecord& offset, ConvertingReadTransfer& transfer);
void TransferGUIStyleConvertingRead(GUIStyleRecord& style, ConvertingReadTransfer& transfer);
// A "RectOffset" field of the open node by name, any stored type accepted.
void TransferRectOffsetField(const char* name, RectOffsetRecord& offset, ConvertingReadTransfer& transfer);

// The stream form in the other byte order.
void TransferRectOffsetStreamReadSwapped(RectOffsetRecord& offset, StreamReadSwappedTransfer& transfer);
void TransferGUIStyleStreamReadSwapped(GUIStyleRecord& style, StreamReadSwappedTransfer& transfer);

// The background of each state, then the font, through the functor.
void TransferGUIStyleRemapPPtrs(GUIStyleRecord& style, PPtrRemapTransfer& transfer);
