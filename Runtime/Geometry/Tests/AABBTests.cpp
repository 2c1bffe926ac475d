/*
 * Checks box corner order, box transforms, growth from an empty box, and the local bounds computed
 * for a renderer. The fast transform is compared with the slow one over several matrices, and
 * further cases use results worked out by hand. The renderer test drives the real computation
 * through a fake renderer and a lookup function, both reached through global pointers that it
 * clears at the end.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/RendererBounds.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Geometry/Tests/ExpectNear.h"

namespace
{
Matrix4x4f TRS(const Vector3f& t, const Quaternionf& r, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, r, s);
    return m;
}
} // namespace

TEST(AABB, VerticesRunXFastestThenYThenZ)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    Vector3f v[8];
    box.GetVertices(v);
    // The index works as three bits: bit 0 picks the maximum x, bit 1 the maximum y, bit 2 the
    // maximum z. The box spans (0.5, 1, 1) to (1.5, 3, 5), so index 5 is (1.5, 1, 5).
    const Vector3f expected[8] = {{0.5f, 1, 1}, {1.5f, 1, 1}, {0.5f, 3, 1}, {1.5f, 3, 1},
                                  {0.5f, 1, 5}, {1.5f, 1, 5}, {0.5f, 3, 5}, {1.5f, 3, 5}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
}

TEST(AABB, FastAndSlowTransformsAgreeOnAffineMatrices)
{
    Matrix4x4f shear;
    shear.SetIdentity();
    // Maps x to x + 0.5y, y to y + 4 and z to z - x, so the axes do not stay perpendicular as they
    // do under rotation and scale alone.
    shear.Get(0, 1) = 0.5f;
    shear.Get(2, 0) = -1.0f;
    shear.Get(1, 3) = 4.0f;
    const Matrix4x4f matrices[] = {
        Matrix4x4f::identity,
        TRS(Vector3f(1, -2, 3), Quaternionf::identity(), Vector3f(2, 3, 0.5f)),
        TRS(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.7f)), Vector3f(1, 1, 1)),
        TRS(Vector3f(5, 6, 7), EulerToQuaternion(Vector3f(-0.4f, 0.2f, 2.5f)), Vector3f(-1, 2, 3)),
        shear,
    };
    const AABB box(Vector3f(0.5f, -1, 2), Vector3f(1, 2, 0.25f));
    for (const Matrix4x4f& m : matrices)
    {
        AABB fast, slow;
        TransformAABB(box, m, fast);
        TransformAABBSlow(box, m, slow);
        ExpectNear(fast.m_Center, slow.m_Center, 1e-4f, "centre");
        ExpectNear(fast.m_Extent, slow.m_Extent, 1e-4f, "extent");
    }

    // A quarter turn about z swaps the x and y extents.
    AABB turned;
    // The turn maps (x, y) to (-y, x): the centre (0.5, -1) goes to (1, 0.5), and the shift by 10
    // gives (11, 0.5).
    TransformAABB(box, TRS(Vector3f(10, 0, 0), EulerToQuaternion(Vector3f(0, 0, 1.5707964f)), Vector3f(1, 1, 1)), turned);
    ExpectNear(turned.m_Center, Vector3f(11, 0.5f, 2), 1e-5f, "turned centre");
    ExpectNear(turned.m_Extent, Vector3f(2, 1, 0.25f), 1e-5f, "turned extent");
}

TEST(AABB, MinMaxSlowTransformAndEmptyBoxes)
{
    const MinMaxAABB empty;
    EXPECT_FALSE(empty.IsValid());
    // Starts as a valid box, so the checks below show that the transform overwrote it with an
    // empty one.
    MinMaxAABB out(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    TransformMinMaxAABBSlow(empty, Matrix4x4f::identity, out);
    EXPECT_FALSE(out.IsValid());
    EXPECT_EQ(out.m_Min.x, INFINITY);

    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // The negative scale reverses x: 0 goes to 1 and 1 goes to -1. Minimum and maximum therefore
    // have to be sorted again after the transform.
    TransformMinMaxAABBSlow(box, TRS(Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(-2, 1, 1)), out);
    ExpectNear(out.m_Min, Vector3f(-1, 0, 0), 0.0f, "min");
    ExpectNear(out.m_Max, Vector3f(1, 2, 3), 0.0f, "max");
    Vector3f cornersMin, cornersMax;
    TransformAABBCorners(box.m_Min, box.m_Max, TRS(Vector3f(1, 0, 0), Quaternionf::identity(), Vector3f(-2, 1, 1)), cornersMin, cornersMax);
    ExpectNear(cornersMin, out.m_Min, 0.0f, "corners min");
    ExpectNear(cornersMax, out.m_Max, 0.0f, "corners max");

    // Starts empty, so the first point alone sets both limits. The zero z limits at the end show
    // that nothing of the starting value is left.
    MinMaxAABB grown;
    grown.Encapsulate(Vector3f(1, -1, 0));
    grown.Encapsulate(Vector3f(-2, 3, 0));
    EXPECT_EQ(grown.m_Min, Vector3f(-2, -1, 0));
    EXPECT_EQ(grown.m_Max, Vector3f(1, 3, 0));
}

namespace
{
// Its world matrix changes to refreshedWorld only in UpdateTransformInfo, so code that reads the
// matrix before refreshing gets a visibly different result.
class FakeRenderer : public IRendererLocalBounds
{
public:
    bool IsTransformInfoDirty() const override { return dirty; }
    void UpdateTransformInfo() override
    {
        dirty = false;
        world = refreshedWorld;
    }
    AABB GetLocalAABB() const override { return local; }
    Matrix4x4f GetWorldMatrix() const override { return world; }
    Matrix4x4f GetRenderingWorldToLocalMatrix() const override { return worldToLocal; }

    bool dirty = false;
    AABB local;
    Matrix4x4f world = Matrix4x4f::identity;
    Matrix4x4f refreshedWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
};

FakeRenderer* s_Renderer = nullptr;
IRendererLocalBounds* LookUp(GameObject&)
{
    return s_Renderer;
}
} // namespace

TEST(CalculateRendererLocalBounds, UsesTheRenderingTransformAfterRefreshing)
{
    // The game object is only passed through to the lookup.
    alignas(16) unsigned char storage[16] = {};
    GameObject& gameObject = *reinterpret_cast<GameObject*>(storage);

    // Non-zero values, so that each failing call has to clear the output itself to meet the
    // checks.
    const AABB sentinel(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    AABB out = sentinel;
    EXPECT_FALSE(CalculateRendererLocalBounds(gameObject, out)) << "no lookup installed";
    EXPECT_EQ(out.m_Extent, Vector3f());

    SetRendererLookup(&LookUp);
    out = sentinel;
    EXPECT_FALSE(CalculateRendererLocalBounds(gameObject, out)) << "no renderer";
    EXPECT_EQ(out.m_Center, Vector3f());

    FakeRenderer renderer;
    s_Renderer = &renderer;
    out = sentinel;
    EXPECT_FALSE(CalculateRendererLocalBounds(gameObject, out)) << "zero extents";
    EXPECT_EQ(out.m_Extent, Vector3f());

    // Flat in z: a single zero extent does not count as empty bounds, only three zeros do.
    renderer.local = AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 0));
    renderer.dirty = true;
    renderer.world.SetTranslate(Vector3f(100, 0, 0)); // stale, replaced by the refresh
    renderer.refreshedWorld = TRS(Vector3f(5, 0, 0), Quaternionf::identity(), Vector3f(2, 2, 2));
    renderer.worldToLocal.SetTranslate(Vector3f(-5, 1, 0));
    EXPECT_TRUE(CalculateRendererLocalBounds(gameObject, out));
    EXPECT_FALSE(renderer.dirty);
    // The centre (1, 0, 0) becomes (7, 0, 0) in the world by doubling and adding 5, then (2, 1, 0)
    // after the shift by (-5, 1, 0). With the stale matrix x would be 1 + 100 - 5 = 96.
    ExpectNear(out.m_Center, Vector3f(2, 1, 0), 1e-6f, "centre");
    ExpectNear(out.m_Extent, Vector3f(2, 2, 0), 1e-6f, "extent");

    // The pointer refers to a local of this test and the lookup is global. Clearing both keeps
    // later calls from reaching a dead object and lets a repeated run start without a lookup
    // again.
    s_Renderer = nullptr;
    SetRendererLookup(nullptr);
}
