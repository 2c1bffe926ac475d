// Box and circle colliders: their fixtures on the nearest body, their repairs,
// their rebuilds and their fit to the renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Physics2D/Fuzz/Physics2DStoredForms.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Services/Meshes.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Drives box and circle colliders through a test scene and checks what reaches the physics
// library: which body holds the fixture, its corners or radius, its density and its mass. Most
// tests make game objects, change a component or a transform, and read the collider's fixtures
// again at once, with no simulation step between. Stored data takes another path: a form is
// written to a stream, read back into a live collider and repaired, and only a later awake call
// rebuilds the fixture. Fixtures are fetched again after a change, because a rebuild replaces
// them.
std::vector<std::pair<float, float>> SortedVertices(const b2Fixture& fixture)
{
    // The cast is unchecked, so the fixture must hold a polygon, as a box collider's does.
    const b2PolygonShape& shape = *static_cast<const b2PolygonShape*>(fixture.GetShape());
    std::vector<std::pair<float, float>> vertices;
    // Rounding to four decimals lets the caller compare corners exactly in spite of small errors
    // from the transforms.
    for (int32 i = 0; i < shape.m_count; ++i)
        vertices.emplace_back(std::round(shape.m_vertices[i].x * 1e4f) / 1e4f, std::round(shape.m_vertices[i].y * 1e4f) / 1e4f);
    // The library may start its vertex list at another corner; sorting by x, then y, makes the
    // comparison independent of that.
    std::sort(vertices.begin(), vertices.end());
    return vertices;
}

// Loads a stored form into a live component. The type tree describes the stored form's layout
// under the component's type name, so the converting read matches the fields as it would for data
// of another version. The consistency check then repairs the values. Nothing here awakes the
// component, so a caller that wants to see new fixtures must do that itself.
template <class T> void ReadStored(Collider2DStoredForm stored, T& into)
{
    TypeTree tree;
    BuildObjectTypeTree(stored, T::GetTypeString(), tree, 0);
    MemoryStream stream;
    stream.Write(stored);
    stream.ConvertingRead(into, tree, kTransferSkipGameObjectReference);
    into.CheckConsistency();
}

// Gives the same world bounds for whatever object asks: centre (3.5, 1) and half-size (1.5, 0.5),
// which spans x from 2 to 5 and y from 0.5 to 1.5. The depth of 2 is the largest half-size on
// purpose of contrast: a fit that counted z would give the circle a radius of 2.
class BoundsPage : public MeshServices
{
public:
    bool RendererGetWorldBounds(Object&, AABB& bounds) override
    {
        bounds = AABB(Vector3f(3.5f, 1.0f, 0.0f), Vector3f(1.5f, 0.5f, 2.0f));
        return true;
    }
};
} // namespace

using Collider2DScene = Physics2DSceneTest;

TEST_F(Collider2DScene, ABoxOnAScaledChildIsBuiltInItsParentBodysFrame)
{
    GameObject& parent = Make("Parent", Vector3f(5, 5, 0), "Rigidbody2D");
    GameObject& child = Make("Child", Vector3f(5, 5, 0), "BoxCollider2D");
    child.GetTransform().SetParent(&parent.GetTransform());
    child.GetTransform().SetLocalScale(Vector3f(2, 3, 1));
    BoxCollider2D& box = Get<BoxCollider2D>(child);
    box.SetOffset(Vector2f(0.5f, 0.0f));
    // Fatal, because the lines below index the first fixture.
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0].fixture->GetBody(), Get<Rigidbody2D>(parent).GetBody());
    // Worked from the default 1 by 1 box: the offset puts its x range at 0 to 1 and its y range at
    // -0.5 to 0.5, and the scale (2, 3) makes them 0 to 2 and -1.5 to 1.5. The shared position (5,
    // 5) does not appear, because the corners are relative to the body.
    const std::vector<std::pair<float, float>> expected = {{0, -1.5f}, {0, 1.5f}, {2, -1.5f}, {2, 1.5f}};
    EXPECT_EQ(SortedVertices(*box.GetFixtures()[0].fixture), expected);
}

TEST_F(Collider2DScene, SizesAreRepairedAndADegenerateBoxMakesNoFixture)
{
    GameObject& holder = Make("Holder", Vector3f(0, 0, 0), "BoxCollider2D");
    BoxCollider2D& box = Get<BoxCollider2D>(holder);
    box.SetSize(Vector2f(0.0f, 1.0f));
    // Zero is raised to the smallest length of 0.0001, not refused.
    EXPECT_EQ(box.GetSize(), Vector2f(0.0001f, 1.0f));
    box.SetSize(Vector2f(std::numeric_limits<float>::quiet_NaN(), 1.0f));
    EXPECT_EQ(box.GetSize(), Vector2f(0.0001f, 1.0f)) << "a non-finite size changes nothing";
    EXPECT_EQ(box.GetCreateState(), Collider2D::kInvalidShape) << "0.0001 is within the library's weld distance";
    box.SetSize(Vector2f(1.0f, 1.0f));
    ASSERT_EQ(box.GetFixtures().size(), 1u);

    // A zero scale makes the four corners one point: the library never sees them.
    holder.GetTransform().SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_EQ(box.GetCreateState(), Collider2D::kInvalidShape);
    EXPECT_TRUE(box.GetFixtures().empty());
    // With no Rigidbody2D above it the box belongs to the ground body, so an empty list there
    // shows that the old fixture was destroyed and not just forgotten by the collider.
    EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);
    // Restoring the scale is enough to bring the fixture back; no call on the collider is needed.
    holder.GetTransform().SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_EQ(box.GetCreateState(), Collider2D::kCreated);
    EXPECT_EQ(box.GetFixtures().size(), 1u) << "rebuilt once the shape is valid";
}

TEST_F(Collider2DScene, ACircleTakesTheLargerLossyScale)
{
    GameObject& holder = Make("Ball", Vector3f(0, 0, 0), "CircleCollider2D");
    holder.GetTransform().SetLocalScale(Vector3f(2, -3, 1));
    const CircleCollider2D& circle = Get<CircleCollider2D>(holder);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    // The larger scale by size is 3, its sign dropped, times the default radius of 0.5.
    EXPECT_FLOAT_EQ(circle.GetFixtures()[0].fixture->GetShape()->m_radius, 1.5f);
}

TEST_F(Collider2DScene, StoredValuesAreRepairedAndTheVersionOneCentreIsTheOffset)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Collider2DStoredForm stored;
        float density;
        float radius;
        Vector2f offset;
    };
    // In each stored form the third value is the density, the fourth the centre and the fifth the
    // radius. A NaN density becomes 1 and a NaN radius 0.5, while a negative density is raised to
    // 0 and a zero radius to 0.0001. One NaN in the centre resets both of its components.
    const Case cases[] = {
        {{2, 1, nan, {0, 0}, 0.25f}, 1.0f, 0.25f, {0, 0}},    {{2, 1, 2.0f, {0, 0}, nan}, 2.0f, 0.5f, {0, 0}},
        {{2, 1, -3.0f, {0, 0}, 0.0f}, 0.0f, 0.0001f, {0, 0}}, {{1, 1, 1.0f, {1, 2}, 0.5f}, 1.0f, 0.5f, {1, 2}},
        {{1, 1, 1.0f, {nan, 2}, 0.5f}, 1.0f, 0.5f, {0, 0}},
    };
    for (const Case& c : cases)
    {
        GameObject& holder = Make("Ball", Vector3f(0, 0, 0), "CircleCollider2D");
        CircleCollider2D& circle = Get<CircleCollider2D>(holder);
        ReadStored(c.stored, circle);
        // Read straight after the repair, without an awake call, since only the stored values
        // matter here and not the fixture.
        EXPECT_EQ(circle.GetDensity(), c.density);
        EXPECT_EQ(circle.GetRadius(), c.radius);
        EXPECT_EQ(circle.GetOffset(), c.offset);
    }
    // The box reads the version-1 centre likewise.
    GameObject& holder = Make("Box", Vector3f(0, 0, 0), "BoxCollider2D");
    BoxCollider2D& box = Get<BoxCollider2D>(holder);
    Collider2DStoredForm stored;
    stored.version = 1;
    stored.m_Center = Vector2f(1, 2);
    ReadStored(stored, box);
    EXPECT_EQ(box.GetOffset(), Vector2f(1, 2));
}

TEST_F(Collider2DScene, StoredBoxSizesAreRaisedToTheSmallestLengthAndNonFiniteOnesTakeTheDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();
    struct Case
    {
        Vector2f stored;
        Vector2f loaded;
        Vector2f offset;
        int32_t createState;
    };
    // One non-finite component resets the whole size, so (2, infinity) loads as (1, 1) and not (2,
    // 1). For the distance limit half the size counts: 1.9e6 puts the corners at 950000, within
    // 1000000, and 2.1e6 puts them at 1050000, beyond it.
    const Case cases[] = {
        {{0, 1}, {0.0001f, 1}, {0, 0}, Collider2D::kInvalidShape},
        {{-2, 3}, {0.0001f, 3}, {0, 0}, Collider2D::kInvalidShape},
        {{nan, 1}, {1, 1}, {0, 0}, Collider2D::kCreated},
        {{2, infinity}, {1, 1}, {0, 0}, Collider2D::kCreated},
        {{2, 0.5f}, {2, 0.5f}, {0, 0}, Collider2D::kCreated},
        // No upper limit; the corners' area overflows, so no fixture is made.
        {{largest, largest}, {largest, largest}, {0, 0}, Collider2D::kInvalidShape},
        // Found by fuzzing: corners that overflow to infinity.
        {{3.3961514e38f, 3.4020706e38f}, {3.3961514e38f, 3.4020706e38f}, {7.39e22f, 1.708e38f}, Collider2D::kInvalidShape},
        // Corners beyond 1000000 of the body's origin never reach the library;
        // the first was found by fuzzing (an assertion in its time of impact).
        {{1, 9.223372e18f}, {1, 9.223372e18f}, {0, 0}, Collider2D::kInvalidShape},
        {{1, 2.1e6f}, {1, 2.1e6f}, {0, 0}, Collider2D::kInvalidShape},
        {{1, 1.9e6f}, {1, 1.9e6f}, {0, 0}, Collider2D::kCreated},
        {{1, 1}, {1, 1}, {2e6f, 0}, Collider2D::kInvalidShape},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored.x << " " << c.stored.y);
        GameObject& holder = Make("Box", Vector3f(0, 0, 0), "BoxCollider2D");
        BoxCollider2D& box = Get<BoxCollider2D>(holder);
        Collider2DStoredForm stored;
        stored.m_Size = c.stored;
        // Version 1 for an offset, stored as its centre.
        stored.version = c.offset == Vector2f(0, 0) ? 2 : 1;
        stored.m_Center = c.offset;
        ReadStored(stored, box);
        // The size is kept as loaded even where it yields no fixture; an invalid shape does not
        // change the collider's own values.
        EXPECT_EQ(box.GetSize(), c.loaded);
        EXPECT_EQ(box.GetOffset(), c.offset);
        // Loading rebuilds the box; the library's checks are assertions, so a
        // shape it would refuse must not reach it.
        box.AwakeAfterLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(box.GetCreateState(), c.createState);
        // Making the object already built a fixture from the default size, so an invalid load must
        // also remove that one.
        EXPECT_EQ(box.GetFixtures().size(), c.createState == Collider2D::kCreated ? 1u : 0u);
    }
}

TEST_F(Collider2DScene, ARemovedBodyMovesTheFixturesUpOrToTheGroundBody)
{
    GameObject& top = Make("Top", Vector3f(0, 0, 0), "Rigidbody2D");
    GameObject& middle = Make("Middle", Vector3f(0, 0, 0), "Rigidbody2D");
    GameObject& leaf = Make("Leaf", Vector3f(0, 0, 0), "BoxCollider2D");
    middle.GetTransform().SetParent(&top.GetTransform());
    leaf.GetTransform().SetParent(&middle.GetTransform());
    BoxCollider2D& box = Get<BoxCollider2D>(leaf);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // The middle body is nearer to the leaf than the top one, so it takes the fixture.
    EXPECT_EQ(box.GetFixtures()[0].fixture->GetBody(), Get<Rigidbody2D>(middle).GetBody()) << "the nearest body after the parent change";

    // Destroys only the body component. The middle object stays in the hierarchy, and the collider
    // has to look further up for a body.
    DestroyObjectHighLevel(&Get<Rigidbody2D>(middle), false);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // A library fixture belongs to one body for its whole life, so a changed body means a new
    // fixture; that is why the list is read again after each removal.
    EXPECT_EQ(box.GetFixtures()[0].fixture->GetBody(), Get<Rigidbody2D>(top).GetBody());
    DestroyObjectHighLevel(&Get<Rigidbody2D>(top), false);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // With no body left above it, the collider falls back to the ground body.
    EXPECT_EQ(box.GetFixtures()[0].fixture->GetBody(), GetPhysics2DGroundBody());
    // The leaf is a descendant of the top object, so box must not be used after this line.
    DestroyObjectHighLevel(&top, false);
}

TEST_F(Collider2DScene, ARebuildThatLeavesABodyAppliesThatBodysMassRules)
{
    GameObject& first = Make("First", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    GameObject& second = Make("Second", Vector3f(5, 0, 0), "Rigidbody2D", "BoxCollider2D");
    GameObject& part = Make("Part", Vector3f(1, 0, 0), "BoxCollider2D");
    Rigidbody2D& firstBody = Get<Rigidbody2D>(first);
    Rigidbody2D& secondBody = Get<Rigidbody2D>(second);
    // With automatic mass the body's mass is the sum of its fixtures' masses; each default box has
    // area 1 and density 1 and adds 1.
    firstBody.SetUseAutoMass(true);
    secondBody.SetUseAutoMass(true);
    part.GetTransform().SetParent(&first.GetTransform());
    EXPECT_FLOAT_EQ(firstBody.GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(Get<BoxCollider2D>(part).GetFixtures()[0].massData.mass, 1.0f);

    part.GetTransform().SetParent(&second.GetTransform());
    EXPECT_FLOAT_EQ(firstBody.GetMass(), 1.0f) << "the body left behind";
    // The component's value and the library body's own are both checked, since one could be
    // updated without the other.
    EXPECT_FLOAT_EQ(firstBody.GetBody()->GetMass(), 1.0f);
    // With the part attached at x = 1 the centre of mass was at 0.5; it must return to 0 once the
    // part has gone.
    EXPECT_NEAR(firstBody.GetBody()->GetLocalCenter().x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(secondBody.GetMass(), 2.0f);

    // A rebuild on the same body: one mass reset after the new fixtures.
    Get<BoxCollider2D>(part).SetSize(Vector2f(2, 1));
    // The part's area is now 2 * 1 = 2, plus 1 for the body's own box. A total of 4 would mean
    // that the old fixture was still counted.
    EXPECT_FLOAT_EQ(secondBody.GetMass(), 3.0f);
    EXPECT_FLOAT_EQ(secondBody.GetBody()->GetMass(), 3.0f);

    // A rebuild that makes no fixture (a degenerate box) leaves the body too.
    part.GetTransform().SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_EQ(Get<BoxCollider2D>(part).GetCreateState(), Collider2D::kInvalidShape);
    // Only the body's own box is left, so the 2 from the part must be gone although no new fixture
    // replaced it.
    EXPECT_FLOAT_EQ(secondBody.GetMass(), 1.0f);
    EXPECT_FLOAT_EQ(secondBody.GetBody()->GetMass(), 1.0f);
}

TEST_F(Collider2DScene, MovingABodyKeepsItsFixturesAndScalingRebuildsThem)
{
    GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    const BoxCollider2D& box = Get<BoxCollider2D>(crate);
    // A rebuilt fixture takes the material's friction again; the library
    // reuses the storage of a destroyed fixture, so its address tells nothing.
    box.GetFixtures()[0].fixture->SetFriction(0.9f);
    crate.GetTransform().SetPosition(Vector3f(4, 2, 0));
    // A turn of 45 degrees about z: the two values are the sine and cosine of 22.5 degrees.
    crate.GetTransform().SetRotation(Quaternionf(0, 0, 0.3826834f, 0.9238795f));
    EXPECT_EQ(box.GetFixtures()[0].fixture->GetFriction(), 0.9f) << "not rebuilt";
    // No step has run, so the new position must reach the body at once.
    EXPECT_EQ(Get<Rigidbody2D>(crate).GetBody()->GetPosition(), b2Vec2(4, 2)) << "the body teleports instead";
    crate.GetTransform().SetLocalScale(Vector3f(2, 2, 1));
    // 0.4 is the friction a newly built fixture takes here; the 0.9 set by hand was lost with the
    // old one.
    EXPECT_EQ(box.GetFixtures()[0].fixture->GetFriction(), 0.4f) << "rebuilt";
    // Scaling the 1 by 1 box by 2 both ways gives 4; the rotation does not alter the area.
    EXPECT_NEAR(box.GetFixtures()[0].area, 4.0f, 1e-5f);
}

TEST_F(Collider2DScene, DensityCountsOnlyOnADynamicBodyWithAutoMass)
{
    struct Case
    {
        int32_t bodyType;
        bool autoMass;
        float fixtureDensity;
    };
    // The collider's density is 3 in each row. It reaches the fixture only when the body is
    // dynamic and also uses automatic mass; if either condition fails the fixture gets 1.
    const Case cases[] = {{Rigidbody2D::kDynamic, true, 3.0f}, {Rigidbody2D::kDynamic, false, 1.0f}, {Rigidbody2D::kKinematic, true, 1.0f}};
    for (const Case& c : cases)
    {
        GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
        Rigidbody2D& body = Get<Rigidbody2D>(crate);
        body.SetBodyType(c.bodyType);
        body.SetUseAutoMass(c.autoMass);
        Get<BoxCollider2D>(crate).SetDensity(3.0f);
        EXPECT_EQ(Get<BoxCollider2D>(crate).GetFixtures()[0].fixture->GetDensity(), c.fixtureDensity) << c.bodyType << " " << c.autoMass;
    }
}

TEST_F(Collider2DScene, TheBoxAndTheCircleFitTheRendererBounds)
{
    GameObject& box = Make("Box", Vector3f(2, 0, 0), "BoxCollider2D");
    GameObject& ball = Make("Ball", Vector3f(2, 0, 0), "CircleCollider2D");
    Get<BoxCollider2D>(box).ResetAndNotify();
    EXPECT_EQ(Get<BoxCollider2D>(box).GetSize(), Vector2f(1, 1)) << "no renderer: nothing changes";

    BoundsPage bounds;
    // The services are held globally through a pointer to this local object, so they must be reset
    // before it goes out of scope; the null below does that and also keeps them from later tests.
    SetMeshServices(&bounds);
    Get<BoxCollider2D>(box).ResetAndNotify();
    Get<CircleCollider2D>(ball).ResetAndNotify();
    SetMeshServices(nullptr);
    EXPECT_EQ(Get<BoxCollider2D>(box).GetSize(), Vector2f(3, 1));
    // The bounds' centre (3.5, 1) less the object's position (2, 0).
    EXPECT_EQ(Get<BoxCollider2D>(box).GetOffset(), Vector2f(1.5f, 1.0f)) << "in the game object's own space";
    // The larger of the half-sizes in x and y, 1.5 and 0.5; the depth is ignored.
    EXPECT_EQ(Get<CircleCollider2D>(ball).GetRadius(), 1.5f);
    EXPECT_EQ(Get<CircleCollider2D>(ball).GetOffset(), Vector2f(1.5f, 1.0f));
    // In the world the fitted box spans x from 2 to 5 and y from 0.5 to 1.5, so this point is just
    // inside its upper right corner and the next one, at x = 5.2, is past its right side.
    EXPECT_TRUE(Get<BoxCollider2D>(box).OverlapPoint(Vector2f(4.9f, 1.4f)));
    EXPECT_FALSE(Get<BoxCollider2D>(box).OverlapPoint(Vector2f(5.2f, 1.0f)));
}
