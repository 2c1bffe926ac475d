// String building, stack frames and traces over the runtime's frame calls,
// and the exception members that read them.
//
// A StringBuilder keeps its text in _str, a string of its capacity whose first
// _length units are used; _maxCapacity is that capacity.

#include <algorithm>
#include <cstring>
#include <string>

#include "CoreInternalCalls.h"
#include "CoreSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "tarvic-program.h"

namespace
{
constexpr int32_t kDefaultBuilderCapacity = 16;

void ReserveBuilder(System_Text_StringBuilder* self, int32_t needed)
{
    if (needed < 0 || needed > tarvic::vm::String::kMaxLength)
        corelib::RaiseArgumentOutOfRange("capacity", "Capacity exceeds maximum capacity.");
    if (self->str != nullptr && needed <= self->maxCapacity)
        return;
    int32_t capacity = std::max(needed, std::max(kDefaultBuilderCapacity, self->maxCapacity * 2));
    capacity = std::min(capacity, tarvic::vm::String::kMaxLength);
    TarvicString* grown = tarvic::vm::String::NewSize(capacity);
    if (self->str != nullptr && self->length > 0)
        std::memcpy(tarvic::vm::String::GetChars(grown), tarvic::vm::String::GetChars(corelib::AsString(self->str)),
                    size_t(self->length) * sizeof(char16_t));
    self->str = corelib::ToManaged(grown);
    self->maxCapacity = capacity;
}

char16_t* BuilderChars(System_Text_StringBuilder* self)
{
    return tarvic::vm::String::GetChars(corelib::AsString(self->str));
}

System_Text_StringBuilder* InsertUnits(System_Text_StringBuilder* self, int32_t index, std::u16string_view units)
{
    if (index < 0 || index > self->length)
        corelib::RaiseArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (units.empty())
        return self;
    if (int64_t(self->length) + int64_t(units.size()) > tarvic::vm::String::kMaxLength)
        corelib::RaiseArgumentOutOfRange("value", "Capacity exceeds maximum capacity.");
    ReserveBuilder(self, self->length + int32_t(units.size()));
    char16_t* chars = BuilderChars(self);
    std::memmove(chars + index + units.size(), chars + index, size_t(self->length - index) * sizeof(char16_t));
    std::memcpy(chars + index, units.data(), units.size() * sizeof(char16_t));
    self->length += int32_t(units.size());
    return self;
}

// The simple name of a type object.
std::u16string FrameTypeName(System_Type* type, bool full, const TarvicMethodInfo* name, const TarvicMethodInfo* fullName)
{
    if (type == nullptr)
        return u"";
    System_String* text = full ? System_Type_get_FullName(type, fullName) : System_Type_get_Name(type, name);
    return std::u16string(corelib::View(text));
}
} // namespace

// StringBuilder ---------------------------------------------------------------------

TV_BODY(System_Text_StringBuilder_ctor_0)
{
    TV_METHOD_INIT(System_Text_StringBuilder_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    ReserveBuilder(self, kDefaultBuilderCapacity);
}

TV_BODY(System_Text_StringBuilder_ctor_Int32)
{
    TV_METHOD_INIT(System_Text_StringBuilder_ctor_Int32);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    if (capacity < 0)
        corelib::RaiseArgumentOutOfRange("capacity", "Capacity must be greater than zero.");
    ReserveBuilder(self, std::max(capacity, 1));
}

TV_BODY(System_Text_StringBuilder_get_Length)
{
    (void)method;
    return self->length;
}

// A longer length pads with NUL units, as the class library does.
TV_BODY(System_Text_StringBuilder_set_Length)
{
    (void)method;
    if (value < 0)
        corelib::RaiseArgumentOutOfRange("value", "Length cannot be less than zero.");
    ReserveBuilder(self, value);
    if (value > self->length)
        std::fill(BuilderChars(self) + self->length, BuilderChars(self) + value, u'\0');
    self->length = value;
}

TV_BODY(System_Text_StringBuilder_Append_String)
{
    (void)method;
    return InsertUnits(self, self->length, corelib::View(value));
}

TV_BODY(System_Text_StringBuilder_Append_Char)
{
    (void)method;
    const char16_t unit = value;
    return InsertUnits(self, self->length, std::u16string_view(&unit, 1));
}

TV_BODY(System_Text_StringBuilder_Append_Int32)
{
    TV_METHOD_INIT(System_Text_StringBuilder_Append_Int32);
    (void)method;
    return InsertUnits(self, self->length, corelib::View(System_Int32_ToString_0(&value, TV_METHOD(System.Int32::ToString()))));
}

TV_BODY(System_Text_StringBuilder_Insert)
{
    (void)method;
    return InsertUnits(self, index, corelib::View(value));
}

TV_BODY(System_Text_StringBuilder_Remove)
{
    (void)method;
    if (startIndex < 0 || length < 0 || int64_t(startIndex) + length > self->length)
        corelib::RaiseArgumentOutOfRange(startIndex < 0 ? "startIndex" : "length",
                                         "Index and length must refer to a location within the string.");
    char16_t* chars = BuilderChars(self);
    std::memmove(chars + startIndex, chars + startIndex + length, size_t(self->length - startIndex - length) * sizeof(char16_t));
    self->length -= length;
    return self;
}

TV_BODY(System_Text_StringBuilder_ToString)
{
    (void)method;
    return corelib::NewString(std::u16string_view(BuilderChars(self), size_t(self->length)));
}

// StackFrame ------------------------------------------------------------------------

TV_BODY(System_Diagnostics_StackFrame_ctor_0)
{
    TV_METHOD_INIT(System_Diagnostics_StackFrame_ctor_0);
    (void)method;
    System_Diagnostics_StackFrame_ctor_Int32_Boolean(self, 0, false,
                                                     TV_METHOD(System.Diagnostics.StackFrame::.ctor(System.Int32, System.Boolean)));
}

// The frame call skips this constructor's own frames, and the trace's when
// a trace builds the frame; it starts counting two beyond the caller's.
TV_BODY(System_Diagnostics_StackFrame_ctor_Int32_Boolean)
{
    TV_METHOD_INIT(System_Diagnostics_StackFrame_ctor_Int32_Boolean);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->lineNumber = 0;
    System_Diagnostics_StackFrame_GetFrameInfo(
        skipFrames + 2, fNeedFileInfo, &self->methodBase, &self->ilOffset, &self->nativeOffset, &self->fileName, &self->lineNumber,
        &self->columnNumber,
        TV_METHOD(System.Diagnostics.StackFrame::GetFrameInfo(System.Int32, System.Boolean, System.Reflection.MethodBase&, System.Int32&,
                                                              System.Int32&, System.String&, System.Int32&, System.Int32&)));
    if (!fNeedFileInfo)
        self->fileName = nullptr;
}

TV_BODY(System_Diagnostics_StackFrame_GetMethod)
{
    (void)method;
    return self->methodBase;
}

TV_BODY(System_Diagnostics_StackFrame_GetFileName)
{
    (void)method;
    return self->fileName;
}

TV_BODY(System_Diagnostics_StackFrame_GetFileLineNumber)
{
    (void)method;
    return self->lineNumber;
}

// StackTrace ------------------------------------------------------------------------

TV_BODY(System_Diagnostics_StackTrace_ctor_0)
{
    TV_METHOD_INIT(System_Diagnostics_StackTrace_ctor_0);
    (void)method;
    System_Diagnostics_StackTrace_ctor_Int32_Boolean(self, 0, false,
                                                     TV_METHOD(System.Diagnostics.StackTrace::.ctor(System.Int32, System.Boolean)));
}

// One frame object a frame, from the caller's outwards (a frame asked for
// by a trace counts two further than one asked for alone).
TV_BODY(System_Diagnostics_StackTrace_ctor_Int32_Boolean)
{
    TV_METHOD_INIT(System_Diagnostics_StackTrace_ctor_Int32_Boolean);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    if (skipFrames < 0)
        corelib::RaiseArgumentOutOfRange("skipFrames", "Non-negative number required.");
    TarvicClass* frameClass = TV_CLASS(System.Diagnostics.StackFrame);
    const TarvicMethodInfo* frameCtor = TV_METHOD(System.Diagnostics.StackFrame::.ctor(System.Int32, System.Boolean));
    // The frames wait in a managed array, which the collector sees, while
    // the next ones are made.
    auto slot = [](TarvicArray* array, uint32_t i)
    { return reinterpret_cast<System_Diagnostics_StackFrame**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), i)); };
    TarvicArray* made = tarvic::vm::Array::New(frameClass, 16);
    uint32_t count = 0;
    for (int32_t skip = skipFrames + 2;; ++skip)
    {
        auto* frame = reinterpret_cast<System_Diagnostics_StackFrame*>(tarvic::vm::Object::New(frameClass));
        System_Diagnostics_StackFrame_ctor_Int32_Boolean(frame, skip, fNeedFileInfo, frameCtor);
        if (frame->methodBase == nullptr)
            break;
        if (count == tarvic::vm::Array::GetLength(made))
        {
            TarvicArray* larger = tarvic::vm::Array::New(frameClass, int32_t(count * 2));
            for (uint32_t i = 0; i < count; ++i)
                *slot(larger, i) = *slot(made, i);
            made = larger;
        }
        *slot(made, count++) = frame;
    }
    TarvicArray* array = tarvic::vm::Array::New(frameClass, int32_t(count));
    for (uint32_t i = 0; i < count; ++i)
        *slot(array, i) = *slot(made, i);
    self->frames = array;
}

TV_BODY(System_Diagnostics_StackTrace_ctor_Exception_Boolean)
{
    TV_METHOD_INIT(System_Diagnostics_StackTrace_ctor_Exception_Boolean);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    if (e == nullptr)
        corelib::RaiseArgumentNull("e");
    self->frames = System_Diagnostics_StackTrace_GetTrace(
        e, 0, fNeedFileInfo, TV_METHOD(System.Diagnostics.StackTrace::GetTrace(System.Exception, System.Int32, System.Boolean)));
}

TV_BODY(System_Diagnostics_StackTrace_get_FrameCount)
{
    (void)method;
    return self->frames == nullptr ? 0 : int32_t(tarvic::vm::Array::GetLength(self->frames));
}

// Null beyond the frames, as the class library answers.
TV_BODY(System_Diagnostics_StackTrace_GetFrame)
{
    (void)method;
    if (self->frames == nullptr || index < 0 || uint32_t(index) >= tarvic::vm::Array::GetLength(self->frames))
        return nullptr;
    return *reinterpret_cast<System_Diagnostics_StackFrame**>(
        tarvic::vm::Array::GetElementAddress(self->frames, sizeof(void*), size_t(index)));
}

TV_BODY(System_Diagnostics_StackTrace_ToString)
{
    TV_METHOD_INIT(System_Diagnostics_StackTrace_ToString);
    (void)method;
    const TarvicMethodInfo* name = TV_METHOD(System.Type::get_Name());
    const TarvicMethodInfo* fullName = TV_METHOD(System.Type::get_FullName());
    std::u16string text;
    const uint32_t count = self->frames == nullptr ? 0 : tarvic::vm::Array::GetLength(self->frames);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* frame =
            *reinterpret_cast<System_Diagnostics_StackFrame**>(tarvic::vm::Array::GetElementAddress(self->frames, sizeof(void*), i));
        System_Reflection_MethodBase* frameMethod = frame == nullptr ? nullptr : frame->methodBase;
        if (!text.empty())
            text += u'\n';
        text += u"at ";
        if (frameMethod == nullptr)
        {
            text += u"<unknown method>";
            continue;
        }
        text += FrameTypeName(
            System_Reflection_MethodBase_get_DeclaringType(frameMethod, TV_METHOD(System.Reflection.MethodBase::get_DeclaringType())), true,
            name, fullName);
        text += u':';
        text += corelib::View(System_Reflection_MethodBase_get_Name(frameMethod, TV_METHOD(System.Reflection.MethodBase::get_Name())));
        text += u'(';
        TarvicArray* parameters =
            System_Reflection_MethodBase_GetParameters(frameMethod, TV_METHOD(System.Reflection.MethodBase::GetParameters()));
        const uint32_t parameterCount = parameters == nullptr ? 0 : tarvic::vm::Array::GetLength(parameters);
        for (uint32_t p = 0; p < parameterCount; ++p)
        {
            auto* parameter =
                *reinterpret_cast<System_Reflection_ParameterInfo**>(tarvic::vm::Array::GetElementAddress(parameters, sizeof(void*), p));
            if (p > 0)
                text += u", ";
            text += FrameTypeName(System_Reflection_ParameterInfo_get_ParameterType(
                                      parameter, TV_METHOD(System.Reflection.ParameterInfo::get_ParameterType())),
                                  false, name, fullName);
        }
        text += u')';
        if (frame->fileName != nullptr)
        {
            text += u" in: ";
            text += corelib::View(frame->fileName);
            text += u':';
            const std::string line = std::to_string(frame->lineNumber);
            text.append(line.begin(), line.end());
        }
    }
    return corelib::NewString(std::u16string_view(text));
}

// Exception -------------------------------------------------------------------------

TV_BODY(System_Exception_get_StackTrace)
{
    TV_METHOD_INIT(System_Exception_get_StackTrace);
    (void)method;
    if (self->stack_trace != nullptr)
        return self->stack_trace;
    if (self->trace_ips == nullptr)
        return nullptr;
    auto* trace = reinterpret_cast<System_Diagnostics_StackTrace*>(tarvic::vm::Object::New(TV_CLASS(System.Diagnostics.StackTrace)));
    System_Diagnostics_StackTrace_ctor_Exception_Boolean(trace, self, true,
                                                         TV_METHOD(System.Diagnostics.StackTrace::.ctor(System.Exception, System.Boolean)));
    return System_Diagnostics_StackTrace_ToString(trace, TV_METHOD(System.Diagnostics.StackTrace::ToString()));
}

TV_BODY(System_Exception_get_HResult)
{
    (void)method;
    return self->hresult;
}

TV_BODY(System_Exception_set_HResult)
{
    (void)method;
    self->hresult = value;
}
