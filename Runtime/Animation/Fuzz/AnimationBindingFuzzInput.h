#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"

// The binding entry's input: one shape byte (bit 0 a camera on the root, bit 1
// one on the child, bit 2 a leaf below the child, bit 3 a sibling named like
// the child), a count byte of bindings (at most 32), the bindings as 16-byte
// records, then one byte per value written. A path or attribute word with bit
// 31 clear picks a name of the small hierarchy or of the root's script, so
// mutations reach the bound paths; with it set the word is taken as it is.
namespace animation_fuzz
{
constexpr size_t kMaxBindings = 32;

inline const std::vector<uint32_t>& KnownPaths()
{
    static const std::vector<uint32_t> s_Paths = {0, animation_test::Crc("Child"), animation_test::Crc("Child/Leaf"),
                                                  animation_test::Crc("Missing")};
    return s_Paths;
}

inline const std::vector<uint32_t>& KnownAttributes()
{
    using animation_test::Crc;
    static const std::vector<uint32_t> s_Attributes = {1,
                                                       2,
                                                       3,
                                                       4,
                                                       Crc("m_Depth"),
                                                       Crc("m_Enabled"),
                                                       Crc("m_IsActive"),
                                                       Crc("m_BackGroundColor.r"),
                                                       Crc("recorded"),
                                                       Crc("m_TargetTexture"),
                                                       Crc("m_CullingMask.m_Bits"),
                                                       Crc("speed"),
                                                       Crc("flag"),
                                                       Crc("count"),
                                                       Crc("target"),
                                                       Crc("gauge.deep")};
    return s_Attributes;
}

// A script word with bit 31 clear names no script (even) or the root's
// script (odd), whose identifier differs from run to run.
inline int32_t ResolveScript(int32_t word, int32_t known)
{
    return (static_cast<uint32_t>(word) & 0x80000000u) != 0 ? word : (word % 2 != 0 ? known : 0);
}

inline uint32_t Resolve(uint32_t word, const std::vector<uint32_t>& known)
{
    return (word & 0x80000000u) != 0 ? word : known[word % known.size()];
}

struct Input
{
    uint8_t shape = 0;
    std::vector<GenericBinding> bindings;
    std::vector<uint8_t> values;
};

inline Input Decode(const uint8_t* data, size_t size)
{
    Input input;
    size_t at = 0;
    if (at < size)
        input.shape = data[at++];
    size_t count = at < size ? data[at++] % (kMaxBindings + 1) : 0;
    while (count-- > 0 && at + sizeof(GenericBinding) <= size)
    {
        GenericBinding binding;
        std::memcpy(&binding, data + at, sizeof(binding));
        at += sizeof(binding);
        binding.path = Resolve(binding.path, KnownPaths());
        binding.attribute = Resolve(binding.attribute, KnownAttributes());
        input.bindings.push_back(binding);
    }
    input.values.assign(data + at, data + size);
    return input;
}

// The bindings as the decoder reads them back: path and attribute by their
// index among the known names.
inline std::vector<uint8_t> Encode(uint8_t shape, const std::vector<GenericBinding>& bindings, const std::vector<uint8_t>& values)
{
    std::vector<uint8_t> out = {shape, static_cast<uint8_t>(bindings.size())};
    for (GenericBinding binding : bindings)
    {
        for (size_t i = 0; i < KnownPaths().size(); ++i)
            if (KnownPaths()[i] == binding.path)
                binding.path = static_cast<uint32_t>(i);
        for (size_t i = 0; i < KnownAttributes().size(); ++i)
            if (KnownAttributes()[i] == binding.attribute)
                binding.attribute = static_cast<uint32_t>(i);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&binding);
        out.insert(out.end(), bytes, bytes + sizeof(binding));
    }
    out.insert(out.end(), values.begin(), values.end());
    return out;
}
} // namespace animation_fuzz
