/*
 * Connects the file system's player data mount to ArchiveFileSystem through a table of three
 * callbacks: create, mount, destroy.
 */
#include "Runtime/Archive/PlayerDataArchive.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
FileSystemHandler* CreateArchive(const char* mountPoint)
{
    return KORVA_NEW(ArchiveFileSystem, MemLabel::File, mountPoint);
}

bool MountArchive(FileSystemHandler* archive, const char* archivePath)
{
    return static_cast<ArchiveFileSystem*>(archive)->MountArchive(archivePath, nullptr);
}

void DestroyArchive(FileSystemHandler* archive)
{
    // The cast restores the type that CreateArchive allocated, and the label must match the one
    // used there.
    KORVA_DELETE(static_cast<ArchiveFileSystem*>(archive), MemLabel::File);
}

const PlayerDataArchiveHooks s_Hooks = {&CreateArchive, &MountArchive, &DestroyArchive};
} // namespace

void InstallPlayerDataArchiveHooks()
{
    SetPlayerDataArchiveHooks(&s_Hooks);
}
