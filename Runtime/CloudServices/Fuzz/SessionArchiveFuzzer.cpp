// The bytes as a session folder: split by length prefixes into "e", "s" and
// "g" in a temporary directory, loaded, written as both request bodies,
// saved and loaded again, which must give the same events and flags.

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/CloudServices/SessionEventQueue.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
std::string s_ArchiveFolder;
constexpr const char* kFuzzFolderName = "170000000000007.0000abcd";

// A part: a 2-byte little-endian length and that many bytes (fewer at the end).
std::string TakePart(const uint8_t*& data, size_t& size)
{
    if (size < 2)
    {
        size = 0;
        return {};
    }
    size_t length = data[0] | (static_cast<size_t>(data[1]) << 8);
    data += 2;
    size -= 2;
    length = std::min(length, size);
    std::string part(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    return part;
}
} // namespace

KORVA_FUZZ_INITIALIZE(SessionArchiveFuzzer)(int*, char***)
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    // In memory: on a loaded disk one input's folder removal blocked past the
    // hang limit, though the input takes 2 ms.
    s_ArchiveFolder = MakeFuzzFolder("session-fuzz");
    return 0;
}

KORVA_FUZZ_CLEANUP(SessionArchiveFuzzer)()
{
    DeleteFileOrDirectory(s_ArchiveFolder.c_str());
}

KORVA_FUZZ_ENTRY(SessionArchiveFuzzer)(const uint8_t* data, size_t size)
{
    using namespace KorvaEngine::CloudWebService;
    const EngineString folder = AppendPathName(s_ArchiveFolder.c_str(), kFuzzFolderName);
    DeleteFileOrDirectory(folder.c_str());
    CreateDirectory(folder.c_str());
    const char* names[3] = {"e", "s", "g"};
    for (const char* name : names)
    {
        const std::string part = TakePart(data, size);
        if (!part.empty())
            WriteBytesToFile(part.data(), part.size(), AppendPathName(folder, name).c_str());
    }

    char buffer[2048];
    SessionContainer first;
    first.archiveFolder = s_ArchiveFolder.c_str();
    if (!first.Load(kFuzzFolderName, buffer, sizeof(buffer)))
        return 0;
    EngineString body;
    const size_t lineEvents = first.WriteLineBody(first.events.size() + 1, "common", body);
    const size_t jsonEvents = first.WriteJsonBody(first.events.size() + 1, "header", "events", body);
    KORVA_FUZZ_CHECK(lineEvents == jsonEvents, "both bodies hold the same events");
    KORVA_FUZZ_CHECK(lineEvents <= first.events.size(), "no body holds more events than the session");
    first.dirty = true;
    KORVA_FUZZ_CHECK(first.Save() || first.events.empty(), "a loaded session with events saves");

    SessionContainer second;
    second.archiveFolder = s_ArchiveFolder.c_str();
    second.Load(kFuzzFolderName, buffer, sizeof(buffer));
    KORVA_FUZZ_CHECK(second.events.size() == first.events.size(), "the saved folder loads the same number of events");
    for (size_t i = 0; i < first.events.size() && i < second.events.size(); ++i)
    {
        KORVA_FUZZ_CHECK(second.events[i]->flags == first.events[i]->flags, "an event keeps its flags");
        KORVA_FUZZ_CHECK(second.events[i]->text == first.events[i]->text, "an event keeps its text");
    }
    KORVA_FUZZ_CHECK(second.sessionHeader == first.sessionHeader, "the header is kept");
    KORVA_FUZZ_CHECK(second.sessionId == first.sessionId, "the id comes from the folder name");
    return 0;
}
