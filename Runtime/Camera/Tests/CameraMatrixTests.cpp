/*
 * Checks the camera's matrices and what is worked out from them against glm or against numbers
 * that can be done by hand. Most fixtures start from a camera whose transform, target and
 * projection mode are set through its setters; the getters then have to show the change, even
 * where a matrix was already cached. The conversions between screen, viewport, camera and world
 * space are tested on those same matrices, with degenerate input as well. The last tests cover the
 * shadow distance, the velocity and the order of the image filters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Services/Quality.h"

namespace
{
// Copies 16 floats straight across without a transpose. This works because Matrix4x4f lies in
// memory column by column, as glm's matrices do; a change of that layout would break the
// comparisons here.
glm::mat4 ToGlm(const Matrix4x4f& m)
{
    return glm::make_mat4(m.GetPtr());
}

// Within the tolerance relative to the element's size (absolute below 1).
void ExpectMatrixNear(const Matrix4x4f& actual, const glm::mat4& expected, float tolerance)
{
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], e[i], tolerance * std::max(1.0f, std::fabs(e[i]))) << "element " << i;
}

// Within the tolerance relative to the larger of 1 and the vector's length.
void ExpectVectorNear(const Vector3f& actual, const glm::vec3& expected, float tolerance, const char* what)
{
    const float scale = std::max(1.0f, glm::length(expected));
    EXPECT_NEAR(actual.x, expected.x, tolerance * scale) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance * scale) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance * scale) << what;
}

// A camera drawing into a 200 x 100 target, turned a little about two axes.
class CameraMatrixTest : public CameraSceneTest
{
protected:
    Camera& MakeTurnedCamera(bool orthographic)
    {
        Camera& camera = MakeCamera("Eye", Vector3f(1.0f, 2.0f, -10.0f));
        Transform& transform = camera.GetGameObjectPtr()->GetTransform();
        // The four numbers have a squared length of 0.9934, so they need normalizing before they
        // are a rotation.
        transform.SetRotation(Normalize(Quaternionf(0.1f, 0.2f, 0.05f, 0.97f)));
        // The 200 x 100 target gives the aspect of 2 that the glm projection and the unprojection
        // viewport below rely on.
        camera.SetTargetTexture(&MakeRenderTexture(200, 100));
        camera.SetOrthographic(orthographic);
        return camera;
    }

    // Builds the expected view matrix from position and rotation alone, leaving out the
    // transform's scale. The inverse takes world to the transform's local space, and the scale by
    // -1 then flips z, because camera space looks along -z while the transform looks along +z.
    glm::mat4 GlmWorldToCamera(Camera& camera)
    {
        const Transform& transform = camera.GetGameObjectPtr()->GetTransform();
        const Vector3f p = transform.GetPosition();
        const Quaternionf q = transform.GetRotation();
        // glm's quaternion constructor takes w first, whereas Quaternionf takes it last.
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z)) * glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
        return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(local);
    }
};

// The size is half the height of the view. Size 5 gives y from -5 to 5, and aspect 2 widens that
// to x from -10 to 10, so (10, 5) lands on clip (1, 1). Setting the aspect by hand also ends its
// following of the target.
TEST_F(CameraMatrixTest, OrthographicSizeFiveAtAspectTwoSpansTenByFive)
{
    Camera& camera = MakeCamera("Eye");
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0f);
    camera.SetAspect(2.0f);
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    const Vector3f corner = projection.MultiplyPoint3(Vector3f(10.0f, 5.0f, -1.0f));
    const Vector3f opposite = projection.MultiplyPoint3(Vector3f(-10.0f, -5.0f, -1.0f));
    EXPECT_FLOAT_EQ(corner.x, 1.0f);
    EXPECT_FLOAT_EQ(corner.y, 1.0f);
    EXPECT_FLOAT_EQ(opposite.x, -1.0f);
    EXPECT_FLOAT_EQ(opposite.y, -1.0f);
    EXPECT_FALSE(camera.IsImplicitAspect());
}

TEST_F(CameraMatrixTest, PerspectiveAndWorldToCameraMatchGlm)
{
    Camera& camera = MakeTurnedCamera(false);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f) << "the aspect follows the target";
    // The angle of 60 degrees and the planes 0.3 and 1000 are the camera's defaults, as nothing
    // here sets them.
    ExpectMatrixNear(camera.GetProjectionMatrix(), glm::perspective(glm::radians(60.0f), 2.0f, 0.3f, 1000.0f), 1e-6f);
    ExpectMatrixNear(camera.GetWorldToCameraMatrix(), GlmWorldToCamera(camera), 1e-6f);
    // A product gathers the rounding of both factors, hence a tolerance ten times wider than for
    // the single matrices.
    ExpectMatrixNear(camera.GetWorldToClipMatrix(), ToGlm(camera.GetProjectionMatrix()) * GlmWorldToCamera(camera), 1e-5f);

    // The transform's change reaches the cached matrices through the message.
    camera.GetGameObjectPtr()->GetTransform().SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    ExpectMatrixNear(camera.GetWorldToCameraMatrix(), GlmWorldToCamera(camera), 1e-6f);
    // With no culling matrix set, culling uses projection times view, so it has to follow the move
    // too.
    ExpectMatrixNear(camera.GetCullingMatrix(), ToGlm(camera.GetProjectionMatrix()) * GlmWorldToCamera(camera), 1e-5f);
}

TEST_F(CameraMatrixTest, CustomProjectionsAndTheSkyboxProjection)
{
    Camera& camera = MakeCamera("Eye");
    Camera& reference = MakeCamera("Reference");
    // The reference camera keeps its defaults throughout, which makes it the measure for the
    // implicit matrices.
    const Matrix4x4f plainSkybox = reference.GetSkyboxProjectionMatrix(0.3f);

    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // A symmetric perspective matrix has 0 here. A value in the depth row's x column tilts the
    // near plane, and that is what makes the matrix oblique.
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_MATRIX_EQ(camera.GetProjectionMatrix(), oblique);
    EXPECT_MATRIX_EQ(camera.GetSkyboxProjectionMatrix(0.3f), plainSkybox) << "an oblique matrix leaves the skybox implicit";

    Matrix4x4f plain;
    plain.SetPerspective(40.0f, 1.5f, 0.5f, 200.0f);
    camera.SetProjectionMatrix(plain);
    Matrix4x4f expected = plain;
    // The range is adjusted with the camera's own planes, 0.3 and 1000, and not with the 0.5 and
    // 200 that the custom matrix was built from.
    expected.AdjustDepthRange(camera.GetNear(), 0.3f, camera.GetFar());
    EXPECT_MATRIX_EQ(camera.GetSkyboxProjectionMatrix(0.3f), expected) << "a plain matrix is the skybox's too";
    EXPECT_NEAR(camera.GetProjectionNear(), 0.5f, 1e-4f) << "near and far come back from the matrix";
    // Far is recovered less exactly than near. The depth element is -200.5 / 199.5, about
    // -1.00501, and far depends on its small distance from -1, so rounding is magnified.
    EXPECT_NEAR(camera.GetProjectionFar(), 200.0f, 0.05f);

    camera.ResetProjectionMatrix();
    EXPECT_MATRIX_EQ(camera.GetProjectionMatrix(), reference.GetProjectionMatrix());
    EXPECT_MATRIX_EQ(camera.GetSkyboxProjectionMatrix(0.3f), plainSkybox);
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetProjectionFar(), 1000.0f);
}

// The saved state has to carry more than the two matrices: also whether each was set by hand or
// follows the camera's settings. Putting back the numbers alone would leave the projection custom.
TEST_F(CameraMatrixTest, SaveChangeRestore)
{
    Camera& camera = MakeTurnedCamera(false);
    const Matrix4x4f projection = camera.GetProjectionMatrix();
    const Matrix4x4f worldToCamera = camera.GetWorldToCameraMatrix();
    Camera::MatrixState state;
    camera.SaveMatrixState(state);

    Matrix4x4f custom;
    custom.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    camera.SetProjectionMatrix(custom);
    camera.SetWorldToCameraMatrix(custom);
    // The same matrix stands in for projection and view, so the expected clip matrix is its
    // product with itself.
    EXPECT_MATRIX_EQ(camera.GetWorldToClipMatrix(),
                     [&]
                     {
                         Matrix4x4f product;
                         MultiplyMatrices4x4(&custom, &custom, &product);
                         return product;
                     }());

    camera.RestoreMatrixState(state);
    EXPECT_MATRIX_EQ(camera.GetProjectionMatrix(), projection);
    EXPECT_MATRIX_EQ(camera.GetWorldToCameraMatrix(), worldToCamera);
    // A custom projection would ignore the new far plane; an implicit one is rebuilt from it, and
    // that difference is what the next line looks for.
    camera.SetFar(50.0f);
    EXPECT_FALSE(SameMatrix(camera.GetProjectionMatrix(), projection)) << "implicit again after the restore";
}

TEST_F(CameraMatrixTest, PixelRectAndValidity)
{
    Camera& camera = MakeCamera("Eye");
    camera.SetTargetTexture(&MakeRenderTexture(100, 50));
    // The rect covers x from -50 to 50 on a target 100 wide and is clipped to 0 to 50. The aspect
    // comes from the clipped 50 x 50 pixels, so it is 1.
    camera.SetNormalizedViewportRect(Rectf(-0.5f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera.GetPixelRect(), Rectf(0.0f, 0.0f, 50.0f, 50.0f));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    const RectInt r = camera.GetPixelRectInt();
    EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}), (std::vector<int32_t>{0, 0, 50, 50}));

    struct ValidityCase
    {
        const char* what;
        Rectf viewport;
        bool orthographic;
        float nearPlane;
        float farPlane;
        float sizeOrAngle;
        bool valid;
    };
    // Near 0 is refused for perspective, which divides by depth, but accepted for orthographic.
    // The size is judged by its magnitude: -2 is valid and merely mirrors the picture, while
    // -0.0000005 is too close to 0.
    const ValidityCase cases[] = {
        {"whole viewport", Rectf(0, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, true},
        {"right of the target", Rectf(1, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, false},
        {"left of the target", Rectf(-1, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, false},
        {"above the target", Rectf(0, 1, 1, 1), false, 0.3f, 1000.0f, 60.0f, false},
        {"width 0.00001", Rectf(0, 0, 0.00001f, 1), false, 0.3f, 1000.0f, 60.0f, false},
        {"far equals near", Rectf(0, 0, 1, 1), false, 5.0f, 5.0f, 60.0f, false},
        {"perspective near 0", Rectf(0, 0, 1, 1), false, 0.0f, 1000.0f, 60.0f, false},
        {"orthographic near 0", Rectf(0, 0, 1, 1), true, 0.0f, 1000.0f, 5.0f, true},
        {"angle below 0.000001", Rectf(0, 0, 1, 1), false, 0.3f, 1000.0f, 0.0000005f, false},
        {"size below 0.000001", Rectf(0, 0, 1, 1), true, 0.3f, 1000.0f, -0.0000005f, false},
        {"negative size", Rectf(0, 0, 1, 1), true, 0.3f, 1000.0f, -2.0f, true},
    };
    Camera& probe = MakeCamera("Probe");
    for (const ValidityCase& c : cases)
    {
        // One probe serves all the cases, and each sets either the size or the angle. Without the
        // reset the angle of 0.0000005 would last into the orthographic cases that follow it.
        probe.ResetToDefaults();
        probe.SetNormalizedViewportRect(c.viewport);
        probe.SetOrthographic(c.orthographic);
        probe.SetNear(c.nearPlane);
        probe.SetFar(c.farPlane);
        if (c.orthographic)
            probe.SetOrthographicSize(c.sizeOrAngle);
        else
            probe.SetFov(c.sizeOrAngle);
        EXPECT_EQ(probe.IsValidToRender(), c.valid) << c.what;
    }
}

// The ray of a screen point against glm's unprojection of the same point at
// the near and far ends of the depth range, on the same matrices and integer
// viewport.
TEST_F(CameraMatrixTest, ScreenPointToRayMatchesGlmUnProject)
{
    for (bool orthographic : {false, true})
    {
        Camera& camera = MakeTurnedCamera(orthographic);
        const glm::mat4 view = ToGlm(camera.GetWorldToCameraMatrix());
        const glm::mat4 projection = ToGlm(camera.GetProjectionMatrix());
        const glm::vec4 viewport(0.0f, 0.0f, 200.0f, 100.0f);
        // The corners map to clip -1 and 1, and (57.5, 31.25) to (-0.425, -0.375). The last two
        // points lie outside the target, (-40, 130) at (-1.4, 1.6), and show that the ray isn't
        // clamped to the viewport.
        const Vector2f points[] = {{0, 0}, {200, 0}, {0, 100}, {200, 100}, {57.5f, 31.25f}, {-40, 130}, {260, -20}};
        for (const Vector2f& point : points)
        {
            const glm::vec3 nearPoint = glm::unProject(glm::vec3(point.x, point.y, 0.0f), view, projection, viewport);
            const glm::vec3 farPoint = glm::unProject(glm::vec3(point.x, point.y, 1.0f), view, projection, viewport);
            const Ray ray = camera.ScreenPointToRay(point);
            // For both projections the ray starts on the near plane, not at the camera's position.
            ExpectVectorNear(ray.m_Origin, nearPoint, 1e-5f, orthographic ? "orthographic origin" : "perspective origin");
            ExpectVectorNear(ray.m_Direction, glm::normalize(farPoint - nearPoint), 1e-5f,
                             orthographic ? "orthographic direction" : "perspective direction");
        }
    }
}

// When no ray can be worked out, the camera answers with one from its own position along world +z.
// The camera here is turned, so a fallback along its own forward axis would fail the check.
TEST_F(CameraMatrixTest, DegenerateProjectionsAndEmptyRectsGiveTheFallbackRay)
{
    Camera& camera = MakeTurnedCamera(false);
    const Vector3f position = camera.GetPosition();
    Matrix4x4f zero;
    for (int i = 0; i < 16; ++i)
        zero[i] = 0.0f;
    // An all-zero matrix has no inverse, so there is nothing to unproject with, and no near or far
    // to read from it either; those come from the camera's settings.
    camera.SetProjectionMatrix(zero);
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), camera.GetNear()) << "no plane to read back";
    EXPECT_FLOAT_EQ(camera.GetProjectionFar(), camera.GetFar());
    Ray ray = camera.ScreenPointToRay(Vector2f(10.0f, 10.0f));
    EXPECT_EQ(ray.m_Origin, position);
    EXPECT_EQ(ray.m_Direction, Vector3f(0.0f, 0.0f, 1.0f));

    // The projection is made usable again first, so that the empty rect alone accounts for the
    // fallback below.
    camera.ResetProjectionMatrix();
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f));
    ray = camera.ScreenPointToRay(Vector2f(10.0f, 10.0f));
    EXPECT_EQ(ray.m_Origin, position);
    EXPECT_EQ(ray.m_Direction, Vector3f(0.0f, 0.0f, 1.0f));
    // Unlike the ray, the point conversion falls back to the world origin and not to the camera's
    // position.
    EXPECT_EQ(camera.ScreenToWorldPoint(Vector3f(1.0f, 1.0f, 5.0f)), Vector3f(0.0f, 0.0f, 0.0f));
    const Vector3f viewport = camera.ScreenToViewportPoint(Vector3f(10.0f, 25.0f, 3.0f));
    // The height is still 100, so y is 25 / 100 = 0.25, and z passes through as it came.
    EXPECT_EQ(viewport, Vector3f(0.0f, 0.25f, 3.0f)) << "the empty axis gives 0";
    const Vector3f world = camera.WorldToViewportPoint(position + Vector3f(0.0f, 0.0f, 5.0f));
    EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y));
    // A width of 0 must not be divided by; the result is a plain 0, not infinity or NaN.
    EXPECT_EQ(world.x, 0.0f);
}

TEST_F(CameraMatrixTest, ConversionsRoundTrip)
{
    for (bool orthographic : {false, true})
    {
        Camera& camera = MakeTurnedCamera(orthographic);
        const Vector3f world(3.0f, -1.0f, 12.0f);
        // Starts as false, so the assertion holds only if the call itself reports success.
        bool projected = false;
        const Vector3f screen = camera.WorldToScreenPoint(world, &projected);
        ASSERT_TRUE(projected);
        const Vector3f back = camera.ScreenToWorldPoint(screen);
        EXPECT_NEAR(back.x, world.x, 1e-3f);
        EXPECT_NEAR(back.y, world.y, 1e-3f);
        EXPECT_NEAR(back.z, world.z, 1e-3f);
        const Vector3f viewport = camera.WorldToViewportPoint(world);
        const Vector3f again = camera.ViewportToWorldPoint(viewport);
        EXPECT_NEAR(again.x, world.x, 1e-3f);
        EXPECT_NEAR(again.z, world.z, 1e-3f);

        // The camera-space point of a viewport point lies on the view ray at
        // the near plane's depth in the projection's terms.
        const Vector3f cameraPoint = camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 7.0f));
        EXPECT_NEAR(cameraPoint.x, 0.0f, 1e-4f);
        EXPECT_NEAR(cameraPoint.y, 0.0f, 1e-4f);
        // The z of the viewport point is a distance ahead and is handed back unchanged and
        // positive, although camera space has -z ahead.
        EXPECT_EQ(cameraPoint.z, 7.0f);
        const Vector3f corner = camera.ViewportToCameraPoint(Vector3f(1.0f, 1.0f, camera.GetNear()));
        if (orthographic)
        {
            // The viewport corner (1, 1) is the edge of the view volume: the size upwards and the
            // size times the aspect of 2 sideways.
            EXPECT_NEAR(corner.x, camera.GetOrthographicSize() * camera.GetAspect(), 1e-4f);
            EXPECT_NEAR(corner.y, camera.GetOrthographicSize(), 1e-4f);
            // Parallel rays: the camera point, placed at its distance ahead, is
            // seen at the viewport point again.
            const Vector3f viewportPoint(0.3f, 0.8f, 6.0f);
            const Vector3f local = camera.ViewportToCameraPoint(viewportPoint);
            const Vector3f seen =
                camera.WorldToViewportPoint(camera.GetCameraToWorldMatrix().MultiplyPoint3(Vector3f(local.x, local.y, -local.z)));
            EXPECT_NEAR(seen.x, viewportPoint.x, 1e-4f);
            EXPECT_NEAR(seen.y, viewportPoint.y, 1e-4f);
            EXPECT_NEAR(seen.z, viewportPoint.z, 1e-4f);
        }
        else
        {
            EXPECT_GT(corner.x, 0.0f);
            EXPECT_GT(corner.y, 0.0f);
        }
    }
}

// The shadow distance is the smaller of the quality level's distance and the far plane: 15 against
// 1000 gives 15, and 15 against 10 gives 10.
TEST_F(CameraMatrixTest, ShadowDistanceAndVelocity)
{
    Camera& camera = MakeCamera("Eye");
    EXPECT_FLOAT_EQ(camera.GetShadowDistance(), 15.0f) << "the default quality level's distance";
    camera.SetFar(10.0f);
    EXPECT_FLOAT_EQ(camera.GetShadowDistance(), 10.0f);
    GetQualityServices().SetShadowDistance(-3.0f);
    // The negative distance is already 0 in the quality level, so the clamp happens there and the
    // camera just passes it on.
    EXPECT_FLOAT_EQ(GetQualityServices().GetCurrentQualityLevel().shadowDistance, 0.0f);
    EXPECT_FLOAT_EQ(camera.GetShadowDistance(), 0.0f);
    // The quality services are reached globally, so the distance is set back for whatever uses
    // them next.
    GetQualityServices().SetShadowDistance(15.0f);

    // Without a time manager the inverse delta is 0: no velocity, the last
    // position still follows.
    camera.GetGameObjectPtr()->GetTransform().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    camera.UpdateVelocity();
    EXPECT_EQ(camera.GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
}

// Filters are sorted by their component's place on the game object, and those of one component
// keep the order they were added in. A filter is recognised by component and callback, so adding
// one again replaces it instead of doubling it.
TEST_F(CameraMatrixTest, ImageFiltersFollowComponentOrder)
{
    Camera& camera = MakeCamera("Eye");
    GameObject& holder = *camera.GetGameObjectPtr();
    // Behaviours to stand for the effects: further cameras on the same game
    // object would be refused, so GUI layers serve.
    Behaviour* first = static_cast<Behaviour*>(AddComponentByName(holder, "GUILayer", nullptr));
    ASSERT_NE(first, nullptr);
    // These are made-up addresses that serve as identities to compare. Calling either would crash,
    // so nothing here may run the filters.
    const auto cb1 = reinterpret_cast<ImageFilterCallback>(1);
    const auto cb2 = reinterpret_cast<ImageFilterCallback>(2);
    const int32_t cameraIndex = holder.GetComponentIndex(&camera);
    const int32_t firstIndex = holder.GetComponentIndex(first);
    // The expected lists below rest on the camera coming before the layer.
    ASSERT_LT(cameraIndex, firstIndex);

    const ImageFilter late{first, cb1, false, false};
    const ImageFilter early{&camera, cb1, false, false};
    const ImageFilter early2{&camera, cb2, false, false};
    // Added in the order late, early, early2, the list must read early, early2, late.
    camera.AddImageFilter(late);
    camera.AddImageFilter(early);
    camera.AddImageFilter(early2);
    EXPECT_EQ(camera.GetRenderLoop().afterEverythingFilters, (std::vector<ImageFilter>{early, early2, late}));
    EXPECT_TRUE(camera.GetRenderLoop().afterOpaqueFilters.empty());

    // The same filter again, now opaque-only: it moves between the lists.
    camera.AddImageFilter(ImageFilter{&camera, cb1, false, true});
    EXPECT_EQ(camera.GetRenderLoop().afterEverythingFilters, (std::vector<ImageFilter>{early2, late}));
    // The entry was added with the opaque flag set, yet it compares equal to early, which has it
    // clear.
    EXPECT_EQ(camera.GetRenderLoop().afterOpaqueFilters, (std::vector<ImageFilter>{early}));
    camera.AddImageFilter(early2);
    EXPECT_EQ(camera.GetRenderLoop().afterEverythingFilters, (std::vector<ImageFilter>{early2, late})) << "re-adding keeps one";

    // Removal finds the filter in the opaque list, although early was first added to the other
    // one.
    camera.RemoveImageFilter(early);
    camera.RemoveImageFilter(late);
    EXPECT_TRUE(camera.GetRenderLoop().afterOpaqueFilters.empty());
    EXPECT_EQ(camera.GetRenderLoop().afterEverythingFilters, (std::vector<ImageFilter>{early2}));
}
} // namespace
