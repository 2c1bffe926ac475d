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
#include "Runtime/Services/CanvasGUIText.h"

namespace
{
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
                               "                          those (not of AnimationCurve or GUIStyle)\n"
                               "  <Class> <name> {        a nested serializable class or struct, its fields\n"
                               "  ...                     up to the closing \"}\"; <Class>[] <name> { holds one\n"
                               "  }                       \"{\" ... \"}\" block per element\n"
                               "  ref <name> <target>     an object reference: a game object of the scene\n"
                               "                          by name, <name>:Transform or <name>:<Script class>\n"
                               "                          for a component of it, the path of a script asset,\n"
                               "                          or null\n";

// The bytes a stream write makes.
class FieldBytes
{
public:
    FieldBytes() : m_Memory(MemLabel::Serialization) { m_Transfer.GetCachedWriter().InitWrite(m_Memory); }

    StreamWriteTransfer& Transfer() { return m_Transfer; }

    std::vector<uint8_t> Finish()
    {
        m_Transfer.GetCachedWriter().CompleteWriting();
        std::vector<uint8_t> bytes(m_Memory.GetFileLength());
        MemoryCacherReadBlocks source(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
        if (!bytes.empty())
            ReadFileCache(source, bytes.data(), 0, bytes.size());
        return bytes;
    }

private:
    BlockMemoryCacheWriter m_Memory;
    StreamWriteTransfer m_Transfer;
};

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

struct ValueType
{
    const char* name;
    ValueKind kind;
    // Values per element: floats of a float record; 0 for a variable count.
    int count;
};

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
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
        return type.substr(0, type.size() - 2);
    if (type.size() > 6 && type.compare(0, 5, "List<") == 0 && type.back() == '>')
        return type.substr(5, type.size() - 6);
    return std::string();
}

class ScriptFieldEncoder
{
public:
    ScriptFieldEncoder(const DataReferenceResolver& resolve, const std::string& fileName, std::string& error)
        : m_Resolve(resolve), m_FileName(fileName), m_Error(error)
    {
    }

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

    bool FailEnd(const DataScriptField& field, const std::string& expected)
    {
        m_Error = m_FileName + ":" + std::to_string(field.line) + ": expected " + expected + ", found the end of the line";
        return false;
    }

    template <class T> bool Number(const DataScriptField& field, const std::string& text, T& out)
    {
        const char* end = text.data() + text.size();
        const std::from_chars_result result = std::from_chars(text.data(), end, out);
        bool good = result.ec == std::errc() && result.ptr == end;
        if constexpr (std::is_floating_point_v<T>)
            good = good && std::isfinite(out);
        if (!good)
            return Fail(field, std::string("a number that fits '") + field.type + " " + field.name + "'", text);
        return true;
    }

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
        const std::string& text = values[at];
        switch (type.kind)
        {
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
        case ValueKind::kSInt32:
            return Basic<int32_t>(field, text, transfer, false);
        case ValueKind::kUInt32:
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
        case ValueKind::kString:
        {
            EngineString stored(text.c_str());
            transfer.Transfer(stored, "data");
            return true;
        }
        case ValueKind::kFloats:
            for (int i = 0; i < type.count; ++i)
            {
                if (!Basic<float>(field, values[at + static_cast<size_t>(i)], transfer, false))
                    return false;
            }
            return true;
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
        case ValueKind::kRectOffset:
            for (int i = 0; i < 4; ++i)
            {
                if (!Basic<int32_t>(field, values[at + static_cast<size_t>(i)], transfer, false))
                    return false;
            }
            return true;
        default:
            return Fail(field, "a field type the tool can encode in an array", type.name);
        }
    }

    bool GUIStyle(const DataScriptField& field, StreamWriteTransfer& transfer)
    {
        GUIStyleRecord style;
        const std::vector<std::string>& values = field.values;
        for (size_t i = 0; i < values.size();)
        {
            const std::string& member = values[i];
            int32_t* integer = nullptr;
            uint8_t* flag = nullptr;
            float* real = nullptr;
            RectOffsetRecord* offset = nullptr;
            int offsetIndex = -1;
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
            const size_t needed = offset != nullptr ? 4 : 1;
            if (i + needed >= values.size())
                return FailEnd(field, "the value of GUIStyle member '" + member + "'");
            const std::string& text = values[i + 1];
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
                int32_t* sides[4] = {&offset->left, &offset->right, &offset->top, &offset->bottom};
                for (int k = 0; k < 4; ++k)
                {
                    if (!Number(field, values[i + 1 + static_cast<size_t>(k)], *sides[k]))
                        return false;
                }
            }
            i += 1 + needed;
        }
        style.Transfer(transfer);
        return true;
    }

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
            keys.push_back(AnimationCurve::Keyframe(numbers[0], numbers[1], numbers[2], numbers[3]));
        }
        curve.Assign(keys.begin(), keys.end());
        curve.SetPreInfinity(static_cast<CurveWrapMode>(2));
        curve.SetPostInfinity(static_cast<CurveWrapMode>(2));
        curve.SetRotationOrder(4);
        curve.Transfer(transfer);
        return true;
    }

    bool Reference(const DataScriptField& field, StreamWriteTransfer& transfer)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        if (field.values[0] != "null" && (!m_Resolve || !m_Resolve(field.values[0], fileID, pathID)))
            return Fail(field, "a game object of this scene (<name>[:<Component>]) or a script asset's path", field.values[0]);
        transfer.TransferBasicData(fileID);
        transfer.TransferBasicData(pathID);
        return true;
    }

    bool Field(const DataScriptField& field, StreamWriteTransfer& transfer)
    {
        if (field.isReference)
            return Reference(field, transfer);
        const std::string elementType = ElementTypeOf(field.type);
        if (field.isNested)
        {
            if (elementType.empty())
                return Fields(field.elements.front(), transfer);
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
        switch (type->kind)
        {
        case ValueKind::kAnimationCurve:
            return Curve(field, transfer);
        case ValueKind::kGradient:
        {
            if (!field.values.empty())
                return Fail(field, "no values for a Gradient (its two white keys)", field.values[0]);
            Gradient gradient;
            gradient.Transfer(transfer);
            return true;
        }
        case ValueKind::kGUIStyle:
            return GUIStyle(field, transfer);
        default:
            break;
        }
        if (field.values.size() != static_cast<size_t>(type->count))
        {
            const std::string expected = std::to_string(type->count) + (type->count == 1 ? " value" : " values") + " for " + field.type;
            if (field.values.size() < static_cast<size_t>(type->count))
                return FailEnd(field, expected);
            return Fail(field, expected, field.values[static_cast<size_t>(type->count)]);
        }
        return Value(field, *type, field.values, 0, transfer, true);
    }

    bool Array(const DataScriptField& field, const std::string& elementType, StreamWriteTransfer& transfer)
    {
        const ValueType* type = FindValueType(elementType);
        if (type == nullptr || type->count == 0)
            return Fail(field, "an array of values the tool can encode (or '{' for nested elements)", field.type);
        const size_t per = static_cast<size_t>(type->count);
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

    const DataReferenceResolver& m_Resolve;
    const std::string& m_FileName;
    std::string& m_Error;
};
} // namespace

bool EncodeDataScriptFields(const std::vector<DataScriptField>& fields, const DataReferenceResolver& resolve, const std::string& fileName,
                            std::vector<uint8_t>& out, std::string& error)
{
    FieldBytes bytes;
    ScriptFieldEncoder encoder(resolve, fileName, error);
    if (!encoder.Fields(fields, bytes.Transfer()))
        return false;
    out = bytes.Finish();
    return true;
}

const char* DataScriptFieldTypesHelp()
{
    return kFieldTypesHelp;
}
