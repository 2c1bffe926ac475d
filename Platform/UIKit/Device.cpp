/*
 * Answers questions about the device from settings that the setters overwrite, from fixed values
 * and from uname, and keeps a vendor UUID in a file. GetVendorIdentifier reads the stored text
 * first; when that is missing or malformed it makes a new UUID and tries to store it. The settings
 * are plain statics without a lock, so reads and writes of them belong on one thread.
 */
#include "Platform/UIKit/Device.h"

#include <cstdio>
#include <fstream>
#include <sys/random.h>
#include <sys/utsname.h>
#include <utility>

namespace
{
// The first system this player's home-screen actions run on.
std::string& DeviceSystemVersion()
{
    static std::string version = "9.0";
    return version;
}
std::string& DeviceModelIdentifier()
{
    static std::string model;
    return model;
}

bool IsUUIDText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    // Dashes at 8, 13, 18 and 23 give groups of 8-4-4-4-12. Lower-case digits are refused, in line
    // with what MakeRandomUUID writes.
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// A version 4 UUID in the platform's upper-case text form.
std::string MakeRandomUUID()
{
    unsigned char bytes[16];
    // A short count is treated as failure too, so no UUID is built from bytes that were never
    // filled.
    if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes)))
        return std::string();
    // The high half of byte 6 becomes the version: 0xAB turns into 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the variant: 0xFF turns into 0xBF, so the
    // fourth group starts with 8, 9, A or B.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 digits, 4 dashes and the terminating null.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13],
                  bytes[14], bytes[15]);
    return text;
}
} // namespace

namespace UIKitDevice
{
// Every phone the player runs on has both.
bool HasAccelerometer()
{
    return true;
}
bool CanVibrate()
{
    return true;
}

std::string GetSystemVersion()
{
    return DeviceSystemVersion();
}

void SetSystemVersion(std::string version)
{
    DeviceSystemVersion() = std::move(version);
}
} // namespace UIKitDevice

namespace UIKitDevice
{
std::string GetSystemName()
{
    return "Linux";
}

std::string GetModelIdentifier()
{
    // Empty means unset, so setting an empty string brings the uname answer back.
    if (!DeviceModelIdentifier().empty())
        return DeviceModelIdentifier();
    struct utsname names;
    if (uname(&names) != 0)
        return std::string();
    return names.machine;
}

void SetModelIdentifier(std::string model)
{
    DeviceModelIdentifier() = std::move(model);
}

std::string GetVendorIdentifier(const std::string& folder)
{
    const std::string path = folder + "/VendorIdentifier";
    {
        std::ifstream file(path);
        std::string text;
        // getline drops the newline written below, which leaves the 36 characters the check
        // expects.
        if (file && std::getline(file, text) && IsUUIDText(text))
            return text;
    }
    const std::string made = MakeRandomUUID();
    // Returns before the file is opened, since trunc would empty it.
    if (made.empty())
        return made;
    // Kept for the next run when the folder takes it; this run answers the same either way.
    std::ofstream file(path, std::ios::trunc);
    if (file)
        file << made << "\n";
    return made;
}
} // namespace UIKitDevice

namespace
{
int64_t s_UserInterfaceIdiom = 0;
} // namespace

int64_t UIKitDevice::GetUserInterfaceIdiom()
{
    return s_UserInterfaceIdiom;
}

void UIKitDevice::SetUserInterfaceIdiom(int64_t idiom)
{
    s_UserInterfaceIdiom = idiom;
}
