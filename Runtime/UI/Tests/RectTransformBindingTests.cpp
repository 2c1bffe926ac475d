/*
 * Checks the animation binding that exposes a rect transform's local z as a float. The first tests
 * look at the registration kept by the fake animation module and at how names and flags decide
 * whether an attribute binds. The fixture tests then read and write values through a record, which
 * must first be given its target and passed through BindAttribute.
 */
#include "Runtime/UI/RectTransformPropertyBinding.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/Tests/Common/RectTransformTestEnvironment.h"

namespace
{
// The CRC-32 of "m_LocalPosition.z", worked out independently.
constexpr uint32_t kLocalPositionZID = 0x79354C53u;

const IAnimationBinding& Binding()
{
    const IAnimationBinding* binding = UI::RectTransform::GetAnimationBinding();
    EXPECT_NE(binding, nullptr);
    return *binding;
}

TEST(RectTransformBinding, IsRegisteredWithTheAnimationModule)
{
    const std::vector<FakeAnimation::Registration>& registrations = GetFakeAnimation().registrations;
    // Asserted rather than expected, because the lines after it index the first entry.
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].classID, ClassID::kRectTransform);
    EXPECT_EQ(registrations[0].bindingKind, 28);
    EXPECT_EQ(registrations[0].binding, UI::RectTransform::GetAnimationBinding());
}

// The name must match in full, and flags of 1 refuse even the right name while 2 does not. A
// refused bind returns 0 and leaves the record alone; the 7 stored beforehand is there to show it,
// and the value type of such a record is -1.
TEST(RectTransformBinding, BindsOnlyTheLocalDepthByName)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        int32_t result;
    };
    const Case cases[] = {
        {"m_LocalPosition.z", 0, 1},
        {"m_LocalPosition.z", 1, 0},
        {"m_LocalPosition.z", 2, 1},
        {"m_LocalPosition.x", 0, 0},
        {"m_LocalPosition", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.name != nullptr ? c.name : "null") << " flags " << c.flags);
        AnimationBindingRecord record;
        record.attributeID = 7;
        EXPECT_EQ(Binding().BindAttribute(c.name, c.flags, record), c.result);
        EXPECT_EQ(record.attributeID, c.result == 1 ? kLocalPositionZID : 7u);
        EXPECT_EQ(Binding().GetValueType(record), c.result == 1 ? 100002 : -1);
    }
}

TEST(RectTransformBinding, NamesItsAttribute)
{
    EXPECT_STREQ(Binding().GetAttributeName(), "m_LocalPosition.z");
    EXPECT_STREQ(Binding().GetAttributeNameForText("m_LocalPosition.z"), "");
    EXPECT_STREQ(Binding().GetAttributeNameForText("m_LocalPosition.y"), "m_LocalPosition.z");
    EXPECT_EQ(RectTransformPropertyBinding::GetAttributeID(), kLocalPositionZID);
}

class RectTransformBindingValues : public ::testing::Test
{
protected:
    // Binding succeeds for a plain transform and for a null target too, since name and flags
    // decide it. Whether the target fits shows only when a value is read or written.
    AnimationBindingRecord Bound(Object* target)
    {
        AnimationBindingRecord record;
        record.targetObject = target;
        EXPECT_EQ(Binding().BindAttribute("m_LocalPosition.z", 0, record), 1);
        return record;
    }
    UIObjects objects;
};

TEST_F(RectTransformBindingValues, GetsAndSetsTheLocalDepthOfARectTransform)
{
    UI::RectTransform& parent = objects.Make("Parent");
    UI::RectTransform& transform = objects.Make("Rect", &parent);
    transform.SetAnchoredPosition({10, 20});
    const AnimationBindingRecord record = Bound(&transform);
    // Made after the setup, so the calls counted below come from the writes through the binding.
    FakeScriptingCalls scripting(true);

    EXPECT_EQ(Binding().GetFloatValue(record), 0.0f);
    Binding().SetFloatValue(record, 5.0f);
    EXPECT_EQ(Binding().GetFloatValue(record), 5.0f);
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(10, 20, 5));
    EXPECT_EQ(transform.GetAnchoredPosition(), Vector2f(10, 20));
    // The write goes through the awake step, which reapplies driven properties.
    EXPECT_EQ(scripting.calls, 1);

    // The same value again changes nothing and awakes nothing.
    Binding().SetFloatValue(record, 5.0f);
    EXPECT_EQ(scripting.calls, 1);

    // The binding carries a float only, so the object reference reads as 0 and writing one leaves
    // the position as it was.
    EXPECT_EQ(Binding().GetPPtrValue(record), 0);
    Binding().SetPPtrValue(record, 1234);
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(10, 20, 5));
}

// The plain transform has a depth of 3, yet 0 is read and the 9 is not stored, so the target's
// class matters and not just its having a position. For the null target, getting past the last
// write is the whole check.
TEST_F(RectTransformBindingValues, OtherTargetsReadZeroAndAreNotWritten)
{
    Transform& plain = objects.MakePlain("Plain");
    plain.SetLocalPosition({1, 2, 3});
    const AnimationBindingRecord plainRecord = Bound(&plain);
    EXPECT_EQ(Binding().GetFloatValue(plainRecord), 0.0f);
    Binding().SetFloatValue(plainRecord, 9.0f);
    EXPECT_EQ(plain.GetLocalPosition(), Vector3f(1, 2, 3));

    const AnimationBindingRecord nothing = Bound(nullptr);
    EXPECT_EQ(Binding().GetFloatValue(nothing), 0.0f);
    Binding().SetFloatValue(nothing, 9.0f);
}
} // namespace
