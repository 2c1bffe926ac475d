#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The platform's value objects as notification payloads and user information
// hold them: dictionaries (entries in enumeration order, keys of any kind),
// arrays, strings (UTF-8), data, dates (seconds since 1 January 2001 UTC) and
// numbers with their one-character type encoding ("c" char/boolean, "s"
// short, "i" int, "q" long long, "f" float, "d" double). Immutable once made;
// shared by reference.
struct NSValueObject;
using NSObjectRef = std::shared_ptr<const NSValueObject>;

struct NSValueObject
{
    enum class Kind : uint8_t
    {
        Dictionary,
        Array,
        String,
        Data,
        Date,
        Number,
    };
    Kind kind = Kind::String;
    std::vector<std::pair<NSObjectRef, NSObjectRef>> entries;
    std::vector<NSObjectRef> elements;
    // A string's UTF-8 or a data object's bytes.
    std::string bytes;
    // A date's seconds since the reference date.
    double seconds = 0.0;
    // A number's type encoding and value (integers in integer, the rest in real).
    std::string encoding;
    int64_t integer = 0;
    double real = 0.0;

    static NSObjectRef String(std::string text);
    static NSObjectRef Data(std::string bytes);
    static NSObjectRef Date(double secondsSinceReference);
    static NSObjectRef Integer(int64_t value, const char* encoding = "q");
    static NSObjectRef Real(double value, const char* encoding = "d");
    static NSObjectRef Boolean(bool value);
    static NSObjectRef Array(std::vector<NSObjectRef> elements);
    static NSObjectRef Dictionary(std::vector<std::pair<NSObjectRef, NSObjectRef>> entries);

    bool Is(Kind wanted) const { return kind == wanted; }
    // A dictionary's value for a string key; null when absent or not a dictionary.
    NSObjectRef Lookup(const std::string& key) const;
    // The views "show-view" and "badge" read: numbers as their value, strings
    // as decimal text ("YES" and "true" count as 1); anything else is 0.
    int64_t IntegerValue() const;
    bool BoolValue() const { return IntegerValue() != 0; }
};

// Well-formed UTF-8: no stray, overlong or surrogate forms, nothing above
// U+10FFFF, no sequence cut short.
bool IsValidUTF8(const char* text, size_t size);

// An XML property list (through libplist) as value objects: booleans become
// "c" numbers, integers "q", reals "d". Null for bytes that hold none, are
// over the limit, hold a zero byte or a string or key that is not UTF-8 (a
// repeated key keeps its later value), or are a binary list (whose keys and
// strings may hold zero bytes, on which the library's getters assert).
NSObjectRef NSObjectFromPropertyList(const void* bytes, size_t size, size_t limit = size_t(1) << 30);
