#pragma once

// The system log that console output is copied to. On Linux this is syslog(3)
// under the identity "korva"; the environment variable KORVA_SYSTEM_LOG_FILE, read
// once on first use, redirects it to a file (appended to) for headless runs and
// tests. Safe from any thread.
void SystemLogWrite(const char* text);
