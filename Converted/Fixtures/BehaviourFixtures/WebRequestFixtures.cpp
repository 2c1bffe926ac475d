// Bodies of the web request fixtures.

#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
System_String* WebRequestFixtureText(const std::string& text)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}
} // namespace

TV_BODY(Fixtures_WebRequests_Receiver_ReceiveData)
{
    TV_METHOD_INIT(Fixtures_WebRequests_Receiver_ReceiveData);
    (void)method;
    // The count goes up before anything else, so the first chunk is number 1 when m_Chunks starts
    // at 0.
    self->m_Chunks = self->m_Chunks + 1;
    std::string line = "data " + std::to_string(length) + ": ";
    // The bytes are appended only if the array exists and length lies between 1 and the array's
    // own length, which keeps the read inside it. Testing length > 0 first matters, since a
    // negative length would turn huge in the cast. Otherwise the entry stops after the colon, as
    // in "data 0: ".
    if (data != nullptr && length > 0 && static_cast<uint32_t>(length) <= tarvic::vm::Array::GetLength(data))
        line.append(reinterpret_cast<const char*>(tarvic::vm::Array::GetFirstElementAddress(data)), static_cast<size_t>(length));
    Fixtures_Journal_Add(WebRequestFixtureText(line), TV_METHOD(Fixtures.Journal::Add(System.String)));
    // With refuseAt at 2, chunk 1 returns true and chunk 2 returns false, though chunk 2 is
    // already in the journal.
    return self->m_Chunks != self->refuseAt;
}

TV_BODY(Fixtures_WebRequests_Receiver_ReceiveContentLength)
{
    TV_METHOD_INIT(Fixtures_WebRequests_Receiver_ReceiveContentLength);
    (void)method;
    (void)self;
    Fixtures_Journal_Add(WebRequestFixtureText("length " + std::to_string(length)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}
