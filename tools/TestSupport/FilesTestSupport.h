#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <string>

#include "Runtime/Files/LocalFileSystem.h"
#include "tools/TestSupport/PosixTestFiles.h"

// What a tree holds: relative path -> "D" for a directory, "L:" + link target for a
// symbolic link, "F:" + contents for a file. Links are not followed.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::string& root);

// The process-wide file system for the test's lifetime, with an empty current
// directory at both ends.
class FileSystemScope
{
public:
    FileSystemScope();
    ~FileSystemScope();
};

// A local handler that serves only paths below a prefix, with faults to inject.
class PrefixLocalHandler : public LocalFileSystemiPhone
{
public:
    explicit PrefixLocalHandler(std::string prefix) : m_Prefix(std::move(prefix)) {}

    bool AcceptsPath(const char* path) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Move(FileEntry& source, FileEntry& target) override;
    bool Delete(FileEntry& entry, bool recursive) override;

    // The write that fails, counted from 1; 0 never fails.
    std::atomic<int> m_FailWriteNumber{0};
    std::atomic<int> m_Writes{0};
    // Every rename fails as if it crossed devices.
    std::atomic<bool> m_MovesCrossDevices{false};
    // Paths that begin with this prefix lie on another device than the rest: a
    // rename from one side to the other fails.
    std::string m_OtherDevicePrefix;
    // A file of this name cannot be deleted.
    std::string m_UndeletableName;
    // The next m_FailDeletes deletions of paths that begin with this prefix fail.
    std::string m_UndeletablePrefix;
    std::atomic<int> m_FailDeletes{0};
    std::atomic<int> m_Deletes{0};

private:
    std::string m_Prefix;
};
