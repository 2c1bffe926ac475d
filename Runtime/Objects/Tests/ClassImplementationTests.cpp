// Real classes installed in the class registration list, on registries of their
// own. Registration writes the classes' static records, so this has its own
// executable.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/StandInClasses.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Real classes as a higher layer has them: Component on EditorExtension and
// Transform on that Component.
class RealComponent : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(RealComponent, EditorExtension)

public:
    using EditorExtension::EditorExtension;
};

// Its C++ base is fixed at RealComponent, while its registered base is whatever record stands for
// Component. The tests use both situations: the two agree when RealComponent is installed too, and
// differ when it is not.
class RealTransform : public RealComponent
{
    KORVA_DECLARE_OBJECT_CLASS(RealTransform, RealComponent)

public:
    using RealComponent::RealComponent;
    static void InitializeClass() { ++s_Initialized; }
    static void CleanupClass() {}
    // Static, so the count outlives a test; a test that checks it sets it to zero first.
    static inline int s_Initialized = 0;
};

KORVA_IMPLEMENT_OBJECT_CLASS(RealComponent)
KORVA_IMPLEMENT_OBJECT_CLASS(RealTransform)

ClassImplementation RealTransformImplementation()
{
    // The callbacks are given as initialize, post-initialize and cleanup. Which of them are null
    // matters: the list expects Transform to have exactly the first and the last, and refuses an
    // implementation with another set.
    return MakeClassImplementation<RealTransform>({&RealTransform::InitializeClass, nullptr, &RealTransform::CleanupClass});
}

// Installed implementations are held outside the fixture and would carry over to the next test, so
// they are reset on both sides of each one. The registry is built by the test itself, after it has
// installed what it needs.
class ClassImplementationTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetClassImplementations(); }
    void TearDown() override { ResetClassImplementations(); }

    // Registers and numbers on a fresh registry; returns the ranges of IDs 0-364.
    std::vector<RuntimeTypeRange> StartRegistry()
    {
        // May be called again within a test; the new registry then replaces the old one.
        // Installing a class has no effect on a registry already filled, so a test installs first
        // and starts afterwards.
        m_Registry.reset(new ClassRegistry());
        // Object goes in by hand as the root with class ID 0, before the list's classes. Numbering
        // comes last because it needs the complete tree.
        RegisterObject(*m_Registry);
        RegisterAllClasses(*m_Registry);
        m_Registry->AssignRuntimeTypeIndices();
        std::vector<RuntimeTypeRange> ranges;
        // IDs without a class get an entry too, so the vector can be indexed by class ID. It holds
        // copies, which lets a test compare them with the ranges of a later registry.
        for (int32_t id = 0; id < ClassRegistry::kClassIDRangeCount; ++id)
            ranges.push_back(m_Registry->GetClassIDRange(id));
        return ranges;
    }

    static void RegisterObject(ClassRegistry& registry)
    {
        ClassRegistration registration;
        registration.record.className = "Object";
        registration.record.classID = 0;
        registration.record.size = static_cast<int32_t>(sizeof(Object));
        registration.record.isAbstract = true;
        // Registration fills this record from the values above, and the registry's lookups then
        // hand out its address.
        registration.staticRecord = &Object::s_ClassRecord;
        registry.RegisterClass(registration);
    }

    // Log entries containing the text.
    static int Logged(const std::string& text)
    {
        // Counts entries, not occurrences: a text found twice in one message counts once.
        int count = 0;
        for (const LogCapture::Entry& entry : LogCapture::Entries())
            count += entry.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Dereferences the lookup's result unchecked, so the ID has to be registered.
    const ClassRecord& Registered(int32_t classID) { return *m_Registry->FindClassByClassID(classID); }
    // Compares the factory's address and creates nothing. A class with no installed implementation
    // has a factory of its own that logs and returns null, so this would report it as creatable;
    // such classes are tested by calling the factory.
    bool Creatable(int32_t classID) { return Registered(classID).factory != &ProduceAbstractObject; }

    std::unique_ptr<ClassRegistry> m_Registry;
    LogCapture m_Log;
};

// A refused implementation has to return false, log one error and leave the list as it was.
TEST_F(ClassImplementationTest, RefusesImplementationsTheListDoesNotMatch)
{
    struct Case
    {
        const char* label;
        int32_t classID;
        const char* name;
        ClassImplementation implementation;
        const char* error;
    };
    // Valid apart from the factory, so its row can fail for that reason only.
    ClassImplementation noFactory = RealTransformImplementation();
    noFactory.factory = nullptr;
    // The misspelt "Transfrom" is intended: ID 4 is listed, but under another name. The last two
    // rows cover both directions of a callback mismatch: Transform without its cleanup, and
    // Component with an initializer although it is listed without callbacks.
    const Case cases[] = {
        {"unlisted ID", 7, "Transform", RealTransformImplementation(), "Class ID 7 (Transform) is not in the class registration list"},
        {"other name", 4, "Transfrom", RealTransformImplementation(),
         "is named Transfrom, but the class registration list names it Transform"},
        {"no name", 4, nullptr, RealTransformImplementation(), "is named null"},
        {"incomplete", ClassID::kTransform, "Transform", noFactory, "lacks its factory"},
        {"callback missing", ClassID::kTransform, "Transform",
         MakeClassImplementation<RealTransform>({&RealTransform::InitializeClass, nullptr, nullptr}), "other class callbacks"},
        {"callback not listed", ClassID::kComponent, "Component",
         MakeClassImplementation<RealComponent>({&RealTransform::InitializeClass, nullptr, nullptr}), "other class callbacks"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Without this, errors of earlier rows would count as well; "other class callbacks" is
        // expected by two rows.
        LogCapture::Clear();
        EXPECT_FALSE(SetClassImplementation(c.classID, c.name, c.implementation));
        EXPECT_EQ(Logged(c.error), 1);
    }
    StartRegistry();
    EXPECT_EQ(&Registered(4), &ObjectStandIns::Transform::GetClassRecordStatic());
    EXPECT_EQ(&Registered(2), &ObjectStandIns::Korva::Component::GetClassRecordStatic());
}

TEST_F(ClassImplementationTest, RealClassesKeepTheListsColumnsAndNumbering)
{
    // The baseline has to be taken before anything is installed.
    const std::vector<RuntimeTypeRange> standIn = StartRegistry();
    ASSERT_TRUE(SetClassImplementation(ClassID::kComponent, "Component", MakeClassImplementation<RealComponent>()));
    ASSERT_TRUE(SetClassImplementation(ClassID::kTransform, "Transform", RealTransformImplementation()));
    const std::vector<RuntimeTypeRange> real = StartRegistry();

    // Swapping implementations must not move any class: each ID keeps its index and its number of
    // descendants.
    for (int32_t id = 0; id < ClassRegistry::kClassIDRangeCount; ++id)
    {
        EXPECT_EQ(real[id].runtimeTypeIndex, standIn[id].runtimeTypeIndex) << id;
        EXPECT_EQ(real[id].descendantCount, standIn[id].descendantCount) << id;
    }
    // Name and namespace come from the list, so the class is "Component" and not "RealComponent";
    // the size and the record's address come from the installed C++ class.
    const ClassRecord& component = Registered(2);
    EXPECT_EQ(&component, &RealComponent::GetClassRecordStatic());
    EXPECT_STREQ(component.className, "Component");
    EXPECT_STREQ(component.classNamespace, "Korva");
    EXPECT_EQ(component.size, static_cast<int32_t>(sizeof(RealComponent)));
    EXPECT_EQ(component.base, &EditorExtension::GetClassRecordStatic());
    EXPECT_EQ(&Registered(4), &RealTransform::GetClassRecordStatic());
    EXPECT_EQ(Registered(4).base, &component);
    EXPECT_EQ(Registered(224).base, &Registered(4));
    // Message identifiers refer to classes by record address, so this one has to follow the switch
    // to the real class.
    EXPECT_EQ(kOnDidAddComponent.parameterClass, &component);

    RealTransform::s_Initialized = 0;
    m_Registry->CallInitializeClassCallbacks();
    EXPECT_EQ(RealTransform::s_Initialized, 1);

    // Only classes whose C++ bases are the registered ones can be made; the
    // stand-ins below the real classes cannot, and say nothing.
    struct Case
    {
        int32_t classID;
        bool creatable;
    };
    // 224 is refused because its C++ base is not the real Transform now registered above it, 25
    // because it is abstract. 21 does not depend on either real class.
    const Case cases[] = {{1, true}, {2, true}, {4, true}, {21, true}, {224, false}, {25, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Creatable(c.classID), c.creatable) << c.classID;
    EXPECT_EQ(Logged("cannot be created"), 0);

    // Classes whose code lives in modules this program does not install keep
    // their place and base, and refuse to be made with an error naming them.
    struct Missing
    {
        int32_t classID;
        const char* error;
    };
    const Missing missing[] = {
        {20, "Class Camera cannot be created: no implementation of it is installed in this program."},
        {23, "Class MeshRenderer cannot be created: no implementation of it is installed in this program."},
        {212, "Class SpriteRenderer cannot be created: no implementation of it is installed in this program."},
    };
    for (const Missing& c : missing)
    {
        SCOPED_TRACE(c.classID);
        LogCapture::Clear();
        EXPECT_EQ(real[c.classID].runtimeTypeIndex, standIn[c.classID].runtimeTypeIndex);
        // The error comes from calling the factory, not from registering: the log was cleared just
        // before, and one entry is expected after the call.
        EXPECT_EQ(Registered(c.classID).factory(MemLabel::BaseObject, kCreateObjectDefault), nullptr);
        EXPECT_EQ(Logged(c.error), 1);
    }
    // The chain 212, 25, 2 stays linked although 212 has no implementation and 2 is now a real
    // class.
    EXPECT_EQ(Registered(212).base, &Registered(25));
    EXPECT_EQ(Registered(25).base, &component);
    EXPECT_EQ(Registered(25).factory, &ProduceAbstractObject) << "abstract, it makes nothing and says nothing";
    EXPECT_EQ(kOnTriggerEnter2D.parameterClass, &Registered(53)) << "the listed record until the class is installed";

    // Back to the stand-ins, messages included.
    ResetClassImplementations();
    StartRegistry();
    EXPECT_EQ(&Registered(2), &ObjectStandIns::Korva::Component::GetClassRecordStatic());
    EXPECT_EQ(kOnDidAddComponent.parameterClass, &ObjectStandIns::Korva::Component::GetClassRecordStatic());
    EXPECT_TRUE(Creatable(224));
}

// Covers a real class installed without the real class its C++ code derives from.
TEST_F(ClassImplementationTest, RealClassAboveAStandInCannotBeCreated)
{
    // Transform's C++ base is the real Component, but the list registers the
    // Component stand-in.
    ASSERT_TRUE(SetClassImplementation(ClassID::kTransform, "Transform", RealTransformImplementation()));
    StartRegistry();
    EXPECT_EQ(&Registered(4), &RealTransform::GetClassRecordStatic());
    EXPECT_FALSE(Creatable(4));
    // The mismatch reaches down the tree: 224 is below Transform and cannot be made either, while
    // Component above it still can.
    EXPECT_FALSE(Creatable(224));
    EXPECT_TRUE(Creatable(2));
    // Reported while the registry is filled, without a factory being called, and for Transform
    // alone.
    EXPECT_EQ(Logged("Class Transform cannot be created: its C++ base classes are not the classes registered as its bases."), 1);
}
} // namespace
