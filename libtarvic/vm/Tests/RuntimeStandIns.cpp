// What the runtime tests share besides the start of the class model.

#include "libtarvic/vm/Tests/RuntimeStandIns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/ObjectHeader.h"

namespace tarvic::vm::testing
{
// Turns managed strings and exceptions into std::string, finds classes of the Mini program and
// makes delegates that run native code. ToUtf8 narrows each UTF-16 unit to one char, which leaves
// ASCII text unchanged, and reads a null string as empty, so ExceptionMessage needs no check of
// its own.
std::string ToUtf8(const TarvicString* string)
{
    std::string text;
    for (int32_t i = 0; string != nullptr && i < string->length; ++i)
        text += char(string->chars[i]);
    return text;
}

std::string ExceptionMessage(const TarvicObject* exception)
{
    const TarvicString* message = nullptr;
    std::memcpy(&message, reinterpret_cast<const uint8_t*>(exception) + kExceptionMessageOffset, sizeof(message));
    return ToUtf8(message);
}
TarvicClass* MiniClass(const char* name)
{
    const TarvicAssemblyDefinition* assembly = Assembly::Load("Mini");
    // A missing assembly and a missing class end in the same abort, so callers may use the result
    // without a check.
    TarvicClass* klass = assembly != nullptr ? Image::ClassFromName(Assembly::GetImage(assembly), "Mini", name) : nullptr;
    if (klass == nullptr)
    {
        std::fprintf(stderr, "the Mini program has no class Mini.%s\n", name);
        std::abort();
    }
    return klass;
}
TarvicObject* NativeBoundDelegate(TarvicClass* delegateClass, void* body)
{
    // The fields every delegate begins with.
    struct DelegateFields
    {
        TarvicObject obj;
        void* methodPointer;
        void* invokeImpl;
        TarvicObject* target;
        const TarvicMethodInfo* method;
    };
    // One record serves every delegate made here. It is static because the delegates keep its
    // address.
    static TarvicMethodInfo s_Bound = []
    {
        TarvicMethodInfo method{};
        method.name = "NativeBody";
        method.flags = 0x10; // static
        return method;
    }();
    auto* fields = reinterpret_cast<DelegateFields*>(Object::New(delegateClass));
    fields->methodPointer = body;
    // invokeImpl and target are left as Object::New made them; a static body needs no target.
    fields->method = &s_Bound;
    return &fields->obj;
}

TarvicObject* NativeDelegate(int32_t (*body)(int32_t, const TarvicMethodInfo*))
{
    return NativeBoundDelegate(MiniClass("Transform"), reinterpret_cast<void*>(body));
}
} // namespace tarvic::vm::testing
