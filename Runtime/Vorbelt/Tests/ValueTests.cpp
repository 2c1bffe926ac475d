/*
 * These tests cover typed value arrays, their masks and weights, and the blending built on them. A
 * constant lists entries by ID, type and index within the type, and arrays, masks and weights are
 * created from it with matching counts. Blending follows a fixed order: AccumulateValues adds
 * weighted inputs and records their weights, then CompleteValues fills the missing weight from the
 * defaults and normalises rotations. BlendLayerValues then puts a layer over a base. Blocks taken
 * from a VorbeltAllocator must be destroyed through it, which TypedConstant and BlendSet do for
 * their own.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "Runtime/Vorbelt/ValueBlending.h"
#include "Runtime/Vorbelt/WellKnownValueNames.h"

using namespace vorbelt;

namespace
{
// The terminating zero is not hashed, so the ID depends on the characters alone.
uint32_t NameID(const char* name)
{
    return CRC32End(UpdateCRC32(CRC32Begin(), name, std::strlen(name)));
}

// A constant of the given types, each entry indexed within its kind.
struct TypedConstant
{
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    ValueArrayConstant* constant = nullptr;

    explicit TypedConstant(const std::vector<uint32_t>& types)
    {
        constant = CreateValueArrayConstant(kUnfilledType, static_cast<uint32_t>(types.size()), allocator);
        // The type code is used as the index, so types passed in must be below 11.
        uint32_t perKind[11] = {};
        for (uint32_t i = 0; i < types.size(); ++i)
        {
            const uint32_t kind = types[i] == kTriggerType ? kBoolType : types[i];
            constant->m_Values[i] = {100 + i, types[i], perKind[kind]++};
        }
    }
    ~TypedConstant() { DestroyValueArrayConstant(constant, allocator); }
};

TEST(VorbeltValues, FindValueIndex)
{
    TypedConstant c({kFloatType, kFloatType, kIntType});
    // Entries 1 and 2 now share the ID 101, and the lookup must return the first of them. A null
    // constant and one without entries both give -1.
    c.constant->m_Values[2].m_ID = 101;
    EXPECT_EQ(FindValueIndex(nullptr, 100), -1);
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, allocator);
    EXPECT_EQ(FindValueIndex(empty, 0), -1);
    DestroyValueArrayConstant(empty, allocator);
    EXPECT_EQ(FindValueIndex(c.constant, 101), 1);
    EXPECT_EQ(FindValueIndex(c.constant, 7), -1);
    // A count below the original's keeps just the leading entries, here two of three.
    ValueArrayConstant* copy = CopyValueArrayConstant(*c.constant, 2, allocator);
    EXPECT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_Values[1].m_ID, 101u);
    DestroyValueArrayConstant(copy, allocator);
}

TEST(VorbeltValues, ArrayBlockIsExactAndStartsWithItsInitialValues)
{
    TypedConstant c({kTriggerType, kBoolType, kTriggerType});
    ValueArray* bools = CreateValueArray(*c.constant, c.allocator);
    // Triggers and bools are counted together, and a kind without entries gets a null array
    // instead of an empty block.
    EXPECT_EQ(bools->m_BoolCount, 3u);
    EXPECT_EQ(bools->m_PositionCount + bools->m_QuaternionCount + bools->m_ScaleCount + bools->m_FloatCount + bools->m_IntCount, 0u);
    EXPECT_TRUE(bools->m_PositionValues.IsNull());
    DestroyValueArray(bools, c.allocator);

    TypedConstant mixed({kFloatType, kPositionType, kQuaternionType, kScaleType, kIntType, kBoolType, kFloatType});
    const size_t size = ValueArrayBlockSize(*mixed.constant);
    // The header takes 96 bytes, then come three vectors of 16 for position, quaternion and scale,
    // two floats, one integer and one bool, 157 bytes in all. Kinds with stricter alignment come
    // first, so no padding is needed between them.
    EXPECT_EQ(size, 96u + 48 + 8 + 4 + 1);
    alignas(64) uint8_t buffer[256];
    memory::InPlaceAllocator exact(buffer, size);
    ValueArray* array = CreateValueArray(*mixed.constant, exact);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(exact.GetUsed(), size);
    // The single bool byte is the last one of the block, which shows that the layout uses the
    // computed size up to its end.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(array->m_BoolValues.Get()) + 1, buffer + size);
    // A new array holds neutral values: identity rotation, scale 1 with w left at 0, and zero for
    // floats.
    EXPECT_EQ(array->m_QuaternionValues[0].w, 1.0f);
    EXPECT_EQ(array->m_ScaleValues[0].x, 1.0f);
    EXPECT_EQ(array->m_ScaleValues[0].w, 0.0f);
    EXPECT_EQ(array->m_FloatValues[1], 0.0f);
}

TEST(VorbeltValues, InPlaceRefusalLeavesTheCursor)
{
    alignas(16) uint8_t buffer[64];
    memory::InPlaceAllocator allocator(buffer, sizeof(buffer));
    // After 3 bytes the next request is aligned up to 16 and ends at 32. Another 40 would end at
    // 72 of 64, so it is refused and the cursor stays at 32. The last 32 then fit exactly, and not
    // even one byte is left.
    EXPECT_EQ(allocator.Allocate(3, 1), buffer);
    EXPECT_EQ(allocator.Allocate(16, 16), buffer + 16);
    EXPECT_EQ(allocator.Allocate(40, 16), nullptr);
    EXPECT_EQ(allocator.GetUsed(), 32u);
    EXPECT_EQ(allocator.Allocate(32, 16), buffer + 32);
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
}

// A buffer sized too small is a fault of its owner: found in debug and test
// builds, and nothing is written through the refused block elsewhere.
TEST(VorbeltValuesDeathTest, CreationThatDoesNotFitIsRefused)
{
    // With the 96-byte header, one position and one float the block needs 116 bytes, more than the
    // 96 in the buffer.
    TypedConstant c({kPositionType, kFloatType});
    alignas(64) uint8_t buffer[96];
    memory::InPlaceAllocator small(buffer, sizeof(buffer));
#if KORVA_ASSERTS_ENABLED
    // The death test runs the call in a child process, so the cursor checked below is that of the
    // parent, which made no request.
    EXPECT_DEATH(CreateValueArray(*c.constant, small), "a value array did not fit its allocator");
#else
    EXPECT_EQ(CreateValueArray(*c.constant, small), nullptr);
#endif
    EXPECT_EQ(small.GetUsed(), 0u);
}

TEST(VorbeltValues, CopiesByKindByMapAndMasked)
{
    TypedConstant big({kFloatType, kFloatType, kIntType, kPositionType});
    TypedConstant small({kFloatType, kIntType});
    ValueArray* a = CreateValueArray(*big.constant, big.allocator);
    ValueArray* b = CreateValueArray(*small.constant, small.allocator);
    a->m_FloatValues[0] = 1;
    a->m_FloatValues[1] = 2;
    a->m_IntValues[0] = 3;
    // Copying goes kind by kind up to the smaller count. The second float and the position have no
    // place in b and are dropped.
    CopyValueArray(*a, *b);
    EXPECT_EQ(b->m_FloatValues[0], 1.0f);
    EXPECT_EQ(b->m_IntValues[0], 3);
    // Entry 0 skipped by -1; entry 1 takes the source's integer.
    b->m_FloatValues[0] = 5;
    b->m_IntValues[0] = 6;
    // This map has one number per destination entry and names the source entry, counted over all
    // types. Entry 2 of the source is its integer.
    const int32_t map[] = {-1, 2};
    CopyValuesByMap(*big.constant, *a, *small.constant, *b, map);
    EXPECT_EQ(b->m_FloatValues[0], 5.0f);
    EXPECT_EQ(b->m_IntValues[0], 3);
    b->m_IntValues[0] = 6;
    // A float from an integer and an integer from a float: both skipped.
    const int32_t intoInt[] = {2, 0};
    CopyValuesByMap(*big.constant, *a, *small.constant, *b, intoInt);
    EXPECT_EQ(b->m_FloatValues[0], 5.0f);
    EXPECT_EQ(b->m_IntValues[0], 6);
    // Here the direction is reversed: one number per source entry names the destination. Source
    // entry 1, the float 2, goes to entry 0, and source entry 2, the integer 3, goes to entry 1.
    const int32_t sourceMap[] = {-1, 0, 1, -1};
    CopyValuesBySourceMap(*big.constant, *a, *small.constant, *b, sourceMap);
    EXPECT_EQ(b->m_FloatValues[0], 2.0f);
    EXPECT_EQ(b->m_IntValues[0], 3);

    // A new mask has nothing set, so marking float 1 makes it the one value copied. The inversion
    // below then sets the rest and clears that one.
    ValueArrayMask* mask = CreateValueArrayMask(*big.constant, big.allocator);
    EXPECT_EQ(mask->m_FloatCount, 2u);
    mask->m_FloatValues[1] = 1;
    ValueArray* c = CreateValueArray(*big.constant, big.allocator);
    CopyValuesMasked(*a, *c, *mask);
    EXPECT_EQ(c->m_FloatValues[0], 0.0f);
    EXPECT_EQ(c->m_FloatValues[1], 2.0f);
    InvertValueArrayMask(*mask);
    EXPECT_EQ(mask->m_FloatValues[0], 1);
    EXPECT_EQ(mask->m_FloatValues[1], 0);
    ValueArrayMask* other = CreateValueArrayMask(*big.constant, big.allocator);
    FillValueArrayMask(*other, 1);
    other->m_FloatValues[0] = 0;
    // Float 0 is set in the first mask and cleared in the second, so it drops out. The position is
    // set in both and stays.
    AndValueArrayMask(*mask, *other);
    EXPECT_EQ(mask->m_FloatValues[0], 0);
    EXPECT_EQ(mask->m_PositionValues[0], 1);
    DestroyValueArrayMask(other, big.allocator);
    DestroyValueArrayMask(mask, big.allocator);
    DestroyValueArray(a, big.allocator);
    DestroyValueArray(b, small.allocator);
    DestroyValueArray(c, big.allocator);
}

TEST(VorbeltValues, WeightGroupsPutIntegersBeforeFloatsAndLayFloatsFirst)
{
    TypedConstant c({kIntType, kFloatType, kFloatType, kPositionType});
    ValueArrayWeight* w = CreateValueArrayWeight(*c.constant, c.allocator);
    EXPECT_EQ(w->m_IntCount, 1u);
    EXPECT_EQ(w->m_FloatCount, 2u);
    // A position has one weight, not one per component, so the floats start one place after it. In
    // the block the two float weights come before the integer weight, while the count fields in
    // the struct are the other way round.
    EXPECT_EQ(w->m_FloatValues.Get(), w->m_PositionValues.Get() + 1);
    EXPECT_EQ(w->m_IntValues.Get(), w->m_FloatValues.Get() + 2);
    EXPECT_LT(offsetof(ValueArrayWeight, m_IntCount), offsetof(ValueArrayWeight, m_FloatCount));
    FillValueArrayWeight(*w, 0.5f);
    // Weights are floats for integer values too, otherwise 0.5 would be lost.
    EXPECT_EQ(w->m_IntValues[0], 0.5f);
    DestroyValueArrayWeight(w, c.allocator);
}

TEST(VorbeltNames, IdentifiersAreTheNamesCRC)
{
    EXPECT_EQ(GetWellKnownValueID(43), NameID("GravityWeight"));
    EXPECT_STREQ(GetWellKnownValueNameTable()[43].m_Name, "GravityWeight");
    EXPECT_STREQ(GetWellKnownValueNameTable()[102].m_Name, "DynamicCurve");
    EXPECT_STREQ(GetWellKnownValueNameTable()[73].m_Name, "LeftFootX");
    // Names with and without a dot stand for different values, so their hashes must not coincide.
    // The table positions are fixed as well, as these checks look entries up by number.
    for (uint32_t dotted : {67u, 68u, 69u, 70u})
    {
        EXPECT_NE(GetWellKnownValueID(73), GetWellKnownValueID(dotted));
        EXPECT_NE(GetWellKnownValueID(74), GetWellKnownValueID(dotted));
    }
    EXPECT_EQ(GetWellKnownValueID(67), NameID("LeftFoot.WeightT"));
}

// One of each blended kind, with masks and weights, for the blending cases.
struct BlendSet
{
    // The constant is declared first because the members below are created from it and its
    // allocator. Members are destroyed in reverse, so it also outlives the arrays released in the
    // destructor body.
    TypedConstant c{{kPositionType, kQuaternionType, kScaleType, kFloatType, kIntType, kFloatType}};
    ValueArray* out = CreateValueArray(*c.constant, c.allocator);
    ValueArray* in1 = CreateValueArray(*c.constant, c.allocator);
    ValueArray* in2 = CreateValueArray(*c.constant, c.allocator);
    ValueArray* defaults = CreateValueArray(*c.constant, c.allocator);
    ValueArrayMask* touched = CreateValueArrayMask(*c.constant, c.allocator);
    ValueArrayMask* all = CreateValueArrayMask(*c.constant, c.allocator);
    ValueArrayWeight* weights = CreateValueArrayWeight(*c.constant, c.allocator);

    BlendSet() { FillValueArrayMask(*all, 1); }
    ~BlendSet()
    {
        for (ValueArray* a : {out, in1, in2, defaults})
            DestroyValueArray(a, c.allocator);
        DestroyValueArrayMask(touched, c.allocator);
        DestroyValueArrayMask(all, c.allocator);
        DestroyValueArrayWeight(weights, c.allocator);
    }
};

TEST(VorbeltBlending, MixerAccumulatesAndCompletes)
{
    BlendSet s;
    s.in1->m_FloatValues[0] = 4;
    s.in2->m_FloatValues[0] = 8;
    s.defaults->m_FloatValues[0] = 10;
    s.in1->m_IntValues[0] = 1;
    s.in2->m_IntValues[0] = 2;
    const float4 q = {0.6f, 0, 0, 0.8f};
    s.in1->m_QuaternionValues[0] = q;
    // The negated quaternion is the same rotation. Accumulating must flip it to the side of the
    // first, otherwise the two quarters would cancel to zero instead of adding up to 0.5 q.
    s.in2->m_QuaternionValues[0] = {-q.x, -q.y, -q.z, -q.w};
    AccumulateValues(*s.out, *s.weights, *s.touched, *s.in1, *s.all, 0.25f);
    AccumulateValues(*s.out, *s.weights, *s.touched, *s.in2, *s.all, 0.25f);
    EXPECT_FLOAT_EQ(s.out->m_FloatValues[0], 0.25f * 4 + 0.25f * 8);
    // Integers cannot be mixed, so one input supplies the value, and on a tie the earlier one
    // stays.
    EXPECT_EQ(s.out->m_IntValues[0], 1) << "equal integer weights keep the first";
    EXPECT_NEAR(s.out->m_QuaternionValues[0].x, 2 * 0.25f * q.x, 1e-6f);
    EXPECT_NEAR(s.out->m_QuaternionValues[0].w, 2 * 0.25f * q.w, 1e-6f);
    // Weights 0.25 and 0.5 with default 10: completion adds 0.25 x 10.
    BlendSet t;
    t.in1->m_FloatValues[0] = 4;
    t.in2->m_FloatValues[0] = 8;
    t.defaults->m_FloatValues[0] = 10;
    AccumulateValues(*t.out, *t.weights, *t.touched, *t.in1, *t.all, 0.25f);
    AccumulateValues(*t.out, *t.weights, *t.touched, *t.in2, *t.all, 0.5f);
    CompleteValues(*t.out, *t.all, *t.weights, t.defaults);
    EXPECT_FLOAT_EQ(t.out->m_FloatValues[0], 0.25f * 4 + 0.5f * 8 + 0.25f * 10);
    EXPECT_NEAR(t.out->m_QuaternionValues[0].w, 1.0f, 1e-6f);
}

TEST(VorbeltBlending, AllInputsOfWeightZeroWithoutDefaultsGiveTheIdentity)
{
    BlendSet s;
    // With weight 0 the summed quaternion has length 0 and cannot be normalised. Without defaults
    // to fill in, completion has to supply the identity itself.
    AccumulateValues(*s.out, *s.weights, *s.touched, *s.in1, *s.all, 0.0f);
    CompleteValues(*s.out, *s.all, *s.weights, nullptr);
    const float4 q = s.out->m_QuaternionValues[0];
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
}

TEST(VorbeltBlending, LayersOverrideAddAndKeepOutsideTheMask)
{
    // Overriding moves from base 2 towards layer 5, so half weight gives 3.5. Adding gives 2 + 0.5
    // x 5 = 4.5. The integer switches to the layer's 7 at full override weight and otherwise keeps
    // the base's 3.
    const struct
    {
        bool additive;
        float weight;
        float expectedFloat;
        int32_t expectedInt;
    } cases[] = {
        {false, 1.0f, 5.0f, 7}, // copies the layer
        {false, 0.0f, 2.0f, 3}, // keeps the previous, integers too
        {false, 0.5f, 3.5f, 3},
        {true, 0.5f, 2.0f + 2.5f, 3}, // untouched: adds to the base, not the stale output
    };
    for (const auto& c : cases)
    {
        BlendSet s;
        s.in1->m_FloatValues[0] = 2; // base
        s.in1->m_IntValues[0] = 3;
        s.in2->m_FloatValues[0] = 5; // layer
        s.in2->m_IntValues[0] = 7;
        s.in2->m_FloatValues[1] = 9;
        // The 100 must not show up in a result: a value still marked untouched takes its base from
        // in1 and not from the output.
        s.out->m_FloatValues[0] = 100; // stale
        s.out->m_FloatValues[1] = 11;
        ValueArrayMask* layerMask = CreateValueArrayMask(*s.c.constant, s.c.allocator);
        FillValueArrayMask(*layerMask, 1);
        layerMask->m_FloatValues[1] = 0;
        // A 1 here means not written yet. The call clears the marks of the values it writes, so
        // float 1, which the layer mask excludes, keeps both its mark and its 11.
        ValueArrayMask* untouched = CreateValueArrayMask(*s.c.constant, s.c.allocator);
        FillValueArrayMask(*untouched, 1);
        BlendLayerValues(*s.in1, *s.in2, *layerMask, c.additive, *s.out, *untouched, c.weight);
        EXPECT_FLOAT_EQ(s.out->m_FloatValues[0], c.expectedFloat) << c.additive << " " << c.weight;
        EXPECT_EQ(s.out->m_IntValues[0], c.expectedInt) << c.additive << " " << c.weight;
        EXPECT_EQ(s.out->m_FloatValues[1], 11.0f);
        EXPECT_EQ(untouched->m_FloatValues[1], 1);
        EXPECT_EQ(untouched->m_FloatValues[0], 0);
        DestroyValueArrayMask(layerMask, s.c.allocator);
        DestroyValueArrayMask(untouched, s.c.allocator);
    }
}

TEST(VorbeltBlending, ReferenceDifferenceAppliesBack)
{
    BlendSet s;
    // The sine and cosine take half-angles, so the rotations about Y are 0.6 and 1.6. Their
    // difference is a rotation of 1.0, whose y component is sin(0.5).
    const float4 reference = {0, std::sin(0.3f), 0, std::cos(0.3f)};
    const float4 value = {0, std::sin(0.8f), 0, std::cos(0.8f)};
    s.in1->m_QuaternionValues[0] = reference;
    s.in2->m_QuaternionValues[0] = value;
    s.in1->m_FloatValues[0] = 1;
    s.in2->m_FloatValues[0] = 4;
    // The difference replaces the second array in place, so in2 now holds 4 - 1 = 3 for the float.
    SubtractReferenceValues(*s.in1, *s.in2, *s.all);
    EXPECT_NEAR(s.in2->m_QuaternionValues[0].y, std::sin(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(s.in2->m_FloatValues[0], 3.0f);
    // out = identity; applying (in2 - identity) with weight 1 gives in2.
    ValueArray* identity = CreateValueArray(*s.c.constant, s.c.allocator);
    ApplyValueDifference(*s.in2, *identity, *s.out, *s.all, 1.0f);
    EXPECT_NEAR(s.out->m_QuaternionValues[0].y, std::sin(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(s.out->m_FloatValues[0], 3.0f);
    DestroyValueArray(identity, s.c.allocator);
}
} // namespace
