#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz entry checks on every input: when it does not hold, the
// entry stops the process, so libFuzzer keeps the input as a crash and the
// corpus replay fails.
#define KORVA_FUZZ_CHECK(condition, what)                                                                                                  \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (!(condition))                                                                                                                  \
        {                                                                                                                                  \
            fprintf(stderr, "%s:%d: fuzz check failed: %s (%s)\n", __FILE__, __LINE__, #condition, what);                                  \
            abort();                                                                                                                       \
        }                                                                                                                                  \
    } while (false)
