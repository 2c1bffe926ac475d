#pragma once

#include <cstddef>
#include <cstdint>

// A connection of the shell's web transport, and a dictionary of request
// headers for one; the shell defines both.
struct WebConnection;
struct WebHeaderDictionary;

// The shell's web transport, which web requests drive, so that no module
// reaches the shell: header dictionaries and connections. The connection's
// delegate reports back on the transport's own thread, through the entry
// points of the request that made it, with the user data given at creation.
// The shell installs its own (InstallEngineModules); the default stands for a
// shell without one: nothing is made or sent, and every connection is done.
// Any thread: a request polls and waits from its own.
class WebTransportServices
{
public:
    virtual ~WebTransportServices() = default;

    // ---- Request headers ----

    // A new dictionary with room for the count of headers.
    virtual WebHeaderDictionary* CreateHeaderDictionary(size_t /*capacity*/) { return nullptr; }
    // Stores the value under the name, both UTF-8.
    virtual void AddHeaderToDictionary(WebHeaderDictionary& /*dictionary*/, const char* /*name*/, const char* /*value*/) {}

    // ---- Connections ----
    // A null connection is done, and waiting for it returns at once.

    // The connection for the URL (UTF-8) with the method and the headers (null
    // for none); nothing is sent yet.
    virtual WebConnection* CreateWebConnection(void* /*userData*/, const char* /*method*/, WebHeaderDictionary* /*headers*/,
                                               const char* /*url*/)
    {
        return nullptr;
    }
    // Queues the transfer with the body (null or length 0 for none); blocking
    // returns once the transfer has finished.
    virtual void StartWebConnection(WebConnection* /*connection*/, const uint8_t* /*body*/, size_t /*length*/, bool /*blocking*/) {}
    // True once the connection no longer holds its request: finished, failed
    // or cancelled.
    virtual bool IsWebConnectionDone(WebConnection* /*connection*/) { return true; }
    // Blocks until the transfer has finished.
    virtual void WaitForWebConnection(WebConnection* /*connection*/) {}
    // Cancels the transfer and wakes every waiter; no entry point is called
    // afterwards.
    virtual void CancelWebConnection(WebConnection* /*connection*/) {}
    // Cancels and releases the connection.
    virtual void DestroyWebConnection(WebConnection* /*connection*/) {}
};

// The installed WebTransportServices or the default; null restores the
// default. Any thread; the shell installs it before the engine starts.
WebTransportServices& GetWebTransportServices();
void SetWebTransportServices(WebTransportServices* services);
bool IsDefaultWebTransportServices();
