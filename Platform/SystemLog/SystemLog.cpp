#include "Platform/SystemLog/SystemLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <syslog.h>

namespace
{
struct SystemLogTarget
{
    // Guards writes to the file; syslog(3) serialises by itself.
    std::mutex mutex;
    FILE* file = nullptr;

    SystemLogTarget()
    {
        const char* path = getenv("KORVA_SYSTEM_LOG_FILE");
        if (path != nullptr && path[0] != '\0')
            file = fopen(path, "ae");
        if (file == nullptr)
            openlog("korva", LOG_PID, LOG_USER);
    }
};

SystemLogTarget& Target()
{
    // Built in static storage and never destroyed: engine code may still print
    // from static destructors.
    alignas(SystemLogTarget) static unsigned char s_Storage[sizeof(SystemLogTarget)];
    static SystemLogTarget* const s_Target = new (s_Storage) SystemLogTarget();
    return *s_Target;
}
} // namespace

void SystemLogWrite(const char* text)
{
    if (text == nullptr)
        return;
    SystemLogTarget& target = Target();
    if (target.file == nullptr)
    {
        syslog(LOG_NOTICE, "%s", text);
        return;
    }
    std::lock_guard<std::mutex> lock(target.mutex);
    fputs(text, target.file);
    fflush(target.file);
}
