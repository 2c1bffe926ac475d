#include "Runtime/PlatformQueries/PlatformQueries.h"

#include <cstddef>

#include "Platform/UIKit/Device.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Indexed by the system-language value.
const char* const kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
    "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi",
};
constexpr int32_t kLanguageCodeCount = static_cast<int32_t>(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]));
static_assert(kLanguageCodeCount == 40, "one code for each of the values 0 to 39");

ApplicationFolderQuery s_DocumentsFolder = nullptr;
ApplicationFolderQuery s_CachesFolder = nullptr;

// The folder itself when it exists or could be made; "" otherwise, so callers never
// get a path they cannot write under.
EngineString ExistingFolder(EngineString path)
{
    if (path.empty())
        return path;
    if (IsDirectoryCreated(path.c_str()) || CreateDirectoryRecursive(path.c_str()))
        return path;
    return EngineString();
}

// Why the folder could not be made: a file in its place or in a parent's, else
// the system's reason for the failed creation.
EngineString FolderFailure(const EngineString& folder)
{
    for (EngineString path = folder; !path.empty() && path != "/"; path = DeleteLastPathNameComponent(path.c_str()))
    {
        if (IsFileCreated(path.c_str()))
            return path == folder ? EngineString("it is not a folder") : Format("'%s' is not a folder", path.c_str());
        if (IsDirectoryCreated(path.c_str()))
            break;
    }
    FileSystem* fileSystem = GetFileSystem();
    const FileString reason = fileSystem != nullptr ? fileSystem->GetLastErrorText() : FileString();
    return reason.empty() ? EngineString("unknown reason") : EngineString(reason.c_str());
}
} // namespace

int32_t GetRuntimePlatform()
{
    return 8;
}

const char* GetRuntimePlatformName()
{
    return "iPhonePlayer";
}

int32_t GetOperatingSystemFamilyCode()
{
    return 0;
}

bool SupportsAccelerometer()
{
    return UIKitDevice::HasAccelerometer();
}

bool SupportsVibration()
{
    return UIKitDevice::CanVibrate();
}

const char* GetSystemLanguageCode(int32_t systemLanguage)
{
    if (systemLanguage < 0 || systemLanguage >= kLanguageCodeCount)
        return "";
    return kLanguageCodes[systemLanguage];
}

const char* GetSharedFolderName()
{
    return "Shared";
}

void SetApplicationFolderQueries(ApplicationFolderQuery documents, ApplicationFolderQuery caches)
{
    s_DocumentsFolder = documents;
    s_CachesFolder = caches;
}

EngineString GetPersistentDataPath()
{
    // A folder that cannot be made stays the answer: writes under it then fail
    // where they are made, never falling back to a path at the file-system root.
    const EngineString documents = s_DocumentsFolder != nullptr ? s_DocumentsFolder() : EngineString();
    if (documents.empty() || !ExistingFolder(documents).empty())
        return documents;
    ErrorString(Format("The persistent data folder '%s' cannot be made: %s", documents.c_str(), FolderFailure(documents).c_str()));
    return documents;
}

EngineString GetTemporaryCachePath()
{
    return ExistingFolder(s_CachesFolder != nullptr ? s_CachesFolder() : EngineString());
}

bool PathStartsWithIgnoreCase(const char* path, const char* prefix)
{
    if (prefix == nullptr || prefix[0] == '\0')
        return true;
    if (path == nullptr)
        return false;
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
    {
        // A path that ends first differs here too, as no prefix byte is 0.
        if (ToLowerASCII(path[i]) != ToLowerASCII(prefix[i]))
            return false;
    }
    return path[i] == '\0' || path[i] == '/' || prefix[i - 1] == '/';
}
