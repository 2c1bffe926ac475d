#pragma once

// Installs the archive file system behind the file system's player data mount, so
// FileSystem::MountPlayerDataArchive mounts an archive (such as "data.korva3d") in
// front of the local handler. Called once at start-up, before the mount.
void InstallPlayerDataArchiveHooks();
