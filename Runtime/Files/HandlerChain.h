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

    // Open asks the members in turn and the first that opens wins; the I/O
    // operations answer false or 0 and Close true. Every member enumerates into the
    // same list (duplicates are not merged); Touch is always false.
#include "Runtime/Files/FileSystemHandlerOverrides.inl"

private:
    // The member that has the entry, asked last-added first; null when none has it.
    FileSystemHandler* FirstMemberWith(FileEntry& entry);

    std::vector<FileSystemHandler*, stl_allocator<FileSystemHandler*, MemLabel::NewDelete>> m_Members;
};
