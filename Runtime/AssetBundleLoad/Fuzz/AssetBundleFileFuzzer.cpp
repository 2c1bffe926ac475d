// The bytes of a bundle file, as a download would deliver them: its CRC pass,
// then the open, the integration with the compatibility checks off (so that the
// stored bundle object is used whatever it holds), the preload collection of
// every asset and scene lookup, and the unload.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/AssetBundleLoad/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
const std::string& BundlePath()
{
    static const std::string s_Path = []
    {
        SilenceEngineConsole();
        StartBundleClasses();
        RegisterDefaultTypeConverters();
        CreateFileSystem();
        CreateAsyncReadManager();
        CreatePersistentManager();
        return MakeFuzzFolder("AssetBundleFuzzer") + "/input.bundle";
    }();
    return s_Path;
}

void Collect(const AssetBundle& bundle)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    for (const auto& entry : bundle.m_Container)
    {
        dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
        ids.push_back(entry.second.asset.GetInstanceID());
        manager.CollectBundlePreloadData(bundle.GetInstanceID(), false, ids);
        for (InstanceID id : ids)
            DereferenceInstanceID(id);
        EngineString scenePath;
        EngineString filePath;
        manager.GetSceneFilePath(entry.first, scenePath, filePath);
    }
}
} // namespace

KORVA_FUZZ_ENTRY(AssetBundleFuzzer)(const uint8_t* data, size_t size)
{
    const std::string& path = BundlePath();
    if (!WriteWholeFile(path, data, size))
        abort();
    {
        // A CRC that the data will hardly have reads all of it.
        auto* checked = new AssetBundleLoadFromAsyncOperation("fuzz");
        checked->SetExpectedCRC(1);
        checked->OpenArchive(path.c_str(), 0);
        checked->Release();
        checked->Release();
    }
    auto* operation = new AssetBundleLoadFromAsyncOperation("fuzz");
    operation->DisableCompatibilityChecks();
    if (operation->OpenArchive(path.c_str(), 0) == 0)
        operation->IntegrateMainThread();
    const InstanceID id = operation->GetBundleInstanceID();
    operation->Release();
    operation->Release();
    if (id != 0)
    {
        auto* bundle = dynamic_cast<AssetBundle*>(Object::IDToPointer(id));
        if (bundle == nullptr)
            abort();
        Collect(*bundle);
    }
    // Nothing of the input may stay mounted or registered.
    if (!UnloadAndCheckNothingLeft(id))
        abort();
    return 0;
}
