#pragma once

// The runtime method and parameter records. Converted code reads the code
// pointer, the invoker and the return type (invokers and delegate stubs).

#include <cstdint>

struct TarvicClass;
struct TarvicType;
struct TarvicMethodInfo;
struct TarvicGenericMethod;
struct TarvicRgctxData;
namespace tarvic::vm
{
struct TarvicMethodDefinition;
struct TarvicGenericContainer;
} // namespace tarvic::vm

using TarvicMethodPointer = void (*)();

// Calls a method's native code with the target and the values behind the
// argument pointers; returns the result boxed, or null for no result.
using TarvicInvokerMethod = void* (*)(const TarvicMethodInfo* method, void* target, void** args);

struct TarvicParameterInfo
{
    const char* name;
    int32_t position;
    uint32_t token;
    int32_t customAttributeIndex;
    const TarvicType* parameterType;
};

struct TarvicMethodInfo
{
    TarvicMethodPointer methodPointer; // null when no code was generated
    TarvicInvokerMethod invoker;
    const char* name;
    TarvicClass* klass;
    const TarvicType* returnType;
    const TarvicParameterInfo* parameters;
    union
    {
        const TarvicRgctxData* rgctxData;                           // generic method instance
        const tarvic::vm::TarvicMethodDefinition* methodDefinition; // method definition
    };
    union
    {
        const TarvicGenericMethod* genericMethod;                   // generic method instance
        const tarvic::vm::TarvicGenericContainer* genericContainer; // generic method definition
    };
    int32_t customAttributeIndex;
    uint32_t token;
    uint16_t flags;
    uint16_t iflags;
    uint16_t slot;
    uint8_t parametersCount;
    uint8_t isGeneric : 1;
    uint8_t isInflated : 1;
    // The runtime generic data of klass, kept by the first read of shared
    // code that runs for this record (null until then): the generic calls of
    // shared code then find their callees one load sooner.
    const TarvicRgctxData* klassGenericData;
};

static_assert(sizeof(TarvicParameterInfo) == 32);
