/*
 * Carries requests from scripts to GameKit and brings the answers back as calls on managed
 * methods. Answers travel two ways: those carrying objects, structs or arrays are invoked at once
 * on the completion's thread, while plain numbers, text and final "trigger" calls mostly wait in a
 * queue that DeliverGameCenterCallback empties one entry at a time. A managed callback is held by
 * a GC handle from the request until its answer is delivered or cleared. The lazily made state,
 * the achievement cache and the two view wrappers are shared, and ResetGameCenterState drops them
 * together.
 */
#include "Classes/Korva/GameCenter.h"

#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "Platform/GameKit/GameKit.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "libtarvic/include/vm/MethodRecords.h"

namespace
{
// ---- State ---------------------------------------------------------------------------

std::unique_ptr<GameCenterState> s_State;
// Guards the single attempt to load the framework; only a reset allows another attempt.
bool s_ClassesResolved = false;
std::set<std::string> s_ResolvedClasses;

// Fills the set of class names that later decides which features run. If the framework does not
// load, the set stays empty and GameKit counts as unavailable.
void ResolveGameKitClasses()
{
    if (s_ClassesResolved)
        return;
    // Done even when the bundle does not load: the classes then stay unresolved.
    s_ClassesResolved = true;
    if (!GameKit::LoadFramework(GameKit::kFrameworkPath))
        return;
    for (const char* name : {"GKLeaderboardViewController", "GKScore", "GKAchievement", "GKAchievementDescription", "GKLeaderboard",
                             "GKPlayer", "GKAchievementViewController", "GKGameCenterViewController", "GKLocalPlayer"})
    {
        if (GameKit::ClassResolves(name))
            s_ResolvedClasses.insert(name);
    }
}

// NSLog's line: the shell's developer messages go to the system log.
void GameCenterLog(const std::string& text)
{
    SystemLogWrite(text.c_str());
}

// NSDate's description.
std::string DateDescription(double secondsSince1970)
{
    // The fraction of a second is cut off. For example, 0.9 prints as "1970-01-01 00:00:00 +0000",
    // which is 25 characters and fits the buffer with its end mark.
    const std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

// The text passes as a C string, so a zero byte inside it would end the managed string there.
ScriptingStringPtr NewString(const std::string& text)
{
    return scripting_string_new_wrapper(text.c_str());
}

// ---- The queue -------------------------------------------------------------------------

struct CallbackEntry
{
    // The form decides which arguments are built at delivery. Their number matters as well,
    // because the managed method is looked up by name and argument count.
    enum class Form : uint8_t
    {
        IntInt,
        IntString,
        Int,
        HandleInt,
        Handle,
    };
    // Only the pointer is kept, so the name must outlive the entry. The calls in this file pass
    // string literals.
    const char* method;
    Form form;
    // Owned by the entry while it is queued; 0 means that there is no callback object to pass or
    // free.
    ScriptingGCHandle handle;
    // In the handle-and-int form this holds the int that follows the object; second is used by the
    // two-int form alone.
    int32_t first;
    int32_t second;
    // The text of the (int, string) form; none is null. Kept as text so that
    // no managed string waits in engine memory the collector does not scan.
    std::optional<std::string> text;
};

// Made by a static initializer, destroyed at exit.
Mutex s_QueueMutex;
// First in, first out, and used under s_QueueMutex. Order matters to callers that queue a "clear"
// before its "trigger".
std::deque<CallbackEntry> s_Queue;

// Sees each managed call before the method lookup, so it is told even when no managed method
// exists to receive it.
GameCenterCallbackObserver s_Observer = nullptr;
void* s_ObserverData = nullptr;

// The lock lets a completion on another thread add an entry while the main thread delivers.
void Queue(CallbackEntry entry)
{
    Mutex::AutoLock lock(s_QueueMutex);
    s_Queue.push_back(std::move(entry));
}

ScriptingGCHandle NewHandle(ScriptingObjectPtr object)
{
    return scripting_gchandle_new(object);
}

// ---- Images ----------------------------------------------------------------------------

// A PNG's size from its header; 0 x 0 for bytes that are no PNG.
void ImageSize(const GameCenterImage& image, int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The two sizes sit at bytes 16 to 19 and 20 to 23, so at least 24 bytes are needed before
    // they can be read.
    if (!image || image->size() < 24 || image->compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0)
        return;
    // The header stores numbers with the highest byte first, so they are put together byte by
    // byte. The bytes 0, 0, 1, 0 give 256.
    auto big32 = [&](size_t at)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(image->data() + at);
        return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
    };
    const uint32_t w = big32(16);
    const uint32_t h = big32(20);
    // A zero or a side above 16384 leaves both results at 0, so a damaged header cannot ask for a
    // huge texture.
    if (w > 0 && h > 0 && w <= 16384 && h <= 16384)
    {
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(h);
    }
}

// A new registered Texture2D, initialised as asked; null when none is made.
Object* NewUserTexture(int32_t width, int32_t height, bool& initialised)
{
    TextureServices& textures = GetTextureServices();
    Object* texture = textures.ConstructTexture2D(MemLabel::BaseObject, kCreateObjectDefault);
    // Cleared before the early return, so the caller can read the flag even when no texture was
    // made.
    initialised = false;
    if (texture == nullptr)
        return nullptr;
    Object::AllocateAndAssignInstanceID(texture);
    texture->ResetToDefaults();
    // A failed initialisation still returns the texture, so callers must look at the flag before
    // loading pixels into it.
    initialised = textures.TextureInitTexture(*texture, width, height, 5, false, 1, -1, 0);
    texture->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return texture;
}

// ---- Players ---------------------------------------------------------------------------

// Counts one request's photo completions; the last runs the request's block.
struct PhotoCounter
{
    // Photo completions may come on different threads, so the count is changed and compared under
    // this lock.
    std::mutex mutex;
    int32_t done = 0;
    // Must be set before the first load starts, because a completion that runs at once already
    // compares with it.
    int32_t total = 0;
    std::function<void()> completion;
};

using IsFriend = std::function<bool(const GameKit::Player&)>;
} // namespace

// ---- State ---------------------------------------------------------------------------

GameCenterState& GetGameCenterState()
{
    // Made on first use. That is why entry points call this even when they ignore the result: it
    // also resolves the classes.
    if (!s_State)
    {
        s_State = std::make_unique<GameCenterState>();
        ResolveGameKitClasses();
        // The local player class stands for the whole kit; if it does not resolve, the entry
        // points that test this flag hold back.
        s_State->gameKitAvailable = GameCenterClassResolved("GKLocalPlayer");
        // Kept so that a completion on a foreign thread can attach itself to the right domain
        // before it calls managed code.
        s_State->domain = scripting_domain_get();
    }
    return *s_State;
}

// Resolves the classes by itself, so it also works before the state exists. A null name gives
// false.
bool GameCenterClassResolved(const char* name)
{
    ResolveGameKitClasses();
    return name != nullptr && s_ResolvedClasses.count(name) != 0;
}

// Puts everything back to the state before first use, so the next call loads the framework and
// resolves the classes again. Queued callbacks are dropped without being delivered.
void ResetGameCenterState()
{
    // The state holds only the number of the handle, so dropping the state alone would keep the
    // image reachable for good.
    if (s_State && s_State->localUserImage != 0)
        scripting_gchandle_free(s_State->localUserImage);
    s_State.reset();
    s_ClassesResolved = false;
    s_ResolvedClasses.clear();
    ClearGameCenterCallbacks();
    ResetGameCenterAchievements();
}

// Our own state and handles go first, then the kit that served them.
void ShutdownGameCenter()
{
    ResetGameCenterState();
    GameKit::CloseLocalKit();
}

// ---- The bridge ----------------------------------------------------------------------

void SetGameCenterCallbackObserver(GameCenterCallbackObserver observer, void* userData)
{
    s_Observer = observer;
    s_ObserverData = userData;
}

// The last step of each call on the platform class: tell the observer, find the method, invoke it
// on this thread. A managed exception lands in a local variable and goes no further, so callers
// learn nothing about failure.
void InvokeGameCenterCallback(const char* method, ScriptingInvocation& invocation)
{
    if (s_Observer != nullptr)
        s_Observer(method, invocation, s_ObserverData);
    // Tested after the observer ran, so calls can be observed even without the managed class.
    const ScriptingClassPtr platform = GetCommonScriptingClasses().gameCenterPlatform;
    if (platform == nullptr)
        return;
    // Looked up at each call: the methods are few and the calls rare.
    invocation.method = scripting_class_get_method_from_name(platform, method, invocation.GetCount());
    // A method may be found and still have no code to run; both cases end quietly.
    if (!invocation.method || invocation.method.method->methodPointer == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    if (Thread::CurrentThreadIsMainThread())
    {
        invocation.Invoke(&exception);
        return;
    }
    // A thread the runtime does not know must be attached before it runs managed code. The domain
    // is asked for directly when no state exists, so a late completion does not create one.
    ScopedThreadAttach attach(s_State ? s_State->domain : scripting_domain_get());
    if (attach.IsAttached())
        invocation.Invoke(&exception);
}

// Wraps plain arguments into an invocation, which adds the method to call, and hands it to the
// overload above.
void InvokeGameCenterCallback(const char* method, ScriptingArguments& arguments)
{
    ScriptingInvocation invocation{ScriptingMethodPtr()};
    static_cast<ScriptingArguments&>(invocation) = arguments;
    // The copy's pointers must point into its own slots.
    for (int32_t i = 0; i < invocation.count; ++i)
    {
        // An argument stored by value points into the source's slot of the same index, and the
        // plain copy still points there. Only those pointers are moved; a pointer to anything
        // else, such as a struct of the caller, stays as it is.
        if (arguments.arguments[i] == &arguments.values[i])
            invocation.arguments[i] = &invocation.values[i];
    }
    InvokeGameCenterCallback(method, invocation);
}

void QueueGameCenterCallback(const char* method, int32_t first, int32_t second)
{
    Queue(CallbackEntry{method, CallbackEntry::Form::IntInt, 0, first, second, std::nullopt});
}

void QueueGameCenterCallback(const char* method, int32_t first, const char* text)
{
    // Null and empty text stay different: null becomes an empty optional and reaches the script as
    // a null string.
    Queue(CallbackEntry{method, CallbackEntry::Form::IntString, 0, first, 0,
                        text != nullptr ? std::optional<std::string>(text) : std::nullopt});
}

void QueueGameCenterCallback(const char* method, int32_t first)
{
    Queue(CallbackEntry{method, CallbackEntry::Form::Int, 0, first, 0, std::nullopt});
}

// The queue takes over the handle and frees it after delivery or when it is cleared, so the caller
// must not free it or queue it twice.
void QueueGameCenterCallback(const char* method, GameCenterHandle callback, int32_t value)
{
    Queue(CallbackEntry{method, CallbackEntry::Form::HandleInt, callback.handle, value, 0, std::nullopt});
}

void QueueGameCenterCallback(const char* method, GameCenterHandle callback)
{
    Queue(CallbackEntry{method, CallbackEntry::Form::Handle, callback.handle, 0, 0, std::nullopt});
}

// Delivers at most one entry a call. With three entries waiting, three calls are needed, and an
// entry queued by the first of them comes fourth.
void DeliverGameCenterCallback()
{
    // Completions of earlier frames run first, so their entries join the queue.
    GameKit::AdvanceFrame();
    Mutex::AutoLock lock(s_QueueMutex);
    if (s_Queue.empty())
        return;
    // A copy: the managed call may queue more (the mutex is recursive).
    const CallbackEntry entry = s_Queue.front();
    // Made without a method, which is filled in by InvokeGameCenterCallback once the arguments are
    // counted.
    ScriptingInvocation call{ScriptingMethodPtr()};
    switch (entry.form)
    {
    case CallbackEntry::Form::IntInt:
        call.AddInt(entry.first);
        call.AddInt(entry.second);
        break;
    case CallbackEntry::Form::IntString:
        call.AddInt(entry.first);
        // Both branches add an argument. Leaving out the null text would give a count of one, and
        // the lookup would miss the two-argument method.
        if (entry.text)
            call.AddString(entry.text->c_str());
        else
            call.AddStringObject(nullptr);
        break;
    case CallbackEntry::Form::Int:
        call.AddInt(entry.first);
        break;
    case CallbackEntry::Form::HandleInt:
        // The object is fetched only now, since the collector may have moved or scanned it while
        // the handle alone kept it reachable.
        call.AddObject(scripting_gchandle_get_target(entry.handle));
        call.AddInt(entry.first);
        break;
    case CallbackEntry::Form::Handle:
        call.AddObject(scripting_gchandle_get_target(entry.handle));
        break;
    }
    InvokeGameCenterCallback(entry.method, call);
    // Freed only after the call, so that the callback object stays reachable while it runs.
    if (entry.handle != 0)
        scripting_gchandle_free(entry.handle);
    // The entry stays at the front during its call. Entries queued meanwhile go behind it, and the
    // queue count still includes it.
    s_Queue.pop_front();
}

size_t GetQueuedGameCenterCallbackCount()
{
    Mutex::AutoLock lock(s_QueueMutex);
    return s_Queue.size();
}

// Drops the entries undelivered. Their handles are freed first, or the callback objects would stay
// reachable with nothing left to release them.
void ClearGameCenterCallbacks()
{
    Mutex::AutoLock lock(s_QueueMutex);
    for (const CallbackEntry& entry : s_Queue)
    {
        if (entry.handle != 0)
            scripting_gchandle_free(entry.handle);
    }
    s_Queue.clear();
}

// ---- Images ----------------------------------------------------------------------------

// Textures belong to the main thread: a completion on the kit's worker hands
// their making to it.
ScriptingObjectPtr TextureFromImage(const GameCenterImage& image)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        ScriptingObjectPtr made = nullptr;
        // The block writes to a local variable by reference, so this relies on the block having
        // run when the call returns.
        GameKit::RunOnMainThread([&] { made = TextureFromImage(image); });
        return made;
    }
    int32_t width = 0;
    int32_t height = 0;
    ImageSize(image, width, height);
    bool initialised = false;
    Object* texture = NewUserTexture(width, height, initialised);
    if (texture == nullptr)
        return nullptr;
    // A missing image is loaded as zero bytes, so the same path serves an image and none.
    if (initialised)
    {
        const std::string empty;
        const std::string& bytes = image ? *image : empty;
        GetTextureServices().TextureLoadImage(*texture, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Scripts receive the managed wrapper; null is returned only when no texture object could be
    // made at this step or before.
    return ScriptingWrapperFor(texture);
}

// A 76 by 76 placeholder that gets no pixels loaded. It follows the same main-thread rule as
// TextureFromImage.
ScriptingObjectPtr CreateBlankUserImage()
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        ScriptingObjectPtr made = nullptr;
        GameKit::RunOnMainThread([&] { made = CreateBlankUserImage(); });
        return made;
    }
    bool initialised = false;
    Object* texture = NewUserTexture(76, 76, initialised);
    return texture != nullptr ? ScriptingWrapperFor(texture) : nullptr;
}

// A photo wins over an error that comes with it. An error alone gives the blank image, and neither
// of the two gives a texture of size 0 by 0.
ScriptingObjectPtr PhotoToUserImage(const GameCenterImage& photo, const GameCenterError& error)
{
    if (error && !photo)
        return CreateBlankUserImage();
    return TextureFromImage(photo);
}

// ---- Authentication and the local player --------------------------------------------------

namespace
{
// Remembers that focus was taken for the sign-in view, so that it is given back once and only if
// it was taken.
bool s_SignInViewShown = false;

// The scripts hear focus changes on the main thread, also from a completion.
void BroadcastFocus(bool hasFocus)
{
    GameKit::RunOnMainThread([hasFocus] { BroadcastApplicationFocus(hasFocus); });
}

// Keeps one image at a time: the old handle is freed before the new one is stored, and null stores
// 0, which readers take as "no image".
void SetLocalUserImage(ScriptingObjectPtr image)
{
    GameCenterState& state = GetGameCenterState();
    if (state.localUserImage != 0)
        scripting_gchandle_free(state.localUserImage);
    state.localUserImage = image != nullptr ? NewHandle(image) : 0;
}

// Handler the kit calls for each change of sign-in. A first call may ask for the sign-in view,
// which takes the focus and reports nothing yet; a later call without that request returns the
// focus and reports success or failure.
void AuthenticationResult(bool signInView, const GameKit::Error& error)
{
    if (signInView)
    {
        GameKit::PresentView(GameKit::PresentedView{"signin", std::string(), std::nullopt}, nullptr);
        s_SignInViewShown = true;
        BroadcastFocus(false);
        return;
    }
    if (s_SignInViewShown)
    {
        BroadcastFocus(true);
        s_SignInViewShown = false;
    }
    const GameKit::LocalPlayer local = GameKit::GetLocalPlayer();
    if (local.authenticated)
    {
        // Success is reported only after the photo load ends, so the user image is already stored
        // when scripts hear of it. A failed load does not hold the report back, as it stores a
        // blank image.
        GameKit::LoadPhoto(local.player.playerID,
                           [](const GameKit::Image& photo, const GameKit::Error& photoError)
                           {
                               SetLocalUserImage(PhotoToUserImage(photo, photoError));
                               QueueGameCenterCallback("AuthenticateCallbackWrapper", 1, static_cast<const char*>(nullptr));
                           });
        return;
    }
    // Not signed in: the error text goes along if there is one, otherwise a null string.
    QueueGameCenterCallback("AuthenticateCallbackWrapper", 0, error ? error->c_str() : nullptr);
}
} // namespace

// Two cases are answered at once, before this method returns: no GameKit, with 0 and a text, and a
// player already signed in, with 1 and null. Otherwise the handler answers later through the
// queue.
void GameCenterAuthenticate()
{
    GameCenterState& state = GetGameCenterState();
    if (!state.gameKitAvailable)
    {
        ScriptingArguments arguments;
        arguments.AddInt(0);
        arguments.AddString(GameKit::kNotSupportedError);
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    if (GameKit::GetLocalPlayer().authenticated)
    {
        ScriptingArguments arguments;
        arguments.AddInt(1);
        arguments.AddStringObject(nullptr);
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", arguments);
        return;
    }
    GameKit::SetAuthenticateHandler(&AuthenticationResult);
}

bool GameCenterAuthenticated()
{
    return GetGameCenterState().gameKitAvailable && GameKit::GetLocalPlayer().authenticated;
}

// Empty text stands for "no GameKit"; the sign-in itself is not tested here.
EngineString GameCenterUserName()
{
    if (!GetGameCenterState().gameKitAvailable)
        return EngineString();
    return EngineString(GameKit::GetLocalPlayer().player.alias.c_str());
}

EngineString GameCenterUserID()
{
    if (!GetGameCenterState().gameKitAvailable)
        return EngineString();
    return EngineString(GameKit::GetLocalPlayer().player.playerID.c_str());
}

bool GameCenterUnderage()
{
    return GetGameCenterState().gameKitAvailable && GameKit::GetLocalPlayer().underage;
}

ScriptingObjectPtr GameCenterUserImage()
{
    GameCenterState& state = GetGameCenterState();
    // Both tests must hold. A stored image from an earlier sign-in is not shown to scripts once
    // the player is signed out.
    if (GameCenterAuthenticated() && state.localUserImage != 0)
        return scripting_gchandle_get_target(state.localUserImage);
    ScriptingObjectPtr blank = CreateBlankUserImage();
    // Storing the blank lets a later call for a signed-in player return the same object. While
    // signed out, each call makes a new one and releases the last.
    SetLocalUserImage(blank);
    return blank;
}

// ---- Players ---------------------------------------------------------------------------

// The players' loads (class methods only).
class PlayerWrapper
{
public:
    // An error is not looked at: the players that came, possibly none, are processed and done
    // still runs.
    static void loadFriends(std::function<void()> done)
    {
        // The kit always has the newer friend-player load.
        GameKit::LoadFriendPlayers([done](const std::vector<GameKit::Player>& players, const GameKit::Error&)
                                   { processUsers(players, true, done, [](const GameKit::Player&) { return true; }); });
    }

    // Calls done on every path, so the script's callback is not left waiting. Players are filled
    // in only when the answer has some and no error.
    static void loadUserIds(const std::optional<std::vector<std::string>>& identifiers, bool friends, std::function<void()> done)
    {
        if (!identifiers || identifiers->empty())
        {
            done();
            return;
        }
        GameKit::LoadPlayersForIdentifiers(*identifiers,
                                           [friends, done](const std::vector<GameKit::Player>& players, const GameKit::Error& error)
                                           {
                                               // Nothing was cleared yet, so the managed side keeps
                                               // the users it had, and only done is called.
                                               if (players.empty() || error)
                                               {
                                                   done();
                                                   return;
                                               }
                                               if (friends)
                                               {
                                                   processUsers(players, true, done, [](const GameKit::Player&) { return true; });
                                                   return;
                                               }
                                               // The players' own answer does not say who is a
                                               // friend, so the friend list is loaded before they
                                               // are passed on. If that load fails, whatever list
                                               // came with it is used.
                                               GameKit::LoadFriendPlayers(
                                                   [players, done](const std::vector<GameKit::Player>& friendPlayers, const GameKit::Error&)
                                                   { processNonFriendUsersUsingNewAPI(players, done, friendPlayers); });
                                           });
    }

    // Marks friends by player ID. With users A and B and a friend list holding only B, A gets 0
    // and B gets 1. The IDs go into a set so that each user needs one lookup instead of a walk
    // through all friends.
    static void processNonFriendUsersUsingNewAPI(const std::vector<GameKit::Player>& players, std::function<void()> done,
                                                 const std::vector<GameKit::Player>& friendPlayers)
    {
        auto friendIDs = std::make_shared<std::set<std::string>>();
        for (const GameKit::Player& player : friendPlayers)
            friendIDs->insert(player.playerID);
        processUsers(players, false, done, [friendIDs](const GameKit::Player& player) { return friendIDs->count(player.playerID) != 0; });
    }

    // Sends the count first, then each player under its index, then lets photos arrive in any
    // order under the same index. The done callback runs when the last photo has been answered, so
    // scripts hear of the list only when it is complete.
    static void processUsers(const std::vector<GameKit::Player>& players, bool friends, std::function<void()> done,
                             const IsFriend& isFriend)
    {
        const int32_t count = static_cast<int32_t>(players.size());
        {
            ScriptingArguments arguments;
            arguments.AddInt(count);
            // The managed side gets the count before any element, since the calls that follow
            // address players by index.
            InvokeGameCenterCallback(friends ? "ClearFriends" : "ClearUsers", arguments);
        }
        // Shared by all photo completions, which may outlive this method.
        auto counter = std::make_shared<PhotoCounter>();
        counter->total = count;
        counter->completion = done;
        for (int32_t i = 0; i < count; ++i)
        {
            const GameKit::Player& player = players[static_cast<size_t>(i)];
            GcUserProfileData data{};
            data.userName = NewString(player.alias);
            data.userID = NewString(player.playerID);
            data.isFriend = isFriend(player) ? 1 : 0;
            // Stands in until the photo arrives under the same index.
            data.image = CreateBlankUserImage();
            ScriptingArguments arguments;
            arguments.AddStruct(&data);
            arguments.AddInt(i);
            // Must come before the photo load: a photo that arrives at once is set on this index,
            // which has to be filled by then.
            InvokeGameCenterCallback(friends ? "SetFriends" : "SetUser", arguments);
            loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(player, friends, i, count, counter);
        }
        // With no players there is no photo completion to count, so done must be called here.
        if (count == 0)
            done();
    }

    static void loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const GameKit::Player& player, bool friends, int32_t index, int32_t total,
                                                               std::shared_ptr<PhotoCounter> counter)
    {
        (void)total;
        GameKit::LoadPhoto(player.playerID,
                           [friends, index, counter](const GameKit::Image& photo, const GameKit::Error& error)
                           {
                               ScriptingArguments arguments;
                               // A failed load still sends an image, the blank one, and still
                               // counts below.
                               arguments.AddObject(PhotoToUserImage(photo, error));
                               arguments.AddInt(index);
                               InvokeGameCenterCallback(friends ? "SetFriendImage" : "SetUserImage", arguments);
                               bool last = false;
                               {
                                   std::lock_guard<std::mutex> lock(counter->mutex);
                                   // Raising and comparing under one lock lets exactly one
                                   // completion see the final number. With three players, the
                                   // results are 1, 2 and 3, and only the last equals the total.
                                   last = ++counter->done == counter->total;
                               }
                               // Outside the lock, because the completion queues a callback and
                               // needs nothing the lock guards.
                               if (last)
                                   counter->completion();
                           });
    }
};

void GameCenterLoadFriends(ScriptingObjectPtr callback)
{
    // Tested before the handle is made; a handle made first would not be freed on this path. The
    // callback is not called here.
    if (!GetGameCenterState().gameKitAvailable)
        return;
    const GameCenterHandle handle{NewHandle(callback)};
    PlayerWrapper::loadFriends([handle] { QueueGameCenterCallback("TriggerFriendsCallbackWrapper", handle, 1); });
}

// Null and an empty array stay apart: null gives no list, an empty array gives an empty list. The
// strings are copied, so later completions do not depend on the managed array.
std::optional<std::vector<std::string>> GameCenterIdentifiers(ScriptingArrayPtr userIDs)
{
    if (userIDs == nullptr)
        return std::nullopt;
    std::vector<std::string> identifiers;
    const uint32_t count = GetScriptingArraySize(userIDs);
    for (uint32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = GetScriptingArrayObjectElement(userIDs, static_cast<int32_t>(i));
        identifiers.emplace_back(ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(element)).c_str());
    }
    return identifiers;
}

void GameCenterLoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback)
{
    GameCenterLoadUsers(GameCenterIdentifiers(userIDs), callback);
}

void GameCenterLoadUsers(const std::optional<std::vector<std::string>>& userIDs, ScriptingObjectPtr callback)
{
    const bool available = GetGameCenterState().gameKitAvailable;
    // Without GameKit only an empty list still completes.
    if (!available && userIDs && !userIDs->empty())
        return;
    const GameCenterHandle handle{NewHandle(callback)};
    PlayerWrapper::loadUserIds(userIDs, false, [handle] { QueueGameCenterCallback("TriggerUsersCallbackWrapper", handle); });
}

// ---- Achievements ----------------------------------------------------------------------

namespace
{
// The cache and the banner setting; every use under the lock, so a
// completion never changes them while another use is under way.
std::recursive_mutex s_AchievementMutex;
// No value means "not loaded yet", which differs from a loaded but empty map: the first makes a
// progress report load the achievements, the second lets it go ahead.
std::optional<std::map<std::string, GameKit::Achievement>> s_AchievementCache;
bool s_ShowCompletionBanner = false;

int32_t Seconds1970(double seconds)
{
    // Cuts the fraction, then keeps 32 bits, so 12.9 gives 12. The step through 64 bits matters
    // because converting a double straight to an int it does not fit is undefined.
    return static_cast<int32_t>(static_cast<int64_t>(seconds));
}

// For a repeated identifier the later achievement replaces the earlier one.
std::map<std::string, GameKit::Achievement> CacheOf(const std::vector<GameKit::Achievement>& achievements)
{
    std::map<std::string, GameKit::Achievement> cache;
    for (const GameKit::Achievement& achievement : achievements)
        cache[achievement.identifier] = achievement;
    return cache;
}
} // namespace

// The achievement loads and reports (class methods), and the achievements view.
class AchievementWrapper
{
public:
    // First the descriptions go over without images, then the images follow one by one, and the
    // final trigger is queued when each image load has been answered. The handle made here is
    // released by that trigger.
    static void loadAchievementDescriptions(ScriptingObjectPtr callback)
    {
        const GameCenterHandle handle{NewHandle(callback)};
        GameKit::LoadAchievementDescriptions(
            [handle](const std::vector<GameKit::AchievementDescription>& descriptions, const GameKit::Error& error)
            {
                if (error)
                {
                    GameCenterLog("Failed to load achievement descriptions " + *error + "\n");
                    // Both calls are queued, so the list is cleared by one delivery and the
                    // callback runs in a later one.
                    QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                    QueueGameCenterCallback("TriggerAchievementDescriptionCallback", handle);
                    return;
                }
                const int32_t count = static_cast<int32_t>(descriptions.size());
                {
                    ScriptingArguments arguments;
                    arguments.AddInt(count);
                    InvokeGameCenterCallback("ClearAchievementDescriptions", arguments);
                }
                // Without descriptions no image completion would run to trigger the callback.
                if (count == 0)
                {
                    QueueGameCenterCallback("TriggerAchievementDescriptionCallback", handle);
                    return;
                }
                auto counter = std::make_shared<PhotoCounter>();
                counter->total = count;
                counter->completion = [handle] { QueueGameCenterCallback("TriggerAchievementDescriptionCallback", handle); };
                for (int32_t i = 0; i < count; ++i)
                {
                    const GameKit::AchievementDescription& description = descriptions[static_cast<size_t>(i)];
                    GcAchievementDescriptionData data{};
                    data.identifier = NewString(description.identifier);
                    data.title = NewString(description.title);
                    // Left null on purpose of the order: the image arrives later under the same
                    // index, and stays null if its load fails.
                    data.image = nullptr;
                    data.achievedDescription = NewString(description.achievedDescription);
                    data.unachievedDescription = NewString(description.unachievedDescription);
                    data.hidden = description.hidden ? 1 : 0;
                    data.points = description.maximumPoints;
                    ScriptingArguments arguments;
                    arguments.AddStruct(&data);
                    arguments.AddInt(i);
                    InvokeGameCenterCallback("SetAchievementDescription", arguments);
                    GameKit::LoadAchievementImage(description.identifier,
                                                  [i, counter](const GameKit::Image& image, const GameKit::Error& imageError)
                                                  {
                                                      // Unlike player photos, a failed image sends
                                                      // nothing. It is still counted below, or the final
                                                      // trigger would not come.
                                                      if (!imageError)
                                                      {
                                                          ScriptingArguments imageArguments;
                                                          imageArguments.AddObject(TextureFromImage(image));
                                                          imageArguments.AddInt(i);
                                                          InvokeGameCenterCallback("SetAchievementDescriptionImage", imageArguments);
                                                      }
                                                      bool last = false;
                                                      {
                                                          std::lock_guard<std::mutex> lock(counter->mutex);
                                                          last = ++counter->done == counter->total;
                                                      }
                                                      if (last)
                                                          counter->completion();
                                                  });
                }
            });
    }

    static void loadAchievements(ScriptingObjectPtr callback)
    {
        const ScriptingGCHandle handle = NewHandle(callback);
        GameKit::LoadAchievements(
            [handle](const std::vector<GameKit::Achievement>& achievements, const GameKit::Error& error)
            {
                const ScriptingClassPtr element = GetCommonScriptingClasses().gcAchievementData;
                // An error gives a count of 0, so the script receives an empty array and its
                // callback is still called.
                const int32_t count = error ? 0 : static_cast<int32_t>(achievements.size());
                ScriptingArrayPtr array = element != nullptr ? scripting_array_new(element, sizeof(GcAchievementData), count) : nullptr;
                if (error)
                    GameCenterLog("Failed to load achievements " + *error + "\n");
                else
                {
                    std::lock_guard<std::recursive_mutex> lock(s_AchievementMutex);
                    // The whole cache is replaced by the kit's answer, including percentages set
                    // by earlier reports.
                    s_AchievementCache = CacheOf(achievements);
                    for (int32_t i = 0; i < count; ++i)
                    {
                        const GameKit::Achievement& achievement = achievements[static_cast<size_t>(i)];
                        char line[64];
                        // The number has at most 11 characters, so the line start fits its 64
                        // bytes; the longer parts are joined as strings.
                        std::snprintf(line, sizeof(line), "Nr %d: ", i);
                        GameCenterLog(line + achievement.identifier + " - " + (achievement.IsCompleted() ? "1" : "0") + " - " +
                                      DateDescription(achievement.lastReportedDate) + "\n");
                        // Without the managed element class there is no array, but each
                        // achievement is still logged and cached.
                        if (array == nullptr)
                            continue;
                        auto* data = static_cast<GcAchievementData*>(GetScriptingArrayElementPtr(array, i, sizeof(GcAchievementData)));
                        data->identifier = NewString(achievement.identifier);
                        data->percentCompleted = achievement.percentComplete;
                        data->completed = achievement.IsCompleted() ? 1 : 0;
                        data->hidden = achievement.hidden ? 1 : 0;
                        data->lastReportedDate = Seconds1970(achievement.lastReportedDate);
                    }
                }
                ScriptingArguments arguments;
                arguments.AddObject(scripting_gchandle_get_target(handle));
                arguments.AddArray(array);
                // Invoked directly because a queue entry has no place for an array. For the same
                // reason the handle is freed right here and not by the queue.
                InvokeGameCenterCallback("AchievementCallbackWrapper", arguments);
                scripting_gchandle_free(handle);
            });
    }

    // Needs the cache to tell whether a report is progress. If none exists, the achievements are
    // loaded first and the report continues in that completion.
    static void reportProgress(double percent, const std::string& identifier, ScriptingObjectPtr callback)
    {
        const GameCenterHandle handle{NewHandle(callback)};
        std::function<void(int32_t)> done = [handle](int32_t success)
        { QueueGameCenterCallback("ProgressCallbackWrapper", handle, success); };
        // Recursive, so a completion that runs at once on this thread can take the same lock
        // again.
        std::lock_guard<std::recursive_mutex> lock(s_AchievementMutex);
        if (s_AchievementCache)
        {
            reportProgressWithCache(percent, identifier, done);
            return;
        }
        GameKit::LoadAchievements(
            [percent, identifier, done](const std::vector<GameKit::Achievement>& achievements, const GameKit::Error& error)
            {
                if (error)
                {
                    // The cache stays without a value, so the next report tries the load again.
                    done(0);
                    return;
                }
                std::lock_guard<std::recursive_mutex> cacheLock(s_AchievementMutex);
                // Another load may have filled the cache meanwhile. That one is kept, since it may
                // already hold progress newer than this answer.
                if (!s_AchievementCache)
                    s_AchievementCache = CacheOf(achievements);
                reportProgressWithCache(percent, identifier, done);
            });
    }

    // Under the achievement lock.
    static void reportProgressWithCache(double percent, const std::string& identifier, const std::function<void(int32_t)>& done)
    {
        auto found = s_AchievementCache->find(identifier);
        GameKit::Achievement achievement;
        if (found != s_AchievementCache->end())
        {
            // Refuses a finished achievement and a percentage that is not higher: with 50 cached,
            // 50 fails and 60 goes on. The negated comparison also refuses a value that is not a
            // number.
            if (found->second.percentComplete >= 100.0 || !(percent > found->second.percentComplete))
            {
                done(0);
                return;
            }
            found->second.showsCompletionBanner = s_ShowCompletionBanner;
            // The cache takes the new value before the kit answers, so a second report of the same
            // percentage is refused at the test above.
            found->second.percentComplete = percent;
            // The report uses a copy, which carries over the other fields the kit delivered for
            // this achievement.
            achievement = found->second;
        }
        else
        {
            // An identifier the kit did not list starts as a new entry, with no check against an
            // earlier percentage.
            achievement.identifier = identifier;
            achievement.percentComplete = percent;
            achievement.showsCompletionBanner = s_ShowCompletionBanner;
            (*s_AchievementCache)[identifier] = achievement;
        }
        // An exception while the report is being started becomes a plain failure, so it does not
        // pass into the caller or the kit's completion.
        try
        {
            reportSingleAchievement(achievement, [done](const GameKit::Error& error) { done(error ? 0 : 1); });
        }
        catch (...)
        {
            done(0);
        }
    }

    static void reportSingleAchievement(const GameKit::Achievement& achievement, std::function<void(const GameKit::Error&)> completion)
    {
        // The kit has the class method for arrays.
        GameKit::ReportAchievements({achievement}, std::move(completion));
    }

    void showAchievementsUI()
    {
        if (!GameCenterClassResolved("GKGameCenterViewController"))
            return;
        m_AchievementsView = true;
        // The view keeps a pointer to this object, so the wrapper must stay alive until the view
        // is closed.
        GameKit::PresentView(GameKit::PresentedView{"achievements", std::string(), std::nullopt},
                             [this] { gameCenterViewControllerDidFinish(); });
        // Sent after the view is presented; the closing step sends the matching return of focus.
        BroadcastApplicationFocus(false);
    }

    void gameCenterViewControllerDidFinish();

private:
    bool m_AchievementsView = false;
};

namespace
{
std::unique_ptr<AchievementWrapper> s_AchievementWrapper;
} // namespace

void AchievementWrapper::gameCenterViewControllerDidFinish()
{
    // Dropping the wrapper ends this object: nothing of it is used afterwards.
    std::unique_ptr<AchievementWrapper> self = std::move(s_AchievementWrapper);
    // The local pointer still owns the object here; it is destroyed when this method returns.
    m_AchievementsView = false;
    BroadcastApplicationFocus(true);
}

void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    GetGameCenterState();
    AchievementWrapper::loadAchievementDescriptions(callback);
}

void GameCenterLoadAchievements(ScriptingObjectPtr callback)
{
    GetGameCenterState();
    AchievementWrapper::loadAchievements(callback);
}

void GameCenterReportProgress(const std::string& identifier, double percent, ScriptingObjectPtr callback)
{
    // Without GameKit the report is dropped and the callback is not called.
    if (!GetGameCenterState().gameKitAvailable)
        return;
    AchievementWrapper::reportProgress(percent, identifier, callback);
}

// Takes no callback object: the result goes to a fixed managed method as 1 or 0. The local cache
// is not changed here.
void GameCenterResetAllAchievements()
{
    GetGameCenterState();
    GameKit::ResetAchievements([](const GameKit::Error& error)
                               { QueueGameCenterCallback("TriggerResetAchievementCallback", error ? 0 : 1); });
}

void GameCenterShowDefaultAchievementBanner(bool show)
{
    GetGameCenterState();
    std::lock_guard<std::recursive_mutex> lock(s_AchievementMutex);
    // Copied into an achievement when it is reported, so a change affects later reports only.
    s_ShowCompletionBanner = show;
}

void GameCenterShowAchievementsUI()
{
    GetGameCenterState();
    // The wrapper is dropped when its view closes, so a new one may be needed each time.
    if (!s_AchievementWrapper)
        s_AchievementWrapper = std::make_unique<AchievementWrapper>();
    s_AchievementWrapper->showAchievementsUI();
}

// Gives no value both without a cache and for an unknown identifier; GameCenterHasAchievementCache
// tells the two apart.
std::optional<double> GameCenterCachedAchievementPercent(const std::string& identifier)
{
    std::lock_guard<std::recursive_mutex> lock(s_AchievementMutex);
    if (!s_AchievementCache)
        return std::nullopt;
    auto found = s_AchievementCache->find(identifier);
    if (found == s_AchievementCache->end())
        return std::nullopt;
    return found->second.percentComplete;
}

bool GameCenterHasAchievementCache()
{
    std::lock_guard<std::recursive_mutex> lock(s_AchievementMutex);
    return s_AchievementCache.has_value();
}

// ---- Scores and leaderboards -----------------------------------------------------------

struct ShellLeaderboardRequest
{
    // The kit's leaderboard: none until created; loading until its scores came.
    std::optional<GameKit::LeaderboardQuery> leaderboard;
    bool loading = false;
    // The completion must not touch a disposed record.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

namespace
{
void FillScoreData(const GameKit::Score& score, GcScoreData& data)
{
    data.leaderboardID = NewString(score.leaderboardID);
    // The 64-bit score travels as two 32-bit halves. A score of 4294967301 gives a high half of 1
    // and a low half of 5. The unsigned casts keep the bits of a negative score, so -1 gives -1 in
    // both halves.
    data.valueLow = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score.value) & 0xFFFFFFFFu));
    data.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score.value) >> 32));
    data.date = Seconds1970(score.date);
    data.formattedValue = NewString(score.FormattedValue());
    data.playerID = NewString(score.playerID);
    data.rank = score.rank;
}

// Calls an instance method of the managed leaderboard now (on the completion's thread).
void InvokeLeaderboardMethod(ScriptingObjectPtr leaderboard, const char* method, ScriptingArguments& arguments, bool exactlyOneArgument)
{
    // Same order as for the platform calls: the observer hears of the call even if no leaderboard
    // or method is found.
    if (s_Observer != nullptr)
        s_Observer(method, arguments, s_ObserverData);
    if (leaderboard == nullptr)
        return;
    // The -1 accepts any number of parameters; where the number matters, the next test checks it.
    ScriptingMethodPtr found = scripting_class_get_method_from_name(scripting_object_get_class(leaderboard), method, -1);
    if (!found || found.method->methodPointer == nullptr || (exactlyOneArgument && scripting_method_get_param_count(found) != 1))
        return;
    ScriptingInvocation call(leaderboard, found);
    static_cast<ScriptingArguments&>(call) = arguments;
    for (int32_t i = 0; i < call.count; ++i)
    {
        // As in the platform overload, pointers into the source's own slots are moved to this
        // copy.
        if (arguments.arguments[i] == &arguments.values[i])
            call.arguments[i] = &call.values[i];
    }
    ScriptingExceptionPtr exception = nullptr;
    if (Thread::CurrentThreadIsMainThread())
    {
        call.Invoke(&exception);
        return;
    }
    ScopedThreadAttach attach(s_State ? s_State->domain : scripting_domain_get());
    if (attach.IsAttached())
        call.Invoke(&exception);
}

void LeaderboardFill(const GameKit::LeaderboardAnswer& answer, ScriptingObjectPtr leaderboard)
{
    // Without a score of the local player nothing is sent, so the managed leaderboard keeps the
    // one it had.
    if (answer.localPlayerScore)
    {
        GcScoreData data{};
        FillScoreData(*answer.localPlayerScore, data);
        ScriptingArguments arguments;
        arguments.AddStruct(&data);
        InvokeLeaderboardMethod(leaderboard, "SetLocalScore", arguments, false);
    }
    {
        ScriptingArguments arguments;
        arguments.AddInt(static_cast<int32_t>(answer.maxRange));
        InvokeLeaderboardMethod(leaderboard, "SetMaxRange", arguments, false);
    }
    ScriptingArguments arguments;
    arguments.AddString(answer.title.c_str());
    InvokeLeaderboardMethod(leaderboard, "SetTitle", arguments, false);
}

// leaderboardHandle: the managed leaderboard in leaderboard mode, else 0.
void LoadLeaderboardScores(const GameKit::LeaderboardQuery& query, ScriptingGCHandle leaderboardHandle, bool leaderboardMode,
                           ScriptingObjectPtr callback, ShellLeaderboardRequest* request)
{
    // A handle of its own, so the caller may release the one it used to keep the callback
    // reachable.
    const ScriptingGCHandle handle = NewHandle(callback);
    // The completion shares this flag, not the record, so it can still read it after the record
    // was deleted.
    std::shared_ptr<bool> alive = request != nullptr ? request->alive : nullptr;
    // Set before the load starts; a completion that runs at once would otherwise be overwritten
    // and the record would seem to load forever.
    if (request != nullptr)
        request->loading = true;
    GameKit::LoadScores(
        query,
        [handle, leaderboardHandle, leaderboardMode, request, alive](const GameKit::LeaderboardAnswer& answer, const GameKit::Error& error)
        {
            // The pointer may be stale, so it is followed only while the flag says that the record
            // exists.
            if (alive && *alive)
                request->loading = false;
            const ScriptingClassPtr element = GetCommonScriptingClasses().gcScoreData;
            // An error leaves an array of no elements, which the plain score loader below still
            // passes to its callback.
            const int32_t count = error ? 0 : static_cast<int32_t>(answer.scores.size());
            ScriptingArrayPtr array = element != nullptr ? scripting_array_new(element, sizeof(GcScoreData), count) : nullptr;
            if (error)
            {
                GameCenterLog("Failed to load scores " + *error + "\n");
                // In leaderboard mode the queue takes over the callback handle, on failure as well
                // as on success.
                if (leaderboardMode)
                    QueueGameCenterCallback("LeaderboardCallbackWrapper", GameCenterHandle{handle}, 0);
            }
            else
            {
                for (int32_t i = 0; i < count; ++i)
                {
                    const GameKit::Score& score = answer.scores[static_cast<size_t>(i)];
                    char line[64];
                    std::snprintf(line, sizeof(line), "Nr %d: ", i);
                    GameCenterLog(line + score.playerID + " - " + score.FormattedValue() + " - " + DateDescription(score.date) + "\n");
                    if (array != nullptr)
                        FillScoreData(score, *static_cast<GcScoreData*>(GetScriptingArrayElementPtr(array, i, sizeof(GcScoreData))));
                }
                if (leaderboardMode)
                {
                    ScriptingObjectPtr leaderboard = scripting_gchandle_get_target(leaderboardHandle);
                    ScriptingArguments arguments;
                    arguments.AddArray(array);
                    // The scores, and the details after them, are set directly now, while the
                    // callback only joins the queue. The script therefore finds a filled
                    // leaderboard when its callback runs.
                    InvokeLeaderboardMethod(leaderboard, "SetScores", arguments, true);
                    LeaderboardFill(answer, leaderboard);
                    QueueGameCenterCallback("LeaderboardCallbackWrapper", GameCenterHandle{handle}, 1);
                }
            }
            // The leaderboard's last use is above, so its handle can go. Score loads without a
            // leaderboard pass 0.
            if (leaderboardHandle != 0)
                scripting_gchandle_free(leaderboardHandle);
            if (!leaderboardMode)
            {
                ScriptingArguments arguments;
                arguments.AddObject(scripting_gchandle_get_target(handle));
                arguments.AddArray(array);
                InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", arguments);
                // This mode calls the script directly, so no queue entry will free the handle.
                scripting_gchandle_free(handle);
            }
        });
}
} // namespace

// The leaderboard view and the creation of filtered leaderboards.
class LeaderboardWrapper
{
public:
    void showLeaderboardUI(const std::optional<std::string>& identifier, int32_t timeScope)
    {
        if (!GameCenterClassResolved("GKGameCenterViewController"))
            return;
        m_LeaderboardController = true;
        GameKit::PresentedView view{"leaderboards", std::string(), std::nullopt};
        // The time scope counts only with an identifier.
        if (identifier)
        {
            view.leaderboardID = *identifier;
            view.timeScope = timeScope;
        }
        GameKit::PresentView(view, [this] { gameCenterViewControllerDidFinish(); });
        BroadcastApplicationFocus(false);
    }

    void gameCenterViewControllerDidFinish();

    // Hands a query to the callback on every path, at once when there is no player list. The
    // caller adds the leaderboard, scopes and range.
    static void performCreateLeaderboard(const std::optional<std::vector<std::string>>& playerIDs,
                                         std::function<void(GameKit::LeaderboardQuery)> callback)
    {
        if (!playerIDs)
        {
            callback(GameKit::LeaderboardQuery());
            return;
        }
        GameKit::LoadPlayersForIdentifiers(*playerIDs,
                                           [callback](const std::vector<GameKit::Player>& players, const GameKit::Error& error)
                                           {
                                               GameKit::LeaderboardQuery leaderboard;
                                               // A failed player load is logged, and the query goes
                                               // on without player IDs instead of ending the
                                               // request.
                                               if (error)
                                                   GameCenterLog("Failed to init leaderboard with player ids " + *error + "\n");
                                               else
                                               {
                                                   std::vector<std::string> ids;
                                                   for (const GameKit::Player& player : players)
                                                       ids.push_back(player.playerID);
                                                   // These are the players the kit returned, which may
                                                   // be fewer than those asked for.
                                                   leaderboard.playerIDs = ids;
                                               }
                                               callback(leaderboard);
                                           });
    }

private:
    bool m_LeaderboardController = false;
};

namespace
{
std::unique_ptr<LeaderboardWrapper> s_LeaderboardWrapper;
} // namespace

void LeaderboardWrapper::gameCenterViewControllerDidFinish()
{
    // Holds the object until this method ends, so the member below can still be written, and
    // leaves the shared pointer empty for the next view.
    std::unique_ptr<LeaderboardWrapper> self = std::move(s_LeaderboardWrapper);
    m_LeaderboardController = false;
    BroadcastApplicationFocus(true);
}

// Called by the full reset. After it, the next progress report loads the achievements again and
// banners are off until asked for.
void ResetGameCenterAchievements()
{
    std::lock_guard<std::recursive_mutex> lock(s_AchievementMutex);
    s_AchievementCache.reset();
    s_ShowCompletionBanner = false;
    s_AchievementWrapper.reset();
    s_LeaderboardWrapper.reset();
    s_SignInViewShown = false;
}

void GameCenterReportScore(int64_t score, const std::string& leaderboardID, ScriptingObjectPtr callback)
{
    if (!GetGameCenterState().gameKitAvailable)
        return;
    GameKit::Score report;
    report.leaderboardID = leaderboardID;
    report.value = score;
    const GameCenterHandle handle{NewHandle(callback)};
    // The result waits in the queue with the callback's handle: 1 for a report without an error, 0
    // otherwise.
    GameKit::ReportScores({report}, [handle](const GameKit::Error& error)
                          { QueueGameCenterCallback("ScoreCallbackWrapper", handle, error ? 0 : 1); });
}

void GameCenterLoadScores(const std::string& leaderboardID, ScriptingObjectPtr callback)
{
    if (!GetGameCenterState().gameKitAvailable)
        return;
    GameKit::LeaderboardQuery query;
    query.identifier = leaderboardID;
    query.timeScope = 2;
    // Start 1 and length 1 ask for a single entry of the ranking.
    query.rangeLocation = 1;
    query.rangeLength = 1;
    // No leaderboard object and no record: the answer goes to the script as an array of scores.
    LoadLeaderboardScores(query, 0, false, callback, nullptr);
}

void GameCenterShowLeaderboardUI()
{
    GetGameCenterState();
    if (!s_LeaderboardWrapper)
        s_LeaderboardWrapper = std::make_unique<LeaderboardWrapper>();
    // Without an identifier the 2 is not passed on to the view.
    s_LeaderboardWrapper->showLeaderboardUI(std::nullopt, 2);
}

void GameCenterShowSpecificLeaderboardUI(const std::string& leaderboardID, int32_t timeScope)
{
    GetGameCenterState();
    if (!s_LeaderboardWrapper)
        s_LeaderboardWrapper = std::make_unique<LeaderboardWrapper>();
    s_LeaderboardWrapper->showLeaderboardUI(leaderboardID, timeScope);
}

// Works in two steps: a query is made, after loading the players if a list was given, and then its
// scores are loaded. The record may be disposed between the steps, so each completion tests the
// shared flag first.
void GcLeaderboardLoadScores(GcLeaderboardNative& record, const std::optional<std::vector<std::string>>& userIDs,
                             const std::string& leaderboardID, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope,
                             ScriptingObjectPtr callback)
{
    if (!GetGameCenterState().gameKitAvailable)
        return;
    // The request record is made once and reused by later loads until it is disposed.
    if (record.request == nullptr)
        record.request = new ShellLeaderboardRequest();
    ShellLeaderboardRequest* request = record.request;
    std::shared_ptr<bool> alive = request->alive;
    // The owner and the callback stay reachable until the load's callbacks came.
    const ScriptingGCHandle owner = NewHandle(record.owner);
    const ScriptingGCHandle callbackHandle = NewHandle(callback);
    LeaderboardWrapper::performCreateLeaderboard(
        userIDs,
        [request, alive, owner, callbackHandle, leaderboardID, from, count, playerScope, timeScope](GameKit::LeaderboardQuery leaderboard)
        {
            ScriptingObjectPtr callbackObject = scripting_gchandle_get_target(callbackHandle);
            // Disposed while the players were loading: no scores are asked for, and both handles
            // must be freed here because no later step will do it.
            if (!*alive)
            {
                scripting_gchandle_free(owner);
                scripting_gchandle_free(callbackHandle);
                return;
            }
            leaderboard.identifier = leaderboardID;
            leaderboard.timeScope = timeScope;
            leaderboard.playerScope = playerScope;
            leaderboard.rangeLocation = from;
            leaderboard.rangeLength = count;
            request->leaderboard = leaderboard;
            // The owner's handle now belongs to the score load, which frees it in its completion.
            LoadLeaderboardScores(leaderboard, owner, true, callbackObject, request);
            // Freed only now, because the load above has made its own handle for the same
            // callback.
            scripting_gchandle_free(callbackHandle);
        });
}

// True only while scores are on their way. During the player lookup that may come first it is
// still false, as that step does not set the loading flag.
bool GcLeaderboardLoading(GcLeaderboardNative& record)
{
    return record.request != nullptr && record.request->leaderboard.has_value() && record.request->loading;
}

void GcLeaderboardDispose(GcLeaderboardNative& record)
{
    if (record.request == nullptr)
        return;
    *record.request->alive = false;
    // The flag was cleared first, so completions still under way see it and leave the deleted
    // record alone.
    delete record.request;
    // Makes a second dispose do nothing and lets a later load start with a new record.
    record.request = nullptr;
}
