// Copying and moving files and directory trees between any two entries.
#include "Runtime/Files/FileSystem.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/Internal/FilesInternal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr uint32_t kLogModeErrorPlain = 1;
constexpr uint32_t kLogModeRollbackError = 17;
// A backup is kept out of device backups: bits 1, 2 and 8 under the mask, 1 and 2 set.
constexpr uint32_t kBackupAttributeMask = 11;
constexpr uint32_t kBackupAttributeValue = 3;

bool SameHandlers(const FileEntry& a, const FileEntry& b)
{
    return a.GetHandler() == b.GetHandler() && a.GetIOHandler() == b.GetIOHandler();
}

void LogCleanupFailed(const FileEntry& source, const FileEntry& target)
{
    LogMessage(Format("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.", source.Path(), target.Path()), 0,
               "", __LINE__, kLogModeErrorPlain);
}

void LogRollbackFailed(const FileEntry& source, const FileEntry& target, const char* backupPath)
{
    LogMessage(Format("Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
                      source.Path(), target.Path(), backupPath),
               0, "", __LINE__, kLogModeRollbackError);
}

// Compares paths by their components, so "a//b/./c/" and "a/b/c" are one path.
std::vector<std::string_view> PathComponents(std::string_view path)
{
    std::vector<std::string_view> components;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view component = path.substr(start, end - start);
        if (component == ".." && !components.empty() && components.back() != "..")
            components.pop_back();
        else if (!component.empty() && component != ".")
            components.push_back(component);
        start = end + 1;
    }
    return components;
}

bool SameComponent(std::string_view a, std::string_view b, bool foldCase)
{
    if (!foldCase)
        return a == b;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// True when the path `inner` names `outer` itself or an entry below it.
bool IsSameOrBelow(const char* inner, const char* outer, bool foldCase)
{
    if (inner[0] == '/' ? outer[0] != '/' : outer[0] == '/')
        return false;
    std::vector<std::string_view> in = PathComponents(inner);
    std::vector<std::string_view> out = PathComponents(outer);
    return out.size() <= in.size() && std::equal(out.begin(), out.end(), in.begin(),
                                                 [&](std::string_view a, std::string_view b) { return SameComponent(a, b, foldCase); });
}

// How an entry is compared with others of its handler. A handler that resolves
// real paths (the local file system) gives the resolved path, links followed;
// any other gives the path as written, compared with ASCII letters folded, as
// the memory file system's names ignore case.
struct ComparedPath
{
    FileString path;
    bool resolved = false;
};

ComparedPath ComparedPathOf(const FileEntry& entry)
{
    ComparedPath compared;
    FileEntry asked(entry.Path());
    FileEntry real;
    FileSystemHandler* handler = entry.GetHandler();
    compared.resolved = handler != nullptr && handler->Canonicalize(asked, real);
    compared.path = compared.resolved ? FileString(real.Path()) : FileString(entry.Path());
    return compared;
}

// One path resolved and the other not: on a handler that resolves paths the
// other does not exist, so it neither holds nor is the first.
bool IsSameOrBelow(const ComparedPath& inner, const ComparedPath& outer)
{
    return inner.resolved == outer.resolved && IsSameOrBelow(inner.path.c_str(), outer.path.c_str(), !inner.resolved);
}

// Removes what a failed copy left at the target. A target that never came into
// being needs no cleanup and is no failure.
void DeletePartialTarget(const FileEntry& source, FileEntry& target, bool recursive)
{
    if (target.Exists() && !target.Delete(recursive))
        LogCleanupFailed(source, target);
}
} // namespace

bool FileSystem::CopyFileOrDirectory(FileEntry& source, FileEntry& target, uint32_t flags)
{
    if (source.GetHandler() == nullptr || target.GetHandler() == nullptr)
        return false;
    // A missing source must not cost the target its contents.
    if (!source.Exists())
    {
        source.SetErrorCode(kFileErrorNotFound);
        return false;
    }
    // Writing over the source, or deleting a folder that holds it, would lose the
    // source before it is read; so would replacing an entry inside the source.
    const bool sameHandlers = SameHandlers(source, target);
    const ComparedPath sourcePath = sameHandlers ? ComparedPathOf(source) : ComparedPath();
    const ComparedPath targetPath = sameHandlers ? ComparedPathOf(target) : ComparedPath();
    const bool sourceInTarget = sameHandlers && IsSameOrBelow(sourcePath, targetPath);
    const bool targetInSource = sameHandlers && IsSameOrBelow(targetPath, sourcePath);
    if ((sourceInTarget && ((flags & kFileCopyReplace) || targetInSource)) ||
        (targetInSource && (flags & kFileCopyReplace) && target.Exists()))
    {
        target.SetErrorCode(kFileErrorOther);
        return false;
    }
    if (flags & kFileCopyReplace)
        target.Delete(true);

    if (source.IsDirectory())
    {
        // The whole tree is listed before anything is made: a target inside the
        // source would otherwise be listed as part of it, and the copy would follow
        // its own output down until the paths ran out.
        struct Item
        {
            FileString from;
            FileString to;
            bool directory;
        };
        std::vector<Item, stl_allocator<Item, MemLabel::File>> items;
        items.push_back({FileString(source.Path()), FileString(target.Path()), true});
        for (size_t i = 0; i < items.size(); ++i)
        {
            if (!items[i].directory)
                continue;
            FileEntry folder(items[i].from.c_str());
            FileEntryInfoList contents;
            uint32_t counter = 0;
            if (folder.GetHandler() == nullptr || !folder.GetHandler()->Enumerate(folder, contents, false, &counter, 0))
                return false;
            for (const FileEntryInfo& element : contents)
            {
                FileEntry from(element.m_Path);
                FileString to(items[i].to);
                to += '/';
                to += from.LastPathComponent();
                items.push_back({FileString(element.m_Path), to, from.IsDirectory()});
            }
        }
        // A folder the copy replaces must not hold the source; and when the
        // target lies inside the source, everything already at a place the copy
        // writes is one of the source's own entries, which would be replaced
        // before it is read.
        for (size_t i = 1; i < items.size() && (sourceInTarget || targetInSource); ++i)
        {
            if ((sourceInTarget && items[i].directory && IsSameOrBelow(sourcePath, ComparedPathOf(FileEntry(items[i].to.c_str())))) ||
                (targetInSource && FileEntry(items[i].to.c_str()).Exists()))
            {
                target.SetErrorCode(kFileErrorOther);
                return false;
            }
        }
        // Parents come before their children; each child replaces what its target held.
        for (size_t i = 0; i < items.size(); ++i)
        {
            FileEntry to(items[i].to.c_str());
            if (!items[i].directory)
            {
                FileEntry from(items[i].from.c_str());
                if (!CopyFileOrDirectory(from, to, kFileCopyReplace))
                    return false;
                continue;
            }
            if (i != 0)
                to.Delete(true);
            // An existing directory is a fine target; anything else is not.
            if (!to.CreateAsDirectory() && !to.IsExistingDirectory())
                return false;
        }
        return true;
    }

    if (SameHandlers(source, target))
        return source.GetHandler()->Copy(source, target);

    FileAccessor reader;
    FileAccessor writer;
    if (!reader.Open(source, kFileOpenRead) || !writer.Open(target, kFileOpenWrite))
        return false;
    return FilesInternal::CopyOpenFile(reader, writer, reader.Size());
}

bool FileSystem::MoveFileOrDirectory(FileEntry& source, FileEntry& target, uint32_t flags)
{
    bool backupWanted = (flags & 3) == kFileMoveBackup;
    if (SameHandlers(source, target) && source.GetHandler() != nullptr)
    {
        if (source.GetHandler()->Move(source, target))
            return true;
        uint32_t code = source.GetErrorCode();
        // A rename cannot replace a non-empty directory; with a backup asked for,
        // the existing target is set aside instead of failing the move.
        bool targetInTheWay = backupWanted && target.Exists();
        if (code != kFileErrorNotSupported && code != kFileErrorOtherHandler && !targetInTheWay)
            return false;
    }
    else
        source.SetErrorCode(kFileErrorOtherHandler);

    if (!source.Exists())
    {
        source.SetErrorCode(kFileErrorNotFound);
        return false;
    }

    FileEntry backup;
    bool haveBackup = false;
    if (backupWanted && target.GetHandler() != nullptr && target.Exists())
    {
        backup.Set(FilesInternal::AppendExtension(target.Path(), "bak").c_str());
        if (!SameHandlers(backup, target))
        {
            target.SetErrorCode(kFileErrorOtherHandler);
            return false;
        }
        if (!target.GetHandler()->Move(target, backup))
            return false;
        backup.SetFlags(kBackupAttributeMask, kBackupAttributeValue);
        haveBackup = true;
    }

    if (CopyAndDelete(source, target, flags))
    {
        if (haveBackup && !backup.Delete(true))
        {
            LogMessage(Format("Unable to delete backup after file move operation from '%s' to '%s'.", source.Path(), target.Path()), 0, "",
                       __LINE__, kLogModeErrorPlain);
        }
        return true;
    }

    if (haveBackup)
    {
        bool restored = false;
        if (SameHandlers(backup, target))
            restored = backup.GetHandler()->Move(backup, target);
        else
            backup.SetErrorCode(kFileErrorOtherHandler);
        if (!restored)
            LogRollbackFailed(source, target, backup.Path());
    }
    return false;
}

bool FileSystem::CopyAndDelete(FileEntry& source, FileEntry& target, uint32_t flags)
{
    if (!source.Exists())
    {
        source.SetErrorCode(kFileErrorNotFound);
        return false;
    }
    if (!CopyFileOrDirectory(source, target, flags))
    {
        DeletePartialTarget(source, target, true);
        return false;
    }

    if (source.IsDirectory())
    {
        // The source is renamed aside first so that a half-deleted tree never sits
        // under its own name.
        FileEntry temporary(FilesInternal::AppendExtension(source.Path(), "tmp").c_str());
        FileEntry* doomed = &temporary;
        if (!SameHandlers(temporary, source))
        {
            source.SetErrorCode(kFileErrorOtherHandler);
            doomed = &source;
        }
        else if (!source.GetHandler()->Move(source, temporary))
        {
            uint32_t code = source.GetErrorCode();
            if (code != kFileErrorOtherHandler && code != kFileErrorNotSupported)
            {
                DeletePartialTarget(source, target, true);
                return false;
            }
            doomed = &source;
        }

        if (doomed->Delete(true))
            return true;

        source.SetErrorCode(doomed->GetErrorCode());
        if (!CopyFileOrDirectory(target, source, 0))
        {
            LogRollbackFailed(source, target, target.Path());
            return false;
        }
        // The source is whole again, so the copy goes: a failed move leaves the
        // target as it found it, and a backup can be put back in its place.
        DeletePartialTarget(source, target, true);
        if (doomed == &temporary && temporary.Exists())
            temporary.Delete(true);
        return false;
    }

    if (source.GetHandler() != nullptr && source.Delete(false))
        return true;
    DeletePartialTarget(source, target, false);
    return false;
}
