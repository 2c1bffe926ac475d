#pragma once

#include <string>

// The platform's well-known application folders and its exclusion of files from
// device backups. On the device these come from the system; here each folder is
// taken, in this order, from a setting made with SetFolderPath, from an environment
// variable ("KORVA_BUNDLE_PATH", "KORVA_LIBRARY_PATH", "KORVA_CACHES_PATH"), or from
// a default that suits a manual run (the executable's folder as the bundle, per-user
// data and cache folders under HOME). Thread-safe.
namespace FileManager
{
enum class Folder
{
    Bundle,
    Library,
    Caches,
};

// The folder's UTF-8 path, found once and kept until the next SetFolderPath. The
// Library and Caches folders are created when they are first found, as the device
// always has them.
std::string GetFolderPath(Folder folder);

// Replaces the folder's path; null or "" returns it to the environment and defaults.
void SetFolderPath(Folder folder, const char* path);

// Sets (exclude true: the one-byte value 1) or removes the extended attribute that
// keeps the path out of device backups. Where the file system has no extended
// attributes the request is only recorded. False when the path does not exist or
// the attribute call fails for another reason.
bool SetExcludedFromBackup(const char* path, bool exclude);

// Whether the path carries the exclusion (the attribute, or the record where the
// file system has no attributes).
bool IsExcludedFromBackup(const char* path);

// The extended attribute's name.
extern const char* const kExcludedFromBackupAttribute;
} // namespace FileManager
