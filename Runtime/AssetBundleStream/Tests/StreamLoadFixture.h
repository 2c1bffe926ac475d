#pragma once

// What the bundle-stream load programs share: a persistent manager, the disk
// cache in a library folder of the test's own, the prefab bundles our writer
// makes, and the bundles a test loaded unloaded at the end.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/AssetBundleLoad/Tests/BundleTestSupport.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "tools/TestSupport/PosixTestFiles.h"

class StreamLoadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyAllObjects();
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
        FileManager::SetFolderPath(FileManager::Folder::Library, m_Library.Path().c_str());
        GetCachingManager().Initialize();
        ASSERT_TRUE(MakePrefabBundles(m_Prefabs));
    }

    void TearDown() override
    {
        for (InstanceID bundle : m_Loaded)
            UnloadAssetBundle(dynamic_cast<AssetBundle*>(Object::IDToPointer(bundle)), true);
        DestroyPreloadManager();
        DestroyAllObjects();
        DestroyPersistentManager();
        // Joins the index thread: the process-wide manager outlives the tests.
        GetCachingManager().GetCurrentCache()->ReadIndex("Shared", false);
        FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
    }

    TempFolder m_Folder;
    TempFolder m_Library;
    PersistentManager* m_Manager = nullptr;
    PrefabBundles m_Prefabs;
    std::vector<InstanceID> m_Loaded;
};
