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

// A call's arguments carry no delta records: a value is the stream's plain
// field, read without the packer's record steps. Inlined: a vector or
// quaternion reads several in a row.
template <class T> [[gnu::always_inline]] inline T ReadPlain(StatePacker& packer)
{
    T item{};
    if (!packer.GetStream().Read(item))
        packer.SetFailed();
    return item;
}

// A script's string argument; false when the stream does not hold one.
bool ReadRPCStringArgument(RakNet::BitStream& stream, RPCArgumentValue& value)
{
    return RakNet::StringCompressor::Instance()->DecodeString(value.text, value.textBuffer, RakNet::StringCompressor::kMaximumCharacters,
                                                              stream);
}
} // namespace

bool ReadRPCArgument(RPCArgumentKind kind, uint32_t elementSize, StatePacker& packer, const NetworkMessageInfo& info, void* slot,
                     RPCArgumentValue& value)
{
    switch (kind)
    {
    case RPCArgumentKind::kBool:
        Store(slot, ReadPlain<bool>(packer));
        return true;
    case RPCArgumentKind::kInt:
    case RPCArgumentKind::kPlayer:
        Store(slot, ReadPlain<int32_t>(packer));
        return true;
    case RPCArgumentKind::kFloat:
        Store(slot, ReadPlain<float>(packer));
        return true;
    case RPCArgumentKind::kString:
        value.textDecoded = ReadRPCStringArgument(packer.GetStream(), value);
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
        item.x = ReadPlain<float>(packer);
        item.y = ReadPlain<float>(packer);
        item.z = ReadPlain<float>(packer);
        Store(slot, item);
        return true;
    }
    case RPCArgumentKind::kQuaternion:
    {
        Quaternionf item;
        item.x = ReadPlain<float>(packer);
        item.y = ReadPlain<float>(packer);
        item.z = ReadPlain<float>(packer);
        item.w = ReadPlain<float>(packer);
        Store(slot, item);
        return true;
    }
    case RPCArgumentKind::kMessageInfo:
        Store(slot, info);
        return true;
    case RPCArgumentKind::kArray:
    {
        const auto count = ReadPlain<int32_t>(packer);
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
