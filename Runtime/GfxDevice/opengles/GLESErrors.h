#pragma once

// The reports one error check makes before it stops reading errors.
constexpr int kGLESErrorReportCap = 10;

// Logs "prefix: message", or the message alone, as an assertion entry.
void ReportGLError(const char* prefix, const char* message, const char* file, int line);
