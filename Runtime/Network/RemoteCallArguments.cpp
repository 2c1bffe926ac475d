#include "Runtime/Network/RemoteCallArguments.h"

#include <cstring>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/StringCompressor.h"
#include "Runtime/Network/StatePacker.h"

namespace
{
template <class T> void Store(void* slot, const T& item)
{
    static_assert(sizeof(T) <= kRPCArgumentSlotSize);
    std::memcpy(slot, &item, sizeof(T));
}

// A script's string argument; false when the stream does not hold one.
bool ReadRPCStringArgument(RakNet::BitStream& stream, std::string& text)
{
    return RakNet::StringCompressor::Instance()->DecodeString(text, RakNet::StringCompressor::kMaximumCharacters, stream);
}
} // namespace

bool ReadRPCArgument(RPCArgumentKind kind, uint32_t elementSize, StatePacker& packer, const NetworkMessageInfo& info, void* slot,
                     RPCArgumentValue& value)
{
    switch (kind)
    {
    case RPCArgumentKind::kBool:
    {
        bool item = false;
        BitStreamSerializeb(packer, item);
        Store(slot, item);
        return true;
    }
    case RPCArgumentKind::kInt:
    case RPCArgumentKind::kPlayer:
    {
        int32_t item = 0;
        BitStreamSerializei(packer, item);
        Store(slot, item);
        return true;
    }
    case RPCArgumentKind::kFloat:
    {
        float item = 0.0f;
        BitStreamSerializef(packer, item, 0.0f);
        Store(slot, item);
        return true;
    }
    case RPCArgumentKind::kString:
        value.textDecoded = ReadRPCStringArgument(packer.GetStream(), value.text);
        return true;
    case RPCArgumentKind::kViewID:
    {
        NetworkViewID item;
        BitStreamSerializen(packer, item);
        Store(slot, item);
        return true;
    }
    case RPCArgumentKind::kVector3:
    {
        Vector3f item;
        BitStreamSerializev(packer, item, 0.0f);
        Store(slot, item);
        return true;
    }
    case RPCArgumentKind::kQuaternion:
    {
        Quaternionf item;
        BitStreamSerializeq(packer, item, 0.0f);
        Store(slot, item);
        return true;
    }
    case RPCArgumentKind::kMessageInfo:
        Store(slot, info);
        return true;
    case RPCArgumentKind::kArray:
    {
        int32_t count = 0;
        BitStreamSerializei(packer, count);
        // The count comes from the wire: its bytes must be in the stream before
        // anything is allocated for them.
        if (elementSize == 0 || count < 0 ||
            uint64_t{static_cast<uint32_t>(count)} * elementSize * 8 > packer.GetStream().GetNumberOfUnreadBits())
            return false;
        value.arrayCount = count;
        value.arrayBytes.resize(static_cast<size_t>(count) * elementSize);
        if (count > 0)
            BitStreamSerializeBytes(packer, value.arrayBytes.data(), value.arrayBytes.size());
        return true;
    }
    case RPCArgumentKind::kUnsupported:
        break;
    }
    return false;
}
