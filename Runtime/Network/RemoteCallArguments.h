#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Services/Networking.h"

class StatePacker;

// KorvaEngine.NetworkMessageInfo as the managed side lays it out.
struct NetworkMessageInfo
{
    double timeStamp = 0.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

// What a script remote call's parameter reads from the stream.
enum class RPCArgumentKind : uint8_t
{
    kUnsupported,
    kBool,
    kInt,
    kFloat,
    kString,
    kPlayer,
    kViewID,
    kVector3,
    kQuaternion,
    kMessageInfo,
    kArray,
};

// The bytes a value argument takes, the largest kind's.
constexpr size_t kRPCArgumentSlotSize = sizeof(NetworkMessageInfo);

// One decoded argument that is not a value: a text or an array's bytes.
struct RPCArgumentValue
{
    // In the stream's bytes where they start on a byte boundary, else in the
    // buffer.
    std::string_view text;
    std::string textBuffer;
    bool textDecoded = false;
    int32_t arrayCount = 0;
    std::vector<uint8_t> arrayBytes;
};

// Reads one argument of the kind from a packer without records (arrays of
// elements of the given size): value kinds into the slot
// (kRPCArgumentSlotSize bytes, 8-aligned), the others into the value, so that
// the call takes the slot's address as it is; false when the kind is
// unsupported, or an array's count is negative or its bytes are more than the
// stream holds. A text that fails to decode is not a failure: it reaches the
// method as null.
bool ReadRPCArgument(RPCArgumentKind kind, uint32_t elementSize, StatePacker& packer, const NetworkMessageInfo& info, void* slot,
                     RPCArgumentValue& value);
