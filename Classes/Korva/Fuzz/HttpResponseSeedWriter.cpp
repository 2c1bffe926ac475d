// The HTTP response entry's seeds: the responses the loopback server sends
// for the transfer tests' rows (sized, chunked, redirect, challenge, errors,
// a 100 Continue before the final head).

#include <string>

#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/TestSupport/LoopbackHttpServer.h"

namespace
{
// Each block fills one LoopbackResponse and serializes it to wire bytes, so a new case needs only
// its own block.
SeedCorpus MakeHttpResponseSeeds()
{
    SeedCorpus seeds;
    // The copy takes its length from the string, so a zero byte would not end a seed early.
    auto add = [&seeds](const std::string& bytes) { seeds.emplace_back(bytes.begin(), bytes.end()); };
    LoopbackResponse ok;
    ok.body = "hello";
    add(LoopbackHttpServer::Serialize(ok));
    LoopbackResponse chunked;
    chunked.chunked = true;
    chunked.body = "chunked body";
    // The 12 body bytes are three times this write size, so the body does not fit one write.
    chunked.writeSize = 4;
    add(LoopbackHttpServer::Serialize(chunked));
    LoopbackResponse redirect;
    redirect.status = 302;
    redirect.headers = {{"Location", "/target?q=1"}};
    add(LoopbackHttpServer::Serialize(redirect));
    LoopbackResponse challenge;
    challenge.status = 401;
    // Two of the names differ only in case, which gives the parser a repeated field.
    challenge.headers = {{"WWW-Authenticate", "Basic realm=\"test\""}, {"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}};
    add(LoopbackHttpServer::Serialize(challenge));
    LoopbackResponse notModified;
    notModified.status = 304;
    notModified.withLength = false;
    // A length of 99 with no body set, as a 304 may announce what it does not send.
    notModified.headers = {{"Content-Length", "99"}};
    add(LoopbackHttpServer::Serialize(notModified));
    LoopbackResponse failing;
    failing.status = 500;
    failing.reason = "Broken";
    // The interim head ends with its own blank line, so a second status line follows in the same
    // seed.
    add("HTTP/1.1 100 Continue\r\n\r\n" + LoopbackHttpServer::Serialize(failing));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(HttpResponseSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeHttpResponseSeeds(); });
}
