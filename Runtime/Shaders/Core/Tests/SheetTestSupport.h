/*
 * Replaces three pieces of global state for the sheet tests: the active colour space, the texture
 * queries and the property-name registry. Each is installed when its object or test begins and
 * cleared at the end, so nothing carries over to the next test. Fake textures travel through the
 * sheet as opaque Texture pointers, and the fake queries turn them back.
 */
#pragma once

#include <gtest/gtest.h>

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"

// The colour space for one scope.
class SheetColorSpaceScope : public IActiveColorSpaceSource
{
public:
    // Scopes must not be nested: the destructor sets the source to null and does not bring back an
    // outer one.
    explicit SheetColorSpaceScope(int32_t space) : m_Space(space) { SetActiveColorSpaceSource(this); }
    ~SheetColorSpaceScope() { SetActiveColorSpaceSource(nullptr); }
    int32_t GetActiveColorSpace() const override { return m_Space; }

private:
    int32_t m_Space;
};

// What a fake texture answers.
struct FakeSheetTexture
{
    uint32_t id = 0;
    // Kept apart from id, as the GPU size is from the data size, so a test can tell which one a
    // setter asked for.
    uint32_t activeID = 0;
    int32_t dimension = 2;
    int32_t bindingFlags = 0;
    float texelX = 1.0f;
    float texelY = 1.0f;
    int32_t dataWidth = 0;
    int32_t dataHeight = 0;
    int32_t gpuWidth = 0;
    int32_t gpuHeight = 0;
    int32_t usageMode = 0;
    int32_t colorSpace = 0;

    // Only the address is meaningful; reading it as a real Texture is invalid.
    const Texture* AsTexture() const { return reinterpret_cast<const Texture*>(this); }
};

// Answers from the fake textures; the decode constants carry the usage mode
// and the linear flag so a test can see what was asked.
class FakeSheetTextureQueries : public ShaderTextureQueries
{
public:
    FakeSheetTextureQueries() { SetShaderTextureQueries(this); }
    ~FakeSheetTextureQueries() override { SetShaderTextureQueries(nullptr); }

    // Valid only for references that came from AsTexture.
    static const FakeSheetTexture& Of(const Texture& texture) { return *reinterpret_cast<const FakeSheetTexture*>(&texture); }
    uint32_t GetTextureID(const Texture& t) const override { return Of(t).id; }
    uint32_t GetActiveTextureID(const Texture& t) const override { return Of(t).activeID; }
    int32_t GetDimension(const Texture& t) const override { return Of(t).dimension; }
    int32_t GetBindingFlags(const Texture& t) const override { return Of(t).bindingFlags; }
    float GetTexelSizeX(const Texture& t) const override { return Of(t).texelX; }
    float GetTexelSizeY(const Texture& t) const override { return Of(t).texelY; }
    int32_t GetDataWidth(const Texture& t) const override { return Of(t).dataWidth; }
    int32_t GetDataHeight(const Texture& t) const override { return Of(t).dataHeight; }
    int32_t GetGPUWidth(const Texture& t) const override { return Of(t).gpuWidth; }
    int32_t GetGPUHeight(const Texture& t) const override { return Of(t).gpuHeight; }
    int32_t GetUsageMode(const Texture& t) const override { return Of(t).usageMode; }
    int32_t GetColorSpace(const Texture& t) const override { return Of(t).colorSpace; }
    void ComputeTextureDecodeValues(int32_t usageMode, bool linear, float out[4]) const override
    {
        // Mode 6 without linear gives 2, 6, 0, 0.5, which cannot be confused with the 1, 1, 0, 0
        // of an unbound texture.
        out[0] = 2.0f;
        out[1] = static_cast<float>(usageMode);
        out[2] = linear ? 1.0f : 0.0f;
        out[3] = 0.5f;
    }
};

// A fresh property-name registry for each test.
class SheetRegistryTest : public testing::Test
{
protected:
    // Must run before the first ID call; ids do not carry over between tests.
    void SetUp() override { FastPropertyName::InitializeRegistry(); }
    void TearDown() override { FastPropertyName::CleanupRegistry(); }

    static int32_t ID(const char* name)
    {
        // The same name gives the same index within a test, so names can be compared as integers.
        FastPropertyName property;
        property.Init(name);
        return property.index;
    }
};
