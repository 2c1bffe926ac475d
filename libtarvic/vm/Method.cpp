/*
 * Answers questions about a method from its runtime record, mostly by reading one field. Two jobs
 * take more steps. A parameter's default value is reached from the record through its metadata
 * definition into the metadata file, and two property signatures are compared through the
 * parameters of their accessor methods. Nothing here changes a record or keeps state between
 * calls.
 */
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/include/vm/Method.h"

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"

namespace tarvic::vm
{
namespace
{
// The metadata record of a method definition, or of an instance's definition.
const TarvicMethodDefinition* MetadataOf(const TarvicMethodInfo* method)
{
    // An inflated method reaches its definition through genericMethod. The result can be null,
    // which GetParameterDefaultValue checks before using it.
    if (method->isInflated)
        method = method->genericMethod->methodDefinition;
    return method->methodDefinition;
}

// Index parameters of a property: the getter's, else the setter's without its value.
uint32_t IndexParameterCount(const TarvicPropertyInfo* property, const TarvicMethodInfo** source)
{
    if (property->get != nullptr)
    {
        *source = property->get;
        return property->get->parametersCount;
    }
    *source = property->set;
    // A setter takes the index parameters followed by the value: with two indexes it has three
    // parameters, and 3 - 1 gives 2, the same as its getter. The test for zero keeps the unsigned
    // subtraction from wrapping.
    return property->set != nullptr && property->set->parametersCount > 0 ? property->set->parametersCount - 1u : 0u;
}
} // namespace

const char* Method::GetName(const TarvicMethodInfo* method)
{
    return method->name;
}

std::string Method::GetFullName(const TarvicMethodInfo* method)
{
    std::string name = Type::GetName(method->klass->byvalType, TypeNameFormat::FullName);
    name += "::";
    name += method->name;
    return name;
}

const TarvicType* Method::GetReturnType(const TarvicMethodInfo* method)
{
    return method->returnType;
}

TarvicClass* Method::GetClass(const TarvicMethodInfo* method)
{
    return method->klass;
}

uint8_t Method::GetParamCount(const TarvicMethodInfo* method)
{
    return method->parametersCount;
}

const TarvicType* Method::GetParam(const TarvicMethodInfo* method, uint32_t index)
{
    return index < method->parametersCount ? method->parameters[index].parameterType : nullptr;
}

bool Method::IsInstance(const TarvicMethodInfo* method)
{
    return (method->flags & kMethodAttributeStatic) == 0;
}

bool Method::IsGeneric(const TarvicMethodInfo* method)
{
    return method->isGeneric != 0;
}

bool Method::IsInflated(const TarvicMethodInfo* method)
{
    return method->isInflated != 0;
}

// The outputs tell three cases apart: no default leaves *type null and *isNull false, a default
// that is null fills *type and sets *isNull, and other defaults return their data.
const uint8_t* Method::GetParameterDefaultValue(const TarvicMethodInfo* method, int32_t parameterPosition, const TarvicType** type,
                                                bool* isNull)
{
    *isNull = false;
    *type = nullptr;
    const TarvicMethodDefinition* definition = MetadataOf(method);
    if (definition == nullptr)
        return nullptr;
    const MetadataFile& file = MetadataCache::File();
    // Parameters are numbered across the whole file, so position 2 of a method whose
    // parameterStart is 100 looks up 102.
    const TarvicParameterDefaultValue* value = file.FindParameterDefaultValue(definition->parameterStart + parameterPosition);
    if (value == nullptr)
        return nullptr;
    *type = MetadataCache::TypeFromIndex(value->typeIndex);
    const uint8_t* data = file.DefaultValueData(value->dataIndex);
    if (data == nullptr)
        *isNull = true;
    return data;
}

bool Method::IsSamePropertySignature(const TarvicPropertyInfo* a, const TarvicPropertyInfo* b)
{
    const TarvicMethodInfo* sourceA = nullptr;
    const TarvicMethodInfo* sourceB = nullptr;
    const uint32_t count = IndexParameterCount(a, &sourceA);
    // Equal counts keep the loop inside both arrays. With a count of zero the sources may be null,
    // and the loop then never reads them.
    if (count != IndexParameterCount(b, &sourceB))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const TarvicType* typeA = sourceA->parameters[i].parameterType;
        const TarvicType* typeB = sourceB->parameters[i].parameterType;
        if (typeA->byref != typeB->byref || Class::FromType(typeA) != Class::FromType(typeB))
            return false;
    }
    return true;
}
} // namespace tarvic::vm
