/*
 * Ties one service's folders, worker, event queue, dispatcher and downloads into a unit that
 * Initialize brings up and Shutdown takes down. The dispatcher listens to the event queue, so a
 * session it archives can go straight to sending. The manager calls Update once per frame to
 * advance the front download, the queue's timer and the dispatcher, while file reads asked for
 * with ReadFileAsync run on the scheduler's worker. m_Initialized is atomic because that worker
 * tests it too.
 */
#include "Runtime/CloudServices/CloudServiceHandler.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/FileUtilities/File.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Strings/Format.h"

namespace KorvaEngine::CloudWebService
{
namespace
{
// Bits of the flags given to Initialize. The archive lies inside the service folder, so wiping the
// latter removes both.
constexpr uint32_t kWipeArchiveFolder = 1;
constexpr uint32_t kWipeServiceFolder = 2;

// A download whose request cannot start (no transport, or a URL outside the
// endpoint rule) is done at once with status 0.
void StartDownload(CloudServiceHandler::FileDownloader& download)
{
    if (!download.GetClient().Get())
        download.OnFailure();
}

// Holds the handler without a reference. The pointer stays good because Shutdown stops the
// scheduler, which runs the queued jobs before the handler is deleted.
struct ReadFileJob
{
    CloudServiceHandler* handler;
    EngineString fileName;
};
} // namespace

const char* GetCloudServiceKindName(uint32_t kind)
{
    static const char* const kNames[kCloudServiceKindCount] = {"UnknownType", "Analytics", "Editor"};
    // An out-of-range kind falls back to the first name: 7 gives "UnknownType".
    return kind < kCloudServiceKindCount ? kNames[kind] : kNames[0];
}

// m_Client is declared before m_Dispatcher, so it is built before the dispatcher gets its address
// and destroyed after it.
CloudServiceHandler::CloudServiceHandler() : m_Dispatcher(&m_Client)
{
    m_KindName = GetCloudServiceKindName(m_Kind);
}

CloudServiceHandler::~CloudServiceHandler()
{
    Shutdown();
}

void CloudServiceHandler::SetKind(uint32_t kind)
{
    m_Kind = kind;
    m_KindName = GetCloudServiceKindName(kind);
}

void CloudServiceHandler::SetupFolders(uint32_t flags)
{
    EngineString base = GetPersistentDataPath();
    if (base.empty())
        base = GetTemporaryCachePath();
    // With base "/data", service id "abc" and kind 1 this gives "/data/Korva/abc/Analytics". The
    // kind must therefore be set before Initialize.
    m_ServiceFolder = Format("%s%c%s%c%s%c%s", base.c_str(), '/', "Korva", '/', m_ServiceId.c_str(), '/', m_KindName.c_str());
    if ((flags & kWipeServiceFolder) != 0 && PathExists(m_ServiceFolder.c_str()))
        DeleteFileOrDirectory(m_ServiceFolder.c_str());
    m_ArchiveFolder = AppendPathName(m_ServiceFolder, "ArchivedEvents");
    if ((flags & kWipeArchiveFolder) != 0 && PathExists(m_ArchiveFolder.c_str()))
        DeleteFileOrDirectory(m_ArchiveFolder.c_str());
    // Tested after both wipes, so a folder just deleted is made again.
    if (!IsDirectoryCreated(m_ArchiveFolder.c_str()))
        CreateDirectoryRecursive(m_ArchiveFolder.c_str());
}

bool CloudServiceHandler::Initialize(const EngineString& serviceId, uint32_t flags)
{
    if (m_Initialized.load())
        return false;
    m_ServiceId = serviceId;
    SetupFolders(flags);
    m_Scheduler.Start();
    m_ReadBuffer = static_cast<char*>(KORVA_MALLOC_ALIGNED(MemLabel::CloudService, kReadBufferSize, 16));
    m_Queue.Initialize(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Initialize(m_ArchiveFolder, m_ReadBuffer, kReadBufferSize, &m_Scheduler);
    m_Queue.SetListener(&m_Dispatcher);
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->AddToUpdateList(this);
    m_Initialized.store(true);
    return true;
}

bool CloudServiceHandler::Shutdown()
{
    if (!m_Initialized.load())
        return false;
    // Cleared before the worker is drained, so read jobs still queued skip their read and their
    // answer and only free their record.
    m_Initialized.store(false);
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->RemoveFromUpdateList(this);
    m_Queue.Shutdown();
    m_Dispatcher.Shutdown();
    m_Scheduler.Stop();
    // Freed only after the scheduler has stopped, because dispatcher jobs load archived sessions
    // through this buffer.
    KORVA_FREE(MemLabel::CloudService, m_ReadBuffer);
    m_ReadBuffer = nullptr;
    for (FileDownloader* download : m_Downloads)
        KORVA_DELETE(download, MemLabel::CloudService);
    m_Downloads.clear();
    return true;
}

void CloudServiceHandler::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (m_References.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    Shutdown();
    if (CloudWebServicesManager* manager = GetCloudWebServicesManager())
        manager->ForgetHandler(m_Kind, this);
    KORVA_DELETE(this, MemLabel::CloudService);
}

void CloudServiceHandler::ConfigureDispatcher(const DispatchConfig& settings, const WWWRestHeaderMap& headers)
{
    // The dispatcher reads both in its jobs on the scheduler's worker.
    const std::lock_guard<std::recursive_mutex> lock(m_Dispatcher.ConfigMutex());
    // The dispatcher keeps a pointer to m_Config, so this copy also reaches one that is already
    // dispatching, for which Configure changes nothing.
    if (&settings != &m_Config)
        m_Config = settings;
    for (const auto& [name, value] : headers)
        m_Client.SetHeader(EngineString(name.c_str()), EngineString(value.c_str()));
    m_Dispatcher.Configure(&m_Config);
}

void CloudServiceHandler::Flush()
{
    if (!m_Initialized.load())
        return;
    // The dispatch job either starts on a session already archived or marks the dispatcher idle.
    // An idle dispatcher then takes a newly archived session directly in OnSessionArchived.
    m_Dispatcher.ScheduleDispatchNext();
    m_Queue.ArchiveCurrentAsync();
}

bool CloudServiceHandler::DownloadFile(const EngineString& fileName, const EngineString& url, const WWWRestHeaderMap* headers)
{
    if (!m_Initialized.load())
        return false;
    FileDownloader* download = KORVA_NEW(FileDownloader, MemLabel::CloudService);
    if (!download->Setup(m_ServiceFolder, fileName, url))
    {
        KORVA_DELETE(download, MemLabel::CloudService);
        return false;
    }
    if (headers != nullptr)
        download->GetClient().ReplaceRequestHeaders(*headers);
    m_Downloads.push_back(download);
    // Downloads run one at a time. A size of 1 means nothing is ahead of this one; otherwise
    // PollDownloads starts it when its turn comes.
    if (m_Downloads.size() == 1)
        StartDownload(*download);
    return true;
}

void CloudServiceHandler::PollDownloads()
{
    if (m_Downloads.empty())
        return;
    FileDownloader* download = m_Downloads.front();
    download->GetClient().Poll();
    if (!download->IsDone())
        return;
    download->CheckETag();
    if (m_Listener != nullptr)
        m_Listener->OnDownloadFileDone(download->GetFileName(), download->GetETag(), download->IsChanged(),
                                       download->GetClient().GetStatusCode());
    // The finished download leaves the list after the listener's call. A listener that asks for
    // another file from that call thus finds the list not empty, so its download is only queued,
    // and is started below once it is in front.
    m_Downloads.erase(m_Downloads.begin());
    KORVA_DELETE(download, MemLabel::CloudService);
    if (!m_Downloads.empty())
        StartDownload(*m_Downloads.front());
}

bool CloudServiceHandler::WriteFile(const EngineString& fileName, const void* bytes, size_t length)
{
    if (!m_Initialized.load())
        return false;
    RestFileDownloader writer;
    // True only when the whole length was taken; a shorter count is a failure.
    return writer.SetFilePath(AppendPathName(m_ServiceFolder, fileName)) && writer.OnData(bytes, length) == length;
}

int32_t CloudServiceHandler::ReadFile(const EngineString& fileName, EngineString& contents)
{
    if (!m_Initialized.load())
        return 0;
    File file;
    if (!file.Open(AppendPathName(m_ServiceFolder, fileName).c_str(), 0))
        return 0;
    const uint64_t size = file.GetFileLength();
    // An empty file gives the same 0 as a missing one, and contents is left as it was.
    if (size == 0)
        return 0;
    contents.resize(size);
    // contents has already been resized here, so after a short read only the result tells that its
    // bytes are not valid.
    const bool read = file.Read(0, contents.data(), size) == size;
    file.Close();
    return read ? 1 : 0;
}

void CloudServiceHandler::SetListener(ICloudServiceHandlerListener* listener)
{
    std::lock_guard<std::mutex> lock(m_ListenerMutex);
    m_Listener = listener;
}

bool CloudServiceHandler::ReadFileAsync(const EngineString& fileName)
{
    if (!m_Initialized.load())
        return false;
    ReadFileJob* job = KORVA_NEW(ReadFileJob, MemLabel::CloudService, ReadFileJob{this, fileName});
    m_Scheduler.ScheduleJob(
        [](void* data)
        {
            ReadFileJob* read = static_cast<ReadFileJob*>(data);
            CloudServiceHandler& handler = *read->handler;
            // Tested again on the worker, since Shutdown may have begun after the job was queued.
            if (handler.IsInitialized())
            {
                EngineString contents;
                const int32_t result = handler.ReadFile(read->fileName, contents);
                // Taken after the file is read, so SetListener does not wait for the disk. It is
                // held through the callback, so OnReadFileDone must not call SetListener.
                std::lock_guard<std::mutex> lock(handler.m_ListenerMutex);
                if (handler.m_Listener != nullptr)
                    handler.m_Listener->OnReadFileDone(read->fileName, contents, result);
            }
            KORVA_DELETE(read, MemLabel::CloudService);
        },
        job);
    return true;
}

bool CloudServiceHandler::Update()
{
    // True takes the handler off the manager's update list. An Editor handler therefore leaves it
    // on its first step and gets no polling from here.
    if (!m_Initialized.load() || m_Kind == kCloudServiceEditor)
        return true;
    PollDownloads();
    m_Queue.UpdateTimer();
    m_Dispatcher.Update();
    return false;
}
} // namespace KorvaEngine::CloudWebService
