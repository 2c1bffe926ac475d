/*
 * Lets FMOD read a sound from a web download through file callbacks, and maps URL extensions to
 * sound types. Open allocates a DownloadPosition that Read and Seek move and Close deletes; the
 * download itself is not owned here and must outlive the handle. Its size and bytes are read under
 * its lock, since more may still be arriving.
 */
#include "Runtime/Audio/AudioDownload.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace
{
// The kit's read position in a download. The total size stays 32-bit
// unsigned, as the download gives it, so that a download above 2 GiB does
// not read as a negative size.
struct DownloadPosition
{
    AudioDownload* download;
    uint32_t position;
    uint32_t totalSize;
};

class DownloadLock
{
public:
    explicit DownloadLock(AudioDownload& download) : m_Download(download) { m_Download.Lock(); }
    ~DownloadLock() { m_Download.Unlock(); }
    DownloadLock(const DownloadLock&) = delete;
    DownloadLock& operator=(const DownloadLock&) = delete;

private:
    AudioDownload& m_Download;
};
} // namespace

FMOD_RESULT AudioDownloadOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr || userData == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The kit passes the download object in place of a file name.
    AudioDownload* download = reinterpret_cast<AudioDownload*>(const_cast<char*>(name));
    DownloadLock lock(*download);
    // Nothing has arrived yet, so the open is refused before the position is allocated; a refused
    // open leaves nothing to close.
    if (download->GetDownloadedSize() == 0)
        return FMOD_ERR_NOTREADY;
    const uint32_t total = download->GetTotalSize();
    *userData = new DownloadPosition{download, 0, total};
    *handle = download;
    *fileSize = total;
    return FMOD_OK;
}

FMOD_RESULT AudioDownloadClose(void* handle, void* userData)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    delete static_cast<DownloadPosition*>(userData);
    return FMOD_OK;
}

FMOD_RESULT AudioDownloadRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void* userData)
{
    DownloadPosition* position = static_cast<DownloadPosition*>(userData);
    if (handle == nullptr || position == nullptr || read == nullptr || (buffer == nullptr && size != 0))
        return FMOD_ERR_INVALID_PARAM;
    *read = 0;
    DownloadLock lock(*position->download);
    const uint32_t downloaded = position->download->GetDownloadedSize();
    // Guards the unsigned subtraction below, which would wrap to a huge count if the position lay
    // past the received bytes.
    if (downloaded < position->position)
        return FMOD_ERR_NOTREADY;
    // With 1000 bytes received, position 900 and size 200, this copies 100 bytes, moves to 1000
    // and answers end of file; a full read answers FMOD_OK.
    const uint32_t count = std::min<uint32_t>(downloaded - position->position, size);
    if (count != 0)
        std::memcpy(buffer, position->download->GetData() + position->position, count);
    position->position += count;
    *read = count;
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioDownloadSeek(void* handle, unsigned int target, void* userData)
{
    DownloadPosition* position = static_cast<DownloadPosition*>(userData);
    if (handle == nullptr || position == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DownloadLock lock(*position->download);
    // Seeking is confined to bytes already received; a target equal to that size is accepted and
    // puts the position at the end of the data.
    if (target > position->download->GetDownloadedSize() || target > position->totalSize)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    position->position = target;
    return FMOD_OK;
}

FMOD_SOUND_TYPE AudioTypeOfURL(const char* url)
{
    if (url == nullptr)
        return FMOD_SOUND_TYPE_UNKNOWN;
    const char* component = url;
    for (const char* c = url; *c != '\0'; ++c)
        if (*c == '/')
            component = c + 1;
    // Searching from the last slash on ignores a dot in a folder name: "old.mp3/clip" has no
    // extension, while "a/song.v2.OGG" yields "ogg" and 14.
    const char* dot = std::strrchr(component, '.');
    if (dot == nullptr)
        return FMOD_SOUND_TYPE_UNKNOWN;
    std::string extension(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const struct
    {
        const char* extension;
        int type;
    } kTypes[] = {{"ogg", 14}, {"mp2", 13}, {"mp3", 13}, {"wav", 20}, {"it", 10}, {"xm", 21}, {"s3m", 17}, {"mod", 12}};
    for (const auto& entry : kTypes)
        if (extension == entry.extension)
            return static_cast<FMOD_SOUND_TYPE>(entry.type);
    return FMOD_SOUND_TYPE_UNKNOWN;
}

bool IsTrackerSoundType(FMOD_SOUND_TYPE type)
{
    // These codes are the table's entries for it, mod, s3m and xm; a change to either list needs
    // the other checked.
    const int code = static_cast<int>(type);
    return code == 10 || code == 12 || code == 17 || code == 21;
}
