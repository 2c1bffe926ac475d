/*
 * Makes a random UUID: 16 bytes from getrandom, or from the random device when that fails, with
 * the version and variant bits then set.
 */
#include "Platform/CoreFoundation/UUID.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace
{
// Older kernels lack getrandom; the random device gives the same bytes.
bool ReadRandomDevice(uint8_t* bytes, size_t size)
{
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < size)
    {
        // A read may return fewer bytes than asked, so the loop goes on from done; an error or end
        // of file ends it short and gives false.
        ssize_t got = read(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    return done == size;
}

bool FillRandom(uint8_t* bytes, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        ssize_t got = getrandom(bytes + done, size - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // The fallback fills the whole buffer again, including bytes already received.
        if (got <= 0)
            return ReadRandomDevice(bytes, size);
        done += static_cast<size_t>(got);
    }
    return true;
}
} // namespace

bool CreateRandomUUIDBytes(uint8_t bytes[16])
{
    if (!FillRandom(bytes, 16))
        return false;
    // Only the top bits change: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF below.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return true;
}
