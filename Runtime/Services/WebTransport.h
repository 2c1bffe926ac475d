#pragma once

#include <cstdint>
#include <map>
#include <string>

// The web request and its streamed bundle; the web request module defines both.
class WWW;
class WebBundleStream;

// Request header fields from name to value, ordered byte-wise by name.
using WWWRestHeaderMap = std::map<std::string, std::string>;

// The shell's platform web request, which `WWW::Create` makes so that no
// module reaches the shell, and the bundle stream a download feeds. The shell
// installs its own (InstallEngineModules); the default stands for a shell
// without one: no request and no stream is made. Any thread: the cloud worker
// starts requests, and a download makes its stream on the transfer's thread.
class WebTransportServices
{
public:
    virtual ~WebTransportServices() = default;

    // A started request with one reference, or null.
    virtual WWW* CreateWebRequest(const char* /*url*/, const uint8_t* /*body*/, int32_t /*bodyLength*/, const WWWRestHeaderMap& /*headers*/,
                                  bool /*cached*/, uint64_t /*hashLow*/, uint64_t /*hashHigh*/, uint32_t /*crc*/)
    {
        return nullptr;
    }
    // The stream that builds the bundle of an archive download while it
    // arrives, with one reference for the caller, or null.
    virtual WebBundleStream* CreateWebBundleStream(const char* /*url*/, uint64_t /*hashLow*/, uint64_t /*hashHigh*/, uint32_t /*crc*/,
                                                   bool /*cached*/)
    {
        return nullptr;
    }
    // The URL as an error text may show it: without its user information,
    // so that no password reaches a log. The default has no requests to name.
    virtual std::string URLWithoutUserInfo(const char* url) { return url != nullptr ? url : ""; }
};

// The installed WebTransportServices or the default; null restores the
// default. Any thread; the shell installs it before the engine starts.
WebTransportServices& GetWebTransportServices();
void SetWebTransportServices(WebTransportServices* services);
bool IsDefaultWebTransportServices();
