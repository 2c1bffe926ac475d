/*
 * Groups serialized events into sessions, keeps each session as a small folder on disk and hands
 * closed sessions to a listener. QueueEvent wraps an event in a job; on the scheduler's worker
 * AddEvent puts it into the current of four container slots, and ArchiveContainer later saves that
 * container, tells the listener and frees the slot unless the listener took it. A session closes
 * when it is full, when an event's flag or differing dispatch form demands it, when its timer runs
 * out, or on pause, stop or request. The calling thread and the worker share atomics for state,
 * current slot, pending jobs and timer, while container contents are changed in the jobs.
 * Initialize must come before StartSession, and StartSession before events are accepted.
 */
#include "Runtime/CloudServices/SessionEventQueue.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"
#include "Runtime/CloudServices/CloudJson.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/Strings/Format.h"

namespace KorvaEngine::CloudWebService
{
namespace
{
// Feeds session ids; wraps at 65536.
std::atomic<uint16_t> s_SessionCounter{0};

// Leaves five decimal digits for the counter. Its largest value, 65535, fits, so it can never
// spill into the seconds part of an id.
constexpr uint64_t kSessionIdScale = 100000;
// Starts both halves of the header hash in Save. Load takes the folder name as given and never
// recomputes the hash, so folders already on disk do not depend on this value.
constexpr uint64_t kFolderHashSeed = 0x12345678;
// File attribute flags 2 and 8 asked of every archive file before it opens.
constexpr uint32_t kArchiveFileAttributes = 10;

// Replaces the file with the text: written under a temporary name beside it
// and renamed over it, so that a crash mid-write keeps the old contents.
bool ReplaceFile(const EngineString& folder, const char* name, const EngineString& text)
{
    // The temporary lies in the same folder as its target, so the rename stays within one file
    // system.
    const EngineString path = AppendPathName(folder, name);
    const EngineString temporary = path + ".tmp";
    SetFileAttributes(path.c_str(), kArchiveFileAttributes, kArchiveFileAttributes);
    if (!WriteBytesToFile(text.data(), text.size(), temporary.c_str()))
    {
        DeleteFileOrDirectory(temporary.c_str());
        return false;
    }
    // std::rename knows nothing of the engine's path rules, so both paths are made absolute first.
    // On failure the temporary goes and the old file stays as it was.
    if (std::rename(PathToAbsolute(temporary.c_str()).c_str(), PathToAbsolute(path.c_str()).c_str()) != 0)
    {
        DeleteFileOrDirectory(temporary.c_str());
        return false;
    }
    return true;
}

// The whole file, empty when it is missing or unreadable.
EngineString ReadWholeFile(const EngineString& path)
{
    EngineString text;
    // The text is cleared on failure because a read that broke off may have left part of the file
    // in it.
    if (!ReadStringFromFile(&text, path.c_str()))
        text.clear();
    return text;
}

// Whether a text of flags 0 written bare would load differently: empty (no
// line), or beginning with a "(digits)" prefix of its own.
bool NeedsFlagsPrefix(const EngineString& text)
{
    if (text.empty())
        return true;
    uint32_t flags = 0;
    EngineString parsed;
    // Runs the loader's own parser, so the two can't drift apart. "(7)x" parses to "x", which is
    // shorter, so Save writes "(0)(7)x" and Load gets back flags 0 and the full text.
    SessionContainer::ParseEventLine(text.data(), text.size(), flags, parsed);
    return parsed.size() != text.size();
}

// Payload of one add job. It is allocated in QueueEvent and deleted by the job itself once the
// event is stored.
struct AddEventJob
{
    SessionEventQueue* queue;
    // Carries a reference of its own, taken in QueueEvent and released after AddEvent, so the
    // caller may release the event while the job still waits.
    QueuedEvent* event;
};

// Payload shared by the two archive jobs: the one for whichever container is current when it runs,
// and the timer's, which names one particular session.
struct ArchiveJob
{
    SessionEventQueue* queue;
    // The timer's token (slot index, session time), or 0 for the current container.
    uint64_t token;
};

// Slot in the low 16 bits, session time above them. Time 1700000000 in slot 2 gives
// 111411200000002, and masking with 0xFFFF gives back 2. The time part tells a reused slot from
// the session that held it before.
uint64_t TimerToken(const SessionContainer& container)
{
    return (static_cast<uint64_t>(container.sessionTime) << 16) | container.slotIndex;
}
} // namespace

// ---- QueuedEvent

QueuedEvent* QueuedEvent::Create(const EngineString& text, uint32_t flags, uint32_t kind, const EngineString& targetUrl)
{
    // The count starts at one, and that reference belongs to the caller, who must release it or
    // hand it on as Load does.
    QueuedEvent* event = KORVA_NEW(QueuedEvent, MemLabel::CloudService);
    event->text = text;
    event->flags = flags;
    event->kind = kind;
    event->targetUrl = targetUrl;
    return event;
}

void QueuedEvent::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
    // Nothing may touch the event after this call.
    if (m_References.fetch_sub(1, std::memory_order_seq_cst) == 1)
        KORVA_DELETE(this, MemLabel::CloudService);
}

// ---- SessionContainer

SessionContainer::~SessionContainer()
{
    for (QueuedEvent* event : events)
        event->Release();
}

// Makes the slot free for AllocateContainer again. The archive folder, slot index and owner stay,
// since Initialize sets them once for the slot's whole life.
void SessionContainer::Reset()
{
    folderName.clear();
    sessionHeader.clear();
    dispatchOverride.clear();
    for (QueuedEvent* event : events)
        event->Release();
    events.clear();
    inUse = dirty = taken = timerArmed = timedOut = false;
    sessionId = 0;
    sessionTime = 0;
    sessionCounter = 0;
}

void SessionContainer::SetSessionId(uint64_t id)
{
    sessionId = id;
    // Undoes the packing of EnsureSessionId: 170000000000007 splits into time 1700000000 and
    // counter 7.
    sessionTime = static_cast<uint32_t>(id / kSessionIdScale);
    sessionCounter = static_cast<uint16_t>(id % kSessionIdScale);
}

void SessionContainer::EnsureSessionId()
{
    // An id is kept once given, because the folder name and the timer token are built from it.
    if (sessionId != 0)
        return;
    const uint64_t time = GetCloudClock().WallSeconds();
    // The counter keeps sessions opened within the same second apart.
    const uint16_t counter = s_SessionCounter.fetch_add(1, std::memory_order_relaxed);
    SetSessionId(time * kSessionIdScale + counter);
}

void SessionContainer::AddEvent(QueuedEvent& event)
{
    // The container's own reference, given back by RemoveFirstEvents, Reset or the destructor.
    event.AddRef();
    events.push_back(&event);
    EnsureSessionId();
    dirty = true;
}

void SessionContainer::RemoveFirstEvents(size_t count)
{
    if (events.empty())
        return;
    // A count beyond the list removes everything instead of running past its end. The folder on
    // disk keeps the removed events until the next Save, which is why the container turns dirty.
    const size_t removed = std::min(count, events.size());
    for (size_t i = 0; i < removed; ++i)
        events[i]->Release();
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(removed));
    dirty = true;
}

EngineString SessionContainer::FolderPath() const
{
    return AppendPathName(archiveFolder, folderName);
}

bool SessionContainer::Save()
{
    // The name is fixed at the first save, so later saves rewrite the same folder. It joins the
    // session id with the low 32 bits of the header's hash.
    if (folderName.empty())
    {
        EnsureSessionId();
        uint64_t first = kFolderHashSeed;
        uint64_t second = kFolderHashSeed;
        SpookyHash::Hash128(sessionHeader.data(), sessionHeader.size(), &first, &second);
        folderName = Format("%llu.%08x", static_cast<unsigned long long>(sessionId), static_cast<uint32_t>(first));
    }
    const EngineString path = FolderPath();
    // An existing path must be a folder, as a plain file of that name fails the save. A missing
    // one is created.
    if (PathExists(path.c_str()) ? !IsDirectoryCreated(path.c_str()) : !CreateDirectory(path.c_str()))
        return false;

    EngineString lines;
    for (const QueuedEvent* event : events)
    {
        // A text that would read back as flags or as no line at all keeps
        // its flags 0 in the prefix.
        if (event->flags != 0 || NeedsFlagsPrefix(event->text))
            lines += Format("(%u)", event->flags);
        lines += event->text;
        lines += '\n';
    }
    // A file without events is still written; it only counts as failed.
    const bool eventsWritten = ReplaceFile(path, "e", lines) && !events.empty();
    const bool headerWritten = ReplaceFile(path, "s", sessionHeader);
    // The override's result doesn't count towards success. An empty override writes no "g", and
    // Load reads a missing "g" back as empty.
    if (!dispatchOverride.empty())
        ReplaceFile(path, "g", dispatchOverride);
    // One written file is enough to call the folder saved. When both fail, dirty stays set so that
    // a later Save can try again.
    if (!eventsWritten && !headerWritten)
        return false;
    dirty = false;
    return true;
}

// Splits "(3)abc" into flags 3 and text "abc". Anything that doesn't match completely, such as
// "()", "(12" or a number above 4294967295, is kept whole as text with flags 0.
void SessionContainer::ParseEventLine(const char* line, size_t length, uint32_t& flags, EngineString& text)
{
    flags = 0;
    if (length >= 3 && line[0] == '(')
    {
        size_t at = 1;
        uint64_t value = 0;
        // The bound on value ends the loop soon after 32 bits are exceeded, so a long run of
        // digits can't overflow the 64-bit value. The same bound below then rejects the prefix.
        while (at < length && line[at] >= '0' && line[at] <= '9' && value <= UINT32_MAX)
            value = value * 10 + static_cast<uint64_t>(line[at++] - '0');
        if (at > 1 && at < length && line[at] == ')' && value <= UINT32_MAX)
        {
            flags = static_cast<uint32_t>(value);
            text.assign(line + at + 1, length - at - 1);
            return;
        }
    }
    text.assign(line, length);
}

bool SessionContainer::Load(const EngineString& name, char* buffer, size_t bufferSize)
{
    // strtoull stops at the dot, so only the id part of "<id>.<hash>" is read.
    SetSessionId(std::strtoull(name.c_str(), nullptr, 10));
    folderName = name;
    const EngineString path = FolderPath();

    for (QueuedEvent* event : events)
        event->Release();
    events.clear();
    bool eventsRead = false;
    File file;
    const EngineString eventsPath = AppendPathName(path, "e");
    // A buffer of size 0 is refused here, as reading through it could make no progress.
    if (bufferSize > 0 && file.Open(eventsPath.c_str(), 0) && file.GetFileLength() > 0)
    {
        eventsRead = true;
        // Collects a line that crosses buffer ends. With a 4-byte buffer, "abcdef" and its line
        // break arrive as "abcd" and "ef", and become one event at the line break.
        EngineString carry;
        uint64_t left = file.GetFileLength();
        while (left > 0)
        {
            const uint64_t read = file.Read(buffer, std::min<uint64_t>(left, bufferSize));
            if (read == 0)
            {
                // The file ended before its stated length. Events parsed so far stay in the list,
                // but whether the load succeeds now rests on the header alone.
                eventsRead = false;
                break;
            }
            left -= read;
            const char* piece = buffer;
            const char* end = buffer + read;
            while (piece < end)
            {
                const char* lineEnd = static_cast<const char*>(std::memchr(piece, '\n', static_cast<size_t>(end - piece)));
                if (lineEnd == nullptr)
                {
                    carry.append(piece, static_cast<size_t>(end - piece));
                    break;
                }
                carry.append(piece, static_cast<size_t>(lineEnd - piece));
                piece = lineEnd + 1;
                // Empty lines make no event. Save writes an event with empty text as "(0)", so it
                // isn't lost here.
                if (!carry.empty())
                {
                    QueuedEvent* event = QueuedEvent::Create({}, 0);
                    ParseEventLine(carry.data(), carry.size(), event->flags, event->text);
                    // No AddRef: the list takes over the reference that Create returned.
                    events.push_back(event);
                }
                carry.clear();
            }
        }
    }
    file.Close();

    const EngineString headerPath = AppendPathName(path, "s");
    const bool headerRead = IsFileCreated(headerPath.c_str()) && GetFileLength(headerPath.c_str()) > 0;
    sessionHeader = ReadWholeFile(headerPath);
    dispatchOverride = ReadWholeFile(AppendPathName(path, "g"));
    const bool loaded = eventsRead || headerRead;
    // Memory now matches the folder, so archiving this container unchanged doesn't write it again.
    if (loaded)
        dirty = false;
    return loaded;
}

// Tries the whole folder twice, then its files one by one, then the folder once more. The results
// per file are kept for WriteDeleteFailedEvent and are meaningful only after the first two tries
// have failed.
bool SessionContainer::DeleteFolder()
{
    for (bool& result : deleteResults)
        result = false;
    const EngineString path = FolderPath();
    auto deleteTree = [&path]
    {
        DeleteFileOrDirectory(path.c_str());
        return !IsDirectoryCreated(path.c_str());
    };
    if (deleteTree() || deleteTree())
        return true;
    if (IsDirectoryCreated(path.c_str()))
    {
        const char* names[2] = {"e", "s"};
        for (int i = 0; i < 2; ++i)
        {
            const EngineString file = AppendPathName(path, names[i]);
            // A file that is already gone counts as deleted. For "s", i is 1, so its results go to
            // indexes 2 (deleted) and 3 (locked).
            if (!PathExists(file.c_str()) || (DeleteFileOrDirectory(file.c_str()) && !PathExists(file.c_str())))
            {
                deleteResults[i * 2] = true;
                continue;
            }
            deleteResults[i * 2 + 1] = IsFileLocked(file.c_str());
            // The file is cut down to one line break before the second try. If "e" still can't be
            // deleted, Load finds only an empty line in it and brings back no events.
            WriteBytesToFile("\n", 1, file.c_str());
            deleteResults[i * 2] = DeleteFileOrDirectory(file.c_str()) && !PathExists(file.c_str());
        }
    }
    return deleteTree();
}

bool SessionContainer::HasDeleteMarker(const EngineString& name) const
{
    return IsFileCreated(AppendPathName(AppendPathName(archiveFolder, name), "d").c_str());
}

void SessionContainer::CreateDeleteMarker(const EngineString& name) const
{
    File marker;
    if (marker.Open(AppendPathName(AppendPathName(archiveFolder, name), "d").c_str(), 2))
        marker.Close();
}

// Reports the results of the last DeleteFolder, so it must run before Reset clears the folder
// name. The session header goes in unescaped and must therefore already be a JSON value, while the
// two paths are escaped.
size_t SessionContainer::WriteDeleteFailedEvent(const EngineString& headerKey, const EngineString& eventsKey, EngineString& body) const
{
    EngineString text = "{";
    if (!sessionHeader.empty())
        text += "\"" + headerKey + "\":" + sessionHeader + ",";
    text += "\"" + eventsKey + "\":[{\"type\":\"error\",\"name\":\"delete_failed\",\"custom_params\":{\"path\":";
    AppendJsonString(text, archiveFolder);
    text += ",\"folder\":";
    AppendJsonString(text, folderName);
    text += Format(",\"files\":[{\"name\":\"e\",\"result\":%d,\"locked\":%d},{\"name\":\"s\",\"result\":%d,\"locked\":%d}]}}]}",
                   deleteResults[0] ? 1 : 0, deleteResults[1] ? 1 : 0, deleteResults[2] ? 1 : 0, deleteResults[3] ? 1 : 0);
    body = text;
    return 1;
}

size_t SessionContainer::WriteLineBody(size_t count, const EngineString& commonKey, EngineString& body) const
{
    if (count == 0)
        return 0;
    const size_t n = std::min(count, events.size());
    EngineString text;
    if (!sessionHeader.empty())
    {
        text += "{\"";
        text += commonKey;
        text += "\":";
        text += sessionHeader;
        text += "}\n";
    }
    // Events with empty text are skipped and not counted, so the result can be smaller than the
    // events covered. For "a", empty, "b" and a count of 3 it is 2, though three list entries were
    // used; don't pass it to RemoveFirstEvents as the number to drop.
    size_t written = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (events[i]->text.empty())
            continue;
        text += events[i]->text;
        text += '\n';
        ++written;
    }
    body = std::move(text);
    return written;
}

size_t SessionContainer::WriteJsonBody(size_t count, const EngineString& headerKey, const EngineString& eventsKey, EngineString& body) const
{
    if (count == 0)
        return 0;
    const size_t n = std::min(count, events.size());
    // Reserves once for the whole body. The fixed punctuation takes 11 characters, within the 16
    // allowed, and each event gets one more for its comma.
    size_t length = headerKey.size() + eventsKey.size() + sessionHeader.size() + 16;
    for (size_t i = 0; i < n; ++i)
        length += events[i]->text.size() + 1;
    EngineString text;
    text.reserve(length);
    text += '{';
    if (!sessionHeader.empty())
    {
        text += '"';
        text += headerKey;
        text += "\":";
        text += sessionHeader;
        text += ',';
    }
    text += '"';
    text += eventsKey;
    text += "\":[";
    size_t written = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (events[i]->text.empty())
            continue;
        // Tests the events written, not the index, so skipped empty events at the front leave no
        // stray comma.
        if (written != 0)
            text += ',';
        text += events[i]->text;
        ++written;
    }
    text += "]}";
    body = std::move(text);
    return written;
}

// ---- SessionEventQueue

bool SessionEventQueue::Initialize(const EngineString& archiveFolder, ICloudJobScheduler* scheduler)
{
    // Works only from kOff, because resetting the containers would pull them away from a queue in
    // use.
    if (GetState() != kOff)
        return false;
    m_Scheduler = scheduler;
    m_Current.store(kNoContainer);
    for (uint32_t i = 0; i < kContainerCount; ++i)
    {
        SessionContainer& container = m_Containers[i];
        container.Reset();
        container.slotIndex = static_cast<uint16_t>(i);
        container.owner = this;
        container.archiveFolder = archiveFolder;
    }
    // Stored last, so that a thread which sees kReady also sees the containers set up.
    m_State.store(kReady);
    return true;
}

bool SessionEventQueue::Shutdown()
{
    if (GetState() == kOff)
        return false;
    // Only the state changes. Add jobs already queued still run and take AddEvent's branch for a
    // queue that no longer runs.
    m_State.store(kOff);
    return true;
}

bool SessionEventQueue::StartSession(const EngineString& sessionHeader, int32_t maxEventsPerContainer, int32_t timeoutSeconds)
{
    const uint32_t state = GetState();
    if (state == kOff)
        return false;
    // A running session keeps its header and limits; new values take effect only from kReady or
    // kPaused. A container already open keeps the header it was allocated with.
    if (state == kRunning)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_AllocationMutex);
        m_SessionHeader = sessionHeader;
    }
    m_MaxEventsPerContainer = maxEventsPerContainer;
    m_ContainerTimeout = timeoutSeconds;
    m_TimerActive.store(0);
    m_TimerToken.store(0);
    m_LastSeenToken = 0;
    m_State.store(kRunning);
    return true;
}

void SessionEventQueue::ScheduleArchiveCurrent()
{
    ArchiveJob* job = KORVA_NEW(ArchiveJob, MemLabel::CloudService, ArchiveJob{this, 0});
    m_Scheduler->ScheduleJob(
        [](void* data)
        {
            ArchiveJob* archive = static_cast<ArchiveJob*>(data);
            SessionEventQueue& queue = *archive->queue;
            // Looked up when the job runs, not when it is scheduled, so events queued earlier are
            // already in the container. With no current container the job only frees itself.
            if (SessionContainer* current = queue.Current())
            {
                queue.m_TimerActive.store(0);
                queue.ArchiveContainer(*current);
            }
            KORVA_DELETE(archive, MemLabel::CloudService);
        },
        job);
}

bool SessionEventQueue::PauseSession(bool archiveNow)
{
    if (GetState() != kRunning)
        return false;
    // A paused queue still accepts events through QueueEvent, but UpdateTimer stands still, so
    // time alone closes no session.
    m_State.store(kPaused);
    if (archiveNow)
        ScheduleArchiveCurrent();
    return true;
}

bool SessionEventQueue::ArchiveCurrentAsync()
{
    if (GetState() == kOff)
        return false;
    ScheduleArchiveCurrent();
    return true;
}

bool SessionEventQueue::StopSession()
{
    const uint32_t state = GetState();
    if (state != kRunning && state != kPaused)
        return false;
    m_State.store(kReady);
    // With add jobs still pending, no archive job is made here: the last of them finds itself
    // alone in AddEvent and archives the container.
    m_TimerActive.store(0);
    // On the worker, after the add-event jobs queued before: archiving here
    // could race an archive job on the same container.
    if (m_PendingJobs.load() == 0 && m_Current.load() != kNoContainer)
        ScheduleArchiveCurrent();
    return true;
}

bool SessionEventQueue::QueueEvent(QueuedEvent& event)
{
    const uint32_t state = GetState();
    if (state != kRunning && state != kPaused)
        return false;
    // Counted before the job is scheduled, so the worker can't subtract first and StopSession
    // can't overlook a job already handed over.
    m_PendingJobs.fetch_add(1);
    event.owner = this;
    event.AddRef();
    AddEventJob* job = KORVA_NEW(AddEventJob, MemLabel::CloudService, AddEventJob{this, &event});
    m_Scheduler->ScheduleJob(
        [](void* data)
        {
            AddEventJob* add = static_cast<AddEventJob*>(data);
            add->queue->AddEvent(*add->event);
            add->event->Release();
            // Lowered only after AddEvent returns. AddEvent relies on this: while it runs its own
            // job is still counted, so 1 means no other add job is waiting.
            add->queue->m_PendingJobs.fetch_sub(1);
            KORVA_DELETE(add, MemLabel::CloudService);
        },
        job);
    return true;
}

SessionContainer* SessionEventQueue::Current()
{
    const uint32_t current = m_Current.load();
    return current < kContainerCount ? &m_Containers[current] : nullptr;
}

bool SessionEventQueue::AllocateContainer()
{
    // Guards the session header, which StartSession may be replacing on another thread while it is
    // copied here.
    std::lock_guard<std::mutex> lock(m_AllocationMutex);
    for (uint32_t i = 0; i < kContainerCount; ++i)
    {
        SessionContainer& container = m_Containers[i];
        if (container.inUse)
            continue;
        container.inUse = true;
        container.sessionHeader = m_SessionHeader;
        m_Current.store(i);
        return true;
    }
    m_Current.store(kNoContainer);
    return false;
}

// Runs on the worker. An event that needs a new container while all four slots are in use is
// dropped.
void SessionEventQueue::AddEvent(QueuedEvent& event)
{
    if (Current() == nullptr && !AllocateContainer())
        return;
    // The dispatch form this event needs: empty for ordinary events, "2" for line form, "3|" and
    // the URL for an event with its own target.
    EngineString wanted;
    if (event.kind == QueuedEvent::kLineForm)
        wanted = "2";
    else if (event.kind == QueuedEvent::kOwnTarget)
        wanted = Format("%u|%s", 3u, event.targetUrl.c_str());

    SessionContainer* container = Current();
    if (!wanted.empty() || !container->dispatchOverride.empty())
    {
        // An empty container simply takes on the form. One with events is closed when the form
        // differs, so two line-form events share a session and an ordinary one after them opens
        // the next. Own-target events never share, even with equal URLs.
        if (container->events.empty())
            container->dispatchOverride = wanted;
        else if (wanted != container->dispatchOverride || event.kind == QueuedEvent::kOwnTarget)
        {
            ArchiveContainer(*container);
            if (!AllocateContainer())
                return;
            container = Current();
            container->dispatchOverride = wanted;
        }
    }
    container->AddEvent(event);

    // With a limit of 3 the third event closes the session. A limit of 0 or less closes it after
    // every event.
    const bool full = m_MaxEventsPerContainer <= 0 || static_cast<int64_t>(container->events.size()) >= m_MaxEventsPerContainer;
    const uint32_t state = GetState();
    if (state == kRunning || state == kPaused)
    {
        // Closing wins over saving, since ArchiveContainer saves a dirty container anyway.
        const bool archiveNow = full || (event.flags & QueuedEvent::kFlagArchiveNow) != 0;
        if (!archiveNow && (event.flags & QueuedEvent::kFlagSaveNow) != 0)
        {
            container->Save();
            if (container->events.size() == 1 && m_Listener != nullptr)
                m_Listener->OnSessionFolderOpened(*container);
        }
        // Armed once per session, so the time runs from the event that armed it and later events
        // don't extend it. The token is stored before the timer is made active, so UpdateTimer
        // never acts on the new timer with the old token.
        if (!archiveNow && !container->timerArmed)
        {
            m_TimerToken.store(TimerToken(*container));
            container->timerArmed = true;
            container->timedOut = false;
            m_TimerActive.store(1);
        }
        if (archiveNow)
            ArchiveContainer(*container);
    }
    else if (full || m_PendingJobs.load() == 1)
        ArchiveContainer(*container);
}

void SessionEventQueue::ArchiveContainer(SessionContainer& container)
{
    uint32_t expected = container.slotIndex;
    // Clears the current slot only if it is this container, so archiving an older one leaves the
    // open session alone.
    m_Current.compare_exchange_strong(expected, kNoContainer);
    container.timerArmed = false;
    container.timedOut = false;
    if (container.dirty)
        container.Save();
    const uint32_t state = GetState();
    // The listener hears of the container after it is saved, and only while the queue runs or is
    // paused. Otherwise the session stays behind as its folder.
    if (m_Listener != nullptr && (state == kRunning || state == kPaused))
        m_Listener->OnSessionArchived(container);
    // A listener that sets taken keeps the slot and its events, and must reset the container
    // itself before AllocateContainer can use the slot again.
    if (!container.taken)
        container.Reset();
}

void SessionEventQueue::UpdateTimer()
{
    if (GetState() != kRunning || m_TimerActive.load() != 1)
        return;
    const uint32_t now = GetCloudClock().MonotonicSeconds();
    const uint64_t token = m_TimerToken.load();
    // A new token means another session was armed, and its time starts at the frame that first
    // sees it, on the monotonic clock.
    if (token != m_LastSeenToken)
    {
        m_LastSeenToken = token;
        m_TimerStart = now;
    }
    // Unsigned subtraction read as signed survives the clock's wrap: a start of 4294967290 and a
    // now of 5 give 11 seconds.
    if (static_cast<int32_t>(now - m_TimerStart) < m_ContainerTimeout)
        return;
    // Switched off before the job is scheduled, so the following frames don't schedule it again.
    m_TimerActive.store(0);
    const uint32_t slot = static_cast<uint32_t>(token & 0xFFFF);
    if (slot >= kContainerCount)
        return;
    // The worker marks it: the containers are the worker's alone.
    ArchiveJob* job = KORVA_NEW(ArchiveJob, MemLabel::CloudService, ArchiveJob{this, token});
    m_Scheduler->ScheduleJob(
        [](void* data)
        {
            ArchiveJob* archive = static_cast<ArchiveJob*>(data);
            SessionEventQueue& queue = *archive->queue;
            SessionContainer& container = queue.m_Containers[archive->token & 0xFFFF];
            const uint32_t state = queue.GetState();
            // By the time the job runs the session may be closed and its slot reused. The armed
            // flag and the token must both still match, or the timeout is ignored.
            if (container.timerArmed && TimerToken(container) == archive->token)
            {
                container.timedOut = true;
                if (state == kRunning || state == kPaused)
                    queue.ArchiveContainer(container);
            }
            KORVA_DELETE(archive, MemLabel::CloudService);
        },
        job);
}
} // namespace KorvaEngine::CloudWebService
