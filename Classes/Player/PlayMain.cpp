// korva-player-play: korva-player running the Play program (the engine
// assembly and the test scripts) with the probe calls its scripts report
// through. Its test-only options are taken off the command line before the
// player's own parsing, which refuses them:
//   --check-stored-behaviours  after the run, loads level0's objects again as
//                              persistent objects (their callbacks run again),
//                              writes each script behaviour through the
//                              engine's transfers and compares the bytes with
//                              the stored ones, and each one's type tree with
//                              the stored tree.
//   --fake-analytics           installs the printing analytics service with
//                              analytics enabled: each accepted custom event
//                              prints one line.
//   --field-rename <Type>.<old>=<new>  (repeatable) registers that the field
//                              now called new of the type was stored as old,
//                              before the engine starts.
//   --fake NAME[,NAME...]      installs the player's test fakes (analytics,
//                              gamecenter, ...) over the service pages.
//   --fake-gui                 registers the fake GUI module before the engine
//                              starts: each frame runs a layout and a repaint
//                              event through every OnGUI, textured rectangles
//                              print one line each, and the screen is 60x40
//                              unless --screen says otherwise. It draws through
//                              cameras of its own.
//   --say-reorientations       prints at the end how many interface
//                              reorientations the keyboard delegate saw.
//   --screen WxH[@S]           the main screen's bounds in points and its scale;
//                              the headless screen's size is its size in pixels
//                              (default 1024x768).
//   --shortcut F               before frame F (from 1) the home screen's
//                              installed action is chosen, as a person
//                              chooses it (none installed: nothing): the
//                              script line "F shortcut <the game's type>".
//   --device-model TEXT        the device's hardware model (default: the
//                              machine's architecture name).
//   --system-version TEXT      the device's system version string (default
//                              "9.0"); a major version of 8 or less has no
//                              home-screen actions.
//   --device-facts cpu=TEXT,cpucount=N,ram=MB  the shell's answers for the
//                              processor text, count and memory.
//   --net-server PORT          once the engine runs, the network manager starts
//                              a server on 127.0.0.1 at the port (0: any) and
//                              prints "Network server listening on port N".
//   --net-connect HOST:PORT    once the engine runs, the network manager
//                              connects to the server as a client.
//   --net-instantiate PREFAB   a server instantiates the network manager's
//                              prefab of that name at (1, 2, 3), turned
//                              73.74 degrees about y, once the first player
//                              has connected, and prints "Network
//                              instantiated PREFAB".
//   --net-clear-buffer N       a server removes every buffered call once
//                              player N has connected and prints "Network
//                              buffer cleared".
//   --net-rpc NAME:MODE[@P]:ARGS  once connected, a client sends the remote
//                              call NAME in MODE (0-7; 3 with @P for player
//                              P) on the world's first network view, with
//                              ARGS: comma-separated int=N, float=F,
//                              string=TEXT and vector3=X/Y/Z; repeated, in
//                              order. It prints "Network sent NAME".
//   --net-move NAME            a server moves the world's object NAME (with a
//                              network view) to (0.5 f, 1, 0) after frame f;
//                              repeated for more objects.
//   --net-trace-state          prints "state sent NAME initial|update N bits
//                              reliable|unreliable at X Y Z" for each state a
//                              view sends and "state received NAME
//                              initial|update at X Y Z" for each it takes in.
// --help adds these to the player's own.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Korva/ScriptingShellServices.h"
#include "Classes/Player/HeadlessPlayer.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/PlayerFakes/PlayerFakes.h"
#include "tools/TestSupport/ServiceFakes/FakeGUIModule.h"
#include "tools/TestSupport/ServiceFakes/PrintingAnalyticsServices.h"

namespace
{
const char kLevel[] = "level0";

PlayerFakeSelection s_PlayFakes;
int32_t s_PlayScreenWidth = 0;
int32_t s_PlayScreenHeight = 0;
bool s_PlayCheckStoredBehaviours = false;
bool s_PlayFakeGUI = false;
bool s_PlaySayReorientations = false;
// The game's one home-screen action type, which --shortcut chooses.
const char kPlayShortcutType[] = "com.tolvard.Lumora.activeLevel";

const char kPlayUsage[] = "\n"
                          "Options of the test build (korva-player-play):\n"
                          "  --check-stored-behaviours  after the run, write level0's script behaviours again\n"
                          "                     and compare them and their type trees with the stored ones\n"
                          "  --fake-analytics   the printing analytics service: one line per custom event\n"
                          "  --field-rename <Type>.<old>=<new>  (repeatable) the field new of the type was\n"
                          "                     stored as old\n"
                          "  --fake NAME[,NAME...]  the test fakes: analytics, urls, scenes, log,\n"
                          "                     gamecenter, gamecenter-fail, shortcuts (each\n"
                          "                     home-screen action installed says \"shortcut: installed\n"
                          "                     '<title>'\")\n"
                          "  --fake-gui         the fake GUI module: OnGUI layout and repaint every frame,\n"
                          "                     one line per drawn texture, through cameras of its own\n"
                          "  --say-reorientations  at the end, how many interface reorientations the\n"
                          "                     keyboard delegate saw start and finish\n"
                          "  --screen WxH[@S]   the main screen in points and its scale (default 1024x768@1)\n"
                          "  --shortcut F       before frame F (from 1) choose the installed\n"
                          "                     home-screen action, as a person does (none: nothing)\n"
                          "  --device-model TEXT  the device's hardware model, such as \"iPhone8,1\" (default:\n"
                          "                     the machine's architecture name)\n"
                          "  --system-version TEXT  the device's system version (default \"9.0\"); at a\n"
                          "                     major version of 8 or less no action is installed\n"
                          "  --device-facts cpu=TEXT,cpucount=N,ram=MB  the processor text, count and\n"
                          "                     memory in MB the shell answers\n"
                          "  --net-server PORT  the network manager serves on 127.0.0.1 at the port (0: any)\n"
                          "  --net-connect HOST:PORT  the network manager connects to that server\n"
                          "  --net-instantiate PREFAB  a server instantiates the network manager's prefab\n"
                          "                     of that name once the first player has connected\n"
                          "  --net-clear-buffer N  a server removes every buffered call once player N\n"
                          "                     has connected\n"
                          "  --net-rpc NAME:MODE[@P]:ARGS  a connected client sends the remote call on the\n"
                          "                     world's first network view (ARGS: int=N, float=F,\n"
                          "                     string=TEXT, vector3=X/Y/Z, comma-separated)\n"
                          "  --net-move NAME    a server moves the object NAME along x, one step a frame\n"
                          "  --net-trace-state  one line per state a view sends or takes in\n";

FakeGUIModule& PlayGUIModule()
{
    static FakeGUIModule module;
    return module;
}

// WxH[@S]: the headless screen's size is the main screen's in pixels.
bool ParseScreenSize(const char* text, int32_t& width, int32_t& height)
{
    int32_t w = 0;
    int32_t h = 0;
    double scale = 1.0;
    if (!ParseScreenOption(text, w, h, scale))
        return false;
    ApplyScreenOption(w, h, scale);
    width = ScreenPixels(w, scale);
    height = ScreenPixels(h, scale);
    return true;
}

// The network manager's test-only start: a server or a client connection.
int s_PlayNetServerPort = -1;
std::string s_PlayNetConnect;

void StartPlayNetwork()
{
    if (s_PlayNetServerPort < 0 && s_PlayNetConnect.empty())
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        std::fprintf(stderr, "korva-player-play: no network manager is loaded\n");
        return;
    }
    if (s_PlayNetServerPort >= 0)
    {
        if (manager->StartServer(static_cast<uint16_t>(s_PlayNetServerPort), 8))
            std::printf("Network server listening on port %u\n", static_cast<unsigned>(manager->GetPort()));
    }
    else
    {
        const size_t colon = s_PlayNetConnect.rfind(':');
        const std::string host = s_PlayNetConnect.substr(0, colon);
        const int port = std::atoi(s_PlayNetConnect.c_str() + colon + 1);
        std::printf("Network connect to %s:%d: %d\n", host.c_str(), port,
                    static_cast<int>(manager->Connect(host, static_cast<uint16_t>(port), "")));
    }
    std::fflush(stdout);
}

// The server's test-only steps after each frame: one instantiation once a
// player is connected, the buffer's removal once player N has connected.
std::string s_PlayNetInstantiate;
int s_PlayNetClearBufferAfter = 0;

// The remote calls a client sends once connected, as the option gave them.
struct PlayRemoteCall
{
    std::string name;
    int32_t mode = 0;
    int32_t target = -1;
    std::string arguments;
};
std::vector<PlayRemoteCall> s_PlayNetCalls;

bool ParseFloatText(const std::string& text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0' && std::isfinite(value);
}

// The arguments as a remote call carries them; false naming the item that is
// not int=N, float=F, string=TEXT or vector3=X/Y/Z.
bool WritePlayRPCArguments(const std::string& text, RakNet::BitStream& stream, std::string& bad)
{
    BitStream packer(stream, false);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = item.find('=');
        const std::string kind = item.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
        bad = item;
        if (equals == std::string::npos)
            return false;
        if (kind == "int")
        {
            char* last = nullptr;
            const long number = std::strtol(value.c_str(), &last, 10);
            if (value.empty() || *last != '\0' || number < INT32_MIN || number > INT32_MAX)
                return false;
            int32_t written = static_cast<int32_t>(number);
            BitStreamSerializei(packer, written);
        }
        else if (kind == "float")
        {
            float written = 0.0f;
            if (!ParseFloatText(value, written))
                return false;
            BitStreamSerializef(packer, written, 0.0f);
        }
        else if (kind == "string")
            RakNet::StringCompressor::Instance()->EncodeString(value, RakNet::StringCompressor::kMaximumCharacters, stream);
        else if (kind == "vector3")
        {
            const size_t a = value.find('/');
            const size_t b = a == std::string::npos ? a : value.find('/', a + 1);
            Vector3f written;
            if (b == std::string::npos || !ParseFloatText(value.substr(0, a), written.x) ||
                !ParseFloatText(value.substr(a + 1, b - a - 1), written.y) || !ParseFloatText(value.substr(b + 1), written.z))
                return false;
            BitStreamSerializev(packer, written, 0.0f);
        }
        else
            return false;
    }
    bad.clear();
    return true;
}

// "NAME:MODE[@P]:ARGS"; false for another form.
bool ParsePlayRemoteCall(const std::string& text, PlayRemoteCall& call)
{
    const size_t first = text.find(':');
    const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (first == 0 || second == std::string::npos)
        return false;
    call.name = text.substr(0, first);
    std::string mode = text.substr(first + 1, second - first - 1);
    const size_t at = mode.find('@');
    char* end = nullptr;
    if (at != std::string::npos)
    {
        const std::string target = mode.substr(at + 1);
        const long player = std::strtol(target.c_str(), &end, 10);
        if (target.empty() || *end != '\0' || player < 0 || player > 65535)
            return false;
        call.target = static_cast<int32_t>(player);
        mode.resize(at);
    }
    const long number = std::strtol(mode.c_str(), &end, 10);
    if (mode.empty() || *end != '\0' || number < 0 || number > 7 || ((number & 3) == 3) != (call.target >= 0))
        return false;
    call.mode = static_cast<int32_t>(number);
    call.arguments = text.substr(second + 1);
    RakNet::BitStream check;
    std::string bad;
    return WritePlayRPCArguments(call.arguments, check, bad);
}

// The world's network view with the lowest ID, the prefabs' own left out.
NetworkView* FirstWorldNetworkView(NetworkManager& manager)
{
    NetworkView* first = nullptr;
    for (NetworkView* view : manager.GetAllViews())
        if (!view->IsPersistent() && (first == nullptr || view->GetViewID().identifier < first->GetViewID().identifier))
            first = view;
    return first;
}

void SendPlayRemoteCalls(NetworkManager& manager)
{
    if (s_PlayNetCalls.empty() || manager.GetPeerType() != NetworkManager::kPeerClient || manager.GetOwnPlayerIndex() < 1 ||
        manager.FindPlayerRecord(manager.GetServerAddress()) == nullptr)
        return;
    NetworkView* view = FirstWorldNetworkView(manager);
    if (view == nullptr)
    {
        std::fprintf(stderr, "korva-player-play: --net-rpc found no network view in the world\n");
        s_PlayNetCalls.clear();
        return;
    }
    for (const PlayRemoteCall& call : std::exchange(s_PlayNetCalls, {}))
    {
        RakNet::BitStream arguments;
        std::string bad;
        WritePlayRPCArguments(call.arguments, arguments, bad);
        if (manager.SendRemoteCall(call.name, *view, call.mode, call.target, arguments))
            std::printf("Network sent %s\n", call.name.c_str());
    }
}

// The objects a server moves, and the frames it has moved them.
std::vector<std::string> s_PlayNetMoves;
int s_PlayNetMoveFrames = 0;
bool s_PlayNetTraceState = false;

void MovePlayNetworkObjects(NetworkManager& manager)
{
    if (s_PlayNetMoves.empty() || manager.GetPeerType() != NetworkManager::kPeerServer)
        return;
    ++s_PlayNetMoveFrames;
    for (NetworkView* view : manager.GetAllViews())
    {
        GameObject* gameObject = view->GetGameObjectPtr();
        if (gameObject == nullptr || view->IsPersistent() ||
            std::find(s_PlayNetMoves.begin(), s_PlayNetMoves.end(), gameObject->GetName()) == s_PlayNetMoves.end())
            continue;
        Transform& transform = gameObject->GetTransform();
        transform.SetLocalPosition(Vector3f(0.5f * static_cast<float>(s_PlayNetMoveFrames), 1.0f, 0.0f));
    }
}

void TracePlayNetworkState(NetworkManager& manager)
{
    const auto where = [](const NetworkView& view)
    {
        char text[96] = "";
        if (const GameObject* gameObject = view.GetGameObjectPtr())
        {
            const Vector3f p = gameObject->GetTransform().GetLocalPosition();
            std::snprintf(text, sizeof(text), " at %g %g %g", p.x, p.y, p.z);
        }
        return std::string(text);
    };
    const auto name = [](const NetworkView& view) { return view.GetGameObjectPtr() != nullptr ? view.GetGameObjectPtr()->GetName() : ""; };
    manager.SetStateHooks(
        [where, name](const NetworkView& view, const RakNet::BitStream& packed, RakNet::PacketReliability reliability, bool initial)
        {
            std::printf("state sent %s %s %zu bits %s%s\n", name(view), initial ? "initial" : "update",
                        static_cast<size_t>(packed.GetNumberOfBitsUsed()),
                        reliability == RakNet::UNRELIABLE_SEQUENCED ? "unreliable" : "reliable", where(view).c_str());
        },
        [where, name](const NetworkView& view, bool initial)
        { std::printf("state received %s %s%s\n", name(view), initial ? "initial" : "update", where(view).c_str()); });
}

GameObject* FindNetworkPrefab(NetworkManager& manager, const std::string& name)
{
    for (const auto& entry : manager.GetAssetToPrefab())
    {
        GameObject* prefab = entry.second;
        if (prefab != nullptr && name == prefab->GetName())
            return prefab;
    }
    return nullptr;
}

void StepPlayNetwork()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager != nullptr)
    {
        SendPlayRemoteCalls(*manager);
        MovePlayNetworkObjects(*manager);
    }
    if (manager == nullptr || manager->GetPeerType() != NetworkManager::kPeerServer)
    {
        std::fflush(stdout);
        return;
    }
    int32_t highestPlayer = 0;
    for (const PlayerRecord& player : manager->GetPlayers())
        highestPlayer = std::max(highestPlayer, player.playerIndex);
    if (!s_PlayNetInstantiate.empty() && highestPlayer >= 1)
    {
        const std::string name = std::exchange(s_PlayNetInstantiate, std::string());
        GameObject* prefab = FindNetworkPrefab(*manager, name);
        if (prefab == nullptr)
            std::fprintf(stderr, "korva-player-play: the network manager has no prefab named '%s'\n", name.c_str());
        else if (manager->InstantiateAndSend(*prefab, Vector3f(1.0f, 2.0f, 3.0f), Quaternionf(0.0f, 0.6f, 0.0f, 0.8f), 0) != nullptr)
            std::printf("Network instantiated %s\n", name.c_str());
    }
    if (s_PlayNetClearBufferAfter > 0 && highestPlayer >= s_PlayNetClearBufferAfter)
    {
        s_PlayNetClearBufferAfter = 0;
        manager->RemoveCalls(-1, NetworkViewID{}, ~0u);
        std::printf("Network buffer cleared\n");
    }
    std::fflush(stdout);
}

void StartPlayRun()
{
    StartPlayNetwork();
    if (NetworkManager* manager = GetNetworkManagerPtr(); manager != nullptr && s_PlayNetTraceState)
        TracePlayNetworkState(*manager);
    if (s_PlayFakeGUI && s_PlayScreenWidth == 0)
    {
        s_PlayScreenWidth = FakeGUIModule::kScreenWidth;
        s_PlayScreenHeight = FakeGUIModule::kScreenHeight;
    }
    if (s_PlayScreenWidth > 0)
    {
        GetScreenManager().RequestResolution(s_PlayScreenWidth, s_PlayScreenHeight);
        GetScreenManager().ApplyPendingResolutionRequest();
    }
    InstallPlayerFakes(s_PlayFakes);
}

void CheckStoredBehaviours();

// "view <object> <view ID> at <x y z> turned <x y z w>" for every network
// view of the world, by their texts, in world space.
void SayNetworkViews()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    std::vector<std::string> lines;
    for (NetworkView* view : manager->GetAllViews())
    {
        // A prefab's own views are assets, not the scene's.
        GameObject* gameObject = view->GetGameObjectPtr();
        if (gameObject == nullptr || view->IsPersistent())
            continue;
        const Transform& transform = gameObject->GetTransform();
        const Vector3f p = transform.GetPosition();
        const Quaternionf q = transform.GetRotation();
        char pose[160];
        std::snprintf(pose, sizeof(pose), " at %g %g %g turned %g %g %g %g", p.x, p.y, p.z, q.x, q.y, q.z, q.w);
        lines.push_back(std::string("view ") + gameObject->GetName() + " " + NetworkViewIDToString(view->GetViewID()).c_str() + pose);
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void EndPlayRun()
{
    if (s_PlayNetServerPort >= 0 || !s_PlayNetConnect.empty())
        SayNetworkViews();
    if (s_PlaySayReorientations)
        std::printf("Keyboard reorientations: %lld started, %lld finished\n",
                    static_cast<long long>(KeyboardDelegate::GetReorientationStarts()),
                    static_cast<long long>(KeyboardDelegate::GetReorientationFinishes()));
    if (s_PlayCheckStoredBehaviours)
        CheckStoredBehaviours();
    RemovePlayerFakes();
    if (s_PlayFakeGUI)
        PlayGUIModule().Uninstall();
}

// "Script behaviours of level0 written as stored: <same> of <all>", and a line
// naming each one that differs with its first differing byte.
void CheckStoredBehaviours()
{
    PersistentManager& persistent = GetPersistentManager();
    SerializedFile* file = persistent.GetSerializedFile(kLevel);
    if (file == nullptr || file->GetCacheReader() == nullptr)
    {
        std::printf("%s is not open\n", kLevel);
        return;
    }
    // The scene's own objects left the file as the scene loaded; the file's
    // objects are loaded again as persistent ones, whose references the
    // write turns back into the file's identifiers.
    persistent.LoadFileCompletelyByPath(file->GetPathName());
    const int32_t previous = persistent.GetCurrentWritingFile();
    persistent.SetCurrentWritingFile(persistent.InsertPathName(file->GetPathName(), false));
    int same = 0;
    int all = 0;
    int sameTrees = 0;
    for (const ObjectInfo& info : file->GetObjects())
    {
        const ClassRecord* record = file->GetClassRecord(info.pathID);
        if (record == nullptr || std::strcmp(record->className, "MonoBehaviour") != 0)
            continue;
        ++all;
        std::vector<uint8_t> stored(info.byteSize);
        Object* object = Object::IDToPointer(persistent.InstanceIDFromPathAndLocalID(file->GetPathName(), info.pathID));
        std::vector<uint8_t> written;
        const bool read =
            ReadFileCache(*file->GetCacheReader(), stored.data(), uint64_t(info.byteStart) + file->GetFileOffset(), stored.size());
        if (object == nullptr || !read || !WriteObjectThroughTransfers(*object, kTransferFileIdentifiers, written))
        {
            std::printf("path ID %lld: %s\n", static_cast<long long>(info.pathID),
                        object == nullptr ? "not loaded" : (read ? "not written" : "not readable"));
            continue;
        }
        // The stored tree (korva-data's) against the engine's of the loaded behaviour.
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(object->GetClassRecord().classID);
        const TypeTree* storedTree = info.typeIndex < file->GetTypes().size() ? file->GetTypes()[info.typeIndex].typeTree : nullptr;
        if (functions != nullptr && functions->generateTypeTree != nullptr && storedTree != nullptr)
        {
            TypeTree running(MemLabel::TypeTree);
            functions->generateTypeTree(*object, running, kTransferFileIdentifiers);
            if (TypeTree::EqualNodes(storedTree->Root(), running.Root()))
                ++sameTrees;
        }
        size_t at = 0;
        while (at < stored.size() && at < written.size() && stored[at] == written[at])
            ++at;
        if (at == stored.size() && at == written.size())
            ++same;
        else
            std::printf("path ID %lld: %zu bytes stored, %zu written, first difference at byte %zu\n", static_cast<long long>(info.pathID),
                        stored.size(), written.size(), at);
    }
    persistent.SetCurrentWritingFile(previous);
    std::printf("Script behaviours of %s written as stored: %d of %d\n", kLevel, same, all);
    std::printf("Script behaviour trees of %s as stored: %d of %d\n", kLevel, sameTrees, all);
    std::fflush(stdout);
}
// The rename table keeps the names it is given: they live to the end.
std::deque<std::string>& RenameTexts()
{
    static std::deque<std::string> texts;
    return texts;
}

// "<Type>.<old>=<new>" registered; false for any other form.
bool RegisterFieldRenameOption(const char* option)
{
    const std::string text = option != nullptr ? option : "";
    const size_t equals = text.find('=');
    const size_t dot = text.rfind('.', equals);
    if (equals == std::string::npos || dot == std::string::npos || dot == 0 || equals == dot + 1 || equals + 1 == text.size() ||
        text.find('=', equals + 1) != std::string::npos)
        return false;
    std::deque<std::string>& texts = RenameTexts();
    const std::string& type = texts.emplace_back(text.substr(0, dot));
    const std::string& oldName = texts.emplace_back(text.substr(dot + 1, equals - dot - 1));
    const std::string& newName = texts.emplace_back(text.substr(equals + 1));
    RegisterFieldRename(type.c_str(), oldName.c_str(), newName.c_str());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> arguments;
    PrintingAnalyticsServices analytics;
    analytics.output = stdout;
    for (int i = 0; i < argc; ++i)
    {
        if (i > 0 && std::strcmp(argv[i], "--check-stored-behaviours") == 0)
        {
            s_PlayCheckStoredBehaviours = true;
        }
        else if (i > 0 && std::strcmp(argv[i], "--fake-analytics") == 0)
        {
            SetHeadlessPlayerAnalyticsServices(&analytics);
        }
        else if (i > 0 && std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(GetHeadlessPlayerUsage(), stdout);
            std::fputs(kPlayUsage, stdout);
            return 0;
        }
        else if (i > 0 && std::strcmp(argv[i], "--shortcut") == 0)
        {
            char* end = nullptr;
            const long long frame = i + 1 < argc ? std::strtoll(argv[i + 1], &end, 10) : 0;
            if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || frame < 1)
            {
                std::fprintf(stderr, "korva-player-play: --shortcut needs a frame number of 1 or more, found '%s'\n",
                             i + 1 < argc ? argv[i + 1] : "");
                return 2;
            }
            // The script line lives as long as the run.
            static std::deque<std::string> s_ShortcutLines;
            s_ShortcutLines.push_back(std::to_string(frame) + " shortcut " + kPlayShortcutType);
            arguments.push_back("--touch");
            arguments.push_back(s_ShortcutLines.back().c_str());
            ++i;
        }
        else if (i > 0 && std::strcmp(argv[i], "--device-model") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "korva-player-play: --device-model needs a value\n");
                return 2;
            }
            UIKitDevice::SetModelIdentifier(argv[i + 1]);
            ++i;
        }
        else if (i > 0 && std::strcmp(argv[i], "--system-version") == 0)
        {
            if (i + 1 >= argc)
            {
                std::fprintf(stderr, "korva-player-play: --system-version needs a value\n");
                return 2;
            }
            UIKitDevice::SetSystemVersion(argv[i + 1]);
            ++i;
        }
        else if (i > 0 && std::strcmp(argv[i], "--device-facts") == 0)
        {
            ShellDeviceFacts facts;
            if (i + 1 >= argc || !ParseDeviceFactsOption(argv[i + 1], facts))
            {
                std::fprintf(stderr, "korva-player-play: --device-facts needs cpu=TEXT,cpucount=N,ram=MB, found '%s'\n",
                             i + 1 < argc ? argv[i + 1] : "");
                return 2;
            }
            SetShellDeviceFacts(facts);
            ++i;
        }
        else if (i > 0 && (std::strcmp(argv[i], "--net-server") == 0 || std::strcmp(argv[i], "--net-connect") == 0))
        {
            const bool server = std::strcmp(argv[i], "--net-server") == 0;
            const char* value = i + 1 < argc ? argv[i + 1] : "";
            char* end = nullptr;
            const char* colon = std::strrchr(value, ':');
            const long port = std::strtol(server ? value : (colon != nullptr ? colon + 1 : ""), &end, 10);
            if (i + 1 >= argc || end == nullptr || *end != '\0' || port < 0 || port > 65535 ||
                (!server && (colon == nullptr || colon == value || port == 0)))
            {
                std::fprintf(stderr, "korva-player-play: %s needs %s, found '%s'\n", argv[i],
                             server ? "a port from 0 to 65535" : "HOST:PORT", value);
                return 2;
            }
            if (server)
                s_PlayNetServerPort = static_cast<int>(port);
            else
                s_PlayNetConnect = value;
            ++i;
        }
        else if (i > 0 && std::strcmp(argv[i], "--net-instantiate") == 0)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                std::fprintf(stderr, "korva-player-play: --net-instantiate needs a prefab name\n");
                return 2;
            }
            s_PlayNetInstantiate = argv[++i];
        }
        else if (i > 0 && std::strcmp(argv[i], "--net-clear-buffer") == 0)
        {
            const char* value = i + 1 < argc ? argv[i + 1] : "";
            char* end = nullptr;
            const long player = std::strtol(value, &end, 10);
            if (i + 1 >= argc || end == value || *end != '\0' || player < 1 || player > 65535)
            {
                std::fprintf(stderr, "korva-player-play: --net-clear-buffer needs a player number from 1 to 65535, found '%s'\n", value);
                return 2;
            }
            s_PlayNetClearBufferAfter = static_cast<int>(player);
            ++i;
        }
        else if (i > 0 && std::strcmp(argv[i], "--net-move") == 0)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                std::fprintf(stderr, "korva-player-play: --net-move needs an object name\n");
                return 2;
            }
            s_PlayNetMoves.emplace_back(argv[++i]);
        }
        else if (i > 0 && std::strcmp(argv[i], "--net-trace-state") == 0)
        {
            s_PlayNetTraceState = true;
        }
        else if (i > 0 && std::strcmp(argv[i], "--net-rpc") == 0)
        {
            PlayRemoteCall call;
            if (i + 1 >= argc || !ParsePlayRemoteCall(argv[i + 1], call))
            {
                std::fprintf(stderr,
                             "korva-player-play: --net-rpc needs NAME:MODE[@PLAYER]:ARGS (MODE 0-7, @PLAYER exactly for mode 3, ARGS "
                             "int=N, float=F, string=TEXT or vector3=X/Y/Z, comma-separated), found '%s'\n",
                             i + 1 < argc ? argv[i + 1] : "");
                return 2;
            }
            s_PlayNetCalls.push_back(std::move(call));
            ++i;
        }
        else if (i > 0 && std::strcmp(argv[i], "--fake-gui") == 0)
        {
            s_PlayFakeGUI = true;
        }
        else if (i > 0 && std::strcmp(argv[i], "--say-reorientations") == 0)
        {
            s_PlaySayReorientations = true;
        }
        else if (i > 0 && std::strcmp(argv[i], "--field-rename") == 0)
        {
            if (i + 1 >= argc || !RegisterFieldRenameOption(argv[i + 1]))
            {
                std::fprintf(stderr, "korva-player-play: error: --field-rename needs <Type>.<old>=<new>, found '%s'\n",
                             i + 1 < argc ? argv[i + 1] : "");
                return 2;
            }
            ++i;
        }
        else if (i > 0 && (std::strcmp(argv[i], "--fake") == 0 || std::strcmp(argv[i], "--screen") == 0))
        {
            const bool fake = std::strcmp(argv[i], "--fake") == 0;
            std::string error;
            if (i + 1 >= argc)
                error = std::string(argv[i]) + " needs a value";
            else if (fake)
                ParsePlayerFakeList(argv[i + 1], s_PlayFakes, error);
            else if (!ParseScreenSize(argv[i + 1], s_PlayScreenWidth, s_PlayScreenHeight))
                error = std::string("--screen takes WxH[@S] (1 to 16384 pixels each way, a scale up to 8), not '") + argv[i + 1] + "'";
            if (!error.empty())
            {
                std::fprintf(stderr, "korva-player-play: %s\n", error.c_str());
                return 2;
            }
            ++i;
        }
        else
        {
            arguments.push_back(argv[i]);
        }
    }
    // Before the engine starts: the preloaded assets load with it, and a skin's
    // styles are read only while a GUI module is there.
    if (s_PlayFakeGUI)
        PlayGUIModule().Install();
    SetHeadlessPlayerRunStart(&StartPlayRun);
    SetHeadlessPlayerRunEnd(&EndPlayRun);
    if (!s_PlayNetInstantiate.empty() || s_PlayNetClearBufferAfter > 0 || !s_PlayNetCalls.empty() || !s_PlayNetMoves.empty())
        SetHeadlessPlayerFrameEnd(&StepPlayNetwork);
    // The action list is installed at launch, before the engine starts.
    InstallEarlyPlayerFakes(s_PlayFakes);
    HeadlessScriptingRuntime runtime;
    runtime.start = &InitializeScriptingRuntime;
    runtime.stop = &ShutdownScriptingRuntime;
    SetHeadlessPlayerScriptingRuntime(runtime);
    return HeadlessPlayerMain(static_cast<int>(arguments.size()), arguments.data());
}
