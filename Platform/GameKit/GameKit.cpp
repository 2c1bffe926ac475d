/*
 * Plays the game service locally from one Store that is read from and written back to an XML
 * property list. A request locks the single LocalKit, works out its answer at once from the store
 * and queues the completion with the current frame number. AdvanceFrame later takes the due
 * completions and runs them on a worker thread while the calling thread waits and serves what
 * RunOnMainThread hands back to it. Opening closes the kit first, which drops the old store, queue
 * and handlers. While the kit is closed, load and change requests return without calling their
 * completion.
 */
#include "Platform/GameKit/GameKit.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <plist/plist.h>

namespace GameKit
{
namespace
{
// ---- The store file ----------------------------------------------------------------

// Reads one node kind; a missing node keeps the default, another kind is an error.
class StoreReader
{
public:
    explicit StoreReader(std::string& error) : m_Error(error) {}

    // A non-empty error string is the failure flag, so the string passed in must be empty at the
    // start; ReadStore clears it.
    bool Failed() const { return !m_Error.empty(); }

    // Returns a node that the tree still owns. Null has two meanings: a missing key, which is no
    // error and leaves the caller's default, or a wrong kind, which is recorded through Fail.
    plist_t Get(plist_t dict, const char* key, plist_type type)
    {
        plist_t node = plist_dict_get_item(dict, key);
        if (node == nullptr)
            return nullptr;
        // An integer node is accepted where a real is asked for, so a percentComplete written as
        // the integer 100 still reads; Real converts it.
        if (plist_get_node_type(node) != type && !(type == PLIST_REAL && plist_get_node_type(node) == PLIST_UINT))
        {
            Fail(std::string("'") + key + "' is of the wrong kind");
            return nullptr;
        }
        return node;
    }
    // A string node's bytes with their length: the library's copying getter
    // asserts on a string holding a zero byte, which a damaged store can.
    static std::string StringBytes(plist_t node)
    {
        uint64_t length = 0;
        const char* bytes = plist_get_string_ptr(node, &length);
        return bytes != nullptr ? std::string(bytes, static_cast<size_t>(length)) : std::string();
    }
    void String(plist_t dict, const char* key, std::string& out)
    {
        if (plist_t node = Get(dict, key, PLIST_STRING))
        {
            out = StringBytes(node);
            // WriteStore passes strings as C strings, so one with a zero byte would be cut there
            // when written; it is refused here instead.
            if (out.find('\0') != std::string::npos)
                Fail(std::string("'") + key + "' holds a zero byte");
        }
    }
    void Bool(plist_t dict, const char* key, bool& out)
    {
        if (plist_t node = Get(dict, key, PLIST_BOOLEAN))
        {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            out = value != 0;
        }
    }
    void Int(plist_t dict, const char* key, int64_t& out)
    {
        if (plist_t node = Get(dict, key, PLIST_UINT))
        {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Undoes the cast to unsigned in WriteStore: a score of -1 is handed over as
            // 0xFFFFFFFFFFFFFFFF, which this turns back into -1.
            out = static_cast<int64_t>(value);
        }
    }
    void Real(plist_t dict, const char* key, double& out)
    {
        if (plist_t node = Get(dict, key, PLIST_REAL))
        {
            if (plist_get_node_type(node) == PLIST_UINT)
            {
                uint64_t value = 0;
                plist_get_uint_val(node, &value);
                // Through int64_t first, so a negative integer keeps its sign instead of turning
                // into a value near 1.8e19.
                out = static_cast<double>(static_cast<int64_t>(value));
            }
            else
                plist_get_real_val(node, &out);
        }
    }
    void Data(plist_t dict, const char* key, Image& out)
    {
        if (plist_t node = Get(dict, key, PLIST_DATA))
        {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            out = std::string(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
        }
    }
    // Each dictionary element of the array; other elements are errors.
    template <class Each> void Dictionaries(plist_t dict, const char* key, Each each)
    {
        plist_t array = Get(dict, key, PLIST_ARRAY);
        const uint32_t count = array != nullptr ? plist_array_get_size(array) : 0;
        // A missing array counts as empty. The loop also stops when the callback itself recorded
        // an error, so nothing after the first bad element is visited.
        for (uint32_t i = 0; i < count && !Failed(); ++i)
        {
            plist_t element = plist_array_get_item(array, i);
            if (plist_get_node_type(element) != PLIST_DICT)
            {
                Fail(std::string("an element of '") + key + "' is no dictionary");
                return;
            }
            each(element);
        }
    }
    void Strings(plist_t dict, const char* key, std::vector<std::string>& out)
    {
        plist_t array = Get(dict, key, PLIST_ARRAY);
        const uint32_t count = array != nullptr ? plist_array_get_size(array) : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            plist_t element = plist_array_get_item(array, i);
            if (plist_get_node_type(element) != PLIST_STRING)
            {
                Fail(std::string("an element of '") + key + "' is no string");
                return;
            }
            out.emplace_back(StringBytes(element));
            if (out.back().find('\0') != std::string::npos)
            {
                Fail(std::string("an element of '") + key + "' holds a zero byte");
                return;
            }
        }
    }
    void Fail(const std::string& what)
    {
        if (m_Error.empty())
            m_Error = what;
    }

private:
    std::string& m_Error;
};

void ReadPlayer(StoreReader& reader, plist_t dict, Player& player)
{
    reader.String(dict, "alias", player.alias);
    reader.String(dict, "playerID", player.playerID);
    reader.Data(dict, "photo", player.photo);
}

void SetString(plist_t dict, const char* key, const std::string& value)
{
    plist_dict_set_item(dict, key, plist_new_string(value.c_str()));
}

void SetImage(plist_t dict, const char* key, const Image& image)
{
    // No key is written for an absent image, and Get leaves the default for a missing key, so
    // absence survives a round trip.
    if (image)
        plist_dict_set_item(dict, key, plist_new_data(image->data(), image->size()));
}

plist_t PlayerNode(const Player& player)
{
    plist_t dict = plist_new_dict();
    SetString(dict, "alias", player.alias);
    SetString(dict, "playerID", player.playerID);
    SetImage(dict, "photo", player.photo);
    return dict;
}

// A 1 x 1 opaque PNG, the presets' photos and images.
std::string SmallPNG(uint8_t red, uint8_t green, uint8_t blue);

// Whole seconds since the Unix epoch, the unit in which LoadScores measures the age of a score.
double Now()
{
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// ---- The kit ------------------------------------------------------------------------

using Completion = std::function<void()>;

// A completion waiting for its turn, stamped with the frame in which it was asked for;
// AdvanceFrame compares that stamp with the current frame.
struct Scheduled
{
    int64_t frame;
    Completion run;
};

// Every member under m_Mutex; completions run without it, so they may call the kit.
class LocalKit
{
public:
    ~LocalKit() { StopWorker(); }

    // Guards the store, the queue and the view state. The handover to the worker has its own
    // m_WorkerMutex, and the code here does not hold both at once, so a completion on the worker
    // can take this one.
    std::mutex mutex;
    bool open = false;
    std::string path;
    Store store;
    AuthenticateHandler authenticateHandler;
    // The views shown since the kit opened, oldest first. Closing a view does not remove it, so
    // viewOpen tells whether the last one is still up.
    std::vector<PresentedView> presented;
    // The open view and what runs when it closes.
    bool viewOpen = false;
    std::function<void()> didFinish;
    int64_t frame = 0;
    // 1: completions a frame later; 0: in the same frame's step.
    int32_t latencyFrames = 1;
    std::vector<Scheduled> pending;

    // Locked by the caller.
    void Schedule(Completion run) { pending.push_back(Scheduled{frame, std::move(run)}); }

    // Locked by the caller; false when the file could not be replaced.
    bool Save(std::string& error)
    {
        // A store opened in memory has no path: nothing is written and the change counts as saved.
        if (path.empty())
            return true;
        const std::string text = WriteStore(store);
        // Written beside the target and then renamed over it, so a failed write leaves the
        // previous store untouched, and the rename stays within one directory.
        const std::string temporary = path + ".tmp";
        {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Closing flushes the buffer, so a full disk may show only now; the stream is
            // therefore tested after the close.
            file.close();
            if (!file)
            {
                std::remove(temporary.c_str());
                error = "The store '" + path + "' could not be written.";
                return false;
            }
        }
        if (std::rename(temporary.c_str(), path.c_str()) != 0)
        {
            std::remove(temporary.c_str());
            error = "The store '" + path + "' could not be replaced.";
            return false;
        }
        return true;
    }

    // Runs the batch on the worker and waits for it, running meanwhile what
    // the worker hands to this (the main) thread.
    void RunOnWorker(std::vector<Completion> batch)
    {
        std::unique_lock<std::mutex> lock(m_WorkerMutex);
        // Started with the first batch, and again after StopWorker has joined the old thread. The
        // new thread waits for m_WorkerMutex, which is held until the wait below, so it finds the
        // batch complete.
        if (!m_Worker.joinable())
            m_Worker = std::thread([this] { WorkerLoop(); });
        m_Batch = std::move(batch);
        m_HasBatch = true;
        m_WorkerWake.notify_all();
        for (;;)
        {
            // Two events wake this thread: the batch has ended, or a completion wants a call made
            // here. Testing both in the predicate means a notification sent early is not lost.
            m_WorkerDone.wait(lock, [this] { return !m_HasBatch || m_MainCall != nullptr; });
            if (m_MainCall != nullptr)
            {
                const std::function<void()>* call = m_MainCall;
                // The call runs without the lock because it may use RunOnMainThread itself, which
                // takes the same mutex; holding it would block this thread on itself.
                lock.unlock();
                (*call)();
                lock.lock();
                // Cleared only after the call has returned: this is what the worker waits for, and
                // the pointer refers to a function object that the worker's side keeps alive until
                // then.
                m_MainCall = nullptr;
                m_MainCallDone.notify_all();
                continue;
            }
            return;
        }
    }

    // On the worker during a batch: hands the call to the waiting main thread.
    bool RunOnMain(const std::function<void()>& call)
    {
        std::unique_lock<std::mutex> lock(m_WorkerMutex);
        // Handing over needs a main thread that waits, as it does during a batch, and must come
        // from the worker: the main thread would otherwise wait for itself. False tells
        // RunOnMainThread to make the call directly.
        if (!m_HasBatch || std::this_thread::get_id() != m_Worker.get_id())
            return false;
        m_MainCall = &call;
        m_WorkerDone.notify_all();
        m_MainCallDone.wait(lock, [this] { return m_MainCall == nullptr; });
        return true;
    }

    // Must be called from another thread than the worker, as a thread cannot join itself. Without
    // a running worker it leaves nothing changed.
    void StopWorker()
    {
        {
            // The lock ends before the join, because the worker needs it to wake up and see
            // m_Stop.
            std::lock_guard<std::mutex> lock(m_WorkerMutex);
            m_Stop = true;
            m_WorkerWake.notify_all();
        }
        if (m_Worker.joinable())
            m_Worker.join();
        // Reset so that a worker started by a later batch does not stop after its first one.
        m_Stop = false;
    }

private:
    void WorkerLoop()
    {
        std::unique_lock<std::mutex> lock(m_WorkerMutex);
        for (;;)
        {
            m_WorkerWake.wait(lock, [this] { return m_HasBatch || m_Stop; });
            if (m_HasBatch)
            {
                std::vector<Completion> batch = std::move(m_Batch);
                lock.unlock();
                for (Completion& run : batch)
                    run();
                lock.lock();
                // Cleared after the last completion has returned, since RunOnWorker takes it as
                // the end of the batch.
                m_HasBatch = false;
                m_WorkerDone.notify_all();
            }
            if (m_Stop)
                return;
        }
    }

    std::mutex m_WorkerMutex;
    std::condition_variable m_WorkerWake;
    std::condition_variable m_WorkerDone;
    std::condition_variable m_MainCallDone;
    const std::function<void()>* m_MainCall = nullptr;
    std::thread m_Worker;
    std::vector<Completion> m_Batch;
    bool m_HasBatch = false;
    bool m_Stop = false;
};

LocalKit& Kit()
{
    static LocalKit s_Kit;
    return s_Kit;
}

const char* const kClassNames[] = {"GKLocalPlayer",
                                   "GKPlayer",
                                   "GKScore",
                                   "GKLeaderboard",
                                   "GKAchievement",
                                   "GKAchievementDescription",
                                   "GKGameCenterViewController",
                                   "GKLeaderboardViewController",
                                   "GKAchievementViewController"};

// The local player is tried first, then the others. The pointer refers into the store, so it holds
// good only while the kit's mutex is held and the list is unchanged; callers copy what they need.
const Player* FindPlayer(const Store& store, const std::string& playerID)
{
    if (store.localPlayer.player.playerID == playerID)
        return &store.localPlayer.player;
    for (const Player& player : store.players)
    {
        if (player.playerID == playerID)
            return &player;
    }
    return nullptr;
}

// Sorts from highest to lowest and numbers from 1. The stable sort leaves equal values in their
// earlier order, with different ranks: 30, 50, 30 becomes 50 (1), 30 (2), 30 (3).
void RankScores(std::vector<Score>& scores)
{
    std::stable_sort(scores.begin(), scores.end(), [](const Score& a, const Score& b) { return a.value > b.value; });
    for (size_t i = 0; i < scores.size(); ++i)
        scores[i].rank = static_cast<int32_t>(i + 1);
}

// Answers "not authenticated" for requests the local player must be signed in for.
const char kNotAuthenticatedError[] = "The requested operation could not be completed because local player has not been authenticated.";
const char kFailingError[] = "The fake Game Center refused the player.";
} // namespace

// ---- Store reading and writing ---------------------------------------------------------

bool ReadStore(const void* bytes, size_t size, Store& out, std::string& error)
{
    out = Store();
    error.clear();
    if (bytes == nullptr || size == 0 || size > std::numeric_limits<uint32_t>::max())
    {
        error = "the store is empty or too large";
        return false;
    }
    plist_t root = nullptr;
    plist_from_memory(static_cast<const char*>(bytes), static_cast<uint32_t>(size), &root);
    if (root == nullptr || plist_get_node_type(root) != PLIST_DICT)
    {
        plist_free(root);
        error = "the store is no property-list dictionary";
        return false;
    }
    StoreReader reader(error);
    if (plist_t local = reader.Get(root, "localPlayer", PLIST_DICT))
    {
        ReadPlayer(reader, local, out.localPlayer.player);
        reader.Bool(local, "underage", out.localPlayer.underage);
        reader.Bool(local, "signInNeeded", out.localPlayer.signInNeeded);
        reader.Strings(local, "friends", out.localPlayer.friendIDs);
    }
    reader.Bool(root, "failing", out.failing);
    reader.Dictionaries(root, "players",
                        [&](plist_t dict)
                        {
                            Player player;
                            ReadPlayer(reader, dict, player);
                            out.players.push_back(std::move(player));
                        });
    reader.Dictionaries(root, "achievementDescriptions",
                        [&](plist_t dict)
                        {
                            AchievementDescription description;
                            reader.String(dict, "identifier", description.identifier);
                            reader.String(dict, "title", description.title);
                            reader.String(dict, "achievedDescription", description.achievedDescription);
                            reader.String(dict, "unachievedDescription", description.unachievedDescription);
                            reader.Bool(dict, "hidden", description.hidden);
                            int64_t points = 0;
                            reader.Int(dict, "maximumPoints", points);
                            // Clamped while still 64 bits wide, so the narrowing cannot change the
                            // value: 5000000000 becomes 100000 and -1 becomes 0.
                            description.maximumPoints = static_cast<int32_t>(std::clamp<int64_t>(points, 0, 100000));
                            reader.Data(dict, "image", description.image);
                            out.descriptions.push_back(std::move(description));
                        });
    reader.Dictionaries(root, "achievements",
                        [&](plist_t dict)
                        {
                            Achievement achievement;
                            reader.String(dict, "identifier", achievement.identifier);
                            reader.Real(dict, "percentComplete", achievement.percentComplete);
                            reader.Bool(dict, "hidden", achievement.hidden);
                            reader.Real(dict, "lastReportedDate", achievement.lastReportedDate);
                            out.achievements.push_back(std::move(achievement));
                        });
    reader.Dictionaries(root, "leaderboards",
                        [&](plist_t dict)
                        {
                            Leaderboard board;
                            reader.String(dict, "identifier", board.identifier);
                            reader.String(dict, "title", board.title);
                            reader.Dictionaries(dict, "scores",
                                                [&](plist_t scoreDict)
                                                {
                                                    Score score;
                                                    // The score's dictionary holds no board identifier,
                                                    // so it is taken from the board, which is why the
                                                    // board's identifier is read before its scores.
                                                    score.leaderboardID = board.identifier;
                                                    reader.String(scoreDict, "playerID", score.playerID);
                                                    reader.Int(scoreDict, "value", score.value);
                                                    reader.Real(scoreDict, "date", score.date);
                                                    board.scores.push_back(std::move(score));
                                                });
                            RankScores(board.scores);
                            out.leaderboards.push_back(std::move(board));
                        });
    plist_free(root);
    if (reader.Failed())
    {
        // The callbacks may have added half-read entries, so the store is emptied again; error
        // keeps the reason.
        out = Store();
        return false;
    }
    return true;
}

std::string WriteStore(const Store& store)
{
    plist_t root = plist_new_dict();
    plist_t local = PlayerNode(store.localPlayer.player);
    plist_dict_set_item(local, "underage", plist_new_bool(store.localPlayer.underage ? 1 : 0));
    plist_dict_set_item(local, "signInNeeded", plist_new_bool(store.localPlayer.signInNeeded ? 1 : 0));
    plist_t friends = plist_new_array();
    for (const std::string& id : store.localPlayer.friendIDs)
        plist_array_append_item(friends, plist_new_string(id.c_str()));
    plist_dict_set_item(local, "friends", friends);
    plist_dict_set_item(root, "localPlayer", local);
    plist_dict_set_item(root, "failing", plist_new_bool(store.failing ? 1 : 0));

    plist_t players = plist_new_array();
    for (const Player& player : store.players)
        plist_array_append_item(players, PlayerNode(player));
    plist_dict_set_item(root, "players", players);

    plist_t descriptions = plist_new_array();
    for (const AchievementDescription& description : store.descriptions)
    {
        plist_t dict = plist_new_dict();
        SetString(dict, "identifier", description.identifier);
        SetString(dict, "title", description.title);
        SetString(dict, "achievedDescription", description.achievedDescription);
        SetString(dict, "unachievedDescription", description.unachievedDescription);
        plist_dict_set_item(dict, "hidden", plist_new_bool(description.hidden ? 1 : 0));
        plist_dict_set_item(dict, "maximumPoints", plist_new_uint(static_cast<uint64_t>(description.maximumPoints)));
        SetImage(dict, "image", description.image);
        plist_array_append_item(descriptions, dict);
    }
    plist_dict_set_item(root, "achievementDescriptions", descriptions);

    plist_t achievements = plist_new_array();
    for (const Achievement& achievement : store.achievements)
    {
        plist_t dict = plist_new_dict();
        SetString(dict, "identifier", achievement.identifier);
        plist_dict_set_item(dict, "percentComplete", plist_new_real(achievement.percentComplete));
        plist_dict_set_item(dict, "hidden", plist_new_bool(achievement.hidden ? 1 : 0));
        plist_dict_set_item(dict, "lastReportedDate", plist_new_real(achievement.lastReportedDate));
        plist_array_append_item(achievements, dict);
    }
    plist_dict_set_item(root, "achievements", achievements);

    plist_t leaderboards = plist_new_array();
    for (const Leaderboard& board : store.leaderboards)
    {
        plist_t dict = plist_new_dict();
        SetString(dict, "identifier", board.identifier);
        SetString(dict, "title", board.title);
        plist_t scores = plist_new_array();
        for (const Score& score : board.scores)
        {
            plist_t scoreDict = plist_new_dict();
            SetString(scoreDict, "playerID", score.playerID);
            plist_dict_set_item(scoreDict, "value", plist_new_uint(static_cast<uint64_t>(score.value)));
            plist_dict_set_item(scoreDict, "date", plist_new_real(score.date));
            plist_array_append_item(scores, scoreDict);
        }
        plist_dict_set_item(dict, "scores", scores);
        plist_array_append_item(leaderboards, dict);
    }
    plist_dict_set_item(root, "leaderboards", leaderboards);

    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    std::string text(xml != nullptr ? xml : "", xml != nullptr ? length : 0);
    std::free(xml);
    plist_free(root);
    return text;
}

namespace
{
uint32_t Crc32(const uint8_t* bytes, size_t length, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < length; ++i)
    {
        crc ^= bytes[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the constant
        // is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Reducing both sums after each byte keeps them below 65521, so each fits its 16 bits. For the row
// 0, 200, 40, 40 a runs 1, 201, 241, 281 and b runs 1, 202, 443, 724, which gives 0x02D40119.
uint32_t Adler32(const uint8_t* bytes, size_t length)
{
    uint32_t a = 1;
    uint32_t b = 0;
    for (size_t i = 0; i < length; ++i)
    {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Most significant byte first, as PNG and zlib want it: 1 becomes 00 00 00 01.
void AppendBig32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data together, hence the
// joined copy. Empty data is allowed, as for IEND. type must point to four characters.
void AppendChunk(std::string& out, const char type[4], const std::string& data)
{
    AppendBig32(out, static_cast<uint32_t>(data.size()));
    std::string typed(type, 4);
    typed += data;
    out += typed;
    AppendBig32(out, Crc32(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}

std::string SmallPNG(uint8_t red, uint8_t green, uint8_t blue)
{
    // The byte strings here are given with their length, since some hold zero bytes, at which a
    // plain C string would end.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendBig32(header, 1);
    AppendBig32(header, 1);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    AppendChunk(png, "IHDR", header);
    // One stored deflate block of the row: filter 0 and the pixel.
    const uint8_t row[4] = {0, red, green, blue};
    std::string deflate("\x78\x01\x01\x04\x00\xfb\xff", 7);
    deflate.append(reinterpret_cast<const char*>(row), 4);
    // The checksum is taken over the plain row, not over the deflate bytes around it.
    AppendBig32(deflate, Adler32(row, 4));
    AppendChunk(png, "IDAT", deflate);
    AppendChunk(png, "IEND", std::string());
    return png;
}
} // namespace

bool MakePresetStore(const std::string& name, Store& out)
{
    out = Store();
    if (name == "empty")
        return true;
    if (name != "signed-in" && name != "sign-in needed" && name != "failing")
        return false;
    out.localPlayer.player = Player{"Tester", "T:1", SmallPNG(200, 40, 40)};
    out.localPlayer.signInNeeded = name == "sign-in needed";
    out.failing = name == "failing";
    // G:2 is a friend and G:3 is not, so a friends-only query has a player to leave out.
    out.localPlayer.friendIDs = {"G:2"};
    out.players = {Player{"Friend", "G:2", SmallPNG(40, 200, 40)}, Player{"Rival", "G:3", SmallPNG(40, 40, 200)}};
    out.descriptions = {AchievementDescription{"achievement_level_8", "Level 8", "You finished level 8.", "Finish level 8.", false, 10,
                                               SmallPNG(250, 200, 0)}};
    out.leaderboards = {Leaderboard{"best_level", "Best level", {}}};
    return true;
}

// ---- The kit's life ---------------------------------------------------------------

bool OpenLocalKit(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "The Game Center store '" + path + "' cannot be read.";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Read into a local store, so a file that cannot be read or is not valid leaves the kit as it
    // was.
    Store store;
    std::string why;
    if (!ReadStore(bytes.data(), bytes.size(), store, why))
    {
        error = "The Game Center store '" + path + "' is not valid: " + why + ".";
        return false;
    }
    // This call closes the kit, which clears the path, and locks the mutex itself; so the lock and
    // the path come after it. From then on changes are saved to the file.
    OpenLocalKitInMemory(store);
    std::lock_guard<std::mutex> lock(Kit().mutex);
    Kit().path = path;
    return true;
}

void OpenLocalKitInMemory(const Store& store, int32_t latencyFrames)
{
    CloseLocalKit();
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    kit.open = true;
    // Latency is on or off: 5 counts as 1, and 0 or below as 0.
    kit.latencyFrames = latencyFrames > 0 ? 1 : 0;
    kit.store = store;
    // The given store may be a snapshot of a signed-in player; a newly opened kit starts signed
    // out.
    kit.store.localPlayer.authenticated = false;
}

void CloseLocalKit()
{
    LocalKit& kit = Kit();
    // These take the old callbacks out of the kit, so that they are destroyed after the lock is
    // released: what they captured may run code of its own that calls the kit. The dropped
    // completions never run.
    std::vector<Scheduled> dropped;
    std::function<void()> didFinish;
    AuthenticateHandler handler;
    {
        std::lock_guard<std::mutex> lock(kit.mutex);
        kit.open = false;
        kit.path.clear();
        kit.store = Store();
        dropped.swap(kit.pending);
        handler.swap(kit.authenticateHandler);
        didFinish.swap(kit.didFinish);
        kit.presented.clear();
        kit.viewOpen = false;
        kit.frame = 0;
    }
    // Joined without the kit's mutex, because a completion still running on the worker may need it
    // to finish.
    kit.StopWorker();
}

Store GetStoreSnapshot()
{
    std::lock_guard<std::mutex> lock(Kit().mutex);
    return Kit().store;
}

bool IsAvailable()
{
    std::lock_guard<std::mutex> lock(Kit().mutex);
    return Kit().open;
}

bool LoadFramework(const char* path)
{
    return path != nullptr && std::strcmp(path, kFrameworkPath) == 0 && IsAvailable();
}

bool ClassResolves(const char* name)
{
    if (name == nullptr || !IsAvailable())
        return false;
    for (const char* known : kClassNames)
    {
        if (std::strcmp(known, name) == 0)
            return true;
    }
    return false;
}

LocalPlayer GetLocalPlayer()
{
    std::lock_guard<std::mutex> lock(Kit().mutex);
    return Kit().open ? Kit().store.localPlayer : LocalPlayer();
}

// ---- Requests ------------------------------------------------------------------------

void SetAuthenticateHandler(AuthenticateHandler handler)
{
    LocalKit& kit = Kit();
    std::unique_lock<std::mutex> lock(kit.mutex);
    if (!kit.open)
    {
        // Nothing is delivered from the queue while the kit is closed, so the handler is called
        // right here, after unlocking so that it may call the kit.
        lock.unlock();
        if (handler)
            handler(false, std::string(kNotSupportedError));
        return;
    }
    // Kept beyond this call: FinishSignIn and CloseOpenView report through it.
    kit.authenticateHandler = handler;
    if (kit.store.failing)
    {
        kit.Schedule([handler] { handler(false, std::string(kFailingError)); });
        return;
    }
    // True as first argument tells the handler that a sign-in is still needed; authenticated stays
    // false until FinishSignIn. A player already signed in skips this.
    if (kit.store.localPlayer.signInNeeded && !kit.store.localPlayer.authenticated)
    {
        kit.Schedule([handler] { handler(true, Error()); });
        return;
    }
    // Takes effect now, while the handler hears of it when its frame comes, so GetLocalPlayer can
    // show the player signed in before that.
    kit.store.localPlayer.authenticated = true;
    kit.Schedule([handler] { handler(false, Error()); });
}

void LoadPhoto(const std::string& playerID, std::function<void(const Image& photo, const Error& error)> completion)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    if (!kit.open)
        return;
    // An unknown player and one without a photo get the same error. The photo is looked up now, so
    // a store changed later does not alter what the completion gets.
    const Player* player = FindPlayer(kit.store, playerID);
    Image photo = player != nullptr ? player->photo : Image();
    Error error = photo ? Error() : Error("The player has no photo.");
    kit.Schedule([completion, photo, error] { completion(photo, error); });
}

void LoadFriendPlayers(std::function<void(const std::vector<Player>& players, const Error& error)> completion)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    if (!kit.open)
        return;
    std::vector<Player> friends;
    Error error;
    if (!kit.store.localPlayer.authenticated)
        error = kNotAuthenticatedError;
    else
    {
        // An identifier without a player record is skipped without an error, so the answer can be
        // shorter than the list.
        for (const std::string& id : kit.store.localPlayer.friendIDs)
        {
            if (const Player* player = FindPlayer(kit.store, id))
                friends.push_back(*player);
        }
    }
    kit.Schedule([completion, friends, error] { completion(friends, error); });
}

void LoadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                               std::function<void(const std::vector<Player>& players, const Error& error)> completion)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    if (!kit.open)
        return;
    std::vector<Player> players;
    // Keeps the order and the repeats of the request. The error comes when nothing was found,
    // which includes an empty request; one hit among several is a success.
    for (const std::string& id : identifiers)
    {
        if (const Player* player = FindPlayer(kit.store, id))
            players.push_back(*player);
    }
    Error error = players.empty() ? Error("The requested players were not found.") : Error();
    kit.Schedule([completion, players, error] { completion(players, error); });
}

void LoadAchievementDescriptions(
    std::function<void(const std::vector<AchievementDescription>& descriptions, const Error& error)> completion)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    if (!kit.open)
        return;
    std::vector<AchievementDescription> descriptions = kit.store.descriptions;
    kit.Schedule([completion, descriptions] { completion(descriptions, Error()); });
}

void LoadAchievementImage(const std::string& identifier, std::function<void(const Image& image, const Error& error)> completion)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    if (!kit.open)
        return;
    Image image;
    // The search runs to the end, so of several entries with the same identifier the last one's
    // image is taken.
    for (const AchievementDescription& description : kit.store.descriptions)
    {
        if (description.identifier == identifier)
            image = description.image;
    }
    Error error = image ? Error() : Error("The achievement has no image.");
    kit.Schedule([completion, image, error] { completion(image, error); });
}

void LoadAchievements(std::function<void(const std::vector<Achievement>& achievements, const Error& error)> completion)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    if (!kit.open)
        return;
    std::vector<Achievement> achievements;
    Error error;
    if (!kit.store.localPlayer.authenticated)
        error = kNotAuthenticatedError;
    else
        achievements = kit.store.achievements;
    kit.Schedule([completion, achievements, error] { completion(achievements, error); });
}

namespace
{
// A change of the store the local player makes: refused for a failing store
// or a player not signed in; kept only when the file was replaced, else
// undone. The completion gets the outcome a frame later.
void ChangeStore(const std::function<void(Store&)>& change, std::function<void(const Error& error)> completion)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    if (!kit.open)
        return;
    Error error;
    if (kit.store.failing || !kit.store.localPlayer.authenticated)
        error = kit.store.failing ? kFailingError : kNotAuthenticatedError;
    else
    {
        // A full copy to go back to. The change runs under the mutex and therefore must not call
        // the kit.
        const Store before = kit.store;
        change(kit.store);
        std::string why;
        if (!kit.Save(why))
        {
            kit.store = before;
            error = why;
        }
    }
    kit.Schedule([completion, error] { completion(error); });
}
} // namespace

void ReportAchievements(const std::vector<Achievement>& achievements, std::function<void(const Error& error)> completion)
{
    // The change runs before ChangeStore returns, which is why it may capture the argument by
    // reference.
    ChangeStore(
        [&](Store& store)
        {
            for (const Achievement& reported : achievements)
            {
                auto found = std::find_if(store.achievements.begin(), store.achievements.end(),
                                          [&](const Achievement& stored) { return stored.identifier == reported.identifier; });
                // The new entry replaces the stored one whole, with a fresh date: 100 percent
                // followed by 40 leaves 40.
                Achievement entry = reported;
                entry.lastReportedDate = Now();
                if (found != store.achievements.end())
                    *found = entry;
                else
                    store.achievements.push_back(entry);
            }
        },
        std::move(completion));
}

void ResetAchievements(std::function<void(const Error& error)> completion)
{
    ChangeStore([](Store& store) { store.achievements.clear(); }, std::move(completion));
}

void ReportScores(const std::vector<Score>& scores, std::function<void(const Error& error)> completion)
{
    ChangeStore(
        [&](Store& store)
        {
            for (const Score& reported : scores)
            {
                auto board = std::find_if(store.leaderboards.begin(), store.leaderboards.end(),
                                          [&](const Leaderboard& stored) { return stored.identifier == reported.leaderboardID; });
                if (board == store.leaderboards.end())
                {
                    store.leaderboards.push_back(Leaderboard{reported.leaderboardID, std::string(), {}});
                    // push_back may move the array, so the iterator is fetched anew.
                    board = store.leaderboards.end() - 1;
                }
                Score entry = reported;
                // Scores are reported for the local player, whatever playerID and date the caller
                // filled in.
                entry.playerID = store.localPlayer.player.playerID;
                entry.date = Now();
                // An equal value does not replace the stored score, which keeps its earlier date:
                // after 50, a second 50 or a 30 changes nothing.
                auto own = std::find_if(board->scores.begin(), board->scores.end(),
                                        [&](const Score& stored) { return stored.playerID == entry.playerID; });
                // A board keeps each player's best.
                if (own == board->scores.end())
                    board->scores.push_back(entry);
                else if (entry.value > own->value)
                    *own = entry;
                RankScores(board->scores);
            }
        },
        std::move(completion));
}

void LoadScores(const LeaderboardQuery& query, std::function<void(const LeaderboardAnswer& answer, const Error& error)> completion)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    if (!kit.open)
        return;
    LeaderboardAnswer answer;
    Error error;
    auto board = std::find_if(kit.store.leaderboards.begin(), kit.store.leaderboards.end(),
                              [&](const Leaderboard& stored) { return stored.identifier == query.identifier; });
    if (!kit.store.localPlayer.authenticated)
        error = kNotAuthenticatedError;
    else if (board == kit.store.leaderboards.end())
        error = "The requested leaderboard does not exist.";
    else
    {
        answer.title = board->title;
        std::set<std::string> wanted;
        if (query.playerIDs)
            wanted.insert(query.playerIDs->begin(), query.playerIDs->end());
        if (query.playerScope == 1)
        {
            // Scope 1 covers the friends and the local player. With named players it becomes the
            // overlap: G:2 and G:3 asked for, with G:2 the one friend, leaves G:2.
            std::set<std::string> friends(kit.store.localPlayer.friendIDs.begin(), kit.store.localPlayer.friendIDs.end());
            friends.insert(kit.store.localPlayer.player.playerID);
            if (wanted.empty())
                wanted = friends;
            else
                std::erase_if(wanted, [&](const std::string& id) { return friends.count(id) == 0; });
        }
        // Kept apart from wanted, which may be empty because nothing was asked for or because the
        // overlap is empty. Asking for G:3 alone when G:2 is the one friend must give no scores,
        // not the whole board.
        const bool filtered = query.playerIDs.has_value() || query.playerScope == 1;
        std::vector<Score> chosen;
        const double now = Now();
        // timeScope 0 means the last day, 1 the last seven days, and other values set no limit,
        // marked by -1. A score aged exactly the window still counts.
        const double window = query.timeScope == 0 ? 86400.0 : query.timeScope == 1 ? 7 * 86400.0 : -1.0;
        for (const Score& score : board->scores)
        {
            if (filtered && wanted.count(score.playerID) == 0)
                continue;
            if (window >= 0.0 && now - score.date > window)
                continue;
            chosen.push_back(score);
            if (score.playerID == kit.store.localPlayer.player.playerID)
                answer.localPlayerScore = score;
        }
        // Ranks in the answer count among the chosen scores: with 50 by G:3 and 30 by T:1, a
        // friends query without G:3 moves T:1 from rank 2 to 1. The copy in localPlayerScore was
        // taken before this, so it is fetched again below.
        RankScores(chosen);
        if (answer.localPlayerScore)
        {
            for (const Score& score : chosen)
            {
                if (score.playerID == answer.localPlayerScore->playerID)
                    answer.localPlayerScore = score;
            }
        }
        // Counts the chosen scores before the range cuts them, so it can be larger than the list
        // returned.
        answer.maxRange = static_cast<uint32_t>(chosen.size());
        // rangeLocation counts from 1, and lower values are taken as 1: location 3 with length 2
        // gives indices 2 and 3. A range past the end gives an empty list without an error.
        const int64_t first = std::max<int64_t>(query.rangeLocation, 1) - 1;
        const int64_t last = first + std::max<int64_t>(query.rangeLength, 0);
        for (int64_t i = first; i < last && i < static_cast<int64_t>(chosen.size()); ++i)
            answer.scores.push_back(chosen[static_cast<size_t>(i)]);
    }
    kit.Schedule([completion, answer, error] { completion(answer, error); });
}

// ---- Views ----------------------------------------------------------------------------

void PresentView(const PresentedView& view, std::function<void()> didFinish)
{
    LocalKit& kit = Kit();
    std::lock_guard<std::mutex> lock(kit.mutex);
    // One view is open at a time: a further one takes over didFinish, and the callback it replaces
    // is not run.
    kit.presented.push_back(view);
    kit.viewOpen = true;
    kit.didFinish = std::move(didFinish);
}

std::vector<PresentedView> GetPresentedViews()
{
    std::lock_guard<std::mutex> lock(Kit().mutex);
    return Kit().presented;
}

bool HasOpenView()
{
    std::lock_guard<std::mutex> lock(Kit().mutex);
    return Kit().viewOpen;
}

bool FinishSignIn()
{
    LocalKit& kit = Kit();
    std::unique_lock<std::mutex> lock(kit.mutex);
    if (!kit.open || !kit.viewOpen || kit.presented.empty() || kit.presented.back().kind != "signin")
        return false;
    // didFinish is dropped without a call; the handler reports the end of the sign-in instead,
    // through the queue. Without a handler the player is signed in all the same.
    kit.viewOpen = false;
    kit.didFinish = nullptr;
    kit.store.localPlayer.authenticated = true;
    if (AuthenticateHandler handler = kit.authenticateHandler)
        kit.Schedule([handler] { handler(false, Error()); });
    return true;
}

bool CloseOpenView()
{
    LocalKit& kit = Kit();
    std::function<void()> didFinish;
    {
        std::lock_guard<std::mutex> lock(kit.mutex);
        if (!kit.viewOpen)
            return false;
        kit.viewOpen = false;
        // Taken out under the lock and called after it, so it may present the next view or send
        // requests.
        didFinish.swap(kit.didFinish);
        // A sign-in view closed without signing in ends the authentication.
        if (!kit.presented.empty() && kit.presented.back().kind == "signin" && kit.authenticateHandler)
        {
            AuthenticateHandler handler = kit.authenticateHandler;
            kit.Schedule([handler] { handler(false, std::string("The user canceled the sign-in.")); });
        }
    }
    if (didFinish)
        didFinish();
    return true;
}

// ---- The shell clock ----------------------------------------------------------------

void AdvanceFrame()
{
    LocalKit& kit = Kit();
    // Without latency what completions start runs in the same step, within bounds.
    for (int round = 0; round < 16; ++round)
    {
        // With latency one round is run. Without it, completions that send new requests get up to
        // 16 rounds, after which the rest waits for the next step, so an endless chain cannot hold
        // the frame.
        std::vector<Completion> due;
        {
            std::lock_guard<std::mutex> lock(kit.mutex);
            if (!kit.open)
                return;
            // Due means stamped earlier than this. With latency, a request made in frame 0 stays
            // at the first call (0 is not below 0) and runs at the second, when frame is 1.
            // Without latency the largest number makes everything due.
            const int64_t before = kit.latencyFrames == 0 ? std::numeric_limits<int64_t>::max() : kit.frame;
            // The entries that stay go to the front and the due ones to the back, both in their
            // old order, so completions run in the order of their requests.
            auto split = std::stable_partition(kit.pending.begin(), kit.pending.end(),
                                               [&](const Scheduled& scheduled) { return scheduled.frame >= before; });
            for (auto it = split; it != kit.pending.end(); ++it)
                due.push_back(std::move(it->run));
            kit.pending.erase(split, kit.pending.end());
        }
        if (due.empty())
            break;
        // No lock is held here, as the completions may call the kit from the worker.
        kit.RunOnWorker(std::move(due));
        std::lock_guard<std::mutex> lock(kit.mutex);
        if (kit.latencyFrames != 0)
            break;
    }
    // After the run, so what the completions start counts from this frame.
    std::lock_guard<std::mutex> lock(kit.mutex);
    ++kit.frame;
}

void RunOnMainThread(const std::function<void()>& call)
{
    // False means that this is not the worker inside a batch, so the call is made on the current
    // thread.
    if (!Kit().RunOnMain(call))
        call();
}

size_t GetPendingCount()
{
    std::lock_guard<std::mutex> lock(Kit().mutex);
    // Completions already taken for the running batch are no longer counted.
    return Kit().pending.size();
}
} // namespace GameKit
