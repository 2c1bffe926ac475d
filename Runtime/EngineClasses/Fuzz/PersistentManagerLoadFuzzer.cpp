// The persistent manager's load path over a file on disk: the bytes are written
// as a level file, which the manager opens (FileCacherRead through the
// asynchronous reader), reads whole with the real engine classes and integrates.
// Its external references name the default resources, which the built-in path
// redirect sends into the data folder, and "sharedassets0.assets" beside it;
// both are valid files our writer made. Every reference of the loaded objects is
// followed (loading the other files' objects on demand); then every object is
// destroyed and the manager with it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// How far a chain of references is followed.
constexpr int kMaxReferenceHops = 8;

bool s_Started = false;
std::string s_Folder;

// The files the level may refer to: two assets in the default resources (the
// second naming an asset of sharedassets0.assets), one in sharedassets0.assets.
bool WriteReferencedFiles()
{
    FuzzAsset* first = static_cast<FuzzAsset*>(MakeRegisteredObject(FuzzAsset::GetClassRecordStatic()));
    FuzzAsset* second = static_cast<FuzzAsset*>(MakeRegisteredObject(FuzzAsset::GetClassRecordStatic()));
    FuzzAsset* shared = static_cast<FuzzAsset*>(MakeRegisteredObject(FuzzAsset::GetClassRecordStatic()));
    if (first == nullptr || second == nullptr || shared == nullptr)
        return false;
    first->SetName("first");
    first->m_Next = PPtr<Object>(second);
    second->SetName("second");
    second->m_Next = PPtr<Object>(shared);
    shared->SetName("shared");
    shared->m_Value = 7;

    SerializedFileWriterSettings settings;
    std::vector<uint8_t> resources;
    std::vector<uint8_t> assets;
    const bool written = WriteFuzzFile(settings, {{first, 0, 1}, {second, 0, 2}}, {{shared, 1, 1}}, {"sharedassets0.assets"}, resources) &&
                         WriteFuzzFile(settings, {{shared, 0, 1}}, {}, {}, assets) &&
                         WriteWholeFile(s_Folder + "/Data/korva default resources", resources.data(), resources.size()) &&
                         WriteWholeFile(s_Folder + "/sharedassets0.assets", assets.data(), assets.size());
    DestroySingleObject(first);
    DestroySingleObject(second);
    DestroySingleObject(shared);
    return written;
}

void StartOnce()
{
    if (s_Started)
        return;
    s_Started = true;
    StartEngineClassFuzzing();
    CreateFileSystem();
    s_Folder = MakeFuzzFolder("load-fuzz");
    if (mkdir((s_Folder + "/Data").c_str(), 0700) != 0 || !WriteReferencedFiles())
        abort();
    // Relative references are found from here.
    SetCurrentDirectory(s_Folder.c_str());
}

void FollowReferences(Object* object, int hops)
{
    for (; object != nullptr && hops > 0; --hops)
    {
        if (object->IsDerivedFrom(FuzzBehaviour::GetClassRecordStatic()))
        {
            FuzzBehaviour* behaviour = static_cast<FuzzBehaviour*>(object);
            FollowReferences(behaviour->m_Target, hops - 1);
            object = behaviour->m_Asset;
        }
        else if (object->IsDerivedFrom(FuzzAsset::GetClassRecordStatic()))
            object = static_cast<FuzzAsset*>(object)->m_Next;
        else
            return;
    }
}

dynamic_array<Object*> AliveObjects()
{
    dynamic_array<Object*> alive(MemLabel::BaseObject);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    return alive;
}
} // namespace

KORVA_FUZZ_ENTRY(PersistentManagerLoadFuzzer)(const uint8_t* data, size_t size)
{
    StartOnce();
    const std::string level = s_Folder + "/level0";
    if (!WriteWholeFile(level, data, size))
        abort();

    // The manager's destruction stops the read service, as at shutdown.
    CreateAsyncReadManager();
    PersistentManager* manager = CreatePersistentManager();
    RegisterBuiltinResourceFiles(s_Folder.c_str());
    manager->LoadFileCompletelyByPath(level.c_str());
    for (Object* object : AliveObjects())
        FollowReferences(object, kMaxReferenceHops);
    DestroyTellingGameObjectsFirst(AliveObjects());
    DestroyPersistentManager();
    return 0;
}

KORVA_FUZZ_CLEANUP(PersistentManagerLoadFuzzer)()
{
    if (!s_Started)
        return;
    ResetCurrentDirectory();
    for (const char* name : {"/level0", "/sharedassets0.assets", "/Data/korva default resources"})
        unlink((s_Folder + name).c_str());
    rmdir((s_Folder + "/Data").c_str());
    rmdir(s_Folder.c_str());
    DestroyFileSystem();
    StopEngineClassFuzzing();
    s_Started = false;
}
