/*
 * Serves file operations from a sorted map of nodes, in which a node without content is a
 * directory. A request turns the entry's path into a key and finds or creates the node under
 * m_Mutex; Open then wraps the node's content in a MemoryFile kept in the entry, and reads, writes
 * and seeks go straight to that object until Close. Copy shares content by reference count, and
 * Open clones shared content before a write. Delete, Move and enumeration rely on the map's order,
 * which puts a directory before its descendants and keeps those together.
 */
#include "Runtime/Files/MemoryFileSystem.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/Internal/FilesInternal.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"

namespace
{
// "/a//" becomes "/a", and "/" becomes the empty string, which is the root's key. The empty test
// must come first, since back() on an empty string is undefined.
void StripTrailingSlashes(FileString& text)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
}

// Changes bytes in place and leaves those outside A to Z alone, so UTF-8 sequences survive and the
// length stays the same. Move depends on that equal length when it cuts a display name at the size
// of a key.
void LowerAscii(FileString& text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

// A name that holds a backslash or a "." or ".." component could climb out of the
// folder it is copied or moved into on the device.
bool IsCreatableName(const char* name)
{
    if (strchr(name, '\\') != nullptr)
        return false;
    // Walks the components between slashes. "/a/../b" gives "", "a" and then "..", which is
    // refused; empty components pass, as a leading "/" produces one, and so does a name like
    // "...".
    const char* component = name;
    for (;;)
    {
        const char* end = strchr(component, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - component) : strlen(component);
        if ((length == 1 && component[0] == '.') || (length == 2 && component[0] == '.' && component[1] == '.'))
            return false;
        if (end == nullptr)
            return true;
        component = end + 1;
    }
}

// The result points into the argument and lives no longer than it. A backslash counts as a
// separator only when there is no "/" at all: "a\b" gives "b", but "a/b\c" gives "b\c". A trailing
// "/" gives an empty name.
const char* LastComponent(const char* path)
{
    const char* separator = strrchr(path, '/');
    if (separator == nullptr)
        separator = strrchr(path, '\\');
    return separator != nullptr ? separator + 1 : path;
}

FileString WithForwardSlashes(const char* path)
{
    FileString result(path);
    for (char& c : result)
    {
        if (c == '\\')
            c = '/';
    }
    return result;
}

// The size test comes first so that the index of the separator is in range. Requiring "/" there
// keeps "/dir-x" out of "/dir", and a directory is not its own descendant. With the empty root key
// this would miss keys that lack a leading "/", so EnumerateLocked does not ask it for the root.
bool IsDescendantKey(const FileString& key, const FileString& directory)
{
    return key.size() > directory.size() && key.compare(0, directory.size(), directory) == 0 && key[directory.size()] == '/';
}

// Leaving m_Content null is what makes the node a directory. The display name is stored only where
// it differs from the key, so readers of it must fall back to the key when it is empty.
MemoryFileNode* NewNode(const FileString& key, const FileString& displayName, bool asDirectory)
{
    MemoryFileNode* node = KORVA_NEW(MemoryFileNode, MemLabel::File);
    if (!asDirectory)
        node->m_Content = new MultiBlocksMemoryFileData(MemLabel::File, kMemoryFileBlockSize);
    if (displayName != key)
        node->m_DisplayName = displayName;
    return node;
}

// Gives up the node's one reference; the content lives on while an open file or another node holds
// it. Clearing the pointer also turns the node into a directory until new content is assigned.
void ReleaseContent(MemoryFileNode& node)
{
    if (node.m_Content != nullptr)
        node.m_Content->Release();
    node.m_Content = nullptr;
}
} // namespace

MemoryFileSystem::MemoryFileSystem(const char* prefix) : m_Prefix(prefix)
{
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
    // The root exists from the start under the empty key and, having no content, is a directory.
    // Delete and Move refuse the empty key, so it stays until the destructor.
    m_Nodes.emplace(FileString(), KORVA_NEW(MemoryFileNode, MemLabel::File));
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& pair : m_Nodes)
    {
        ReleaseContent(*pair.second);
        KORVA_DELETE(pair.second, MemLabel::File);
    }
}

// Finds the prefix anywhere in the path, not just at its start. With the prefix "mem:/" stored as
// "mem:", the path "mem:/Data/" gives "/Data/", from which KeyOf makes "/data". The result points
// into the argument.
const char* MemoryFileSystem::AfterPrefix(const char* path) const
{
    const char* found = m_Prefix.empty() ? nullptr : strstr(path, m_Prefix.c_str());
    return found != nullptr ? found + m_Prefix.size() : path;
}

// Every trailing "/" goes, not only one: the path an enumeration lists for a node
// must name that node again.
FileString MemoryFileSystem::KeyOf(const char* path) const
{
    FileString key(AfterPrefix(path));
    StripTrailingSlashes(key);
    LowerAscii(key);
    return key;
}

// Takes no lock itself: callers must hold m_Mutex for the lookup and for as long as they use the
// node.
MemoryFileNode* MemoryFileSystem::FindNode(const char* path)
{
    auto it = m_Nodes.find(KeyOf(path));
    return it != m_Nodes.end() ? it->second : nullptr;
}

bool MemoryFileSystem::MayCreate(const char* path, FileEntry& entry)
{
    if (IsCreatableName(AfterPrefix(path)))
        return true;
    entry.SetErrorCode(kFileErrorOther);
    return false;
}

// Open, CreateAsFile, CreateAsDirectory, Copy and Move call this with m_Mutex already held, so the
// mutex must allow the same thread to lock it again. Missing parent folders are not created. Since
// an existing node of either kind may come back, a caller that needs a file must check m_Content.
MemoryFileNode* MemoryFileSystem::CreateNode(const char* path, bool asDirectory)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    const char* name = AfterPrefix(path);
    FileString key = KeyOf(path);
    auto it = m_Nodes.find(key);
    if (it != m_Nodes.end())
        return it->second;
    if (!IsCreatableName(name))
        return nullptr;
    FileString displayName(name);
    // Stripped like the key, so the two differ in letter case alone and have equal length:
    // "mem:/Data/" gives the key "/data" and the display name "/Data".
    StripTrailingSlashes(displayName);
    MemoryFileNode* node = NewNode(key, displayName, asDirectory);
    m_Nodes.emplace(std::move(key), node);
    return node;
}

// The iterator is dead afterwards, so a caller that walks the map must step on first. With
// releaseContent false the node's reference outlives it and passes to the caller.
void MemoryFileSystem::EraseNode(NodeMap::iterator it, bool releaseContent)
{
    if (releaseContent)
        ReleaseContent(*it->second);
    KORVA_DELETE(it->second, MemLabel::File);
    m_Nodes.erase(it);
}

bool MemoryFileSystem::Open(FileEntry& entry, uint32_t mode, uint32_t)
{
    // An entry opened twice would otherwise lose its first file.
    if (entry.GetOpenFile() != nullptr)
        Close(entry);

    MemoryFile* file = nullptr;
    {
        // One lock spans the state test, the cloning and the creation of the file, so two threads
        // cannot both become the writer of a node. It ends before the entry is updated.
        OrderedMutex::AutoLock lock(m_Mutex);
        if (mode == kFileOpenRead)
        {
            MemoryFileNode* node = FindNode(entry.Path());
            // Any number of readers may share a node, but a writer keeps them out. A directory is
            // not refused here; the IsOpen test further down decides about it.
            if (node == nullptr || (node->m_Content != nullptr && node->m_State == MemoryFileNode::kOpenedForWriting))
                return false;
            node->m_State = MemoryFileNode::kOpenedForReading;
            file = MemoryFile::Create(MemLabel::File, node->m_Content, kFileOpenRead);
        }
        else if (mode == kFileOpenWrite || mode == kFileOpenReadWrite || mode == kFileOpenAppend)
        {
            // CreateNode refuses the same names but reports only null, so this earlier test is
            // what puts the error code into the entry.
            if (!MayCreate(entry.Path(), entry))
                return false;
            MemoryFileNode* node = CreateNode(entry.Path(), false);
            // CreateNode may have returned an existing directory, which has no content to write.
            if (node == nullptr || node->m_Content == nullptr || node->m_State == MemoryFileNode::kOpenedForWriting)
                return false;
            // Readers that hold the content keep the bytes they opened, as a copy
            // that shares it does: the writer takes its own copy.
            if (node->m_CopyOnWrite || node->m_Content->GetRefCount() > 1)
            {
                MemoryFileData* copy = node->m_Content->Clone();
                // The clone is made before the old reference is dropped, so a failure leaves the
                // node with its content and state unchanged.
                if (copy == nullptr)
                {
                    entry.SetErrorCode(kFileErrorOther);
                    return false;
                }
                // Only this node's flag is cleared. The node it shared with keeps its own flag and
                // clones as well when it is first opened for writing.
                node->m_Content->Release();
                node->m_Content = copy;
                node->m_CopyOnWrite = false;
            }
            node->m_State = MemoryFileNode::kOpenedForWriting;
            file = MemoryFile::Create(MemLabel::File, node->m_Content, mode);
            // Truncation comes after the cloning, so open readers keep their bytes. Read-write
            // mode leaves the length alone, and append starts at the end; if that seek fails,
            // closing the file makes the IsOpen test below report the failure.
            if (mode == kFileOpenWrite)
                file->SetLength(0);
            else if (mode == kFileOpenAppend && !file->Seek(0, kFileSeekEnd))
                file->Close();
        }
        else
            return false;
    }

    if (file->IsOpen())
    {
        entry.SetHandler(this);
        entry.SetIOHandler(this);
        entry.SetOpenFile(file);
        return true;
    }
    MemoryFile::Destroy(file);
    entry.SetErrorCode(kFileErrorOther);
    return false;
}

// Forwards to the entry's open file, or gives the fallback when nothing is open, in which case the
// call's arguments are not evaluated. The cast relies on Open having stored a MemoryFile. m_Mutex
// is not taken, so long reads and writes don't hold up work on the map.
#define KORVA_MEMORY_FILE_CALL(entry, call, fallback)                                                                                      \
    (entry.GetOpenFile() != nullptr ? static_cast<MemoryFile*>(entry.GetOpenFile())->call : (fallback))

bool MemoryFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return KORVA_MEMORY_FILE_CALL(entry, ReadAt(position, size, buffer, bytesRead), false);
}

bool MemoryFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return KORVA_MEMORY_FILE_CALL(entry, Read(size, buffer, bytesRead), false);
}

bool MemoryFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return KORVA_MEMORY_FILE_CALL(entry, WriteAt(position, size, data, bytesWritten), false);
}

bool MemoryFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return KORVA_MEMORY_FILE_CALL(entry, Write(size, data, bytesWritten), false);
}

bool MemoryFileSystem::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    return KORVA_MEMORY_FILE_CALL(entry, Seek(offset, origin), false);
}

uint64_t MemoryFileSystem::Position(FileEntry& entry)
{
    return KORVA_MEMORY_FILE_CALL(entry, Position(), 0);
}

bool MemoryFileSystem::SetLength(FileEntry& entry, uint64_t length)
{
    return KORVA_MEMORY_FILE_CALL(entry, SetLength(length), false);
}

#undef KORVA_MEMORY_FILE_CALL

// Closing an entry that has no open file succeeds and changes nothing.
bool MemoryFileSystem::Close(FileEntry& entry)
{
    MemoryFile* file = static_cast<MemoryFile*>(entry.GetOpenFile());
    if (file == nullptr)
        return true;
    // Must come before the reference count is read below, because the file's own reference has to
    // be gone by then. With two readers the count starts at 3: the first Close leaves 2 and the
    // state stays, the second leaves 1, the node's own, and the node becomes closed.
    MemoryFile::Destroy(file);
    entry.SetOpenFile(nullptr);
    entry.SetErrorCode(kFileErrorNone);

    OrderedMutex::AutoLock lock(m_Mutex);
    // Readers that share the content keep the node's state until the last closes.
    MemoryFileNode* node = FindNode(entry.Path());
    if (node != nullptr && (node->m_Content == nullptr || node->m_Content->GetRefCount() == 1))
        node->m_State = MemoryFileNode::kClosed;
    return true;
}

uint64_t MemoryFileSystem::Size(FileEntry& entry)
{
    // An open file answers for itself, since its content may no longer be the node's after a
    // write, move or deletion. Without one, a directory or a missing path gives 0.
    if (entry.GetOpenFile() != nullptr)
        return static_cast<MemoryFile*>(entry.GetOpenFile())->Size();
    OrderedMutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.Path());
    return node != nullptr && node->m_Content != nullptr ? node->m_Content->Size() : 0;
}

// An empty prefix has to be ruled out explicitly, because strstr finds an empty string in every
// path and this handler would claim them all.
bool MemoryFileSystem::AcceptsPath(const char* path)
{
    return !m_Prefix.empty() && strstr(path, m_Prefix.c_str()) != nullptr;
}

FileString MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return FilesInternal::JoinPath(m_Prefix.c_str(), path);
}

// Unlike AcceptsPath, this wants the prefix at the very start, in the same letter case.
// EnumerateLocked uses it to choose the form of the paths it lists.
bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void MemoryFileSystem::Bind(FileEntry& entry)
{
    entry.SetHandler(this);
    entry.SetIOHandler(this);
}

void MemoryFileSystem::Unbind(FileEntry&)
{
}

const char* MemoryFileSystem::Name()
{
    return "Memory";
}

// The parent text is filled in even when the answer is false; the result only tells whether a node
// exists there.
bool MemoryFileSystem::ParentPath(const char* path, FileString& parent)
{
    parent = FilesInternal::DeleteLastComponent(path);
    OrderedMutex::AutoLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

const char* MemoryFileSystem::LastPathComponent(const char* path)
{
    return LastComponent(path);
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.Path());
    return node != nullptr && node->m_Content == nullptr;
}

bool MemoryFileSystem::IsMarked(FileEntry& entry)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.Path());
    return node != nullptr && (node->m_Attributes & kFileAttributeMarked) != 0;
}

bool MemoryFileSystem::IsSymLink(FileEntry&)
{
    return false;
}

DateTime MemoryFileSystem::LastModified(FileEntry& entry)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.Path());
    return node != nullptr ? node->m_LastModified : DateTime();
}

// Only a writer counts as a lock: a node open for reading, a directory and a missing path all give
// false.
bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.Path());
    return node != nullptr && node->m_Content != nullptr && node->m_State == MemoryFileNode::kOpenedForWriting;
}

bool MemoryFileSystem::ReservedTest(FileEntry&, uint32_t)
{
    return false;
}

bool MemoryFileSystem::SetFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.Path());
    if (node == nullptr)
        return false;
    // Bits in the mask are cleared before the value is added: attributes 6, mask 3 and value 1
    // give (6 & ~3) | 1 = 5. Bits of the value outside the mask are set too.
    node->m_Attributes = value | (node->m_Attributes & ~mask);
    return true;
}

// Fails if the path already names a file or a directory. The lock covers both the test and the
// creation, so another thread cannot slip the same name in between.
bool MemoryFileSystem::CreateAsFile(FileEntry& entry)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    if (FindNode(entry.Path()) != nullptr || !MayCreate(entry.Path(), entry))
        return false;
    return CreateNode(entry.Path(), false) != nullptr;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntry& entry)
{
    const char* path = entry.Path();
    // A single leading "/" is dropped, so "/data" is created under the key "data", while "//data"
    // and "mem:/data" go on unchanged.
    if (path[0] == '/' && path[1] != '/')
        ++path;
    OrderedMutex::AutoLock lock(m_Mutex);
    if (FindNode(path) != nullptr || !MayCreate(path, entry))
        return false;
    return CreateNode(path, true) != nullptr;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    const FileString key = KeyOf(entry.Path());
    auto it = m_Nodes.find(key);
    if (key.empty() || it == m_Nodes.end())
        return false;
    if (it->second->m_Content == nullptr)
    {
        // Keys that merely begin with the directory's key ("/dir-x" beside "/dir")
        // sort among its descendants and are skipped.
        auto child = std::next(it);
        while (child != m_Nodes.end() && child->first.compare(0, key.size(), key) == 0)
        {
            if (!IsDescendantKey(child->first, key))
            {
                ++child;
                continue;
            }
            // A plain delete refuses a directory at its first descendant, before anything has been
            // erased.
            if (!recursive)
                return false;
            // The increment moves child on before the erase invalidates the old iterator.
            EraseNode(child++, true);
        }
    }
    // An open file keeps its content through its own reference.
    EraseNode(it, true);
    return true;
}

bool MemoryFileSystem::DeleteRecursive(FileEntry&)
{
    return false;
}

bool MemoryFileSystem::Canonicalize(FileEntry&, FileEntry&)
{
    return false;
}

bool MemoryFileSystem::Lock(FileEntry&, uint32_t)
{
    return false;
}

// Copies files only, and without touching their bytes: both nodes end up with the same content and
// the copy-on-write flag. Time and attributes are not carried over.
bool MemoryFileSystem::Copy(FileEntry& source, FileEntry& target)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    MemoryFileNode* from = FindNode(source.Path());
    if (from == nullptr || from->m_Content == nullptr || from->m_State == MemoryFileNode::kOpenedForWriting)
        return false;
    MemoryFileNode* existing = FindNode(target.Path());
    // Paths that differ only in letter case reach the same node, and copying a file onto itself
    // counts as done.
    if (existing == from)
        return true;
    // A directory would become a file with its children still below it, and a
    // writer's bytes would go nowhere.
    if (existing != nullptr && (existing->m_Content == nullptr || existing->m_State == MemoryFileNode::kOpenedForWriting))
        return false;
    if (existing == nullptr && !MayCreate(target.Path(), target))
        return false;
    // Created as a directory simply to start without content, as the source's content is attached
    // just below.
    MemoryFileNode* to = existing != nullptr ? existing : CreateNode(target.Path(), true);
    if (to == nullptr)
        return false;
    from->m_Content->AddRef();
    // Readers that still have the target's former content open keep it through their own
    // references.
    ReleaseContent(*to);
    to->m_Content = from->m_Content;
    from->m_CopyOnWrite = true;
    to->m_CopyOnWrite = true;
    return true;
}

// Works in phases under one lock: refuse what cannot move, list a new path for each node, check
// the whole list, take the nodes out of the map, then attach their content at the new paths.
// Nothing in the map changes until the checks have passed.
bool MemoryFileSystem::Move(FileEntry& source, FileEntry& target)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    const FileString sourceKey = KeyOf(source.Path());
    const FileString targetKey = KeyOf(target.Path());
    auto sourceIt = m_Nodes.find(sourceKey);
    MemoryFileNode* existing = FindNode(target.Path());
    if (sourceKey.empty() || (existing != nullptr && existing->m_Content == nullptr) || sourceIt == m_Nodes.end())
        return false;
    MemoryFileNode* moved = sourceIt->second;
    // Source and target with equal keys are one node, so a change of letter case alone is refused.
    if (existing != nullptr && (existing == moved || existing->m_State == MemoryFileNode::kOpenedForWriting))
        return false;
    // A tree moved below itself would overwrite its own nodes.
    if (moved->m_Content == nullptr && IsDescendantKey(targetKey, sourceKey))
    {
        source.SetErrorCode(kFileErrorOther);
        return false;
    }
    if (!MayCreate(target.Path(), target))
    {
        source.SetErrorCode(kFileErrorOther);
        return false;
    }

    // The source and, for a directory, its descendants in key order. Each new path
    // is the target followed by what comes after the source's name in the node's
    // name (display names keep the letter case of the first creation).
    struct Step
    {
        FileString key;
        FileString newPath;
    };
    std::vector<Step, stl_allocator<Step, MemLabel::File>> steps;
    const FileString targetPath = WithForwardSlashes(target.Path());
    auto addStep = [&](const FileString& key, const MemoryFileNode& node)
    {
        const FileString& name = node.m_DisplayName.empty() ? key : node.m_DisplayName;
        // For the source "mem:/Dir" the key "/dir" has 4 characters, so the node "/Dir/Sub/a.txt"
        // leaves "/Sub/a.txt", and the source itself leaves nothing. The min keeps the start
        // within the name, as substr throws beyond it.
        const FileString rest = WithForwardSlashes(name.c_str()).substr(std::min(sourceKey.size(), name.size()));
        steps.push_back(Step{key, FilesInternal::JoinPath(targetPath.c_str(), rest.c_str())});
    };
    addStep(sourceKey, *moved);
    if (moved->m_Content == nullptr)
    {
        for (auto it = std::next(sourceIt); it != m_Nodes.end() && it->first.compare(0, sourceKey.size(), sourceKey) == 0; ++it)
        {
            if (IsDescendantKey(it->first, sourceKey))
                addStep(it->first, *it->second);
        }
    }

    // Every new path is checked before anything moves, so a refused move leaves
    // the tree as it was.
    for (const Step& step : steps)
    {
        // The find cannot miss: the keys were taken from the map under the lock that is still
        // held.
        const MemoryFileNode* node = m_Nodes.find(step.key)->second;
        const MemoryFileNode* destination = FindNode(step.newPath.c_str());
        if ((node->m_Content != nullptr && node->m_State == MemoryFileNode::kOpenedForWriting) ||
            (destination != nullptr && destination->m_State == MemoryFileNode::kOpenedForWriting) ||
            step.newPath.size() > kMaxFilePathLength || !IsCreatableName(AfterPrefix(step.newPath.c_str())))
            return false;
    }

    // The moved nodes leave the map first, so a new path never meets a node of
    // the tree that has not moved yet.
    std::vector<MemoryFileNode*, stl_allocator<MemoryFileNode*, MemLabel::File>> nodes;
    for (const Step& step : steps)
    {
        auto it = m_Nodes.find(step.key);
        // Kept in the order of steps, so that nodes[i] belongs to steps[i] in the loop below.
        nodes.push_back(it->second);
        m_Nodes.erase(it);
    }
    for (size_t i = 0; i < steps.size(); ++i)
    {
        MemoryFileNode* from = nodes[i];
        MemoryFileNode* to = FindNode(steps[i].newPath.c_str());
        if (to != nullptr)
        {
            ReleaseContent(*to);
            to->m_CopyOnWrite = false;
        }
        else
            to = CreateNode(steps[i].newPath.c_str(), true);
        // The reference is handed over without AddRef, which is why the old node is deleted
        // without ReleaseContent. Releasing it there would leave the new node with content it no
        // longer holds.
        to->m_Content = from->m_Content;
        to->m_LastModified = from->m_LastModified;
        to->m_Attributes = from->m_Attributes;
        to->m_CopyOnWrite = from->m_CopyOnWrite;
        KORVA_DELETE(from, MemLabel::File);
    }
    return true;
}

FileReservedValue MemoryFileSystem::ReservedValue(FileEntry&)
{
    return FileReservedValue();
}

bool MemoryFileSystem::IsAccessible(FileEntry&, uint32_t)
{
    return false;
}

bool MemoryFileSystem::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t*, uint32_t filter)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return EnumerateLocked(entry.Path(), list, recursive, filter);
}

bool MemoryFileSystem::EnumerateLocked(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filter)
{
    const bool withPrefix = IsAbsolutePath(path);
    const FileString key = KeyOf(path);
    auto it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;

    // Keys of dropped directories: their contents are not listed either.
    std::vector<FileString, stl_allocator<FileString, MemLabel::File>> dropped;
    bool inside = false;
    // Starts after the directory itself. For "/dir", keys such as "/dir-x" sort before "/dir/a"
    // and are passed over; once a descendant has been seen, the first key that is not one ends the
    // walk.
    for (++it; it != m_Nodes.end(); ++it)
    {
        const FileString& nodeKey = it->first;
        if (!key.empty() && !IsDescendantKey(nodeKey, key))
        {
            if (inside)
                break;
            continue;
        }
        inside = true;
        // The root's children are the keys with one component after their leading
        // "/", as a directory's are those with one after its key and separator.
        size_t start = key.empty() ? (nodeKey[0] == '/' ? 1 : 0) : key.size() + 1;
        // With the key "/dir" the start is 5: "/dir/a" has no "/" from there and is listed, while
        // "/dir/a/b" has one at 6 and is skipped.
        if (!recursive && nodeKey.find('/', start) != FileString::npos)
            continue;
        // A directory sorts before its contents, so a dropped one is already in the list when they
        // come up.
        bool underDropped = false;
        for (const FileString& directory : dropped)
            underDropped = underDropped || IsDescendantKey(nodeKey, directory);
        if (underDropped)
            continue;

        const MemoryFileNode& node = *it->second;
        const FileString& name = node.m_DisplayName.empty() ? nodeKey : node.m_DisplayName;
        FileString elementPath;
        if (withPrefix)
        {
            elementPath = m_Prefix;
            if (name.empty() || name[0] != '/')
                elementPath += '/';
            elementPath += name;
        }
        else
            elementPath = name;

        const bool isDirectory = node.m_Content == nullptr;
        if (filter != 0 && FilterDrops(filter, isDirectory, false, LastComponent(elementPath.c_str())))
        {
            if (isDirectory)
                dropped.push_back(nodeKey);
            continue;
        }
        FileEntryInfo info;
        // A node whose path cannot be copied is left out; the listing goes on and still succeeds.
        if (!FilesInternal::CopyPathInto(info.m_Path, elementPath.c_str()))
            continue;
        info.m_LastModified = node.m_LastModified;
        info.m_IsDirectory = isDirectory;
        info.m_IsSymLink = 0;
        info.m_IsHidden = 0;
        list.push_back(info);
    }
    return true;
}

bool MemoryFileSystem::Touch(FileEntry&)
{
    return false;
}

// The bare prefix names the root, which cannot be deleted, so it exists as long as the file system
// does.
bool MemoryFileSystem::Exists(FileEntry& entry)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    return FindNode(entry.Path()) != nullptr;
}
