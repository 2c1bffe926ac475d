#pragma once

// Generic instantiation: inflation of types and methods by a generic context,
// the interned generic-class records, runtime generic data, and the hashes
// and equalities every runtime cache keyed by types uses. Hashes are unsigned
// 64-bit with wrap-around arithmetic and the multiplier 486187739.

#include <cstdint>

struct TarvicClass;
struct TarvicType;
struct TarvicGenericInst;
struct TarvicGenericContext;
struct TarvicGenericClass;
struct TarvicGenericMethod;
struct TarvicMethodInfo;
struct TarvicParameterInfo;
struct TarvicRgctxData;

namespace tarvic::vm
{
struct TarvicGenericContainer;
struct TarvicGenericParameter;

constexpr uint64_t kHashMultiplier = 486187739u;

uint64_t TypeHash(const TarvicType* type);
bool TypeEquals(const TarvicType* a, const TarvicType* b);
uint64_t GenericInstHash(const TarvicGenericInst* inst);
bool GenericInstEquals(const TarvicGenericInst* a, const TarvicGenericInst* b);
uint64_t TypeListHash(const TarvicType* const* types, uint32_t count);
bool TypeListEquals(const TarvicType* const* a, uint32_t countA, const TarvicType* const* b, uint32_t countB);
uint64_t GenericContextHash(const TarvicGenericContext& context);
bool GenericContextEquals(const TarvicGenericContext& a, const TarvicGenericContext& b);
uint64_t GenericClassHash(const TarvicGenericClass* genericClass);
bool GenericClassEquals(const TarvicGenericClass* a, const TarvicGenericClass* b);
uint64_t GenericMethodHash(const TarvicGenericMethod* method);
bool GenericMethodEquals(const TarvicGenericMethod* a, const TarvicGenericMethod* b);

class Generics
{
public:
    // The type with every generic parameter replaced; the input itself when it
    // holds none of the replaced kinds. The flag has no effect.
    static const TarvicType* InflateType(const TarvicType* type, const TarvicGenericContext* context, bool inflateMethodVars = false);
    static const TarvicParameterInfo* InflateParameters(const TarvicParameterInfo* parameters, uint8_t count,
                                                        const TarvicGenericContext* context, bool inflateMethodVars = false);

    static TarvicGenericClass* GetGenericClass(const TarvicClass* definition, const TarvicGenericInst* classInst);
    static TarvicGenericClass* GetGenericClassByIndex(int32_t typeDefinitionIndex, const TarvicGenericInst* classInst);
    // Start-up only: the generic classes of the converted code's registration.
    static void RegisterGenericClass(TarvicGenericClass* genericClass);

    static const TarvicMethodInfo* MethodFromGenericMethod(const TarvicGenericMethod* genericMethod);
    static const TarvicMethodInfo* InflateMethod(const TarvicMethodInfo* definition, TarvicClass* declaringClass,
                                                 const TarvicGenericContext* context);
    // Null when the inflated instantiations nest deeper than 7.
    static const TarvicGenericMethod* InflateGenericMethod(const TarvicGenericMethod* genericMethod, const TarvicGenericContext* context);
    static const TarvicRgctxData* BuildRuntimeGenericData(int32_t firstIndex, int32_t count, const TarvicGenericContext* context);
    static uint32_t MeasureGenericNesting(const TarvicGenericInst* inst);
};

// Generic-instance classes: the class record of a generic type definition with
// its arguments, and its members inflated from the definition's.
class GenericClass
{
public:
    static TarvicClass* GetTypeDefinition(const TarvicGenericClass* genericClass);
    static TarvicClass* GetClass(TarvicGenericClass* genericClass);
    static bool IsValueType(const TarvicGenericClass* genericClass);
    static bool IsEnum(const TarvicGenericClass* genericClass);
    static void SetupMethods(TarvicClass* klass);
    static void SetupFields(TarvicClass* klass);
    static void SetupProperties(TarvicClass* klass);
    static void SetupEvents(TarvicClass* klass);
};

// Generic-parameter containers of the metadata.
class GenericContainer
{
public:
    // A method's container: the owning method's declaring class; a type's:
    // the class of the owning type definition.
    static TarvicClass* GetDeclaringType(const TarvicGenericContainer* container);
    static const TarvicGenericParameter* GetGenericParameter(const TarvicGenericContainer* container, int32_t index);
};
} // namespace tarvic::vm
