/*
 * Writes the field lines of one parsed component into its serialized bytes, using the type tree to
 * find each stored field. For each line the code walks the tree to the named node, checks that the
 * line's type fits the stored type, turns its values into path and text pairs, checks the value
 * count, and then hands the pairs to SetStoredField. The first failure fills the error text and
 * ends the run with false. Nothing here rolls back earlier fields, so the bytes may be partly
 * updated after a failure.
 */
#include "tools/DataTool/Internal/ComponentFields.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Serialize/TypeTree.h"
#include "tools/DataTool/Internal/StoredFields.h"

namespace
{
// Gives every failure the same shape, for example "a.txt:7: expected 3 values for m_Size, found '2
// values'".
std::string ComponentLineError(const std::string& fileName, int line, const std::string& expected, const std::string& found)
{
    return fileName + ":" + std::to_string(line) + ": expected " + expected + ", found '" + found + "'";
}

// The line type that writes a stored type, for the error of a wrong one.
const char* LineTypeOf(const std::string& stored, bool packedColor)
{
    if (stored == "bool" || stored == "UInt8")
        return "bool";
    if (stored == "int" || stored == "SInt16")
        return "int";
    if (stored == "UInt16")
        return "ushort";
    if (stored == "unsigned int" || stored == "BitField")
        return "uint";
    if (stored == "float")
        return "float";
    if (stored == "string")
        return "string";
    if (stored == "Vector2f")
        return "Vector2";
    if (stored == "Vector3f")
        return "Vector3";
    if (stored == "Vector4f")
        return "Vector4";
    if (stored == "Rectf")
        return "Rect";
    if (stored == "ColorRGBA")
        return packedColor ? "Color32" : "Color";
    // Prefix match, so a reference to any class is accepted whatever follows the angle bracket.
    if (stored.compare(0, 5, "PPtr<") == 0)
        return "ref";
    // The caller reads null as a stored type that no line may set.
    return nullptr;
}

// Turns a color channel's text into a byte value from 0 to 255 by clamping, scaling and rounding:
// "0.5" gives 127.5 and so 128, while "1.5" is clamped to 255 rather than refused.
bool ParseUnitFloat(const std::string& text, uint32_t& out)
{
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    // The whole text must be consumed, so "0.5x" and empty text fail. from_chars also accepts
    // "inf" and "nan", which is why the finite check is needed.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return false;
    out = static_cast<uint32_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
    return true;
}

// One pending write. Writes are gathered first so that a line with the wrong number of values is
// refused before it touches the bytes.
struct FieldWrite
{
    std::string path;
    std::string value;
};
} // namespace

bool ApplyDataComponentFields(const DataComponent& component, const TypeTree& tree, std::vector<uint8_t>& bytes,
                              const DataReferenceResolver& resolve, const std::string& fileName, std::string& error)
{
    for (const DataScriptField& field : component.fields.fields)
    {
        // A renderer's material list is set on the object before it is written.
        if (field.type == "refs" && field.name == "m_Materials")
            continue;
        // So are a polygon collider's paths.
        if (field.type == "path" && field.name == "m_Points")
            continue;
        // "a.b" names the field b of the stored record a.
        TypeTreeIterator node = tree.Root();
        for (size_t start = 0; !node.IsNull();)
        {
            const size_t dot = field.name.find('.', start);
            const std::string part = field.name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            TypeTreeIterator found;
            for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            {
                if (part == child.Name())
                {
                    found = child;
                    break;
                }
            }
            // With no match this becomes null, which ends the walk and leads to the error below.
            // For "a.b" the first pass moves to a, and the second looks for b among the children
            // of a only.
            node = found;
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        if (node.IsNull())
        {
            error = ComponentLineError(fileName, field.line, "a stored field of " + component.className, field.name);
            return false;
        }
        const std::string stored = node.Type();
        const TypeTreeIterator first = node.Children();
        // A ColorRGBA can be stored as one packed integer or as separate channels. The name of the
        // first child tells them apart, and the result decides both the accepted line type and how
        // the values are written.
        const bool packedColor = stored == "ColorRGBA" && !first.IsNull() && std::strcmp(first.Name(), "rgba") == 0;
        const char* lineType = LineTypeOf(stored, packedColor);
        if (lineType == nullptr || field.isNested || field.type != lineType)
        {
            const std::string expected = lineType == nullptr
                                             ? "a field " + component.className + " lets the description set"
                                             : "a " + std::string(lineType) + " line for " + component.className + "." + field.name;
            error = ComponentLineError(fileName, field.line, expected, field.type);
            return false;
        }

        std::vector<FieldWrite> writes;
        size_t wanted = 1;
        // One value becomes two writes, since the resolver turns the name into a file ID and a
        // path ID. The value count check further down therefore skips references.
        if (field.isReference)
        {
            int32_t fileID = 0;
            int64_t pathID = 0;
            if (!resolve(field.values[0], fileID, pathID))
            {
                error = ComponentLineError(fileName, field.line, "an asset of this scene or one of its game objects (<name>[:<Component>])",
                                           field.values[0]);
                return false;
            }
            writes.push_back({field.name + ".m_FileID", std::to_string(fileID)});
            writes.push_back({field.name + ".m_PathID", std::to_string(pathID)});
        }
        else if (packedColor)
        {
            wanted = 4;
            // With any other count nothing is queued, and the count check below reports the
            // mismatch.
            if (field.values.size() == wanted)
            {
                uint32_t rgba = 0;
                for (size_t i = 0; i < 4; ++i)
                {
                    uint32_t channel = 0;
                    if (!ParseUnitFloat(field.values[i], channel))
                    {
                        error = ComponentLineError(fileName, field.line, "a number from 0 to 1 for " + field.name, field.values[i]);
                        return false;
                    }
                    // The first value lands in the lowest byte. Values 1 0 0 1 give 255 + (255 <<
                    // 24) = 4278190335.
                    rgba |= channel << (8 * i);
                }
                writes.push_back({field.name + ".rgba", std::to_string(rgba)});
            }
        }
        else if (stored == "BitField")
        {
            // An empty value list queues empty text here, but the count check rejects the line
            // before that text is written.
            writes.push_back({field.name + ".m_Bits", field.values.empty() ? std::string() : field.values[0]});
        }
        else if (!first.IsNull() && stored != "string")
        {
            // A record of floats: one value per child, in order.
            wanted = 0;
            for (TypeTreeIterator child = first; !child.IsNull(); child = child.Next())
            {
                if (wanted < field.values.size())
                    writes.push_back({field.name + "." + child.Name(), field.values[wanted]});
                // Counts every child even when the values have run out, so the error can name the
                // full number: two values for a three-child record queue two writes and then fail
                // with 3 wanted.
                ++wanted;
            }
        }
        else if (stored == "UInt8")
        {
            // The line says true or false but the stored number is 1 or 0, so the text is
            // translated here. An empty list fails as a bad value, before the count check.
            const std::string& value = field.values.empty() ? std::string() : field.values[0];
            if (value != "true" && value != "false")
            {
                error = ComponentLineError(fileName, field.line, "true or false for " + field.name, value);
                return false;
            }
            writes.push_back({field.name, value == "true" ? "1" : "0"});
        }
        else
        {
            // Plain values and strings go through as written; SetStoredField judges whether the
            // text fits.
            writes.push_back({field.name, field.values.empty() ? std::string() : field.values[0]});
        }
        if (!field.isReference && field.values.size() != wanted)
        {
            error = ComponentLineError(fileName, field.line,
                                       std::to_string(wanted) + (wanted == 1 ? " value" : " values") + " for " + field.name,
                                       std::to_string(field.values.size()) + (field.values.size() == 1 ? " value" : " values"));
            return false;
        }
        for (const FieldWrite& write : writes)
        {
            std::string expectation;
            // On a bad value the callee's expectation text starts the message; any result other
            // than these two is reported with the full path that could not be set.
            switch (SetStoredField(tree, bytes, write.path, write.value, expectation))
            {
            case StoredFieldResult::kSet:
                break;
            case StoredFieldResult::kBadValue:
                error = ComponentLineError(fileName, field.line, expectation + " " + field.name, write.value);
                return false;
            default:
                error = ComponentLineError(fileName, field.line, "a stored value of " + component.className, write.path);
                return false;
            }
        }
    }
    return true;
}
