// The bytes as a response's header text: parsed, printed and parsed again,
// the two maps equal; then as body chunks through the request's download
// buffer, with the archive detection that follows every chunk; and through
// the cloud REST client's header reading, with and without an error text.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "Classes/Korva/iPhoneWWW.h"
#include "Runtime/CloudServices/RestClient.h"
#include "Runtime/WebRequest/WebHeaders.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(WebResponseHeadersFuzzer)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    WWWHeaderMap first;
    ParseResponseHeaderText(first, text.c_str());
    const EngineString printed = FormatHeaderText(first);
    WWWHeaderMap second;
    ParseResponseHeaderText(second, printed.c_str());
    KORVA_FUZZ_CHECK(first == second, "printed headers parse to the same map");

    for (const char* error : {static_cast<const char*>(nullptr), "404 x", "x"})
    {
        WWWRestHeaderMap headers;
        uint32_t status = 0;
        KorvaEngine::CloudWebService::ParseResponseHeaders(text.c_str(), headers, status, error);
        KORVA_FUZZ_CHECK(error == nullptr || error[0] != '4' || status == 404, "an error text's digits set the status");
        for (const auto& [name, value] : headers)
        {
            KORVA_FUZZ_CHECK(name.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos, "names are upper-cased");
            KORVA_FUZZ_CHECK(value.find('\n') == std::string::npos, "a value stays within its line");
        }
    }

    // A request whose transfer ended at once (no URL), so that only these
    // chunks reach its buffer.
    auto* request = new iPhoneWWW("", nullptr, 0, {}, false, 0, 0, 0);
    request->BlockUntilDone();
    iPhoneWWWDownloadBuffer& buffer = request->GetDownloadBuffer();
    buffer.ReceiveContentLength(size);
    for (size_t at = 0; at < size;)
    {
        const size_t chunk = std::min<size_t>(size - at, 1 + data[at] % 31);
        KORVA_FUZZ_CHECK(buffer.ReceiveData(data + at, static_cast<uint32_t>(chunk)) == chunk, "every chunk taken");
        at += chunk;
    }
    buffer.CompleteContent();
    KORVA_FUZZ_CHECK(request->GetSize() == size, "the body holds every byte");
    KORVA_FUZZ_CHECK(size == 0 || std::memcmp(request->GetData(), data, size) == 0, "the body holds the bytes in order");
    KORVA_FUZZ_CHECK(request->GetProgress() == 1.0f, "a complete body's progress");
    request->Release();
    return 0;
}
