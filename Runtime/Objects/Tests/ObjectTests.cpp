// Objects, instance identifiers, creation, lookup, destruction and listeners, in
// a process that ran the object model's start-up.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Objects/ScriptingBridge.h"
#include "Runtime/Objects/StandInClasses.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
// Exercises the object model end to end: a probe class is registered at start-up, objects are made
// through class records, and their headers, the identifier map, type searches, event listeners and
// script wrappers are checked. The fake persistent manager and scripting bridge install themselves
// on construction and uninstall on destruction, so a test sees just the calls made while its fake
// is in scope. Recorders and the listener script are static, because plain function callbacks
// write to them, and are reset before use. Objects stay in a process-wide map until destroyed, so
// each test destroys what it makes and the tests use separate ranges of positive identifiers.
constexpr int32_t kProbeClassID = 1000;

// Records what it sees while it is being destroyed.
class ProbeObject : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(ProbeObject, EditorExtension)

public:
    ProbeObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    // Looks itself up by its own identifier, so the stored result tells whether the map entry had
    // already been removed when the hook ran. Everything is kept in statics because the object is
    // gone by the time a test can look.
    void CleanupBeforeDestroy() override
    {
        ++s_Cleanups;
        s_CleanupInstanceID = GetInstanceID();
        s_CleanupFoundInMap = Object::IDToPointer(GetInstanceID()) != nullptr;
    }

    static inline int s_Cleanups = 0;
    static inline InstanceID s_CleanupInstanceID = 0;
    // Starts as true so that a hook that never ran cannot pass for one that found the map entry
    // gone.
    static inline bool s_CleanupFoundInMap = true;
};

KORVA_IMPLEMENT_OBJECT_CLASS(ProbeObject)

Object* s_FirstObject = nullptr;

// Registration has to come before the start-up hook, because that hook finds the probe class by
// its class ID.
class ObjectTestEnvironment : public ObjectModelEnvironment
{
protected:
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        ClassRegistration registration;
        // The base link places the probe below EditorExtension, which the first test relies on
        // when it reads the probe through a PPtr<EditorExtension>.
        registration.record.base = &EditorExtension::GetClassRecordStatic();
        registration.record.factory = &ProduceObject<ProbeObject>;
        registration.record.className = "ProbeObject";
        registration.record.classID = kProbeClassID;
        registration.record.size = sizeof(ProbeObject);
        // Create<ProbeObject> passes the class's own static record, not one found by class ID, so
        // registration needs that record's address as well as the values above.
        registration.staticRecord = &ProbeObject::s_ClassRecord;
        registry.RegisterClass(registration);
    }

    // The first object the process makes, before any test can make one.
    void AfterStartup() override
    {
        // Identifier 0 asks for a run-time identifier. Any object made earlier would take the
        // first one, and the first test's expected -12 would no longer hold.
        s_FirstObject = CreateObjectFromClassRecord(FindClassByClassID(kProbeClassID), 0, MemLabel::BaseObject, kCreateObjectDefault);
    }
};

::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ObjectTestEnvironment);

// Counts what the object model asks of the persistent manager; installed for
// the scope of a test.
class FakePersistentManager : public IPersistentManager
{
public:
    // The destructor installs null, not whichever manager was there before, so two of these must
    // not overlap in scope.
    FakePersistentManager() { SetIPersistentManager(this); }
    ~FakePersistentManager() override { SetIPersistentManager(nullptr); }

    // Returns the same object whatever identifier is asked for. A result whose own identifier
    // differs from the requested one therefore proves that the answer came from here and not from
    // the map.
    Object* ReadObjectForPPtr(int32_t instanceID) override
    {
        reads.push_back(instanceID);
        return loadable;
    }
    Object* LoadObjectFromInstanceID(int32_t instanceID) override
    {
        threadedLoads.push_back(instanceID);
        return loadable;
    }
    Object* FindObjectAwaitingIntegration(int32_t instanceID) override
    {
        awaitingLookups.push_back(instanceID);
        return awaiting;
    }
    bool IsObjectAvailableOnDisk(int32_t instanceID) override { return instanceID == onDisk; }
    // The mode is kept with the identifier because it tells the two ways of destruction apart:
    // DestroySingleObject on a persistent object gives 1, DestroyObjectByInstanceID gives 0.
    void DetachObjectFromFile(int32_t instanceID, int32_t mode) override { detaches.push_back({instanceID, mode}); }

    // Neither pointer is owned; the test that sets one also destroys the object.
    Object* loadable = nullptr;
    Object* awaiting = nullptr;
    InstanceID onDisk = 0;
    std::vector<InstanceID> reads, threadedLoads, awaitingLookups;
    std::vector<std::pair<InstanceID, int32_t>> detaches;
};

// Passed to the object model as a ScriptingObject pointer by reinterpret_cast and cast back only
// in the fake bridge, so it needs no relation to the real type.
struct FakeWrapper
{
    Object* cachedPtr;
};

class FakeScriptingBridge : public ScriptingBridge
{
public:
    FakeScriptingBridge() { SetScriptingBridge(this); }
    ~FakeScriptingBridge() override { SetScriptingBridge(nullptr); }

    // A null object gets the invalid handle and uses up no number, so handles given to real
    // wrappers stay consecutive: 100, then 101.
    ScriptingGCHandle GCHandleNew(ScriptingObject* object) override
    {
        if (object == nullptr)
            return kInvalidScriptingGCHandle;
        live.push_back(nextHandle);
        return nextHandle++;
    }
    // Only appends. The live list is not reduced, so it holds the handles ever issued, while this
    // one keeps the order of release, with a double free showing up as a repeated entry.
    void GCHandleFree(ScriptingGCHandle handle) override { freed.push_back(handle); }
    void SetCachedPtrInScriptingWrapper(ScriptingObject* wrapper, Object* native) override
    {
        reinterpret_cast<FakeWrapper*>(wrapper)->cachedPtr = native;
    }

    // Public so that a test can choose the first handle, for example one that does not fit in 32
    // bits.
    ScriptingGCHandle nextHandle = 100;
    std::vector<ScriptingGCHandle> live, freed;
};

// The cast is unchecked and is valid because the record passed is T's own. A failed creation comes
// back as null, which callers that expect success may assert on.
template <class T> T* Create(InstanceID instanceID = 0, ObjectCreationMode mode = kCreateObjectDefault)
{
    return static_cast<T*>(CreateObjectFromClassRecord(&T::GetClassRecordStatic(), instanceID, MemLabel::BaseObject, mode));
}

// Reads the raw bytes instead of calling GetInstanceID, so the layout itself is tested. The memcpy
// avoids reading an int32_t through an unrelated pointer type.
int32_t IdentifierAtOffset8(const Object* object)
{
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(object) + 8, sizeof(value));
    return value;
}

// Filled in step: the same index in both vectors belongs to the same call.
std::vector<int> s_EventTypes;
std::vector<Object*> s_EventSenders;
void RecordEvent(void*, Object* sender, int32_t eventType)
{
    s_EventTypes.push_back(eventType);
    s_EventSenders.push_back(sender);
}

TEST(ObjectLifecycle, FirstObjectIsFoundThroughPPtrAndGoneAfterDestruction)
{
    FakePersistentManager persistent;
    ASSERT_NE(s_FirstObject, nullptr);
    Object* object = s_FirstObject;
    // The object is destroyed below, so the shared pointer is cleared first and cannot be left
    // dangling.
    s_FirstObject = nullptr;
    const InstanceID id = object->GetInstanceID();
    EXPECT_EQ(id, -12);
    EXPECT_EQ(IdentifierAtOffset8(object), -12);
    EXPECT_STREQ(object->GetClassName(), "ProbeObject");

    // Holds the identifier and resolves it on conversion. That is why the same reference yields
    // the object here and null after the destruction below.
    PPtr<ProbeObject> reference(id);
    EXPECT_EQ(static_cast<ProbeObject*>(reference), object);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(id)), object);
    EXPECT_EQ(static_cast<EditorExtension*>(PPtr<EditorExtension>(id)), object);
    EXPECT_EQ(static_cast<ObjectStandIns::GameObject*>(PPtr<ObjectStandIns::GameObject>(id)), nullptr) << "another class";

    s_EventTypes.clear();
    s_EventSenders.clear();
    EventManager::AddEvent(*object, &RecordEvent, nullptr);
    ProbeObject::s_Cleanups = 0;
    DestroySingleObject(object);

    // Comparing whole vectors also rejects extra events, not just a missing one.
    EXPECT_EQ(s_EventTypes, std::vector<int>{kWillDestroyEvent});
    // Compares the address only; the object no longer exists and must not be dereferenced.
    EXPECT_EQ(s_EventSenders, std::vector<Object*>{object});
    EXPECT_EQ(ProbeObject::s_Cleanups, 1);
    EXPECT_EQ(ProbeObject::s_CleanupInstanceID, -12) << "still holds its identifier during clean-up";
    EXPECT_FALSE(ProbeObject::s_CleanupFoundInMap) << "but is out of the map";
    EXPECT_EQ(static_cast<ProbeObject*>(reference), nullptr);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_TRUE(persistent.reads.empty()) << "a negative identifier is never loaded";
    EXPECT_TRUE(persistent.detaches.empty()) << "not persistent";
}

// Run-time identifiers step down by two from the first object's -12. If one object has a = -14,
// the next one made has b = -16.
TEST(ObjectCreation, RunTimeIdentifiersAreNegativeEvenAndDescending)
{
    Object* a = Create<ProbeObject>();
    Object* b = Create<ProbeObject>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_LT(a->GetInstanceID(), -12);
    EXPECT_EQ(a->GetInstanceID() % 2, 0);
    EXPECT_EQ(b->GetInstanceID(), a->GetInstanceID() - 2);
    DestroySingleObject(a);
    DestroySingleObject(b);
    EXPECT_EQ(GetOffsetOfInstanceIDInObject(), 8u);
}

// The table shows that only a given identifier combined with the non-main-thread mode leaves the
// object out of the map. With identifier 0 the object is registered in all three modes.
TEST(ObjectCreation, ModesDecideRegistration)
{
    struct Case
    {
        InstanceID given;
        ObjectCreationMode mode;
        bool registered;
    };
    const Case cases[] = {
        {200002, kCreateObjectDefault, true}, {200004, kCreateObjectFromNonMainThread, false}, {200006, kCreateObjectLockHeld, true},
        {0, kCreateObjectDefault, true},      {0, kCreateObjectFromNonMainThread, true},       {0, kCreateObjectLockHeld, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "identifier " << c.given << " mode " << c.mode);
        // This mode means the caller already holds the creation lock, so it is taken and released
        // around the call.
        if (c.mode == kCreateObjectLockHeld)
            LockObjectCreation();
        Object* object = Create<ObjectStandIns::GameObject>(c.given, c.mode);
        if (c.mode == kCreateObjectLockHeld)
            UnlockObjectCreation();
        ASSERT_NE(object, nullptr);
        if (c.given != 0)
            EXPECT_EQ(object->GetInstanceID(), c.given);
        else
            EXPECT_LT(object->GetInstanceID(), 0);
        EXPECT_EQ(object->GetRuntimeTypeIndex(), static_cast<uint32_t>(ObjectStandIns::GameObject::GetClassRecordStatic().runtimeTypeIndex))
            << "the type index is set in every mode";
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), c.registered ? object : nullptr);
        if (!c.registered)
        {
            // The persistent manager's integration.
            LockObjectCreation();
            // Registration done later, on an object that already has its identifier, also happens
            // under the creation lock. The object can be found from then on.
            Object::SetTypeIndexAndRegister(object);
            UnlockObjectCreation();
            EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);
        }
        DestroySingleObject(object);
        // In the rows with identifier 0 this looks up 0, which finds nothing; in the others it
        // proves that destruction removed the entry.
        EXPECT_EQ(Object::IDToPointer(c.given), nullptr);
    }
}

// Stands for a factory that could not allocate: the record is otherwise usable, so the null has to
// be handled after the factory call.
Object* FailingFactory(MemoryLabel, ObjectCreationMode)
{
    return nullptr;
}

TEST(ObjectCreation, NothingIsMadeOrRegisteredWithoutAnObject)
{
    // Never registered, and only the factory and the name are set; the name is needed for the
    // trace message.
    ClassRecord outOfMemory;
    outOfMemory.factory = &FailingFactory;
    outOfMemory.className = "OutOfMemory";
    const ClassRecord* records[] = {
        nullptr,
        &Object::GetClassRecordStatic(),
        &ObjectStandIns::Behaviour::GetClassRecordStatic(), // abstract
        FindClassByName("int"),                             // pseudo-type
        &outOfMemory,
    };
    // Compared with the count afterwards instead of zero, since other objects may be alive in the
    // process.
    const size_t before = Object::GetLoadedObjectCount();
    for (const ClassRecord* record : records)
    {
        SCOPED_TRACE(record != nullptr ? record->className : "(null)");
        for (InstanceID given : {0, 300002})
        {
            for (ObjectCreationMode mode : {kCreateObjectDefault, kCreateObjectFromNonMainThread, kCreateObjectLockHeld})
                EXPECT_EQ(CreateObjectFromClassRecord(record, given, MemLabel::BaseObject, mode), nullptr);
        }
    }
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
    EXPECT_EQ(Object::IDToPointer(300002), nullptr);

    // No run-time identifier was used up by the failures.
    Object* probe = Create<ProbeObject>();
    Object* next = Create<ProbeObject>();
    EXPECT_EQ(next->GetInstanceID(), probe->GetInstanceID() - 2);
    DestroySingleObject(probe);
    DestroySingleObject(next);
}

// Every concrete class of the list is made by its class ID with the identifier at
// offset 8; abstract classes make nothing, and so does a class whose code lives
// above the object model, which this program does not install, saying so. A
// stand-in below such a class makes nothing either, silently.
TEST(ObjectCreation, EveryListedClassByClassID)
{
    struct Listed
    {
        int32_t classID;
        const char* name;
        const char* base;
        bool isAbstract;
        bool hasStandIn;
    };
    const Listed list[] = {
#define KORVA_LISTED(classID, Type, name, classNamespace, base, isAbstract, flag2, callbacks)                                              \
    {classID, #name, #base, isAbstract, !std::is_same_v<Type, NoStandIn>},
        KORVA_REGISTERED_CLASS_LIST(KORVA_LISTED)
#undef KORVA_LISTED
    };
    // Whether every listed base up to Object has a stand-in.
    const auto basesStandIn = [&list](const char* base)
    {
        while (std::string(base) != "Object")
        {
            const Listed* found = nullptr;
            for (const Listed& candidate : list)
                if (std::string(candidate.name) == base)
                    found = &candidate;
            if (found == nullptr || !found->hasStandIn)
                return false;
            base = found->base;
        }
        return true;
    };
    for (const Listed& c : list)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each class, because the checks below compare the complete list of messages
        // for that one creation.
        LogCapture log;
        Object* object = CreateObjectFromClassRecord(FindClassByClassID(c.classID), 0, MemLabel::BaseObject, kCreateObjectDefault);
        if (c.hasStandIn && !c.isAbstract && !basesStandIn(c.base))
        {
            EXPECT_EQ(object, nullptr);
            EXPECT_TRUE(LogCapture::Messages().empty());
            continue;
        }
        if (c.isAbstract || !c.hasStandIn)
        {
            EXPECT_EQ(object, nullptr);
            const std::string error =
                std::string("Class ") + c.name + " cannot be created: no implementation of it is installed in this program.";
            const std::vector<std::string> expected = c.isAbstract ? std::vector<std::string>{} : std::vector<std::string>{error};
            EXPECT_EQ(LogCapture::Messages(), expected);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(IdentifierAtOffset8(object), object->GetInstanceID());
        EXPECT_STREQ(object->GetClassName(), c.name);
        // Compares addresses: the object must lead to the very record the registry returns, not to
        // an equal copy.
        EXPECT_EQ(&object->GetClassRecord(), FindClassByClassID(c.classID));
        EXPECT_EQ(object->GetMemoryLabel(), MemLabel::BaseObject);
        DestroySingleObject(object);
    }
}

TEST(ObjectHeader, PackedWord)
{
    const ClassRecord& record = ObjectStandIns::Transform::GetClassRecordStatic();
    // Calls the factory directly, so the object has neither an identifier nor a type index yet.
    // The checks up to AllocateAndAssignInstanceID describe this unregistered state.
    Object* object = record.factory(MemLabel::Transform, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetInstanceID(), 0);
    // The top 11 bits, 21 to 31, are all set and hold the unregistered type index; the memory
    // label sits in the low bits. Hide flags and the persistent bit, in between, start at zero.
    EXPECT_EQ(object->GetPackedBits(), 0xFFE00000u | MemLabel::Transform);
    EXPECT_EQ(object->GetRuntimeTypeIndex(), Object::kUnregisteredTypeIndex);
    EXPECT_STREQ(object->GetClassName(), "");
    // Gives the object both its identifier and its type index. The class name is found through
    // that index, which is why it was empty before and is "Transform" after.
    Object::AllocateAndAssignInstanceID(object);
    EXPECT_EQ(object->GetRuntimeTypeIndex(), static_cast<uint32_t>(record.runtimeTypeIndex));
    EXPECT_STREQ(object->GetClassName(), "Transform");

    const uint32_t beforeFlags = object->GetPackedBits();
    // The hide flags have seven bits, 13 to 19, so 0xFF must be cut to 0x7F. The eighth bit would
    // land on bit 20, which is the persistent flag.
    object->SetHideFlags(0xFF);
    EXPECT_EQ(object->GetHideFlags(), 0x7Fu);
    EXPECT_EQ(object->GetPackedBits(), beforeFlags | (0x7Fu << 13));
    // Setting replaces the old flags instead of adding to them: 0x7F followed by 0x5 reads back as
    // 0x5.
    object->SetHideFlags(0x5);
    EXPECT_EQ(object->GetHideFlags(), 0x5u);
    SetIsPersistent(object, true);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->GetPackedBits() & (1u << 20), 1u << 20);
    EXPECT_EQ(object->GetMemoryLabel(), MemLabel::Transform);

    // A persistent object is detached from its file as it goes.
    FakePersistentManager persistent;
    // Saved first, because the object cannot be asked once it is destroyed.
    const InstanceID id = object->GetInstanceID();
    DestroySingleObject(object);
    EXPECT_EQ(persistent.detaches, (std::vector<std::pair<InstanceID, int32_t>>{{id, 1}}));
}

TEST(ObjectLookup, DereferenceAndThePersistentManager)
{
    FakePersistentManager persistent;
    // Has two roles: it is a live object in the map under 400002, and it is the fake manager's
    // answer for every other identifier.
    Object* loaded = Create<ProbeObject>(400002);
    persistent.loadable = loaded;

    EXPECT_EQ(DereferenceInstanceID(0), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>()), nullptr);
    EXPECT_EQ(DereferenceInstanceID(-999998), nullptr);
    EXPECT_TRUE(persistent.reads.empty()) << "0 and negative identifiers never load";

    // A live object comes from the map without the persistent manager.
    EXPECT_EQ(DereferenceInstanceID(400002), loaded);
    EXPECT_TRUE(persistent.reads.empty());
    // An unknown positive one is read through it.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(400004)), loaded);
    EXPECT_EQ(persistent.reads, std::vector<InstanceID>{400004});
    // Identifier 0 is turned away before the manager is reached, so the number of reads stays at
    // one.
    EXPECT_EQ(LoadPersistentObject(0), nullptr);
    EXPECT_EQ(persistent.reads.size(), 1u);

    // With true as the second argument a miss goes to the threaded load, not to the read used by
    // PPtr.
    EXPECT_EQ(InstanceIDToObject(400006, true), loaded);
    EXPECT_EQ(persistent.threadedLoads, std::vector<InstanceID>{400006});
    // The locked form tries the map first and then only asks for objects awaiting integration. It
    // loads nothing, so 400008 gives null even though the fake has a loadable object.
    EXPECT_EQ(InstanceIDToObjectLocked(400002, true), loaded);
    EXPECT_TRUE(persistent.awaitingLookups.empty());
    EXPECT_EQ(InstanceIDToObjectLocked(400008, true), nullptr);
    EXPECT_EQ(persistent.awaitingLookups, std::vector<InstanceID>{400008});

    // Availability means being in the map or on disk: 400002 passes by the first, 400010 by the
    // second, and 400012 by neither.
    persistent.onDisk = 400010;
    EXPECT_TRUE(IsObjectAvailable(400002));
    EXPECT_TRUE(IsObjectAvailable(400010));
    EXPECT_FALSE(IsObjectAvailable(400012));

    // Entries whose object is in the map are set to 0 in place and the others are kept, so the
    // array becomes 0, 400012, 0.
    InstanceID ids[] = {400002, 400012, 0};
    ClearLoadedInstanceIDs(ids, 3);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 400012);

    // The detach is requested with mode 0 whether or not an object exists, so 400014 is recorded
    // too. The live object is not persistent and adds no second detach with mode 1.
    DestroyObjectByInstanceID(400002);
    DestroyObjectByInstanceID(400014);
    EXPECT_EQ(persistent.detaches, (std::vector<std::pair<InstanceID, int32_t>>{{400002, 0}, {400014, 0}}));
    EXPECT_EQ(Object::IDToPointer(400002), nullptr);
}

TEST(ObjectLookup, NullPersistentManagerLoadsNothing)
{
    // The reference and the result start with values other than zero, so the zeros expected below
    // show that the calls really wrote to them.
    FileIDAndPathID reference{3, 77};
    InstanceID resolved = 5;
    FileIDAndPathIDToInstanceID(reference, resolved);
    EXPECT_EQ(resolved, 0);
    InstanceIDToFileIDAndPathID(-12, reference);
    EXPECT_EQ(reference.fileID, 0);
    EXPECT_EQ(reference.pathID, 0);
    EXPECT_EQ(DereferenceInstanceID(500002), nullptr);
    EXPECT_FALSE(IsObjectAvailable(500002));
}

// A miss looks different in each query: an empty string for a name, -1 for a class ID and a null
// pointer for a record.
TEST(ObjectLookup, ClassQueries)
{
    EXPECT_STREQ(GetClassNameOfClassID(4), "Transform");
    EXPECT_STREQ(GetClassNameOfClassID(7), "");
    EXPECT_EQ(ClassNameToClassID("MonoBehaviour"), 114);
    EXPECT_EQ(ClassNameToClassID("NoSuchClass"), -1);
    EXPECT_EQ(GetClassRecordOfClassID(224), &ObjectStandIns::UI::RectTransform::GetClassRecordStatic());
    EXPECT_EQ(GetClassRecordOfClassID(7), nullptr);
}

TEST(ObjectLookup, FindObjectsOfTypeSortsRunTimeObjectsFirst)
{
    // The larger identifier is made first, so that creation order cannot produce the expected
    // result by chance.
    Object* loadedLater = Create<ObjectStandIns::Transform>(600004);
    Object* loadedEarlier = Create<ObjectStandIns::UI::RectTransform>(600002);
    Object* older = Create<ObjectStandIns::Transform>();
    Object* newer = Create<ObjectStandIns::UI::RectTransform>();
    Object* other = Create<ObjectStandIns::GameObject>();

    dynamic_array<Object*> found(MemLabel::Default);
    // Sorting is by ascending identifier. Run-time ones are negative and descend, so the newest
    // comes first, then the older one, then 600002 and 600004. RectTransform objects are found as
    // a kind of Transform; the GameObject is not.
    Object::FindObjectsOfType(ObjectStandIns::Transform::GetClassRecordStatic(), found, true);
    EXPECT_EQ(std::vector<Object*>(found.begin(), found.end()), (std::vector<Object*>{newer, older, loadedEarlier, loadedLater}));

    dynamic_array<InstanceID> ids(MemLabel::Default);
    Object::FindInstanceIDsOfType(ObjectStandIns::UI::RectTransform::GetClassRecordStatic(), ids, true);
    EXPECT_EQ(std::vector<InstanceID>(ids.begin(), ids.end()), (std::vector<InstanceID>{newer->GetInstanceID(), 600002}));

    ids.clear();
    // The count of four covers the whole process, so a component left alive by another test would
    // break it.
    Object::FindInstanceIDsOfType(ObjectStandIns::Korva::Component::GetClassRecordStatic(), ids, false);
    EXPECT_EQ(ids.size(), 4u) << "unsorted, the map's order, but the same objects";

    for (Object* object : {loadedLater, loadedEarlier, older, newer, other})
        DestroySingleObject(object);
}

// Listener callbacks driven by a small script per test.
struct ListenerScript
{
    // Must be the object whose events are being invoked, since the listener edits that object's
    // list while it is being walked.
    Object* object = nullptr;
    std::vector<std::string> calls;
    bool removeSelf = false;
    bool removeOther = false;
    bool addNew = false;
};
ListenerScript s_Script;

// User data by identity: each listener's name.
char s_One[] = "1";
char s_Two[] = "2";
char s_Three[] = "3";
char s_New[] = "new";

// Each record is "A", the listener's name and the event type run together: "A10" is listener 1
// with event 0, and "A392" is listener 39 with event 2.
void ListenerA(void* userData, Object*, int32_t eventType)
{
    s_Script.calls.push_back(std::string("A") + static_cast<const char*>(userData) + std::to_string(eventType));
    if (s_Script.removeSelf)
        EventManager::RemoveEvent(*s_Script.object, &ListenerA, userData);
    if (s_Script.removeOther)
        EventManager::RemoveEvent(*s_Script.object, &ListenerA, s_Two);
    if (s_Script.addNew)
    {
        // Cleared before adding, so that the script adds one listener and not another on each
        // later call.
        s_Script.addNew = false;
        EventManager::AddEvent(*s_Script.object, &ListenerA, s_New);
    }
}

class ListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset before the object is made, so that no flag from the previous test can act on the
        // new one.
        s_Script = ListenerScript();
        s_Script.object = m_Object = Create<ProbeObject>();
    }
    // Destruction still notifies the remaining listeners, so the script's state has to be valid
    // here. The pointer is null when a test has already destroyed the object itself.
    void TearDown() override { DestroySingleObject(m_Object); }

    // Listed in reverse: the front is the last added.
    void Add(char* name) { EventManager::AddEvent(*m_Object, &ListenerA, name); }
    std::vector<std::string> Invoke()
    {
        // Cleared first so that the returned list covers this one round, in calling order.
        s_Script.calls.clear();
        EventManager::InvokeObjectEvents(*m_Object, 0);
        return s_Script.calls;
    }
    bool Has(char* name) { return EventManager::HasEvent(*m_Object, &ListenerA, name); }

    Object* m_Object = nullptr;
};

TEST_F(ListenerTest, SelfRemovalDuringInvocation)
{
    Add(s_One);
    // The listener removes the very entry that is being called; the walk must survive this, and
    // the second round must find nothing.
    s_Script.removeSelf = true;
    EXPECT_EQ(Invoke(), std::vector<std::string>{"A10"});
    EXPECT_FALSE(Has(s_One));
    s_Script.removeSelf = false;
    EXPECT_TRUE(Invoke().empty());
}

TEST_F(ListenerTest, RemovalOfALaterListenerSkipsIt)
{
    // Added first and therefore called last. Listener 1 is at the front, runs first and removes 2
    // before the walk gets to it.
    Add(s_Two);
    Add(s_One);
    s_Script.removeOther = true;
    EXPECT_EQ(Invoke(), std::vector<std::string>{"A10"}) << "2 was removed before its turn";
    EXPECT_FALSE(Has(s_Two));
    EXPECT_TRUE(Has(s_One));
    s_Script.removeOther = false;
    Add(s_Three);
    EXPECT_EQ(Invoke(), (std::vector<std::string>{"A30", "A10"}));
}

TEST_F(ListenerTest, AddedDuringInvocationWaitsForTheNext)
{
    Add(s_One);
    s_Script.addNew = true;
    EXPECT_EQ(Invoke(), std::vector<std::string>{"A10"});
    EXPECT_TRUE(Has(s_New));
    // The new listener went to the front, so it is called before the older one in this second
    // round.
    EXPECT_EQ(Invoke(), (std::vector<std::string>{"Anew0", "A10"}));
}

TEST_F(ListenerTest, RemoveTakesTheFirstOfDuplicates)
{
    Add(s_One);
    Add(s_One);
    // Both entries have the same callback and user data, so one removal must leave the other in
    // place and still called.
    EventManager::RemoveEvent(*m_Object, &ListenerA, s_One);
    EXPECT_TRUE(Has(s_One));
    EXPECT_EQ(Invoke(), std::vector<std::string>{"A10"});
    EventManager::RemoveEvent(*m_Object, &ListenerA, s_One);
    EXPECT_FALSE(Has(s_One));
    // Removing a listener that is no longer there must do nothing; getting past this call is the
    // check.
    EventManager::RemoveEvent(*m_Object, &ListenerA, s_One);
}

TEST_F(ListenerTest, ManyListenersAndDestruction)
{
    std::vector<std::string> names;
    // All names are stored before any is added. The listeners keep pointers into these strings,
    // and a growing vector would move them and leave the pointers dangling.
    for (int i = 0; i < 40; ++i)
        names.push_back(std::to_string(i));
    for (std::string& name : names)
        Add(name.data());
    EXPECT_EQ(Invoke().size(), 40u);
    s_Script.calls.clear();
    DestroySingleObject(m_Object);
    // Keeps TearDown from destroying the same object a second time.
    m_Object = nullptr;
    ASSERT_EQ(s_Script.calls.size(), 40u);
    // The last one added, 39, is called first, with event type 2, the one sent on destruction.
    EXPECT_EQ(s_Script.calls.front(), "A392");
}

TEST(ManagedWrapper, DestructionUnbindsTheWrapperAndFreesItsHandle)
{
    FakeScriptingBridge bridge;
    FakeWrapper first{nullptr}, second{nullptr};
    Object* object = Create<ProbeObject>();
    // Set by hand so that the null expected later can only come from the object model's unbinding.
    first.cachedPtr = object;
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObject*>(&first));
    EXPECT_EQ(object->GetCachedScriptingObject(), reinterpret_cast<ScriptingObject*>(&first));
    EXPECT_EQ(object->GetScriptingGCHandle(), 100u);

    // Binding another wrapper lets the first one go.
    second.cachedPtr = object;
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObject*>(&second));
    EXPECT_EQ(first.cachedPtr, nullptr);
    EXPECT_EQ(bridge.freed, std::vector<ScriptingGCHandle>{100});
    EXPECT_EQ(object->GetScriptingGCHandle(), 101u);

    DestroySingleObject(object);
    EXPECT_EQ(second.cachedPtr, nullptr);
    // Each handle is freed exactly once and in the order the wrappers were let go: 100 on
    // rebinding, 101 on destruction.
    EXPECT_EQ(bridge.freed, (std::vector<ScriptingGCHandle>{100, 101}));
}

TEST(ManagedWrapper, HandleKeepsAll64Bits)
{
    // Engine handles are 64-bit words: a value above 32 bits must reach the
    // bridge's free unchanged.
    FakeScriptingBridge bridge;
    // Equals 2^32 + 100, so a cut to 32 bits anywhere on the way would show up as plain 100.
    bridge.nextHandle = 0x100000064ull;
    FakeWrapper wrapper{nullptr};
    Object* object = Create<ProbeObject>();
    wrapper.cachedPtr = object;
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObject*>(&wrapper));
    EXPECT_EQ(object->GetScriptingGCHandle(), 0x100000064ull);
    DestroySingleObject(object);
    EXPECT_EQ(bridge.freed, std::vector<ScriptingGCHandle>{0x100000064ull});
}

TEST(ObjectState, ImmediateDestructionBits)
{
    EXPECT_EQ(IsImmediateDestructionDisallowed(), 0);
    // Returns the previous bits, not the new ones: 0 here, then 5 when they are cleared. The two
    // flags together make 5.
    EXPECT_EQ(SetDisallowImmediateDestruction(kDisallowImmediateDestruction | kAwakingOrCheckingObjects), 0);
    EXPECT_EQ(IsImmediateDestructionDisallowed(), 5);
    // Also puts the process-wide state back to 0 for whatever runs next.
    EXPECT_EQ(SetDisallowImmediateDestruction(0), 5);
    EXPECT_TRUE(IsWorldPlaying());
}
} // namespace
