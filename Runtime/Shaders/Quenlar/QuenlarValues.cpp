/*
 * Resolves a shader property id to a pointer to its value, and reports where the value came from.
 * An id tagged as built-in is tried against the device's tables first; failing that, the material
 * sheet is searched before the global one, and a constant default closes the chain. Buffers skip
 * the built-in step, and textures must also fit the wanted dimension. Values are returned in place
 * rather than copied, so a result lives only as long as the sheet or device storage behind it.
 * ValueLookups wraps the same functions behind the virtual interface.
 */
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"

namespace
{
// Four zeros, so that the one array serves both the float lookup and the vector lookup as a
// default.
const float kQuenlarDefaultValue[4] = {};
// The identity, so a matrix that is found nowhere leaves what it multiplies unchanged instead of
// collapsing it to zero.
const float kQuenlarDefaultMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const int32_t kQuenlarDefaultBuffer = 0;
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

// The kNone test comes first so that the absence of a property is never taken for a built-in one,
// whatever bits kNone holds.
bool IsBuiltinPropertyID(int32_t id)
{
    return id != FastPropertyName::kNone && (static_cast<uint32_t>(id) & FastPropertyName::kTagMask) != 0;
}
// Strips the tag bits. The result means something only for an id that IsBuiltinPropertyID accepts,
// and callers still have to check it against the table's size.
int32_t BuiltinIndex(int32_t id)
{
    return static_cast<int32_t>(static_cast<uint32_t>(id) & FastPropertyName::kIndexMask);
}

// The position within the type's range, or -1.
int32_t FindInRange(const ShaderPropertySheet* sheet, int32_t id, int32_t type)
{
    if (sheet == nullptr)
        return -1;
    // The end is exclusive, and an empty range falls straight through to -1. The result is a
    // position in the whole sheet, not one relative to the range.
    const int32_t end = sheet->GetRangeEnd(type);
    for (int32_t index = sheet->GetRangeBegin(type); index < end; ++index)
    {
        if (sheet->GetNameAt(index) == id)
            return index;
    }
    return -1;
}

// Expects an index that FindInRange returned as 0 or more. The pointer leads into the sheet's own
// bytes, so it must not be kept once those bytes may move or change.
ShaderValueWithCount SheetValue(const ShaderPropertySheet& sheet, int32_t index)
{
    return {sheet.GetValueBytes() + sheet.GetValueOffsetAt(index), sheet.GetArrayCountAt(index)};
}

// Floats, vectors and matrices share the sheet steps.
bool FindSheetValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, int32_t type, uint64_t& report,
                    ShaderValueWithCount& result)
{
    // The array position doubles as the kind put in the report, 0 for the material and 1 for the
    // global sheet. Swapping the entries would change both the precedence and the reported source.
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (uint32_t kind = 0; kind < 2; ++kind)
    {
        const int32_t index = FindInRange(sheets[kind], id, type);
        if (index >= 0)
        {
            // The position is counted from the start of the type's range: with a range that begins
            // at 5, a hit at index 7 is reported as 2.
            report = MakeShaderValueSource(kind, static_cast<uint32_t>(index - sheets[kind]->GetRangeBegin(type)));
            result = SheetValue(*sheets[kind], index);
            return true;
        }
    }
    return false;
}

// A record without a texture never fits, even when the wanted dimension is 1, which otherwise
// accepts any record.
bool FitsDimension(const ShaderTexEnv& record, int32_t dimension)
{
    return record.textureID != 0 && (dimension == 1 || record.dimension == dimension);
}

// Tries the texture set in the sheet, then the built-in texture the property names as its default.
// Null means this sheet has nothing usable, and FindTextureValue moves on to the next source; the
// report is then left untouched.
const ShaderTexEnv* FindSheetTexture(const ShaderPropertySheet* sheet, uint32_t kind, int32_t id, int32_t dimension, uint64_t& report)
{
    if (sheet == nullptr)
        return nullptr;
    const int32_t offset = sheet->FindTextureProperty(id);
    if (offset < 0)
        return nullptr;
    const ShaderTextureProperty& record = sheet->GetTextureAtOffset(offset);
    // Reads the property through the ShaderTexEnv layout, so the start of ShaderTextureProperty
    // has to stay laid out like ShaderTexEnv.
    const auto* env = reinterpret_cast<const ShaderTexEnv*>(&record);
    if (FitsDimension(*env, dimension))
    {
        // Unlike the float, vector and matrix lookups, the position here is the offset itself, not
        // an index within a range.
        report = MakeShaderValueSource(kind, static_cast<uint32_t>(offset));
        return env;
    }
    // Reached when the property exists but its texture is unset or of another dimension. A hit is
    // reported as built-in with the built-in index, although the sheet led to it.
    if (IsBuiltinPropertyID(record.defaultTexture))
    {
        const int32_t index = BuiltinIndex(record.defaultTexture);
        if (const ShaderTexEnv* builtin = FindBuiltinTexEnv(index, dimension))
        {
            report = MakeShaderValueSource(kShaderValueFromBuiltin, static_cast<uint32_t>(index));
            return builtin;
        }
    }
    return nullptr;
}

const Quenlar::ValueLookups s_QuenlarValueLookups;
} // namespace

namespace Quenlar
{
// Always returns a readable pointer with a count of 1 or the sheet's array count, and always sets
// the report. The kind tells a missing property id (kShaderValueNoProperty) from an id that no
// source holds (kShaderValueDefault).
ShaderValueWithCount FindFloatValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, uint64_t& report)
{
    if (id == FastPropertyName::kNone)
    {
        report = MakeShaderValueSource(kShaderValueNoProperty, kNoPosition);
        return {kQuenlarDefaultValue, 1};
    }
    if (IsBuiltinPropertyID(id))
    {
        const int32_t index = BuiltinIndex(id);
        // A built-in id beyond the table, or one asked for while no device exists, is not an
        // error: it goes on to the sheets like an ordinary id.
        if (index < kBuiltinVectorCount && IsGfxDevice())
        {
            report = MakeShaderValueSource(kShaderValueFromBuiltin, static_cast<uint32_t>(index));
            // Points at the x component inside the device's table, the one SetGlobalShaderTime
            // writes to, so a later write shows through this pointer.
            return {&GetGfxDevice().GetBuiltinVector(index).x, 1};
        }
    }
    ShaderValueWithCount result;
    if (FindSheetValue(material, global, id, kShaderPropertyFloat, report, result))
        return result;
    report = MakeShaderValueSource(kShaderValueDefault, kNoPosition);
    return {kQuenlarDefaultValue, 1};
}

// Takes the same steps as FindFloatValue, but searches the vector range and returns the array size
// of a built-in vector, so that a caller can read several consecutive elements from one pointer.
ShaderValueWithCount FindVectorValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, uint64_t& report)
{
    if (id == FastPropertyName::kNone)
    {
        report = MakeShaderValueSource(kShaderValueNoProperty, kNoPosition);
        return {kQuenlarDefaultValue, 1};
    }
    if (IsBuiltinPropertyID(id))
    {
        const int32_t index = BuiltinIndex(id);
        if (index < kBuiltinVectorCount && IsGfxDevice())
        {
            report = MakeShaderValueSource(kShaderValueFromBuiltin, static_cast<uint32_t>(index));
            return {&GetGfxDevice().GetBuiltinVector(index).x, GetBuiltinVectorArraySize(index)};
        }
    }
    ShaderValueWithCount result;
    if (FindSheetValue(material, global, id, kShaderPropertyVector, report, result))
        return result;
    report = MakeShaderValueSource(kShaderValueDefault, kNoPosition);
    return {kQuenlarDefaultValue, 1};
}

// Follows the vector lookup with the matrix table's own bound and array sizes. Both fallbacks
// return the identity with a count of 1.
ShaderValueWithCount FindMatrixValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, uint64_t& report)
{
    if (id == FastPropertyName::kNone)
    {
        report = MakeShaderValueSource(kShaderValueNoProperty, kNoPosition);
        return {kQuenlarDefaultMatrix, 1};
    }
    if (IsBuiltinPropertyID(id))
    {
        const int32_t index = BuiltinIndex(id);
        if (index < kBuiltinMatrixCount && IsGfxDevice())
        {
            report = MakeShaderValueSource(kShaderValueFromBuiltin, static_cast<uint32_t>(index));
            return {GetGfxDevice().GetBuiltinMatrix(index).GetPtr(), GetBuiltinMatrixArraySize(index)};
        }
    }
    ShaderValueWithCount result;
    if (FindSheetValue(material, global, id, kShaderPropertyMatrix, report, result))
        return result;
    report = MakeShaderValueSource(kShaderValueDefault, kNoPosition);
    return {kQuenlarDefaultMatrix, 1};
}

// Has no built-in step: an id with the built-in tag is looked up in the sheets like any other. The
// result is never null; when nothing is found it points to a constant handle of 0.
const int32_t* FindBufferValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, uint64_t& report)
{
    if (id == FastPropertyName::kNone)
    {
        report = MakeShaderValueSource(kShaderValueNoProperty, kNoPosition);
        return &kQuenlarDefaultBuffer;
    }
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (uint32_t kind = 0; kind < 2; ++kind)
    {
        if (sheets[kind] == nullptr)
            continue;
        const int32_t offset = sheets[kind]->FindBuffer(id);
        if (offset < 0)
            continue;
        const auto* handle = reinterpret_cast<const int32_t*>(sheets[kind]->GetValueBytes() + offset);
        // A handle of 0 does not hide the global sheet's buffer.
        if (*handle != 0)
        {
            report = MakeShaderValueSource(kind, static_cast<uint32_t>(offset));
            return handle;
        }
    }
    report = MakeShaderValueSource(kShaderValueDefault, kNoPosition);
    return &kQuenlarDefaultBuffer;
}

// A missing id is reported as kShaderValueDefault here, not as kShaderValueNoProperty, because it
// shares the final fallback with ids that were not found.
const ShaderTexEnv* FindTextureValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, int32_t dimension,
                                     uint64_t& report)
{
    if (IsBuiltinPropertyID(id))
    {
        const int32_t index = BuiltinIndex(id);
        if (const ShaderTexEnv* builtin = FindBuiltinTexEnv(index, dimension))
        {
            report = MakeShaderValueSource(kShaderValueFromBuiltin, static_cast<uint32_t>(index));
            return builtin;
        }
    }
    // The material's whole search, including its built-in default, comes before the global sheet.
    // A material property with a fitting default therefore hides a texture set globally under the
    // same id.
    if (id != FastPropertyName::kNone)
    {
        if (const ShaderTexEnv* found = FindSheetTexture(material, kShaderValueFromMaterial, id, dimension, report))
            return found;
        if (const ShaderTexEnv* found = FindSheetTexture(global, kShaderValueFromGlobal, id, dimension, report))
            return found;
    }
    report = MakeShaderValueSource(kShaderValueDefault, kNoPosition);
    return GetDefaultTexEnv(dimension);
}

ShaderValueWithCount ValueLookups::FindFloatValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                                  uint64_t& source) const
{
    // The Quenlar:: qualifier is needed in these forwarders: without it the name would find the
    // member itself, and the call would recurse without end.
    return Quenlar::FindFloatValue(material, global, id, source);
}
ShaderValueWithCount ValueLookups::FindVectorValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                                   uint64_t& source) const
{
    return Quenlar::FindVectorValue(material, global, id, source);
}
ShaderValueWithCount ValueLookups::FindMatrixValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                                   uint64_t& source) const
{
    return Quenlar::FindMatrixValue(material, global, id, source);
}
const int32_t* ValueLookups::FindBufferValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                             uint64_t& source) const
{
    return Quenlar::FindBufferValue(material, global, id, source);
}
const ShaderTexEnv* ValueLookups::FindTextureValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                                   int32_t dimension, uint64_t& source) const
{
    return Quenlar::FindTextureValue(material, global, id, dimension, source);
}
void ValueLookups::ResolveTextureID(const ShaderTexEnv& record, int32_t bindIndex, int32_t samplerIndex, ShaderTextureBinding& out) const
{
    TexEnv::ResolveTextureID(record, bindIndex, samplerIndex, out);
}

const ValueLookups& GetValueLookups()
{
    return s_QuenlarValueLookups;
}
} // namespace Quenlar

// Checks the index before touching the device, so callers may pass the raw result of BuiltinIndex.
// Null covers a bad index, no device, an unbound slot and a wrong dimension alike, and each caller
// then goes on to its next source.
const ShaderTexEnv* FindBuiltinTexEnv(int32_t index, int32_t dimension)
{
    if (index < 0 || index >= kBuiltinTextureCount || !IsGfxDevice())
        return nullptr;
    const GfxDevice::BuiltinTexture& builtin = GetGfxDevice().GetBuiltinTexture(index);
    // Relies on BuiltinTexture starting with the same layout as ShaderTexEnv; the pointer returned
    // leads into the device's table.
    const auto* env = reinterpret_cast<const ShaderTexEnv*>(&builtin);
    if (env->textureID == 0 || (env->dimension != dimension && dimension != 1))
        return nullptr;
    return env;
}

const ShaderTexEnv* GetDefaultTexEnv(int32_t dimension)
{
    return GetShaderTextureQueries().GetDefaultTexEnv(dimension);
}

void TexEnv::ResolveTextureID(const ShaderTexEnv& record, int32_t bindIndex, int32_t samplerIndex, ShaderTextureBinding& out)
{
    out.unitIndex = bindIndex;
    out.samplerIndex = samplerIndex;
    // The fallback uses the record's own dimension, so that field must be set even in a record
    // whose texture id is 0.
    out.textureID =
        record.textureID != 0 ? static_cast<uint32_t>(record.textureID) : GetShaderTextureQueries().GetDefaultTextureID(record.dimension);
}
