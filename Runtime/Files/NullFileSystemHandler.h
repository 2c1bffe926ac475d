#pragma once

#include "Runtime/Files/FileSystemHandler.h"

// A handler that serves nothing: every operation gives its failure or neutral answer
// (false, 0, a zero time, the path unchanged, no last component); Close succeeds
// because there is never an open file, and Bind binds the entry to this handler.
// It stands in where a handler is needed and none exists, and test doubles derive
// from it to override only what they serve. Stateless, any thread.
class NullFileSystemHandler : public FileSystemHandler
{
public:
#include "Runtime/Files/FileSystemHandlerOverrides.inl"
};
