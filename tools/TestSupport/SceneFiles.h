#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/PersistenceTestClasses.h"
#include "tools/TestSupport/PersistenceTestSupport.h"
#include "tools/TestSupport/TypeTreeFileBuilder.h"

namespace PersistenceTests
{
// References while writing: an instance identifier n × 1000 + p stands for
// path identifier p of the file's n-th reference (0: the file itself).
inline InstanceID Ref(int32_t fileID, int64_t pathID)
{
    return static_cast<InstanceID>(fileID * 1000 + pathID);
}

class WritingReferences : public IPersistentManager
{
public:
    void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out) override
    {
        out.fileID = instanceID / 1000;
        out.pathID = instanceID % 1000;
    }
};

struct NoFields
{
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};

// A script behaviour's stored fields, which the running class here does not
// have: its objects are read with the converting read, which skips them.
struct ScriptFields
{
    int32_t note = 5;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(note, "m_ScriptNote"); }
};

// One serialized file of the scene tests; references are written as Ref numbers them.
class FileBuilder : public TypeTreeFileBuilder
{
public:
    explicit FileBuilder(bool bigEndian) : TypeTreeFileBuilder(bigEndian) {}

    template <class T> void Add(int64_t pathID, int32_t classID, const char* className, T& value)
    {
        WritingReferences references;
        AddObject(pathID, classID, className, value, references);
    }
};

// A load operation's integration queue as the main thread drains it: each step
// only tries the integration lock, so a frame never waits for the loading
// thread, and integrates at most a slice of objects.
class TestIntegrationQueue : public IObjectIntegrationQueue
{
public:
    void Push(InstanceID instanceID) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(instanceID);
        m_Pushed.push_back(instanceID);
    }

    // True when nothing is left.
    bool IntegrateTimeSliced(PersistentManager& manager, int sliceObjects)
    {
        for (int i = 0; i < sliceObjects; ++i)
        {
            if (Empty())
                return true;
            if (!manager.TryLockIntegration())
            {
                ++m_BusyFrames;
                return false;
            }
            InstanceID next;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                next = m_Pending.front();
                m_Pending.pop_front();
            }
            if (manager.IntegrateObject(next) != nullptr)
                ++m_Integrated;
        }
        return Empty();
    }

    bool Empty()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Pending.empty();
    }
    std::vector<InstanceID> Pushed()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Pushed;
    }
    int Integrated() const { return m_Integrated; }

private:
    std::mutex m_Mutex;
    std::deque<InstanceID> m_Pending;
    std::vector<InstanceID> m_Pushed;
    int m_Integrated = 0;
    int m_BusyFrames = 0;
};

// The player data of the scene tests, in the current directory:
// "globalgamemanagers" (every registered global manager at index + 1),
// "globalgamemanagers.assets" (preload data at 1 listing the asset at 2, and an
// asset at 3), the scene "level0" and "sharedassets0.assets" (asset 7).
//
// level0: game object 1 (transform 2, root) with children game object 3
// (transform 4, component 5) and game object 7 (transform 6, script behaviour 8).
inline bool WritePlayerData(const std::string& folder, bool bigEndian, bool extraField)
{
    FileBuilder managers(bigEndian);
    const ManagerContext& table = GetGameManagerTable();
    for (int i = 0; i < ManagerContext::kGlobalManagerCount; ++i)
    {
        if (table.m_ManagerClasses[i] == nullptr)
            continue;
        NoFields fields;
        managers.Add(i + 1, table.m_ManagerClasses[i]->classID, table.m_ManagerClasses[i]->className, fields);
    }
    if (!managers.Write(folder + "/globalgamemanagers"))
        return false;

    FileBuilder preload(bigEndian);
    TestPreloadData list(MemLabel::BaseObject, kCreateObjectDefault);
    list.m_Assets = {PPtr<Object>(Ref(0, 2))};
    preload.Add(1, kTestPreloadDataClassID, "TestPreloadData", list);
    SharedAsset preloaded(MemLabel::BaseObject, kCreateObjectDefault);
    preloaded.m_Name = "Preloaded";
    preloaded.m_Data = {1, 2};
    preload.Add(2, kSharedAssetClassID, "SharedAsset", preloaded);
    SharedAsset other(MemLabel::BaseObject, kCreateObjectDefault);
    other.m_Name = "Other";
    preload.Add(3, kSharedAssetClassID, "SharedAsset", other);
    if (!preload.Write(folder + "/globalgamemanagers.assets"))
        return false;

    FileBuilder scene(bigEndian);
    scene.AddReference("sharedassets0.assets");
    SceneGameObject root(MemLabel::BaseObject, kCreateObjectDefault);
    root.m_Components = {PPtr<Object>(Ref(0, 2))};
    root.m_Name = "Root";
    root.m_IsActive = true;
    scene.Add(1, kSceneGameObjectClassID, "SceneGameObject", root);
    SceneTransform rootTransform(MemLabel::BaseObject, kCreateObjectDefault);
    rootTransform.m_GameObject = PPtr<Object>(Ref(0, 1));
    rootTransform.m_LocalPosition[0] = 1;
    rootTransform.m_LocalPosition[1] = 2;
    rootTransform.m_LocalPosition[2] = 3;
    rootTransform.m_Children = {PPtr<Object>(Ref(0, 4)), PPtr<Object>(Ref(0, 6))};
    scene.Add(2, kSceneTransformClassID, "SceneTransform", rootTransform);
    SceneGameObject child(MemLabel::BaseObject, kCreateObjectDefault);
    child.m_Components = {PPtr<Object>(Ref(0, 4)), PPtr<Object>(Ref(0, 5))};
    child.m_Name = "Child";
    child.m_Layer = 8;
    child.m_IsActive = true;
    scene.Add(3, kSceneGameObjectClassID, "SceneGameObject", child);
    SceneTransform childTransform(MemLabel::BaseObject, kCreateObjectDefault);
    childTransform.m_GameObject = PPtr<Object>(Ref(0, 3));
    childTransform.m_LocalPosition[0] = -4.5f;
    childTransform.m_Father = PPtr<Object>(Ref(0, 2));
    scene.Add(4, kSceneTransformClassID, "SceneTransform", childTransform);
    SceneComponent component(MemLabel::BaseObject, kCreateObjectDefault);
    component.m_GameObject = PPtr<Object>(Ref(0, 3));
    component.m_Asset = PPtr<Object>(Ref(1, 7));
    component.m_Speed = 2.5f;
    component.m_Count = 42;
    component.m_Enabled = true;
    component.m_Label = "hello";
    component.m_Values = {0.5f, 1.5f, -8.0f};
    SceneComponent::s_WithExtraField = extraField;
    scene.Add(5, kSceneComponentClassID, "SceneComponent", component);
    SceneComponent::s_WithExtraField = false;
    SceneTransform otherTransform(MemLabel::BaseObject, kCreateObjectDefault);
    otherTransform.m_GameObject = PPtr<Object>(Ref(0, 7));
    otherTransform.m_Father = PPtr<Object>(Ref(0, 2));
    otherTransform.m_LocalPosition[2] = 9;
    scene.Add(6, kSceneTransformClassID, "SceneTransform", otherTransform);
    SceneGameObject third(MemLabel::BaseObject, kCreateObjectDefault);
    third.m_Components = {PPtr<Object>(Ref(0, 6)), PPtr<Object>(Ref(0, 8))};
    third.m_Name = "Scripted";
    scene.Add(7, kSceneGameObjectClassID, "SceneGameObject", third);
    ScriptFields behaviour;
    scene.Add(8, ClassID::kMonoBehaviour, "MonoBehaviour", behaviour);
    if (!scene.Write(folder + "/level0"))
        return false;

    FileBuilder shared(bigEndian);
    SharedAsset asset(MemLabel::BaseObject, kCreateObjectDefault);
    asset.m_Name = "Shared";
    asset.m_Data = {10, 20, 30};
    shared.Add(7, kSharedAssetClassID, "SharedAsset", asset);
    return shared.Write(folder + "/sharedassets0.assets");
}
} // namespace PersistenceTests
