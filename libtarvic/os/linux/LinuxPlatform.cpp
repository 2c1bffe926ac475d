#include "linux/LinuxPlatform.h"

#include <unistd.h>

#include <ctime>
#include <vector>

namespace tarvic::os::linux_platform
{
std::string ReadExecutablePath()
{
    // A 1,024-byte buffer first. The link does not report its length, so a
    // reading that fills the buffer may be cut: grow and read again.
    std::vector<char> buffer(1024);
    for (;;)
    {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        if (buffer.size() >= (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2 + 1);
    }
}

bool GetBootTimeSeconds(int64_t& seconds)
{
    timespec now;
    timespec sinceBoot;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return false;
    seconds = static_cast<int64_t>(now.tv_sec) - static_cast<int64_t>(sinceBoot.tv_sec);
    return true;
}
} // namespace tarvic::os::linux_platform
