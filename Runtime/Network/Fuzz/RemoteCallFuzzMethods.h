#pragma once

// What the remote-call fuzz entry and its seed writer share: the view the
// calls go to and the fixture receiver's methods that a call's first byte
// chooses from: one per argument kind, arrays of each element size and one of
// texts (not supported), the four-argument call, one of a kind the engine does
// not decode, one without the attribute, and a name the receiver lacks.

#include "Runtime/Services/Networking.h"

inline constexpr NetworkViewID kRemoteCallFuzzViewID{0, 7, 0};

inline constexpr const char* kRemoteCallFuzzMethods[] = {
    "TakeBool",  "TakeInt",  "TakeFloat",   "TakeString",    "TakePlayer",  "TakeViewID", "TakeVector3", "TakeQuaternion", "TakeInfo",
    "TakeBools", "TakeInts", "TakeVectors", "TakeRotations", "TakeStrings", "Move",       "TakeDouble",  "Plain",          "Missing",
};
