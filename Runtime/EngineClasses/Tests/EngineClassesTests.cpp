// The object model's start-up with the real engine classes: the same numbering
// as with the stand-ins, the registry making the real classes, and game objects
// built from it.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/TextAsset/TextAsset.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/TimeManager/TimeManagerObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
// The initializer runs during static initialization, before a test starts, so the tests below find
// the object model already up and never start it themselves.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// The result can be null: the creation test below expects that for the abstract classes 8, 130 and
// 25. A caller that dereferences the result must therefore pass a class that can be made.
Object* CreateByClassID(int32_t classID)
{
    return CreateObjectFromClassRecord(FindClassByClassID(classID), 0, MemLabel::BaseObject, kCreateObjectDefault);
}

// The stored numbering of the stand-in start-up.
TEST(EngineClassesStartup, NumberingIsTheStandInOne)
{
    struct Case
    {
        int32_t classID;
        const char* name;
        const char* classNamespace;
        int32_t runtimeTypeIndex;
        uint32_t descendantCount;
    };
    // The indices number the class tree depth first, and the descendant count includes the class
    // itself, so a class and its subclasses fill one unbroken range. Transform at 28 with count 2
    // covers 28 and 29, RectTransform takes 29 with count 1, and GameObject follows at 30. In the
    // same way Component covers 2 to 29, EditorExtension 1 to 49, and GameManager starts at 50 and
    // ends at 74, the last of the 75 classes.
    const Case cases[] = {
        {0, "Object", "", 0, 75},       {18, "EditorExtension", "", 1, 49},   {2, "Component", "Korva", 2, 28},
        {8, "Behaviour", "", 3, 17},    {4, "Transform", "", 28, 2},          {224, "RectTransform", "UI", 29, 1},
        {1, "GameObject", "", 30, 1},   {130, "NamedObject", "", 31, 19},     {142, "AssetBundle", "", 32, 1},
        {9, "GameManager", "", 50, 25}, {6, "GlobalGameManager", "", 51, 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ClassRecord* record = FindClassByClassID(c.classID);
        // Stops the test before a missing record is dereferenced; the trace above names the row
        // that failed.
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->className, c.name);
        EXPECT_STREQ(record->classNamespace, c.classNamespace);
        EXPECT_EQ(record->runtimeTypeIndex, c.runtimeTypeIndex);
        EXPECT_EQ(record->descendantCount, c.descendantCount);
        // The registry answers the range separately from the record's own two fields, so both
        // sources are held to the same numbers.
        const RuntimeTypeRange range = GetClassRegistry()->GetClassIDRange(c.classID);
        EXPECT_EQ(range.runtimeTypeIndex, c.runtimeTypeIndex);
        EXPECT_EQ(range.descendantCount, c.descendantCount);
    }
    // The engine's 75 classes and the twelve pseudo-types.
    EXPECT_EQ(GetClassRegistry()->GetRuntimeTypeCount(), 87u);
}

TEST(EngineClassesStartup, RegistryHoldsTheRealRecords)
{
    struct Case
    {
        int32_t classID;
        const ClassRecord* record;
    };
    const Case cases[] = {
        {1, &GameObject::GetClassRecordStatic()},        {2, &Korva::Component::GetClassRecordStatic()},
        {4, &Transform::GetClassRecordStatic()},         {8, &Behaviour::GetClassRecordStatic()},
        {78, &TagManager::GetClassRecordStatic()},       {98, &DelayedCallManager::GetClassRecordStatic()},
        {130, &NamedObject::GetClassRecordStatic()},     {224, &UI::RectTransform::GetClassRecordStatic()},
        {5, &TimeManagerObject::GetClassRecordStatic()}, {13, &InputManager::GetClassRecordStatic()},
        {129, &PlayerSettings::GetClassRecordStatic()},  {141, &BuildSettings::GetClassRecordStatic()},
        {49, &TextAsset::GetClassRecordStatic()},        {115, &MonoScript::GetClassRecordStatic()},
        {116, &MonoManager::GetClassRecordStatic()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_EQ(FindClassByClassID(c.classID), c.record);
        // The name searched for comes from the expected record itself, which makes the lookups by
        // identifier and by name end at one and the same record.
        EXPECT_EQ(FindClassByName(c.record->className), c.record);
    }
    // The first two lines check direct bases. IsDerivedFrom is then asked across two steps, from
    // RectTransform over Transform to Component.
    EXPECT_EQ(Transform::GetClassRecordStatic().base, &Korva::Component::GetClassRecordStatic());
    EXPECT_EQ(UI::RectTransform::GetClassRecordStatic().base, &Transform::GetClassRecordStatic());
    EXPECT_TRUE(UI::RectTransform::GetClassRecordStatic().IsDerivedFrom(Korva::Component::GetClassRecordStatic()));
    EXPECT_TRUE(Behaviour::GetClassRecordStatic().isAbstract);
    // The manager table finds the real tag manager's class by name.
    EXPECT_EQ(GetGameManagerTable().m_ManagerClasses[TagManager::kManagerTableIndex], &TagManager::GetClassRecordStatic());
    EXPECT_EQ(GetGameManagerTable().m_ManagerClasses[InputManager::kManagerTableIndex], &InputManager::GetClassRecordStatic());
    EXPECT_EQ(GetGameManagerTable().m_ManagerClasses[TimeManagerObject::kManagerTableIndex], &TimeManagerObject::GetClassRecordStatic());
    EXPECT_EQ(GetGameManagerTable().m_ManagerClasses[MonoManager::kManagerTableIndex], &MonoManager::GetClassRecordStatic());
    EXPECT_EQ(MonoScript::GetClassRecordStatic().base, &TextAsset::GetClassRecordStatic());
    // Messages whose parameter is a replaced class name the real one.
    EXPECT_EQ(kOnDidAddComponent.parameterClass, &Korva::Component::GetClassRecordStatic());
    // A message holds a pointer to its parameter's class record, so comparing addresses shows
    // whether it was bound to the registered class or to another record of that name.
    EXPECT_EQ(kOnDidRemoveComponent.parameterClass, &Korva::Component::GetClassRecordStatic());
    EXPECT_EQ(kOnParticleCollision.parameterClass, &GameObject::GetClassRecordStatic());
}

TEST(EngineClassesStartup, CreatingByClassIDMakesTheRealClasses)
{
    struct Case
    {
        int32_t classID;
        // Null when nothing may be made.
        std::function<bool(Object*)> isExpectedClass;
    };
    // A dynamic_cast also accepts subclasses. The rows for 4 and 2 therefore exclude one as well:
    // without that, a RectTransform made for 4 or a Transform made for 2 would pass.
    const Case cases[] = {
        {1, [](Object* o) { return dynamic_cast<GameObject*>(o) != nullptr; }},
        {4, [](Object* o) { return dynamic_cast<Transform*>(o) != nullptr && dynamic_cast<UI::RectTransform*>(o) == nullptr; }},
        {224, [](Object* o) { return dynamic_cast<UI::RectTransform*>(o) != nullptr; }},
        {78, [](Object* o) { return dynamic_cast<TagManager*>(o) != nullptr; }},
        {98, [](Object* o) { return dynamic_cast<DelayedCallManager*>(o) != nullptr; }},
        {5, [](Object* o) { return dynamic_cast<TimeManagerObject*>(o) != nullptr; }},
        {13, [](Object* o) { return dynamic_cast<InputManager*>(o) != nullptr; }},
        {129, [](Object* o) { return dynamic_cast<PlayerSettings*>(o) != nullptr; }},
        {141, [](Object* o) { return dynamic_cast<BuildSettings*>(o) != nullptr; }},
        {2, [](Object* o) { return dynamic_cast<Korva::Component*>(o) != nullptr && dynamic_cast<Transform*>(o) == nullptr; }},
        {114, [](Object* o) { return dynamic_cast<MonoBehaviour*>(o) != nullptr; }},
        {20, [](Object* o) { return dynamic_cast<Camera*>(o) != nullptr; }},
        {92, [](Object* o) { return dynamic_cast<GUILayer*>(o) != nullptr; }},
        {23, [](Object* o) { return dynamic_cast<MeshRenderer*>(o) != nullptr; }},
        {212, [](Object* o) { return dynamic_cast<SpriteRenderer*>(o) != nullptr; }},
        {21, [](Object* o) { return dynamic_cast<Material*>(o) != nullptr; }},
        {43, [](Object* o) { return dynamic_cast<Mesh*>(o) != nullptr; }},
        // Abstract.
        {8, nullptr},
        {130, nullptr},
        {25, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        Object* object = CreateByClassID(c.classID);
        // A std::function built from nullptr converts to false, which marks the abstract rows.
        // They end here, since there is no object to inspect or destroy.
        if (!c.isExpectedClass)
        {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(c.isExpectedClass(object));
        // The cast above proves the C++ type; this proves that the object also reports the
        // registered record, and the next line that its type index agrees with that record.
        EXPECT_EQ(&object->GetClassRecord(), FindClassByClassID(c.classID));
        EXPECT_EQ(object->GetRuntimeTypeIndex(), static_cast<uint32_t>(FindClassByClassID(c.classID)->runtimeTypeIndex));
        DestroySingleObject(object);
    }
}

// Made the way code makes them: reset, named, awoken, a transform, activated.
GameObject& MakeGameObject(const char* name, int32_t transformClassID)
{
    // A reference is formed at once from the created object, so the transform class passed in must
    // be one that can be made: 4 or 224 in this file.
    GameObject& gameObject = static_cast<GameObject&>(*CreateByClassID(ClassID::kGameObject));
    gameObject.ResetToDefaults();
    gameObject.SetName(name);
    gameObject.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    Korva::Component& transform = static_cast<Korva::Component&>(*CreateByClassID(transformClassID));
    transform.ResetToDefaults();
    // The transform is attached before it is notified and awoken, so that both calls run on a
    // component that already has its game object.
    gameObject.AddComponentInternal(transform);
    transform.ResetAndNotify();
    transform.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    // Activation comes last, when the transform is in place and awake.
    gameObject.Activate();
    return gameObject;
}

void DestroyGameObject(GameObject& gameObject)
{
    // The game object is told while its components still exist; after this call they are only
    // collected and destroyed.
    gameObject.WillDestroyGameObject();
    dynamic_array<Object*> objects(MemLabel::TempAlloc);
    // The pointers are copied out first, because the loop that destroys can't go on asking the
    // game object for its count and indices while its components disappear. The game object goes
    // in last and so outlives its components.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        objects.push_back(gameObject.GetComponentAtIndex(i));
    objects.push_back(&gameObject);
    for (Object* object : objects)
        DestroySingleObject(object);
}

TEST(EngineClassesStartup, GameObjectsWithTransformsFromTheRegistryWork)
{
    GameObject& root = MakeGameObject("Root", 4);
    GameObject& panel = MakeGameObject("Panel", 224);
    Transform* rootTransform = root.QueryTransform();
    ASSERT_NE(rootTransform, nullptr);
    // The checked cast comes first, so that the static_cast below only runs on a transform known
    // to be a RectTransform.
    ASSERT_NE(dynamic_cast<UI::RectTransform*>(panel.QueryTransform()), nullptr);
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(*panel.QueryTransform());
    EXPECT_EQ(&rect.GetGameObject(), &panel);
    EXPECT_TRUE(panel.IsActiveInHierarchy());

    // The parent link is checked from both ends: the child names its parent, and the parent lists
    // exactly this one child.
    ASSERT_TRUE(rect.SetParent(rootTransform, Transform::kLocalPositionStays));
    EXPECT_EQ(rect.GetParent(), rootTransform);
    ASSERT_EQ(rootTransform->GetChildrenCount(), 1u);
    EXPECT_EQ(&rootTransform->GetChild(0), &rect);

    // The layout runs: under a plain transform the rectangle is the size delta
    // around the pivot.
    rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
    const Rectf area = rect.GetRect();
    EXPECT_EQ(area.width, 100.0f);
    EXPECT_EQ(area.height, 50.0f);

    // The rectangle was never moved itself and kept its local position when it got its parent, so
    // its world position is just the root's offset of 1, 2, 3.
    rootTransform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    const Vector3f position = rect.GetPosition();
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);

    // DestroyGameObject handles one game object and its own components and does not walk to
    // children, so the panel is unlinked from the root before the two are destroyed one by one.
    rect.RemoveFromParent(Transform::kRemoveFromHierarchy);
    DestroyGameObject(panel);
    DestroyGameObject(root);
}
} // namespace
