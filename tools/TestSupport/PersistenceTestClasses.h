/*
 * Defines the object classes that persistence tests write to files and load back, with the log
 * that records their awakes. Each stored class has one Transfer template that serves reading,
 * writing and type tree building, so the order of its calls is the stored layout. After a load,
 * the awake overrides append to AwakeLog, from which a test reads the order of integration. Static
 * switches on SceneComponent and FollowingAsset change how all their instances transfer, so a test
 * that sets one has to set it back.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Objects/StandInClasses.h"

class ClassRegistry;

// Classes that the persistence tests store in files and load. The scene classes
// derive from the engine's game-object, transform and component classes, so
// that loading sorts them as those.
namespace PersistenceTests
{
constexpr int32_t kTestAssetClassID = 340;
// RegisterPersistenceTestClasses leaves this ID out, so a file can name a class that the
// registration does not cover.
constexpr int32_t kUnregisteredClassID = 341;
constexpr int32_t kAbstractClassID = 342;
constexpr int32_t kSceneGameObjectClassID = 343;
constexpr int32_t kSceneTransformClassID = 344;
constexpr int32_t kSceneComponentClassID = 345;
constexpr int32_t kSharedAssetClassID = 346;
constexpr int32_t kTestPreloadDataClassID = 347;
constexpr int32_t kRecordingManagerClassID = 348;
constexpr int32_t kFollowingAssetClassID = 349;

// Every awake-after-load on the main thread, in call order.
struct AwakeLog
{
    // Returns the list itself, not a copy, so a test can clear it before a load.
    static std::vector<InstanceID>& Order();
    static void Record(const Object& object, AwakeFromLoadMode mode);
    // Clearing Order() leaves this count as it is.
    static int WrongModeCount();
};

class TestAsset : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(TestAsset, EditorExtension)
public:
    TestAsset(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

class TestAbstractAsset : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(TestAbstractAsset, EditorExtension)
public:
    TestAbstractAsset(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

// Stands for a game object in a stored scene: its component references, layer, name and active
// flag are stored, while m_ThreadedAwake is run-time state that shows whether the threaded awake
// ran.
class SceneGameObject : public ObjectStandIns::GameObject
{
    KORVA_DECLARE_OBJECT_CLASS(SceneGameObject, ObjectStandIns::GameObject)
public:
    SceneGameObject(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::GameObject(label, mode) {}
    void AwakeAfterLoad(AwakeFromLoadMode mode) override { AwakeLog::Record(*this, mode); }
    void AwakeAfterLoadThreaded() override { m_ThreadedAwake = true; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Components, "m_Component");
        transfer.Transfer(m_Layer, "m_Layer");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_IsActive, "m_IsActive");
        // The bool ends the record on a narrower field, so the position is aligned before whatever
        // follows. Readers and writers share this call and so agree on the padding.
        transfer.Align();
    }

    std::vector<PPtr<Object>> m_Components;
    int32_t m_Layer = 0;
    std::string m_Name;
    bool m_IsActive = false;
    bool m_ThreadedAwake = false;
};

class SceneTransform : public ObjectStandIns::Transform
{
    KORVA_DECLARE_OBJECT_CLASS(SceneTransform, ObjectStandIns::Transform)
public:
    SceneTransform(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::Transform(label, mode) {}
    // Builds the hierarchy as transforms do: the father is followed at once.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override
    {
        AwakeLog::Record(*this, mode);
        // The cast resolves the reference during the awake, so m_Parent shows whether the father
        // could be reached at that moment. It stays as it was set, even if the father is destroyed
        // later.
        m_Parent = static_cast<Object*>(m_Father);
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject");
        // The position is stored as three separate floats directly in the transform's node, not as
        // a nested vector.
        transfer.Transfer(m_LocalPosition[0], "x");
        transfer.Transfer(m_LocalPosition[1], "y");
        transfer.Transfer(m_LocalPosition[2], "z");
        transfer.Transfer(m_Children, "m_Children");
        transfer.Transfer(m_Father, "m_Father");
    }

    PPtr<Object> m_GameObject;
    float m_LocalPosition[3] = {0, 0, 0};
    std::vector<PPtr<Object>> m_Children;
    PPtr<Object> m_Father;
    Object* m_Parent = nullptr;
};

class SceneComponent : public ObjectStandIns::Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(SceneComponent, ObjectStandIns::Korva::Component)
public:
    // Writes the layout with one more field, as an older build stored it.
    static inline bool s_WithExtraField = false;

    SceneComponent(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::Korva::Component(label, mode) {}
    void AwakeAfterLoad(AwakeFromLoadMode mode) override { AwakeLog::Record(*this, mode); }
    // Clears the plain values but leaves m_GameObject and m_Asset alone; those keep what they had
    // until a transfer sets them.
    void ResetToDefaults() override
    {
        m_Speed = 0;
        m_Count = 0;
        m_Enabled = false;
        m_Label.clear();
        m_Values.clear();
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject");
        transfer.Transfer(m_Asset, "m_Asset");
        transfer.Transfer(m_Speed, "m_Speed");
        // The extra field sits between m_Speed and m_Count, so it shifts everything behind it.
        // With m_Count at 5 the file holds speed, 77, 5; a reader that went by position alone
        // would take 77 for the count, while one that matches names against the stored tree can
        // skip it.
        if (s_WithExtraField)
        {
            // A local, so a value read into it is dropped and the object itself does not change.
            int32_t extra = 77;
            transfer.Transfer(extra, "m_Extra");
        }
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_Label, "m_Label");
        transfer.Transfer(m_Values, "m_Values");
    }

    PPtr<Object> m_GameObject;
    PPtr<Object> m_Asset;
    float m_Speed = 0;
    int32_t m_Count = 0;
    bool m_Enabled = false;
    std::string m_Label;
    std::vector<float> m_Values;
};

// An asset outside the scene hierarchy, with a name and an integer array as its payload, for
// objects in one file to be referenced from another.
class SharedAsset : public ObjectStandIns::NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(SharedAsset, ObjectStandIns::NamedObject)
public:
    SharedAsset(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::NamedObject(label, mode) {}
    void AwakeAfterLoad(AwakeFromLoadMode mode) override { AwakeLog::Record(*this, mode); }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Data, "m_Data");
    }

    std::string m_Name;
    std::vector<int32_t> m_Data;
};

// Stores a bare list of references and overrides no awake, so its own loading leaves no entry in
// AwakeLog through this class.
class TestPreloadData : public ObjectStandIns::PreloadData
{
    KORVA_DECLARE_OBJECT_CLASS(TestPreloadData, ObjectStandIns::PreloadData)
public:
    TestPreloadData(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::PreloadData(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Assets, "m_Assets"); }

    std::vector<PPtr<Object>> m_Assets;
};

// Declares no Transfer and is registered as not stored; what a test can observe of it is its
// awake.
class RecordingManager : public ObjectStandIns::GlobalGameManager
{
    KORVA_DECLARE_OBJECT_CLASS(RecordingManager, ObjectStandIns::GlobalGameManager)
public:
    RecordingManager(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::GlobalGameManager(label, mode) {}
    void AwakeAfterLoad(AwakeFromLoadMode mode) override { AwakeLog::Record(*this, mode); }
};

// Follows its reference while it is being read: through the loading thread's
// lookup when s_Threaded is set (and has the followed shell read at once when
// s_ReadNow is set too), else as the main thread dereferences.
class FollowingAsset : public ObjectStandIns::NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(FollowingAsset, ObjectStandIns::NamedObject)
public:
    static inline bool s_Threaded = false;
    static inline bool s_ReadNow = false;
    // Counts reading transfers over all instances, so a second read of the same object shows up as
    // a higher number. Nothing here resets it.
    static inline int s_Reads = 0;

    FollowingAsset(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::NamedObject(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Other, "m_Other");
        transfer.Transfer(m_Value, "m_Value");
        // Decided at compile time from the transfer type: writing and building a type tree pass
        // the two fields and follow nothing.
        if constexpr (TransferFunction::kIsReading)
        {
            ++s_Reads;
            // m_Other was transferred just above, so it already holds the reference from the file.
            // Moving this ahead of that call would follow the previous value.
            m_Followed = s_Threaded ? InstanceIDToObject(m_Other.GetInstanceID(), true) : static_cast<Object*>(m_Other);
            // A null from the lookup stays null and asks for no read. Otherwise the manager's
            // answer replaces the pointer the lookup gave.
            if (s_Threaded && s_ReadNow && m_Followed != nullptr)
                m_Followed = GetIPersistentManager().ReadAwaitingObjectNow(m_Other.GetInstanceID());
        }
    }

    PPtr<Object> m_Other;
    int32_t m_Value = 0;
    // The outcome of the latest read, not stored. Null means that the reference was empty or could
    // not be followed.
    Object* m_Followed = nullptr;
};

// Registers every class above and the transfers of the stored ones.
void RegisterPersistenceTestClasses(ClassRegistry& registry);
} // namespace PersistenceTests
