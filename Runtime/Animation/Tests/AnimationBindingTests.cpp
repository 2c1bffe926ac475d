// The clip's time range and the binding cache: curves bound by hashes to
// component fields, game-object active flags and custom bindings, and written
// through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Animation/Tests/Common/AnimationTestEnvironment.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// The initializer runs during static initialization, before any test body, and nothing below reads
// the pointer.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new animation_test::AnimationTestEnvironment());

using animation_test::Crc;
using animation_test::RecordingBinding;

// ---- Clip range ----

struct RangeCase
{
    const char* name;
    // Fills both objects in place. The cases that need a runtime clip hand its address to the
    // clip, so the test loop owns it and passes it in. The lambdas capture nothing and therefore
    // convert to this plain function pointer.
    void (*fill)(AnimationClip& clip, vorbelt::ClipConstant& runtime);
    float start;
    float stop;
};

TEST(AnimationClipRange, Cases)
{
    // The first row gives the fallback: a clip with no curves, events or runtime clip reports 0 to
    // 1.
    const RangeCase cases[] = {
        {"nothing", [](AnimationClip&, vorbelt::ClipConstant&) {}, 0.0f, 1.0f},
        {"object curve keys at 0 and 2 at 30 a second",
         [](AnimationClip& clip, vorbelt::ClipConstant&)
         {
             // An object curve holds its last key for one more sample, so the stop is 2 + 1/30,
             // about 2.033, and depends on the sample rate set here.
             clip.m_SampleRate = 30.0f;
             clip.m_PPtrCurves.push_back(AnimationClip::PPtrCurve());
             AnimationClip::PPtrCurve& curve = clip.m_PPtrCurves.back();
             curve.keys.push_back({0.0f, {}});
             curve.keys.push_back({2.0f, {}});
         },
         0.0f, 2.0f + 1.0f / 30.0f},
        {"an event at 5 stretches the stop",
         [](AnimationClip& clip, vorbelt::ClipConstant&)
         {
             // The curve alone spans 0.5 to 2. The event at 5 lies past the end and moves only the
             // stop; the start stays at 0.5 because no event comes earlier.
             AnimationCurve curve;
             curve.AddKey(AnimationCurve::Keyframe(0.5f, 0.0f));
             curve.AddKey(AnimationCurve::Keyframe(2.0f, 1.0f));
             clip.m_FloatCurves.push_back({curve});
             clip.m_Events.push_back({5.0f});
         },
         0.5f, 5.0f},
        {"the runtime clip's range",
         [](AnimationClip& clip, vorbelt::ClipConstant& runtime)
         {
             runtime.m_StartTime = 0.25f;
             runtime.m_StopTime = 3.0f;
             clip.SetRuntimeClip(&runtime, sizeof(runtime), dynamic_array<GenericBinding>(MemLabel::Animation));
         },
         0.25f, 3.0f},
        {"a runtime clip of size 0 counts as absent",
         [](AnimationClip& clip, vorbelt::ClipConstant& runtime)
         {
             // The times match the previous case on purpose: if size 0 were ignored, the result
             // would be 0.25 to 3 instead of the fallback 0 to 1.
             runtime.m_StartTime = 0.25f;
             runtime.m_StopTime = 3.0f;
             clip.SetRuntimeClip(&runtime, 0, dynamic_array<GenericBinding>(MemLabel::Animation));
         },
         0.0f, 1.0f},
    };
    for (const RangeCase& test : cases)
    {
        // A new clip for each case, because GetRange caches its result and a shared clip would
        // carry one case's range into the next.
        AnimationClip clip(MemLabel::BaseObject, kCreateObjectDefault);
        vorbelt::ClipConstant runtime{};
        test.fill(clip, runtime);
        const std::pair<float, float> range = clip.GetRange();
        EXPECT_FLOAT_EQ(test.start, range.first) << test.name;
        EXPECT_FLOAT_EQ(test.stop, range.second) << test.name;
        // The length is the stop time, not the stop minus the start: for the range 0.5 to 5 it is
        // 5, not 4.5.
        EXPECT_FLOAT_EQ(test.stop, clip.GetLength()) << test.name;
    }
}

TEST(AnimationClipRange, EventsWidenAndTheCacheHoldsUntilInvalidated)
{
    AnimationClip clip(MemLabel::BaseObject, kCreateObjectDefault);
    // With no curves the events alone set the range, from the earliest at 1 to the latest at 5.
    // The fallback of 0 to 1 takes no part.
    clip.m_Events.push_back({1.0f});
    clip.m_Events.push_back({5.0f});
    EXPECT_EQ(std::make_pair(1.0f, 5.0f), clip.GetRange());
    // Writing to the member directly does not tell the clip anything, so the cached range stays
    // until InvalidateRange is called. Code that edits curves or events in place has to make that
    // call itself.
    clip.m_Events.back().time = std::numeric_limits<float>::infinity();
    EXPECT_EQ(std::make_pair(1.0f, 5.0f), clip.GetRange()) << "cached";
    clip.InvalidateRange();
    EXPECT_EQ(std::make_pair(1.0f, 1.0f), clip.GetRange()) << "an infinite time is ignored; the range is not left open";
    EXPECT_EQ(nullptr, clip.GetRuntimeClip());
}

// ---- Binding cache ----

class AnimationBindingTest : public ::testing::Test
{
protected:
    // Creates a game object with a Transform at index 0 and the optional component at index 1. A
    // null component ends the argument list early, which leaves just the Transform. Only objects
    // without a parent are recorded for TearDown; a child is expected to go with its root.
    GameObject* Make(const char* name, GameObject* parent = nullptr, const char* component = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", component, nullptr);
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
    void TearDown() override
    {
        // The roots are kept as instance IDs and turned into pointers only here, so the list holds
        // no raw pointers while a test runs.
        for (InstanceID id : m_Roots)
            DestroyObjectHighLevel(Object::IDToPointer(id), true);
    }
    // The cache is global and shared by the tests, so tables and registrations made in one test
    // are still there in the next.
    AnimationBindingCache& Cache() { return *GetAnimationBindingCache(); }

    std::vector<InstanceID> m_Roots;
};

// Two cameras show what is shared and what is not: the field table belongs to the class, while the
// bound address belongs to the instance.
TEST_F(AnimationBindingTest, ComponentFieldsBindThroughOneTablePerClass)
{
    GameObject* first = Make("First", nullptr, "Camera");
    GameObject* second = Make("Second", nullptr, "Camera");
    Korva::Component* camera = first->GetComponentAtIndex(1);
    GenericBinding binding{};
    binding.classID = 20;
    // The attribute is the hash of the whole dotted path. The last part picks one float out of the
    // colour, which is what makes the field bindable.
    binding.attribute = Crc("m_BackGroundColor.g");
    BoundCurve a, b;
    EXPECT_EQ(kBoundValueFloat, BindFloatCurve(Cache(), binding, first->GetTransform(), a));
    // Read after the first bind and compared after the second, so a table rebuilt for the second
    // camera would show up as a different pointer.
    const ClassBindingTable* table = Cache().GetEngineClassTable(*camera, 20);
    EXPECT_EQ(kBoundValueFloat, BindFloatCurve(Cache(), binding, second->GetTransform(), b));
    EXPECT_EQ(table, Cache().GetEngineClassTable(*second->GetComponentAtIndex(1), 20)) << "one table serves both";
    EXPECT_EQ(kBindFloat, a.targetType);
    EXPECT_EQ(camera, a.targetObject);
    EXPECT_NE(a.targetPtr, b.targetPtr);
    // Starting at 1 compares each entry with its predecessor. The strict comparison also rules out
    // two fields with the same hash in one table.
    for (uint64_t i = 1; i < table->fieldCount; ++i)
        EXPECT_LT(table->fields[i - 1].hash, table->fields[i].hash) << "sorted by unsigned hash";

    // The result says whether the stored value changed. The first write therefore relies on the
    // camera's initial green not being 0.25 already.
    EXPECT_TRUE(WriteBoundFloat(a, 0.25f));
    EXPECT_FALSE(WriteBoundFloat(a, 0.25f)) << "an equal value is no change";
    EXPECT_FLOAT_EQ(0.25f, ReadBoundFloat(a));

    // The same BoundCurve is bound again, so a new bind replaces the earlier target instead of
    // needing a cleared one.
    binding.attribute = Crc("m_Enabled");
    ASSERT_EQ(kBoundValueBool, BindFloatCurve(Cache(), binding, first->GetTransform(), a)) << "a UInt8 marked as boolean";
    EXPECT_EQ(kBindBool, a.targetType);

    struct Row
    {
        uint32_t attribute;
        uint8_t isPPtrCurve;
        const char* why;
    };
    // Each row fails for a reason of its own, and both binders signal failure with -1 and leave
    // the curve unbound.
    for (const Row& row : {Row{Crc("m_BackGroundColor"), 0, "a colour is no float"},
                           Row{Crc("m_CullingMask.m_Bits"), 0, "an unsigned int is not animatable"},
                           Row{Crc("m_TargetTexture"), 1, "object curves bind only to scripts"}, Row{Crc("g"), 0, "the path is dotted"}})
    {
        binding.attribute = row.attribute;
        binding.isPPtrCurve = row.isPPtrCurve;
        BoundCurve none;
        EXPECT_EQ(-1, row.isPPtrCurve ? BindObjectCurve(Cache(), binding, first->GetTransform(), none)
                                      : BindFloatCurve(Cache(), binding, first->GetTransform(), none))
            << row.why;
        EXPECT_EQ(kUnbound, none.targetType) << row.why;
    }
    // The attribute is valid for class 20, but here it is looked up in class 4, so a hash counts
    // only together with its class.
    binding.classID = 4;
    binding.isPPtrCurve = 0;
    binding.attribute = Crc("m_BackGroundColor.g");
    BoundCurve none;
    EXPECT_EQ(-1, BindFloatCurve(Cache(), binding, second->GetTransform(), none)) << "no such field on the transform";
    binding.classID = 20;
    // The class and field are valid again, and this time the object has only a Transform, so there
    // is no component to bind to.
    EXPECT_EQ(-1, BindFloatCurve(Cache(), binding, Make("Bare")->GetTransform(), none)) << "no camera on the game object";
}

TEST_F(AnimationBindingTest, NodesMarkedNotAnimatableAreNeverInATable)
{
    GameObject* animated = Make("Animated", nullptr, "Animator");
    // Built directly and not through the cache, so this test owns the table and must free it
    // below.
    ClassBindingTable* table = BuildClassBindingTable(*animated->GetComponentAtIndex(1), nullptr, 95);
    std::vector<uint32_t> hashes;
    for (uint64_t i = 0; i < table->fieldCount; ++i)
        hashes.push_back(table->fields[i].hash);
    // Fields are found by the hash of their name, so a missing hash means the field cannot be
    // reached by a curve at all.
    for (const char* field : {"m_ApplyRootMotion", "m_LinearVelocityBlending", "m_HasTransformHierarchy",
                              "m_AllowConstantClipSamplingOptimization", "m_CullingMode"})
        EXPECT_EQ(hashes.end(), std::find(hashes.begin(), hashes.end(), Crc(field))) << field;
    FreeClassBindingTable(table);

    GenericBinding binding{};
    binding.classID = 95;
    binding.attribute = Crc("Speed");
    BoundCurve bound;
    // A successful bind with no target: the return value gives the kind of value, yet the target
    // type stays unbound. Callers have to test for -1 to detect failure and cannot go by the
    // target type alone.
    EXPECT_EQ(kBoundValueFloat, BindFloatCurve(Cache(), binding, animated->GetTransform(), bound))
        << "the Animator's own curves feed its parameters";
    EXPECT_EQ(kUnbound, bound.targetType);
}

TEST_F(AnimationBindingTest, ActiveFlagBindsOnlyBelowTheRoot)
{
    GameObject* root = Make("Root");
    GameObject* child = Make("Child", root);
    GenericBinding binding{};
    binding.classID = 1;
    binding.attribute = Crc("m_IsActive");
    EXPECT_EQ(Crc("m_IsActive"), Cache().GetIsActiveHash());
    BoundCurve bound;
    // The path is still 0 from the value initialization, which stands for the root, and the root's
    // own active flag is refused.
    EXPECT_EQ(-1, BindFloatCurve(Cache(), binding, root->GetTransform(), bound)) << "path 0 is the avatar root";
    EXPECT_EQ(kUnbound, bound.targetType);

    // Any real child has a non-zero path hash here; this alone turns the refused binding into an
    // accepted one, along with the child's transform.
    binding.path = Crc("Child");
    ASSERT_EQ(kBoundValueBool, BindFloatCurve(Cache(), binding, child->GetTransform(), bound));
    EXPECT_EQ(kBindGameObjectActive, bound.targetType);
    struct Row
    {
        float value;
        bool active;
    };
    // A value counts as true when its magnitude exceeds 0.001. So 0.001 and -0.001 are false,
    // 0.0011 is true, and -0.5 is true although it is negative.
    for (const Row& row : {Row{0.0005f, false}, Row{-0.5f, true}, Row{0.001f, false}, Row{0.0011f, true}, Row{-0.001f, false}})
    {
        // The write reports no change even when it switches the object, as from 0.0005 to -0.5.
        // The effect has to be read from the object itself.
        EXPECT_FALSE(WriteBoundFloat(bound, row.value));
        EXPECT_EQ(row.active, child->IsSelfActive()) << row.value;
        EXPECT_FLOAT_EQ(row.active ? 1.0f : 0.0f, ReadBoundFloat(bound));
    }
}

TEST(AnimationBoundValues, BoolBytesChangeOnlyWhenTheByteDoes)
{
    uint8_t byte = 0;
    // A bound curve is a plain aggregate, so a local byte can serve as the target without any game
    // object or cache.
    const BoundCurve bound{&byte, kBindBool, nullptr, nullptr, 0};
    struct Row
    {
        float value;
        uint8_t stored;
        bool changed;
    };
    // The rows run in order on the same byte: 0.0005 leaves it 0, -0.5 sets it to 1, 3.0 finds it
    // already 1 and reports no change, and 0.0 clears it. Reordering them would change the
    // expected results.
    for (const Row& row : {Row{0.0005f, 0, false}, Row{-0.5f, 1, true}, Row{3.0f, 1, false}, Row{0.0f, 0, true}})
    {
        EXPECT_EQ(row.changed, WriteBoundFloat(bound, row.value)) << row.value;
        EXPECT_EQ(row.stored, byte) << row.value;
    }
    // A value-initialized curve is unbound. Writes through it do nothing and report no change, and
    // reading an object gives 0.
    const BoundCurve unbound{};
    EXPECT_FALSE(WriteBoundFloat(unbound, 1.0f));
    EXPECT_FALSE(WriteBoundObject(unbound, 5));
    EXPECT_EQ(0, ReadBoundObject(unbound));
}

TEST(AnimationBindingStartup, ModulesRegisteredTheirBindings)
{
    ASSERT_NE(nullptr, GetAnimationBindingCache());
    // Copied into pairs so that class and index are matched together; each number appearing in
    // some entry would not be enough.
    std::vector<std::pair<int32_t, int32_t>> registered;
    for (const AnimationBindingCache::Registration& entry : GetAnimationBindingCache()->GetRegistrations())
        registered.emplace_back(entry.classID, entry.customIndex);
    for (const std::pair<int32_t, int32_t>& expected : {std::make_pair(224, 28), std::make_pair(114, 24)})
        EXPECT_NE(registered.end(), std::find(registered.begin(), registered.end(), expected)) << expected.first;
    EXPECT_NE(nullptr, GetAnimationBindingCache()->GetCustomBinding(28));
    EXPECT_NE(nullptr, GetAnimationBindingCache()->GetCustomBinding(24));
}

TEST_F(AnimationBindingTest, CustomBindingsWithinTheTablesOnly)
{
    // Static so that it outlives the test: the global cache is given its address, and nothing here
    // unregisters it.
    static RecordingBinding s_Binding;
    ASSERT_TRUE(Cache().RegisterCustomBinding(4, 29, &s_Binding));
    GameObject* root = Make("Root");
    GenericBinding binding{};
    binding.classID = 4;
    binding.customType = 29;
    binding.attribute = Crc("recorded");
    BoundCurve bound;
    ASSERT_EQ(kBoundValueFloat, BindFloatCurve(Cache(), binding, root->GetTransform(), bound));
    // For a custom binding the target type is the custom index itself, here 29.
    EXPECT_EQ(29, bound.targetType);
    // This write reports no change as well, although the read that follows returns the new 0.75.
    EXPECT_FALSE(WriteBoundFloat(bound, 0.75f));
    EXPECT_FLOAT_EQ(0.75f, ReadBoundFloat(bound));
    EXPECT_EQ(std::vector<uint32_t>{Crc("recorded")}, s_Binding.attributes);

    // The curve is still bound from the successful case above, so this also shows that a refused
    // bind resets it to unbound.
    binding.attribute = Crc("other");
    EXPECT_EQ(-1, BindFloatCurve(Cache(), binding, root->GetTransform(), bound)) << "the binding refuses the property";
    EXPECT_EQ(kUnbound, bound.targetType);

    struct Row
    {
        uint8_t customType;
        uint16_t classID;
    };
    // Each row differs from the working pair, index 29 and class 4, in one number only, so that
    // number is what makes the bind fail.
    for (const Row& row : {Row{31, 4}, Row{255, 4}, Row{29, 400}, Row{3, 4}})
    {
        binding.attribute = Crc("recorded");
        binding.customType = row.customType;
        binding.classID = row.classID;
        EXPECT_EQ(-1, BindFloatCurve(Cache(), binding, root->GetTransform(), bound)) << int(row.customType) << " " << row.classID;
        EXPECT_EQ(kUnbound, bound.targetType);
    }

    LogCapture log;
    // One argument is out of range in each call: index 40 with class 4, then class 400 with index
    // 3. Both are refused with a message and a false result.
    EXPECT_FALSE(Cache().RegisterCustomBinding(4, 40, &s_Binding));
    EXPECT_FALSE(Cache().RegisterCustomBinding(400, 3, &s_Binding));
    EXPECT_EQ((std::vector<std::string>{"Cannot register the animation binding of class 4 at index 40: outside the binding tables",
                                        "Cannot register the animation binding of class 400 at index 3: outside the binding tables"}),
              LogCapture::Messages());
    // Looking up an index outside the table gives null, so callers can pass one without checking
    // it first.
    EXPECT_EQ(nullptr, Cache().GetCustomBinding(40));
}
} // namespace
