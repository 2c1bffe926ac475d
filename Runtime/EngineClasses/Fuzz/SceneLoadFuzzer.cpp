/*
 * Turns an input into one of the two files of a scene, loads that scene beside a valid counterpart
 * and then destroys what the load created. One-time start-up makes a temporary folder the current
 * directory, writes the asset file that the preload data names and caches a valid scene and a
 * valid shared-assets file. The builders of valid files go from live objects to bytes and destroy
 * those objects before returning. They can be called on their own, so they run the start-up too,
 * and the start-up calls two of them in turn. Cleanup undoes the start-up and lets a later call
 * begin again.
 */
#include "Runtime/EngineClasses/Fuzz/SceneLoadFuzzer.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/GameObjectTestSupport.h"

namespace
{
const char* const kSceneFile = "level0";
const char* const kSharedAssetsFile = "sharedassets0.assets";
const char* const kPreloadedFile = "preloaded.assets";

bool s_SceneLoadStarted = false;
std::string s_Folder;
// Valid counterparts, built once; an input takes the place of one of them and the other is written
// beside it.
std::vector<uint8_t> s_Scene;
std::vector<uint8_t> s_SharedAssets;
SceneLoadFuzzObserver s_Observer = nullptr;
void* s_ObserverData = nullptr;

FuzzAsset* MakeAsset(const char* name, int32_t value)
{
    auto* asset = static_cast<FuzzAsset*>(MakeRegisteredObject(FuzzAsset::GetClassRecordStatic()));
    if (asset == nullptr)
        abort();
    asset->SetName(name);
    asset->m_Value = value;
    return asset;
}

void StartOnce()
{
    if (s_SceneLoadStarted)
        return;
    // Set before the builders below run: they call this function again, and with the flag still
    // false that would recurse without end.
    s_SceneLoadStarted = true;
    StartEngineClassFuzzing();
    CreateFileSystem();
    s_Folder = MakeFuzzFolder("scene-load-fuzz");
    FuzzAsset* preloaded = MakeAsset("preloaded", 3);
    std::vector<uint8_t> bytes;
    // The triple is object, file index and local identifier. Index 0 is the file being written, so
    // the asset becomes object 1 of preloaded.assets, which the entry looks up after a load.
    const bool written = WriteFuzzFile(SerializedFileWriterSettings(), {{preloaded, 0, 1}}, {}, {}, bytes) &&
                         WriteWholeFile(s_Folder + "/" + kPreloadedFile, bytes.data(), bytes.size());
    DestroySingleObject(preloaded);
    s_Scene = MakeSceneLoadFuzzScene();
    s_SharedAssets = MakeSceneLoadFuzzSharedAssets(true);
    if (!written || s_Scene.empty() || s_SharedAssets.empty())
        abort();
    // The scene's references are found from here.
    SetCurrentDirectory(s_Folder.c_str());
}

dynamic_array<Object*> AliveObjects()
{
    dynamic_array<Object*> alive(MemLabel::BaseObject);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    return alive;
}
} // namespace

std::vector<uint8_t> MakeSceneLoadFuzzScene(SerializedFileWriteLayout* layout)
{
    StartOnce();
    GameObject* root = MakeFuzzGameObject("Root", Transform::GetClassRecordStatic());
    GameObject* child = MakeFuzzGameObject("Child", Transform::GetClassRecordStatic());
    auto* behaviour = static_cast<FuzzBehaviour*>(MakeRegisteredObject(FuzzBehaviour::GetClassRecordStatic()));
    // Stands in for the shared asset, never written itself.
    FuzzAsset* shared = MakeAsset("shared", 0);
    if (root == nullptr || child == nullptr || behaviour == nullptr)
        abort();
    root->AddComponentInternal(*behaviour);
    behaviour->m_Target = PPtr<Object>(child);
    behaviour->m_Asset = PPtr<Object>(shared);
    std::vector<uint8_t> bytes;
    // File index 1 is the first external, so the behaviour's asset reference is stored as object 2
    // of sharedassets0.assets, the place MakeSceneLoadFuzzSharedAssets gives its shared asset.
    WriteFuzzFile(SerializedFileWriterSettings(),
                  {{root, 0, 1}, {&root->GetTransform(), 0, 2}, {behaviour, 0, 3}, {child, 0, 4}, {&child->GetTransform(), 0, 5}},
                  {{shared, 1, 2}}, {kSharedAssetsFile}, bytes, layout);
    DestroyTellingGameObjectsFirst(std::vector<Object*>{root, &root->GetTransform(), behaviour, child, &child->GetTransform()});
    DestroySingleObject(shared);
    return bytes;
}

std::vector<uint8_t> MakeSceneLoadFuzzTwoTransformsScene()
{
    StartOnce();
    GameObject* root = MakeFuzzGameObject("Twice", Transform::GetClassRecordStatic());
    auto* second = static_cast<Transform*>(MakeRegisteredObject(Transform::GetClassRecordStatic()));
    auto* missing = static_cast<Transform*>(MakeRegisteredObject(Transform::GetClassRecordStatic()));
    if (root == nullptr || second == nullptr || missing == nullptr)
        abort();
    root->AddComponentInternal(*second);
    second->GetChildrenInternal().push_back(missing);
    std::vector<uint8_t> bytes;
    // The shared-assets builder writes objects 1 and 2, so identifier 99 names nothing there and
    // the child reference cannot be resolved.
    WriteFuzzFile(SerializedFileWriterSettings(), {{root, 0, 1}, {&root->GetTransform(), 0, 2}, {second, 0, 3}}, {{missing, 1, 99}},
                  {kSharedAssetsFile}, bytes);
    // The child was put in directly, without SetParent, so the list is emptied by hand before
    // second is destroyed; missing goes separately.
    second->GetChildrenInternal().clear();
    DestroyTellingGameObjectsFirst(std::vector<Object*>{root, &root->GetTransform(), second});
    DestroySingleObject(missing);
    return bytes;
}

std::vector<uint8_t> MakeSceneLoadFuzzSharedAssets(bool withPreloadData)
{
    StartOnce();
    FuzzAsset* shared = MakeAsset("shared", 7);
    // Stands in for the asset of "preloaded.assets".
    FuzzAsset* preloaded = MakeAsset("preloaded", 3);
    Object* first = nullptr;
    // Both branches supply an object for identifier 1, so the shared asset stays object 2 and the
    // scene's reference to it holds with or without preload data.
    if (withPreloadData)
    {
        auto* preload = static_cast<PreloadData*>(MakeRegisteredObject(PreloadData::GetClassRecordStatic()));
        if (preload == nullptr)
            abort();
        preload->m_Assets.push_back(PPtr<Object>(preloaded));
        first = preload;
    }
    else
        first = MakeAsset("not preload data", 1);
    std::vector<uint8_t> bytes;
    WriteFuzzFile(SerializedFileWriterSettings(), {{first, 0, 1}, {shared, 0, 2}}, {{preloaded, 1, 1}}, {kPreloadedFile}, bytes);
    for (Object* object : {first, static_cast<Object*>(shared), static_cast<Object*>(preloaded)})
        DestroySingleObject(object);
    return bytes;
}

// Keeps one observer, replacing the last; null turns reporting off. The call comes before the
// loaded objects are destroyed, so the observer can still look at them.
void SetSceneLoadFuzzObserver(SceneLoadFuzzObserver observer, void* userData)
{
    s_Observer = observer;
    s_ObserverData = userData;
}

KORVA_FUZZ_ENTRY(SceneLoadFuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    StartOnce();
    // Just the low bit counts: 0 and 2 choose the scene file, 1 and 255 the shared-assets file.
    const bool inputIsScene = (data[0] & 1) == kSceneLoadFuzzSceneFile;
    const std::vector<uint8_t>& other = inputIsScene ? s_SharedAssets : s_Scene;
    // Both files are rewritten for every input, since the one before may have put its own bytes in
    // either. A one-byte input leaves its file empty.
    if (!WriteWholeFile(s_Folder + "/" + (inputIsScene ? kSceneFile : kSharedAssetsFile), data + 1, size - 1) ||
        !WriteWholeFile(s_Folder + "/" + (inputIsScene ? kSharedAssetsFile : kSceneFile), other.data(), other.size()))
        abort();

    // The manager's destruction stops the read service, as at shutdown.
    CreateAsyncReadManager();
    PersistentManager* manager = CreatePersistentManager();
    // This function's reference lasts until the Release below, so the operation can still be
    // queried after it has left the queue.
    auto* operation = new LoadSceneOperation(1, kSceneFile, kSharedAssetsFile, kSceneLoadAdditive);
    PreloadManager& preload = GetPreloadManager();
    preload.AddToQueue(operation);
    // As waiting for all operations does, without its pauses.
    while (preload.IsLoading())
    {
        preload.UpdatePreloadingSingleStep(PreloadManager::kWaitingForAll, PreloadManager::kUnlimitedBudget);
        std::this_thread::yield();
    }
    SceneLoadFuzzResult result;
    result.completed = operation->IsDone() && operation->GetProgress() == 1.0f;
    result.preloaded = Object::IDToPointer(manager->InstanceIDFromPathAndLocalID(kPreloadedFile, 1)) != nullptr;
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), gameObjects, false);
    // The engine's own hidden objects (the renderers' identity transform) are no part of the scene.
    for (Object* gameObject : gameObjects)
        result.gameObjects += gameObject->GetHideFlags() == 0 ? 1 : 0;
    if (s_Observer != nullptr)
        s_Observer(result, s_ObserverData);
    operation->Release();
    // Loading ends first, then the objects go, then the manager that gave them identifiers. An
    // object left alive could answer for an identifier of the next input's files.
    DestroyPreloadManager();
    DestroyTellingGameObjectsFirst(AliveObjects());
    DestroyPersistentManager();
    return 0;
}

KORVA_FUZZ_CLEANUP(SceneLoadFuzzer)()
{
    if (!s_SceneLoadStarted)
        return;
    // The folder is left before it is removed, and its three files go first because rmdir takes
    // only an empty directory.
    ResetCurrentDirectory();
    for (const char* name : {kSceneFile, kSharedAssetsFile, kPreloadedFile})
        unlink((s_Folder + "/" + name).c_str());
    rmdir(s_Folder.c_str());
    DestroyFileSystem();
    StopEngineClassFuzzing();
    s_SceneLoadStarted = false;
}
