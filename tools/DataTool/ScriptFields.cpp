/*
 * Turns parsed script field lines into two matching results: the serialized bytes of a script's
 * data and the type tree that describes their layout. ScriptFieldEncoder walks the fields
 * recursively, parses their words and writes values into a stream held by FieldBytes.
 * ScriptFieldTreeEncoder walks the same list and emits nodes, taking little more than the shape
 * from it. The two walks share the type table and the array-name parsing, and must agree on order,
 * sizes and alignment, or the tree would misdescribe the bytes. Both stop at the first failure and
 * leave a message with file and line in the caller's error string.
 */
#include "tools/DataTool/Internal/ScriptFields.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/IMGUI.h"

namespace
{
// The text has to be kept in step by hand with kValueTypes, the member names tested in Styles and
// the word order the encoder expects, since nothing ties them together.
const char kFieldTypesHelp[] = "Script fields, one per line in the class's declaration order:\n"
                               "  <type> <name> <values>  bool (true or false), sbyte, byte, short, ushort,\n"
                               "                          char, int, uint, long, ulong (an enum as its\n"
                               "                          underlying type), float, double, string;\n"
                               "                          Vector2, Vector3, Vector4, Quaternion, Rect, Color\n"
                               "                          (their floats), Matrix4x4 (16 floats, row by row),\n"
                               "                          Bounds (centre and extents), Color32 (4 bytes),\n"
                               "                          LayerMask, RectOffset (left right top bottom),\n"
                               "                          AnimationCurve (time value inSlope outSlope per key),\n"
                               "                          Gradient (no values: two white keys), GUIStyle\n"
                               "                          (<member> <value> pairs: name, fontSize, fontStyle,\n"
                               "                          alignment, wordWrap, richText, clipping,\n"
                               "                          imagePosition, fixedWidth, fixedHeight, stretchWidth,\n"
                               "                          stretchHeight, border, margin, padding, overflow)\n"
                               "  <type>[] <name> <values> and List<type> <name> <values>: arrays and lists of\n"
                               "                          those (not of AnimationCurve); of GUIStyle, each\n"
                               "                          element begins with its name member\n"
                               "  <Class> <name> {        a nested serializable class or struct, its fields\n"
                               "  ...                     up to the closing \"}\"; <Class>[] <name> { holds one\n"
                               "  }                       \"{\" ... \"}\" block per element\n"
                               "  ref <name> <target>     an object reference: a game object of the scene\n"
                               "                          by name, <name>:Transform, <name>:<Script class>\n"
                               "                          or <name>:<Component class> (AudioSource, say) for\n"
                               "                          a component of it, a clip of the scene's assets by\n"
                               "                          name, the path of a script asset, or null\n"
                               "  refs <name> <target>... an array or list of such references\n";

// The bytes a stream write makes.
class FieldBytes
{
public:
    // The writer is bound to the memory here, so the transfer can be written to as soon as the
    // object exists.
    FieldBytes() : m_Memory(MemLabel::Serialization) { m_Transfer.GetCachedWriter().InitWrite(m_Memory); }

    StreamWriteTransfer& Transfer() { return m_Transfer; }

    // Ends the write and copies the cached blocks into one contiguous vector. Call it once, after
    // the last transfer, because the writer is completed before the length and the blocks are
    // read.
    std::vector<uint8_t> Finish()
    {
        m_Transfer.GetCachedWriter().CompleteWriting();
        std::vector<uint8_t> bytes(m_Memory.GetFileLength());
        MemoryCacherReadBlocks source(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
        // A script without fields gives length zero, and data() of an empty vector may be null, so
        // the copy is skipped and an empty vector is returned.
        if (!bytes.empty())
            ReadFileCache(source, bytes.data(), 0, bytes.size());
        return bytes;
    }

private:
    // Declared before m_Transfer so that it is destroyed after it: the transfer's writer was given
    // this memory in the constructor.
    BlockMemoryCacheWriter m_Memory;
    StreamWriteTransfer m_Transfer;
};

// How a value is parsed and written, as opposed to what it is called. Types with the same encoding
// share a kind: Vector3, Rect and Bounds are all kFloats and differ only in their count.
enum class ValueKind
{
    kNone,
    kBool,
    kSInt8,
    kUInt8,
    kSInt16,
    kUInt16,
    kChar,
    kSInt32,
    kUInt32,
    kSInt64,
    kUInt64,
    kFloat,
    kDouble,
    kString,
    kFloats,
    kColor32,
    kLayerMask,
    kRectOffset,
    kAnimationCurve,
    kGradient,
    kGUIStyle,
};

// One row of the type table: the name as typed in a field line, how to encode it, and how many
// words make one value.
struct ValueType
{
    const char* name;
    ValueKind kind;
    // Values per element: floats of a float record; 0 for a variable count.
    int count;
};

// The count drives the checks: a lone field needs exactly that many words and an array needs a
// multiple of it. Rows with count 0 must be dispatched before those checks. A new kind needs a
// case in ScriptFieldEncoder and, unless an existing branch covers its name, a branch in
// ScriptFieldTreeEncoder::Value.
const ValueType kValueTypes[] = {
    {"bool", ValueKind::kBool, 1},
    {"sbyte", ValueKind::kSInt8, 1},
    {"byte", ValueKind::kUInt8, 1},
    {"short", ValueKind::kSInt16, 1},
    {"ushort", ValueKind::kUInt16, 1},
    {"char", ValueKind::kChar, 1},
    {"int", ValueKind::kSInt32, 1},
    {"uint", ValueKind::kUInt32, 1},
    {"long", ValueKind::kSInt64, 1},
    {"ulong", ValueKind::kUInt64, 1},
    {"float", ValueKind::kFloat, 1},
    {"double", ValueKind::kDouble, 1},
    {"string", ValueKind::kString, 1},
    {"Vector2", ValueKind::kFloats, 2},
    {"Vector3", ValueKind::kFloats, 3},
    {"Vector4", ValueKind::kFloats, 4},
    {"Quaternion", ValueKind::kFloats, 4},
    {"Rect", ValueKind::kFloats, 4},
    {"Color", ValueKind::kFloats, 4},
    {"Matrix4x4", ValueKind::kFloats, 16},
    {"Bounds", ValueKind::kFloats, 6},
    {"Color32", ValueKind::kColor32, 4},
    {"LayerMask", ValueKind::kLayerMask, 1},
    {"RectOffset", ValueKind::kRectOffset, 4},
    {"AnimationCurve", ValueKind::kAnimationCurve, 0},
    {"Gradient", ValueKind::kGradient, 0},
    {"GUIStyle", ValueKind::kGUIStyle, 0},
};

// The match is exact and case-sensitive. A null result is how callers recognise a name that is not
// a built-in value type.
const ValueType* FindValueType(const std::string& name)
{
    for (const ValueType& type : kValueTypes)
    {
        if (name == type.name)
            return &type;
    }
    return nullptr;
}

// The element type of "T[]" or "List<T>"; empty for other types.
std::string ElementTypeOf(const std::string& type)
{
    // "int[]" gives "int". Only the last pair of brackets is removed, so "int[][]" gives "int[]",
    // which is not in the type table. A bare "[]" does not count as an array.
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
        return type.substr(0, type.size() - 2);
    // The 6 is the length of "List<" plus ">": "List<int>" has 9 characters, so 3 are taken from
    // position 5. "List<>" fails the size test and falls through to the empty result.
    if (type.size() > 6 && type.compare(0, 5, "List<") == 0 && type.back() == '>')
        return type.substr(5, type.size() - 6);
    // Callers read the empty string as "not an array or list", so it must not be returned for a
    // real element type.
    return std::string();
}

// Writes the values of the field lines. Its methods return false at the first problem, with
// m_Error set. Bytes written before that stay in the transfer, so after a failure the whole stream
// has to be dropped.
class ScriptFieldEncoder
{
public:
    ScriptFieldEncoder(const DataReferenceResolver& resolve, const std::string& fileName, std::string& error)
        : m_Resolve(resolve), m_FileName(fileName), m_Error(error)
    {
    }

    // The order of the list is the order of the bytes, so it must be the declaration order of the
    // class. Field calls back into this for the contents of nested blocks.
    bool Fields(const std::vector<DataScriptField>& fields, StreamWriteTransfer& transfer)
    {
        for (const DataScriptField& field : fields)
        {
            if (!Field(field, transfer))
                return false;
        }
        return true;
    }

private:
    bool Fail(const DataScriptField& field, const std::string& expected, const std::string& found)
    {
        m_Error = m_FileName + ":" + std::to_string(field.line) + ": expected " + expected + ", found '" + found + "'";
        return false;
    }

    // The variant for lines that stop too early, where there is no offending word to quote.
    bool FailEnd(const DataScriptField& field, const std::string& expected)
    {
        m_Error = m_FileName + ":" + std::to_string(field.line) + ": expected " + expected + ", found the end of the line";
        return false;
    }

    // The whole word must be a number that fits T. For uint8_t, "300" fails as out of range,
    // "12px" fails because parsing stops at the 'p', and "-1" fails because from_chars takes a
    // minus sign only for signed types. A leading '+' or space is refused as well, and the locale
    // plays no part.
    template <class T> bool Number(const DataScriptField& field, const std::string& text, T& out)
    {
        const char* end = text.data() + text.size();
        const std::from_chars_result result = std::from_chars(text.data(), end, out);
        bool good = result.ec == std::errc() && result.ptr == end;
        // from_chars accepts "inf" and "nan" for floating types, so these are ruled out
        // separately. The test is compiled only for those types, as integers have no such values.
        if constexpr (std::is_floating_point_v<T>)
            good = good && std::isfinite(out);
        if (!good)
            return Fail(field, std::string("a number that fits '") + field.type + " " + field.name + "'", text);
        return true;
    }

    // Parses before it writes, so a bad word adds nothing to the stream. The caller passes align
    // as true only for a small value that stands alone, since array elements are packed without
    // gaps.
    template <class T> bool Basic(const DataScriptField& field, const std::string& text, StreamWriteTransfer& transfer, bool align)
    {
        T value{};
        if (!Number(field, text, value))
            return false;
        transfer.TransferBasicData(value);
        if (align)
            transfer.Align();
        return true;
    }

    // One value of a kind that takes a fixed number of words, from values[at].
    bool Value(const DataScriptField& field, const ValueType& type, const std::vector<std::string>& values, size_t at,
               StreamWriteTransfer& transfer, bool align)
    {
        // Callers have already checked the number of words, so values[at] up to values[at + count
        // - 1] exist. Field passes align as true; Array passes false and aligns once after its
        // last element.
        const std::string& text = values[at];
        switch (type.kind)
        {
        // Only the two lower-case words are accepted, not 0 or 1, and the result takes one byte.
        case ValueKind::kBool:
        {
            if (text != "true" && text != "false")
                return Fail(field, "true or false", text);
            uint8_t byte = text == "true" ? 1 : 0;
            transfer.TransferBasicData(byte);
            if (align)
                transfer.Align();
            return true;
        }
        case ValueKind::kSInt8:
            return Basic<int8_t>(field, text, transfer, align);
        case ValueKind::kUInt8:
            return Basic<uint8_t>(field, text, transfer, align);
        case ValueKind::kSInt16:
            return Basic<int16_t>(field, text, transfer, align);
        case ValueKind::kUInt16:
            return Basic<uint16_t>(field, text, transfer, align);
        case ValueKind::kChar:
        {
            // A single ASCII character stands for itself, even a digit: "7" is stored as 55, the
            // code of '7', while "65" is read as a number and stored as 65. A character outside
            // ASCII takes several bytes in UTF-8 and would fail as a number, so it has to be given
            // by its code, such as 233.
            if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80)
            {
                uint16_t character = static_cast<uint16_t>(text[0]);
                transfer.TransferBasicData(character);
                if (align)
                    transfer.Align();
                return true;
            }
            return Basic<uint16_t>(field, text, transfer, align);
        }
        // From here on the align argument is not used: only the 1- and 2-byte kinds are padded on
        // request.
        case ValueKind::kSInt32:
            return Basic<int32_t>(field, text, transfer, false);
        case ValueKind::kUInt32:
        // The word is the mask itself and not a layer index: "5" sets bits 0 and 2.
        case ValueKind::kLayerMask:
            return Basic<uint32_t>(field, text, transfer, false);
        case ValueKind::kSInt64:
            return Basic<int64_t>(field, text, transfer, false);
        case ValueKind::kUInt64:
            return Basic<uint64_t>(field, text, transfer, false);
        case ValueKind::kFloat:
            return Basic<float>(field, text, transfer, false);
        case ValueKind::kDouble:
            return Basic<double>(field, text, transfer, false);
        // The string goes through its own Transfer overload and not through TransferBasicData, and
        // no alignment is requested here. In the tree, the String nodes carry their own Align.
        case ValueKind::kString:
        {
            EngineString stored(text.c_str());
            transfer.Transfer(stored, "data");
            return true;
        }
        case ValueKind::kFloats:
            // For a Vector3 array the second element has at = 3 and takes words 3, 4 and 5. The
            // floats are written in the order typed, so that order must be the order of the leaves
            // in the tree.
            for (int i = 0; i < type.count; ++i)
            {
                if (!Basic<float>(field, values[at + static_cast<size_t>(i)], transfer, false))
                    return false;
            }
            return true;
        // All four channels are parsed before anything is written, each in the range 0 to 255.
        // They go out as one raw run of 4 bytes, which the tree describes as a single 4-byte
        // "rgba" leaf.
        case ValueKind::kColor32:
        {
            uint8_t channels[4];
            for (int i = 0; i < 4; ++i)
            {
                if (!Number(field, values[at + static_cast<size_t>(i)], channels[i]))
                    return false;
            }
            transfer.GetCachedWriter().Write(channels, 4);
            return true;
        }
        // The order left, right, top, bottom is that of the m_Left, m_Right, m_Top and m_Bottom
        // leaves in the tree.
        case ValueKind::kRectOffset:
            for (int i = 0; i < 4; ++i)
            {
                if (!Basic<int32_t>(field, values[at + static_cast<size_t>(i)], transfer, false))
                    return false;
            }
            return true;
        // The variable-count kinds are handled in Field or refused in Array, so this is reached
        // only by a table row that has a fixed count but no case above.
        default:
            return Fail(field, "a field type the tool can encode in an array", type.name);
        }
    }

    // Starts from one default-constructed record, so members the line does not mention keep the
    // record's defaults, and a line without any pairs writes a wholly default style.
    bool GUIStyle(const DataScriptField& field, StreamWriteTransfer& transfer)
    {
        std::vector<GUIStyleRecord> styles(1);
        if (!Styles(field, false, styles))
            return false;
        styles.front().Transfer(transfer);
        return true;
    }

    // An array of styles: each element begins at its "name" member.
    bool GUIStyleArray(const DataScriptField& field, StreamWriteTransfer& transfer)
    {
        // The number of styles is known only once every "name" has been seen, so all pairs are
        // parsed first and the count is written afterwards. An empty line gives a count of 0.
        std::vector<GUIStyleRecord> styles;
        if (!Styles(field, true, styles))
            return false;
        int32_t count = static_cast<int32_t>(styles.size());
        transfer.TransferBasicData(count);
        for (GUIStyleRecord& style : styles)
            style.Transfer(transfer);
        return true;
    }

    // The <member> <value> pairs into the last of styles; with array, a "name"
    // member begins a new element and must come first.
    bool Styles(const DataScriptField& field, bool array, std::vector<GUIStyleRecord>& styles)
    {
        const std::vector<std::string>& values = field.values;
        // The step depends on the member: 2 words for most, 5 for a rect offset. In "border 1 2 3
        // 4 fontSize 12" the loop sees border at 0 and fontSize at 5.
        for (size_t i = 0; i < values.size();)
        {
            const std::string& member = values[i];
            // "name A fontSize 12 name B" makes two elements, with the size set on the first.
            // Values are stepped over, so a style whose name is the word "name" does not begin
            // another element.
            if (array && member == "name")
                styles.emplace_back();
            else if (array && styles.empty())
                return Fail(field, "'name' beginning each element of '" + field.type + " " + field.name + "'", member);
            // Taken afresh on each pass because emplace_back may move the records. Without array,
            // the caller must supply one record in advance.
            GUIStyleRecord& style = styles.back();
            // The lookup below sets at most one of these pointers, and the type of the one that is
            // set decides how the value is parsed. For "name" all of them stay null.
            int32_t* integer = nullptr;
            uint8_t* flag = nullptr;
            float* real = nullptr;
            RectOffsetRecord* offset = nullptr;
            int offsetIndex = -1;
            // The position in this list is the index into rectOffsets, so the order may not be
            // changed on its own. The tree lists the offsets in the same order.
            static const char* const kOffsets[] = {"border", "margin", "padding", "overflow"};
            for (int k = 0; k < 4; ++k)
            {
                if (member == kOffsets[k])
                    offsetIndex = k;
            }
            if (offsetIndex >= 0)
                offset = &style.rectOffsets[offsetIndex];
            else if (member == "fontSize")
                integer = &style.fontSize;
            else if (member == "fontStyle")
                integer = &style.fontStyle;
            else if (member == "alignment")
                integer = &style.alignment;
            else if (member == "clipping")
                integer = &style.clipping;
            else if (member == "imagePosition")
                integer = &style.imagePosition;
            else if (member == "wordWrap")
                flag = &style.wordWrap;
            else if (member == "richText")
                flag = &style.richText;
            else if (member == "stretchWidth")
                flag = &style.stretchWidth;
            else if (member == "stretchHeight")
                flag = &style.stretchHeight;
            else if (member == "fixedWidth")
                real = &style.fixedWidth;
            else if (member == "fixedHeight")
                real = &style.fixedHeight;
            else if (member != "name")
                return Fail(field,
                            "a GUIStyle member (name, fontSize, fontStyle, alignment, wordWrap, richText, clipping, imagePosition, "
                            "fixedWidth, fixedHeight, stretchWidth, stretchHeight, border, margin, padding, overflow)",
                            member);
            // i + needed is the index of the last value the member takes. With fontSize as the
            // last of 5 words, 4 + 1 >= 5, so the value is reported as missing. As unknown members
            // were refused above, a misspelt last word is reported as a bad member and not as a
            // missing value.
            const size_t needed = offset != nullptr ? 4 : 1;
            if (i + needed >= values.size())
                return FailEnd(field, "the value of GUIStyle member '" + member + "'");
            const std::string& text = values[i + 1];
            // A number that parses makes its condition false, so control runs on through the later
            // branches, where the remaining pointers are null and nothing more happens. A member
            // given twice keeps its last value.
            if (member == "name")
                style.name = text.c_str();
            else if (integer != nullptr && !Number(field, text, *integer))
                return false;
            else if (real != nullptr && !Number(field, text, *real))
                return false;
            else if (flag != nullptr)
            {
                if (text != "true" && text != "false")
                    return Fail(field, "true or false", text);
                *flag = text == "true" ? 1 : 0;
            }
            else if (offset != nullptr)
            {
                // Maps the typed order to the record's members by name, so the parsing does not
                // depend on how RectOffsetRecord is laid out.
                int32_t* sides[4] = {&offset->left, &offset->right, &offset->top, &offset->bottom};
                for (int k = 0; k < 4; ++k)
                {
                    if (!Number(field, values[i + 1 + static_cast<size_t>(k)], *sides[k]))
                        return false;
                }
            }
            i += 1 + needed;
        }
        return true;
    }

    // Eight words make two keys, and six are refused. No words at all pass the test and give a
    // curve without keys.
    bool Curve(const DataScriptField& field, StreamWriteTransfer& transfer)
    {
        if (field.values.size() % 4 != 0)
            return FailEnd(field, "four numbers (time value inSlope outSlope) per key");
        AnimationCurve curve;
        dynamic_array<AnimationCurve::Keyframe> keys(MemLabel::Animation);
        for (size_t i = 0; i < field.values.size(); i += 4)
        {
            float numbers[4];
            for (int k = 0; k < 4; ++k)
            {
                if (!Number(field, field.values[i + static_cast<size_t>(k)], numbers[k]))
                    return false;
            }
            // Keys are appended as typed; nothing here sorts them by time.
            keys.push_back(AnimationCurve::Keyframe(numbers[0], numbers[1], numbers[2], numbers[3]));
        }
        curve.Assign(keys.begin(), keys.end());
        // A field line has no words for the wrap modes or the rotation order, so each curve gets
        // these fixed settings. They are set before Transfer, which writes the finished curve.
        curve.SetPreInfinity(static_cast<CurveWrapMode>(2));
        curve.SetPostInfinity(static_cast<CurveWrapMode>(2));
        curve.SetRotationOrder(4);
        curve.Transfer(transfer);
        return true;
    }

    // Writes a 4-byte file ID and then an 8-byte path ID, 12 bytes with no alignment requested
    // between them, matching the m_FileID and m_PathID leaves of the tree.
    bool Reference(const DataScriptField& field, const std::string& target, StreamWriteTransfer& transfer)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        // "null" is tested first and keeps both IDs at zero without asking the resolver, so an
        // object of that name cannot be reached by it. If no resolver was supplied, "null" is the
        // only target that works.
        if (target != "null" && (!m_Resolve || !m_Resolve(target, fileID, pathID)))
            return Fail(field, "a game object of this scene (<name>[:<Component>]), a clip of its assets or a script asset's path", target);
        transfer.TransferBasicData(fileID);
        transfer.TransferBasicData(pathID);
        return true;
    }

    // The count is written before the targets are resolved, so an unknown target leaves an
    // incomplete array behind. No targets at all give a count of 0.
    bool References(const DataScriptField& field, StreamWriteTransfer& transfer)
    {
        int32_t count = static_cast<int32_t>(field.values.size());
        transfer.TransferBasicData(count);
        for (const std::string& target : field.values)
        {
            if (!Reference(field, target, transfer))
                return false;
        }
        return true;
    }

    // The order of the tests matters: "ref", "refs" and nested class names are not in the type
    // table, so references and blocks must be dealt with before the type is looked up.
    bool Field(const DataScriptField& field, StreamWriteTransfer& transfer)
    {
        // A plain "ref" must come with its target in values[0]; further words are not looked at
        // here.
        if (field.isReference)
            return field.type == "refs" ? References(field, transfer) : Reference(field, field.values[0], transfer);
        const std::string elementType = ElementTypeOf(field.type);
        if (field.isNested)
        {
            // A single nested object is written in place, with neither count nor marker, so its
            // fields follow straight on from those before it. It needs one block in elements.
            if (elementType.empty())
                return Fields(field.elements.front(), transfer);
            // One count and then the blocks back to back. No alignment is requested after the
            // loop, because each inner field has already seen to its own.
            int32_t count = static_cast<int32_t>(field.elements.size());
            transfer.TransferBasicData(count);
            for (const std::vector<DataScriptField>& element : field.elements)
            {
                if (!Fields(element, transfer))
                    return false;
            }
            return true;
        }
        if (!elementType.empty())
            return Array(field, elementType, transfer);
        const ValueType* type = FindValueType(field.type);
        if (type == nullptr)
            return Fail(field, "a field type (see korva-data --help) or '{' after a nested class's field name", field.type);
        // These kinds have a count of 0 in the table, so they must be taken out before the size
        // check below, which would demand that they have no words.
        switch (type->kind)
        {
        case ValueKind::kAnimationCurve:
            return Curve(field, transfer);
        case ValueKind::kGradient:
        {
            if (!field.values.empty())
                return Fail(field, "no values for a Gradient (its two white keys)", field.values[0]);
            // A default-constructed gradient is written as it is, which is why any typed value is
            // refused and not silently dropped.
            Gradient gradient;
            gradient.Transfer(transfer);
            return true;
        }
        case ValueKind::kGUIStyle:
            return GUIStyle(field, transfer);
        default:
            break;
        }
        // With too few words the message says the line ended; with too many it quotes the first
        // extra one. "1 2 3 4" for a Vector3 reports that 3 values were expected and '4' was
        // found.
        if (field.values.size() != static_cast<size_t>(type->count))
        {
            const std::string expected = std::to_string(type->count) + (type->count == 1 ? " value" : " values") + " for " + field.type;
            if (field.values.size() < static_cast<size_t>(type->count))
                return FailEnd(field, expected);
            return Fail(field, expected, field.values[static_cast<size_t>(type->count)]);
        }
        return Value(field, *type, field.values, 0, transfer, true);
    }

    // Writes a 4-byte count followed by the packed elements. Styles branch off first, since their
    // elements have no fixed number of words and are told apart by "name".
    bool Array(const DataScriptField& field, const std::string& elementType, StreamWriteTransfer& transfer)
    {
        const ValueType* type = FindValueType(elementType);
        if (type != nullptr && type->kind == ValueKind::kGUIStyle)
            return GUIStyleArray(field, transfer);
        // Besides refusing variable-length types, this keeps per from being zero in the remainder
        // and the division below.
        if (type == nullptr || type->count == 0)
            return Fail(field, "an array of values the tool can encode (or '{' for nested elements)", field.type);
        const size_t per = static_cast<size_t>(type->count);
        // Six words of Vector3 give a count of 2, while seven are refused because the third
        // element is incomplete. An empty line passes and gives a count of 0.
        if (field.values.size() % per != 0)
            return FailEnd(field, std::to_string(per) + " values per " + elementType);
        int32_t count = static_cast<int32_t>(field.values.size() / per);
        transfer.TransferBasicData(count);
        for (size_t i = 0; i < field.values.size(); i += per)
        {
            if (!Value(field, *type, field.values, i, transfer, false))
                return false;
        }
        // 1- and 2-byte elements are aligned after the last one.
        transfer.Align();
        return true;
    }

    // These are references to the caller's arguments, so the encoder must not outlive the call
    // that made it.
    const DataReferenceResolver& m_Resolve;
    const std::string& m_FileName;
    std::string& m_Error;
};
// The type tree of the typed lines: the stored layout they describe, in the
// nodes the engine's type-tree commands give a script class.
class ScriptFieldTreeEncoder
{
public:
    // An empty referenceClass is allowed; references are then all typed as "Object".
    ScriptFieldTreeEncoder(const DataReferenceClassNamer& referenceClass, const std::string& fileName, std::string& error)
        : m_ReferenceClass(referenceClass), m_FileName(fileName), m_Error(error)
    {
    }

    // Has to visit the fields in the same order as ScriptFieldEncoder::Fields. Words are not
    // parsed here, so a malformed number goes unnoticed in the tree and is reported only when the
    // values are encoded.
    bool Fields(const std::vector<DataScriptField>& fields, TypeTreeBuildTransfer& tree)
    {
        for (const DataScriptField& field : fields)
        {
            if (!Field(field, tree))
                return false;
        }
        return true;
    }

private:
    // A node without children. The meta flags belong to this node alone, so a parent's flags have
    // to be passed again where a child needs them.
    static void Leaf(TypeTreeBuildTransfer& tree, const char* name, const char* type, int size, uint32_t meta = 0)
    {
        tree.BeginTransfer(name, type, nullptr, meta);
        tree.TransferBasicDataOfSize(size);
        tree.EndTransfer();
    }

    static void Floats(TypeTreeBuildTransfer& tree, std::initializer_list<const char*> names, uint32_t meta = 0)
    {
        for (const char* name : names)
            Leaf(tree, name, "float", 4, meta);
    }

    // The nodes nest as string, Array, data, with one char leaf standing for all characters. Align
    // is called while the string node is still open, so callers need not add one of their own.
    static void String(TypeTreeBuildTransfer& tree, const char* name, uint32_t meta)
    {
        tree.BeginTransfer(name, "string", nullptr, meta);
        tree.BeginArrayTransfer("Array", "Array", nullptr, 0x1);
        Leaf(tree, "data", "char", 1);
        tree.EndArrayTransfer();
        tree.Align();
        tree.EndTransfer();
    }

    // The caller supplies the whole type name: references in script fields use "PPtr<$Class>",
    // while the engine's own members inside a style use the form without the dollar sign.
    static void Reference(TypeTreeBuildTransfer& tree, const char* name, const std::string& type, uint32_t meta)
    {
        tree.BeginTransfer(name, type.c_str(), nullptr, meta);
        Leaf(tree, "m_FileID", "int", 4, 0x1);
        Leaf(tree, "m_PathID", "SInt64", 8, 0x1);
        tree.EndTransfer();
    }

    static void Offset(TypeTreeBuildTransfer& tree, const char* name)
    {
        tree.BeginTransfer(name, "RectOffset", nullptr, 0);
        for (const char* side : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
            Leaf(tree, side, "int", 4);
        tree.EndTransfer();
    }

    // Adds a style's members to a node the caller has opened. The order must be the one in which
    // GUIStyleRecord::Transfer writes them. Members that a field line has no word for, such as the
    // states, the font and the content offset, need their nodes too.
    static void Style(TypeTreeBuildTransfer& tree)
    {
        tree.BeginTransfer("m_Name", "string", nullptr, 0);
        tree.BeginArrayTransfer("Array", "Array", nullptr, 0x1);
        Leaf(tree, "data", "char", 1);
        tree.EndArrayTransfer();
        tree.Align();
        tree.EndTransfer();
        tree.Align();
        // Each state describes 28 bytes: 12 for the background reference and 16 for the four
        // colour floats.
        for (const char* state : {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"})
        {
            tree.BeginTransfer(state, "GUIStyleState", nullptr, 0);
            Reference(tree, "m_Background", "PPtr<Texture2D>", 0);
            tree.BeginTransfer("m_TextColor", "ColorRGBA", nullptr, 0x200000);
            Floats(tree, {"r", "g", "b", "a"}, 0x1);
            tree.EndTransfer();
            tree.EndTransfer();
        }
        for (const char* offset : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
            Offset(tree, offset);
        Reference(tree, "m_Font", "PPtr<Font>", 0);
        for (const char* member : {"m_FontSize", "m_FontStyle", "m_Alignment"})
            Leaf(tree, member, "int", 4);
        // The two flags lie next to each other and share the one Align after them; an Align
        // between them would describe padding of its own. The stretch flags at the end work in the
        // same way.
        Leaf(tree, "m_WordWrap", "bool", 1);
        Leaf(tree, "m_RichText", "bool", 1);
        tree.Align();
        Leaf(tree, "m_TextClipping", "int", 4);
        Leaf(tree, "m_ImagePosition", "int", 4);
        tree.BeginTransfer("m_ContentOffset", "Vector2f", nullptr, 0x200000);
        Floats(tree, {"x", "y"});
        tree.EndTransfer();
        Leaf(tree, "m_FixedWidth", "float", 4);
        Leaf(tree, "m_FixedHeight", "float", 4);
        Leaf(tree, "m_StretchWidth", "bool", 1);
        Leaf(tree, "m_StretchHeight", "bool", 1);
        tree.Align();
    }

    // The nodes of one value of the type under the name; whether the field
    // aligns after it (1- and 2-byte values).
    static bool Value(TypeTreeBuildTransfer& tree, const std::string& type, const char* name, uint32_t meta)
    {
        struct Basic
        {
            const char* line;
            const char* stored;
            int size;
            uint32_t meta;
        };
        // Maps typed names to stored ones: "long" becomes SInt64, and bool and char are told apart
        // from the plain integers they are stored as by their flags.
        static const Basic kBasics[] = {
            {"bool", "UInt8", 1, 0x100},  {"sbyte", "SInt8", 1, 0},         {"byte", "UInt8", 1, 0},  {"short", "SInt16", 2, 0},
            {"ushort", "UInt16", 2, 0},   {"char", "UInt16", 2, 0x2000000}, {"int", "int", 4, 0},     {"uint", "unsigned int", 4, 0},
            {"long", "SInt64", 8, 0},     {"ulong", "UInt64", 8, 0},        {"float", "float", 4, 0}, {"double", "double", 8, 0},
            {"LayerMask", nullptr, 4, 0},
        };
        for (const Basic& basic : kBasics)
        {
            // The LayerMask row has no stored name, so it is skipped here and gets its nodes from
            // the branch further down.
            if (type != basic.line || basic.stored == nullptr)
                continue;
            Leaf(tree, name, basic.stored, basic.size, meta | basic.meta);
            // True for the 1- and 2-byte types, from bool to char. The caller then aligns, after
            // the node has been closed.
            return basic.size < 4;
        }
        if (type == "string")
            String(tree, name, meta);
        else if (type == "Vector2" || type == "Vector3" || type == "Vector4" || type == "Quaternion")
        {
            const std::string stored = type == "Quaternion" ? "Quaternionf" : type + "f";
            tree.BeginTransfer(name, stored.c_str(), nullptr, meta | 0x200000);
            // Both Vector4 and Quaternion fall through to 4, which uses all the names up to w.
            const int count = type == "Vector2" ? 2 : type == "Vector3" ? 3 : 4;
            const char* const names[] = {"x", "y", "z", "w"};
            for (int i = 0; i < count; ++i)
                Leaf(tree, names[i], "float", 4);
            tree.EndTransfer();
        }
        else if (type == "Rect")
        {
            tree.BeginTransfer(name, "Rectf", nullptr, meta);
            // The version is set while the node is open, after BeginTransfer, so that it lands on
            // this node and not on its parent.
            tree.SetVersion(2);
            Floats(tree, {"x", "y", "width", "height"});
            tree.EndTransfer();
        }
        else if (type == "Matrix4x4")
        {
            tree.BeginTransfer(name, "Matrix4x4f", nullptr, meta);
            for (int row = 0; row < 4; ++row)
            {
                for (int column = 0; column < 4; ++column)
                {
                    // Builds names such as "e12" for row 1, column 2. Rows run in the outer loop
                    // because the typed floats are written unchanged, so the first four words
                    // belong to e00 to e03.
                    const char element[] = {'e', static_cast<char>('0' + row), static_cast<char>('0' + column), '\0'};
                    Leaf(tree, element, "float", 4);
                }
            }
            tree.EndTransfer();
        }
        else if (type == "Bounds")
        {
            tree.BeginTransfer(name, "AABB", nullptr, meta);
            // Six floats in two groups: the first three typed words are the centre, the last three
            // the extents.
            for (const char* part : {"m_Center", "m_Extent"})
            {
                tree.BeginTransfer(part, "Vector3f", nullptr, 0x200000);
                Floats(tree, {"x", "y", "z"});
                tree.EndTransfer();
            }
            tree.EndTransfer();
        }
        else if (type == "Color")
        {
            tree.BeginTransfer(name, "ColorRGBA", nullptr, meta | 0x200000);
            Floats(tree, {"r", "g", "b", "a"}, 0x1);
            tree.EndTransfer();
        }
        else if (type == "Color32")
        {
            // Color32 has the same type name as Color. The version and the single 4-byte leaf, in
            // place of four floats, are what set it apart.
            tree.BeginTransfer(name, "ColorRGBA", nullptr, meta);
            tree.SetVersion(2);
            Leaf(tree, "rgba", "unsigned int", 4, 0x1);
            tree.EndTransfer();
        }
        else if (type == "LayerMask")
        {
            tree.BeginTransfer(name, "BitField", nullptr, meta);
            tree.SetVersion(2);
            Leaf(tree, "m_Bits", "unsigned int", 4, 0x400001);
            tree.EndTransfer();
        }
        else if (type == "RectOffset")
        {
            tree.BeginTransfer(name, "RectOffset", nullptr, meta);
            for (const char* side : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
                Leaf(tree, side, "int", 4);
            tree.EndTransfer();
        }
        else if (type == "AnimationCurve")
        {
            tree.BeginTransfer(name, "AnimationCurve", nullptr, meta);
            // The nodes come from the curve's own Transfer, the same method the encoder writes
            // through, so the two cannot drift apart. A default curve is enough, as only its
            // layout is wanted. The gradient below is treated likewise.
            AnimationCurve curve;
            curve.Transfer(tree);
            tree.EndTransfer();
        }
        else if (type == "Gradient")
        {
            tree.BeginTransfer(name, "Gradient", nullptr, meta);
            Gradient gradient;
            gradient.Transfer(tree);
            tree.EndTransfer();
        }
        else if (type == "GUIStyle")
        {
            tree.BeginTransfer(name, "GUIStyle", nullptr, meta);
            Style(tree);
            tree.EndTransfer();
        }
        // Types that are not small, or that see to their own alignment as strings do, ask nothing
        // of the caller. An unknown name also ends here without having added a node, so Field
        // looks up a lone type first.
        return false;
    }

    bool Field(const DataScriptField& field, TypeTreeBuildTransfer& tree)
    {
        if (field.isReference)
        {
            // Only the first target names the class, so for "refs" it decides the type of the
            // whole array. With no targets, or without a class namer, the type becomes
            // "PPtr<$Object>".
            const std::string className =
                m_ReferenceClass && !field.values.empty() ? m_ReferenceClass(field.values[0]) : std::string("Object");
            if (field.type != "refs")
            {
                Reference(tree, field.name.c_str(), "PPtr<$" + className + ">", 0);
                return true;
            }
            // An array of references nests as vector, Array, data, with one data node standing for
            // all elements.
            tree.BeginTransfer(field.name.c_str(), "vector", nullptr, 0);
            tree.BeginArrayTransfer("Array", "Array", nullptr, 0);
            Reference(tree, "data", "PPtr<$" + className + ">", 0);
            tree.EndArrayTransfer();
            tree.EndTransfer();
            return true;
        }
        const std::string elementType = ElementTypeOf(field.type);
        if (field.isNested)
        {
            // For an array of blocks the field's own node carries the element class as its type,
            // unlike arrays of plain values, whose node is typed "vector".
            const std::string className = elementType.empty() ? field.type : elementType;
            tree.BeginTransfer(field.name.c_str(), className.c_str(), nullptr, 0);
            bool good = true;
            if (elementType.empty())
                good = Fields(field.elements.front(), tree);
            else
            {
                tree.BeginArrayTransfer("Array", "Array", nullptr, 0);
                tree.BeginTransfer("data", className.c_str(), nullptr, 0);
                // The first block stands for all of them, so each block should have the same
                // fields in the same order. An empty array has nothing to describe, and its data
                // node stays without children.
                if (!field.elements.empty())
                    good = Fields(field.elements.front(), tree);
                tree.EndTransfer();
                tree.EndArrayTransfer();
            }
            // The closing calls run even when an inner field failed, so each Begin keeps its End;
            // the failure is passed up only afterwards.
            tree.EndTransfer();
            return good;
        }
        if (!elementType.empty())
        {
            // The flags for bool and char are the ones in the basics table, put on the vector node
            // as well as on the data leaf that Value adds.
            uint32_t meta = elementType == "bool" ? 0x100u : elementType == "char" ? 0x2000000u : 0u;
            tree.BeginTransfer(field.name.c_str(), "vector", nullptr, meta);
            tree.BeginArrayTransfer("Array", "Array", nullptr, 0);
            const bool small = Value(tree, elementType, "data", 0);
            tree.EndArrayTransfer();
            // For bool and byte, Align is called twice: here with the vector node still open and
            // again after it is closed. The other small element types get only the second call.
            if (elementType == "bool" || elementType == "byte")
                tree.Align();
            tree.EndTransfer();
            if (small)
                tree.Align();
            return true;
        }
        // Checked before any node is added, because Value would pass over an unknown name in
        // silence.
        if (FindValueType(field.type) == nullptr)
        {
            m_Error = m_FileName + ":" + std::to_string(field.line) + ": expected a field type (see korva-data --help), found '" +
                      field.type + "'";
            return false;
        }
        if (Value(tree, field.type, field.name.c_str(), 0))
            tree.Align();
        return true;
    }

    // References to the caller's arguments, valid only for the duration of that call.
    const DataReferenceClassNamer& m_ReferenceClass;
    const std::string& m_FileName;
    std::string& m_Error;
};
} // namespace

bool EncodeDataScriptFields(const std::vector<DataScriptField>& fields, const DataReferenceResolver& resolve, const std::string& fileName,
                            std::vector<uint8_t>& out, std::string& error)
{
    // The stream is local, so when a field fails the partial bytes vanish with it and out keeps
    // its earlier contents. On success out is replaced, not appended to, and error is left
    // untouched.
    FieldBytes bytes;
    ScriptFieldEncoder encoder(resolve, fileName, error);
    if (!encoder.Fields(fields, bytes.Transfer()))
        return false;
    out = bytes.Finish();
    return true;
}

// Points to static text that stays valid for the whole run; the caller must not free it.
const char* DataScriptFieldTypesHelp()
{
    return kFieldTypesHelp;
}

bool EncodeDataScriptFieldTree(const std::vector<DataScriptField>& fields, const DataReferenceClassNamer& referenceClass,
                               const std::string& fileName, TypeTreeBuildTransfer& tree, std::string& error)
{
    // Nodes go straight into the caller's tree. After a failure it may already hold those of
    // earlier fields, so it should be discarded, whereas EncodeDataScriptFields leaves its output
    // alone.
    ScriptFieldTreeEncoder encoder(referenceClass, fileName, error);
    return encoder.Fields(fields, tree);
}
