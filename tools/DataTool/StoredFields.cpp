/*
 * Changes one field inside an object's serialized bytes by walking the type tree and the bytes
 * together and writing a new copy. SetStoredField hands the buffer to a FieldRewriter, whose Run
 * sends each top-level field through the recursive Copy. Copy builds a dotted path on the way
 * down, and at the node whose path matches it calls a Replace method in place of copying. Read
 * position and output advance separately, because a new string or array may differ in length from
 * the old one. The caller's buffer is swapped for the result at the very end, so a failed edit
 * leaves it unchanged.
 */
#include "tools/DataTool/Internal/StoredFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// The whole text has to be the number: "12x" stops before the end and fails, as do an empty text,
// a leading space and a leading plus. A value out of the type's range fails too, such as "70000"
// for a uint16_t.
template <class T> bool ParseNumber(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, out);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    // from_chars accepts "inf" and "nan" as floating-point text, so they are turned away here.
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(out);
    return true;
}

// Writes the value in the machine's own byte order. memcpy is used because the offset in the
// buffer need not be aligned for T.
template <class T> void Append(std::vector<uint8_t>& out, const T& value)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    memcpy(out.data() + at, &value, sizeof(T));
}

// An array grows to at most this many elements, so that a mistyped count
// cannot make a file of gigabytes.
constexpr uint32_t kMaxGrownCount = 1u << 20;

constexpr const char* kValueFieldExpectation = "a field holding a number, a bool or a string";

// The value as the bytes of a basic field of the type; kBadValue, with what
// would fit, when it does not, and kNotAValue for a type that is no basic value.
StoredFieldResult EncodeBasic(std::string_view type, int32_t size, const std::string& value, std::vector<uint8_t>& out,
                              std::string& expectation)
{
    // The sample argument serves just to choose T. The size declared in the tree must equal
    // sizeof(T) before anything is appended, so a success adds exactly as many bytes as the field
    // occupies.
    const auto integer = [&](auto sample, const char* name)
    {
        using T = decltype(sample);
        T parsed = 0;
        if (sizeof(T) != static_cast<size_t>(size) || !ParseNumber(value, parsed))
        {
            expectation = std::string("an integer that fits the ") + name + " field";
            return StoredFieldResult::kBadValue;
        }
        Append(out, parsed);
        return StoredFieldResult::kSet;
    };
    // A bool of another size matches none of the later types either and ends as kNotAValue.
    if (type == "bool" && size == 1)
    {
        if (value != "true" && value != "false")
        {
            expectation = "true or false for the bool field";
            return StoredFieldResult::kBadValue;
        }
        out.push_back(value == "true" ? 1 : 0);
        return StoredFieldResult::kSet;
    }
    // Unparsable text and an unsuitable size both drop to the shared message below, so these types
    // yield kBadValue and not kNotAValue.
    if (type == "float" || type == "double")
    {
        if (type == "float" && size == 4)
        {
            float parsed = 0.0f;
            if (ParseNumber(value, parsed))
            {
                Append(out, parsed);
                return StoredFieldResult::kSet;
            }
        }
        else if (size == 8)
        {
            double parsed = 0.0;
            if (ParseNumber(value, parsed))
            {
                Append(out, parsed);
                return StoredFieldResult::kSet;
            }
        }
        expectation = "a finite number for the " + std::string(type) + " field";
        return StoredFieldResult::kBadValue;
    }
    // A char is set by its number, not by its letter: "65" stores the byte 65, while "A" is a bad
    // value.
    if (type == "SInt8" || type == "char")
        return integer(int8_t(), "8-bit");
    if (type == "UInt8")
        return integer(uint8_t(), "unsigned 8-bit");
    if (type == "SInt16")
        return integer(int16_t(), "16-bit");
    if (type == "UInt16")
        return integer(uint16_t(), "unsigned 16-bit");
    if (type == "int")
        return integer(int32_t(), "32-bit");
    if (type == "unsigned int")
        return integer(uint32_t(), "unsigned 32-bit");
    if (type == "SInt64")
        return integer(int64_t(), "64-bit");
    if (type == "UInt64")
        return integer(uint64_t(), "unsigned 64-bit");
    expectation = kValueFieldExpectation;
    return StoredFieldResult::kNotAValue;
}

// Serves a single run, since the position, the output and the found flag are not reset. It keeps
// references to the input, path and values, which must outlive it.
class FieldRewriter
{
public:
    // With no values, m_Value refers to the member m_NoValue, so values[0] is not touched on an
    // empty vector. This needs m_NoValue declared before m_Value, as members are initialized in
    // that order.
    FieldRewriter(const std::vector<uint8_t>& in, const std::string& path, const std::vector<std::string>& values)
        : m_In(in), m_Path(path), m_Values(values), m_Value(values.empty() ? m_NoValue : values[0])
    {
    }

    // Top-level names carry no leading dot, so a path reads "inner.small". The output may be the
    // very vector being read, which works because it is touched by nothing but the swap after the
    // last read.
    StoredFieldResult Run(const TypeTree& tree, std::vector<uint8_t>& out, std::string& expectation)
    {
        m_Out.reserve(m_In.size());
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        {
            if (!Copy(child, child.Name(), false))
                break;
        }
        // A missing field is reported ahead of leftover bytes. Leftover bytes mean that the tree
        // does not describe this data, so the rewritten copy is dropped.
        if (m_Result == StoredFieldResult::kSet && !m_Found)
            m_Result = StoredFieldResult::kNoSuchField;
        if (m_Result == StoredFieldResult::kSet && m_Position != m_In.size())
            m_Result = StoredFieldResult::kCorrupt;
        if (m_Result == StoredFieldResult::kSet)
            out.swap(m_Out);
        expectation = m_Expectation;
        return m_Result;
    }

private:
    // Returns false so that a caller can record the reason and leave in one statement. A later
    // call overwrites an earlier result.
    bool Fail(StoredFieldResult result)
    {
        m_Result = result;
        return false;
    }

    // Peeks at the count without moving m_Position; each caller steps over the four bytes itself,
    // because some copy them and others write a different count.
    bool ReadCount(uint32_t& count)
    {
        if (m_Position + 4 > m_In.size())
            return Fail(StoredFieldResult::kCorrupt);
        memcpy(&count, m_In.data() + m_Position, 4);
        return true;
    }

    // Both sides are rounded up to a multiple of 4 on their own. If "abc" becomes "abcde" at
    // offset 0, reading goes from 7 to 8 and writing from 9 to 12. The read position may pass the
    // end of the input here, which Copy checks afterwards.
    void AlignAfter(const TypeTreeNode& node)
    {
        if ((node.m_MetaFlag & kMetaFlagAlignAfter) == 0)
            return;
        m_Position = (m_Position + 3) & ~size_t(3);
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
    }

    bool CopyBytes(size_t count)
    {
        if (m_Position + count > m_In.size())
            return Fail(StoredFieldResult::kCorrupt);
        m_Out.insert(m_Out.end(), m_In.begin() + static_cast<std::ptrdiff_t>(m_Position),
                     m_In.begin() + static_cast<std::ptrdiff_t>(m_Position + count));
        m_Position += count;
        return true;
    }

    // The elements of an array of fixed-size plain values, none of them the
    // field asked for, copied in one piece (the first `kept` of them): one at
    // a time, each with its path, they took most of the tool's time.
    bool CopyPlainElements(const TypeTreeIterator& data, const std::string& field, uint32_t count, uint32_t kept, bool insideArray)
    {
        // False here means that the caller must go element by element, not that the rewrite
        // failed; nothing has been read or written by then.
        const TypeTreeNode& element = data.GetNode();
        if (!data.Children().IsNull() || element.m_IsArray != 0 || element.m_ByteSize <= 0 ||
            (element.m_MetaFlag & kMetaFlagAlignAfter) != 0)
            return false;
        // With the path "m_Levels.2" and the field "m_Levels", the target lies among these
        // elements, so they need the slow walk. A "<field>.size" path does not stop here, since
        // Copy has already set m_Found for it.
        if (!insideArray && !m_Found && m_Path.compare(0, field.size() + 1, field + ".") == 0)
            return false;
        const size_t size = static_cast<size_t>(element.m_ByteSize);
        if (m_Position + size * count > m_In.size())
            return false; // the element that runs past the end fails as it is copied
        // For five 4-byte elements with two kept, 8 bytes are copied and the read position then
        // skips the other 12. When the array grows, all the stored elements are copied.
        const size_t copied = size * std::min(count, kept);
        CopyBytes(copied);
        m_Position += size * count - copied;
        return true;
    }

    // The name an array's elements are numbered under: the path without the
    // array node's own "Array" component.
    static std::string ElementBase(const TypeTreeIterator& array, const std::string& path)
    {
        // "m_Levels.Array" gives "m_Levels", so its third element is "m_Levels.2". The empty path
        // that ReplaceArray passes stays empty.
        const std::string own = std::string(".") + array.Name();
        if (path.size() > own.size() && path.compare(path.size() - own.size(), own.size(), own) == 0)
            return path.substr(0, path.size() - own.size());
        return path;
    }

    // A string node: "string" > "Array" > "size", "data" (char).
    static bool IsString(const TypeTreeIterator& it)
    {
        const TypeTreeIterator array = it.Children();
        // The shape is tested along with the type name because the callers go straight to the
        // array child.
        return strcmp(it.Type(), "string") == 0 && !array.IsNull() && array.GetNode().m_IsArray != 0 && array.Next().IsNull();
    }

    bool ReplaceString(const TypeTreeIterator& it, const std::string& value)
    {
        const TypeTreeIterator array = it.Children();
        uint32_t count = 0;
        // The 64-bit addition keeps a huge stored count from wrapping round and passing the bounds
        // check.
        if (!ReadCount(count) || m_Position + 4 + uint64_t(count) > m_In.size())
            return Fail(StoredFieldResult::kCorrupt);
        m_Position += 4 + count;
        Append(m_Out, static_cast<int32_t>(value.size()));
        m_Out.insert(m_Out.end(), value.begin(), value.end());
        // Copy does not visit the array node of a replaced string, so its alignment is applied
        // here; Copy then aligns the string node itself.
        AlignAfter(array.GetNode());
        return true;
    }

    // The array node of a field: the field itself, or its one "Array" child.
    static TypeTreeIterator ArrayOf(const TypeTreeIterator& it)
    {
        if (it.GetNode().m_IsArray != 0)
            return it;
        const TypeTreeIterator first = it.Children();
        if (!first.IsNull() && first.GetNode().m_IsArray != 0 && first.Next().IsNull())
            return first;
        return TypeTreeIterator();
    }

    // An array of basic values or strings: the stored elements skipped, the
    // values written in their place.
    bool ReplaceArray(const TypeTreeIterator& array)
    {
        const TypeTreeIterator size = array.Children();
        const TypeTreeIterator data = size.IsNull() ? TypeTreeIterator() : size.Next();
        const bool strings = !data.IsNull() && IsString(data);
        if (data.IsNull() || (!strings && (data.GetNode().m_IsArray != 0 || !data.Children().IsNull())))
        {
            m_Expectation = "an array of numbers, bools or strings";
            return Fail(StoredFieldResult::kNotAValue);
        }
        // Copy is run for its effect on the read position: it walks and checks the old elements,
        // and the bytes it appended are cut off again. Passing true for insideArray turns path
        // matching off during that walk.
        const size_t kept = m_Out.size();
        if (!Copy(array, "", true))
            return false;
        m_Out.resize(kept);
        // Only the written bytes are padded: the read position is past the stored array.
        const auto pad = [this](const TypeTreeNode& padded)
        {
            while ((padded.m_MetaFlag & kMetaFlagAlignAfter) != 0 && m_Out.size() % 4 != 0)
                m_Out.push_back(0);
        };
        Append(m_Out, static_cast<int32_t>(m_Values.size()));
        for (const std::string& value : m_Values)
        {
            if (strings)
            {
                Append(m_Out, static_cast<int32_t>(value.size()));
                m_Out.insert(m_Out.end(), value.begin(), value.end());
                pad(data.Children().GetNode());
            }
            else
            {
                // A bad value can leave earlier elements in m_Out. That is harmless, since Run
                // discards the output on failure.
                const StoredFieldResult encoded = EncodeBasic(data.Type(), data.GetNode().m_ByteSize, value, m_Out, m_Expectation);
                if (encoded != StoredFieldResult::kSet)
                    return Fail(encoded);
            }
            pad(data.GetNode());
        }
        // Copy aligned the skipped array; the written one aligns the same way.
        while ((array.GetNode().m_MetaFlag & kMetaFlagAlignAfter) != 0 && m_Out.size() % 4 != 0)
            m_Out.push_back(0);
        return true;
    }

    // The old value must lie within the input before it is skipped. A successful encoding has the
    // same size, so the bytes after this field keep their offsets.
    bool ReplaceBasic(const TypeTreeIterator& it)
    {
        const TypeTreeNode& node = it.GetNode();
        if (node.m_ByteSize < 0 || m_Position + static_cast<size_t>(node.m_ByteSize) > m_In.size())
            return Fail(StoredFieldResult::kCorrupt);
        const StoredFieldResult encoded = EncodeBasic(it.Type(), node.m_ByteSize, m_Value, m_Out, m_Expectation);
        if (encoded != StoredFieldResult::kSet)
            return Fail(encoded);
        m_Position += static_cast<size_t>(node.m_ByteSize);
        return true;
    }

    // An element of the node's type with every value zero, written without
    // reading: only the written bytes are padded.
    bool WriteEmpty(const TypeTreeIterator& it)
    {
        const TypeTreeNode& node = it.GetNode();
        const TypeTreeIterator first = it.Children();
        // An empty array is just its zero count, so its element type is not visited. Strings come
        // out empty the same way, through their array child.
        if (node.m_IsArray != 0)
            Append(m_Out, int32_t(0));
        else if (!first.IsNull())
        {
            for (TypeTreeIterator child = first; !child.IsNull(); child = child.Next())
            {
                if (!WriteEmpty(child))
                    return false;
            }
        }
        else if (node.m_ByteSize < 0)
            return Fail(StoredFieldResult::kCorrupt);
        else
            m_Out.insert(m_Out.end(), static_cast<size_t>(node.m_ByteSize), uint8_t(0));
        while ((node.m_MetaFlag & kMetaFlagAlignAfter) != 0 && m_Out.size() % 4 != 0)
            m_Out.push_back(0);
        return true;
    }

    // On success the read position is just past this node and its padding, and the output holds
    // the node's new form. insideArray is true just for the skipping walk of ReplaceArray;
    // elements in an ordinary walk can still be the target.
    bool Copy(const TypeTreeIterator& it, const std::string& path, bool insideArray)
    {
        const TypeTreeNode& node = it.GetNode();
        const TypeTreeIterator first = it.Children();
        const bool target = !insideArray && !m_Found && path == m_Path;
        if (target)
        {
            m_Found = true;
            bool replaced = false;
            // Strings are tested before arrays because a string also has an array child. A string
            // given two values therefore reaches the "one value" message and is not rewritten as
            // an array of characters.
            if (node.m_IsArray == 0 && IsString(it) && m_Values.size() == 1)
                replaced = ReplaceString(it, m_Value);
            else if (node.m_IsArray == 0 && first.IsNull() && m_Values.size() == 1)
                replaced = ReplaceBasic(it);
            else if (TypeTreeIterator array = ArrayOf(it); !array.IsNull() && !IsString(it))
                replaced = ReplaceArray(array);
            else if (m_Values.size() != 1)
            {
                m_Expectation = "one value for a field that is no array";
                return Fail(StoredFieldResult::kNotAValue);
            }
            else
            {
                m_Expectation = kValueFieldExpectation;
                return Fail(StoredFieldResult::kNotAValue);
            }
            if (!replaced)
                return false;
        }
        else if (node.m_IsArray != 0)
        {
            uint32_t count = 0;
            const TypeTreeIterator data = first.IsNull() ? TypeTreeIterator() : first.Next();
            // A count above the input's size in bytes is refused before it can drive the element
            // loop.
            if (data.IsNull() || !ReadCount(count) || count > m_In.size())
                return Fail(StoredFieldResult::kCorrupt);
            // Elements are named by their index below the field ("m_Levels.2.name",
            // the field's "Array" node left out); "<field>.size" keeps the first elements.
            const std::string field = ElementBase(it, path);
            uint32_t kept = count;
            if (!insideArray && !m_Found && m_Path == field + ".size")
            {
                m_Found = true;
                // The limit applies to growth alone: an array already longer than kMaxGrownCount
                // can be shortened or keep its length. "-1" fails to parse as an unsigned number.
                if (m_Values.size() != 1 || !ParseNumber(m_Value, kept) || (kept > count && kept > kMaxGrownCount))
                {
                    m_Expectation = "a count of elements up to " + std::to_string(kMaxGrownCount);
                    return Fail(StoredFieldResult::kBadValue);
                }
                m_Position += 4;
                Append(m_Out, kept);
            }
            else
                CopyBytes(4);
            const bool plain = CopyPlainElements(data, field, count, kept, insideArray);
            for (uint32_t i = 0; i < count && !plain; ++i)
            {
                // Dropped elements are still walked, since the length of a string or record is
                // known only by reading it. Their output is then cut back to this mark.
                const size_t before = m_Out.size();
                if (!Copy(data, field + "." + std::to_string(i), insideArray))
                    return false;
                if (i >= kept)
                    m_Out.resize(before);
            }
            // Grown elements start empty: zero numbers, false, empty strings and arrays.
            for (uint32_t i = count; i < kept; ++i)
            {
                if (!WriteEmpty(data))
                    return false;
            }
        }
        else if (!first.IsNull())
        {
            for (TypeTreeIterator child = first; !child.IsNull(); child = child.Next())
            {
                if (!Copy(child, path + "." + child.Name(), insideArray))
                    return false;
            }
        }
        else
        {
            if (node.m_ByteSize < 0 || !CopyBytes(static_cast<size_t>(node.m_ByteSize)))
                return Fail(StoredFieldResult::kCorrupt);
        }
        AlignAfter(node);
        // Catches padding that runs past the input: a 7-byte object whose last field is aligned
        // moves the position to 8 and counts as corrupt.
        if (m_Position > m_In.size())
            return Fail(StoredFieldResult::kCorrupt);
        return true;
    }

    const std::vector<uint8_t>& m_In;
    const std::string& m_Path;
    const std::vector<std::string>& m_Values;
    const std::string m_NoValue;
    const std::string& m_Value;
    std::vector<uint8_t> m_Out;
    size_t m_Position = 0;
    // Set as soon as the path matches, even if the replacement then fails, and it keeps a second
    // node with the same path from being changed.
    bool m_Found = false;
    StoredFieldResult m_Result = StoredFieldResult::kSet;
    std::string m_Expectation;
};
} // namespace

StoredFieldResult SetStoredField(const TypeTree& tree, std::vector<uint8_t>& bytes, const std::string& path, const std::string& value,
                                 std::string& expectation)
{
    return SetStoredField(tree, bytes, path, std::vector<std::string>{value}, expectation);
}

StoredFieldResult SetStoredField(const TypeTree& tree, std::vector<uint8_t>& bytes, const std::string& path,
                                 const std::vector<std::string>& values, std::string& expectation)
{
    // The same vector is input and output; the rewriter reads it through a const reference until
    // the final swap.
    FieldRewriter rewriter(bytes, path, values);
    return rewriter.Run(tree, bytes, expectation);
}
