#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "Runtime/Strings/EngineString.h"

// Pure text functions on paths. A path is a byte string with "/" as its only
// separator: nothing here interprets "\" except the two converters, and nothing
// resolves "." or "..". Nothing here touches the file system.

// path + name with one "/" between them; either alone when the other is empty.
// Only one slash on each side is looked at: 'a//' and 'b' give 'a//b'.
EngineString AppendPathName(std::string_view path, std::string_view name);
// name + "." + extension; the name alone when the extension is empty.
EngineString AppendPathNameExtension(std::string_view name, std::string_view extension);
// The text after the last "." of the last component; empty when it has none.
EngineString GetPathNameExtension(std::string_view path);
// The path without its extension; unchanged when the last component has no ".".
EngineString DeletePathNameExtension(std::string_view path);
// The text after the last "/" (the whole path without one, empty after a trailing slash).
EngineString GetLastPathNameComponent(std::string_view path);
// The parent path: 'a/b/c/' gives 'a/b', 'a//b' gives 'a', '/abc' gives '/', 'abc'
// and '/' give ''. Any byte of the separator set counts as a separator.
EngineString DeleteLastPathNameComponent(std::string_view path, std::string_view separators = "/");
// The text after the first "/"; empty when there is none.
EngineString GetPathAfterFirstComponent(std::string_view path);
// The path without a single leading slash; '/' and '//x' stay as they are.
EngineString DeleteLeadingSlash(std::string_view path);

using PathComponentList = std::vector<EngineString, stl_allocator<EngineString, MemLabel::String>>;
// The non-empty pieces of the text between separator bytes.
PathComponentList SplitPathNameComponents(const char* text, size_t length, char separator);

// Turns every "\" into "/" in place; returns a pointer to the terminating NUL.
char* ConvertSeparatorsToSlashes(char* path);
// Turns every "\" into "/" in place.
void ConvertBackslashesToSlashes(EngineString& path);

// With exact set: the text after the pattern when the path begins with it. Without
// it: the text after the pattern's first occurrence anywhere in the path. After a
// match, the "/" bytes that follow are skipped too. Without a match, the path.
// The result points into the path.
const char* SkipPathPrefix(const char* path, const char* pattern, size_t patternLength, bool exact);

// Moves a path from one base folder to another (every "\" taken as "/"): the part
// after the old base is joined to the new base. A path that does not begin with the
// old base is returned as it was given.
EngineString RebasePath(std::string_view path, std::string_view oldBase, std::string_view newBase);

// A scene's asset path as builds name scenes: "Assets/" in front and ".korva"
// behind unless the name already has them (ASCII case ignored in both tests).
EngineString CompleteScenePath(std::string_view name);
