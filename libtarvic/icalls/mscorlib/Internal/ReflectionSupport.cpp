/*
 * Turns parsed type names into runtime types and converts between managed reflection objects and
 * the runtime's class records. TypeFromParseInfo chooses the image to search, ClassFromParseInfo
 * finds the definition there, and ApplyTypeArgumentsAndModifiers closes a generic and adds array,
 * pointer and by-ref parts. Type arguments go back through TypeFromParseInfo, so nested generic
 * names recurse. A class that is not found ends in Fail, which raises or gives null as
 * throwOnError says.
 */
#include "libtarvic/icalls/mscorlib/Internal/ReflectionSupport.h"

#include <mutex>

#include "libtarvic/include/utils/PathUtils.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/StackTrace.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/TypeNameParser.h"

namespace tarvic::icalls::mscorlib::detail
{
namespace
{
bool NamesEqual(const char* a, const std::string& b, bool ignoreCase)
{
    return ignoreCase ? utils::StringUtils::CaseInsensitiveEquals(a, b.c_str()) : b == a;
}

bool IsClass(const TarvicClass* klass, const char* namespaze, const char* name)
{
    return std::strcmp(klass->namespaze, namespaze) == 0 && std::strcmp(klass->name, name) == 0;
}

// The image of the innermost managed frame that is not System.Type or
// System.Reflection.Assembly; the core library when there is none.
const TarvicImage* ExecutingImage()
{
    const vm::StackTrace::Frames& frames = vm::StackTrace::GetStackFrames();
    // The innermost frame is the last one, so the walk runs backwards. When a method calls into
    // System.Type, that frame is passed over and the calling method's image is the answer.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
    {
        const TarvicClass* klass = (*it)->klass;
        if (klass == nullptr || klass->image == nullptr || IsClass(klass, "System", "Type") ||
            IsClass(klass, "System.Reflection", "Assembly"))
            continue;
        return klass->image;
    }
    return vm::Image::GetCorlib();
}

const TarvicType* Fail(bool throwOnError)
{
    if (throwOnError)
        vm::Exception::Raise(vm::Exception::GetTypeLoadException());
    return nullptr;
}
} // namespace

TarvicClass* ClassOfTypeObject(const void* typeObject)
{
    return vm::Class::FromType(TypeOf(typeObject));
}

TarvicObject* TypeObjectOf(const TarvicClass* klass)
{
    return vm::Reflection::GetTypeObject(klass->byvalType);
}

std::string ToUtf8(const TarvicString* text)
{
    return vm::String::ToUtf8(text);
}

TarvicArray* ObjectArray(TarvicClass* elementClass, const std::vector<TarvicObject*>& objects)
{
    TarvicArray* array = vm::Array::New(elementClass, int32_t(objects.size()));
    // The elements are stored directly, with no check against elementClass: the caller has to pass
    // objects that fit it.
    auto** elements = reinterpret_cast<TarvicObject**>(vm::Array::GetFirstElementAddress(array));
    for (size_t i = 0; i < objects.size(); ++i)
        elements[i] = objects[i];
    return array;
}

TarvicClass* CoreClass(const char* namespaze, const char* name)
{
    return vm::Class::FromName(vm::Image::GetCorlib(), namespaze, name);
}

TarvicClass* ClassFromParseInfo(const TarvicImage* image, const vm::TypeNameParseInfo& info, bool ignoreCase)
{
    TarvicClass* found = nullptr;
    for (uint32_t i = 0; i < image->typeCount && found == nullptr; ++i)
    {
        // An image's types have consecutive indices: with typeStart 100 and typeCount 3 these are
        // 100, 101 and 102.
        TarvicClass* klass = vm::MetadataCache::ClassFromTypeDefinitionIndex(image->typeStart + int32_t(i));
        // Nested types are in the same range but are passed over, so a nested type's bare name
        // does not match here; they are reached only through their outer type below.
        if (klass == nullptr || klass->declaringType != nullptr)
            continue;
        if (NamesEqual(klass->name, info.name, ignoreCase) && NamesEqual(klass->namespaze, info.namespaze, ignoreCase))
            found = klass;
    }
    // Each round goes one level down, with found as the outer type. A level that is missing leaves
    // it null, which ends the next round or becomes the result.
    for (const std::string& nestedName : info.nested)
    {
        if (found == nullptr)
            return nullptr;
        TarvicClass* outer = found;
        found = nullptr;
        void* iterator = nullptr;
        while (TarvicClass* nested = vm::Class::GetNestedTypes(outer, &iterator))
            if (nestedName == nested->name)
            {
                found = nested;
                break;
            }
    }
    return found;
}

const TarvicType* ApplyTypeArgumentsAndModifiers(TarvicClass* klass, const vm::TypeNameParseInfo& info, bool throwOnError, bool ignoreCase)
{
    if (!info.typeArguments.empty())
    {
        std::vector<const TarvicType*> arguments;
        for (const vm::TypeNameParseInfo& argument : info.typeArguments)
        {
            // With throwOnError set, a failing argument normally raises inside this call; the null
            // check serves the quiet case.
            const TarvicType* type = TypeFromParseInfo(argument, throwOnError, ignoreCase);
            if (type == nullptr)
                return Fail(throwOnError);
            arguments.push_back(type);
        }
        const vm::TarvicGenericContainer* container = vm::Class::GetGenericContainer(klass);
        // Raises even when throwOnError is false: one argument for a definition with two
        // parameters is an error of the caller, not a type that was not found. Arguments for a
        // class that is not generic end here too.
        if (container == nullptr || size_t(container->typeArgc) != arguments.size())
            vm::Exception::Raise(vm::Exception::GetArgumentException(
                "name", "The number of generic arguments provided doesn't equal the arity of the generic type definition."));
        const TarvicGenericInst* inst = vm::MetadataCache::GetGenericInst(arguments.data(), uint32_t(arguments.size()));
        TarvicGenericClass* genericClass = vm::Generics::GetGenericClass(klass, inst);
        klass = genericClass == nullptr ? nullptr : vm::GenericClass::GetClass(genericClass);
        if (klass == nullptr)
            return Fail(throwOnError);
    }
    vm::Class::Init(klass);
    bool bounded = false;
    // Modifiers build outwards in list order: kPointer then 1 is an array of pointers. kBounded
    // only marks the rank that follows, so kBounded, 1, 2 gives a bounded array of rank 1 and
    // around it an ordinary one of rank 2. kByRef returns at once, so nothing after it is applied.
    for (int32_t modifier : info.modifiers)
    {
        if (modifier == vm::TypeNameParseInfo::kBounded)
            bounded = true;
        else if (modifier == vm::TypeNameParseInfo::kPointer)
            klass = vm::Class::GetPtrClass(klass);
        else if (modifier == vm::TypeNameParseInfo::kByRef)
            return klass == nullptr ? nullptr : klass->thisType;
        else
        {
            klass = vm::Class::GetBoundedArrayClass(klass, uint32_t(modifier), bounded);
            bounded = false;
        }
        if (klass == nullptr)
            return nullptr;
    }
    return klass->byvalType;
}

const TarvicType* TypeFromParseInfo(const vm::TypeNameParseInfo& info, bool throwOnError, bool ignoreCase)
{
    TarvicClass* klass = nullptr;
    if (!info.assemblyName.name.empty())
    {
        // A name that states its assembly is looked up there alone, without falling back to the
        // core library.
        const vm::TarvicAssemblyDefinition* assembly = vm::Assembly::Load(info.assemblyName.name.c_str());
        const TarvicImage* image = assembly == nullptr ? nullptr : vm::Assembly::GetImage(assembly);
        if (image == nullptr)
            return Fail(throwOnError);
        klass = ClassFromParseInfo(image, info, ignoreCase);
    }
    else
    {
        const TarvicImage* executing = ExecutingImage();
        klass = ClassFromParseInfo(executing, info, ignoreCase);
        // An unqualified name is tried in the caller's image first, so a type there wins over one
        // of the same name in the core library. The second search is left out when both are the
        // same image.
        if (klass == nullptr && executing != vm::Image::GetCorlib())
            klass = ClassFromParseInfo(vm::Image::GetCorlib(), info, ignoreCase);
    }
    if (klass == nullptr)
        return Fail(throwOnError);
    return ApplyTypeArgumentsAndModifiers(klass, info, throwOnError, ignoreCase);
}
} // namespace tarvic::icalls::mscorlib::detail

namespace tarvic::icalls::mscorlib::detail
{
std::string FormatCodeBase(const std::string& executablePath, const char* assemblyName)
{
    std::string directory = utils::PathUtils::DirectoryName(executablePath);
    for (char& c : directory)
        if (c == '\\')
            c = '/';
    return utils::StringUtils::Printf("file://%s/%s.dll", directory.c_str(), assemblyName);
}
} // namespace tarvic::icalls::mscorlib::detail
