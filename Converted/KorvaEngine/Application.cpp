// Managed members of the application classes that forward to their internal
// calls.

#include "tarvic-program.h"

TV_BODY(KorvaEngine_Random_Range_Int32_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Random_Range_Int32_Int32);
    (void)method;
    return KorvaEngine_Random_RandomRangeInt(min, max, TV_METHOD(KorvaEngine.Random::RandomRangeInt(System.Int32, System.Int32)));
}

// Storing never fails on this platform: the shell keeps a value it could not
// write for the rest of the run.
TV_BODY(KorvaEngine_PlayerPrefs_SetInt)
{
    TV_METHOD_INIT(KorvaEngine_PlayerPrefs_SetInt);
    (void)method;
    KorvaEngine_PlayerPrefs_TrySetInt(key, value, TV_METHOD(KorvaEngine.PlayerPrefs::TrySetInt(System.String, System.Int32)));
}
