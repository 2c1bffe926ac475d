#pragma once

// A folder packed by our archive tool and mounted as "archive:/CAB-gi/", for
// the GI data's archive fallback; unmounted when it goes.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "tools/ArchiveTool/ArchiveTool.h"

class GIArchiveMount
{
public:
    // Packs the folder into the archive file and mounts it; check Mounted.
    GIArchiveMount(const std::string& folder, const std::string& archive)
    {
        std::string summary, error;
        if (!PackFolder(folder, archive, ArchivePackMode::kStoredChunks, 0, summary, error))
        {
            ADD_FAILURE() << error;
            return;
        }
        m_Reader = new ArchiveStorageReader();
        if (m_Reader->Initialize(archive.c_str(), 0) != kArchiveReadOK)
        {
            ADD_FAILURE() << "the packed archive does not read";
            return;
        }
        m_Reader->ReleaseFile();
        m_Reader->SetMountFolder("CAB-gi/");
        m_Mounted = m_Handler.MountArchive(m_Reader);
    }
    ~GIArchiveMount()
    {
        if (m_Mounted)
            m_Handler.UnmountArchive(m_Reader);
        if (m_Reader != nullptr)
            m_Reader->Release();
    }
    GIArchiveMount(const GIArchiveMount&) = delete;
    GIArchiveMount& operator=(const GIArchiveMount&) = delete;

    bool Mounted() const { return m_Mounted; }

private:
    ArchiveStorageReader* m_Reader = nullptr;
    AssetBundleFileSystem m_Handler;
    bool m_Mounted = false;
};
