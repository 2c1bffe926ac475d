#pragma once

#include <string>

#include "Runtime/Allocator/STLAllocator.h"

// The engine's string: short strings inline (up to 15 characters), heap storage
// under the memory label String.
using EngineString = std::basic_string<char, std::char_traits<char>, stl_allocator<char, MemLabel::String>>;

// The same layout with its storage under another label (the file system keeps its
// strings under File).
template <MemoryLabel Label> using LabelledEngineString = std::basic_string<char, std::char_traits<char>, stl_allocator<char, Label>>;
