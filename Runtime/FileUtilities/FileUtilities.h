#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "Runtime/Strings/EngineString.h"

// Whole files and directories over the virtual file system. Unless a function says
// otherwise it makes the path absolute first and works on a temporary FileEntry.
// No locks of their own: as thread-safe as the handlers they call.

EngineString PathToAbsolute(const char* path);
bool IsAbsolutePath(const char* path);
// False for an empty path.
bool PathExists(const char* path);
bool IsDirectoryCreated(const char* path);
// The path exists and is not a directory.
bool IsFileCreated(const char* path);

// True when the directory exists or was made; false when the path is something
// else. A failed creation is printed to the console.
bool CreateDirectory(const char* path);
// Makes every missing directory of the path, outermost first.
bool CreateDirectoryRecursive(const char* path);
// Whether the path is a directory after the call (created without a message).
bool EnsureDirectoryExists(const char* path);
// Whether the path is a file after the call (created empty when missing).
bool EnsureFileExists(const char* path);
// Deletes an existing path; false when there was nothing to delete.
bool DeletePathIfExists(const char* path, bool recursive);
// Deletes a file or a whole directory tree.
bool DeleteFileOrDirectory(const char* path);
uint64_t GetFileLength(const char* path);
bool SetFileAttributes(const char* path, uint32_t bits, uint32_t mask);
// The path is used as given.
bool IsFileLocked(const char* path);

// The whole file as a string. False, and the string cleared, when the file cannot
// be read whole; false with the string untouched when it cannot be opened.
bool ReadStringFromFile(EngineString* out, const char* path);
// Writes the bytes as the whole file (created or truncated). True only when every
// byte was written and the file closed cleanly.
bool WriteBytesToFile(const void* data, uint64_t size, const char* path);
// Reads size bytes at the position of the file at the path as given. True only
// when all of them were read.
bool ReadBytesFromFile(const char* path, void* buffer, uint64_t position, uint64_t size);

// An ordered set of paths; duplicates collapse.
using PathSet = std::set<EngineString, std::less<EngineString>, stl_allocator<EngineString, MemLabel::String>>;

// Forms of the paths GetFolderContents inserts.
enum FolderContentsForm : int32_t
{
    kFolderContentsRelativeToCurrentDirectory = 0,
    kFolderContentsRelativeToPrefix = 1,
    kFolderContentsFullPath = 2,
};

// Inserts the direct children of the folder, filtered by the enumeration filter
// bits, in the given form. Returns whether the folder could be listed.
bool GetFolderContents(const char* path, uint32_t filter, PathSet& contents, int32_t form, const char* prefix = "");
bool GetFolderContentsAtPath(const char* path, PathSet& contents, int32_t form, const char* prefix = "");

void SetCurrentDirectory(const char* path);
void ResetCurrentDirectory();

// base + a new GUID's text, created as a directory. Up to the given number of
// candidates are tried; an empty string when none could be made.
EngineString CreateTemporaryCacheDirectory(const char* base, int attempts);
