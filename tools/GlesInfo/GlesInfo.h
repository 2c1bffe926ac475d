#pragma once

// korva-gles-info: makes the headless display and a context for a level, starts
// the OpenGL ES layer on it (which prints the start-up lines) and optionally
// writes the capability record as JSON. Returns the process status: 0, 1 after
// an EGL or file failure, 2 for a usage error.
int RunGlesInfo(int argc, const char** argv);
