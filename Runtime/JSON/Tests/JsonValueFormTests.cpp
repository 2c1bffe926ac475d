/*
 * Checks the exact JSON text that engine value types are written as, and what a read does with
 * text that is complete, partial, renamed or of the wrong kind. Nearly all cases wrap one value in
 * an object under the key "v": one helper writes it, another reads text over a starting value, and
 * a third chains the two and compares the text in between. The starting value matters as much as
 * the text, since members absent from the text are expected to keep what it held. Expected strings
 * are compact and fix member order, so reordering or renaming a written member breaks them.
 */
#include "Runtime/JSON/JsonValueForms.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Strings/EngineString.h"

#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/FieldRenames.h"

namespace
{
// Takes the value by non-const reference, so a caller needs a named variable rather than a
// temporary. The result is copied into a std::string before the local writer and text go away.
template <class T> std::string WriteMember(T& value, uint32_t metaFlags = 0)
{
    JsonWriteTransfer writer(0);
    writer.Transfer(value, "v", metaFlags);
    EngineString text;
    writer.OutputToString(text, false);
    return std::string(text.c_str(), text.size());
}

// The start value comes in by copy and is read into in place, so the caller's object stays
// unchanged and can serve several reads. The check on the last property is expected to pass
// whenever "v" is present, even when it holds {} or a kind the type can't use.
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
    // The read uses the text really written, not the expected one, so a mismatch in the text is
    // reported and the read is still exercised.
    const std::string text = WriteMember(value);
    EXPECT_EQ(text, expected);
    return ReadMember(text, start);
}
} // namespace

TEST(JsonValueForms, SmallValuesRoundTrip)
{
    EXPECT_EQ(RoundTrip(Vector2f(1, -2), "{\"v\":{\"x\":1.0,\"y\":-2.0}}"), Vector2f(1, -2));
    // 0.1f is not exactly 0.1. Widened to double it prints as 0.10000000149011612, while floats
    // with whole values keep a trailing ".0".
    EXPECT_EQ(RoundTrip(Vector3f(0.1f, 2, 3), "{\"v\":{\"x\":0.10000000149011612,\"y\":2.0,\"z\":3.0}}"), Vector3f(0.1f, 2, 3));
    // Starting from fives shows up a member the reader skips: it would come back as 5 instead of
    // the written number.
    EXPECT_EQ(RoundTrip(Vector4f(1, 2, -3, 0.5f), "{\"v\":{\"x\":1.0,\"y\":2.0,\"z\":-3.0,\"w\":0.5}}", Vector4f(5, 5, 5, 5)),
              Vector4f(1, 2, -3, 0.5f));
    EXPECT_EQ(RoundTrip(Quaternionf(0, 0, 0, 1), "{\"v\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0}}", Quaternionf(5, 5, 5, 5)),
              Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(RoundTrip(Rectf(1, 2, 3, 4), "{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}"),
              Rectf(1, 2, 3, 4));
    EXPECT_EQ(RoundTrip(ColorRGBAf(1, 0.5f, 0, 1), "{\"v\":{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":1.0}}"), ColorRGBAf(1, 0.5f, 0, 1));
    // The byte color shares its keys with the float color above but writes plain integers from 0
    // to 255, with no decimal point.
    EXPECT_EQ(RoundTrip(ColorRGBA32(255, 0, 7, 128), "{\"v\":{\"r\":255,\"g\":0,\"b\":7,\"a\":128}}"), ColorRGBA32(255, 0, 7, 128));

    RectOffsetRecord offset;
    offset.left = -1;
    offset.right = 2;
    offset.top = 2147483647;
    // Written as a subtraction because 2147483648 doesn't fit in an int, so negating that literal
    // would not be an int expression. Together with the line above it covers both ends of the
    // 32-bit range.
    offset.bottom = -2147483647 - 1;
    const RectOffsetRecord offsetBack =
        RoundTrip(offset, "{\"v\":{\"m_Left\":-1,\"m_Right\":2,\"m_Top\":2147483647,\"m_Bottom\":-2147483648}}");
    EXPECT_EQ(offsetBack.left, -1);
    EXPECT_EQ(offsetBack.right, 2);
    EXPECT_EQ(offsetBack.top, 2147483647);
    EXPECT_EQ(offsetBack.bottom, -2147483647 - 1);

    const AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    const AABB back = RoundTrip(box, "{\"v\":{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":4.0,\"y\":5.0,\"z\":6.0}}}");
    EXPECT_EQ(back.m_Center, box.m_Center);
    EXPECT_EQ(back.m_Extent, box.m_Extent);
}

TEST(JsonValueForms, MatrixMembersAreRowThenColumn)
{
    Matrix4x4f m{};
    // Names give row then column, while storage runs column by column: row 0, column 3 is "e03" in
    // the text and float 0 + 3 * 4 = 12 in m_Data.
    m.Get(0, 3) = 5.0f;
    const std::string text = WriteMember(m);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the matrix text is left unchecked.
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
    // Only the mode before the first key is changed, so the text shows 1 for it and the default 2
    // for the mode after the last key.
    curve.SetPreInfinity(kWrapRepeat);
    const std::string text = WriteMember(curve);
    EXPECT_EQ(text, "{\"v\":{\"serializedVersion\":\"2\",\"m_Curve\":["
                    "{\"serializedVersion\":\"2\",\"time\":0.0,\"value\":1.0,\"inSlope\":0.5,\"outSlope\":0.25},"
                    "{\"serializedVersion\":\"2\",\"time\":1.0,\"value\":2.0,\"inSlope\":0.0,\"outSlope\":0.0}],"
                    "\"m_PreInfinity\":1,\"m_PostInfinity\":2,\"m_RotationOrder\":4}}");
    AnimationCurve back = ReadMember(text, AnimationCurve());
    // Stops the test on a wrong count, because the lines below index into the keys.
    ASSERT_EQ(back.GetKeyCount(), 2);
    EXPECT_EQ(back.GetKey(0).outSlope, 0.25f);
    EXPECT_EQ(back.GetPreInfinity(), kWrapRepeat);
    EXPECT_EQ(back.GetKeys().get_memory_label(), MemLabel::Animation) << "the keys keep the curve's label";
    EXPECT_FLOAT_EQ(back.Evaluate(1.0f), 2.0f);

    // Null clears the keys; another kind leaves them.
    EXPECT_EQ(ReadMember("{\"v\":{\"m_Curve\":null}}", back).GetKeyCount(), 0);
    // The null read above emptied a copy, so back still has its two keys here and a number in
    // place of the array leaves both.
    EXPECT_EQ(ReadMember("{\"v\":{\"m_Curve\":5}}", back).GetKeyCount(), 2);
}

TEST(JsonValueForms, GradientsWriteEverySlotAndReadCompleted)
{
    // A new gradient uses two color keys and two alpha keys, yet the slots beyond those counts
    // must be written too.
    Gradient gradient;
    const std::string text = WriteMember(gradient);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        // The quote before the prefix and the quote and colon after the index make the match
        // exact, so "key1" can't be satisfied by a longer name.
        for (const char* prefix : {"\"key", "\"ctime", "\"atime"})
            EXPECT_NE(text.find(prefix + std::to_string(i) + "\":"), std::string::npos) << prefix << i;
    }
    EXPECT_NE(text.find("\"m_Mode\":0,\"m_NumColorKeys\":2,\"m_NumAlphaKeys\":2}"), std::string::npos) << text;
    const Gradient back = ReadMember(text, Gradient());
    // Key times are integers, with 65535 as the time of the last key in a default gradient.
    EXPECT_EQ(back.GetColorTime(1), 65535);
    EXPECT_EQ(back.GetKey(1), ColorRGBA32(255, 255, 255, 255));

    // One key is completed to two; counts past the slots are cut to them.
    const Gradient one =
        ReadMember("{\"v\":{\"key0\":{\"r\":9,\"g\":8,\"b\":7,\"a\":6},\"m_NumColorKeys\":1,\"m_NumAlphaKeys\":200}}", Gradient());
    EXPECT_EQ(one.GetNumColorKeys(), 2);
    // The added second key repeats the color of the first, 9 in red, and sits at the end time
    // 65535, giving one flat color.
    EXPECT_EQ(one.GetKey(1).r, 9);
    EXPECT_EQ(one.GetColorTime(1), 65535);
    EXPECT_EQ(one.GetNumAlphaKeys(), Gradient::kMaxKeys);
}

TEST(JsonValueForms, BitFieldsOfVersionOneSpreadBitFive)
{
    BitField mask;
    mask.m_Bits = 5;
    // 5 sets bits 0 and 2 only. The writer marks the value as version "2", which keeps the
    // spreading rule off when it is read back.
    EXPECT_EQ(RoundTrip(mask, "{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":5}}").m_Bits, 5u);

    struct Row
    {
        const char* text;
        uint32_t start;
        uint32_t expected;
    };
    // Text without a version counts as version one. There, if bit five (32) is set, the upper
    // sixteen bits are set as well: 32 becomes 0xFFFF0000 + 32 = 4294901792, and 33 becomes
    // 4294901793. 16 is bit four, so it stays as it is.
    const Row rows[] = {
        {"{\"v\":{\"m_Bits\":32}}", 0, 4294901792u},
        {"{\"v\":{\"serializedVersion\":\"1\",\"m_Bits\":33}}", 0, 4294901793u},
        {"{\"v\":{\"serializedVersion\":\"2\",\"m_Bits\":32}}", 0, 32u},
        {"{\"v\":{\"m_Bits\":16}}", 0, 16u},
        // The rule runs on the value held, found or not.
        {"{\"v\":{}}", 0x20u, 4294901792u},
        {"{\"v\":{\"serializedVersion\":\"2\"}}", 0x20u, 0x20u},
    };
    for (const Row& row : rows)
    {
        BitField start;
        start.m_Bits = row.start;
        EXPECT_EQ(ReadMember(row.text, start).m_Bits, row.expected) << row.text;
    }

    // An array's elements share the member's version: the first element's.
    struct ArrayRow
    {
        const char* text;
        uint32_t expected;
    };
    // The same two elements in both orders. With the unversioned one first, both spread, even the
    // one marked "2"; with the marked one first, neither does.
    const ArrayRow arrayRows[] = {
        {"{\"v\":[{\"m_Bits\":32},{\"serializedVersion\":\"2\",\"m_Bits\":32}]}", 4294901792u},
        {"{\"v\":[{\"serializedVersion\":\"2\",\"m_Bits\":32},{\"m_Bits\":32}]}", 32u},
    };
    for (const ArrayRow& row : arrayRows)
    {
        const dynamic_array<BitField> masks = ReadMember(row.text, dynamic_array<BitField>(MemLabel::TempAlloc));
        ASSERT_EQ(masks.size(), 2u) << row.text;
        EXPECT_EQ(masks[0].m_Bits, row.expected) << row.text;
        EXPECT_EQ(masks[1].m_Bits, row.expected) << row.text;
    }
}

TEST(JsonValueForms, GUIStylesWriteTheirMembersInOrder)
{
    GUIStyleRecord style;
    style.name = "box";
    // States and offsets are told apart by array index alone. Filling the first and last entry of
    // each array ties index 0 to m_Normal and m_Border, and index 7 and 3 to m_OnFocused and
    // m_Overflow.
    style.states[0].background = -30;
    style.states[0].textColor = ColorRGBAf(1, 0.5f, 0, 1);
    style.states[7].textColor = ColorRGBAf(0, 0, 0.25f, 0.5f);
    style.rectOffsets[0].left = 4;
    style.rectOffsets[3].bottom = -2;
    style.font = -40;
    style.fontSize = 12;
    style.fontStyle = 1;
    style.alignment = 4;
    // The flags are held as 0 or 1 but appear in the text as false and true, unlike fontStyle or
    // clipping, which stay numbers.
    style.wordWrap = 1;
    style.richText = 0;
    style.clipping = 1;
    style.imagePosition = 2;
    style.contentOffset = Vector2f(1, -1);
    // Set to a value other than the default so that its absence from the text can be seen: the
    // style read back has a zero offset.
    style.clipOffset = Vector2f(9, 9);
    style.fixedWidth = 64;
    style.fixedHeight = 0.5f;
    style.stretchWidth = 0;
    style.stretchHeight = 1;

    // The text of an untouched state: reference 0 and opaque black. It stands for the six states
    // between the first and the last.
    const std::string state = "{\"m_Background\":{\"instanceID\":0},\"m_TextColor\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":1.0}}";
    const std::string offset = "{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}";
    const std::string expected =
        "{\"v\":{\"m_Name\":\"box\","
        "\"m_Normal\":{\"m_Background\":{\"instanceID\":-30},\"m_TextColor\":{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":1.0}},"
        "\"m_Hover\":" +
        state + ",\"m_Active\":" + state + ",\"m_Focused\":" + state + ",\"m_OnNormal\":" + state + ",\"m_OnHover\":" + state +
        ",\"m_OnActive\":" + state +
        ",\"m_OnFocused\":{\"m_Background\":{\"instanceID\":0},\"m_TextColor\":{\"r\":0.0,\"g\":0.0,\"b\":0.25,\"a\":0.5}},"
        "\"m_Border\":{\"m_Left\":4,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0},\"m_Margin\":" +
        offset + ",\"m_Padding\":" + offset +
        ",\"m_Overflow\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":-2},"
        "\"m_Font\":{\"instanceID\":-40},\"m_FontSize\":12,\"m_FontStyle\":1,\"m_Alignment\":4,\"m_WordWrap\":true,"
        "\"m_RichText\":false,\"m_TextClipping\":1,\"m_ImagePosition\":2,\"m_ContentOffset\":{\"x\":1.0,\"y\":-1.0},"
        "\"m_FixedWidth\":64.0,\"m_FixedHeight\":0.5,\"m_StretchWidth\":false,\"m_StretchHeight\":true}}";
    const GUIStyleRecord back = RoundTrip(style, expected);
    EXPECT_EQ(back.name, "box");
    EXPECT_EQ(back.states[0].background, -30);
    EXPECT_EQ(back.states[0].textColor, ColorRGBAf(1, 0.5f, 0, 1));
    EXPECT_EQ(back.states[7].textColor, ColorRGBAf(0, 0, 0.25f, 0.5f));
    EXPECT_EQ(back.rectOffsets[0].left, 4);
    EXPECT_EQ(back.rectOffsets[3].bottom, -2);
    EXPECT_EQ(back.font, -40);
    EXPECT_EQ(back.fontSize, 12);
    EXPECT_EQ(back.fontStyle, 1);
    EXPECT_EQ(back.alignment, 4);
    EXPECT_EQ(back.wordWrap, 1);
    EXPECT_EQ(back.richText, 0);
    EXPECT_EQ(back.clipping, 1);
    EXPECT_EQ(back.imagePosition, 2);
    EXPECT_EQ(back.contentOffset, Vector2f(1, -1));
    EXPECT_EQ(back.clipOffset, Vector2f()) << "the clip offset is not written";
    EXPECT_EQ(back.fixedWidth, 64.0f);
    EXPECT_EQ(back.fixedHeight, 0.5f);
    EXPECT_EQ(back.stretchWidth, 0);
    EXPECT_EQ(back.stretchHeight, 1);
}

TEST(JsonValueForms, GUIStylesReadOnlyTheMembersPresent)
{
    // A name alone leaves a new style's values; the flags take "true" in any case.
    const GUIStyleRecord named =
        ReadMember("{\"v\":{\"m_Name\":\"label\",\"m_WordWrap\":\"TRUE\",\"m_StretchHeight\":1}}", GUIStyleRecord());
    EXPECT_EQ(named.name, "label");
    // The flags are given here as a string and as a number, and both forms turn into 1.
    EXPECT_EQ(named.wordWrap, 1);
    EXPECT_EQ(named.stretchHeight, 1);
    EXPECT_EQ(named.richText, 1);
    EXPECT_EQ(named.stretchWidth, 1);
    EXPECT_EQ(named.states[3].textColor, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(named.font, 0);

    // An empty reference object is no texture; a state of another kind stays.
    GUIStyleRecord start;
    // Nonzero references in both states separate the two outcomes: the first is overwritten with
    // 0, the second keeps 8.
    start.states[0].background = 7;
    start.states[1].background = 8;
    const GUIStyleRecord back = ReadMember("{\"v\":{\"m_Normal\":{\"m_Background\":{}},\"m_Hover\":3,\"m_RichText\":\"yes\"}}", start);
    EXPECT_EQ(back.states[0].background, 0);
    EXPECT_EQ(back.states[1].background, 8);
    // A new style has rich text on, so 0 here shows that "yes" was read and taken as false rather
    // than skipped.
    EXPECT_EQ(back.richText, 0);
}

TEST(JsonValueForms, NewValueFormsCarryTheirTypeNames)
{
    // Renames are looked up by the serialized type name, such as "RectOffset", not by the C++ name
    // RectOffsetRecord. Each value form must therefore present that name to the reader, or the old
    // key would go unmatched and the member keep its start value.
    RegisterFieldRename("GUIStyleState", "m_OldTextColor", "m_TextColor");
    RegisterFieldRename("RectOffset", "m_OldLeft", "m_Left");
    RegisterFieldRename("Vector4f", "m_OldW", "w");
    RegisterFieldRename("BitField", "m_OldBits", "m_Bits");
    const GUIStyleRecord style = ReadMember(
        "{\"v\":{\"m_Hover\":{\"m_OldTextColor\":{\"r\":1,\"g\":1,\"b\":1,\"a\":1}},\"m_Padding\":{\"m_OldLeft\":3}}}", GUIStyleRecord());
    EXPECT_EQ(style.states[1].textColor, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(style.rectOffsets[2].left, 3);
    EXPECT_EQ(ReadMember("{\"v\":{\"m_OldW\":2}}", Vector4f()).w, 2.0f);
    BitField mask;
    EXPECT_EQ(ReadMember("{\"v\":{\"serializedVersion\":\"2\",\"m_OldBits\":7}}", mask).m_Bits, 7u);
}

TEST(JsonValueForms, HexadecimalStringsAndReferences)
{
    int64_t minusOne = -1;
    // With the flag, a 64-bit integer becomes a string of its two's complement bits, so -1 is
    // sixteen f digits. The read needs the same flag.
    EXPECT_EQ(WriteMember(minusOne, kJsonMetaFlagHex64), "{\"v\":\"ffffffffffffffff\"}");
    // The type is spelled out because the literal 0 would otherwise make T an int.
    EXPECT_EQ(ReadMember<int64_t>("{\"v\":\"ffffffffffffffff\"}", 0, kJsonMetaFlagHex64), -1);

    EngineString empty;
    EXPECT_EQ(WriteMember(empty), "{\"v\":\"\"}");

    PPtr<Object> none;
    EXPECT_EQ(WriteMember(none), "{\"v\":{\"m_FileID\":0,\"m_PathID\":0}}");
    PPtr<Object> some(-14);
    // The instance ID goes into m_FileID, and m_PathID is written as 0. On reading, a path ID of 3
    // doesn't change the result.
    EXPECT_EQ(WriteMember(some), "{\"v\":{\"m_FileID\":-14,\"m_PathID\":0}}");
    EXPECT_EQ(ReadMember("{\"v\":{\"m_FileID\":-14,\"m_PathID\":3}}", PPtr<Object>()).GetInstanceID(), -14);
    EXPECT_EQ(ReadMember("{\"v\":{}}", PPtr<Object>(-14)).GetInstanceID(), 0) << "an empty object is a null reference";

    JsonWriteTransfer writer(0);
    // Calls the reference transfer directly, without the "v" wrapper, to check the form the
    // style's font and backgrounds use: one "instanceID" member in place of the file and path
    // pair.
    writer.TransferInstanceIDReference(-22, "m_Font");
    EngineString text;
    writer.OutputToString(text, false);
    EXPECT_EQ(text, "{\"m_Font\":{\"instanceID\":-22}}");
    JsonReadTransfer reader("{\"m_Font\":{\"instanceID\":-22},\"m_Background\":{}}", 0, MemLabel::TempAlloc, false);
    InstanceID font = 0;
    // Starts at 5 so that the final 0 proves the empty object was read as a null reference.
    InstanceID background = 5;
    reader.TransferInstanceIDReference(font, "m_Font", "PPtr<Font>");
    reader.TransferInstanceIDReference(background, "m_Background", "PPtr<Texture2D>");
    EXPECT_EQ(font, -22);
    EXPECT_EQ(background, 0);
}

TEST(JsonValueForms, CompositeOfAnotherKindKeepsItsValues)
{
    // An array is not matched to x, y and z by position; the vector stays whole. In an object, a
    // lone "y" replaces just that component, giving (7, 1, 9).
    EXPECT_EQ(ReadMember("{\"v\":[1,2,3]}", Vector3f(7, 8, 9)), Vector3f(7, 8, 9));
    EXPECT_EQ(ReadMember("{\"v\":{\"y\":1}}", Vector3f(7, 8, 9)), Vector3f(7, 1, 9));
}
