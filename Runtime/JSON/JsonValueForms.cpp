/*
 * Reads and writes the engine's math, colour, curve and GUI style values as JSON members, through
 * one Transfer specialization per direction. Where the form is the same both ways, a template body
 * does both jobs and a macro makes the two specializations from it. Nested values go back through
 * the transfer, so a GUI style reaches its states, and those their text colour, by way of the
 * specializations here. The curve, the gradient and the bit field have a body per direction,
 * because their read ends with a step the write has no use for: a cache reset, clamped and
 * validated key counts, or widened bits.
 */
#include "Runtime/JSON/JsonValueForms.h"

#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"

// Both transfers share each body where the form is the same both ways.
namespace
{
// The shared bodies take the value by non-const reference because the same call stores into it on
// a read and takes from it on a write. Written members appear in the order of the calls, so
// reordering the lines changes the text.
template <class Transfer> void TransferVector2Members(Vector2f& v, Transfer& transfer)
{
    transfer.TransferFloat(v.x, "x");
    transfer.TransferFloat(v.y, "y");
}

template <class Transfer> void TransferVector3Members(Vector3f& v, Transfer& transfer)
{
    transfer.TransferFloat(v.x, "x");
    transfer.TransferFloat(v.y, "y");
    transfer.TransferFloat(v.z, "z");
}

template <class Transfer> void TransferVector4Members(Vector4f& v, Transfer& transfer)
{
    transfer.TransferFloat(v.x, "x");
    transfer.TransferFloat(v.y, "y");
    transfer.TransferFloat(v.z, "z");
    transfer.TransferFloat(v.w, "w");
}

template <class Transfer> void TransferQuaternionMembers(Quaternionf& q, Transfer& transfer)
{
    // The four components pass through as they are; nothing here normalizes the quaternion after a
    // read.
    transfer.TransferFloat(q.x, "x");
    transfer.TransferFloat(q.y, "y");
    transfer.TransferFloat(q.z, "z");
    transfer.TransferFloat(q.w, "w");
}

template <class Transfer> void TransferRectMembers(Rectf& r, Transfer& transfer)
{
    transfer.SetVersion(2);
    transfer.TransferFloat(r.x, "x");
    transfer.TransferFloat(r.y, "y");
    transfer.TransferFloat(r.width, "width");
    transfer.TransferFloat(r.height, "height");
}

// "e" row column: the matrix is stored column by column.
const char* const kMatrixMemberNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                            "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};

template <class Transfer> void TransferMatrixMembers(Matrix4x4f& m, Transfer& transfer)
{
    for (int row = 0; row < 4; ++row)
    {
        // Goes through Get(row, column) so that the names do not depend on the storage order. Row
        // 1, column 2 takes name index 1 * 4 + 2 = 6, which is "e12".
        for (int column = 0; column < 4; ++column)
            transfer.TransferFloat(m.Get(row, column), kMatrixMemberNames[row * 4 + column]);
    }
}

template <class Transfer> void TransferAABBMembers(AABB& box, Transfer& transfer)
{
    // Both vectors are transferred as nested values through the Vector3f form, so the box holds
    // two objects with "x", "y" and "z", not six flat numbers.
    transfer.Transfer(box.m_Center, "m_Center");
    transfer.Transfer(box.m_Extent, "m_Extent");
}

template <class Transfer> void TransferColorMembers(ColorRGBAf& c, Transfer& transfer)
{
    transfer.TransferFloat(c.r, "r");
    transfer.TransferFloat(c.g, "g");
    transfer.TransferFloat(c.b, "b");
    transfer.TransferFloat(c.a, "a");
}

template <class Transfer> void TransferColor32Members(ColorRGBA32& c, Transfer& transfer)
{
    // ColorRGBAf uses the same four member names and the same type name, so a node does not show
    // which of the two wrote it; the difference is that these are bytes.
    transfer.TransferUInt8(c.r, "r");
    transfer.TransferUInt8(c.g, "g");
    transfer.TransferUInt8(c.b, "b");
    transfer.TransferUInt8(c.a, "a");
}

template <class Transfer> void TransferKeyframeMembers(Keyframe& key, Transfer& transfer)
{
    transfer.SetVersion(2);
    transfer.TransferFloat(key.time, "time");
    transfer.TransferFloat(key.value, "value");
    transfer.TransferFloat(key.inSlope, "inSlope");
    transfer.TransferFloat(key.outSlope, "outSlope");
}

template <class Transfer> void TransferRectOffsetMembers(RectOffsetRecord& offset, Transfer& transfer)
{
    transfer.TransferSInt32(offset.left, "m_Left");
    transfer.TransferSInt32(offset.right, "m_Right");
    transfer.TransferSInt32(offset.top, "m_Top");
    transfer.TransferSInt32(offset.bottom, "m_Bottom");
}

// Entry i names style.states[i], so the order must follow that array. If kStateCount grew without
// new names here, the code would still compile, with null pointers at the end of the list.
const char* const kGUIStyleStateNames[GUIStyleRecord::kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                                      "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
const char* const kGUIStyleOffsetNames[GUIStyleRecord::kRectOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};

// The style's flags are bytes; the reader's boolean also takes the string "true".
void TransferStyleFlag(uint8_t& flag, const char* name, JsonReadTransfer& transfer)
{
    // The reader needs a real bool to store into, so the byte goes through a local. It starts from
    // the current flag, so a read that leaves the local alone keeps the flag's meaning, and the
    // result is normalized: a flag of 7 ends as 1.
    bool value = flag != 0;
    transfer.TransferBool(value, name);
    flag = value ? 1 : 0;
}

void TransferStyleFlag(uint8_t& flag, const char* name, JsonWriteTransfer& transfer)
{
    // The byte converts to bool in the call, so 0 is written as false and any other value as true.
    transfer.TransferBool(flag, name);
}

void TransferStyleReference(InstanceID& reference, const char* name, const char* typeName, JsonReadTransfer& transfer)
{
    transfer.TransferInstanceIDReference(reference, name, typeName);
}

// Takes the type name only to match the reading overload, so that a shared body can make one call
// for both directions; the writer has no use for it.
void TransferStyleReference(InstanceID& reference, const char* name, const char*, JsonWriteTransfer& transfer)
{
    transfer.TransferInstanceIDReference(reference, name);
}

template <class Transfer> void TransferGUIStyleStateMembers(GUIStyleStateRecord& state, Transfer& transfer)
{
    TransferStyleReference(state.background, "m_Background", "PPtr<Texture2D>", transfer);
    transfer.Transfer(state.textColor, "m_TextColor");
}

template <class Transfer> void TransferGUIStyleMembers(GUIStyleRecord& style, Transfer& transfer)
{
    transfer.TransferString(style.name, "m_Name");
    // Each state is a nested value and comes back through GUIStyleStateRecord's own Transfer,
    // under the name at the same index.
    for (int32_t i = 0; i < GUIStyleRecord::kStateCount; ++i)
        transfer.Transfer(style.states[i], kGUIStyleStateNames[i]);
    for (int32_t i = 0; i < GUIStyleRecord::kRectOffsetCount; ++i)
        transfer.Transfer(style.rectOffsets[i], kGUIStyleOffsetNames[i]);
    TransferStyleReference(style.font, "m_Font", "PPtr<Font>", transfer);
    transfer.TransferSInt32(style.fontSize, "m_FontSize");
    // Font style, alignment, clipping and image position travel as plain integers, not as names,
    // so renumbering their values would change the meaning of text already written.
    transfer.TransferSInt32(style.fontStyle, "m_FontStyle");
    transfer.TransferSInt32(style.alignment, "m_Alignment");
    TransferStyleFlag(style.wordWrap, "m_WordWrap", transfer);
    TransferStyleFlag(style.richText, "m_RichText", transfer);
    transfer.TransferSInt32(style.clipping, "m_TextClipping");
    transfer.TransferSInt32(style.imagePosition, "m_ImagePosition");
    transfer.Transfer(style.contentOffset, "m_ContentOffset");
    transfer.TransferFloat(style.fixedWidth, "m_FixedWidth");
    transfer.TransferFloat(style.fixedHeight, "m_FixedHeight");
    TransferStyleFlag(style.stretchWidth, "m_StretchWidth", transfer);
    TransferStyleFlag(style.stretchHeight, "m_StretchHeight", transfer);
}

// The three lists run parallel to the gradient's key, colour time and alpha time slots. They must
// grow together with kMaxKeys, since missing entries would be null pointers and not a compile
// error.
const char* const kGradientKeyNames[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
const char* const kGradientColorTimeNames[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                 "ctime4", "ctime5", "ctime6", "ctime7"};
const char* const kGradientAlphaTimeNames[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                 "atime4", "atime5", "atime6", "atime7"};
} // namespace

// Body must leave the value unchanged when Transfer is the writer: the object is passed as mutable
// in both directions, so the compiler does not enforce it.
#define KORVA_JSON_SHARED_FORM(Type, Body)                                                                                                 \
    template <> void Type::Transfer(JsonReadTransfer& transfer)                                                                            \
    {                                                                                                                                      \
        Body(*this, transfer);                                                                                                             \
    }                                                                                                                                      \
    template <> void Type::Transfer(JsonWriteTransfer& transfer)                                                                           \
    {                                                                                                                                      \
        Body(*this, transfer);                                                                                                             \
    }

// A type fits this list only if a read needs no extra step afterwards. It also needs its entry in
// the header, which declares the specializations before nested transfers use them; the order of
// the lines here is therefore free.
KORVA_JSON_SHARED_FORM(Vector2f, TransferVector2Members)
KORVA_JSON_SHARED_FORM(Vector3f, TransferVector3Members)
KORVA_JSON_SHARED_FORM(Vector4f, TransferVector4Members)
KORVA_JSON_SHARED_FORM(Quaternionf, TransferQuaternionMembers)
KORVA_JSON_SHARED_FORM(Rectf, TransferRectMembers)
KORVA_JSON_SHARED_FORM(Matrix4x4f, TransferMatrixMembers)
KORVA_JSON_SHARED_FORM(AABB, TransferAABBMembers)
KORVA_JSON_SHARED_FORM(ColorRGBAf, TransferColorMembers)
KORVA_JSON_SHARED_FORM(ColorRGBA32, TransferColor32Members)
KORVA_JSON_SHARED_FORM(RectOffsetRecord, TransferRectOffsetMembers)
KORVA_JSON_SHARED_FORM(GUIStyleStateRecord, TransferGUIStyleStateMembers)
KORVA_JSON_SHARED_FORM(GUIStyleRecord, TransferGUIStyleMembers)

#undef KORVA_JSON_SHARED_FORM

template <> template <> void KeyframeTpl<float>::Transfer(JsonReadTransfer& transfer)
{
    // Keyframes share a body too, but KeyframeTpl is itself a template, so its specializations
    // need "template <>" twice, which the macro does not provide.
    TransferKeyframeMembers(*this, transfer);
}
template <> template <> void KeyframeTpl<float>::Transfer(JsonWriteTransfer& transfer)
{
    TransferKeyframeMembers(*this, transfer);
}

// The keys keep the curve's own memory label.
template <> template <> void AnimationCurveTpl<float>::Transfer(JsonReadTransfer& transfer)
{
    transfer.SetVersion(2);
    // The type name is given by hand and must stay "vector", the name TypeNameOf gives arrays,
    // because old member names are looked up under it.
    transfer.TransferMember("m_Curve", 0, "vector", [&](JsonNode& node) { transfer.ReadArrayNode(node, m_Curve, false); });
    transfer.TransferSInt32(m_PreInfinity, "m_PreInfinity");
    transfer.TransferSInt32(m_PostInfinity, "m_PostInfinity");
    transfer.TransferSInt32(m_RotationOrder, "m_RotationOrder");
    // Comes after the last member, so that nothing cached from the previous keys or settings
    // outlives the read.
    InvalidateCache();
}

template <> template <> void AnimationCurveTpl<float>::Transfer(JsonWriteTransfer& transfer)
{
    transfer.SetVersion(2);
    transfer.TransferArray(m_Curve, "m_Curve");
    transfer.TransferSInt32(m_PreInfinity, "m_PreInfinity");
    transfer.TransferSInt32(m_PostInfinity, "m_PostInfinity");
    transfer.TransferSInt32(m_RotationOrder, "m_RotationOrder");
}

template <> void Gradient::Transfer(JsonReadTransfer& transfer)
{
    // Every slot is transferred whatever the key counts say, so unused slots are overwritten as
    // well. The writing body below repeats these calls, and a change to one list of members has to
    // be made in both.
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferColorRGBA(m_Keys[i], kGradientKeyNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferUInt16(m_ColorTimes[i], kGradientColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferUInt16(m_AlphaTimes[i], kGradientAlphaTimeNames[i]);
    transfer.TransferSInt32(m_Mode, "m_Mode");
    transfer.TransferUInt8(m_NumColorKeys, "m_NumColorKeys");
    transfer.TransferUInt8(m_NumAlphaKeys, "m_NumAlphaKeys");
    // The counts come from outside: no more keys than the slots.
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    // Validation has to follow the clamp, so that it never starts from a count beyond the slots: a
    // count of 200 arrives here as kMaxKeys. A count of 0 passes the clamp and is left to these
    // calls.
    ValidateColorKeys();
    ValidateAlphaKeys();
}

template <> void Gradient::Transfer(JsonWriteTransfer& transfer)
{
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferColorRGBA(m_Keys[i], kGradientKeyNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferUInt16(m_ColorTimes[i], kGradientColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.TransferUInt16(m_AlphaTimes[i], kGradientAlphaTimeNames[i]);
    transfer.TransferSInt32(m_Mode, "m_Mode");
    transfer.TransferUInt8(m_NumColorKeys, "m_NumColorKeys");
    transfer.TransferUInt8(m_NumAlphaKeys, "m_NumAlphaKeys");
}

// The version is looked up in the member's own entry, so an array's elements all
// follow the first element's.
template <> void BitField::Transfer(JsonReadTransfer& transfer)
{
    transfer.SetVersion(2);
    transfer.TransferUInt32(m_Bits, "m_Bits");
    // The bits must be read before this test. From a version 1 node, 0x21 has bit 5 set and
    // becomes 0xFFFF0021, while 0x11 stays as it is.
    if (transfer.GetSerializedVersion() == 1 && (m_Bits & 0x20u) != 0)
        m_Bits |= 0xFFFF0000u;
}

template <> void BitField::Transfer(JsonWriteTransfer& transfer)
{
    // Marks the bits as already in the current form, so a later read does not widen them: 0x20
    // comes back as 0x20.
    transfer.SetVersion(2);
    transfer.TransferUInt32(m_Bits, "m_Bits");
}
