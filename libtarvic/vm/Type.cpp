#include "libtarvic/include/vm/Type.h"

#include <cstring>
#include <vector>

#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/TypeNameParser.h"
#include "libtarvic/vm/Internal/ClassInternals.h"

namespace tarvic::vm
{
namespace
{
// Delegate fields after the object header: code pointer, invoker, target, method.
constexpr size_t kDelegateMethodPointerOffset = 16;
constexpr size_t kDelegateInvokerOffset = 24;
constexpr size_t kDelegateTargetOffset = 32;
constexpr size_t kDelegateMethodOffset = 40;

template <typename T> void StoreField(TarvicObject* object, size_t offset, T value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(object) + offset, &value, sizeof(value));
}

void AppendAssemblySuffix(std::string& out, const TarvicClass* klass)
{
    if (klass == nullptr || klass->image == nullptr)
        return;
    const TarvicAssemblyDefinition* assembly = MetadataCache::AssemblyFromIndex(klass->image->assemblyIndex);
    if (assembly == nullptr)
        return;
    out += ", ";
    out += AssemblyName::AssemblyNameToString(assembly->aname);
}

const char* GenericParameterName(int32_t index)
{
    const TarvicGenericParameter* parameter = MetadataCache::GenericParameterFromIndex(index);
    return parameter != nullptr ? MetadataCache::File().String(parameter->nameIndex) : "";
}

// The generic parameters of a generic type definition, in order.
template <typename Visit> void ForEachGenericParameter(const TarvicClass* klass, Visit visit)
{
    const TarvicGenericContainer* container = Class::GetGenericContainer(klass);
    if (container == nullptr)
        return;
    for (int32_t i = 0; i < container->typeArgc; ++i)
        visit(container->genericParameterStart + i);
}

// The class whose container holds the generic parameter: the declaring class
// of the owning method for a method's parameter.
TarvicClass* GenericParameterOwner(int32_t index)
{
    const TarvicGenericParameter* parameter = MetadataCache::GenericParameterFromIndex(index);
    if (parameter == nullptr)
        return nullptr;
    const TarvicGenericContainer* container = MetadataCache::GenericContainerFromIndex(parameter->ownerIndex);
    if (container == nullptr)
        return nullptr;
    if (container->isMethod != 0)
        return MetadataCache::ClassFromTypeDefinitionIndex(MetadataCache::File().Method(container->ownerIndex)->declaringType);
    return MetadataCache::ClassFromTypeDefinitionIndex(container->ownerIndex);
}

// The class of a VALUETYPE or CLASS type, else null.
TarvicClass* DefinedClass(const TarvicType* type)
{
    if (type->type != TarvicTypeEnum::ValueType && type->type != TarvicTypeEnum::Class)
        return nullptr;
    return MetadataCache::ClassFromTypeDefinitionIndex(type->data.klassIndex);
}

bool IsCoreSystemClass(const TarvicType* type, const char* name)
{
    const TarvicClass* klass = DefinedClass(type);
    return klass != nullptr && klass->image == Image::GetCorlib() && std::strcmp(klass->namespaze, "System") == 0 &&
           std::strcmp(klass->name, name) == 0;
}

TypeNameFormat ElementFormat(TypeNameFormat format)
{
    return format == TypeNameFormat::AssemblyQualified ? TypeNameFormat::FullName : format;
}

void WriteClassName(std::string& out, const TarvicType* type, TypeNameFormat format, bool nested)
{
    TarvicClass* klass = Class::FromType(type);
    if (klass == nullptr)
        return;
    Class::Init(klass);
    const bool ilDisplay = format == TypeNameFormat::IlDisplay;
    if (klass->declaringType != nullptr)
    {
        Type::WriteName(out, klass->declaringType->byvalType, format, true);
        out += ilDisplay ? '.' : '+';
    }
    else if (klass->namespaze != nullptr && klass->namespaze[0] != '\0')
    {
        out += klass->namespaze;
        out += '.';
    }
    const char* name = klass->name;
    const char* backquote = ilDisplay ? std::strchr(name, '`') : nullptr;
    out.append(name, backquote != nullptr ? size_t(backquote - name) : std::strlen(name));
    if (nested)
        return;

    const char open = ilDisplay ? '<' : '[';
    const char close = ilDisplay ? '>' : ']';
    if (klass->genericClass != nullptr)
    {
        const TarvicGenericInst* arguments = klass->genericClass->context.classInst;
        const bool qualified = format == TypeNameFormat::FullName || format == TypeNameFormat::AssemblyQualified;
        out += open;
        for (uint32_t i = 0; arguments != nullptr && i < arguments->typeArgc; ++i)
        {
            if (i != 0)
                out += ',';
            const TarvicType* argument = arguments->typeArgv[i];
            const bool bracket = qualified && argument->type != TarvicTypeEnum::Var;
            if (bracket)
                out += '[';
            Type::WriteName(out, argument, qualified ? TypeNameFormat::AssemblyQualified : format, false);
            if (bracket)
                out += ']';
        }
        out += close;
    }
    else if (Class::IsGeneric(klass) && (ilDisplay || format == TypeNameFormat::Reflection))
    {
        out += open;
        bool first = true;
        ForEachGenericParameter(klass,
                                [&](int32_t index)
                                {
                                    if (!first)
                                        out += ',';
                                    first = false;
                                    out += GenericParameterName(index);
                                });
        out += close;
    }
    if (type->byref)
        out += '&';
    if (format == TypeNameFormat::AssemblyQualified)
        AppendAssemblySuffix(out, klass);
}
} // namespace

std::string Type::GetName(const TarvicType* type, TypeNameFormat format)
{
    std::string name;
    WriteName(name, type, format, false);
    return name;
}

void Type::WriteName(std::string& out, const TarvicType* type, TypeNameFormat format, bool nested)
{
    if (type == nullptr)
        return;
    const bool qualified = format == TypeNameFormat::AssemblyQualified;
    switch (type->type)
    {
    case TarvicTypeEnum::Ptr:
        WriteName(out, type->data.type, ElementFormat(format), false);
        out += '*';
        if (type->byref)
            out += '&';
        if (qualified)
            AppendAssemblySuffix(out, Class::FromType(type->data.type));
        return;
    case TarvicTypeEnum::Var:
    case TarvicTypeEnum::MVar:
        out += GenericParameterName(type->data.genericParameterIndex);
        if (type->byref)
            out += '&';
        return;
    case TarvicTypeEnum::Array:
    {
        TarvicClass* element = Class::FromType(type->data.array->etype);
        if (element == nullptr)
            return;
        WriteName(out, element->byvalType, ElementFormat(format), false);
        out += '[';
        const uint32_t rank = type->data.array->rank;
        if (rank == 1)
            out += '*';
        out.append(rank > 1 ? rank - 1 : 0, ',');
        out += ']';
        if (type->byref)
            out += '&';
        if (qualified)
            AppendAssemblySuffix(out, element);
        return;
    }
    case TarvicTypeEnum::SzArray:
    {
        TarvicClass* element = Class::FromType(type->data.type);
        if (element == nullptr)
            return;
        WriteName(out, element->byvalType, ElementFormat(format), false);
        out += "[]";
        if (type->byref)
            out += '&';
        if (qualified)
            AppendAssemblySuffix(out, element);
        return;
    }
    default:
        WriteClassName(out, type, format, nested);
        return;
    }
}

TarvicString* Type::AppendAssemblyNameIfNecessary(TarvicString* typeName, const char* assemblyName)
{
    if (typeName == nullptr)
        return nullptr;
    const std::string text = utils::StringUtils::Utf16ToUtf8(String::GetChars(typeName), String::GetLength(typeName));
    TypeNameParseInfo info;
    TypeNameParser parser(text, info, false);
    if (!parser.Parse(true) || !info.assemblyName.name.empty())
        return typeName;
    return String::New((text + ", " + assemblyName).c_str());
}

uint8_t Type::GetTypeCode(const TarvicType* type)
{
    return uint8_t(type->type);
}

bool Type::IsGenericInstance(const TarvicType* type)
{
    return type->type == TarvicTypeEnum::GenericInst;
}

bool Type::IsReference(const TarvicType* type)
{
    if (type == nullptr)
        return false;
    switch (type->type)
    {
    case TarvicTypeEnum::String:
    case TarvicTypeEnum::Class:
    case TarvicTypeEnum::Array:
    case TarvicTypeEnum::Object:
    case TarvicTypeEnum::SzArray:
        return true;
    case TarvicTypeEnum::GenericInst:
        return !GenericClass::IsValueType(type->data.genericClass);
    default:
        return false;
    }
}

bool Type::IsStruct(const TarvicType* type)
{
    if (type->byref)
        return false;
    switch (type->type)
    {
    case TarvicTypeEnum::ValueType:
        return !IsEnum(type);
    case TarvicTypeEnum::TypedByRef:
        return true;
    case TarvicTypeEnum::GenericInst:
        return GenericClass::IsValueType(type->data.genericClass) && !GenericClass::IsEnum(type->data.genericClass);
    default:
        return false;
    }
}

bool Type::IsEnum(const TarvicType* type)
{
    if (type->type != TarvicTypeEnum::ValueType)
        return false;
    const TarvicClass* klass = DefinedClass(type);
    return klass != nullptr && Class::IsEnum(klass);
}

bool Type::GenericInstIsValueType(const TarvicType* type)
{
    return type->type == TarvicTypeEnum::GenericInst && GenericClass::IsValueType(type->data.genericClass);
}

bool Type::IsEmptyType(const TarvicType* type)
{
    return type->type == TarvicTypeEnum::GenericInst && type->data.genericClass->typeDefinitionIndex == -1;
}

const TarvicType* Type::GetUnderlyingType(const TarvicType* type)
{
    return ReduceEnumType(type);
}

TarvicClass* Type::GetDefinitionClass(const TarvicType* type)
{
    return MetadataCache::ClassFromTypeDefinitionIndex(type->data.klassIndex);
}

TarvicClass* Type::GetClassOrElementClass(const TarvicType* type)
{
    switch (type->type)
    {
    case TarvicTypeEnum::SzArray:
        return Class::FromType(type->data.type);
    case TarvicTypeEnum::Array:
        return Class::FromType(type->data.array->etype);
    default:
        return GetDefinitionClass(type);
    }
}

TarvicObject* Type::GetDeclaringType(const TarvicType* type)
{
    if (type->byref)
        return nullptr;
    TarvicClass* declaring = nullptr;
    if (type->type == TarvicTypeEnum::Var || type->type == TarvicTypeEnum::MVar)
        declaring = GenericParameterOwner(type->data.genericParameterIndex);
    else if (const TarvicClass* klass = Class::FromType(type))
        declaring = klass->declaringType;
    return declaring != nullptr ? Reflection::GetTypeObject(declaring->byvalType) : nullptr;
}

TarvicArray* Type::GetGenericArgumentObjects(const TarvicType* type)
{
    std::vector<const TarvicType*> types;
    TarvicClass* klass = Class::FromType(type);
    if (klass != nullptr && klass->genericClass != nullptr)
    {
        const TarvicGenericInst* arguments = klass->genericClass->context.classInst;
        for (uint32_t i = 0; arguments != nullptr && i < arguments->typeArgc; ++i)
            types.push_back(arguments->typeArgv[i]);
    }
    else if (klass != nullptr && Class::IsGeneric(klass))
    {
        ForEachGenericParameter(klass,
                                [&](int32_t index)
                                {
                                    TarvicClass* parameter = Class::FromGenericParameter(MetadataCache::GenericParameterFromIndex(index));
                                    if (parameter != nullptr)
                                        types.push_back(parameter->byvalType);
                                });
    }
    TarvicArray* objects = Array::New(g_CoreClasses.typeClass, int32_t(types.size()));
    auto** elements = reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(objects));
    for (size_t i = 0; i < types.size(); ++i)
        elements[i] = Reflection::GetTypeObject(types[i]);
    return objects;
}

bool Type::IsSystemDBNull(const TarvicType* type)
{
    return IsCoreSystemClass(type, "DBNull");
}

bool Type::IsSystemDateTime(const TarvicType* type)
{
    return IsCoreSystemClass(type, "DateTime");
}

bool Type::IsSystemDecimal(const TarvicType* type)
{
    return IsCoreSystemClass(type, "Decimal");
}

void Type::ConstructDelegate(TarvicObject* delegate, TarvicObject* target, TarvicMethodPointer code, const TarvicMethodInfo* method)
{
    StoreField(delegate, kDelegateMethodPointerOffset, code);
    StoreField(delegate, kDelegateInvokerOffset, method->invoker);
    if (target != nullptr)
        StoreField(delegate, kDelegateTargetOffset, target);
    StoreField(delegate, kDelegateMethodOffset, method);
}
} // namespace tarvic::vm
