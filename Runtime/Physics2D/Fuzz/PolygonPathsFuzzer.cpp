// Hostile polygon paths built as a polygon collider builds them: welded and
// transformed, tessellated by libtess2, each piece checked by IsValidPolygon
// and set up by the library (whose checks are assertions), each piece's mass
// computed by the library (which asserts on its area), then made fixtures of
// a static body in a world that takes a step. A dynamic body's own mass reset
// is not the library's here: the front end's mass rules replace it (the
// stored-form entry covers them). Every piece must have 3 to 8 vertices.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <box2d/box2d.h>

#include "Runtime/Physics2D/Fuzz/PolygonPathsFuzzInput.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
void PolygonPathsCheck(bool condition, int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "PolygonPathsFuzzer: the check at line %d failed\n", line);
    abort();
}
} // namespace

KORVA_FUZZ_ENTRY(PolygonPathsFuzzer)(const uint8_t* data, size_t size)
{
    const Polygon2D points = PolygonPathsFuzzInput::Read(data, size);
    // A rotated, scaled and moved collider, as under a transform.
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = 0.8f;
    matrix.Get(0, 1) = -1.2f;
    matrix.Get(1, 0) = 1.2f;
    matrix.Get(1, 1) = 0.8f;
    matrix.Get(0, 3) = 3.0f;
    dynamic_array<const b2Shape*> shapes(MemLabel::TempAlloc);
    int32_t state = 0;
    b2PolygonShape* block = BuildConvexShapes(points, Vector2f(0.5f, -0.25f), matrix, shapes, state);
    PolygonPathsCheck((block == nullptr) == shapes.empty());
    PolygonPathsCheck(state == 0 || state == PolygonCollider2D::kPiecesMissing);
    if (block == nullptr)
        return 0;
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    for (const b2Shape* shape : shapes)
    {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        PolygonPathsCheck(polygon->m_count >= 3 && polygon->m_count <= b2_maxPolygonVertices);
        b2MassData mass;
        polygon->ComputeMass(&mass, 1.0f);
        body->CreateFixture(shape, 1.0f);
    }
    world.Step(0.02f, 8, 3);
    FreeConvexShapes(block);
    return 0;
}
