/*
 * Builds and trims path text, copies paths into fixed buffers, streams one open file into another
 * and decides which items an enumeration leaves out. The functions keep no state between calls.
 */
#include "Runtime/Files/Internal/FilesInternal.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace FilesInternal
{
namespace
{
constexpr uint64_t kTransferBufferSize = 65536;

bool EndsWithCaseInsensitive(const char* text, const char* suffix)
{
    size_t textLength = strlen(text);
    size_t suffixLength = strlen(suffix);
    return textLength >= suffixLength && strcasecmp(text + textLength - suffixLength, suffix) == 0;
}
} // namespace

FileString JoinPath(const char* path, const char* name)
{
    size_t pathLength = strlen(path);
    if (pathLength == 0)
        return FileString(name);
    if (name[0] == '\0')
        return FileString(path);
    FileString result(path, pathLength);
    bool pathSlash = path[pathLength - 1] == '/';
    bool nameSlash = name[0] == '/';
    // Both sides bring a slash, so one is skipped: 'a/' and '/b' give 'a/b'.
    if (pathSlash && nameSlash)
        result += name + 1;
    else
    {
        if (!pathSlash && !nameSlash)
            result += '/';
        result += name;
    }
    return result;
}

FileString AppendExtension(const char* name, const char* extension)
{
    FileString result(name);
    if (extension[0] != '\0')
    {
        result += '.';
        result += extension;
    }
    return result;
}

// Works backwards in three passes: trailing slashes, the last name, then the slashes before it.
// For '/a//b' the index moves from 4 to 3 and then to 1, so the first two characters, '/a',
// remain.
FileString DeleteLastComponent(const char* path)
{
    ptrdiff_t end = static_cast<ptrdiff_t>(strlen(path)) - 1;
    while (end >= 0 && path[end] == '/')
        --end;
    if (end < 0)
        return FileString();
    while (end >= 0 && path[end] != '/')
        --end;
    if (end < 0)
        return FileString();
    while (end >= 0 && path[end] == '/')
        --end;
    // Only slashes stood before the name, so the parent is the root.
    if (end < 0)
        return FileString("/");
    return FileString(path, static_cast<size_t>(end + 1));
}

bool CopyPathInto(char (&buffer)[kFilePathCapacity], const char* path)
{
    // strnlen stops at the buffer's capacity, so an overlong path is not measured to its end.
    size_t length = strnlen(path, kFilePathCapacity);
    if (length > kMaxFilePathLength)
    {
        buffer[0] = '\0';
        ErrorString(Format("File path is longer than %zu characters and is refused: %.200s...", kMaxFilePathLength, path));
        return false;
    }
    memcpy(buffer, path, length + 1);
    return true;
}

bool CopyOpenFile(FileAccessor& source, FileAccessor& target, uint64_t size)
{
    if (size == 0)
        return true;
    uint64_t bufferSize = std::min(size, kTransferBufferSize);
    void* buffer = KORVA_MALLOC(MemLabel::TempAlloc, static_cast<size_t>(bufferSize));
    if (buffer == nullptr)
        return false;

    bool ok = true;
    uint64_t written = 0;
    while (ok && written < size)
    {
        // Never asks for more than the size taken at the start, so a file that
        // grows meanwhile cannot push the count past it.
        uint64_t wanted = std::min(bufferSize, size - written);
        uint64_t read = 0;
        // Zero bytes before size is reached means that the source ended early. This has to count
        // as a failure, or the loop would never advance.
        if (!source.Read(wanted, buffer, &read) || read == 0)
        {
            ok = false;
            break;
        }
        uint64_t wrote = 0;
        if (!target.Write(read, buffer, &wrote) || wrote != read)
            ok = false;
        written += wrote;
    }
    KORVA_FREE(MemLabel::TempAlloc, buffer);
    if (!ok)
        return false;
    // For a local file, closing writes out buffered data, so its result is part of the copy's
    // success.
    return target.Close();
}
} // namespace FilesInternal

// One matching flag is enough to drop the item. Hidden or plain and file or folder make four
// separate cases, so kFileSkipPlainDirectories does not affect a hidden folder.
bool FilterDrops(uint32_t filter, bool isDirectory, bool isHidden, const char* name)
{
    if ((filter & kFileSkipHiddenFiles) && isHidden && !isDirectory)
        return true;
    if ((filter & kFileSkipHiddenDirectories) && isHidden && isDirectory)
        return true;
    if ((filter & kFileSkipPlainFiles) && !isHidden && !isDirectory)
        return true;
    if ((filter & kFileSkipPlainDirectories) && !isHidden && isDirectory)
        return true;
    if ((filter & kFileSkipIgnoredNames) &&
        (name[0] == '.' || strcasecmp(name, "cvs") == 0 || FilesInternal::EndsWithCaseInsensitive(name, "~")))
        return true;
    if ((filter & kFileSkipTempFiles) && !isDirectory && FilesInternal::EndsWithCaseInsensitive(name, ".tmp"))
        return true;
    return false;
}
