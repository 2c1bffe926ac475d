// A small RGBA image with its rect, tolerance, extrusion and detail through
// GenerateOutlineFromTexture, and index bytes through GetSpriteMeshOutline
// over eight vertices. Every path point must be finite and within the rect
// grown by the extrusion and the offset, about the pivot.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Runtime/Meshes/Fuzz/SpriteOutlineFuzzInput.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Meshes/SpriteOutline.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/TestSupport/ObjectModelStartup.h"

KORVA_FUZZ_ENTRY(SpriteOutlineFuzzer)(const uint8_t* data, size_t size)
{
    static const bool s_Started = []
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
                RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
                RegisterClassForTest<Texture>(registry, Texture::kClassID, "Texture", true);
                RegisterClassForTest<Texture2D>(registry, Texture2D::kClassID, "Texture2D");
            });
        return true;
    }();
    (void)s_Started;
    const SpriteOutlineFuzzInput input = DecodeSpriteOutlineFuzzInput(data, size);
    Texture2D* texture = NewTestObject<Texture2D>();
    texture->InitTexture(input.width, input.height, kTexFormatRGBA32, 0);
    texture->SetPixels32(0, input.pixels.data(), static_cast<int32_t>(input.pixels.size()));
    SpriteOutlinePaths paths;
    const uint32_t extrusion = input.extrusion < 0 ? 0u : static_cast<uint32_t>(input.extrusion);
    GenerateOutlineFromTexture(texture->GetInstanceID(), input.rect, Vector2f(0.0f, 0.0f), input.alphaTolerance, input.holeDetection,
                               extrusion, 1, false, 100.0f, input.detail, paths);
    // The traced image is at most 128 pixels a side; growth adds at most 33.
    const float reach = 128.0f + 34.0f;
    for (const SpriteOutlinePath& path : paths)
        for (const Vector2f& p : path)
            KORVA_FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= reach && std::fabs(p.y) <= reach,
                             "an outline point is not finite or lies far outside the rect");
    DestroySingleObject(texture);

    dynamic_array<SpriteVertex> vertices;
    vertices.resize(kSpriteOutlineFuzzVertexCount);
    for (int i = 0; i < kSpriteOutlineFuzzVertexCount; ++i)
        vertices[i].pos = Vector3f(static_cast<float>(i & 3), static_cast<float>(i >> 2), 0.0f);
    dynamic_array<uint16_t> indices;
    for (uint16_t index : input.indices)
        indices.push_back(index);
    SpriteOutlinePath outline;
    GetSpriteMeshOutline(indices, vertices, outline);
    KORVA_FUZZ_CHECK(outline.size() <= indices.size(), "the mesh outline has more points than edges");
    return 0;
}
