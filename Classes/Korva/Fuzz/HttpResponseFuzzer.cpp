// Raw response bytes as the transport receives them (status line and header
// lines, then a body that is ignored) through the head parser to the
// delegate's response step; its header text must keep one field a line.

#include <cstdint>
#include <string>

#include "Classes/Korva/WWWConnection.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
class HttpResponseFuzzCallbacks final : public WebConnectionCallbacks
{
public:
    void OnWebConnectionResponse(void*, int64_t, uint64_t, const char* headerText) override
    {
        if (headerText != nullptr)
            text = headerText;
    }
    void OnWebConnectionError(void*, int, const char*) override {}
    void OnWebConnectionData(void*, const uint8_t*, size_t, uint32_t) override {}
    void OnWebConnectionUploadProgress(void*, int64_t, int64_t) override {}
    void OnWebConnectionFinished(void*) override {}
    std::string text;
};
} // namespace

KORVA_FUZZ_ENTRY(HttpResponseFuzzer)(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    URLResponse response;
    bool complete = false;
    // Lines as the transport hands them over: each with its line feed.
    for (size_t at = 0; at < bytes.size() && !complete;)
    {
        size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        complete = AddResponseHeadLine(response, bytes.substr(at, end - at));
        at = end;
    }
    if (!complete)
        return 0;
    HttpResponseFuzzCallbacks callbacks;
    SetWebConnectionCallbacks(&callbacks);
    KorvaWWWConnectionDelegate delegate(nullptr);
    delegate.HandleResponse(response);
    SetWebConnectionCallbacks(nullptr);
    // One status line, then one line per field, each ending in a line feed.
    size_t lines = 0;
    for (char c : callbacks.text)
        lines += c == '\n' ? 1 : 0;
    KORVA_FUZZ_CHECK(lines == response.headerFields.size() + 1, "one field a line");
    KORVA_FUZZ_CHECK(!callbacks.text.empty() && callbacks.text.back() == '\n', "the text ends in a line feed");
    KORVA_FUZZ_CHECK(callbacks.text.find('\r') == std::string::npos, "no carriage return in the text");
    return 0;
}
