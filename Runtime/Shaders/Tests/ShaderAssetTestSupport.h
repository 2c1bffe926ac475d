#pragma once

// What the shader-asset tests of each device share: the shader classes, the
// build's bakes read into test objects with their references resolved within
// the bake, and the pixels of a frame against a rectangle of one colour.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace ShaderAssetTesting
{
using Rgba = std::array<uint8_t, 4>;

class ShaderClassesEnvironment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
        RegisterClassForTest<Shader>(registry, Shader::kClassID, "Shader");
    }
    void AfterStartup() override { Shader::RegisterTransfers(); }
    void BeforeShutdown() override { Shader::UnregisterTransfers(); }
};

inline std::vector<uint8_t> ReadFileBytes(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The shaders it made, destroyed with it.
class BakedShaders
{
public:
    BakedShaders() = default;
    BakedShaders(const BakedShaders&) = delete;
    BakedShaders& operator=(const BakedShaders&) = delete;
    ~BakedShaders() { DestroyAll(); }
    void DestroyAll()
    {
        for (Shader* shader : m_Made)
            DestroySingleObject(shader);
        m_Made.clear();
    }

    // Shaders of a bake's records, their references resolved within the bake.
    std::vector<Shader*> Load(std::vector<BakedShaderRecord>& records)
    {
        std::vector<Shader*> shaders;
        for (BakedShaderRecord& record : records)
        {
            MemoryStream stream;
            stream.Write(record);
            Shader* shader = NewTestObject<Shader>();
            stream.Read(*shader);
            shaders.push_back(shader);
            m_Made.push_back(shader);
        }
        for (size_t i = 0; i < records.size(); ++i)
        {
            shaders[i]->GetDependencies().clear();
            for (const BakedShaderReference& reference : records[i].m_Dependencies)
                shaders[i]->GetDependencies().push_back(PPtr<Shader>(shaders.at(static_cast<size_t>(reference.m_PathID - 1))));
        }
        return shaders;
    }

private:
    std::vector<Shader*> m_Made;
};

inline void Awake(const std::vector<Shader*>& shaders)
{
    for (Shader* shader : shaders)
        shader->AwakeAfterLoadThreaded();
    for (Shader* shader : shaders)
        shader->AwakeAfterLoad(kDidLoadFromDisk);
}

inline Shader* Named(const std::vector<Shader*>& shaders, const char* name)
{
    for (Shader* shader : shaders)
    {
        if (shader->GetShaderName() == name)
            return shader;
    }
    ADD_FAILURE() << "no shader " << name;
    return nullptr;
}

// The fixture's shaders but Test/D, loaded and awoken: Test/A's queue offset,
// its own subshader then its fallback Test/C's, and Test/B's pass borrowed as
// its shadow caster. Its main pass to draw with, null when the checks fail.
inline Quenlar::Pass* CheckUsePassAndFallback(const std::vector<Shader*>& shaders)
{
    Shader* a = Named(shaders, "Test/A");
    Shader* b = Named(shaders, "Test/B");
    if (a == nullptr || b == nullptr || !a->IsSupported())
    {
        ADD_FAILURE() << "Test/A is not supported";
        return nullptr;
    }
    const Quenlar::ParsedShader& parsed = *a->GetParsedShader();
    EXPECT_EQ(parsed.m_Queue, 3001);
    if (parsed.GetSubShaderCount() != 2u)
    {
        ADD_FAILURE() << "not its own subshader, then Test/C's";
        return nullptr;
    }
    const std::array<int32_t, 6> slots = {1, -1, 0, -1, -1, -1};
    for (int32_t path = 0; path < 6; ++path)
        EXPECT_EQ(parsed.m_RenderPathSubShaders[path], slots[static_cast<size_t>(path)]) << path;
    EXPECT_EQ(parsed.m_ActiveSubShader, 0);
    const Quenlar::SubShader& own = parsed.GetSubShader(0);
    if (own.m_PassCount != 2)
    {
        ADD_FAILURE() << own.m_PassCount << " passes";
        return nullptr;
    }
    EXPECT_EQ(own.m_Passes[0], b->GetParsedShader()->GetSubShader(0).m_Passes[0]) << "borrowed, not copied";
    EXPECT_EQ(a->GetShadowCasterPass(), own.m_Passes[0]);
    return own.m_Passes[1];
}

// Every entry of the records' program blobs, read as a sub-program, with its
// record and index; an entry that cannot be read fails the test.
template <class Visit> void ForEachBakedSubProgram(const std::vector<BakedShaderRecord>& records, Visit&& visit)
{
    for (const BakedShaderRecord& record : records)
    {
        const dynamic_array<uint8_t>& blob = record.programBlob;
        for (uint32_t entry = 0; entry < GetShaderBlobEntryCount(blob); ++entry)
        {
            const uint8_t* begin = nullptr;
            const uint8_t* end = nullptr;
            const std::unique_ptr<SerializedSubProgram> baked =
                GetShaderBlobEntry(blob, entry, begin, end) ? ReadBinarySubProgram(begin, end) : nullptr;
            if (baked == nullptr)
            {
                ADD_FAILURE() << record.m_ParsedForm.m_Name.c_str() << ": entry " << entry << " cannot be read";
                continue;
            }
            SCOPED_TRACE(std::string(record.m_ParsedForm.m_Name.c_str()) + " entry " + std::to_string(entry));
            visit(*baked);
        }
    }
}

// Pixels of a side x side frame (RGBA, any row order) inside the square at
// x0, y0 must be the one colour, outside it the other; the count of those
// that are not, the first of them reported.
inline int32_t WrongPixels(const std::vector<uint8_t>& pixels, int32_t frameSide, Rgba inside, Rgba outside, int32_t x0, int32_t y0,
                           int32_t side)
{
    int32_t wrong = 0;
    for (int32_t y = 0; y < frameSide; ++y)
    {
        for (int32_t x = 0; x < frameSide; ++x)
        {
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(frameSide) + static_cast<size_t>(x)) * 4;
            const Rgba pixel = {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
            const bool in = x >= x0 && x < x0 + side && y >= y0 && y < y0 + side;
            if (pixel != (in ? inside : outside) && wrong++ == 0)
                ADD_FAILURE() << "first wrong pixel at " << x << ", " << y << ": " << int(pixel[0]) << "," << int(pixel[1]) << ","
                              << int(pixel[2]) << "," << int(pixel[3]);
        }
    }
    return wrong;
}
} // namespace ShaderAssetTesting
