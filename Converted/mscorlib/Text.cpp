// Hand-written bodies of System.String, the composite formatter and the
// ordinal string comparers.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CoreInternalCalls.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "CoreSupport.h"
#include "NumberText.h"
#include "tarvic-program.h"

namespace
{
using corelib::NewString;
using corelib::View;

// Implements the managed string operations, the braces-style formatter, the character tests and
// the ordinal comparers over UTF-16 units. Most bodies take a view of the managed string, work on
// it in native memory and make a new managed string at the end; several hand back an existing
// string when nothing would change. All case changes and category tests read one set of runtime
// tables, which is fetched on first use and then shared. The formatting overloads differ only in
// how they gather arguments before they meet in CompositeFormat. Equality and hashing share the
// same unit hash and upper-case folding, so strings that compare equal also hash equal.
constexpr const char* kBadFormat = "Input string was not in a correct format.";
// Used for a well-formed item whose index is at or past the argument count. An index above 1000000
// is rejected earlier, while its digits are read, with the other message.
constexpr const char* kBadIndex = "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

TarvicArray* TextArray(TarvicArray* array)
{
    return array;
}

// Gives direct access to the element slots, so callers must keep their index below
// TextArrayLength; nothing here checks it. String arrays go through it too, with each slot cast
// back to a string.
System_Object** TextObjects(TarvicArray* array)
{
    return reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(array));
}

// A null array counts as empty. Split and Trim rely on this to treat a null and an empty character
// list alike.
int32_t TextArrayLength(const TarvicArray* array)
{
    return array == nullptr ? 0 : int32_t(tarvic::vm::Array::GetLength(array));
}

System_String* FromText(const std::u16string& text)
{
    return NewString(std::u16string_view(text));
}

// The runtime's invariant case tables, fetched once.
struct TextCaseTables
{
    uint8_t* category = nullptr;
    uint16_t* lowerLow = nullptr;
    uint16_t* lowerHigh = nullptr;
    uint16_t* upperLow = nullptr;
    uint16_t* upperHigh = nullptr;
    TextCaseTables()
    {
        // The runtime call fills seven pointers at once. The numeric pair is received only because
        // the call needs somewhere to write it, and is then dropped.
        uint8_t* numeric;
        double* values;
        tarvic::icalls::mscorlib::System::Char::GetDataTablePointers(&category, &numeric, &values, &lowerLow, &lowerHigh, &upperLow,
                                                                     &upperHigh);
    }
};

const TextCaseTables& GetTextCaseTables()
{
    // The function-local static runs the constructor on the first call only, so the runtime is
    // asked once, and not before some text operation needs the tables.
    static const TextCaseTables s_Tables;
    return s_Tables;
}

// The invariant upper case of one UTF-16 unit.
char16_t UpperInvariant(char16_t c)
{
    // The low table is indexed by the unit itself, the high one from 0xFF21, so 0xFF41 reads
    // upperHigh[0x20]. Units from 0x24EA to 0xFF20 have no table entry and come back unchanged.
    // That gap includes the surrogates, so characters written as surrogate pairs keep their case.
    if (c < 0x24EA)
        return char16_t(GetTextCaseTables().upperLow[c]);
    if (c >= 0xFF21)
        return char16_t(GetTextCaseTables().upperHigh[c - 0xFF21]);
    return c;
}

// Works like UpperInvariant, but its low table ends earlier, at 0x24D0. The two bounds are not
// interchangeable: using the upper one here would index past the range this method allows for
// lowerLow.
char16_t LowerInvariant(char16_t c)
{
    if (c < 0x24D0)
        return char16_t(GetTextCaseTables().lowerLow[c]);
    if (c >= 0xFF21)
        return char16_t(GetTextCaseTables().lowerHigh[c - 0xFF21]);
    return c;
}

// UppercaseLetter 0, LowercaseLetter 1, TitlecaseLetter 2, ModifierLetter 3, OtherLetter 4.
uint8_t CategoryOfUnit(char16_t c)
{
    return GetTextCaseTables().category[c];
}

// A fixed list of units instead of a category lookup. The range from tab to carriage return covers
// units 9 to 13. Split and both Trim bodies share it, so they agree on what white space is.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xA0 || c == 0x85 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The order of the tests decides which argument the exception names. A start equal to the length
// passes when the count is 0, which gives an empty piece.
void CheckRange(int32_t length, int32_t start, int32_t count)
{
    if (start < 0)
        corelib::RaiseArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (start > length)
        corelib::RaiseArgumentOutOfRange("startIndex", "startIndex cannot be larger than length of string.");
    if (count < 0)
        corelib::RaiseArgumentOutOfRange("length", "Length cannot be less than zero.");
    // Subtracting cannot overflow here because both values are known to be non-negative, whereas
    // start + count could. With length 5, start 3 and count 3, the test is 3 > 2 and raises.
    if (start > length - count)
        corelib::RaiseArgumentOutOfRange("length", "Index and length must refer to a location within the string.");
}

System_String* Substring(System_String* self, int32_t start, int32_t count)
{
    const std::u16string_view text = View(self);
    CheckRange(int32_t(text.size()), start, count);
    // Asking for the whole text returns the same object, with no allocation.
    if (start == 0 && count == int32_t(text.size()))
        return self;
    return NewString(text.substr(size_t(start), size_t(count)));
}

System_String* ConcatViews(std::initializer_list<std::u16string_view> parts)
{
    std::u16string text;
    for (std::u16string_view part : parts)
        text += part;
    return FromText(text);
}

// The object's text for Concat: "" for null.
std::u16string TextOf(System_Object* object)
{
    // Copies the units into native memory, so the result no longer depends on the string that
    // ObjectToString returned.
    return std::u16string(View(corelib::ObjectToString(object)));
}

TarvicClass* CorlibClass(const char* namespaze, const char* name)
{
    return tarvic::vm::Class::FromName(tarvic::vm::Image::GetCorlib(), namespaze, name);
}

// An argument of a composite format: IFormattable values format themselves
// with the item's format string, anything else by ToString; null gives "".
std::u16string FormatArgument(System_Object* argument, std::u16string_view format, bool hasFormat)
{
    if (argument == nullptr)
        return {};
    // The numbers format straight into the text, as their own ToString would,
    // without a string of their own.
    auto* object = reinterpret_cast<TarvicObject*>(argument);
    // Taken before the class is known, but read only in the branches whose class matches the cast.
    // The last branch sets it to null, which from then on means that the argument is not one of
    // the four number types.
    const void* value = tarvic::vm::Object::Unbox(object);
    std::optional<std::u16string> number;
    if (object->klass == tarvic::vm::g_CoreClasses.int32Class)
        number = corelib::FormatInteger(*static_cast<const int32_t*>(value), 32, format);
    else if (object->klass == tarvic::vm::g_CoreClasses.int64Class)
        number = corelib::FormatInteger(*static_cast<const int64_t*>(value), 64, format);
    else if (object->klass == tarvic::vm::g_CoreClasses.singleClass)
        number = corelib::FormatReal(*static_cast<const float*>(value), 7, format);
    else if (object->klass == tarvic::vm::g_CoreClasses.doubleClass)
        number = corelib::FormatReal(*static_cast<const double*>(value), 15, format);
    else
        value = nullptr;
    if (value != nullptr)
    {
        // An empty optional means the number formatter refused the format string.
        if (!number)
            corelib::Raise("FormatException", "Format specifier was invalid.");
        return std::move(*number);
    }
    // The class and its two-parameter ToString are looked up once and kept for later calls.
    static TarvicClass* s_Formattable = CorlibClass("System", "IFormattable");
    static const TarvicMethodInfo* s_ToString = tarvic::vm::Class::GetMethodFromName(s_Formattable, "ToString", 2);
    if (s_ToString != nullptr && tarvic::vm::Class::IsAssignableFrom(s_Formattable, object->klass))
    {
        const TarvicVirtualInvokeData entry = tarvic::vm::Object::GetVirtualInvokeData(object, s_ToString);
        // Without a callable entry, control falls through to the plain ToString below.
        if (entry.methodPtr != nullptr)
        {
            // An item without a colon passes a null format, while "{0:}" passes an empty one, so
            // the called object can tell them apart. The number branches above get the same empty
            // view in both cases. The provider argument is null either way.
            System_String* formatText = hasFormat ? NewString(format) : nullptr;
            return std::u16string(
                View(tarvic::vm::CallEntry<System_String*>(entry.methodPtr, argument, entry.method, formatText, nullptr)));
        }
    }
    return TextOf(argument);
}
} // namespace

namespace corelib
{
// Composite formatting: {index[,alignment][:format]}, with "{{" and "}}" for
// braces. Raises FormatException for a malformed item or an index past the
// arguments.
System_String* CompositeFormat(System_String* format, System_Object* const* arguments, int32_t count)
{
    if (format == nullptr)
        RaiseArgumentNull("format");
    const std::u16string_view text = View(format);
    std::u16string out;
    size_t at = 0;
    // The parser counts on Raise not returning: the code after each call to bad reads on as if the
    // tested condition held.
    auto bad = []() { Raise("FormatException", kBadFormat); };
    while (at < text.size())
    {
        const char16_t c = text[at];
        if (c == u'}')
        {
            // Outside an item a closing brace must be doubled. "{{0}}" therefore gives the text
            // "{0}", and a single "}" raises.
            if (at + 1 < text.size() && text[at + 1] == u'}')
            {
                out += u'}';
                at += 2;
                continue;
            }
            bad();
        }
        if (c != u'{')
        {
            out += c;
            ++at;
            continue;
        }
        // Tested before item parsing starts, so a doubled brace never opens an item.
        if (at + 1 < text.size() && text[at + 1] == u'{')
        {
            out += u'{';
            at += 2;
            continue;
        }
        // Steps past the opening brace. A digit must follow at once: spaces are accepted after the
        // index but not before it, so "{ 0}" raises.
        ++at;
        // The index: digits.
        if (at >= text.size() || text[at] < u'0' || text[at] > u'9')
            bad();
        int64_t index = 0;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
        {
            index = index * 10 + (text[at++] - u'0');
            // Testing after each digit keeps the value at or below 10000009 before it is rejected,
            // so a long run of digits cannot overflow.
            if (index > 1000000)
                bad();
        }
        while (at < text.size() && text[at] == u' ')
            ++at;
        // The alignment: ',' then an optional '-' and digits.
        int64_t width = 0;
        // A minus sign only selects the side of the padding; the width itself stays non-negative.
        bool left = false;
        if (at < text.size() && text[at] == u',')
        {
            ++at;
            while (at < text.size() && text[at] == u' ')
                ++at;
            if (at < text.size() && text[at] == u'-')
            {
                left = true;
                ++at;
            }
            // At least one digit is required after the comma or minus sign, so "{0,}" and "{0,-}"
            // raise.
            if (at >= text.size() || text[at] < u'0' || text[at] > u'9')
                bad();
            while (at < text.size() && text[at] >= u'0' && text[at] <= u'9')
            {
                width = width * 10 + (text[at++] - u'0');
                if (width > 1000000)
                    bad();
            }
            while (at < text.size() && text[at] == u' ')
                ++at;
        }
        // The format: ':' then everything up to the closing brace.
        std::u16string itemFormat;
        bool hasFormat = false;
        if (at < text.size() && text[at] == u':')
        {
            hasFormat = true;
            ++at;
            // The first closing brace ends the item; doubled braces are not an escape inside a
            // format. In "{0:x}}" the item ends at the first brace and the second one then raises
            // as a lone brace.
            while (at < text.size() && text[at] != u'}')
            {
                if (text[at] == u'{')
                    bad();
                itemFormat += text[at++];
            }
        }
        // Catches text that ends inside an item as well as stray characters after the index or
        // width, such as "{0" or "{0x}".
        if (at >= text.size() || text[at] != u'}')
            bad();
        ++at;
        // Checked only once the whole item has parsed, so a malformed item is reported as such
        // even if its index is too large as well. It must come before the arguments are read.
        if (index >= count)
            Raise("FormatException", kBadIndex);
        const std::u16string value = FormatArgument(arguments[index], itemFormat, hasFormat);
        // The comparison comes first because the unsigned subtraction would wrap for a value
        // longer than the width. Long values are not cut. With width 5 and a value of 2 units the
        // padding is 3; a null argument is padded to the full width.
        const size_t padding = size_t(width) > value.size() ? size_t(width) - value.size() : 0;
        if (!left)
            out.append(padding, u' ');
        out += value;
        if (left)
            out.append(padding, u' ');
    }
    return FromText(out);
}

// Folds unit by unit, so the result has the same length as the input. OrdinalComparer hashing
// depends on it using the same UpperInvariant as its Equals.
std::u16string FoldUpper(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded)
        c = UpperInvariant(c);
    return folded;
}

// The runtime's string hash over the units.
int32_t HashUnits(std::u16string_view text)
{
    uint32_t hash = 0;
    // The shift and subtraction multiply by 31, and the unsigned type makes overflow wrap. "ab"
    // gives 97 * 31 + 98 = 3105, and empty text gives 0.
    for (char16_t c : text)
        hash = (hash << 5) - hash + c;
    return int32_t(hash);
}
} // namespace corelib

// Length and units ------------------------------------------------------------------

TV_BODY(System_String_get_Length)
{
    (void)method;
    return self->m_stringLength;
}

TV_BODY(System_String_get_Item)
{
    (void)method;
    // The unsigned casts turn a negative index into a very large one, so a single comparison
    // covers both ends: -1 becomes 4294967295.
    if (uint32_t(index) >= uint32_t(self->m_stringLength))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetIndexOutOfRangeException());
    return View(self)[size_t(index)];
}

TV_BODY(System_String_IsNullOrEmpty)
{
    (void)method;
    return value == nullptr || value->m_stringLength == 0;
}

// Concat ----------------------------------------------------------------------------

TV_BODY(System_String_Concat_Object)
{
    (void)method;
    return FromText(TextOf(arg0));
}

TV_BODY(System_String_Concat_Object_Object)
{
    (void)method;
    return FromText(TextOf(arg0) + TextOf(arg1));
}

TV_BODY(System_String_Concat_Object_Object_Object)
{
    (void)method;
    return FromText(TextOf(arg0) + TextOf(arg1) + TextOf(arg2));
}

TV_BODY(System_String_Concat_Object_Object_Object_Object)
{
    (void)method;
    return FromText(TextOf(arg0) + TextOf(arg1) + TextOf(arg2) + TextOf(arg3));
}

TV_BODY(System_String_Concat_String_String)
{
    (void)method;
    // When one side is null or empty the other string is returned as it is, without a copy. Two
    // nulls give the empty string, so the result is not null.
    if (str0 == nullptr || str0->m_stringLength == 0)
        return str1 != nullptr ? str1 : corelib::EmptyString();
    if (str1 == nullptr || str1->m_stringLength == 0)
        return str0;
    return ConcatViews({View(str0), View(str1)});
}

TV_BODY(System_String_Concat_String_String_String)
{
    (void)method;
    return ConcatViews({View(str0), View(str1), View(str2)});
}

TV_BODY(System_String_Concat_String_String_String_String)
{
    (void)method;
    return ConcatViews({View(str0), View(str1), View(str2), View(str3)});
}

TV_BODY(System_String_Concat_StringArray)
{
    (void)method;
    if (values == nullptr)
        corelib::RaiseArgumentNull("values");
    // The pieces are gathered in one native buffer, so only the final text becomes a managed
    // string. An array without elements gives empty text.
    std::u16string text;
    for (int32_t i = 0; i < TextArrayLength(values); ++i)
        text += View(reinterpret_cast<System_String*>(TextObjects(values)[i]));
    return FromText(text);
}

TV_BODY(System_String_Concat_ObjectArray)
{
    (void)method;
    if (args == nullptr)
        corelib::RaiseArgumentNull("args");
    std::u16string text;
    // Elements are turned into text in array order, and each one may run its own ToString. Null
    // elements add nothing.
    for (int32_t i = 0; i < TextArrayLength(args); ++i)
        text += TextOf(TextObjects(args)[i]);
    return FromText(text);
}

// Format ----------------------------------------------------------------------------

TV_BODY(System_String_Format_String_Object)
{
    (void)method;
    // The count passed on must match this array, as it is the only bound CompositeFormat checks an
    // index against. Here "{1}" raises.
    System_Object* arguments[] = {arg0};
    return corelib::CompositeFormat(format, arguments, 1);
}

TV_BODY(System_String_Format_String_Object_Object)
{
    (void)method;
    System_Object* arguments[] = {arg0, arg1};
    return corelib::CompositeFormat(format, arguments, 2);
}

TV_BODY(System_String_Format_String_Object_Object_Object)
{
    (void)method;
    System_Object* arguments[] = {arg0, arg1, arg2};
    return corelib::CompositeFormat(format, arguments, 3);
}

TV_BODY(System_String_Format_String_ObjectArray)
{
    (void)method;
    // The array is tested before CompositeFormat tests the format, so when both are null the
    // exception names args.
    if (args == nullptr)
        corelib::RaiseArgumentNull("args");
    return corelib::CompositeFormat(format, TextObjects(TextArray(args)), TextArrayLength(args));
}

// The provider has no effect: the result is the same as that of the overload without one.
TV_BODY(System_String_Format_IFormatProvider_String_ObjectArray)
{
    (void)method;
    (void)provider;
    if (args == nullptr)
        corelib::RaiseArgumentNull("args");
    return corelib::CompositeFormat(format, TextObjects(args), TextArrayLength(args));
}

// Searching -------------------------------------------------------------------------

TV_BODY(System_String_IndexOf_Char)
{
    (void)method;
    const size_t found = View(self).find(value);
    return found == std::u16string_view::npos ? -1 : int32_t(found);
}

TV_BODY(System_String_IndexOf_Char_Int32)
{
    (void)method;
    // A start equal to the length is allowed and simply finds nothing, giving -1.
    if (startIndex < 0 || startIndex > self->m_stringLength)
        corelib::RaiseArgumentOutOfRange("startIndex",
                                         "Index was out of range. Must be non-negative and less than the size of the collection.");
    const size_t found = View(self).find(value, size_t(startIndex));
    return found == std::u16string_view::npos ? -1 : int32_t(found);
}

TV_BODY(System_String_IndexOf_String)
{
    (void)method;
    if (value == nullptr)
        corelib::RaiseArgumentNull("value");
    // Compares units exactly, with no case or culture rules. An empty value is found at 0.
    const size_t found = View(self).find(View(value));
    return found == std::u16string_view::npos ? -1 : int32_t(found);
}

TV_BODY(System_String_IndexOf_String_Int32)
{
    (void)method;
    if (value == nullptr)
        corelib::RaiseArgumentNull("value");
    if (startIndex < 0 || startIndex > self->m_stringLength)
        corelib::RaiseArgumentOutOfRange("startIndex",
                                         "Index was out of range. Must be non-negative and less than the size of the collection.");
    // An empty value is found at startIndex itself, even when that is the length of the text.
    const size_t found = View(self).find(View(value), size_t(startIndex));
    return found == std::u16string_view::npos ? -1 : int32_t(found);
}

TV_BODY(System_String_LastIndexOf)
{
    (void)method;
    const size_t found = View(self).rfind(value);
    return found == std::u16string_view::npos ? -1 : int32_t(found);
}

TV_BODY(System_String_StartsWith)
{
    (void)method;
    if (value == nullptr)
        corelib::RaiseArgumentNull("value");
    // substr stops at the end of the text, so a value longer than the text is compared with a
    // shorter view and gives false.
    return View(self).substr(0, size_t(value->m_stringLength)) == View(value);
}

TV_BODY(System_String_EndsWith)
{
    (void)method;
    if (value == nullptr)
        corelib::RaiseArgumentNull("value");
    const std::u16string_view text = View(self);
    // The size test must come first: with a longer value the unsigned subtraction would wrap and
    // substr would throw.
    return text.size() >= View(value).size() && text.substr(text.size() - View(value).size()) == View(value);
}

TV_BODY(System_String_Contains)
{
    (void)method;
    if (value == nullptr)
        corelib::RaiseArgumentNull("value");
    return View(self).find(View(value)) != std::u16string_view::npos;
}

// Pieces ----------------------------------------------------------------------------

TV_BODY(System_String_Substring_Int32)
{
    (void)method;
    // A start past the end makes the count negative, but CheckRange tests the start first, so the
    // exception names startIndex. With length 5 and start 7 the count is -2 and is never reached.
    return Substring(self, startIndex, self->m_stringLength - startIndex);
}

TV_BODY(System_String_Substring_Int32_Int32)
{
    (void)method;
    return Substring(self, startIndex, length);
}

// Empty parts are kept; no separators means white space.
TV_BODY(System_String_Split)
{
    TV_METHOD_INIT(System_String_Split);
    (void)method;
    const std::u16string_view text = View(self);
    const char16_t* separators =
        separator == nullptr ? nullptr : reinterpret_cast<const char16_t*>(tarvic::vm::Array::GetFirstElementAddress(separator));
    const int32_t separatorCount = TextArrayLength(separator);
    // The separator pointer is read only when the count is above 0, which also rules out a null
    // array.
    auto isSeparator = [&](char16_t c)
    {
        if (separatorCount == 0)
            return IsWhiteSpace(c);
        return std::find(separators, separators + separatorCount, c) != separators + separatorCount;
    };
    // Parts are first recorded as (start, length) pairs, so the managed array can be created at
    // its exact size. "a,,b" split at the comma gives (0,1), (2,0) and (3,1).
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (isSeparator(text[i]))
        {
            parts.emplace_back(start, i - start);
            start = i + 1;
        }
    // The text after the last separator is always added, so empty text gives one empty part and a
    // trailing separator gives a final empty one.
    parts.emplace_back(start, text.size() - start);
    TarvicArray* result = tarvic::vm::Array::NewSpecific(TV_CLASS(System.String[]), int32_t(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i)
        TextObjects(result)[i] = reinterpret_cast<System_Object*>(NewString(text.substr(parts[i].first, parts[i].second)));
    return result;
}

TV_BODY(System_String_Trim_0)
{
    (void)method;
    const std::u16string_view text = View(self);
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    // Stopping at begin keeps the two scans from crossing. For three spaces begin reaches 3, this
    // loop does nothing and the result is empty.
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    // Text with nothing to trim, including empty text, returns the same object.
    return begin == 0 && end == text.size() ? self : NewString(text.substr(begin, end - begin));
}

TV_BODY(System_String_Trim_CharArray)
{
    (void)method;
    const std::u16string_view text = View(self);
    const char16_t* chars =
        trimChars == nullptr ? nullptr : reinterpret_cast<const char16_t*>(tarvic::vm::Array::GetFirstElementAddress(trimChars));
    const int32_t count = TextArrayLength(trimChars);
    // A null or empty list falls back to white space; otherwise only the listed units are trimmed
    // and white space gets no special treatment.
    auto trimmed = [&](char16_t c) { return count == 0 ? IsWhiteSpace(c) : std::find(chars, chars + count, c) != chars + count; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && trimmed(text[begin]))
        ++begin;
    while (end > begin && trimmed(text[end - 1]))
        --end;
    return begin == 0 && end == text.size() ? self : NewString(text.substr(begin, end - begin));
}

TV_BODY(System_String_Replace_Char_Char)
{
    (void)method;
    std::u16string text(View(self));
    std::replace(text.begin(), text.end(), oldChar, newChar);
    return FromText(text);
}

TV_BODY(System_String_Replace_String_String)
{
    (void)method;
    if (oldValue == nullptr)
        corelib::RaiseArgumentNull("oldValue");
    // An empty search text would match at the same position forever in the loop below, as the
    // position advances by its length.
    if (oldValue->m_stringLength == 0)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("oldValue", "String cannot be of zero length."));
    const std::u16string_view text = View(self);
    const std::u16string_view from = View(oldValue);
    const std::u16string_view to = View(newValue);
    std::u16string out;
    size_t at = 0;
    // Each search resumes after the previous match, so matches do not overlap and inserted text is
    // not searched again. Replacing "aa" with "b" in "aaa" matches at 0, moves on to 2 and gives
    // "ba".
    for (size_t found = text.find(from); found != std::u16string_view::npos; found = text.find(from, at))
    {
        out += text.substr(at, found - at);
        out += to;
        at = found + from.size();
    }
    // A match moves the position by at least 1, so 0 here means that none was found.
    if (at == 0)
        return self;
    out += text.substr(at);
    return FromText(out);
}

TV_BODY(System_String_ToUpperInvariant)
{
    (void)method;
    return FromText(corelib::FoldUpper(View(self)));
}

TV_BODY(System_String_ToLowerInvariant)
{
    (void)method;
    std::u16string text(View(self));
    for (char16_t& c : text)
        c = LowerInvariant(c);
    return FromText(text);
}

// Characters ------------------------------------------------------------------------

TV_BODY(System_Char_IsLetter)
{
    (void)method;
    // The five letter categories are numbered 0 to 4, so one comparison covers them.
    return CategoryOfUnit(char16_t(c)) <= 4;
}

TV_BODY(System_Char_IsUpper)
{
    (void)method;
    return CategoryOfUnit(char16_t(c)) == 0;
}

TV_BODY(System_Char_IsLower)
{
    (void)method;
    return CategoryOfUnit(char16_t(c)) == 1;
}

TV_BODY(System_Char_ToUpper)
{
    (void)method;
    return UpperInvariant(char16_t(c));
}

TV_BODY(System_Char_ToLower)
{
    (void)method;
    return LowerInvariant(char16_t(c));
}

// Equality --------------------------------------------------------------------------

TV_BODY(System_String_Equals_Object)
{
    TV_METHOD_INIT(System_String_Equals_Object);
    (void)method;
    auto* other = reinterpret_cast<TarvicObject*>(obj);
    // The class must be exactly String before the object is viewed as one; a null or any other
    // object is unequal, not an error.
    if (other == nullptr || other->klass != TV_CLASS(System.String))
        return false;
    return View(self) == View(reinterpret_cast<System_String*>(obj));
}

TV_BODY(System_String_Equals_String)
{
    (void)method;
    return value != nullptr && View(self) == View(value);
}

TV_BODY(System_String_Equals_String_String)
{
    (void)method;
    // Identical references are equal without reading the units, and this also makes two nulls
    // equal. From here on a single null means unequal.
    if (a == b)
        return true;
    return a != nullptr && b != nullptr && View(a) == View(b);
}

TV_BODY(System_String_op_Equality)
{
    (void)method;
    return a == b || (a != nullptr && b != nullptr && View(a) == View(b));
}

TV_BODY(System_String_op_Inequality)
{
    (void)method;
    return !(a == b || (a != nullptr && b != nullptr && View(a) == View(b)));
}

TV_BODY(System_String_GetHashCode)
{
    (void)method;
    // The same hash as the case-sensitive OrdinalComparer uses, so both agree on any string.
    return corelib::HashUnits(View(self));
}

TV_BODY(System_String_ToString)
{
    (void)method;
    return self;
}

// Comparers -------------------------------------------------------------------------

TV_BODY(System_StringComparer_ctor)
{
    TV_METHOD_INIT(System_StringComparer_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// A new comparer each time: the core library keeps no managed reference in a
// native global, and the comparers hold no state beyond their kind.
TV_BODY(System_StringComparer_get_Ordinal)
{
    TV_METHOD_INIT(System_StringComparer_get_Ordinal);
    (void)method;
    auto* comparer = reinterpret_cast<System_OrdinalComparer*>(tarvic::vm::Object::New(TV_CLASS(System.OrdinalComparer)));
    System_OrdinalComparer_ctor(comparer, false, TV_METHOD(System.OrdinalComparer::.ctor(System.Boolean)));
    return reinterpret_cast<System_StringComparer*>(comparer);
}

TV_BODY(System_StringComparer_get_OrdinalIgnoreCase)
{
    TV_METHOD_INIT(System_StringComparer_get_OrdinalIgnoreCase);
    (void)method;
    auto* comparer = reinterpret_cast<System_OrdinalComparer*>(tarvic::vm::Object::New(TV_CLASS(System.OrdinalComparer)));
    System_OrdinalComparer_ctor(comparer, true, TV_METHOD(System.OrdinalComparer::.ctor(System.Boolean)));
    return reinterpret_cast<System_StringComparer*>(comparer);
}

TV_BODY(System_OrdinalComparer_ctor)
{
    TV_METHOD_INIT(System_OrdinalComparer_ctor);
    (void)method;
    System_StringComparer_ctor(reinterpret_cast<System_StringComparer*>(self), TV_METHOD(System.StringComparer::.ctor()));
    // The only state the comparer has. It selects the mode of both Equals and GetHashCode, which
    // must follow the same setting to stay consistent.
    self->ignoreCase = ignoreCase;
}

TV_BODY(System_OrdinalComparer_Equals)
{
    (void)method;
    if (x == y)
        return true;
    // Equal lengths are required in both modes. Folding does not change the length, so this loses
    // no match, and it keeps b[i] in range in the loop below.
    if (x == nullptr || y == nullptr || x->m_stringLength != y->m_stringLength)
        return false;
    if (!self->ignoreCase)
        return View(x) == View(y);
    const std::u16string_view a = View(x);
    const std::u16string_view b = View(y);
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && UpperInvariant(a[i]) != UpperInvariant(b[i]))
            return false;
    return true;
}

TV_BODY(System_OrdinalComparer_GetHashCode)
{
    (void)method;
    if (obj == nullptr)
        corelib::RaiseArgumentNull("obj");
    // Folding before hashing gives strings that differ only in case the same value: "ab" and "AB"
    // both hash as "AB", 65 * 31 + 66 = 2081. Unlike Equals, this method does not accept null.
    return self->ignoreCase ? corelib::HashUnits(corelib::FoldUpper(View(obj))) : corelib::HashUnits(View(obj));
}

TV_BODY(System_FlagsAttribute_ctor)
{
    TV_METHOD_INIT(System_FlagsAttribute_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}
