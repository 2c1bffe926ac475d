// What the managed-object serialization reaches script fields through, over
// the fixture classes of Fixtures.Fields: the per-class command tables (built
// once, hooks; two threads building at once have a test program of their own),
// arrays and lists as one array with a count, field objects, stored
// references, and the "m_Enabled" curve binding.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/ScriptingFieldAccess.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Mono/Tests/Common/FakeFieldCommandCollector.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Services/Animation.h"

namespace
{
using behaviour_testing::FakeFieldCommandCollector;
using behaviour_testing::FixtureClass;
using behaviour_testing::TakeJournal;

ScriptingClassPtr FieldsClass(const char* name)
{
    // A missing class is reported by name, but the null is still returned and the test goes on;
    // callers that cannot work with null need their own check.
    ScriptingClassPtr klass = FixtureClass("Fixtures.Fields", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

ScriptingClassPtr CoreClass(const char* name)
{
    // Unlike the fixture lookups, this one reports nothing itself when the name is not found.
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

ScriptingFieldPtr FieldOf(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
    // As with the classes, a missing field fails the test without stopping it.
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// Reads or writes the field straight in the object's memory, bypassing the accessors under test,
// so their effect can be checked independently. T must be the type the field really stores, since
// nothing checks the cast, and the reference is valid only as long as the object is.
template <class T> T& FieldAt(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + scripting_field_get_offset(field));
}

// An int array holding the values.
ScriptingArrayPtr IntArray(const std::vector<int32_t>& values)
{
    // The element size passed here and to GetScriptingArrayElementPtr must be that of the element
    // class, or the writes below would land in the wrong places.
    ScriptingArrayPtr array = scripting_array_new(CoreClass("Int32"), sizeof(int32_t), static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        *static_cast<int32_t*>(GetScriptingArrayElementPtr(array, static_cast<int32_t>(i), sizeof(int32_t))) = values[i];
    return array;
}

// Lets the script side report what it sees in its own fields, as a second opinion beside the
// native accessors. An exception thrown by the method fails the test instead of being lost.
int32_t CallIntMethod(ScriptingObjectPtr self, const char* name, const std::vector<int32_t>& arguments = {})
{
    ScriptingInvocation call(self, name);
    EXPECT_TRUE(call.method) << name;
    for (int32_t argument : arguments)
        call.AddInt(argument);
    ScriptingExceptionPtr exception = nullptr;
    const int32_t result = call.InvokeReturningInt(&exception);
    EXPECT_EQ(exception, nullptr) << name;
    return result;
}

// ---- Command tables --------------------------------------------------------------

std::vector<std::string> s_FieldHookCalls;

// Notes the number of lists in the table at the time of the call. A "first 5" therefore proves
// that the hook saw the table complete.
void FirstFieldHook(ScriptingClassPtr, ScriptTransferCache& table, ScriptTransferBuildState&)
{
    s_FieldHookCalls.push_back("first " + std::to_string(table.count));
}

void SecondFieldHook(ScriptingClassPtr, ScriptTransferCache& table, ScriptTransferBuildState& state)
{
    s_FieldHookCalls.push_back("second " + std::to_string(table.count));
    // Raised here although no collected field reports callbacks, so the test can tell that the
    // flag came from a hook.
    state.hasCallbacks = true;
}

class ScriptTransferCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fields the collector hands out, one list and one array. The tests count commands
        // against these two.
        m_Collector.fields = {FieldOf(FieldsClass("Holder"), "numbers"), FieldOf(FieldsClass("Holder"), "values")};
        // The collector is registered by its address, so TearDown has to take it out before the
        // fixture and its member go away.
        SetScriptFieldCommandCollector(&m_Collector);
        s_FieldHookCalls.clear();
    }

    void TearDown() override
    {
        SetScriptFieldCommandCollector(nullptr);
        // Hooks are registered globally and would run in later tests too. Both are removed
        // whichever of them the test registered, so removing one that is not there has to be
        // harmless.
        UnregisterScriptTransferCommandsHook(&FirstFieldHook);
        UnregisterScriptTransferCommandsHook(&SecondFieldHook);
    }

    // A cache of its own, as the serialization meets it; freed with its table.
    static MonoScriptCache* NewCache() { return BuildMonoScriptCache(FixtureClass("Fixtures.Fields", "Holder"), nullptr, 0); }

    FakeFieldCommandCollector m_Collector;
};

TEST_F(ScriptTransferCommandsTest, ATableHoldsOneListPerCollectedKindInOrderWithTheReadersSetUp)
{
    struct Case
    {
        const char* name;
        bool callbacksBefore;
        // The kind for which the collector reports callbacks; -1 matches none of the kinds.
        int16_t callbacksKind;
        bool callbacksAfter;
    };
    const Case cases[] = {
        {"no callbacks", false, -1, false},
        {"one kind reports callbacks", false, kScriptTransferTypeTreeBuild, true},
        {"a set flag stays set", true, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The collector serves all cases, and the call count checked below covers one build only.
        m_Collector.calls.clear();
        m_Collector.callbacksKind = c.callbacksKind;
        ScriptTransferBuildState state;
        // Building may raise this flag but not clear it: the last case starts with true, collects
        // nothing with callbacks, and must end with true.
        state.hasCallbacks = c.callbacksBefore;
        ScriptTransferCache* table = BuildScriptTransferCommands(FieldsClass("Holder"), state);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(state.hasCallbacks, c.callbacksAfter);

        // The collector must be called in exactly this order, and the table must keep its entries
        // in the same order.
        const int16_t order[] = {kScriptTransferStreamRead, kScriptTransferStreamWrite, kScriptTransferTypeTreeBuild,
                                 kScriptTransferRemapPPtrs, kScriptTransferConvertingRead};
        // Asserted before the loop, which indexes both the entries and the recorded calls up to
        // this count.
        ASSERT_EQ(table->count, 5);
        ASSERT_EQ(m_Collector.calls.size(), 5u);
        for (int32_t i = 0; i < table->count; ++i)
        {
            EXPECT_EQ(table->entries[i].kind, order[i]);
            EXPECT_EQ(m_Collector.calls[i].kind, order[i]);
            EXPECT_EQ(m_Collector.calls[i].depth, 0);
            const ScriptFieldCommandList* commands = ScriptTransferCache::FindCommands(*table, order[i]);
            // Compares addresses: the lookup has to hand out the list inside the table, not a copy
            // of it.
            ASSERT_EQ(commands, &table->entries[i].commands);
            // Two commands for the two fields, and a third only in the list of the kind that
            // reports callbacks.
            ASSERT_EQ(commands->size(), order[i] == c.callbacksKind ? 3u : 2u);
            EXPECT_EQ((*commands)[1].field, m_Collector.fields[1]);
            // The type code carries the kind in this fixture, so a list filed under the wrong kind
            // is caught even when its length fits.
            EXPECT_EQ((*commands)[1].typeCode, order[i]);
        }
        // Swapped reading is not among the collected kinds, and asking for it gives null and no
        // empty list.
        EXPECT_EQ(ScriptTransferCache::FindCommands(*table, kScriptTransferStreamReadSwapped), nullptr);
        FreeScriptTransferCommands(table);
    }
}

TEST_F(ScriptTransferCommandsTest, HooksRunOnceEachInAddressOrderOnTheFinishedTable)
{
    // Which function has the lower address is not known in advance, so the expected order is
    // worked out here. The language guarantees a total order of unrelated pointers for std::less,
    // but not for the plain operator.
    const bool firstIsLower = std::less<ScriptTransferCommandsHook>()(&FirstFieldHook, &SecondFieldHook);
    // Registered against their order, one of them twice.
    RegisterScriptTransferCommandsHook(firstIsLower ? &SecondFieldHook : &FirstFieldHook);
    RegisterScriptTransferCommandsHook(firstIsLower ? &FirstFieldHook : &SecondFieldHook);
    // A repeated registration must not lead to a second call.
    RegisterScriptTransferCommandsHook(&SecondFieldHook);

    ScriptTransferBuildState state;
    // Only the hooks' calls matter here, so the table is freed as soon as it is built.
    FreeScriptTransferCommands(BuildScriptTransferCommands(FieldsClass("Holder"), state));
    const std::vector<std::string> expected =
        firstIsLower ? std::vector<std::string>{"first 5", "second 5"} : std::vector<std::string>{"second 5", "first 5"};
    EXPECT_EQ(s_FieldHookCalls, expected);
    EXPECT_TRUE(state.hasCallbacks) << "a hook may set the flag";

    s_FieldHookCalls.clear();
    // One removal is enough although this hook was registered twice, which shows that the second
    // registration added nothing.
    UnregisterScriptTransferCommandsHook(&SecondFieldHook);
    FreeScriptTransferCommands(BuildScriptTransferCommands(FieldsClass("Holder"), state));
    EXPECT_EQ(s_FieldHookCalls, std::vector<std::string>{"first 5"});
}

TEST_F(ScriptTransferCommandsTest, TheCacheBuildsItsTableOnceAndGivesEachKindsList)
{
    bool hasCallbacks = false;
    // Without a cache there is nothing to build from: the answer is null, and the collector must
    // not even be asked.
    EXPECT_EQ(MonoScriptCache::GetTransferCommands(nullptr, kScriptTransferStreamRead, hasCallbacks), nullptr);
    EXPECT_TRUE(m_Collector.calls.empty());

    MonoScriptCache* cache = NewCache();
    // A new cache has no table yet; the first request builds it.
    ASSERT_EQ(cache->transferCommands, nullptr);
    m_Collector.callbacksKind = kScriptTransferStreamWrite;
    const ScriptFieldCommandList* write = MonoScriptCache::GetTransferCommands(cache, kScriptTransferStreamWrite, hasCallbacks);
    ASSERT_NE(write, nullptr);
    ASSERT_NE(cache->transferCommands, nullptr);
    EXPECT_EQ(write, ScriptTransferCache::FindCommands(*cache->transferCommands, kScriptTransferStreamWrite));
    // The two fields plus the extra command of the kind that reports callbacks.
    EXPECT_EQ(write->size(), 3u);
    EXPECT_TRUE(hasCallbacks);
    // Asking for the write list alone collects all five kinds at once, which is why later requests
    // for other kinds need no further build.
    EXPECT_EQ(m_Collector.calls.size(), 5u);

    EXPECT_EQ(MonoScriptCache::GetTransferCommands(cache, kScriptTransferStreamWrite, hasCallbacks), write);
    EXPECT_NE(MonoScriptCache::GetTransferCommands(cache, kScriptTransferConvertingRead, hasCallbacks), nullptr);
    // A kind without a list gives null and must not set off another build in the hope of finding
    // one.
    EXPECT_EQ(MonoScriptCache::GetTransferCommands(cache, kScriptTransferStreamReadSwapped, hasCallbacks), nullptr);
    EXPECT_EQ(m_Collector.calls.size(), 5u) << "built once";
    ReleaseMonoScriptCache(*cache);
}

// ---- Arrays, lists and field objects ------------------------------------------------

class ScriptFieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Class = FieldsClass("Holder");
        m_Holder = scripting_object_new(m_Class);
        ASSERT_NE(m_Holder, nullptr);
        // The owner is a whole object, so isObject is true, data is the object itself and
        // offsetCorrection is -1. An embedded value uses false and a correction of zero or more,
        // as a later test shows.
        m_Owner = ScriptFieldOwner{true, m_Holder, m_Class, -1};
    }

    ScriptingFieldPtr Field(const char* name) const { return FieldOf(m_Class, name); }

    ScriptingClassPtr m_Class = nullptr;
    ScriptingObjectPtr m_Holder = nullptr;
    ScriptFieldOwner m_Owner;
};

TEST_F(ScriptFieldsTest, ANullListFieldIsWorkedOnThroughANewListThatOnlySetArrayStores)
{
    // The field is null at this point, so the accessor works on a list of its own that the holder
    // does not know about yet.
    ScriptingArrayOrListField numbers(m_Owner, Field("numbers"));
    EXPECT_TRUE(numbers.IsList());
    EXPECT_EQ(numbers.GetElementClass(), CoreClass("Int32"));
    EXPECT_EQ(numbers.GetArray().array, nullptr) << "the new list has no items array yet";
    EXPECT_EQ(FieldAt<ScriptingObjectPtr>(m_Holder, Field("numbers")), nullptr) << "not stored by the accessor";

    // Four elements but a count of three: the trailing 0 is spare room, as in a list whose
    // capacity exceeds its size.
    ScriptingArrayPtr items = IntArray({4, 5, 6, 0});
    numbers.SetArray({items, 3});
    ASSERT_NE(FieldAt<ScriptingObjectPtr>(m_Holder, Field("numbers")), nullptr);
    EXPECT_EQ(CallIntMethod(m_Holder, "NumbersCount"), 3);
    // Index 2 is the last counted element, the 6.
    EXPECT_EQ(CallIntMethod(m_Holder, "NumberAt", {2}), 6);

    // A stored list: its count, not its array's length.
    const ScriptingArrayWithCount read = ScriptingArrayOrListField(m_Owner, Field("numbers")).GetArray();
    // The list keeps the very array it was given, spare element included; nothing is copied or
    // trimmed.
    EXPECT_EQ(read.array, items);
    EXPECT_EQ(read.count, 3);
}

TEST_F(ScriptFieldsTest, ANullArrayFieldReadsAsNoneAndAStoredArrayCountsItsLength)
{
    ScriptingArrayOrListField values(m_Owner, Field("values"));
    EXPECT_FALSE(values.IsList());
    EXPECT_EQ(values.GetElementClass(), CoreClass("Int32"));
    const ScriptingArrayWithCount none = values.GetArray();
    EXPECT_EQ(none.array, nullptr);
    // A count of -1 tells a missing array from an empty one, which would count 0.
    EXPECT_EQ(none.count, -1);

    ScriptingArrayPtr stored = IntArray({1, 2, 3});
    // The count of 1 has no effect on an array field. An array has no size besides its length, so
    // the read below gives 3.
    values.SetArray({stored, 1});
    EXPECT_EQ(FieldAt<ScriptingArrayPtr>(m_Holder, Field("values")), stored);
    EXPECT_EQ(values.GetArray().count, 3);

    EXPECT_EQ(ScriptingArrayOrListField(m_Owner, Field("names")).GetElementClass(), CoreClass("String"));
}

TEST_F(ScriptFieldsTest, FieldsOfAnEmbeddedValueAreFoundThroughTheOffsetCorrection)
{
    ScriptingClassPtr pocketClass = FieldsClass("Pocket");
    // Address of the value inside the holder's own memory; there is no separate object for it.
    char* pocket = reinterpret_cast<char*>(m_Holder) + scripting_field_get_offset(Field("pocket"));
    // The data pointer may sit before the value when the correction says so.
    struct Case
    {
        int32_t correction;
        int32_t listCount;
        int32_t arrayLength;
    };
    // With a correction of 8 the data pointer is set 8 bytes too low and the accessor has to add
    // them back, so both cases reach the same bytes of the holder.
    for (const Case& c : {Case{0, 2, 3}, Case{8, 1, 5}})
    {
        SCOPED_TRACE(c.correction);
        const ScriptFieldOwner owner{false, pocket - c.correction, pocketClass, c.correction};
        ScriptingArrayOrListField numbers(owner, FieldOf(pocketClass, "numbers"));
        // The first case uses both elements, the second only the 7 and leaves the 8 as spare room.
        numbers.SetArray({IntArray({7, 8}), c.listCount});
        // Asked of the holder, not of the accessor, so a write that missed the embedded value
        // cannot go unnoticed.
        EXPECT_EQ(CallIntMethod(m_Holder, "PocketNumbersCount"), c.listCount);
        EXPECT_EQ(ScriptingArrayOrListField(owner, FieldOf(pocketClass, "numbers")).GetArray().count, c.listCount);
        ScriptingArrayOrListField values(owner, FieldOf(pocketClass, "values"));
        // The array holds 3 or 5 zeros. Its length is what counts, so the 0 passed along must be
        // ignored.
        values.SetArray({IntArray(std::vector<int32_t>(static_cast<size_t>(c.arrayLength))), 0});
        EXPECT_EQ(CallIntMethod(m_Holder, "PocketValuesLength"), c.arrayLength);
        EXPECT_EQ(values.GetArray().count, c.arrayLength);
    }
}

TEST_F(ScriptFieldsTest, AnOwnerWithoutDataReadsAsNoneAndTakesNoWrites)
{
    // Shaped like the owner of an object field but with null data, as happens when the enclosing
    // object is missing.
    const ScriptFieldOwner empty{true, nullptr, m_Class, -1};
    for (const char* name : {"numbers", "values"})
    {
        SCOPED_TRACE(name);
        ScriptingArrayOrListField field(empty, Field(name));
        EXPECT_EQ(field.GetArray().array, nullptr);
        EXPECT_EQ(field.GetArray().count, -1);
        // Must return without touching memory, as there is no object to store into. For the list
        // field this means that no new list may be stored either.
        field.SetArray({IntArray({1}), 1});
    }
    // Storing is asked for but impossible. The result is again an owner without data, so fields
    // looked up through it take the same empty path.
    const ScriptFieldOwner made = GetOrCreateFieldObject(Field("part"), empty, true);
    EXPECT_TRUE(made.isObject);
    EXPECT_EQ(made.data, nullptr);
    EXPECT_EQ(made.klass, nullptr);
    EXPECT_EQ(made.offsetCorrection, -1);
}

TEST_F(ScriptFieldsTest, AMissingFieldObjectIsConstructedAndStoredOnlyWhenAsked)
{
    ScriptingClassPtr partClass = FieldsClass("Part");
    ScriptingFieldPtr part = Field("part");
    ScriptingFieldPtr mark = FieldOf(partClass, "mark");

    // With false the caller gets a usable object while the holder's field stays null.
    const ScriptFieldOwner loose = GetOrCreateFieldObject(part, m_Owner, false);
    ASSERT_NE(loose.data, nullptr);
    EXPECT_EQ(loose.klass, partClass);
    // Memory that was only allocated would read 0; the 7 comes from the constructor.
    EXPECT_EQ(FieldAt<int32_t>(static_cast<ScriptingObjectPtr>(loose.data), mark), 7) << "constructed";
    EXPECT_EQ(FieldAt<ScriptingObjectPtr>(m_Holder, part), nullptr);

    const ScriptFieldOwner stored = GetOrCreateFieldObject(part, m_Owner, true);
    // The first object was never stored, so the second call found the field still null and had to
    // make another.
    EXPECT_NE(stored.data, loose.data);
    EXPECT_EQ(FieldAt<ScriptingObjectPtr>(m_Holder, part), stored.data);
    EXPECT_EQ(GetOrCreateFieldObject(part, m_Owner, true).data, stored.data) << "an existing object is kept";
}

TEST_F(ScriptFieldsTest, ArrayAndListTypesAreRecognised)
{
    ScriptingClassPtr listClass = scripting_class_from_type(scripting_field_get_type(Field("numbers")));
    // One-dimensional array of Int32, the form the fixture's array fields have.
    EXPECT_TRUE(IsScriptingArrayOrListType(scripting_array_class_get(CoreClass("Int32"), 1)));
    EXPECT_TRUE(IsScriptingArrayOrListType(listClass));
    EXPECT_FALSE(IsScriptingArrayOrListType(CoreClass("String")));
    EXPECT_FALSE(IsScriptingArrayOrListType(m_Class));
    // Null must be answered with false, without a lookup into the class.
    EXPECT_FALSE(IsScriptingArrayOrListType(nullptr));
}

// ---- Stored references -----------------------------------------------------------------

TEST(ScriptReferenceTest, AnIdentifierGivesTheObjectsWrapperInEitherLoadingMode)
{
    GameObject* gameObject = CreateGameObjectWithName("Referenced");
    // Identifiers are taken while the objects exist, because they cannot be asked of a destroyed
    // one.
    const InstanceID live = gameObject->GetInstanceID();
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(gameObject);
    ASSERT_NE(wrapper, nullptr);
    GameObject* gone = CreateGameObjectWithName("Gone");
    const InstanceID destroyed = gone->GetInstanceID();
    // Leaves an identifier that once was valid, a different case from the 0 that never names an
    // object.
    DestroyObjectHighLevel(gone, true);

    struct Case
    {
        InstanceID instanceID;
        ScriptingObjectPtr expected;
    };
    // The result must not depend on the loading flag: the same three cases run with it and without
    // it.
    for (uint32_t flags : {0u, static_cast<uint32_t>(kTransferLoadingThread)})
    {
        SCOPED_TRACE(flags);
        for (const Case& c : {Case{0, nullptr}, Case{live, wrapper}, Case{destroyed, nullptr}})
        {
            // A live object must give its existing wrapper, the same pointer as above, and not a
            // second wrapper for the same object.
            EXPECT_EQ(InstanceIDToScriptingObject(c.instanceID, flags), c.expected) << c.instanceID;
            // The transfer variant has to agree even when it is given null for both of its middle
            // arguments.
            EXPECT_EQ(InstanceIDToScriptingObjectForTransfer(c.instanceID, nullptr, nullptr, flags), c.expected) << c.instanceID;
        }
    }
    DestroyObjectHighLevel(gameObject, true);
}

// ---- The "m_Enabled" binding -----------------------------------------------------------

// Records the bindings the module is given.
class FakeAnimationModule final : public IAnimation
{
public:
    void RegisterCustomBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        // Only recorded; the binding is never called through the module, and the tests reach it by
        // GetMonoBehaviourPropertyBinding.
        registered.push_back({classID, bindingKind, binding});
    }

    struct Registration
    {
        int32_t classID;
        int32_t bindingKind;
        IAnimationBinding* binding;
    };
    std::vector<Registration> registered;
};

class MonoBehaviourBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The module has to be in place first, as registering without one creates no binding.
        SetIAnimation(&m_Module);
        RegisterMonoBehaviourPropertyBinding();
        TakeJournal();
    }

    void TearDown() override
    {
        // Reverse order of SetUp: the binding goes while the module is still set, and the module
        // pointer is cleared before m_Module is destroyed.
        UnregisterMonoBehaviourPropertyBinding();
        SetIAnimation(nullptr);
        for (InstanceID instanceID : m_Objects)
        {
            // Identifiers are kept instead of pointers, so an object that is already gone is
            // skipped here and not used after its destruction.
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object, true);
        }
        // Destroying the toggles may add entries, which must not leak into the next test.
        TakeJournal();
    }

    MonoBehaviour& AddToggle(bool enabled)
    {
        GameObject* gameObject = CreateGameObjectWithName("Animated");
        // Noted before the remaining steps, so TearDown removes the object even if one of them
        // fails.
        m_Objects.push_back(gameObject->GetInstanceID());
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        CreateScriptableObjectInstance(*behaviour, FieldsClass("Toggle"), nullptr);
        // Set while the behaviour belongs to no game object yet, so a toggle that starts disabled
        // is already disabled when it is added.
        behaviour->SetEnabled(enabled);
        gameObject->AddComponentInternal(*behaviour);
        return *behaviour;
    }

    FakeAnimationModule m_Module;
    std::vector<InstanceID> m_Objects;
};

TEST_F(MonoBehaviourBindingTest, IsRegisteredForScriptBehavioursOnlyWithTheAnimationModule)
{
    ASSERT_EQ(m_Module.registered.size(), 1u);
    EXPECT_EQ(m_Module.registered[0].classID, ClassID::kMonoBehaviour);
    EXPECT_EQ(m_Module.registered[0].bindingKind, 24);
    EXPECT_EQ(m_Module.registered[0].binding, GetMonoBehaviourPropertyBinding());
    // TearDown unregisters once more after this, so a repeated call must do no harm.
    UnregisterMonoBehaviourPropertyBinding();
    EXPECT_EQ(GetMonoBehaviourPropertyBinding(), nullptr);

    // With no module set, registering must leave the binding null and not create one that nobody
    // uses.
    SetIAnimation(nullptr);
    RegisterMonoBehaviourPropertyBinding();
    EXPECT_EQ(GetMonoBehaviourPropertyBinding(), nullptr);
}

TEST_F(MonoBehaviourBindingTest, ACurveValueNearZeroDisablesAndAnyOtherEnables)
{
    struct Case
    {
        bool enabledBefore;
        float value;
        bool enabledAfter;
        const char* journal;
    };
    // The limit belongs to the disabling side: 0.001 still disables. The distance from zero
    // decides and not the sign, so -0.5 enables. The last row changes nothing, as the toggle is
    // already enabled, and so no message may be sent.
    const Case cases[] = {
        {true, 0.0005f, false, "Toggle OnDisable\n"},
        {true, 0.001f, false, "Toggle OnDisable\n"},
        {false, 0.5f, true, "Toggle OnEnable\n"},
        {false, -0.5f, true, "Toggle OnEnable\n"},
        {true, -0.5f, true, ""},
    };
    const MonoBehaviourPropertyBinding* binding = GetMonoBehaviourPropertyBinding();
    ASSERT_NE(binding, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        MonoBehaviour& behaviour = AddToggle(c.enabledBefore);
        // Drops what adding the toggle wrote, so the journal checked below holds only the effect
        // of SetFloatValue.
        TakeJournal();
        const AnimationBindingRecord bound{&behaviour, 0};
        // The flag reads as exactly 1 or 0; the curve value written before is not remembered, so
        // after 0.5 the binding gives 1.
        EXPECT_EQ(binding->GetFloatValue(bound), c.enabledBefore ? 1.0f : 0.0f);
        binding->SetFloatValue(bound, c.value);
        EXPECT_EQ(behaviour.GetEnabled(), c.enabledAfter);
        EXPECT_EQ(binding->GetFloatValue(bound), c.enabledAfter ? 1.0f : 0.0f);
        EXPECT_EQ(TakeJournal(), c.journal);
    }
}

TEST_F(MonoBehaviourBindingTest, BindsOnlyTheEnabledAttributeOfFloatCurves)
{
    struct Case
    {
        const char* attribute;
        uint32_t flags;
        int32_t bound;
    };
    // The name must match completely and in case, so neither "m_enabled" nor "m_Enabled.x" binds.
    // The right name is refused too when the flags are 1, and a null name is answered with 0.
    const Case cases[] = {
        {"m_Enabled", 0, 1}, {"m_Enabled", 1, 0}, {"m_enabled", 0, 0}, {"m_Enabled.x", 0, 0}, {nullptr, 0, 0},
    };
    const MonoBehaviourPropertyBinding* binding = GetMonoBehaviourPropertyBinding();
    ASSERT_NE(binding, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute != nullptr ? c.attribute : "null");
        SCOPED_TRACE(c.flags);
        AnimationBindingRecord record;
        EXPECT_EQ(binding->BindAttribute(c.attribute, c.flags, record), c.bound);
        // The value type is the same whether or not the attribute was bound, so it is checked in
        // every case, on records that were refused too.
        EXPECT_EQ(binding->GetValueType(record), PseudoTypes::kBool);
    }
    AnimationBindingRecord record;
    // The binding offers no name for display, not even for the attribute it binds, and has no
    // object reference to give, hence the 0.
    EXPECT_STREQ(binding->GetAttributeName(), "");
    EXPECT_STREQ(binding->GetAttributeNameForText("m_Enabled"), "");
    EXPECT_EQ(binding->GetPPtrValue(record), 0);
}
} // namespace
