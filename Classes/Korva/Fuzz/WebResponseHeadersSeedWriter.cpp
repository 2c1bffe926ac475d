// The web response headers entry's seeds: the loopback server's responses
// for the web request rows, the header rows, the REST client's status rows,
// and archive heads split across the detection's threshold.

#include <string>

#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

namespace
{
SeedCorpus MakeWebResponseHeadersSeeds()
{
    SeedCorpus seeds;
    auto add = [&seeds](const std::string& bytes) { seeds.emplace_back(bytes.begin(), bytes.end()); };
    LoopbackResponse ok;
    ok.body = "hello";
    ok.headers = {{"Content-Type", "text/plain"}, {"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}};
    add(LoopbackHttpServer::Serialize(ok));
    LoopbackResponse redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "/final"}};
    add(LoopbackHttpServer::Serialize(redirect));
    LoopbackResponse missing;
    missing.status = 404;
    missing.body = "the error page";
    add(LoopbackHttpServer::Serialize(missing));
    LoopbackResponse liar;
    liar.withLength = false;
    liar.headers = {{"Content-Length", "4294967296"}};
    add(LoopbackHttpServer::Serialize(liar));
    add("Status: HTTP/1.1 200 OK\nContent-Type: text/plain\nSet-Cookie: a=1\nset-cookie: b=2\n");
    add("X: old\r\nX:    \r\nno colon here\nLink: a:b\nb: 1\nA: 2\n");
    // The REST client's rows: the platform's status line among the fields,
    // an interim answer, a lower-case ETag.
    add("Content-Type: application/json\r\nStatus: HTTP/1.1 404 Not Found\r\netag: \"v2\"\r\n");
    // Found by the fuzzer: a value whose line ends in two carriage returns
    // keeps the first (only the line's own is dropped).
    add("X: old\r\r\nX:   \x1c\r\n");
    add("HTTP/1.1 100 Continue\r\nHTTP/1.1 201 Created\r\nA: b\r\nHTTP/1.1 500 X\r\n");
    add(std::string("KorvaFS\0", 8) + std::string(40, '\x01'));
    add(std::string("KorvaArchive\0", 13) + "rest of a legacy archive");
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(WebResponseHeadersSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeWebResponseHeadersSeeds(); });
}
