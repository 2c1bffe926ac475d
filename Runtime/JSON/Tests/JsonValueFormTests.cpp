#include "Runtime/JSON/JsonValueForms.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Strings/EngineString.h"

#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Objects/PPtr.h"

namespace
{
template <class T> std::string WriteMember(T& value, uint32_t metaFlags = 0)
{
    JsonWriteTransfer writer(0);
    writer.Transfer(value, "v", metaFlags);
    EngineString text;
    writer.OutputToString(text, false);
    return std::string(text.c_str(), text.size());
}

template <class T> T ReadMember(const std::string& text, T start, uint32_t metaFlags = 0)
{
    JsonReadTransfer reader(text.c_str(), 0, MemLabel::TempAlloc, false);
    reader.Transfer(start, "v", metaFlags);
    EXPECT_TRUE(reader.DidReadLastProperty()) << text;
    return start;
}

// Writes the value, checks the text, and reads it back over start.
template <class T> T RoundTrip(T value, const std::string& expected, T start = T())
{
    const std::string text = WriteMember(value);
    EXPECT_EQ(text, expected);
    return ReadMember(text, start);
}
} // namespace

TEST(JsonValueForms, SmallValuesRoundTrip)
{
    EXPECT_EQ(RoundTrip(Vector2f(1, -2), "{\"v\":{\"x\":1.0,\"y\":-2.0}}"), Vector2f(1, -2));
    EXPECT_EQ(RoundTrip(Vector3f(0.1f, 2, 3), "{\"v\":{\"x\":0.10000000149011612,\"y\":2.0,\"z\":3.0}}"), Vector3f(0.1f, 2, 3));
    EXPECT_EQ(RoundTrip(Quaternionf(0, 0, 0, 1), "{\"v\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0}}", Quaternionf(5, 5, 5, 5)),
              Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(RoundTrip(Rectf(1, 2, 3, 4), "{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}"),
              Rectf(1, 2, 3, 4));
    EXPECT_EQ(RoundTrip(ColorRGBAf(1, 0.5f, 0, 1), "{\"v\":{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":1.0}}"), ColorRGBAf(1, 0.5f, 0, 1));
    EXPECT_EQ(RoundTrip(ColorRGBA32(255, 0, 7, 128), "{\"v\":{\"r\":255,\"g\":0,\"b\":7,\"a\":128}}"), ColorRGBA32(255, 0, 7, 128));

    const AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    const AABB back = RoundTrip(box, "{\"v\":{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":4.0,\"y\":5.0,\"z\":6.0}}}");
    EXPECT_EQ(back.m_Center, box.m_Center);
    EXPECT_EQ(back.m_Extent, box.m_Extent);
}

TEST(JsonValueForms, MatrixMembersAreRowThenColumn)
{
    Matrix4x4f m{};
    m.Get(0, 3) = 5.0f;
    const std::string text = WriteMember(m);
    EXPECT_EQ(text.rfind("{\"v\":{\"e00\":0.0,\"e01\":0.0,\"e02\":0.0,\"e03\":5.0,\"e10\":0.0", 0), 0u) << text;
    const Matrix4x4f back = ReadMember(text, Matrix4x4f{});
    EXPECT_EQ(back.m_Data[12], 5.0f);

    // A lone "e03" goes to float number 12; the rest keep their values.
    Matrix4x4f start{};
    start.m_Data[0] = 1.0f;
    const Matrix4x4f partial = ReadMember("{\"v\":{\"e03\":7}}", start);
    EXPECT_EQ(partial.m_Data[12], 7.0f);
    EXPECT_EQ(partial.m_Data[0], 1.0f);
}

TEST(JsonValueForms, CurvesAndKeyframes)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f, 0.5f, 0.25f));
    curve.AddKey(Keyframe(1.0f, 2.0f));
    curve.SetPreInfinity(kWrapRepeat);
    const std::string text = WriteMember(curve);
    EXPECT_EQ(text, "{\"v\":{\"serializedVersion\":\"2\",\"m_Curve\":["
                    "{\"serializedVersion\":\"2\",\"time\":0.0,\"value\":1.0,\"inSlope\":0.5,\"outSlope\":0.25},"
                    "{\"serializedVersion\":\"2\",\"time\":1.0,\"value\":2.0,\"inSlope\":0.0,\"outSlope\":0.0}],"
                    "\"m_PreInfinity\":1,\"m_PostInfinity\":2,\"m_RotationOrder\":4}}");
    AnimationCurve back = ReadMember(text, AnimationCurve());
    ASSERT_EQ(back.GetKeyCount(), 2);
    EXPECT_EQ(back.GetKey(0).outSlope, 0.25f);
    EXPECT_EQ(back.GetPreInfinity(), kWrapRepeat);
    EXPECT_EQ(back.GetKeys().get_memory_label(), MemLabel::Animation) << "the keys keep the curve's label";
    EXPECT_FLOAT_EQ(back.Evaluate(1.0f), 2.0f);

    // Null clears the keys; another kind leaves them.
    EXPECT_EQ(ReadMember("{\"v\":{\"m_Curve\":null}}", back).GetKeyCount(), 0);
    EXPECT_EQ(ReadMember("{\"v\":{\"m_Curve\":5}}", back).GetKeyCount(), 2);
}

TEST(JsonValueForms, GradientsWriteEverySlotAndReadCompleted)
{
    Gradient gradient;
    const std::string text = WriteMember(gradient);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        for (const char* prefix : {"\"key", "\"ctime", "\"atime"})
            EXPECT_NE(text.find(prefix + std::to_string(i) + "\":"), std::string::npos) << prefix << i;
    }
    EXPECT_NE(text.find("\"m_Mode\":0,\"m_NumColorKeys\":2,\"m_NumAlphaKeys\":2}"), std::string::npos) << text;
    const Gradient back = ReadMember(text, Gradient());
    EXPECT_EQ(back.GetColorTime(1), 65535);
    EXPECT_EQ(back.GetKey(1), ColorRGBA32(255, 255, 255, 255));

    // One key is completed to two; counts past the slots are cut to them.
    const Gradient one =
        ReadMember("{\"v\":{\"key0\":{\"r\":9,\"g\":8,\"b\":7,\"a\":6},\"m_NumColorKeys\":1,\"m_NumAlphaKeys\":200}}", Gradient());
    EXPECT_EQ(one.GetNumColorKeys(), 2);
    EXPECT_EQ(one.GetKey(1).r, 9);
    EXPECT_EQ(one.GetColorTime(1), 65535);
    EXPECT_EQ(one.GetNumAlphaKeys(), Gradient::kMaxKeys);
}

TEST(JsonValueForms, HexadecimalStringsAndReferences)
{
    int64_t minusOne = -1;
    EXPECT_EQ(WriteMember(minusOne, kJsonMetaFlagHex64), "{\"v\":\"ffffffffffffffff\"}");
    EXPECT_EQ(ReadMember<int64_t>("{\"v\":\"ffffffffffffffff\"}", 0, kJsonMetaFlagHex64), -1);

    EngineString empty;
    EXPECT_EQ(WriteMember(empty), "{\"v\":\"\"}");

    PPtr<Object> none;
    EXPECT_EQ(WriteMember(none), "{\"v\":{\"m_FileID\":0,\"m_PathID\":0}}");
    PPtr<Object> some(-14);
    EXPECT_EQ(WriteMember(some), "{\"v\":{\"m_FileID\":-14,\"m_PathID\":0}}");
    EXPECT_EQ(ReadMember("{\"v\":{\"m_FileID\":-14,\"m_PathID\":3}}", PPtr<Object>()).GetInstanceID(), -14);
    EXPECT_EQ(ReadMember("{\"v\":{}}", PPtr<Object>(-14)).GetInstanceID(), 0) << "an empty object is a null reference";

    JsonWriteTransfer writer(0);
    writer.TransferInstanceIDReference(-22, "m_Font");
    EngineString text;
    writer.OutputToString(text, false);
    EXPECT_EQ(text, "{\"m_Font\":{\"instanceID\":-22}}");
    JsonReadTransfer reader("{\"m_Font\":{\"instanceID\":-22},\"m_Background\":{}}", 0, MemLabel::TempAlloc, false);
    InstanceID font = 0;
    InstanceID background = 5;
    reader.TransferInstanceIDReference(font, "m_Font", "PPtr<Font>");
    reader.TransferInstanceIDReference(background, "m_Background", "PPtr<Texture2D>");
    EXPECT_EQ(font, -22);
    EXPECT_EQ(background, 0);
}

TEST(JsonValueForms, CompositeOfAnotherKindKeepsItsValues)
{
    EXPECT_EQ(ReadMember("{\"v\":[1,2,3]}", Vector3f(7, 8, 9)), Vector3f(7, 8, 9));
    EXPECT_EQ(ReadMember("{\"v\":{\"y\":1}}", Vector3f(7, 8, 9)), Vector3f(7, 1, 9));
}
