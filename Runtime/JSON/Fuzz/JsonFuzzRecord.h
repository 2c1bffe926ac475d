/*
 * Describes one record to both JSON transfers through a single templated Transfer per type, so
 * reading and writing use the same names, flags and order. With the reader the calls fill the
 * members, with the writer they print them. The fuzz entry reads a text into a fresh record,
 * prints it, and reads that print into another, so a member takes part in the check only if
 * Transfer lists it.
 */
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Strings/EngineString.h"

// A record with a member of every kind the JSON transfers read and write, and an
// array of each: the fuzz entry reads texts into it and writes it back, the seed
// writer writes filled ones.
struct JsonFuzzInner
{
    int32_t number = 0;
    uint32_t bits = 0;
    // Holds what the reader reported and is not transferred, so it has no effect on the written
    // text.
    int32_t version = 0;

    static const char* GetTypeString() { return "JsonFuzzInner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        // Resolved at compile time: the branch is dropped for the writer, which therefore needs no
        // GetSerializedVersion.
        if constexpr (std::is_same_v<TransferFunction, JsonReadTransfer>)
            version = transfer.GetSerializedVersion();
        transfer.Transfer(number, "number");
        // The JSON name differs from the member's name here; texts have to say m_Bits.
        transfer.Transfer(bits, "m_Bits");
    }
};

// A new member needs a line in Transfer, or it never reaches the text, and a value in
// MakeFilledJsonFuzzRecord, or the seeds show just its default. Scalars carry initialisers because
// the fuzz entry compares the output of separately read records, and an indeterminate value could
// make two equal reads differ.
struct JsonFuzzRecord
{
    int8_t i8 = 0;
    uint8_t u8 = 0;
    // The same C++ type as u8; only the bool flag passed in Transfer tells the two apart.
    uint8_t flag = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    int64_t i64 = 0;
    uint64_t u64 = 0;
    int64_t hex = 0;
    uint64_t uhex = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    EngineString s;
    Vector2f v2;
    Vector3f v3;
    Vector4f v4;
    Quaternionf q;
    Rectf r;
    // The braces value-initialise the matrix. MakeFilledJsonFuzzRecord sets just two elements, so
    // the others keep what they get here.
    Matrix4x4f m{};
    AABB box;
    ColorRGBAf c;
    ColorRGBA32 c32;
    Keyframe key;
    AnimationCurve curve;
    Gradient gradient;
    BitField mask;
    RectOffsetRecord offset;
    GUIStyleRecord style;
    PPtr<Object> ref;
    // A bare id with no pointee type in C++, unlike ref, which is why Transfer sends it through a
    // call of its own.
    InstanceID font = 0;
    JsonFuzzInner inner;

    dynamic_array<int8_t> ai8;
    dynamic_array<uint8_t> aflag;
    dynamic_array<int16_t> ai16;
    dynamic_array<uint16_t> au16;
    dynamic_array<int32_t> ai32;
    dynamic_array<uint32_t> au32;
    dynamic_array<int64_t> ai64;
    dynamic_array<uint64_t> ahex;
    dynamic_array<float> af;
    dynamic_array<double> ad;
    // The one array here that is a std::vector, so the transfers have to accept both containers.
    std::vector<EngineString> as;
    dynamic_array<Vector2f> av2;
    dynamic_array<Vector3f> av3;
    dynamic_array<Vector4f> av4;
    dynamic_array<Quaternionf> aq;
    dynamic_array<Rectf> ar;
    dynamic_array<Matrix4x4f> am;
    dynamic_array<AABB> abox;
    dynamic_array<ColorRGBAf> ac;
    dynamic_array<ColorRGBA32> ac32;
    dynamic_array<Keyframe> akey;
    dynamic_array<AnimationCurve> acurve;
    dynamic_array<Gradient> agradient;
    dynamic_array<BitField> amask;
    dynamic_array<RectOffsetRecord> aoffset;
    dynamic_array<GUIStyleRecord> astyle;
    dynamic_array<PPtr<Object>> aref;
    dynamic_array<JsonFuzzInner> ainner;

    static const char* GetTypeString() { return "JsonFuzzRecord"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(i8, "i8");
        transfer.Transfer(u8, "u8");
        transfer.Transfer(flag, "flag", kJsonMetaFlagBool);
        transfer.Transfer(i16, "i16");
        // Sent as a character, while the array au16 below goes without the flag and covers plain
        // 16-bit numbers.
        transfer.Transfer(u16, "u16", kJsonMetaFlagChar);
        transfer.Transfer(i32, "i32");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(i64, "i64");
        transfer.Transfer(u64, "u64");
        transfer.Transfer(hex, "hex", kJsonMetaFlagHex64);
        transfer.Transfer(uhex, "uhex", kJsonMetaFlagHex64);
        transfer.Transfer(f, "f");
        transfer.Transfer(d, "d");
        transfer.Transfer(b, "b");
        transfer.Transfer(s, "s");
        transfer.Transfer(v2, "v2");
        transfer.Transfer(v3, "v3");
        transfer.Transfer(v4, "v4");
        transfer.Transfer(q, "q");
        transfer.Transfer(r, "r");
        transfer.Transfer(m, "m");
        transfer.Transfer(box, "box");
        transfer.Transfer(c, "c");
        // The single colour takes a dedicated call; the array ac32 takes the general one.
        transfer.TransferColorRGBA(c32, "c32");
        transfer.Transfer(key, "key");
        transfer.Transfer(curve, "curve");
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(mask, "mask");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(style, "style");
        transfer.Transfer(ref, "ref");
        // The reader is also given the name of the expected type. The two calls differ in their
        // arguments, so the choice is made at compile time and each transfer needs only its own
        // form.
        if constexpr (std::is_same_v<TransferFunction, JsonReadTransfer>)
            transfer.TransferInstanceIDReference(font, "font", "PPtr<Font>");
        else
            transfer.TransferInstanceIDReference(font, "font");
        // The one member with the skip flag. The fuzz entry sets kJsonTransferSkipFlagged when the
        // first byte of the text is odd: '{' is 0x7B and sets it, a leading space is 0x20 and does
        // not.
        transfer.Transfer(inner, "inner", kJsonMetaFlagSkip);
        transfer.Transfer(ai8, "ai8");
        transfer.Transfer(aflag, "aflag", kJsonMetaFlagBool);
        transfer.Transfer(ai16, "ai16");
        transfer.Transfer(au16, "au16");
        transfer.Transfer(ai32, "ai32");
        transfer.Transfer(au32, "au32");
        transfer.Transfer(ai64, "ai64");
        // The flag is given once, for the array as a whole.
        transfer.Transfer(ahex, "ahex", kJsonMetaFlagHex64);
        transfer.Transfer(af, "af");
        transfer.Transfer(ad, "ad");
        transfer.Transfer(as, "as");
        transfer.Transfer(av2, "av2");
        transfer.Transfer(av3, "av3");
        transfer.Transfer(av4, "av4");
        transfer.Transfer(aq, "aq");
        transfer.Transfer(ar, "ar");
        transfer.Transfer(am, "am");
        transfer.Transfer(abox, "abox");
        transfer.Transfer(ac, "ac");
        transfer.Transfer(ac32, "ac32");
        transfer.Transfer(akey, "akey");
        transfer.Transfer(acurve, "acurve");
        transfer.Transfer(agradient, "agradient");
        transfer.Transfer(amask, "amask");
        transfer.Transfer(aoffset, "aoffset");
        transfer.Transfer(astyle, "astyle");
        transfer.Transfer(aref, "aref");
        // Passes no skip flag, unlike inner, so the nested type is still transferred as array
        // elements when flagged members are skipped.
        transfer.Transfer(ainner, "ainner");
    }
};

// A record with every member set away from its default.
JsonFuzzRecord MakeFilledJsonFuzzRecord();
// The record written compact or pretty.
std::string WriteJsonFuzzRecord(JsonFuzzRecord& record, bool pretty);
