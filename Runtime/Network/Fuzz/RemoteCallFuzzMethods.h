#pragma once

// What the remote-call fuzz entry and its seed writer share: the view the
// calls go to and the fixture receiver's methods that a call's first byte
// chooses from: one per argument kind (the four-argument call takes int,
// string, Vector3 and NetworkMessageInfo), one of a kind the engine does not
// decode, one without the attribute, and a name the receiver lacks.

#include "Runtime/Services/Networking.h"

inline constexpr NetworkViewID kRemoteCallFuzzViewID{0, 7, 0};

inline constexpr const char* kRemoteCallFuzzMethods[] = {
    "Move",     "TakeBool",    "TakeFloat",  "TakeQuaternion", "TakePlayer", "TakeViewID",
    "TakeInts", "TakeStrings", "TakeDouble", "Plain",          "Missing",
};
