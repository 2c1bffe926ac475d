/*
 * Builds immutable value objects through static factories and converts an XML property list into a
 * tree of them. NSObjectFromPropertyList screens the raw bytes, lets libplist parse them, and
 * hands the root to FromNode, which copies the library's tree into value objects recursively. A
 * null from a nested node travels back up, so the caller gets the whole list or nothing. Readers
 * then use Lookup to find an entry and IntegerValue to take a number or text as an integer.
 */
#include "Platform/Foundation/ValueObjects.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <plist/plist.h>

NSObjectRef NSValueObject::String(std::string text)
{
    auto value = std::make_shared<NSValueObject>();
    value->kind = Kind::String;
    value->bytes = std::move(text);
    return value;
}

NSObjectRef NSValueObject::Data(std::string data)
{
    auto value = std::make_shared<NSValueObject>();
    value->kind = Kind::Data;
    value->bytes = std::move(data);
    return value;
}

NSObjectRef NSValueObject::Date(double secondsSinceReference)
{
    auto value = std::make_shared<NSValueObject>();
    value->kind = Kind::Date;
    value->seconds = secondsSinceReference;
    return value;
}

// The encoding is copied into a std::string, so it must not be null.
NSObjectRef NSValueObject::Integer(int64_t number, const char* encoding)
{
    auto value = std::make_shared<NSValueObject>();
    value->kind = Kind::Number;
    value->encoding = encoding;
    value->integer = number;
    value->real = static_cast<double>(number);
    return value;
}

NSObjectRef NSValueObject::Real(double number, const char* encoding)
{
    auto value = std::make_shared<NSValueObject>();
    value->kind = Kind::Number;
    value->encoding = encoding;
    value->real = number;
    // Casting a double outside the int64_t range is undefined, so such values store 0, as does
    // NaN, which fails both comparisons. The cast drops the fraction: 2.9 gives 2, -2.9 gives -2
    // and 1e19 gives 0.
    value->integer = number >= -9.2e18 && number <= 9.2e18 ? static_cast<int64_t>(number) : 0;
    return value;
}

NSObjectRef NSValueObject::Boolean(bool flag)
{
    return Integer(flag ? 1 : 0, "c");
}

NSObjectRef NSValueObject::Array(std::vector<NSObjectRef> elements)
{
    auto value = std::make_shared<NSValueObject>();
    value->kind = Kind::Array;
    value->elements = std::move(elements);
    return value;
}

NSObjectRef NSValueObject::Dictionary(std::vector<std::pair<NSObjectRef, NSObjectRef>> entries)
{
    auto value = std::make_shared<NSValueObject>();
    value->kind = Kind::Dictionary;
    value->entries = std::move(entries);
    return value;
}

NSObjectRef NSValueObject::Lookup(const std::string& key) const
{
    if (kind != Kind::Dictionary)
        return nullptr;
    // A linear search in which the first match wins. Keys that are null or no strings are passed
    // over.
    for (const auto& entry : entries)
    {
        if (entry.first && entry.first->kind == Kind::String && entry.first->bytes == key)
            return entry.second;
    }
    return nullptr;
}

int64_t NSValueObject::IntegerValue() const
{
    if (kind == Kind::Number)
        return integer;
    if (kind != Kind::String)
        return 0;
    if (bytes == "YES" || bytes == "true")
        return 1;
    // strtoll sets errno only on failure, so it is cleared first. Text that does not start with a
    // number gives 0, and so does a number out of range, instead of the limit strtoll returns;
    // "12abc" gives 12.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(bytes.c_str(), &end, 10);
    if (end == bytes.c_str() || errno == ERANGE)
        return 0;
    return parsed;
}

// Well-formed UTF-8: no stray, overlong or surrogate forms, nothing above
// U+10FFFF, no sequence cut short.
bool IsValidUTF8(const char* text, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < size)
    {
        const unsigned lead = bytes[i];
        size_t length = 0;
        uint32_t minimum = 0;
        uint32_t value = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 could start only overlong forms, so they fall through to the refusal below
        // together with stray continuation bytes (0x80 to 0xBF) and leads above 0xF4.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            minimum = 0x80;
            value = lead & 0x1Fu;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            minimum = 0x800;
            value = lead & 0x0Fu;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            minimum = 0x10000;
            value = lead & 0x07u;
        }
        else
        {
            return false;
        }
        // i is below size here, so the subtraction cannot wrap; the test also keeps the loop below
        // from reading past the end.
        if (size - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0u) != 0x80u)
                return false;
            // Appends six bits per continuation byte: E2 82 AC starts at 0x2, becomes 0x82 and
            // ends as 0x20AC.
            value = (value << 6) | (bytes[i + k] & 0x3Fu);
        }
        // The lead byte alone does not exclude these: E0 80 80 decodes to 0, below 0x800; ED A0 80
        // to the surrogate 0xD800; F4 90 80 80 to 0x110000.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

namespace
{
// Bounds the recursion of FromNode: the root is depth 0, and a node at depth 65 makes the whole
// conversion fail.
constexpr int kMaximumDepth = 64;

NSObjectRef FromNode(plist_t node, int depth)
{
    if (node == nullptr || depth > kMaximumDepth)
        return nullptr;
    switch (plist_get_node_type(node))
    {
    case PLIST_DICT:
    {
        std::vector<std::pair<NSObjectRef, NSObjectRef>> entries;
        plist_dict_iter iterator = nullptr;
        // The iterator and each key are allocated for the caller and freed here with std::free;
        // the items still belong to the tree.
        plist_dict_new_iter(node, &iterator);
        for (;;)
        {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (key == nullptr)
                break;
            NSObjectRef value = FromNode(item, depth + 1);
            std::string text(key);
            std::free(key);
            if (value == nullptr || !IsValidUTF8(text.data(), text.size()))
            {
                std::free(iterator);
                return nullptr;
            }
            // A dictionary's keys are unique: a repeated one keeps the later value.
            const auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first->bytes == text; });
            // The entry keeps its first position: a=1, b=2, a=3 becomes a=3, b=2.
            if (same != entries.end())
                same->second = std::move(value);
            else
                entries.emplace_back(NSValueObject::String(std::move(text)), std::move(value));
        }
        std::free(iterator);
        return NSValueObject::Dictionary(std::move(entries));
    }
    case PLIST_ARRAY:
    {
        std::vector<NSObjectRef> elements;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
        {
            NSObjectRef element = FromNode(plist_array_get_item(node, i), depth + 1);
            if (element == nullptr)
                return nullptr;
            elements.push_back(std::move(element));
        }
        return NSValueObject::Array(std::move(elements));
    }
    case PLIST_STRING:
    {
        // Through the pointer: the library's copying getter asserts on a
        // string holding a zero byte, which a payload can, and keeps nothing
        // of it past that byte, so the string ends there.
        uint64_t length = 0;
        const char* bytes = plist_get_string_ptr(node, &length);
        std::string text = bytes != nullptr ? std::string(bytes, strnlen(bytes, static_cast<size_t>(length))) : std::string();
        // The platform's strings hold only well-formed UTF-8.
        if (!IsValidUTF8(text.data(), text.size()))
            return nullptr;
        return NSValueObject::String(std::move(text));
    }
    case PLIST_KEY:
        // A key outside a dictionary is no value (and the library's key getter
        // asserts on one holding a zero byte, as fuzzing found).
        return nullptr;
    case PLIST_DATA:
    {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return NSValueObject::Data(std::string(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0));
    }
    case PLIST_DATE:
    {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        return NSValueObject::Date(seconds + microseconds / 1e6);
    }
    case PLIST_BOOLEAN:
    {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return NSValueObject::Boolean(flag != 0);
    }
    case PLIST_UINT:
    {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The 64 bits are reread as signed, so 0xFFFFFFFFFFFFFFFF becomes -1.
        return NSValueObject::Integer(static_cast<int64_t>(value));
    }
    case PLIST_REAL:
    {
        double value = 0.0;
        plist_get_real_val(node, &value);
        return NSValueObject::Real(value);
    }
    // The result is an object, not null, so one such node does not refuse the list around it.
    default:
        // Unique identifiers and the like: a number of no known encoding, as
        // the conversions leave out.
        return NSValueObject::Integer(0, "?");
    }
}
} // namespace

NSObjectRef NSObjectFromPropertyList(const void* bytes, size_t size, size_t limit)
{
    // libplist takes a 32-bit length, so larger sizes are refused before the cast below could cut
    // them.
    if (bytes == nullptr || size == 0 || size > limit || size > std::numeric_limits<uint32_t>::max())
        return nullptr;
    // XML only, and XML holds no zero byte: the library keeps one inside a key
    // or a string (a binary list may carry them) and then asserts when asked
    // for it.
    const char* text = static_cast<const char*>(bytes);
    // The size test comes first so that memcmp does not read past a shorter input.
    if (std::memchr(text, 0, size) != nullptr || (size >= 6 && std::memcmp(text, "bplist", 6) == 0))
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(text, static_cast<uint32_t>(size), &root);
    if (root == nullptr)
        return nullptr;
    NSObjectRef value = FromNode(root, 0);
    // FromNode has copied what it needs, so the tree can go whether or not the conversion
    // succeeded.
    plist_free(root);
    return value;
}
