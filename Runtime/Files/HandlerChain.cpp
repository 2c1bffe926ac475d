/*
 * Presents several file system handlers as one by forwarding calls to its members in reverse order
 * of registration. Yes-or-no operations stop at the first member that answers true, property
 * queries go only to the first member in which the entry exists, and enumeration asks every member
 * and gathers the results. Nothing is remembered between calls, so a path can be served by a
 * different member once files appear or vanish.
 */
#include "Runtime/Files/HandlerChain.h"

#include <cstring>

#include "Runtime/Files/FileEntry.h"

// Null is dropped here because the loops below call through every member without a check.
void HandlerChain::Add(FileSystemHandler* handler)
{
    if (handler != nullptr)
        m_Members.push_back(handler);
}

// Each member's own Exists decides, so a later member hides an earlier one that has the same path.
// With A added before B and the path in both, the result is B.
FileSystemHandler* HandlerChain::FirstMemberWith(FileEntry& entry)
{
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
    {
        if ((*it)->Exists(entry))
            return *it;
    }
    return nullptr;
}

// True as soon as one member answers true; later members are not asked.
#define KORVA_CHAIN_ANY(call)                                                                                                              \
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)                                                                       \
    {                                                                                                                                      \
        if ((*it)->call)                                                                                                                   \
            return true;                                                                                                                   \
    }                                                                                                                                      \
    return false

// A member that refuses may still have changed the entry: LocalFileSystemPosix sets itself as
// handler and stores an error code on failure too.
bool HandlerChain::Open(FileEntry& entry, uint32_t mode, uint32_t flags)
{
    KORVA_CHAIN_ANY(Open(entry, mode, flags));
}

// The chain never holds an open file: a member's Open binds the entry to itself.
bool HandlerChain::ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*)
{
    return false;
}
bool HandlerChain::Read(FileEntry&, uint64_t, void*, uint64_t*)
{
    return false;
}
bool HandlerChain::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}
bool HandlerChain::Write(FileEntry&, uint64_t, const void*, uint64_t*)
{
    return false;
}
bool HandlerChain::Close(FileEntry&)
{
    // With nothing open there is nothing that could fail; LocalFileSystemPosix::Close answers the
    // same way for an entry without a stream.
    return true;
}
bool HandlerChain::Seek(FileEntry&, int64_t, int32_t)
{
    return false;
}
uint64_t HandlerChain::Position(FileEntry&)
{
    return 0;
}
bool HandlerChain::SetLength(FileEntry&, uint64_t)
{
    return false;
}

uint64_t HandlerChain::Size(FileEntry& entry)
{
    FileSystemHandler* member = FirstMemberWith(entry);
    return member != nullptr ? member->Size(entry) : 0;
}

// Asks one member instead of accepting any true, because false is a real answer here. If the
// last-added member has the path as a file and an older one has it as a folder, the result is
// false.
bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* member = FirstMemberWith(entry);
    return member != nullptr && member->IsDirectory(entry);
}

bool HandlerChain::IsMarked(FileEntry& entry)
{
    FileSystemHandler* member = FirstMemberWith(entry);
    return member != nullptr && member->IsMarked(entry);
}

bool HandlerChain::IsSymLink(FileEntry& entry)
{
    FileSystemHandler* member = FirstMemberWith(entry);
    return member != nullptr && member->IsSymLink(entry);
}

DateTime HandlerChain::LastModified(FileEntry& entry)
{
    FileSystemHandler* member = FirstMemberWith(entry);
    return member != nullptr ? member->LastModified(entry) : DateTime();
}

bool HandlerChain::AcceptsPath(const char* path)
{
    KORVA_CHAIN_ANY(AcceptsPath(path));
}
bool HandlerChain::IsAbsolutePath(const char* path)
{
    KORVA_CHAIN_ANY(IsAbsolutePath(path));
}
bool HandlerChain::ParentPath(const char* path, FileString& parent)
{
    KORVA_CHAIN_ANY(ParentPath(path, parent));
}
bool HandlerChain::IsLocked(FileEntry& entry)
{
    KORVA_CHAIN_ANY(IsLocked(entry));
}
bool HandlerChain::ReservedTest(FileEntry& entry, uint32_t word)
{
    KORVA_CHAIN_ANY(ReservedTest(entry, word));
}
bool HandlerChain::SetFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    KORVA_CHAIN_ANY(SetFlags(entry, mask, value));
}
bool HandlerChain::CreateAsFile(FileEntry& entry)
{
    KORVA_CHAIN_ANY(CreateAsFile(entry));
}
bool HandlerChain::CreateAsDirectory(FileEntry& entry)
{
    KORVA_CHAIN_ANY(CreateAsDirectory(entry));
}
// Only the first member that succeeds deletes. An entry of the same path in an older member
// remains, and the chain then finds that one.
bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    KORVA_CHAIN_ANY(Delete(entry, recursive));
}
bool HandlerChain::Canonicalize(FileEntry& entry, FileEntry& result)
{
    KORVA_CHAIN_ANY(Canonicalize(entry, result));
}
bool HandlerChain::Lock(FileEntry& entry, uint32_t mode)
{
    KORVA_CHAIN_ANY(Lock(entry, mode));
}
// Both entries go to the same member in one call; the chain does not split the work between
// members.
bool HandlerChain::Copy(FileEntry& source, FileEntry& target)
{
    KORVA_CHAIN_ANY(Copy(source, target));
}
bool HandlerChain::Move(FileEntry& source, FileEntry& target)
{
    KORVA_CHAIN_ANY(Move(source, target));
}
bool HandlerChain::IsAccessible(FileEntry& entry, uint32_t access)
{
    KORVA_CHAIN_ANY(IsAccessible(entry, access));
}
bool HandlerChain::Exists(FileEntry& entry)
{
    KORVA_CHAIN_ANY(Exists(entry));
}

#undef KORVA_CHAIN_ANY

// A result equal to the input means that the member had nothing to resolve, so the next one is
// asked. A path that every member leaves as it is comes back as a plain copy.
FileString HandlerChain::ToAbsolutePath(const char* path)
{
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
    {
        FileString result = (*it)->ToAbsolutePath(path);
        if (strcmp(result.c_str(), path) != 0)
            return result;
    }
    return FileString(path);
}

void HandlerChain::Bind(FileEntry& entry)
{
    entry.SetHandler(this);
    entry.SetIOHandler(this);
}

void HandlerChain::Unbind(FileEntry&)
{
}

const char* HandlerChain::Name()
{
    return "Chain";
}

const char* HandlerChain::LastPathComponent(const char* path)
{
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
    {
        if (const char* component = (*it)->LastPathComponent(path))
            return component;
    }
    return nullptr;
}

bool HandlerChain::DeleteRecursive(FileEntry& entry)
{
    return Delete(entry, true);
}

FileReservedValue HandlerChain::ReservedValue(FileEntry& entry)
{
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
    {
        FileReservedValue value = (*it)->ReservedValue(entry);
        if (!value.IsZero())
            return value;
    }
    return FileReservedValue();
}

// There is no early return, so one success outweighs the failures of others. A true result can
// therefore come with a partial list from a member that failed midway.
bool HandlerChain::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t* counter, uint32_t filter)
{
    bool any = false;
    for (auto it = m_Members.rbegin(); it != m_Members.rend(); ++it)
    {
        if ((*it)->Enumerate(entry, list, recursive, counter, filter))
            any = true;
    }
    return any;
}

bool HandlerChain::Touch(FileEntry&)
{
    return false;
}
