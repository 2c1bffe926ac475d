// Hand-written bodies of the binary formatter. The save file's form only: one
// object of a [Serializable] class below System.Object whose serialised fields
// are fixed-size primitives, as the records
//   0  header: root id, header id -1, version 1.0
//   12 library: id, the assembly's full name
//   5  class with members and types: object id, class name, member names,
//      kinds (0, primitive), primitive codes, library id; then the values
//   11 end
// all little-endian. The reader takes exactly this form back (with any ids
// that agree), never allocates beyond its limits and creates no other type;
// whatever else it meets raises SerializationException naming the offset.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "CoreSupport.h"
#include "StreamSupport.h"
#include "tarvic-program.h"

namespace
{
constexpr uint8_t kRecordHeader = 0;
constexpr uint8_t kRecordClassWithMembersAndTypes = 5;
constexpr uint8_t kRecordEnd = 11;
constexpr uint8_t kRecordLibrary = 12;
constexpr uint8_t kKindPrimitive = 0;
// Limits names both when writing and when reading, and is also the size of the reader's scratch
// array.
constexpr size_t kMaxNameBytes = 1024;
constexpr int32_t kMaxMembers = 64;
constexpr uint16_t kFieldStatic = 0x10;
constexpr uint16_t kFieldLiteral = 0x40;
constexpr uint16_t kFieldNotSerialized = 0x80;
constexpr uint32_t kTypeSerializable = 0x2000;
constexpr uint8_t kPrimitiveChar = 3;

// A serialised field: its name, primitive code and place in the object.
struct SavedField
{
    std::string name;
    uint8_t code;
    // Counted from the object pointer itself, as PutValue and Deserialize add it without
    // adjustment.
    int32_t offset;
    int32_t size;
};

// The primitive code of a fixed-size field type and its size in the object;
// code 0 for any other type.
uint8_t PrimitiveCode(TarvicTypeEnum type, int32_t* size)
{
    // Each case stores the size and then returns the code through the comma operator. The size is
    // the one in memory: a Char takes 2 bytes there but 1 to 3 in the stream.
    switch (type)
    {
    case TarvicTypeEnum::Boolean:
        return *size = 1, 1;
    case TarvicTypeEnum::U1:
        return *size = 1, 2;
    case TarvicTypeEnum::Char:
        return *size = 2, kPrimitiveChar;
    case TarvicTypeEnum::R8:
        return *size = 8, 6;
    case TarvicTypeEnum::I2:
        return *size = 2, 7;
    case TarvicTypeEnum::I4:
        return *size = 4, 8;
    case TarvicTypeEnum::I8:
        return *size = 8, 9;
    case TarvicTypeEnum::I1:
        return *size = 1, 10;
    case TarvicTypeEnum::R4:
        return *size = 4, 11;
    case TarvicTypeEnum::U2:
        return *size = 2, 14;
    case TarvicTypeEnum::U4:
        return *size = 4, 15;
    case TarvicTypeEnum::U8:
        return *size = 8, 16;
    default:
        return *size = 0, 0;
    }
}

// Does not return, and callers rely on that: the code after a failed check assumes that the check
// held.
[[noreturn]] void RaiseSerialization(const std::string& message)
{
    corelib::Raise("SerializationException", message.c_str(), "System.Runtime.Serialization");
}

std::string ClassFullName(const TarvicClass* klass)
{
    // A nested class takes its namespace from the outermost one: Inner within Outer in namespace
    // Game gives Game.Outer+Inner.
    if (klass->declaringType != nullptr)
        return ClassFullName(klass->declaringType) + "+" + klass->name;
    const std::string space = klass->namespaze != nullptr ? klass->namespaze : "";
    return space.empty() ? std::string(klass->name) : space + "." + klass->name;
}

std::string AssemblyFullName(const TarvicImage* image)
{
    const tarvic::vm::TarvicAssemblyDefinition* assembly =
        image != nullptr ? tarvic::vm::MetadataCache::AssemblyFromIndex(image->assemblyIndex) : nullptr;
    return assembly != nullptr ? tarvic::vm::AssemblyName::AssemblyNameToString(assembly->aname) : std::string();
}

// The serialised fields of a class of the supported form, in declaration
// order; an empty reason when it is of that form.
std::vector<SavedField> SavedFieldsOf(TarvicClass* klass, std::string* reason)
{
    std::vector<SavedField> fields;
    // *reason must be empty on entry, since it is written only on refusal. Serialize and
    // Deserialize both come through here, so they apply the same test to a class and its fields.
    tarvic::vm::Class::Init(klass);
    if (klass->rank != 0 || tarvic::vm::Class::IsValuetype(klass) || klass == tarvic::vm::g_CoreClasses.stringClass ||
        tarvic::vm::Class::IsGeneric(klass) || tarvic::vm::Class::IsInflated(klass) || tarvic::vm::Class::IsInterface(klass) ||
        tarvic::vm::Class::IsAbstract(klass))
    {
        *reason = "it is not a plain class";
        return fields;
    }
    if ((tarvic::vm::Class::GetFlags(klass) & kTypeSerializable) == 0)
    {
        *reason = "it is not marked as serializable";
        return fields;
    }
    // With System.Object as the direct base, the class's own fields are its whole state, so no
    // inherited field can be lost unnoticed.
    if (klass->parent != tarvic::vm::g_CoreClasses.objectClass)
    {
        *reason = "its base class is not System.Object";
        return fields;
    }
    // The iterator starts at null and GetFields advances it. Static, literal and non-serialised
    // fields are passed over before the type check, so they may be of any type.
    void* iterator = nullptr;
    while (TarvicFieldInfo* field = tarvic::vm::Class::GetFields(klass, &iterator))
    {
        const uint16_t attributes = uint16_t(field->type->attrs);
        if ((attributes & (kFieldStatic | kFieldLiteral | kFieldNotSerialized)) != 0)
            continue;
        int32_t size = 0;
        const uint8_t code = field->type->byref ? 0 : PrimitiveCode(field->type->type, &size);
        if (code == 0)
        {
            *reason = std::string("its field '") + field->name + "' is not of a fixed-size primitive type";
            return {};
        }
        fields.push_back({field->name, code, field->offset, size});
    }
    if (fields.size() > size_t(kMaxMembers))
        *reason = "it has more than 64 serialised fields";
    return fields;
}

void PutInt32(std::string& out, int32_t value)
{
    // The unsigned copy keeps the sign out of the shifts, and the low byte goes first whatever the
    // host's order: -1 becomes four 0xFF bytes.
    const uint32_t bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out += char((bits >> shift) & 0xFF);
}

// Writes the length in groups of 7 bits, lowest first, with the high bit set on all but the last:
// 300 = 44 + 2 * 128 gives 0xAC 0x02. The do loop makes the length of an empty name one zero byte.
void PutName(std::string& out, const std::string& name)
{
    uint32_t length = uint32_t(name.size());
    do
    {
        const uint8_t low = uint8_t(length & 0x7F);
        length >>= 7;
        out += char(length != 0 ? low | 0x80 : low);
    } while (length != 0);
    out += name;
}

// The value of a primitive field as the format stores it.
bool PutValue(std::string& out, const SavedField& field, const uint8_t* object)
{
    // The result is false, with nothing appended, only for a surrogate Char: the field holds a
    // single code unit, and half a pair has no UTF-8 form.
    const uint8_t* at = object + field.offset;
    if (field.code == kPrimitiveChar)
    {
        uint16_t c;
        std::memcpy(&c, at, sizeof(c));
        if (c >= 0xD800 && c <= 0xDFFF)
            return false;
        out += corelib::Utf8Of(std::u16string_view(reinterpret_cast<const char16_t*>(&c), 1));
        return true;
    }
    if (field.code == 1)
    {
        out += char(*at != 0 ? 1 : 0);
        return true;
    }
    // Copied as it lies in memory, so the little-endian form depends on a little-endian host;
    // Deserialize copies the bytes back the same way.
    out.append(reinterpret_cast<const char*>(at), size_t(field.size));
    return true;
}

// Reads the stream through its Read, counting the offset.
class RecordReader
{
public:
    RecordReader(System_Object* stream, TarvicArray* scratch, const TarvicMethodInfo* read)
        : m_Stream(stream), m_Scratch(scratch), m_Read(read)
    {
    }

    int64_t Offset() const { return m_Offset; }

    [[noreturn]] void Fail(int64_t at, const std::string& what) const
    {
        RaiseSerialization("Invalid binary stream at offset " + std::to_string(at) + ": " + what + ".");
    }

    void Bytes(uint8_t* out, size_t count)
    {
        const int32_t capacity = corelib::LengthOf(m_Scratch);
        // Stream.Read may return fewer bytes than asked for, so the loop goes on until count is
        // met. Each round passes through the managed scratch array and is copied out before the
        // next Read, which fills the array from index 0 again.
        while (count > 0)
        {
            const int32_t want = int32_t(std::min<size_t>(count, size_t(capacity)));
            const int32_t got = corelib::CallVirtual<int32_t>(m_Stream, m_Read, m_Scratch, int32_t(0), want);
            // Zero is the end of a stream. The upper test stops a Read that reports more than it
            // was asked for, since the copy below would then run past `out`.
            if (got <= 0 || got > want)
                Fail(m_Offset, "the stream ends");
            std::memcpy(out, corelib::BytesOf(m_Scratch), size_t(got));
            out += got;
            count -= size_t(got);
            m_Offset += got;
        }
    }

    uint8_t Byte()
    {
        uint8_t value = 0;
        Bytes(&value, 1);
        return value;
    }

    int32_t Int32()
    {
        uint8_t bytes[4];
        Bytes(bytes, 4);
        // Widened to uint32_t before the shifts, as a byte promoted to int could be shifted into
        // the sign bit.
        return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    }

    // A length-prefixed UTF-8 name: at most five 7-bit length bytes, at most
    // kMaxNameBytes bytes, valid UTF-8.
    std::string Name()
    {
        const int64_t start = m_Offset;
        uint32_t length = 0;
        for (int i = 0;; ++i)
        {
            if (i == 5)
                Fail(start, "a length of more than 5 bytes");
            const uint8_t part = Byte();
            // The fifth byte supplies bits 28 to 34, of which only 28 to 30 fit a non-negative
            // int32. The mask 0x78 refuses bits 31 to 34; a set continuation bit is caught by the
            // i == 5 test of the next round.
            if (i == 4 && (part & 0x78) != 0)
                Fail(start, "a length beyond 2^31 - 1");
            // The reverse of PutName: 0xAC 0x02 gives 44 + (2 << 7) = 300.
            length |= uint32_t(part & 0x7F) << (7 * i);
            if ((part & 0x80) == 0)
                break;
        }
        // Checked before the string is made, so a large length in the stream cannot cause a large
        // allocation.
        if (length > kMaxNameBytes)
            Fail(start, "a name of " + std::to_string(length) + " bytes, more than 1024");
        std::string name(length, '\0');
        Bytes(reinterpret_cast<uint8_t*>(name.data()), length);
        if (!ValidUtf8(name))
            Fail(start, "a name that is not UTF-8");
        return name;
    }

    // A UTF-8 character of the basic plane that is no surrogate.
    char16_t Char()
    {
        const int64_t start = m_Offset;
        const uint8_t first = Byte();
        uint32_t value = first;
        int more = 0;
        // The first byte tells how many follow: none below 0x80, one for 0xC2 to 0xDF, two for
        // 0xE0 to 0xEF. Of the rest, 0x80 to 0xC1 cannot begin a character in valid UTF-8, and a
        // four-byte form would not fit one code unit.
        if (first >= 0xC2 && first <= 0xDF)
            value = first & 0x1F, more = 1;
        else if (first >= 0xE0 && first <= 0xEF)
            value = first & 0x0F, more = 2;
        else if (first >= 0x80)
            Fail(start, "a character that is not UTF-8 of the basic plane");
        for (int i = 0; i < more; ++i)
        {
            const uint8_t next = Byte();
            if ((next & 0xC0) != 0x80)
                Fail(start, "a character that is not UTF-8 of the basic plane");
            // Each continuation byte adds 6 bits: 0xE2 0x82 0xAC goes through 2 and 130 to 8364,
            // which is U+20AC.
            value = value << 6 | (next & 0x3F);
        }
        // A three-byte form below 0x800 is overlong. Two-byte forms need no such test, as a first
        // byte of 0xC2 already starts at 0x80.
        if ((more == 2 && value < 0x800) || (value >= 0xD800 && value <= 0xDFFF))
            Fail(start, "a character that is not UTF-8 of the basic plane");
        return char16_t(value);
    }

private:
    static bool ValidUtf8(const std::string& text)
    {
        for (size_t i = 0; i < text.size();)
        {
            const uint8_t c = uint8_t(text[i]);
            size_t more = 0;
            uint32_t value = c;
            if (c < 0x80)
                more = 0;
            else if (c >= 0xC2 && c <= 0xDF)
                more = 1, value = c & 0x1F;
            else if (c >= 0xE0 && c <= 0xEF)
                more = 2, value = c & 0x0F;
            else if (c >= 0xF0 && c <= 0xF4)
                more = 3, value = c & 0x07;
            else
                return false;
            // i + more is the index of the sequence's last byte, so a name cut off within a
            // character fails before the loop would read past the text.
            if (i + more >= text.size())
                return false;
            for (size_t k = 1; k <= more; ++k)
            {
                const uint8_t next = uint8_t(text[i + k]);
                if ((next & 0xC0) != 0x80)
                    return false;
                value = value << 6 | (next & 0x3F);
            }
            // Refuses overlong forms, surrogates and values above U+10FFFF, which the ranges of
            // the first byte alone let through: 0xF4 0x90 0x80 0x80 would be 0x110000.
            if ((more == 2 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
                (more == 3 && (value < 0x10000 || value > 0x10FFFF)))
                return false;
            i += more + 1;
        }
        return true;
    }

    System_Object* m_Stream;
    TarvicArray* m_Scratch;
    const TarvicMethodInfo* m_Read;
    int64_t m_Offset = 0;
};

// Serves the failure messages. The empty entries 0 and 4 and codes past the table read as
// "unknown".
const char* PrimitiveName(uint8_t code)
{
    static const char* const kNames[] = {"",       "Boolean", "Byte",   "Char",  "",       "Decimal",  "Double",
                                         "Int16",  "Int32",   "Int64",  "SByte", "Single", "TimeSpan", "DateTime",
                                         "UInt16", "UInt32",  "UInt64", "Null",  "String"};
    return code < sizeof(kNames) / sizeof(kNames[0]) && kNames[code][0] != '\0' ? kNames[code] : "unknown";
}

// The class the stream names: a top-level class of the assembly whose simple
// name the library record gives.
TarvicClass* FindClass(const std::string& library, const std::string& className)
{
    // Only the part before the first comma is compared, so the version, culture and key of the
    // assembly may differ from those in the stream. Without a comma the whole name counts.
    const std::string simple = library.substr(0, library.find(','));
    // These characters occur in nested, generic, array and assembly-qualified names, which are
    // refused before any lookup.
    if (className.find_first_of("+`[,") != std::string::npos)
        return nullptr;
    // Split at the last dot: Game.Data.Save gives namespace Game.Data and class Save.
    const size_t dot = className.rfind('.');
    const std::string space = dot == std::string::npos ? std::string() : className.substr(0, dot);
    const std::string name = dot == std::string::npos ? className : className.substr(dot + 1);
    for (const tarvic::vm::TarvicAssemblyDefinition* assembly : tarvic::vm::Assembly::GetAllAssemblies())
    {
        const std::string full = tarvic::vm::AssemblyName::AssemblyNameToString(assembly->aname);
        if (full.substr(0, full.find(',')) != simple)
            continue;
        // The first assembly with the right simple name decides, and the search does not go on to
        // another one.
        return tarvic::vm::Class::FromName(tarvic::vm::Assembly::GetImage(assembly), space.c_str(), name.c_str());
    }
    return nullptr;
}
} // namespace

TV_BODY(System_Exception_ctor_SerializationInfo_StreamingContext)
{
    TV_METHOD_INIT(System_Exception_ctor_SerializationInfo_StreamingContext);
    (void)method;
    (void)context;
    // `info` is only tested for null; neither its contents nor the context are used here.
    if (info == nullptr)
        corelib::RaiseArgumentNull("info");
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(System_Runtime_Serialization_StreamingContext_ctor)
{
    (void)method;
    self->additionalContext = nullptr;
    self->state = state;
}

TV_BODY(System_Runtime_Serialization_StreamingContext_get_State)
{
    (void)method;
    return self->state;
}

TV_BODY(System_Runtime_Serialization_SerializationInfo_ctor)
{
    TV_METHOD_INIT(System_Runtime_Serialization_SerializationInfo_ctor);
    (void)method;
    // Tested before the object is touched, so a refused call assigns nothing.
    if (type == nullptr)
        corelib::RaiseArgumentNull("type");
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->objectType = type;
}

TV_BODY(System_Runtime_Serialization_SerializationInfo_get_ObjectType)
{
    (void)method;
    return self->objectType;
}

// Member types always written, context "all", as the default formatter.
TV_BODY(System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor)
{
    TV_METHOD_INIT(System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->context.additionalContext = nullptr;
    self->context.state = 255;
}

TV_BODY(System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_get_Context)
{
    (void)method;
    return self->context;
}

// The whole stream is composed first and written in one call, so a refused
// graph writes nothing.
TV_BODY(System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Serialize)
{
    TV_METHOD_INIT(System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Serialize);
    (void)method;
    (void)self;
    if (serializationStream == nullptr)
        corelib::RaiseArgumentNull("serializationStream");
    if (graph == nullptr)
        RaiseSerialization("Only an object of a serializable class of primitive fields can be serialized, not null.");
    TarvicClass* klass = reinterpret_cast<TarvicObject*>(graph)->klass;
    const std::string className = ClassFullName(klass);
    // Holds the first obstacle found; later checks test reason.empty() so as not to overwrite it.
    // The record is composed even after a refusal, but no further values are added and the buffer
    // is dropped when the exception is raised.
    std::string reason;
    const std::vector<SavedField> fields = SavedFieldsOf(klass, &reason);
    const std::string library = AssemblyFullName(klass->image);
    if (reason.empty() && (className.size() > kMaxNameBytes || library.size() > kMaxNameBytes))
        reason = "its name or its assembly's is longer than 1024 bytes";
    for (const SavedField& field : fields)
        if (reason.empty() && field.name.size() > kMaxNameBytes)
            reason = "a field name is longer than 1024 bytes";

    std::string out;
    out += char(kRecordHeader);
    // The ids are fixed: 1 is the object and also the root, 2 the library. Deserialize insists
    // that the object repeats the root id and that the class description ends with the library's
    // id.
    PutInt32(out, 1);
    PutInt32(out, -1);
    PutInt32(out, 1);
    PutInt32(out, 0);
    out += char(kRecordLibrary);
    PutInt32(out, 2);
    PutName(out, library);
    out += char(kRecordClassWithMembersAndTypes);
    PutInt32(out, 1);
    PutName(out, className);
    PutInt32(out, int32_t(fields.size()));
    // Names, kinds, codes and values are separate runs in the same field order, so a reader pairs
    // them by position alone.
    for (const SavedField& field : fields)
        PutName(out, field.name);
    out.append(fields.size(), char(kKindPrimitive));
    for (const SavedField& field : fields)
        out += char(field.code);
    PutInt32(out, 2);
    const uint8_t* object = reinterpret_cast<const uint8_t*>(graph);
    for (const SavedField& field : fields)
        if (reason.empty() && !PutValue(out, field, object))
            reason = "its field '" + field.name + "' holds a lone surrogate";
    out += char(kRecordEnd);
    // Raised before the managed array is made and before Write. Past this line the limits hold, so
    // the size fits an int32: at most 66 names of 1024 bytes and less than a kilobyte besides.
    if (!reason.empty())
        RaiseSerialization("Type '" + className + "' cannot be serialized: " + reason + ".");

    TarvicArray* bytes = corelib::NewBytes(int32_t(out.size()));
    std::memcpy(corelib::BytesOf(bytes), out.data(), out.size());
    corelib::CallVirtual<void>(serializationStream, TV_METHOD(System.IO.Stream::Write(System.Byte[], System.Int32, System.Int32)), bytes,
                               int32_t(0), int32_t(out.size()));
}

TV_BODY(System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Deserialize)
{
    TV_METHOD_INIT(System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Deserialize);
    (void)method;
    (void)self;
    if (serializationStream == nullptr)
        corelib::RaiseArgumentNull("serializationStream");
    RecordReader in(reinterpret_cast<System_Object*>(serializationStream), corelib::NewBytes(int32_t(kMaxNameBytes)),
                    TV_METHOD(System.IO.Stream::Read(System.Byte[], System.Int32, System.Int32)));

    auto expectRecord = [&](uint8_t expected)
    {
        // Taken before the byte is read, so the message names the record's own offset. The other
        // offsets kept below, such as versionAt and libraryAt, work the same way.
        const int64_t at = in.Offset();
        const uint8_t record = in.Byte();
        if (record != expected)
            in.Fail(at, "record " + std::to_string(record) + " where record " + std::to_string(expected) + " belongs");
    };

    expectRecord(kRecordHeader);
    const int32_t rootId = in.Int32();
    in.Int32(); // the header id: headers are not read
    const int64_t versionAt = in.Offset();
    const int32_t major = in.Int32();
    const int32_t minor = in.Int32();
    if (major != 1 || minor != 0)
        in.Fail(versionAt, "version " + std::to_string(major) + "." + std::to_string(minor) + ", not 1.0");

    expectRecord(kRecordLibrary);
    const int64_t libraryAt = in.Offset();
    const int32_t libraryId = in.Int32();
    if (libraryId <= 0)
        in.Fail(libraryAt, "library id " + std::to_string(libraryId));
    const std::string library = in.Name();

    expectRecord(kRecordClassWithMembersAndTypes);
    const int64_t objectAt = in.Offset();
    const int32_t objectId = in.Int32();
    // There is one object, so its id has to be the root's. The ids need not be the ones that
    // Serialize writes, only positive and consistent.
    if (objectId != rootId || objectId <= 0)
        in.Fail(objectAt, "object id " + std::to_string(objectId) + " where the root is " + std::to_string(rootId));
    const int64_t classAt = in.Offset();
    const std::string className = in.Name();
    const int64_t countAt = in.Offset();
    const int32_t count = in.Int32();
    // Bounds the loops and vectors that follow before the stream's number sizes any of them.
    if (count < 0 || count > kMaxMembers)
        in.Fail(countAt, "a member count of " + std::to_string(count));
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(in.Name());
    for (int32_t i = 0; i < count; ++i)
    {
        const int64_t at = in.Offset();
        const uint8_t kind = in.Byte();
        if (kind != kKindPrimitive)
            in.Fail(at, "member '" + names[size_t(i)] + "' of kind " + std::to_string(kind) + ", not primitive");
    }
    // Codes can be judged only against the class's fields, which are not known yet, so each is
    // kept with its offset for a precise message later.
    std::vector<uint8_t> codes;
    std::vector<int64_t> codeOffsets;
    for (int32_t i = 0; i < count; ++i)
    {
        codeOffsets.push_back(in.Offset());
        codes.push_back(in.Byte());
    }
    const int64_t referenceAt = in.Offset();
    const int32_t referencedLibrary = in.Int32();
    if (referencedLibrary != libraryId)
        in.Fail(referenceAt, "library id " + std::to_string(referencedLibrary) + " where the library is " + std::to_string(libraryId));

    // Looked up only after the whole description has been read and found consistent. Failures from
    // here on point back to classAt or to a kept code offset, not to the current position.
    TarvicClass* klass = FindClass(library, className);
    if (klass == nullptr)
        in.Fail(classAt, "class '" + className + "' is not found in '" + library + "'");
    std::string reason;
    const std::vector<SavedField> fields = SavedFieldsOf(klass, &reason);
    if (!reason.empty())
        in.Fail(classAt, "class '" + className + "' cannot be deserialized: " + reason);
    // Pointers into `fields`, which is not changed afterwards, in the order of the stream. That
    // order may differ from the class's, since members are matched by name.
    std::vector<const SavedField*> targets(size_t(count), nullptr);
    for (int32_t i = 0; i < count; ++i)
    {
        const SavedField* match = nullptr;
        for (const SavedField& field : fields)
            if (field.name == names[size_t(i)])
                match = &field;
        if (match == nullptr)
            in.Fail(classAt, "class '" + className + "' has no member '" + names[size_t(i)] + "'");
        // A field used twice would receive two values and would make the comparison of counts
        // below meaningless.
        for (int32_t k = 0; k < i; ++k)
            if (targets[size_t(k)] == match)
                in.Fail(classAt, "member '" + names[size_t(i)] + "' appears twice");
        if (match->code != codes[size_t(i)])
            in.Fail(codeOffsets[size_t(i)], "member '" + names[size_t(i)] + "' is " + PrimitiveName(codes[size_t(i)]) + " where class '" +
                                                className + "' has " + PrimitiveName(match->code));
        targets[size_t(i)] = match;
    }
    // Each name has been matched to a different field, so equal counts mean that all fields are
    // covered. With 3 fields and 2 names, the loop finds the one left out.
    if (fields.size() != size_t(count))
        for (const SavedField& field : fields)
        {
            bool present = false;
            for (const SavedField* target : targets)
                present = present || target == &field;
            if (!present)
                in.Fail(classAt, "member '" + field.name + "' of class '" + className + "' is missing");
        }

    // Values into a plain buffer first: the object is made only once the
    // whole record has been read.
    std::vector<uint8_t> values;
    for (const SavedField* field : targets)
    {
        // Eight bytes hold the largest size that PrimitiveCode gives; only the field's own size is
        // kept.
        uint8_t value[8] = {};
        if (field->code == kPrimitiveChar)
        {
            const char16_t c = in.Char();
            std::memcpy(value, &c, sizeof(c));
        }
        else
        {
            in.Bytes(value, size_t(field->size));
            // Any other nonzero byte becomes 1, so the object gets a normalised Boolean.
            if (field->code == 1)
                value[0] = value[0] != 0 ? 1 : 0;
        }
        values.insert(values.end(), value, value + field->size);
    }
    // Each Read asks for no more than the bytes still needed, so nothing behind the end record is
    // consumed.
    expectRecord(kRecordEnd);

    // No constructor of the class is called here: the state comes from the copies below, and
    // fields that are not serialised are not assigned.
    TarvicObject* made = tarvic::vm::Object::New(klass);
    uint8_t* object = reinterpret_cast<uint8_t*>(made);
    size_t at = 0;
    // Same order and sizes as when `values` was filled, which keeps `at` in step: an Int32
    // followed by a Char lie at 0 and 4.
    for (const SavedField* field : targets)
    {
        std::memcpy(object + field->offset, values.data() + at, size_t(field->size));
        at += size_t(field->size);
    }
    return reinterpret_cast<System_Object*>(made);
}
