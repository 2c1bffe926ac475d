#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Files/FileTypes.h"

class FileAccessor;

// Helpers shared by the handlers and the file system; not part of the module's interface.
namespace FilesInternal
{
// path + name with exactly one "/" between them; either alone when the other is empty.
FileString JoinPath(const char* path, const char* name);
// name + "." + extension; the name alone when the extension is empty.
FileString AppendExtension(const char* name, const char* extension);
// The path up to its last component ('a/b/c/' gives 'a/b', '/abc' gives '/', 'abc' gives '').
FileString DeleteLastComponent(const char* path);

// Copies a path into a 1040-byte buffer. A path of 1040 or more characters is
// refused: the buffer is emptied, an error is logged and false is returned.
bool CopyPathInto(char (&buffer)[kFilePathCapacity], const char* path);

// Streams size bytes from one open accessor to the other through a buffer of at
// most 64 KiB (label TempAlloc), then closes the target. False when a read or a
// write fails or comes up short, or the close fails.
bool CopyOpenFile(FileAccessor& source, FileAccessor& target, uint64_t size);
} // namespace FilesInternal
