#pragma once

#include <cstdint>

#include "Runtime/Files/FileTypes.h"

class FileEntry;

// The I/O half of a handler: what an open file needs. Every bool result is success;
// a failure that touches the platform leaves a FileError in the entry. Handlers
// never log messages of their own. The operations and what each promises are listed
// in FileSystemHandlerOperations.inl.
class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    virtual ~FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;

#define KORVA_FILE_IO_OPERATION(Result, Name, Parameters, Arguments, Neutral) virtual Result Name Parameters = 0;
#include "Runtime/Files/FileSystemHandlerOperations.inl"
};

// One kind of storage: the path half of a handler on top of its I/O half.
class FileSystemHandler : public FileAccessorHandler
{
public:
#define KORVA_FILE_HANDLER_OPERATION(Result, Name, Parameters, Arguments, Neutral) virtual Result Name Parameters = 0;
#include "Runtime/Files/FileSystemHandlerOperations.inl"
};
