#pragma once

// The test programs one test executable holds, written at configuration
// (cmake/KorvaBuild.cmake) into a source of that executable: each program's name
// and its source files, absolute paths ending with nullptr. The list ends with
// an entry whose name is nullptr.
struct TestProgramFiles
{
    const char* name;
    const char* const* files;
};

extern const TestProgramFiles g_TestPrograms[];
