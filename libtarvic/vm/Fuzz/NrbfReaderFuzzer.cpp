// The fuzz entry of the binary formatter's reader over the Play program: the
// bytes are a stream handed to BinaryFormatter.Deserialize. A managed
// exception is an answer; a native fault, a hang or a leak is not, and neither
// is an object of a class the stream may not name.

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/vm/Fuzz/ClassLibraryExtrasFuzz.h"
#include "tarvic-program.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_INITIALIZE(NrbfReaderFuzzer)(int*, char***)
{
    extrasfuzz::StartOnce();
    return 0;
}

KORVA_FUZZ_ENTRY(NrbfReaderFuzzer)(const uint8_t* data, size_t size)
{
    extrasfuzz::StartOnce();
    if (size > 8192)
        return 0;
    TarvicArray* bytes = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.byteClass, int32_t(size));
    if (size > 0)
        std::memcpy(tarvic::vm::Array::GetFirstElementAddress(bytes), data, size);
    auto* stream = reinterpret_cast<System_IO_MemoryStream*>(extrasfuzz::NewCore("System.IO", "MemoryStream"));
    System_IO_MemoryStream_ctor_ByteArray(stream, bytes, nullptr);
    auto* formatter = reinterpret_cast<System_Runtime_Serialization_Formatters_Binary_BinaryFormatter*>(
        extrasfuzz::NewCore("System.Runtime.Serialization.Formatters.Binary", "BinaryFormatter"));
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(formatter, nullptr);
    extrasfuzz::Answer(
        [&]
        {
            System_Object* made = System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Deserialize(
                formatter, reinterpret_cast<System_IO_Stream*>(stream), nullptr);
            KORVA_FUZZ_CHECK(made != nullptr, "a stream that loads gives an object");
            TarvicClass* klass = reinterpret_cast<TarvicObject*>(made)->klass;
            KORVA_FUZZ_CHECK((tarvic::vm::Class::GetFlags(klass) & 0x2000) != 0 && klass->parent == tarvic::vm::g_CoreClasses.objectClass,
                             "only a serializable class below System.Object is made");
        });
    return 0;
}
