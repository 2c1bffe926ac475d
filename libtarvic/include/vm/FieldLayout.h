#pragma once

// The sequential field layout: fields in list order, each at the running size
// rounded up to its alignment. A derived class's fields start right after its
// parent's last field (the base actual size), not after its rounded size.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TarvicType;

namespace tarvic::vm
{
class FieldLayout
{
public:
    struct SizeAndAlignment
    {
        uint32_t size;
        uint8_t alignment;
    };

    struct LayoutData
    {
        std::vector<uint32_t> fieldOffsets;
        uint32_t classSize;
        uint32_t actualClassSize;
        uint8_t minimumAlignment;
    };

    static void LayoutFields(uint32_t baseSize, uint32_t baseActualSize, uint8_t alignment,
                             const std::vector<const TarvicType*>& fieldTypes, LayoutData& data);
    static SizeAndAlignment GetTypeSizeAndAlignment(const TarvicType* type);
};
} // namespace tarvic::vm
