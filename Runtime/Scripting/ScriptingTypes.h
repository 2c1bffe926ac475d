#pragma once

// The handles through which engine code holds managed things: the runtime's own
// records, passed as they are, and the method handle, which carries a tag.

#include <cstdint>

#include "Runtime/Objects/ScriptingBridge.h"

struct TarvicArray;
struct TarvicClass;
struct TarvicDomain;
struct TarvicFieldInfo;
struct TarvicImage;
struct TarvicMethodInfo;
struct TarvicObject;
struct TarvicString;
struct TarvicThread;
struct TarvicType;

using ScriptingClassPtr = TarvicClass*;
using ScriptingFieldPtr = TarvicFieldInfo*;
using ScriptingTypePtr = const TarvicType*;
using ScriptingImagePtr = const TarvicImage*;
using ScriptingObjectPtr = TarvicObject*;
using ScriptingStringPtr = TarvicString*;
using ScriptingArrayPtr = TarvicArray*;
using ScriptingExceptionPtr = TarvicObject*;
using ScriptingDomainPtr = TarvicDomain*;
using ScriptingThreadPtr = TarvicThread*;
using ScriptingMethodPointer = void (*)();

// A method record and its 8-bit tag. The tag is handed on unchanged by lookups,
// message caches and invocations; nothing here interprets it. A null record
// means no method; a lookup that finds nothing gives {null, 0}.
// The runtime's call of a method with code (ScriptingInvocation.h).
using ScriptingMethodInvoker = void* (*)(const TarvicMethodInfo* method, void* target, void** args);

struct ScriptingMethodPtr
{
    const TarvicMethodInfo* method = nullptr;
    uint8_t tag = 0;

    constexpr ScriptingMethodPtr() = default;
    constexpr ScriptingMethodPtr(const TarvicMethodInfo* methodRecord, uint8_t methodTag = 0) : method(methodRecord), tag(methodTag) {}

    constexpr bool IsNull() const { return method == nullptr; }
    constexpr explicit operator bool() const { return method != nullptr; }
    friend constexpr bool operator==(const ScriptingMethodPtr&, const ScriptingMethodPtr&) = default;
};

// What internal-call bodies receive for a managed string or object argument:
// one word holding the pointer (passed exactly like the bare pointer).
struct ScriptingObjectRef
{
    ScriptingObjectPtr object;
};
struct ScriptingStringRef
{
    ScriptingStringPtr string;
};
