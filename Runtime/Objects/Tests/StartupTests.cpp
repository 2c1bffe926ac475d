// The object model's start-up in the engine's order, and what it leaves behind:
// the class numbering, the message numbering and the supported-message matrix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// Two message receivers outside the engine's class tree, so that the engine's
// numbering stays the stored one: roots like the pseudo-types.
constinit ClassRecord s_GoodReceiver;
// The registry fills these records through staticRecord, so they need static storage, and the
// tests read the assigned indices straight from them.
constinit ClassRecord s_BadReceiver;

// The body is empty because no test sends the message. Only the registration and the parameter
// type declared with it matter.
void OnTransformChangedHandler(Object*, int32_t, MessageData&)
{
}

// The object model is started once for the whole suite, and the tests share the global registry,
// the message handler and the recorded log. A test that registered another class or handler would
// disturb the counts the others expect.
class StartupTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The recorder comes first because the error about the wrongly typed handler is logged
        // during this start-up, long before the test that looks for it runs.
        s_Log = new LogRecorder();

        InitCleanupRegistry::InitializeAll();
        ClassRegistry& registry = *GetClassRegistry();
        RegisterAllClasses(registry);
        // Both roots must be in the registry before the indices are assigned, since the tests
        // expect them to be numbered along with the rest.
        RegisterRoot(registry, s_GoodReceiver, 1000, "StartupGoodReceiver");
        RegisterRoot(registry, s_BadReceiver, 1001, "StartupBadReceiver");
        registry.AssignRuntimeTypeIndices();

        MessageHandler& messages = GetMessageHandler();
        // The message identifiers are set up after the classes are numbered and before any handler
        // is registered against them.
        messages.InitializeMessageIdentifiers(registry, Object::GetClassRecordStatic());
        // The two registrations differ only in receiver and parameter type. The message itself
        // carries an int, so this one agrees with it and the float one below does not.
        messages.RegisterMessageCallback(s_GoodReceiver, kOnTransformChanged, &OnTransformChangedHandler, &PseudoTypes::Int);
        messages.RegisterMessageCallback(s_BadReceiver, kOnTransformChanged, &OnTransformChangedHandler, &PseudoTypes::Float);
        registry.CallInitializeClassCallbacks();
        registry.CallPostInitializeClassCallbacks();
        // Comes after the handlers are registered and the class callbacks have run. The tests
        // query the finished result.
        messages.Initialize();
    }

    static void TearDownTestSuite()
    {
        // Taken down in roughly the reverse order of the start. The log recorder goes last so that
        // it is still there for anything logged on the way.
        GetMessageHandler().Cleanup();
        GetClassRegistry()->CallCleanupClassCallbacks();
        InitCleanupRegistry::CleanupAll();
        delete s_Log;
        s_Log = nullptr;
    }

    // Registers a class without a base or a factory, which makes it a root of its own. Size 0 and
    // the abstract mark say that it has no instances.
    static void RegisterRoot(ClassRegistry& registry, ClassRecord& record, int32_t classID, const char* name)
    {
        ClassRegistration registration;
        registration.record.className = name;
        registration.record.classID = classID;
        registration.record.size = 0;
        registration.record.isAbstract = true;
        // The registration itself is a local. The lasting record is the static one named here, and
        // it has to outlive the registry's use of it.
        registration.staticRecord = &record;
        registry.RegisterClass(registration);
    }

    static inline LogRecorder* s_Log = nullptr;
};

TEST_F(StartupTest, ClassNumberingIsTheStoredOne)
{
    struct Expected
    {
        const char* name;
        int32_t index;
        uint32_t descendants;
    };
    // A descendant count includes the class itself, so a leaf such as GameObject has 1. Each class
    // is followed directly by its whole subtree: Component starts at 2 and spans 28, which ends at
    // 29, and GameObject takes 30. NamedObject at 31 spans 19, and GameManager follows at 50.
    const Expected table[] = {
        {"Object", 0, 75},      {"EditorExtension", 1, 49}, {"Component", 2, 28},          {"Behaviour", 3, 17},
        {"Transform", 28, 2},   {"RectTransform", 29, 1},   {"GameObject", 30, 1},         {"NamedObject", 31, 19},
        {"AssetBundle", 32, 1}, {"GameManager", 50, 25},    {"GlobalGameManager", 51, 21},
    };
    for (const Expected& e : table)
    {
        const ClassRecord* record = FindClassByName(e.name);
        ASSERT_NE(record, nullptr) << e.name;
        EXPECT_EQ(record->runtimeTypeIndex, e.index) << e.name;
        EXPECT_EQ(record->descendantCount, e.descendants) << e.name;
        EXPECT_EQ(GetClassRegistry()->GetClassAtRuntimeTypeIndex(e.index), record) << e.name;
        // The range looked up by class ID must repeat the two numbers held in the record, as the
        // two are separate ways to the same answer.
        const RuntimeTypeRange range = GetClassRegistry()->GetClassIDRange(record->classID);
        EXPECT_EQ(range.runtimeTypeIndex, e.index) << e.name;
        EXPECT_EQ(range.descendantCount, e.descendants) << e.name;
    }

    // The pseudo-types and the two test roots follow Object's tree, one index each.
    const ClassRegistry& registry = *GetClassRegistry();
    // Object's tree takes indices 0 to 74, and the 12 pseudo-types and 2 test roots take 75 to 88.
    EXPECT_EQ(registry.GetRuntimeTypeCount(), 75u + 12u + 2u);
    std::vector<int32_t> rootIndices;
    for (int32_t id = ClassRegistry::kFirstPseudoTypeID; id < ClassRegistry::kFirstPseudoTypeID + ClassRegistry::kPseudoTypeCount; ++id)
    {
        const ClassRecord* pseudo = registry.FindClassByClassID(id);
        ASSERT_NE(pseudo, nullptr) << id;
        EXPECT_EQ(pseudo->descendantCount, 1u) << pseudo->className;
        EXPECT_EQ(pseudo->base, nullptr);
        EXPECT_EQ(pseudo->factory, nullptr);
        EXPECT_EQ(pseudo->size, 0);
        EXPECT_EQ(registry.GetClassIDRange(id).runtimeTypeIndex, pseudo->runtimeTypeIndex);
        rootIndices.push_back(pseudo->runtimeTypeIndex);
    }
    rootIndices.push_back(s_GoodReceiver.runtimeTypeIndex);
    rootIndices.push_back(s_BadReceiver.runtimeTypeIndex);
    // The order of the roots among themselves is left open. Once sorted, they must fill 75 to 88
    // without a gap, and a duplicate would shift a later entry and fail.
    std::sort(rootIndices.begin(), rootIndices.end());
    for (size_t i = 0; i < rootIndices.size(); ++i)
        EXPECT_EQ(rootIndices[i], static_cast<int32_t>(75 + i));
    // The lookup by name must return the static record itself, not a copy, because parameter types
    // are compared by address.
    EXPECT_EQ(FindClassByName("int"), &PseudoTypes::Int);
    EXPECT_EQ(FindClassByName("void"), &PseudoTypes::Void);
}

// Every class of the list as registered: ID, name, namespace, base, flags, size.
TEST_F(StartupTest, EveryListedClassIsRegisteredAsListed)
{
    struct Listed
    {
        int32_t classID;
        const char* name;
        const char* classNamespace;
        const char* base;
        bool isAbstract;
        bool flag2;
        uint32_t callbacks;
    };
    // The class list is expanded into table rows, with the name and the base turned into strings
    // and the C++ type dropped. A class added to the list is therefore checked here without
    // further work.
    const Listed list[] = {
#define KORVA_LISTED(classID, Type, name, classNamespace, base, isAbstract, flag2, callbacks)                                              \
    {classID, #name, classNamespace, #base, isAbstract, flag2, callbacks},
        KORVA_REGISTERED_CLASS_LIST(KORVA_LISTED)
#undef KORVA_LISTED
    };
    for (const Listed& c : list)
    {
        const ClassRecord* record = FindClassByClassID(c.classID);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_STREQ(record->className, c.name);
        EXPECT_STREQ(record->classNamespace, c.classNamespace) << c.name;
        // A listed class must have a base, and it must be there before its name is read. Object is
        // not in the list and is checked on its own after the loop.
        ASSERT_NE(record->base, nullptr) << c.name;
        EXPECT_STREQ(record->base->className, c.base) << c.name;
        EXPECT_EQ(record->isAbstract, c.isAbstract) << c.name;
        EXPECT_EQ(record->flag2, c.flag2) << c.name;
        EXPECT_FALSE(record->flag3 || record->flag4 || record->isExcluded) << c.name;
        // 40 is the size of Object itself, checked below, so no class derived from it can be
        // smaller.
        EXPECT_GE(record->size, 40) << c.name;
        // This holds for the listed abstract classes too. Object is the one without a factory.
        EXPECT_NE(record->factory, nullptr) << c.name;
        EXPECT_TRUE(record->IsDerivedFrom(Object::GetClassRecordStatic())) << c.name;
    }
    const ClassRecord& object = Object::GetClassRecordStatic();
    EXPECT_EQ(FindClassByClassID(0), &object);
    EXPECT_EQ(object.factory, nullptr);
    EXPECT_EQ(object.size, 40);
    EXPECT_TRUE(object.isAbstract);
    EXPECT_EQ(EditorExtension::GetClassRecordStatic().size, 40);
}

TEST_F(StartupTest, TypeTestsAreRangeComparisons)
{
    const ClassRecord& object = Object::GetClassRecordStatic();
    const ClassRecord& gameObject = ObjectStandIns::GameObject::GetClassRecordStatic();
    const ClassRecord& rectTransform = ObjectStandIns::UI::RectTransform::GetClassRecordStatic();
    const ClassRecord& transform = ObjectStandIns::Transform::GetClassRecordStatic();
    // A leaf's range holds only its own index, so GameObject at 30 derives from itself but lies
    // outside Component's 2 to 29. RectTransform at 29 lies inside Transform's 28 to 29, while
    // Transform at 28 is outside RectTransform's single 29.
    EXPECT_EQ(gameObject.descendantCount, 1u);
    EXPECT_TRUE(gameObject.IsDerivedFrom(gameObject));
    EXPECT_FALSE(gameObject.IsDerivedFrom(ObjectStandIns::Korva::Component::GetClassRecordStatic()));
    EXPECT_TRUE(rectTransform.IsDerivedFrom(transform));
    EXPECT_FALSE(transform.IsDerivedFrom(rectTransform));
    // This index is the one reported for an unknown class, and it must fall outside even Object's
    // range of 0 to 74. The pseudo-types start at 75 and so fall outside it as well.
    EXPECT_FALSE(ClassRecord::IsDerivedFrom(0x80000000u, object));
    EXPECT_FALSE(PseudoTypes::Int.IsDerivedFrom(object));
    // A placeholder belongs to no tree, and creating it must not make its ID look registered, as
    // the next line checks.
    EXPECT_FALSE(FindOrCreateUnregisteredClass(12345)->IsDerivedFrom(object));
    EXPECT_EQ(FindClassByClassID(12345), nullptr);

    // No class has ID 7. The answer is an empty range that starts far past the real indices, so a
    // test against it matches nothing.
    const RuntimeTypeRange none = GetClassRegistry()->GetClassIDRange(7);
    EXPECT_EQ(static_cast<uint32_t>(none.runtimeTypeIndex), 0x80000000u);
    EXPECT_EQ(none.descendantCount, 0u);
}

TEST_F(StartupTest, DerivedClassesComeInIndexOrder)
{
    const ClassRecord& texture = ObjectStandIns::Texture::GetClassRecordStatic();
    auto names = [&](bool onlyNonAbstract)
    {
        // The names are copied into strings, so the result does not depend on this array after the
        // lambda returns.
        dynamic_array<const ClassRecord*> found(MemLabel::Default);
        FindAllDerivedClasses(texture, found, onlyNonAbstract);
        std::vector<std::string> result;
        for (const ClassRecord* record : found)
            result.push_back(record->className);
        return result;
    };
    EXPECT_EQ(names(true), (std::vector<std::string>{"RenderTexture", "Texture2D", "Cubemap", "Texture2DArray", "Texture3D"}));
    // The search includes the starting class. Texture is abstract, which is why it appears here
    // and not in the list above.
    EXPECT_EQ(names(false), (std::vector<std::string>{"Texture", "RenderTexture", "Texture2D", "Cubemap", "Texture2DArray", "Texture3D"}));

    dynamic_array<int32_t> ids(MemLabel::Default);
    // The IDs come in the same order as the names above, by runtime index and not by value: 84 is
    // RenderTexture and 28 is Texture2D.
    FindAllDerivedClassIDs(texture.classID, ids, true);
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), (std::vector<int32_t>{84, 28, 89, 187, 117}));
    // Emptied first, so that the check below speaks only of the search for the unknown ID.
    ids.clear();
    FindAllDerivedClassIDs(7, ids, false);
    EXPECT_TRUE(ids.empty());
}

TEST_F(StartupTest, MessagesAreNumberedByName)
{
    const MessageHandler& messages = GetMessageHandler();
    // One more identifier exists than there are numbered messages. The odd one out is
    // kOnDestroyedComponent, which keeps index -1.
    EXPECT_EQ(GetMessageIdentifierList().size(), 71u);
    EXPECT_EQ(messages.GetMessageCount(), 70u);

    // Samples from both ends and the middle of the numbering. A name that is a prefix of another
    // sorts first, so OnCollisionEnter has 17 and OnCollisionEnter2D has 18.
    const std::pair<int32_t, const char*> table[] = {
        {0, "ForceRecreateCollider"}, {1, "OnAnimatorIK"},        {2, "OnAnimatorMove"},   {3, "OnAnimatorMoveBuiltin"},
        {17, "OnCollisionEnter"},     {18, "OnCollisionEnter2D"}, {30, "OnDidModifyMesh"}, {31, "OnDidModifyMeshBounds"},
        {68, "OnTriggerStay2D"},      {69, "OnWillRenderObject"},
    };
    for (const auto& [index, name] : table)
        EXPECT_STREQ(messages.GetMessageName(index), name) << index;
    // The valid indices are 0 to 69, and the first one past the end gives null.
    EXPECT_EQ(messages.GetMessageName(70), nullptr);

    // Indices follow byte-wise name order, and every identifier carries its own.
    for (uint32_t i = 1; i < messages.GetMessageCount(); ++i)
        EXPECT_LT(std::strcmp(messages.GetMessageName(i - 1), messages.GetMessageName(i)), 0) << i;
    for (const MessageIdentifier* identifier : GetMessageIdentifierList())
    {
        if (identifier == &kOnDestroyedComponent)
            continue;
        // Checked with ASSERT because the index is used for lookups right below, where -1 has no
        // name to compare.
        ASSERT_GE(identifier->messageIndex, 0) << identifier->name;
        EXPECT_STREQ(messages.GetMessageName(identifier->messageIndex), identifier->name);
        EXPECT_EQ(messages.GetMessageParameterClass(identifier->messageIndex), identifier->parameterClass);
    }
    EXPECT_EQ(kOnDestroyedComponent.messageIndex, -1);
    // The unnumbered message cannot be found by its name either, although its identifier is in the
    // list.
    EXPECT_EQ(messages.GetMessageIndex("OnDestroyedComponent"), -1);
    EXPECT_EQ(kOnTransformChanged.parameterClass, &PseudoTypes::Int);
    EXPECT_STREQ(kOnTerrainChanged.scriptParameterType, "TerrainChangedFlags");
}

TEST_F(StartupTest, WrongParameterTypeClearsTheBitAndSaysWhy)
{
    const MessageHandler& messages = GetMessageHandler();
    const uint32_t message = static_cast<uint32_t>(kOnTransformChanged.messageIndex);
    EXPECT_TRUE(messages.IsSupported(static_cast<uint32_t>(s_GoodReceiver.runtimeTypeIndex), message));
    EXPECT_FALSE(messages.IsSupported(static_cast<uint32_t>(s_BadReceiver.runtimeTypeIndex), message));
    // The good receiver has no handler for this message. Support follows the handlers registered
    // and is not granted to a class as a whole.
    EXPECT_FALSE(messages.IsSupported(static_cast<uint32_t>(s_GoodReceiver.runtimeTypeIndex),
                                      static_cast<uint32_t>(kOnApplicationQuit.messageIndex)));

    // The handler's type stands before the message's own, hence float != int. The class is named
    // by its runtime index, which is read from the record so that the text does not depend on the
    // order of the roots.
    const std::string expected = Format("The message: OnTransformChanged in the class with type index: %d uses a parameter type that "
                                        "is different from the message's parameter type: float != int.",
                                        s_BadReceiver.runtimeTypeIndex)
                                     .c_str();
    // The exact count checks the full text and the log type. The looser count below would also
    // catch the same complaint about another class or message.
    EXPECT_EQ(s_Log->CountExact(expected, kLogTypeError), 1);
    EXPECT_EQ(s_Log->Count("uses a parameter type that is different"), 1) << "only the wrongly typed handler is reported";
}
} // namespace
