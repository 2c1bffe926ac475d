// The session archive entry's seeds: folders our Save writes, read back into
// the entry's length-prefixed form, and the event-line rows.

#include <string>
#include <unistd.h>

#include "Runtime/CloudServices/SessionEventQueue.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Writes the length low byte first, the form TakePart reads back: a part of 3017 bytes starts with
// 201 and 11, since 11 * 256 + 201 = 3017. Two bytes hold lengths up to 65535, so parts must stay
// within that.
void AppendPart(SeedInput& input, const std::string& part)
{
    input.push_back(static_cast<uint8_t>(part.size() & 0xFF));
    input.push_back(static_cast<uint8_t>(part.size() >> 8));
    AppendText(input, part);
}

// The order must be the one in which the fuzz entry takes its parts. An empty part still writes
// two zero bytes, or the next part would be read in its place.
SeedInput Input(const std::string& e, const std::string& s, const std::string& g)
{
    SeedInput input;
    AppendPart(input, e);
    AppendPart(input, s);
    AppendPart(input, g);
    return input;
}

SeedCorpus MakeSessionArchiveSeeds()
{
    using namespace KorvaEngine::CloudWebService;
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    char pattern[] = "/tmp/korva-session-seeds-XXXXXX";
    // mkdtemp fills in the X characters in place, so the pattern must be a writable array and
    // outlive the returned pointer.
    const char* made = mkdtemp(pattern);
    SeedCorpus seeds;
    if (made == nullptr)
        return seeds;
    struct Folder
    {
        const char* header;
        const char* override;
        std::vector<std::pair<const char*, uint32_t>> events;
    } folders[] = {
        {R"({"appid":"a","platform":"Linux"})", "", {{R"({"type":"test.e.v1","msg":{"ts":1}})", 0}, {R"({"n":2})", 2}}},
        {"", "2", {{R"({"n":1})", 1}}},
        {R"({"h":1})", "3|https://own.invalid/e", {{"(x)odd", 0}, {"(5)bare", 0}, {"", 0}}},
    };
    for (const Folder& folder : folders)
    {
        SessionContainer container;
        container.archiveFolder = made;
        container.sessionHeader = folder.header;
        container.dispatchOverride = folder.override;
        for (const auto& [text, flags] : folder.events)
        {
            QueuedEvent* event = QueuedEvent::Create(text, flags);
            container.AddEvent(*event);
            event->Release();
        }
        // A folder that does not save gives no seed; the others still do.
        if (!container.Save())
            continue;
        EngineString e, s, g;
        ReadStringFromFile(&e, AppendPathName(container.FolderPath(), "e").c_str());
        ReadStringFromFile(&s, AppendPathName(container.FolderPath(), "s").c_str());
        ReadStringFromFile(&g, AppendPathName(container.FolderPath(), "g").c_str());
        seeds.push_back(Input(e.c_str(), s.c_str(), g.c_str()));
    }
    DeleteFileOrDirectory(made);
    // Hand-written event lines: a number in brackets, a non-number, no text after the number, a
    // negative number, one beyond 32 bits, and a last line without its break.
    seeds.push_back(Input("(3){\"a\":1}\n(x)abc\n(5)\n(-1)x\n(99999999999)x\nlast without a break", "{}", ""));
    // The first line is longer than the fuzz entry's 2048-byte read buffer; empty lines and the
    // largest 32-bit number follow.
    seeds.push_back(Input(std::string(3000, 'a') + "\n\n\n(4294967295)y\n", "", "2"));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(SessionArchiveSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSessionArchiveSeeds(); });
}
