#pragma once

// What the fuzz entries of the core library's formatter, regular expressions
// and addresses share: the Play program's class model started once, inputs as
// managed strings, and calls whose managed exceptions are answers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzSupport.h"

struct System_String;

namespace extrasfuzz
{
inline void StartOnce()
{
    static const bool s_Started = []
    {
        SilenceEngineConsole();
        tarvic::vm::testing::StartClassModel(std::string(PLAY_DATA_DIR) + "/Managed");
        return true;
    }();
    (void)s_Started;
}

inline TarvicObject* NewCore(const char* namespaze, const char* name)
{
    TarvicClass* klass = tarvic::vm::Class::FromName(tarvic::vm::Image::GetCorlib(), namespaze, name);
    KORVA_FUZZ_CHECK(klass != nullptr, "the core library has the class");
    tarvic::vm::Class::Init(klass);
    return tarvic::vm::Object::New(klass);
}

// UTF-8 bytes as a managed string (invalid UTF-8 gives the empty string).
inline System_String* Text(const uint8_t* data, size_t size)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::NewLen(reinterpret_cast<const char*>(data), uint32_t(size)));
}

// The call's managed exception is swallowed; anything else goes on.
template <typename Call> void Answer(Call&& call)
{
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper&)
    {
    }
}
} // namespace extrasfuzz
