#include "libtarvic/icalls/mscorlib/System.Reflection/Reflection.h"

#include <map>
#include <string>
#include <vector>

#include "Runtime/Threads/LockRank.h"
#include "libtarvic/icalls/mscorlib/Internal/ReflectionSupport.h"
#include "libtarvic/icalls/mscorlib/System.Reflection/ManifestResources.h"
#include "libtarvic/include/utils/PathUtils.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/TypeNameParser.h"
#include "libtarvic/os/Environment.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/os/File.h"
#include "libtarvic/os/MemoryMappedFile.h"

namespace tarvic::icalls::mscorlib::System::Reflection
{
namespace
{
using detail::ReadField;
using detail::WriteField;

using detail::As;

const vm::TarvicAssemblyDefinition* AssemblyOf(const void* assemblyObject)
{
    return ReadField<const vm::TarvicAssemblyDefinition*>(assemblyObject, 16);
}

const char* AssemblyNameOf(const vm::TarvicAssemblyDefinition* assembly)
{
    return vm::MetadataCache::StringFromIndex(assembly->aname.nameIndex);
}

TarvicArray* TypesOfImage(const TarvicImage* image)
{
    std::vector<TarvicClass*> classes;
    vm::Image::GetTypes(image, classes);
    std::vector<TarvicObject*> types;
    for (TarvicClass* klass : classes)
        types.push_back(detail::TypeObjectOf(klass));
    return detail::ObjectArray(vm::g_CoreClasses.monoTypeClass, types);
}

// Held while the resource-data cache is read or filled.
os::FastMutex& ResourceLock()
{
    static os::FastMutex s_Lock(LockRank::kAssemblyResources);
    return s_Lock;
}

// The lengths of the resource files this code mapped, by view address.
struct MappedSizes
{
    os::FastMutex lock{LockRank::kMappedResourceSizes};
    std::map<const void*, size_t> sizes;
};

MappedSizes& Sizes()
{
    static MappedSizes* s_Sizes = new MappedSizes();
    return *s_Sizes;
}

size_t MappedSize(const void* mapping)
{
    MappedSizes& sizes = Sizes();
    os::FastAutoLock lock(&sizes.lock);
    auto it = sizes.sizes.find(mapping);
    return it == sizes.sizes.end() ? 0 : it->second;
}

void* MapResourceFile(const TarvicImage* image)
{
    const std::string path = utils::PathUtils::Combine(utils::PathUtils::Combine(vm::Runtime::GetDataDirectory(), "Resources"),
                                                       std::string(vm::Image::GetName(image)) + "-resources.dat");
    int error = 0;
    os::FileHandle* file = os::File::Open(path, 3, 1, 1, 0, &error);
    if (file == os::kInvalidFileHandle || file == nullptr)
        return nullptr;
    const int64_t length = os::File::GetLength(file, &error);
    void* mapping = length > 0 ? os::MemoryMappedFile::Map(file) : nullptr;
    if (!os::File::Close(file, &error))
    {
        if (mapping != nullptr)
            os::MemoryMappedFile::Unmap(mapping);
        return nullptr;
    }
    if (mapping != nullptr)
    {
        MappedSizes& sizes = Sizes();
        os::FastAutoLock lock(&sizes.lock);
        sizes.sizes[mapping] = size_t(length);
    }
    return mapping;
}

void* ResourceFileOf(const void* assemblyObject, const TarvicImage* image)
{
    if (void* mapping = vm::Image::GetCachedMemoryMappedResourceFile(assemblyObject))
        return mapping;
    void* mapping = MapResourceFile(image);
    if (mapping != nullptr)
        vm::Image::CacheMemoryMappedResourceFile(assemblyObject, mapping);
    return mapping;
}

void SetNamedField(TarvicObject* object, const char* name, const void* value, size_t size)
{
    if (const TarvicFieldInfo* field = vm::Class::GetFieldFromName(object->klass, name))
        std::memcpy(reinterpret_cast<uint8_t*>(object) + field->offset, value, size);
}

template <typename T> void SetNamed(TarvicObject* object, const char* name, T value)
{
    SetNamedField(object, name, &value, sizeof(T));
}

TarvicClass* NamedFieldClass(TarvicObject* object, const char* name)
{
    const TarvicFieldInfo* field = vm::Class::GetFieldFromName(object->klass, name);
    return field == nullptr ? nullptr : vm::Class::FromType(field->type);
}
} // namespace

bool AnswerFalse(System_Object*)
{
    return false;
}

namespace Assembly
{
System_Type* InternalGetType(System_Reflection_Assembly* self, System_Reflection_Module*, System_String* name, bool throwOnError,
                             bool ignoreCase)
{
    auto fail = [throwOnError]() -> System_Type*
    {
        if (throwOnError)
            vm::Exception::Raise(vm::Exception::GetTypeLoadException());
        return nullptr;
    };
    const std::string text = detail::ToUtf8(reinterpret_cast<TarvicString*>(name));
    vm::TypeNameParseInfo info;
    vm::TypeNameParser parser(text, info, false);
    if (!parser.Parse(true) || self == nullptr)
        return fail();
    const TarvicImage* image = vm::Assembly::GetImage(AssemblyOf(self));
    if (image == nullptr)
        return fail();
    TarvicClass* klass = detail::ClassFromParseInfo(image, info, ignoreCase);
    if (klass == nullptr)
        return fail();
    const TarvicType* type = detail::ApplyTypeArgumentsAndModifiers(klass, info, throwOnError, ignoreCase);
    if (type == nullptr)
        return fail();
    return As<System_Type>(vm::Reflection::GetTypeObject(type));
}

System_Reflection_Assembly* LoadByName(System_String* name, System_Object*)
{
    const std::string text = detail::ToUtf8(reinterpret_cast<TarvicString*>(name));
    const vm::TarvicAssemblyDefinition* assembly = vm::Assembly::GetLoadedAssembly(text.c_str());
    return assembly == nullptr ? nullptr : As<System_Reflection_Assembly>(vm::Reflection::GetAssemblyObject(assembly));
}

void FillAssemblyName(System_Reflection_Assembly* assemblyObject, System_Reflection_AssemblyName* assemblyName)
{
    const vm::TarvicAssemblyDefinition* assembly = AssemblyOf(assemblyObject);
    const vm::TarvicAssemblyNameDefinition& aname = assembly->aname;
    auto* target = reinterpret_cast<TarvicObject*>(assemblyName);

    SetNamed(target, "name", vm::String::New(AssemblyNameOf(assembly)));
    SetNamed(target, "codebase", GetCodeBase(assemblyObject, false));
    SetNamed(target, "major", aname.major);
    SetNamed(target, "minor", aname.minor);
    SetNamed(target, "build", aname.build);
    SetNamed(target, "revision", aname.revision);
    if (TarvicClass* cultureClass = NamedFieldClass(target, "cultureinfo"))
    {
        TarvicObject* invariant = nullptr;
        if (const TarvicFieldInfo* field = vm::Class::GetFieldFromName(cultureClass, "invariant_culture_info"))
            vm::Field::StaticGetValue(field, &invariant);
        SetNamed(target, "cultureinfo", invariant);
    }
    SetNamed(target, "flags", aname.flags);
    SetNamed(target, "hashalg", aname.hashAlg);
    SetNamed<TarvicObject*>(target, "keypair", nullptr);
    SetNamed(target, "publicKey", vm::Array::New(vm::g_CoreClasses.byteClass, 0));
    TarvicArray* keyToken = nullptr;
    for (uint8_t byte : aname.publicKeyToken)
        if (byte != 0)
        {
            keyToken = vm::Array::New(vm::g_CoreClasses.byteClass, 8);
            std::memcpy(vm::Array::GetFirstElementAddress(keyToken), aname.publicKeyToken, 8);
            break;
        }
    SetNamed(target, "keyToken", keyToken);
    SetNamed<int32_t>(target, "versioncompat", 2);
    if (TarvicClass* versionClass = NamedFieldClass(target, "version"))
    {
        TarvicObject* version = vm::Object::New(versionClass);
        SetNamed(version, "_Major", aname.major);
        SetNamed(version, "_Minor", aname.minor);
        SetNamed(version, "_Build", aname.build);
        SetNamed(version, "_Revision", aname.revision);
        SetNamed(target, "version", version);
    }
    SetNamed<int32_t>(target, "processor_architecture", 1);
}

System_String* GetCodeBase(System_Reflection_Assembly* self, bool)
{
    const std::string codeBase = detail::FormatCodeBase(os::Environment::GetExecutablePath(), AssemblyNameOf(AssemblyOf(self)));
    return As<System_String>(reinterpret_cast<TarvicObject*>(vm::String::New(codeBase.c_str())));
}

TarvicArray* GetModules(System_Reflection_Assembly* self)
{
    return detail::ObjectArray(vm::g_CoreClasses.moduleClass, {vm::Reflection::GetModuleObject(vm::Assembly::GetImage(AssemblyOf(self)))});
}

TarvicArray* GetTypes(System_Reflection_Assembly* self, bool)
{
    return TypesOfImage(vm::Assembly::GetImage(AssemblyOf(self)));
}

intptr_t GetManifestResourceInternal(System_Reflection_Assembly* self, System_String* name, int32_t* size,
                                     System_Reflection_Module** module)
{
    const TarvicImage* image = vm::Assembly::GetImage(AssemblyOf(self));
    if (image == nullptr)
        return 0;
    const std::string wanted = detail::ToUtf8(reinterpret_cast<TarvicString*>(name));
    void* mapping = ResourceFileOf(self, image);
    if (mapping == nullptr)
        return 0;
    // The list is read again on every call; the file is outside input.
    std::vector<ManifestResourceEntry> entries;
    ReadManifestResources(static_cast<const uint8_t*>(mapping), MappedSize(mapping), entries);
    const ManifestResourceEntry* entry = nullptr;
    for (const ManifestResourceEntry& candidate : entries)
        if (candidate.name == wanted)
        {
            entry = &candidate;
            break;
        }
    if (entry == nullptr)
        return 0;
    *module = As<System_Reflection_Module>(vm::Reflection::GetModuleObject(image));
    *size = int32_t(entry->size);

    os::FastAutoLock lock(&ResourceLock());
    if (void* data = vm::Image::GetCachedResourceData(image, wanted))
        return reinterpret_cast<intptr_t>(data);
    void* file = ResourceFileOf(self, image);
    if (file == nullptr)
        return 0;
    void* data = static_cast<uint8_t*>(file) + entry->offset;
    vm::Image::CacheResourceData(vm::ResourceDataKey{image, wanted, 0}, data);
    return reinterpret_cast<intptr_t>(data);
}
} // namespace Assembly

namespace Module
{
TarvicArray* GetTypes(System_Reflection_Module* self)
{
    return TypesOfImage(ReadField<const TarvicImage*>(self, 16));
}
} // namespace Module
} // namespace tarvic::icalls::mscorlib::System::Reflection
