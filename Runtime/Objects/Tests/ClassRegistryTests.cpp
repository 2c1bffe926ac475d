// The class registry on registries of its own, so that the process's classes
// stay untouched.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// A registry with a small class tree of its own records.
class LocalRegistryTest : public ::testing::Test
{
public:
    // Allocates a record, registers it under the given values and returns it. The fixture owns the
    // record through a pointer, so the reference stays valid when later calls make the vector
    // grow. The base must come from an earlier call, since it is passed by address.
    ClassRecord& Register(int32_t classID, const char* name, const ClassRecord* base, bool isAbstract = false,
                          ClassCallbacks callbacks = {})
    {
        m_Records.emplace_back(new ClassRecord());
        ClassRecord& record = *m_Records.back();
        ClassRegistration registration;
        registration.record.base = base;
        registration.record.className = name;
        registration.record.classID = classID;
        // The same for all of these classes; no test here checks it.
        registration.record.size = 40;
        registration.record.isAbstract = isAbstract;
        registration.staticRecord = &record;
        registration.callbacks = callbacks;
        m_Registry.RegisterClass(registration);
        return record;
    }

    // Returns names in the order the registry found them, so tests can check order and content
    // together. The parent itself is part of the result unless it is abstract and onlyNonAbstract
    // is set.
    std::vector<std::string> Derived(const ClassRecord& parent, bool onlyNonAbstract)
    {
        dynamic_array<const ClassRecord*> found(MemLabel::Default);
        m_Registry.FindAllDerivedClasses(parent, found, onlyNonAbstract);
        std::vector<std::string> names;
        for (const ClassRecord* record : found)
            names.push_back(record->className);
        return names;
    }

    // Public, like the records below, because a class callback outside the fixture registers
    // another class through them.
    ClassRegistry m_Registry;
    std::vector<std::unique_ptr<ClassRecord>> m_Records;
};

// Pre-order numbering gives a class and its descendants one unbroken run of indices, so a subtree
// is described by its first index and a count.
TEST_F(LocalRegistryTest, NumbersInPreOrderWithChildrenByName)
{
    // Registered out of name order; the tree is built in table order, so bases
    // are often added on behalf of their children.
    ClassRecord& root = Register(0, "Root", nullptr, true);
    ClassRecord& middle = Register(30, "Middle", &root);
    ClassRecord& zeta = Register(10, "Zeta", &root);
    ClassRecord& alpha = Register(11, "Alpha", &middle);
    ClassRecord& beta = Register(12, "Beta", &root, true);
    ClassRecord& lone = Register(40, "Lone", nullptr);
    m_Registry.AssignRuntimeTypeIndices();

    struct Expected
    {
        const ClassRecord* record;
        int32_t index;
        // Counts the class itself: a leaf has 1, and Root has 5 for itself and four classes below
        // it.
        uint32_t descendants;
    };
    // Root's children by name: Beta, Middle (with Alpha), Zeta; Lone is a second root.
    const Expected table[] = {{&root, 0, 5}, {&beta, 1, 1}, {&middle, 2, 2}, {&alpha, 3, 1}, {&zeta, 4, 1}, {&lone, 5, 1}};
    for (const Expected& e : table)
    {
        EXPECT_EQ(e.record->runtimeTypeIndex, e.index) << e.record->className;
        EXPECT_EQ(e.record->descendantCount, e.descendants) << e.record->className;
        // The reverse lookup has to agree with the index stored in the record.
        EXPECT_EQ(m_Registry.GetClassAtRuntimeTypeIndex(e.index), e.record);
    }
    EXPECT_EQ(m_Registry.GetRuntimeTypeCount(), 6u);
    // Six classes use the indices 0 to 5; the first index past them gives null.
    EXPECT_EQ(m_Registry.GetClassAtRuntimeTypeIndex(6), nullptr);

    // The ranges give the same answers: Alpha's index 3 lies in Root's 0 to 4 and in Middle's 2 to
    // 3, but not in Zeta's single index 4. Lone's 5 is just past Root's range.
    EXPECT_TRUE(alpha.IsDerivedFrom(root));
    EXPECT_TRUE(alpha.IsDerivedFrom(middle));
    EXPECT_FALSE(alpha.IsDerivedFrom(zeta));
    EXPECT_FALSE(lone.IsDerivedFrom(root));
    EXPECT_EQ(Derived(root, false), (std::vector<std::string>{"Root", "Beta", "Middle", "Alpha", "Zeta"}));
    // Drops Root and Beta, the two abstract classes, but keeps Alpha: a class is filtered on its
    // own flag.
    EXPECT_EQ(Derived(root, true), (std::vector<std::string>{"Middle", "Alpha", "Zeta"}));

    // The lookup by class ID gives Middle's range: itself at 2 and Alpha at 3.
    const RuntimeTypeRange range = m_Registry.GetClassIDRange(30);
    EXPECT_EQ(range.runtimeTypeIndex, 2);
    EXPECT_EQ(range.descendantCount, 2u);
}

// Sorting by name alone leaves equal names undecided. This fixes the outcome: the class registered
// second gets index 1 and the first gets 2.
TEST_F(LocalRegistryTest, OfTwoEqualNamesTheLaterComesFirst)
{
    ClassRecord& root = Register(0, "Root", nullptr);
    ClassRecord& first = Register(1, "Same", &root);
    ClassRecord& second = Register(2, "Same", &root);
    m_Registry.AssignRuntimeTypeIndices();
    EXPECT_EQ(second.runtimeTypeIndex, 1);
    EXPECT_EQ(first.runtimeTypeIndex, 2);
}

// An excluded class can be found by its class ID only; it takes no index and does not count as a
// descendant.
TEST_F(LocalRegistryTest, ExcludedClassesStayOutOfNamesAndNumbering)
{
    ClassRecord& root = Register(0, "Root", nullptr);
    ClassRecord hidden;
    // Filled in by hand because the fixture's Register has no parameter for isExcluded.
    ClassRegistration registration;
    registration.record.base = &root;
    registration.record.className = "Hidden";
    registration.record.classID = 5;
    registration.record.isExcluded = true;
    registration.staticRecord = &hidden;
    m_Registry.RegisterClass(registration);
    m_Registry.AssignRuntimeTypeIndices();

    EXPECT_EQ(m_Registry.FindClassByClassID(5), &hidden);
    EXPECT_EQ(m_Registry.FindClassByName("Hidden"), nullptr);
    EXPECT_EQ(hidden.runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
    // Root counts only itself, although Hidden names it as base.
    EXPECT_EQ(root.descendantCount, 1u);
    EXPECT_EQ(m_Registry.GetClassIDRange(5).runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
}

// Two classes claim ID 42. The ID lookup changes over to the second, while the first can still be
// found by its name.
TEST_F(LocalRegistryTest, ConflictingClassIDIsReportedAndTheLaterWins)
{
    // Has to exist before the registrations, since the conflict is reported from within the second
    // one.
    LogRecorder log;
    ClassRecord& earlier = Register(42, "Earlier", nullptr);
    ClassRecord& later = Register(42, "Later", nullptr);
    EXPECT_EQ(
        log.CountExact("ClassID 42 (Later) conflicts with that of another class (Earlier). Please resolve the conflict.", kLogTypeError),
        1);
    EXPECT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(m_Registry.FindClassByClassID(42), &later);
    EXPECT_EQ(m_Registry.FindClassByName("Earlier"), &earlier);
}

// Name lookups work on a registry that has not been numbered. "GameObjec" shows that a mere
// beginning of a name is no match, and a null name gives null in both modes.
TEST_F(LocalRegistryTest, NameLookups)
{
    ClassRecord& gameObject = Register(1, "GameObject", nullptr);
    struct Case
    {
        const char* name;
        int32_t mode;
        const ClassRecord* expected;
    };
    const Case cases[] = {
        {"GameObject", ClassRegistry::kFindExact, &gameObject},
        {"gameobject", ClassRegistry::kFindExact, nullptr},
        {"gameobject", ClassRegistry::kFindCaseInsensitive, &gameObject},
        {"GAMEOBJECT", ClassRegistry::kFindCaseInsensitive, &gameObject},
        {"GameObjec", ClassRegistry::kFindCaseInsensitive, nullptr},
        {"Unknown", ClassRegistry::kFindExact, nullptr},
        {nullptr, ClassRegistry::kFindExact, nullptr},
        {nullptr, ClassRegistry::kFindCaseInsensitive, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Registry.FindClassByName(c.name, c.mode), c.expected) << (c.name ? c.name : "(null)") << " mode " << c.mode;
}

// An unknown ID can be given a placeholder record, so that callers have something to point to, but
// the placeholder must not turn up in the normal lookups.
TEST_F(LocalRegistryTest, PlaceholdersAreSharedAndNeverRegistered)
{
    ClassRecord& root = Register(0, "Root", nullptr);
    m_Registry.AssignRuntimeTypeIndices();

    const ClassRecord* placeholder = m_Registry.FindOrCreateUnregisteredClass(12345);
    ASSERT_NE(placeholder, nullptr);
    // One placeholder per ID: asking again returns the same record, and another ID gets a
    // different one.
    EXPECT_EQ(m_Registry.FindOrCreateUnregisteredClass(12345), placeholder);
    EXPECT_NE(m_Registry.FindOrCreateUnregisteredClass(12346), placeholder);
    EXPECT_STREQ(placeholder->className, "[UNREGISTERED]");
    EXPECT_STREQ(placeholder->classNamespace, "");
    EXPECT_EQ(placeholder->classID, 12345);
    // The size of -1 and the null factory set a placeholder apart from the registered classes
    // here.
    EXPECT_EQ(placeholder->size, -1);
    EXPECT_EQ(placeholder->base, nullptr);
    EXPECT_EQ(placeholder->factory, nullptr);
    EXPECT_EQ(placeholder->runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
    EXPECT_EQ(placeholder->descendantCount, 0u);
    EXPECT_EQ(m_Registry.FindClassByClassID(12345), nullptr);
    EXPECT_EQ(m_Registry.FindClassByName("[UNREGISTERED]"), nullptr);
    // The derivation check has to cope with a record that has no index: the answer is false, even
    // for a root class.
    EXPECT_FALSE(placeholder->IsDerivedFrom(root));
}

// Ranges can be looked up by ID for 0 to 364 and for pseudo-types; other IDs give the unassigned
// range even when a class is registered under them.
TEST_F(LocalRegistryTest, ClassIDRanges)
{
    ClassRecord& root = Register(0, "Root", nullptr);
    Register(500, "BeyondTheRangeTable", &root);
    ClassRecord pseudo;
    m_Registry.RegisterPseudoType(100003, pseudo, "MonoObject", "");
    m_Registry.AssignRuntimeTypeIndices();

    // Root itself plus class 500: lying outside the ID range table does not keep a class out of
    // the numbering.
    EXPECT_EQ(m_Registry.GetClassIDRange(0).descendantCount, 2u);
    // Within the table, but no class has this ID.
    EXPECT_EQ(m_Registry.GetClassIDRange(7).runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
    EXPECT_EQ(m_Registry.GetClassIDRange(500).runtimeTypeIndex, kUnassignedRuntimeTypeIndex) << "above 364 and no pseudo-type";
    EXPECT_NE(m_Registry.FindClassByClassID(500), nullptr);
    // A pseudo-type is numbered like a class and forms a tree of one.
    EXPECT_EQ(m_Registry.GetClassIDRange(100003).runtimeTypeIndex, pseudo.runtimeTypeIndex);
    EXPECT_EQ(m_Registry.GetClassIDRange(100003).descendantCount, 1u);
    // An ID in the pseudo-types' region under which nothing was registered.
    EXPECT_EQ(m_Registry.GetClassIDRange(100012).runtimeTypeIndex, kUnassignedRuntimeTypeIndex);
    EXPECT_EQ(pseudo.size, 0);
    EXPECT_EQ(pseudo.factory, nullptr);
}

// Setting the flag on an unknown ID logs an error naming the ID.
TEST_F(LocalRegistryTest, SetFlag3NeedsARegisteredClass)
{
    ClassRecord& record = Register(148, "NetworkView", nullptr);
    m_Registry.SetFlag3(148);
    EXPECT_TRUE(record.flag3);
    LogRecorder log;
    m_Registry.SetFlag3(149);
    EXPECT_EQ(log.Count("149"), 1);
}

// Class callbacks are plain functions without arguments, so they report through this global. Each
// one adds its class ID, and cleanup adds it negated.
std::vector<int> s_CallOrder;
// Gives a callback access to the running test's registry. Set only while the callback test runs.
LocalRegistryTest* s_CallbackTest = nullptr;

void InitializeThree()
{
    s_CallOrder.push_back(3);
}
void InitializeSeven()
{
    s_CallOrder.push_back(7);
}
void InitializeTwenty()
{
    s_CallOrder.push_back(20);
}
// Registers a class with a higher ID from inside the walk: it is called in the
// same walk because the walk re-reads its bounds.
void InitializeFiveAndRegisterTwenty()
{
    // Recorded before the new class is registered, so 5 stands ahead of 20 whatever the
    // registration does.
    s_CallOrder.push_back(5);
    ClassCallbacks callbacks;
    callbacks.initialize = &InitializeTwenty;
    ClassRecord* record = new ClassRecord();
    ClassRegistration registration;
    registration.record.className = "Late";
    registration.record.classID = 20;
    registration.staticRecord = record;
    registration.callbacks = callbacks;
    s_CallbackTest->m_Registry.RegisterClass(registration);
    // Hands the record to the fixture, which frees it with the others.
    s_CallbackTest->m_Records.emplace_back(record);
}
void CleanupSeven()
{
    s_CallOrder.push_back(-7);
}

// Classes are registered in the order 7, 3, 4, 5, so the ascending order can only come from the
// walk.
TEST_F(LocalRegistryTest, ClassCallbacksRunByAscendingClassID)
{
    // The list is global and may still hold entries from an earlier run in this process.
    s_CallOrder.clear();
    s_CallbackTest = this;
    Register(7, "Seven", nullptr, false, ClassCallbacks{&InitializeSeven, nullptr, &CleanupSeven});
    Register(3, "Three", nullptr, false, ClassCallbacks{&InitializeThree, nullptr, nullptr});
    Register(4, "NoCallbacks", nullptr);
    Register(5, "Five", nullptr, false, ClassCallbacks{&InitializeFiveAndRegisterTwenty, nullptr, nullptr});

    m_Registry.CallInitializeClassCallbacks();
    // The walk calls 3, passes over 4, which has no callback, calls 5, which registers 20, then
    // goes on to 7 and reaches 20.
    EXPECT_EQ(s_CallOrder, (std::vector<int>{3, 5, 7, 20}));
    s_CallOrder.clear();
    // None of the classes has a post-initialize callback, so the walk must pass over the null
    // entries and call nothing.
    m_Registry.CallPostInitializeClassCallbacks();
    EXPECT_TRUE(s_CallOrder.empty());
    m_Registry.CallCleanupClassCallbacks();
    // Only Seven has a cleanup callback; the class registered during the walk has none either.
    EXPECT_EQ(s_CallOrder, (std::vector<int>{-7}));
    // The fixture is destroyed after the test, so the pointer must not stay behind.
    s_CallbackTest = nullptr;
}
} // namespace
