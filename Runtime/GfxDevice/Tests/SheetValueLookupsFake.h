#pragma once

#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderValueLookups.h"

// Answers from the material sheet, then the global sheet, then the defaults
// with kind 4 (built-ins are not faked). Installed for its lifetime.
class SheetValueLookupsFake : public ShaderValueLookups
{
public:
    SheetValueLookupsFake() { SetShaderValueLookups(this); }
    ~SheetValueLookupsFake() override { SetShaderValueLookups(nullptr); }

    ShaderValueWithCount FindFloatValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                        uint64_t& source) const override
    {
        return Find(material, global, id, kShaderPropertyFloat, source,
                    [&] { return ShaderValueLookups::FindFloatValue(material, global, id, source); });
    }
    ShaderValueWithCount FindVectorValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                         uint64_t& source) const override
    {
        return Find(material, global, id, kShaderPropertyVector, source,
                    [&] { return ShaderValueLookups::FindVectorValue(material, global, id, source); });
    }
    ShaderValueWithCount FindMatrixValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                         uint64_t& source) const override
    {
        return Find(material, global, id, kShaderPropertyMatrix, source,
                    [&] { return ShaderValueLookups::FindMatrixValue(material, global, id, source); });
    }
    const int32_t* FindBufferValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                   uint64_t& source) const override
    {
        const ShaderPropertySheet* sheets[2] = {material, global};
        for (uint32_t kind = 0; kind < 2; ++kind)
        {
            const int32_t offset = sheets[kind] != nullptr ? sheets[kind]->FindBuffer(id) : -1;
            if (offset >= 0)
            {
                source = MakeShaderValueSource(kind, static_cast<uint32_t>(offset));
                return reinterpret_cast<const int32_t*>(sheets[kind]->GetValueBytes() + offset);
            }
        }
        return ShaderValueLookups::FindBufferValue(material, global, id, source);
    }
    const ShaderTexEnv* FindTextureValue(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id,
                                         int32_t dimension, uint64_t& source) const override
    {
        const ShaderPropertySheet* sheets[2] = {material, global};
        for (uint32_t kind = 0; kind < 2; ++kind)
        {
            const int32_t offset = sheets[kind] != nullptr ? sheets[kind]->FindTextureProperty(id) : -1;
            if (offset < 0)
                continue;
            const ShaderTextureProperty& record = sheets[kind]->GetTextureAtOffset(offset);
            if (record.textureID != 0 && (dimension == 1 || record.dimension == dimension))
            {
                source = MakeShaderValueSource(kind, static_cast<uint32_t>(offset));
                return reinterpret_cast<const ShaderTexEnv*>(&record);
            }
        }
        return ShaderValueLookups::FindTextureValue(material, global, id, dimension, source);
    }

private:
    template <class Default>
    static ShaderValueWithCount Find(const ShaderPropertySheet* material, const ShaderPropertySheet* global, int32_t id, int32_t type,
                                     uint64_t& source, Default fallback)
    {
        if (id == -1)
        {
            ShaderValueWithCount value = fallback();
            source = MakeShaderValueSource(kShaderValueNoProperty, 0xFFFFFFFFu);
            return value;
        }
        const ShaderPropertySheet* sheets[2] = {material, global};
        for (uint32_t kind = 0; kind < 2; ++kind)
        {
            const int32_t index = sheets[kind] != nullptr ? sheets[kind]->FindInType(id, type) : -1;
            if (index >= 0)
            {
                source = MakeShaderValueSource(kind, static_cast<uint32_t>(index - sheets[kind]->GetRangeBegin(type)));
                return {sheets[kind]->GetValueBytes() + sheets[kind]->GetValueOffsetAt(index), sheets[kind]->GetArrayCountAt(index)};
            }
        }
        return fallback();
    }
};
