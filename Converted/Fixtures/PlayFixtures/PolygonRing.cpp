// Bodies of the polygon ring scene's script, written as converted code calls its callees.

#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

namespace
{
// Counts updates and, when the count reaches 100, reports a polygon collider, the position of a
// ball and the results of two 2D raycasts. The helper template hands a reference back unchanged or
// raises the managed null reference exception, so the update body can wrap a field right where it
// passes it on. The float reports share one lambda, which copies a stack array into a new managed
// array and gives that to the probe.
template <class T> T* PolygonRingChecked(T* value)
{
    if (value == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return value;
}
} // namespace

// if (++m_Frame != 100) return;
// Probe.SayPolygonCollider("frame", frame);
// Probe.SayFloats("ball", new float[] { ball.position.x, ball.position.y });
// foreach ((origin, direction) in { (zero, right), ((5, 0), left) })
// {
//     RaycastHit2D hit = Physics2D.Raycast(origin, direction);
//     Probe.SayFloats("ray", new float[] { hit.point.x, hit.point.y, hit.normal.x, hit.normal.y });
// }
TV_BODY(Test_PolygonRing_Update)
{
    TV_METHOD_INIT(Test_PolygonRing_Update);
    (void)method;
    // The increment comes before the test, so counts 99 and 101 both return here and the report is
    // made at exactly 100.
    if (++self->m_Frame != 100)
        return;
    const auto singleClass = TV_CLASS(System.Single);
    const TarvicMethodInfo* sayFloats = TV_METHOD(Test.Probe::SayFloats(System.String, System.Single[]));
    // The copy size comes from `count` alone, so it must match the number of floats behind
    // `values`: 2 for the ball, 4 for a ray.
    const auto say = [&](System_String* text, const float* values, uint32_t count)
    {
        TarvicArray* array = tarvic::vm::Array::New(singleClass, count);
        std::memcpy(tarvic::vm::Array::GetFirstElementAddress(array), values, sizeof(float) * count);
        Test_Probe_SayFloats(text, array, sayFloats);
    };
    Test_Probe_SayPolygonCollider(TV_STR("frame"), PolygonRingChecked(self->frame),
                                  TV_METHOD(Test.Probe::SayPolygonCollider(System.String, KorvaEngine.Transform)));
    const KorvaEngine_Vector3 at =
        KorvaEngine_Transform_get_position(PolygonRingChecked(self->ball), TV_METHOD(KorvaEngine.Transform::get_position()));
    const float ball[] = {at.x, at.y};
    say(TV_STR("ball"), ball, 2);
    const float rays[2][4] = {{0.0f, 0.0f, 1.0f, 0.0f}, {5.0f, 0.0f, -1.0f, 0.0f}};
    // A row holds origin x, origin y, direction x, direction y. The second row casts from (5, 0)
    // towards (-1, 0), back at the first ray's origin.
    for (const float* ray : rays)
    {
        KorvaEngine_Vector2 origin{};
        KorvaEngine_Vector2 direction{};
        KorvaEngine_Vector2_ctor(&origin, ray[0], ray[1], TV_METHOD(KorvaEngine.Vector2::.ctor(System.Single, System.Single)));
        KorvaEngine_Vector2_ctor(&direction, ray[2], ray[3], TV_METHOD(KorvaEngine.Vector2::.ctor(System.Single, System.Single)));
        // The hit is reported without asking whether the ray met anything, so a miss still yields
        // a "ray" line.
        KorvaEngine_RaycastHit2D hit = KorvaEngine_Physics2D_Raycast_Vector2_Vector2(
            origin, direction, TV_METHOD(KorvaEngine.Physics2D::Raycast(KorvaEngine.Vector2, KorvaEngine.Vector2)));
        const KorvaEngine_Vector2 point = KorvaEngine_RaycastHit2D_get_point(&hit, TV_METHOD(KorvaEngine.RaycastHit2D::get_point()));
        const KorvaEngine_Vector2 normal = KorvaEngine_RaycastHit2D_get_normal(&hit, TV_METHOD(KorvaEngine.RaycastHit2D::get_normal()));
        const float values[] = {point.x, point.y, normal.x, normal.y};
        say(TV_STR("ray"), values, 4);
    }
}
