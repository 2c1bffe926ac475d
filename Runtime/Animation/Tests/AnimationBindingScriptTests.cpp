// Curves on script fields of Test.AnimatedFields: the float and bool fields
// bind and write, the object fields that name no other engine class do not,
// one table serves every instance of a class and is rebuilt once all scenes
// are unloaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Tests/Common/AnimationScriptTest.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"
#include "Runtime/Animation/Tests/Common/AnimationTestClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using animation_test::Binding;
using animation_test::Crc;
using behaviour_testing::FixtureClass;

constexpr uint16_t kScriptClassID = 114;
// What binding the "target" field has to answer: the class of the object the field refers to.
constexpr int32_t kTransformClassID = 4;

// Each test gets a game object with one fields behaviour and a script object made from that
// behaviour's class, because a curve names its script by instance identifier.
class AnimationBindingScriptTest : public animation_test::AnimationScriptTest
{
protected:
    void SetUp() override
    {
        m_Object = CreateGameObjectWithComponents("Animated", "Transform", nullptr);
        m_Fields = AddFields(*m_Object);
        ASSERT_NE(nullptr, m_Fields);
        m_Script = CreateMonoScriptForClass(m_Fields->GetClass());
        ASSERT_NE(nullptr, m_Script);
    }
    void TearDown() override
    {
        // Teardown also runs after a failed assertion in SetUp, when either pointer may still be
        // null.
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object, true);
        if (m_Script != nullptr)
            DestroySingleObject(m_Script);
    }
    static MonoBehaviour* AddFields(GameObject& object)
    {
        EngineString message;
        auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithRequirements(
            object, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(FixtureClass("Test", "AnimatedFields")), &message));
        // Not fatal, so null can be returned; SetUp stops on it with its own assertion.
        EXPECT_NE(nullptr, behaviour) << message;
        return behaviour;
    }
    static AnimationBindingCache& Cache() { return *GetAnimationBindingCache(); }
    // A curve of the behaviour's script on the field.
    GenericBinding ScriptBinding(const char* field, uint8_t isPPtrCurve = 0) const
    {
        // Path 0 means the object whose transform is passed to the bind call, so the same binding
        // can be resolved against different objects.
        GenericBinding binding = Binding(0, Crc(field), kScriptClassID, 0, isPPtrCurve);
        binding.script = m_Script->GetInstanceID();
        return binding;
    }
    int32_t BindFloat(const char* field, BoundCurve& out)
    {
        return BindFloatCurve(Cache(), ScriptBinding(field), m_Object->GetTransform(), out);
    }

    GameObject* m_Object = nullptr;
    MonoBehaviour* m_Fields = nullptr;
    MonoScript* m_Script = nullptr;
};

// The return value gives the kind of value bound and the curve tells where to write; a rejected
// field must show in both, as -1 and as unbound.
TEST_F(AnimationBindingScriptTest, FloatAndBoolFieldsBindAndWrite)
{
    BoundCurve speed;
    EXPECT_EQ(kBoundValueFloat, BindFloat("speed", speed));
    ASSERT_EQ(kBindFloat, speed.targetType);
    EXPECT_EQ(m_Fields, speed.targetObject);
    EXPECT_TRUE(WriteBoundFloat(speed, 2.5f));
    EXPECT_FALSE(WriteBoundFloat(speed, 2.5f)) << "the same value changes nothing";
    EXPECT_EQ(2.5f, ReadBoundFloat(speed));

    BoundCurve flag;
    EXPECT_EQ(kBoundValueBool, BindFloat("flag", flag));
    ASSERT_EQ(kBindBool, flag.targetType);
    struct Row
    {
        float value;
        uint8_t stored;
        // The expected result of the write: whether the stored value differs from the one before.
        bool changed;
    };
    // The rows build on each other, since each write starts from the byte the last one left.
    // 0.0005 is stored as 0 and changes nothing, -0.5 turns it to 1, 0.75 keeps it, and -0.001
    // turns it back to 0. So the sign doesn't matter, and a magnitude of 0.001 still counts as
    // false.
    for (const Row& row : {Row{0.0005f, 0, false}, Row{-0.5f, 1, true}, Row{0.75f, 1, false}, Row{-0.001f, 0, true}})
    {
        EXPECT_EQ(row.changed, WriteBoundFloat(flag, row.value)) << row.value;
        // Reads the field's own byte, so that a fault shared by the write and read functions can't
        // hide.
        EXPECT_EQ(row.stored, *static_cast<const uint8_t*>(flag.targetPtr)) << row.value;
        EXPECT_EQ(static_cast<float>(row.stored), ReadBoundFloat(flag)) << row.value;
    }

    BoundCurve count;
    EXPECT_EQ(-1, BindFloat("count", count)) << "an int is not animatable";
    EXPECT_EQ(kUnbound, count.targetType);
}

TEST_F(AnimationBindingScriptTest, OnlyObjectFieldsOfOtherEngineClassesBind)
{
    struct Row
    {
        const char* field;
        int32_t answer;
    };
    for (const Row& row : {Row{"target", kTransformClassID}, Row{"gauge", -1}, Row{"peer", -1}, Row{"gauge.deep", -1}})
    {
        // A fresh curve for each row, so an unbound result can't be left over from the row before.
        BoundCurve bound;
        const int32_t answer = BindObjectCurve(Cache(), ScriptBinding(row.field, 1), m_Object->GetTransform(), bound);
        EXPECT_EQ(row.answer, answer) << row.field;
        EXPECT_EQ(row.answer == -1 ? kUnbound : kBindScriptObjectReference, bound.targetType) << row.field;
    }
    BoundCurve target;
    BindObjectCurve(Cache(), ScriptBinding("target", 1), m_Object->GetTransform(), target);
    // Object curves carry instance identifiers rather than pointers, in both directions.
    EXPECT_TRUE(WriteBoundObject(target, m_Object->GetTransform().GetInstanceID()));
    EXPECT_EQ(m_Object->GetTransform().GetInstanceID(), ReadBoundObject(target));
}

TEST_F(AnimationBindingScriptTest, InstancesShareOneTableUntilAllScenesUnload)
{
    // The cache is shared with other tests, so it is emptied first; otherwise the count of one
    // below would prove nothing.
    Cache().FreeScriptClassTables();
    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", nullptr);
    MonoBehaviour* second = AddFields(*other);
    BoundCurve first;
    BoundCurve again;
    EXPECT_EQ(kBoundValueFloat, BindFloat("speed", first));
    // The binding names the script, not an instance: resolved against the other object's
    // transform, it has to reach the second behaviour through the table the first one built.
    EXPECT_EQ(kBoundValueFloat, BindFloatCurve(Cache(), ScriptBinding("speed"), other->GetTransform(), again));
    EXPECT_EQ(second, again.targetObject);
    EXPECT_EQ(1u, Cache().GetScriptClassTableCount()) << "built from the first";

    // Raises the callback directly in place of unloading scenes; the behaviours stay alive, so the
    // rebinding below still has its target.
    GetGlobalCallbacks().worldDestroyed.Invoke();
    EXPECT_EQ(0u, Cache().GetScriptClassTableCount()) << "the script classes may be gone";
    EXPECT_EQ(kBoundValueFloat, BindFloat("speed", first));
    EXPECT_EQ(1u, Cache().GetScriptClassTableCount()) << "rebuilt on the next binding";
    // The fixture knows only its own object, so this one is destroyed here.
    DestroyObjectHighLevel(other, true);
}

TEST_F(AnimationBindingScriptTest, AValueArrayWritesTheFieldsAndTellsEachBehaviourOnce)
{
    GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
    // The curves' path is the hash of the child's name, which resolves only below the root they
    // are bound from.
    child->GetTransform().SetParent(&m_Object->GetTransform());
    MonoBehaviour* childFields = AddFields(*child);
    auto curve = [&](uint32_t path, const char* field)
    {
        GenericBinding binding = ScriptBinding(field);
        binding.path = path;
        return binding;
    };
    // Two fields on each of two behaviours, so that one notification per behaviour can be told
    // from one per field.
    animation_test::TestClip clip(4, {}, {curve(0, "speed"), curve(0, "flag"), curve(Crc("Child"), "speed"), curve(Crc("Child"), "flag")});
    dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
    clips.push_back(&clip.clip);
    vorbelt::memory::VorbeltAllocator allocator(MemLabel::Animation);
    AnimationSetBindings* set = CreateAnimationSetBindings(clips, allocator);
    AnimatorGenericBindings* bindings = CreateGenericBindings(m_Object->GetTransform(), *set, true, allocator);
    ASSERT_EQ(4u, bindings->floatCount);
    vorbelt::ValueArray* values = vorbelt::CreateValueArray(*bindings->memory->layout, allocator);
    vorbelt::CopyValueArray(*bindings->memory->defaults, *values);
    float* floats = values->m_FloatValues.Get();
    for (uint64_t i = 0; i < bindings->floatCount; ++i)
    {
        const BoundCurve& bound = bindings->floats[i];
        // The order of the bindings is not assumed: the target object tells whose field it is and
        // the target type which field.
        const bool own = bound.targetObject == m_Fields;
        ASSERT_TRUE(own || bound.targetObject == childFields);
        // Binding i and its place in the value array can differ, hence the index table. The root
        // gets speed 1.5 and flag 0.0005, stored as false; the child gets 2.5 and -0.5, stored as
        // true. Bools travel as floats too.
        floats[set->floatValueIndices[i]] = bound.targetType == kBindFloat ? (own ? 1.5f : 2.5f) : (own ? 0.0005f : -0.5f);
    }
    // Discards what was recorded during setup, so only the write below is judged.
    behaviour_testing::TakeJournal();
    WriteFloatBindings(*bindings, *values);
    std::vector<std::string> lines = animation_test::JournalLines();
    // Which behaviour is told first is not part of the test.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ((std::vector<std::string>{"applied 1.500000 0", "applied 2.500000 1"}), lines) << "once per changed behaviour";
    // The same values again: each write finds its field unchanged, so no behaviour is told.
    WriteFloatBindings(*bindings, *values);
    EXPECT_TRUE(animation_test::JournalLines().empty()) << "nothing changed";

    // Released in reverse order of creation, with the allocator that made them.
    vorbelt::DestroyValueArray(values, allocator);
    DestroyGenericBindings(bindings, allocator);
    DestroyAnimationSetBindings(set, allocator);
}
} // namespace
