// Body of the class-library extras walk, written as converted code calls its
// callees; each step prints one line through Probe.Say.

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "tarvic-program.h"

namespace
{
template <typename T> T* NewExtrasObject(TarvicClass* klass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(klass));
}

System_String* ExtrasClassName(TarvicObject* object, const TarvicMethodInfo* getName)
{
    auto* type = reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(object->klass)));
    return System_Type_get_Name(type, getName);
}
} // namespace

TV_BODY(Test_LibraryExtras_Run)
{
    TV_METHOD_INIT(Test_LibraryExtras_Run);
    (void)method;
    const TarvicMethodInfo* say = TV_METHOD(Test.Probe::Say(System.String));
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const TarvicMethodInfo* intText = TV_METHOD(System.Int32::ToString());
    const TarvicMethodInfo* exists = TV_METHOD(System.IO.File::Exists(System.String));
    const TarvicMethodInfo* getName = TV_METHOD(System.Type::get_Name());
    const TarvicMethodInfo* close = TV_METHOD(System.IO.Stream::Close());
    const TarvicMethodInfo* openStream =
        TV_METHOD(System.IO.FileStream::.ctor(System.String, System.IO.FileMode, System.IO.FileAccess, System.IO.FileShare, System.Int32));
    const TarvicMethodInfo* deserialize =
        TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::Deserialize(System.IO.Stream));

    // string path = Application.persistentDataPath + "/record.dat";
    System_String* path = System_String_Concat_String_String(
        KorvaEngine_Application_get_persistentDataPath(TV_METHOD(KorvaEngine.Application::get_persistentDataPath())), TV_STR("/record.dat"),
        concat);

    // Probe.Say("exists " + (File.Exists(path) ? 1 : 0));
    Test_Probe_Say(
        System_String_Concat_String_String(TV_STR("exists "), System_IO_File_Exists(path, exists) ? TV_STR("1") : TV_STR("0"), concat),
        say);

    // var formatter = new BinaryFormatter();
    // using (var stream = File.Create(path, 8192))
    //     formatter.Serialize(stream, new Record { a = 3, b = 7 });
    using Formatter = System_Runtime_Serialization_Formatters_Binary_BinaryFormatter;
    auto* formatter = NewExtrasObject<Formatter>(TV_CLASS(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter));
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(
        formatter, TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::.ctor()));
    {
        System_IO_FileStream* stream =
            System_IO_File_Create_String_Int32(path, 8192, TV_METHOD(System.IO.File::Create(System.String, System.Int32)));
        auto* record = NewExtrasObject<Test_Record>(TV_CLASS(Test.Record));
        System_Object_ctor(reinterpret_cast<System_Object*>(record), TV_METHOD(System.Object::.ctor()));
        record->a = 3;
        record->b = 7;
        System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Serialize(
            formatter, reinterpret_cast<System_IO_Stream*>(stream), reinterpret_cast<System_Object*>(record),
            TV_METHOD(System.Runtime.Serialization.Formatters.Binary.BinaryFormatter::Serialize(System.IO.Stream, System.Object)));
        System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(stream), close);
    }
    Test_Probe_Say(
        System_String_Concat_String_String(TV_STR("saved "), System_IO_File_Exists(path, exists) ? TV_STR("1") : TV_STR("0"), concat), say);

    // var stream = new FileStream(path, FileMode.Open, FileAccess.ReadWrite, FileShare.None, 8192);
    // var loaded = (Record)formatter.Deserialize(stream);
    // Probe.Say("load " + loaded.a + " " + loaded.b);
    // ... and the file's bytes, for the damaged copy below.
    TarvicArray* bytes = nullptr;
    {
        auto* stream = NewExtrasObject<System_IO_FileStream>(TV_CLASS(System.IO.FileStream));
        System_IO_FileStream_ctor(stream, path, 3, 3, 0, 8192, openStream);
        System_Object* loaded = System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Deserialize(
            formatter, reinterpret_cast<System_IO_Stream*>(stream), deserialize);
        if (tarvic::vm::Object::IsInst(reinterpret_cast<TarvicObject*>(loaded), TV_CLASS(Test.Record)) == nullptr)
            tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidCastException("Specified cast is not valid."));
        auto* record = reinterpret_cast<Test_Record*>(loaded);
        int32_t a = record->a;
        int32_t b = record->b;
        System_String* line = System_String_Concat_String_String(TV_STR("load "), System_Int32_ToString_0(&a, intText), concat);
        line = System_String_Concat_String_String(line, TV_STR(" "), concat);
        line = System_String_Concat_String_String(line, System_Int32_ToString_0(&b, intText), concat);
        Test_Probe_Say(line, say);

        const int64_t length = System_IO_FileStream_get_Length(stream, TV_METHOD(System.IO.FileStream::get_Length()));
        bytes = tarvic::vm::Array::New(TV_CLASS(System.Byte), int32_t(length));
        System_IO_FileStream_set_Position(stream, 0, TV_METHOD(System.IO.FileStream::set_Position(System.Int64)));
        System_IO_FileStream_Read(stream, bytes, 0, int32_t(length),
                                  TV_METHOD(System.IO.FileStream::Read(System.Byte[], System.Int32, System.Int32)));
        System_IO_Stream_Close(reinterpret_cast<System_IO_Stream*>(stream), close);
    }

    // Probe.Say("digits " + int.Parse(Regex.Replace("Level12", "[^0-9]", "")));
    {
        System_String* digits = System_Text_RegularExpressions_Regex_Replace_String_String_String(
            TV_STR("Level12"), TV_STR("[^0-9]"), TV_STR(""),
            TV_METHOD(System.Text.RegularExpressions.Regex::Replace(System.String, System.String, System.String)));
        int32_t level = System_Int32_Parse(digits, TV_METHOD(System.Int32::Parse(System.String)));
        Test_Probe_Say(System_String_Concat_String_String(TV_STR("digits "), System_Int32_ToString_0(&level, intText), concat), say);
    }

    // var local = new Uri("http://example.org/base/page");
    // Probe.Say("url " + new Uri(local, new Uri("/files/a.txt", UriKind.Relative)).AbsoluteUri + " " + new Uri(local, "../x").AbsoluteUri);
    {
        const TarvicMethodInfo* absolute = TV_METHOD(System.Uri::get_AbsoluteUri());
        auto* local = NewExtrasObject<System_Uri>(TV_CLASS(System.Uri));
        System_Uri_ctor_String(local, TV_STR("http://example.org/base/page"), TV_METHOD(System.Uri::.ctor(System.String)));
        auto* target = NewExtrasObject<System_Uri>(TV_CLASS(System.Uri));
        System_Uri_ctor_String_UriKind(target, TV_STR("/files/a.txt"), 2, TV_METHOD(System.Uri::.ctor(System.String, System.UriKind)));
        auto* first = NewExtrasObject<System_Uri>(TV_CLASS(System.Uri));
        System_Uri_ctor_Uri_Uri(first, local, target, TV_METHOD(System.Uri::.ctor(System.Uri, System.Uri)));
        auto* second = NewExtrasObject<System_Uri>(TV_CLASS(System.Uri));
        System_Uri_ctor_Uri_String(second, local, TV_STR("../x"), TV_METHOD(System.Uri::.ctor(System.Uri, System.String)));
        System_String* line = System_String_Concat_String_String(TV_STR("url "), System_Uri_get_AbsoluteUri(first, absolute), concat);
        line = System_String_Concat_String_String(line, TV_STR(" "), concat);
        line = System_String_Concat_String_String(line, System_Uri_get_AbsoluteUri(second, absolute), concat);
        Test_Probe_Say(line, say);
    }

    // bytes[17 + 6 + bytes[22]] = 2; // record 5 becomes record 2
    // try { formatter.Deserialize(new MemoryStream(bytes)); }
    // catch (Exception e) { Probe.Say("refused " + e.GetType().Name); }
    {
        uint8_t* data = tarvic::vm::Array::GetFirstElementAddress(bytes);
        // The header's 17 bytes, then the library record: type, id, a
        // one-byte name length and the name.
        const size_t classRecord = 17 + 6 + data[22];
        data[classRecord] = 2;
        auto* copy = NewExtrasObject<System_IO_MemoryStream>(TV_CLASS(System.IO.MemoryStream));
        System_IO_MemoryStream_ctor_ByteArray(copy, bytes, TV_METHOD(System.IO.MemoryStream::.ctor(System.Byte[])));
        System_String* refused = TV_STR("nothing");
        try
        {
            System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Deserialize(formatter, reinterpret_cast<System_IO_Stream*>(copy),
                                                                                       deserialize);
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            refused = ExtrasClassName(thrown.exception, getName);
        }
        Test_Probe_Say(System_String_Concat_String_String(TV_STR("refused "), refused, concat), say);
    }

    // try { new FileStream(path + ".missing", FileMode.Open, FileAccess.ReadWrite, FileShare.None, 8192); }
    // catch (Exception e) { Probe.Say("missing " + e.GetType().Name); }
    {
        System_String* missing = TV_STR("nothing");
        try
        {
            auto* stream = NewExtrasObject<System_IO_FileStream>(TV_CLASS(System.IO.FileStream));
            System_IO_FileStream_ctor(stream, System_String_Concat_String_String(path, TV_STR(".missing"), concat), 3, 3, 0, 8192,
                                      openStream);
        }
        catch (const TarvicExceptionWrapper& thrown)
        {
            missing = ExtrasClassName(thrown.exception, getName);
        }
        Test_Probe_Say(System_String_Concat_String_String(TV_STR("missing "), missing, concat), say);
    }
}
