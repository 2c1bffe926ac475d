// The preload data installed as class 150: written by our writer with its own
// transfers, read back through the persistent manager with its references
// resolved, and answering the second managers pass's question.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/EngineClasses/Tests/Common/PathReferences.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/TypeTreeFileBuilder.h"

namespace
{
// Makes an object ready to be written: reset to its defaults first, then named. The caller owns it
// and has to destroy it.
PreloadData& MakePreloadData(const char* name)
{
    Object* object = CreateObjectFromClassRecord(FindClassByClassID(PreloadData::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault);
    EXPECT_NE(object, nullptr);
    object->ResetToDefaults();
    object->SetName(name);
    return static_cast<PreloadData&>(*object);
}
} // namespace

TEST(PreloadData, IsTheRealClassAndIsNotFollowedByTheCollection)
{
    const ClassRecord* record = FindClassByClassID(PreloadData::kClassID);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->className, "PreloadData");
    PreloadData& data = MakePreloadData("p");
    // Creation goes through the registry by number, so this shows that the number leads to the
    // class whose static record is used here.
    EXPECT_EQ(&data.GetClassRecord(), &PreloadData::GetClassRecordStatic());
    EXPECT_TRUE(data.IgnoreInDependencyTracking());
    DestroySingleObject(&data);
}

TEST(PreloadData, ReadsBackItsAssetsAndDependenciesFromASharedAssetsFile)
{
    // Locals are destroyed in reverse order, so the temporary folder goes while the file system it
    // was made with still exists.
    FileSystemScope fileSystem;
    CreateAsyncReadManager();
    PersistentManager* manager = CreatePersistentManager();
    TempFolder folder;
    // The load further down uses the bare file name, which only resolves while the temporary
    // folder is the current directory.
    SetCurrentDirectory(folder.Path().c_str());
    {
        // Everything written lives in this block and is destroyed at its end, so the checks after
        // the load can't be met by the originals.
        PreloadData& list = MakePreloadData("list");
        PreloadData& first = MakePreloadData("first");
        PreloadData& second = MakePreloadData("second");
        list.m_Assets.push_back(PPtr<Object>(&first));
        list.m_Assets.push_back(PPtr<Object>(&second));
        // An empty reference in third place: it has to come back as an entry of its own and not be
        // dropped.
        list.m_Assets.push_back(PPtr<Object>());
        list.m_Dependencies.resize(2);
        list.m_Dependencies[0].Create("bundle-a", MemLabel::String);
        list.m_Dependencies[1].Create("bundle-b", MemLabel::String);
        PathReferences references;
        // The mapping has to be complete before objects are added, because a reference without an
        // entry is written as path 0, which means null. Here the list's assets become paths 2, 3
        // and 0.
        references.Map(list, 1);
        references.Map(first, 2);
        references.Map(second, 3);
        TypeTreeFileBuilder file(false);
        file.AddObject(1, PreloadData::kClassID, "PreloadData", list, references);
        file.AddObject(2, PreloadData::kClassID, "PreloadData", first, references);
        file.AddObject(3, PreloadData::kClassID, "PreloadData", second, references);
        ASSERT_TRUE(file.Write((folder / "sharedassets0.assets")));
        DestroySingleObject(&list);
        DestroySingleObject(&first);
        DestroySingleObject(&second);
    }

    // Zero is the result expected of a load that worked; the lookups after it depend on the file
    // being loaded.
    ASSERT_EQ(manager->LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    auto* read = dynamic_cast<PreloadData*>(Object::IDToPointer(manager->InstanceIDFromPathAndLocalID("sharedassets0.assets", 1)));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetName(), "list");
    // Loaded objects have identifiers given by the manager, so the expected ones are asked for by
    // path and not remembered from the originals.
    const InstanceID first = manager->InstanceIDFromPathAndLocalID("sharedassets0.assets", 2);
    const InstanceID second = manager->InstanceIDFromPathAndLocalID("sharedassets0.assets", 3);
    ASSERT_EQ(read->m_Assets.size(), 3u);
    EXPECT_EQ(read->m_Assets[0].GetInstanceID(), first);
    EXPECT_EQ(read->m_Assets[1].GetInstanceID(), second);
    EXPECT_EQ(read->m_Assets[2].GetInstanceID(), 0);
    ASSERT_EQ(read->m_Dependencies.size(), 2u);
    EXPECT_STREQ(read->m_Dependencies[1].c_str(), "bundle-b");

    dynamic_array<InstanceID> listed(MemLabel::TempAlloc);
    PreloadData::QueryAssets(*read, listed);
    // The null asset is counted too: two resolved references and the empty one make three entries.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], first);
    EXPECT_EQ(listed[1], second);
    // Another class contributes nothing.
    Object* other = CreateObjectFromClassRecord(FindClassByClassID(ClassID::kGameObject), 0, MemLabel::BaseObject, kCreateObjectDefault);
    ASSERT_NE(other, nullptr);
    dynamic_array<InstanceID> none(MemLabel::TempAlloc);
    // QueryAssets takes any object, so it must tell the class itself; for a game object the list
    // stays empty.
    PreloadData::QueryAssets(*other, none);
    EXPECT_TRUE(none.empty());
    DestroySingleObject(other);

    // The current directory is restored before the temporary folder is removed at the end of the
    // test.
    ResetCurrentDirectory();
    DestroyPersistentManager();
}
