// A property sheet rebuilt over any bytes: CopyFromFlat either refuses the
// block, leaving an empty sheet, or takes it, and then every find, getter and
// the hash stay inside the block, and the flat form written back is the block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(SheetFlatFuzzer)(const uint8_t* data, size_t size)
{
    // The sheet borrows words in place: an aligned copy, exactly as long.
    std::vector<uint32_t> words((size + 3) / 4);
    // An empty input may come with a null pointer, which memcpy must not be given even for no
    // bytes.
    if (size != 0)
        std::memcpy(words.data(), data, size);
    ShaderPropertySheet sheet(MemLabel::TempAlloc);
    // The true byte size is passed, not the rounded one: 5 bytes fill two words but are offered as
    // 5, so lengths that are not whole words are tried too.
    const bool taken = sheet.CopyFromFlat(words.data(), size);
    KORVA_FUZZ_CHECK(taken == ShaderPropertySheet::IsValidFlatBlock(words.data(), size), "CopyFromFlat agrees with the check");
    if (!taken)
    {
        KORVA_FUZZ_CHECK(sheet.GetPropertyCount() == 0 && sheet.GetHash() == 0, "a refused block leaves the sheet empty");
        return 0;
    }
    const int32_t count = sheet.GetPropertyCount();
    // Gathers the values read below and feeds the final write, so the reads have a use. Block
    // bytes can decode to NaN, for which the sum == sum test there picks 0.
    float sum = 0.0f;
    for (int32_t type = 0; type < kShaderPropertyTypeCount; ++type)
    {
        for (int32_t i = sheet.GetRangeBegin(type); i < sheet.GetRangeEnd(type); ++i)
        {
            const int32_t id = sheet.GetNameAt(i);
            KORVA_FUZZ_CHECK(sheet.HasProperty(id), "a held id is found");
            const int32_t found = sheet.FindInType(id, type);
            // Equality would be too strict: if an id stands at both 3 and 4 of a range, the search
            // made for entry 4 returns 3.
            KORVA_FUZZ_CHECK(found >= sheet.GetRangeBegin(type) && found <= i, "the first match is in the range");
            // Looked up by id, so for a repeated id this is the first entry's value, while the
            // getters taking i below read entry i itself.
            const int32_t offset = type == kShaderPropertyFloat     ? sheet.FindFloatProperty(id)
                                   : type == kShaderPropertyVector  ? sheet.FindVectorProperty(id)
                                   : type == kShaderPropertyMatrix  ? sheet.FindMatrix(id)
                                   : type == kShaderPropertyTexture ? sheet.FindTextureProperty(id)
                                                                    : sheet.FindBuffer(id);
            KORVA_FUZZ_CHECK(offset >= 0 && static_cast<size_t>(offset) < sheet.GetValueByteCount(), "the value lies in the block");
            const ShaderPropertySheet::ArrayWithCount array = sheet.GetArrayWithCount(i);
            // One byte is read through the pointer, so that an address outside the block shows
            // under a memory checker.
            if (array.data != nullptr)
                sum += static_cast<const uint8_t*>(array.data)[0];
            switch (type)
            {
            case kShaderPropertyFloat:
                sum += sheet.GetFloatAt(i);
                // The last element is the farthest from the start: a count of 4 reads floats[3]. A
                // non-null array must therefore have a count of at least 1.
                if (const float* floats = sheet.GetFloatArrayAt(i))
                    sum += floats[sheet.GetArrayCountAt(i) - 1];
                break;
            case kShaderPropertyVector:
                sum += sheet.GetVectorAt(i).w;
                if (const ShaderVector4f* vectors = sheet.GetVectorArrayAt(i))
                    sum += vectors[sheet.GetArrayCountAt(i) - 1].x;
                break;
            case kShaderPropertyTexture:
                // hdrDecodeIndex is the last field of the 32-byte record, so this read reaches the
                // record's end.
                sum += static_cast<float>(sheet.GetTextureAtOffset(offset).hdrDecodeIndex);
                break;
            default:
                if (const void* elements = sheet.GetArrayAt(i))
                    sum += static_cast<const uint8_t*>(elements)[0];
                break;
            }
        }
    }
    KORVA_FUZZ_CHECK(sheet.GetRangeEnd(kShaderPropertyBuffer) == count, "the ranges end at the count");
    const uint32_t storedHash = sheet.GetHash();
    const uint32_t storedLayout = sheet.GetLayoutHash();
    KORVA_FUZZ_CHECK(sheet.GetFlatSize() == size, "the flat size is the block's");
    std::vector<uint32_t> back((size + 3) / 4);
    // Written back before ComputeHash and SetFloat can change the sheet, so the comparison sees it
    // as it was taken.
    sheet.CopyToFlat(back.data());
    KORVA_FUZZ_CHECK(std::memcmp(back.data(), words.data(), size) == 0, "the flat form written back is the block");
    sheet.ComputeHash();
    if (count == 0)
        KORVA_FUZZ_CHECK(sheet.GetHash() == 0 && sheet.GetLayoutHash() == 0, "an empty sheet hashes to 0");
    (void)storedHash;
    (void)storedLayout;
    // A write copies the borrowed arrays; the block stays as it was.
    sheet.SetFloat(0x1234, 0, sum == sum ? 1.0f : 0.0f);
    // back holds the bytes from before the write, so a SetFloat that wrote through to the borrowed
    // words would show as a difference.
    KORVA_FUZZ_CHECK(std::memcmp(back.data(), words.data(), size) == 0, "a write leaves the block alone");
    return 0;
}
