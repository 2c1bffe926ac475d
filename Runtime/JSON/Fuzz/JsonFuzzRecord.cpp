/*
 * Supplies the two writing steps of the fuzz round trip: a record filled with fixed values, and
 * the printing of a record as JSON text. The seed writer prints a filled and a default record with
 * them, and the fuzz entry prints each record it has read. Neither function keeps state between
 * calls, so equal records can be compared by their texts.
 */
#include "Runtime/JSON/Fuzz/JsonFuzzRecord.h"

JsonFuzzRecord MakeFilledJsonFuzzRecord()
{
    JsonFuzzRecord record;
    record.i8 = -8;
    record.u8 = 200;
    record.flag = 1;
    record.i16 = -1600;
    record.u16 = 65;
    record.i32 = -320000;
    // Above the int32_t maximum of 2147483647, so a detour through a signed 32-bit value would
    // change it.
    record.u32 = 4000000000u;
    record.i64 = -6400000000000ll;
    // The largest uint64_t. A double cannot hold it exactly, so a conversion through one would
    // show in the text.
    record.u64 = 18446744073709551615ull;
    record.hex = -2;
    record.uhex = 0x0123456789abcdefull;
    record.f = 0.1f;
    // Far below the float range: narrowed to float it would become 0.
    record.d = 1e-300;
    record.b = true;
    // Quotes and a newline, which JSON strings have to escape, next to a two-byte UTF-8 character.
    record.s = "text \"quoted\" \xC3\xA9\n";
    record.v2 = Vector2f(1, 2);
    record.v3 = Vector3f(3, 4, 5);
    record.v4 = Vector4f(6, 7, 8, 9);
    record.q = Quaternionf(0, 0.5f, 0, 0.75f);
    record.r = Rectf(1, 2, 30, 40);
    record.m.Get(0, 3) = 7.0f;
    record.m.Get(2, 1) = -1.5f;
    record.box = AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    record.c = ColorRGBAf(1, 0.5f, 0.25f, 1);
    record.c32 = ColorRGBA32(1, 2, 3, 4);
    record.key = Keyframe(0.5f, 1, 2, 3);
    record.curve.AddKey(Keyframe(0, 0));
    record.curve.AddKey(Keyframe(1, 1, 0.5f, 0.5f));
    const GradientColorKey colours[] = {{ColorRGBAf(1, 0, 0, 1), 0}, {ColorRGBAf(0, 1, 0, 1), 0.5f}, {ColorRGBAf(0, 0, 1, 1), 1}};
    record.gradient.SetColorKeys(colours, 3);
    record.mask.m_Bits = 0x20;
    record.offset.left = -3;
    record.offset.bottom = 4;
    record.style.name = "style";
    record.style.states[2].background = -18;
    record.style.states[2].textColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    // Takes the offset set above, so it has to follow those lines.
    record.style.rectOffsets[1] = record.offset;
    record.style.font = -20;
    record.style.wordWrap = 1;
    record.style.contentOffset = Vector2f(2, 3);
    record.style.fixedHeight = 18;
    record.ref = PPtr<Object>(-12);
    record.font = -14;
    record.inner.number = 9;
    record.inner.bits = 0x20;
    // The arrays come last because many of their elements are the single members filled above;
    // pushed earlier, they would carry defaults.
    record.ai8.push_back(-1);
    record.aflag.push_back(1);
    record.aflag.push_back(0);
    record.ai16.push_back(-300);
    record.au16.push_back(300);
    record.ai32.push_back(-5);
    record.ai32.push_back(5);
    record.au32.push_back(7);
    record.ai64.push_back(-9000000000ll);
    record.ahex.push_back(1);
    record.af.push_back(2.5f);
    record.ad.push_back(-0.125);
    record.as.push_back("a");
    record.as.push_back("");
    record.av2.push_back(Vector2f(1, 1));
    record.av3.push_back(Vector3f(1, 2, 3));
    record.aq.push_back(Quaternionf());
    record.ar.push_back(Rectf(0, 0, 1, 1));
    record.am.push_back(record.m);
    record.abox.push_back(record.box);
    record.ac.push_back(record.c);
    record.ac32.push_back(record.c32);
    record.akey.push_back(record.key);
    record.acurve.push_back(record.curve);
    record.agradient.push_back(record.gradient);
    record.av4.push_back(record.v4);
    record.amask.push_back(record.mask);
    record.aoffset.push_back(record.offset);
    record.astyle.push_back(record.style);
    record.aref.push_back(PPtr<Object>(-16));
    record.ainner.push_back(record.inner);
    return record;
}

// The record is not const because its Transfer also serves the reader and hands out members that
// can be written.
std::string WriteJsonFuzzRecord(JsonFuzzRecord& record, bool pretty)
{
    JsonWriteTransfer writer(0);
    record.Transfer(writer);
    EngineString text;
    writer.OutputToString(text, pretty);
    // Built from pointer and length, so a zero byte inside the text would not cut it short.
    return std::string(text.c_str(), text.size());
}
