#pragma once

#include <vector>

#include "Runtime/Files/FileSystemHandler.h"

// A handler without storage of its own that serves a path by asking its members,
// the member added last first. A successful Open binds the entry to the member that
// opened it, so I/O never passes through the chain. The chain does not own its
// members; the member list is filled before the chain is used and not changed
// afterwards, so the chain may be used from any thread as far as its members allow.
class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain() = default;
    ~HandlerChain() override = default;

    void Add(FileSystemHandler* handler);

    bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool AcceptsPath(const char* path) override;
    FileString ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FileEntry& entry) override;
    void Unbind(FileEntry& entry) override;
    const char* Name() override;
    bool ParentPath(const char* path, FileString& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsMarked(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    DateTime LastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool ReservedTest(FileEntry& entry, uint32_t word) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool Canonicalize(FileEntry& entry, FileEntry& result) override;
    bool Lock(FileEntry& entry, uint32_t mode) override;
    bool Copy(FileEntry& source, FileEntry& target) override;
    bool Move(FileEntry& source, FileEntry& target) override;
    FileReservedValue ReservedValue(FileEntry& entry) override;
    bool IsAccessible(FileEntry& entry, uint32_t access) override;
    // Every member enumerates into the same list; duplicates are not merged.
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t* counter, uint32_t filter) override;
    // Always false.
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

private:
    // The member that has the entry, asked last-added first; null when none has it.
    FileSystemHandler* FirstMemberWith(FileEntry& entry);

    std::vector<FileSystemHandler*, stl_allocator<FileSystemHandler*, MemLabel::NewDelete>> m_Members;
};
