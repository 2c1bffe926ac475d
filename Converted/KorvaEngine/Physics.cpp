// Managed members of the physics classes: the values cross by address, as
// their internal calls take them.

#include <limits>
#include <type_traits>

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Every layer but 2.
constexpr int32_t kPhysicsDefaultMask = -5;
} // namespace

// The body is listed in the internal call's own parameters, so self travels as an ordinary first
// argument next to the address of position. Nothing is returned or read back, so a caller learns
// nothing here about where the body ends up.
TV_BODY(KorvaEngine_Rigidbody2D_MovePosition)
{
    TV_METHOD_INIT(KorvaEngine_Rigidbody2D_MovePosition);
    (void)method;
    KorvaEngine_Rigidbody2D_INTERNAL_CALL_MovePosition(
        self, &position, TV_METHOD(KorvaEngine.Rigidbody2D::INTERNAL_CALL_MovePosition(KorvaEngine.Rigidbody2D, KorvaEngine.Vector2&)));
}

// ---- hit records ----------------------------------------------------------------

TV_BODY(KorvaEngine_RaycastHit_get_point)
{
    TV_METHOD_INIT(KorvaEngine_RaycastHit_get_point);
    (void)method;
    // self points at the hit record itself, which is a plain value and not an object on the heap.
    // The getter hands out a copy of the field, so changing the returned vector leaves the record
    // as it was.
    return self->m_Point;
}

TV_BODY(KorvaEngine_RaycastHit_get_normal)
{
    TV_METHOD_INIT(KorvaEngine_RaycastHit_get_normal);
    (void)method;
    return self->m_Normal;
}

TV_BODY(KorvaEngine_RaycastHit_get_distance)
{
    TV_METHOD_INIT(KorvaEngine_RaycastHit_get_distance);
    (void)method;
    // The distance is the stored number; it is not recomputed from the point, and the record is
    // not asked where the cast began.
    return self->m_Distance;
}

TV_BODY(KorvaEngine_RaycastHit_get_collider)
{
    TV_METHOD_INIT(KorvaEngine_RaycastHit_get_collider);
    (void)method;
    // Only the reference is copied out. Nothing here checks that it is set, so callers should be
    // ready for null in a record that no cast has filled.
    return self->m_Collider;
}

TV_BODY(KorvaEngine_RaycastHit2D_get_point)
{
    TV_METHOD_INIT(KorvaEngine_RaycastHit2D_get_point);
    (void)method;
    return self->m_Point;
}

TV_BODY(KorvaEngine_RaycastHit2D_get_normal)
{
    TV_METHOD_INIT(KorvaEngine_RaycastHit2D_get_normal);
    (void)method;
    return self->m_Normal;
}

TV_BODY(KorvaEngine_RaycastHit2D_get_fraction)
{
    TV_METHOD_INIT(KorvaEngine_RaycastHit2D_get_fraction);
    (void)method;
    // The fraction is returned as stored and is not multiplied by the cast's distance, so it must
    // not be used as a length in place of the 3D record's distance.
    return self->m_Fraction;
}

TV_BODY(KorvaEngine_RaycastHit2D_get_collider)
{
    TV_METHOD_INIT(KorvaEngine_RaycastHit2D_get_collider);
    (void)method;
    // The 2D casts return a record and no success flag, and that record starts out zeroed. If the
    // internal call leaves it untouched, this getter yields null, which makes the collider the
    // field to test before trusting the others.
    return self->m_Collider;
}

// ---- 3D and 2D casts ------------------------------------------------------------

TV_BODY(KorvaEngine_Physics2D_cctor)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_cctor);
    (void)method;
    // Static fields live in a block reached through the class, not in C++ globals, so the
    // initialiser looks the block up before it can store anything.
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_Physics2D_StaticFields>(TV_CLASS(KorvaEngine.Physics2D));
    // The pointer type is taken from the field's own declaration, so the cast keeps matching if
    // the field's list type is renamed. The allocation is separate from construction: the list is
    // not ready for use until its constructor has run.
    auto* list = reinterpret_cast<std::remove_pointer_t<decltype(statics->m_LastDisabledRigidbody2D)>*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Rigidbody2D>)));
    // One constructor body is shared by lists of reference types, which is why the list is cast to
    // a list of System_Object. The method argument still names the Rigidbody2D list, so the shared
    // body is told which instantiation it serves.
    System_Collections_Generic_List_Shared_ctor_0(reinterpret_cast<System_Collections_Generic_List_System_Object*>(list),
                                                  TV_METHOD(System.Collections.Generic.List<KorvaEngine.Rigidbody2D>::.ctor()));
    // The store comes last, so the static field never refers to a list whose constructor has not
    // finished. If the constructor throws, the field stays unset.
    statics->m_LastDisabledRigidbody2D = list;
}

// All Raycast overloads that fill a hit record end here, whether they started from two vectors or
// from a ray. It adds no defaults, so what it receives is what the internal call sees.
TV_BODY(KorvaEngine_Physics_Internal_Raycast)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Internal_Raycast);
    (void)method;
    // origin and direction are passed by the address of this body's parameters, but hitInfo is
    // already an address and goes on unchanged, so the hit is written straight into the caller's
    // record. The record is not cleared beforehand; after a miss it holds whatever the internal
    // call left there.
    return KorvaEngine_Physics_INTERNAL_CALL_Internal_Raycast(
        &origin, &direction, hitInfo, maxDistance, layermask, queryTriggerInteraction,
        TV_METHOD(KorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast(KorvaEngine.Vector3&, KorvaEngine.Vector3&, KorvaEngine.RaycastHit&,
                                                                      System.Single, System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

// The counterpart of Internal_Raycast for callers that want only a yes or no. With no hit record
// among its arguments, there is nowhere for the details of a hit to go.
TV_BODY(KorvaEngine_Physics_Internal_RaycastTest)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Internal_RaycastTest);
    (void)method;
    return KorvaEngine_Physics_INTERNAL_CALL_Internal_RaycastTest(
        &origin, &direction, maxDistance, layermask, queryTriggerInteraction,
        TV_METHOD(KorvaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(KorvaEngine.Vector3&, KorvaEngine.Vector3&, System.Single,
                                                                          System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Vector3_Vector3)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Vector3_Vector3);
    (void)method;
    // The shortest form sets no limit on distance and uses the default mask. That mask is all bits
    // except bit 2: 1 << 2 is 4 and ~4 is -5, so -5 & 4 is 0 and layer 2 is skipped, while -5 & 8
    // is 8 and layer 3 is tested.
    return KorvaEngine_Physics_Internal_RaycastTest(
        origin, direction, std::numeric_limits<float>::infinity(), kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_RaycastTest(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                            KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Vector3_Vector3_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Vector3_Vector3_Single);
    (void)method;
    // Only the distance now comes from the caller. It is not checked for range, and direction is
    // not normalised here, so both reach the internal call as given.
    return KorvaEngine_Physics_Internal_RaycastTest(
        origin, direction, maxDistance, kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_RaycastTest(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                            KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Vector3_Vector3_Single_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Vector3_Vector3_Single_Int32);
    (void)method;
    // The caller's mask replaces the default and is not combined with it. A mask of 256, which is
    // 1 << 8, tests layer 8 alone, and a mask of -1 brings layer 2 back in.
    return KorvaEngine_Physics_Internal_RaycastTest(
        origin, direction, maxDistance, layermask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_RaycastTest(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                            KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Vector3_Vector3_Single_Int32_QueryTriggerInteraction)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Vector3_Vector3_Single_Int32_QueryTriggerInteraction);
    (void)method;
    // The shorter overloads do not pass through this one; each calls Internal_RaycastTest directly
    // with its own defaults. A changed default for the distance or the trigger argument must
    // therefore be made in each body that spells it out.
    return KorvaEngine_Physics_Internal_RaycastTest(
        origin, direction, maxDistance, layermask, queryTriggerInteraction,
        TV_METHOD(KorvaEngine.Physics::Internal_RaycastTest(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                            KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef);
    (void)method;
    // The defaults match the overload without a hit record, so adding hitInfo to a call does not
    // change which colliders are considered.
    return KorvaEngine_Physics_Internal_Raycast(
        origin, direction, hitInfo, std::numeric_limits<float>::infinity(), kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single,
                                                        System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single);
    (void)method;
    // hitInfo stands before the distance in this family, so the argument positions differ from
    // those of the overloads that only test for a hit.
    return KorvaEngine_Physics_Internal_Raycast(
        origin, direction, hitInfo, maxDistance, kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single,
                                                        System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single_Int32);
    (void)method;
    // The last argument stays 0, as in the shorter forms; a caller who needs another trigger
    // setting has to use the next overload.
    return KorvaEngine_Physics_Internal_Raycast(
        origin, direction, hitInfo, maxDistance, layermask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single,
                                                        System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single_Int32_QueryTriggerInteraction)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single_Int32_QueryTriggerInteraction);
    (void)method;
    // The full form supplies nothing of its own, so it is the one to call when no default should
    // apply.
    return KorvaEngine_Physics_Internal_Raycast(
        origin, direction, hitInfo, maxDistance, layermask, queryTriggerInteraction,
        TV_METHOD(KorvaEngine.Physics::Internal_Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single,
                                                        System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Ray)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Ray);
    (void)method;
    // Ray's getters are instance methods on a value type, so they take the address of the ray.
    // Splitting it into two vectors lets the ray overloads share the helpers used by the vector
    // ones.
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // From here on the call is the same as Raycast(origin, direction), with the same three
    // defaults, so both ways of describing a ray give the same query.
    return KorvaEngine_Physics_Internal_RaycastTest(
        origin, direction, std::numeric_limits<float>::infinity(), kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_RaycastTest(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                            KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Ray_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Ray_Single);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // maxDistance is a separate argument because only the origin and direction are read from the
    // ray.
    return KorvaEngine_Physics_Internal_RaycastTest(
        origin, direction, maxDistance, kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_RaycastTest(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                            KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Ray_Single_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Ray_Single_Int32);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // The mask is the caller's, so layer 2 is excluded only if the caller leaves bit 2 clear.
    return KorvaEngine_Physics_Internal_RaycastTest(
        origin, direction, maxDistance, layermask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_RaycastTest(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                            KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Ray_Single_Int32_QueryTriggerInteraction)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Ray_Single_Int32_QueryTriggerInteraction);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // The ray is the only thing converted; the other three arguments go through untouched.
    return KorvaEngine_Physics_Internal_RaycastTest(
        origin, direction, maxDistance, layermask, queryTriggerInteraction,
        TV_METHOD(KorvaEngine.Physics::Internal_RaycastTest(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                            KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Ray_RaycastHitRef)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Ray_RaycastHitRef);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // Because hitInfo is present, this goes to Internal_Raycast and not to the test-only helper.
    // Calling the other one would compile only without hitInfo, and the caller's record would
    // never be filled.
    return KorvaEngine_Physics_Internal_Raycast(
        origin, direction, hitInfo, std::numeric_limits<float>::infinity(), kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single,
                                                        System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Ray_RaycastHitRef_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Ray_RaycastHitRef_Single);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // As with the vector form, the record belongs to the caller and must stay valid for the length
    // of the call.
    return KorvaEngine_Physics_Internal_Raycast(
        origin, direction, hitInfo, maxDistance, kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single,
                                                        System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Ray_RaycastHitRef_Single_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Ray_RaycastHitRef_Single_Int32);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    return KorvaEngine_Physics_Internal_Raycast(
        origin, direction, hitInfo, maxDistance, layermask, 0,
        TV_METHOD(KorvaEngine.Physics::Internal_Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single,
                                                        System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_Raycast_Ray_RaycastHitRef_Single_Int32_QueryTriggerInteraction)
{
    TV_METHOD_INIT(KorvaEngine_Physics_Raycast_Ray_RaycastHitRef_Single_Int32_QueryTriggerInteraction);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // The returned value tells whether there was a hit, so check it before reading hitInfo, which
    // is not reset on this path either.
    return KorvaEngine_Physics_Internal_Raycast(
        origin, direction, hitInfo, maxDistance, layermask, queryTriggerInteraction,
        TV_METHOD(KorvaEngine.Physics::Internal_Raycast(KorvaEngine.Vector3, KorvaEngine.Vector3, KorvaEngine.RaycastHit&, System.Single,
                                                        System.Int32, KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_RaycastAll_Vector3_Vector3)
{
    TV_METHOD_INIT(KorvaEngine_Physics_RaycastAll_Vector3_Vector3);
    (void)method;
    // Unlike the Raycast family, the shorter RaycastAll forms call the longest public overload,
    // not a separate helper. Any change made in that overload therefore affects them all.
    return KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(
        origin, direction, std::numeric_limits<float>::infinity(), kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::RaycastAll(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                  KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single);
    (void)method;
    return KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(
        origin, direction, maxDistance, kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::RaycastAll(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                  KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32);
    (void)method;
    // Only the trigger argument is still filled in here; the distance and the mask are the
    // caller's.
    return KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(
        origin, direction, maxDistance, layermask, 0,
        TV_METHOD(KorvaEngine.Physics::RaycastAll(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                  KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction)
{
    TV_METHOD_INIT(KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction);
    (void)method;
    // The single point where the RaycastAll overloads reach the engine. The result is returned
    // exactly as the internal call produced it: nothing here sorts or filters it, so a caller that
    // needs the nearest hit should compare the distances and not rely on the order.
    return KorvaEngine_Physics_INTERNAL_CALL_RaycastAll(
        &origin, &direction, maxDistance, layermask, queryTriggerInteraction,
        TV_METHOD(KorvaEngine.Physics::INTERNAL_CALL_RaycastAll(KorvaEngine.Vector3&, KorvaEngine.Vector3&, System.Single, System.Int32,
                                                                KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_RaycastAll_Ray)
{
    TV_METHOD_INIT(KorvaEngine_Physics_RaycastAll_Ray);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // The unpacked ray joins the same path as the vector overloads, so the two forms differ only
    // in how the origin and direction arrive.
    return KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(
        origin, direction, std::numeric_limits<float>::infinity(), kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::RaycastAll(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                  KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_RaycastAll_Ray_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics_RaycastAll_Ray_Single);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // A finite distance narrows the query, while the default mask still leaves out layer 2.
    return KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(
        origin, direction, maxDistance, kPhysicsDefaultMask, 0,
        TV_METHOD(KorvaEngine.Physics::RaycastAll(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                  KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_RaycastAll_Ray_Single_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Physics_RaycastAll_Ray_Single_Int32);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    return KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(
        origin, direction, maxDistance, layermask, 0,
        TV_METHOD(KorvaEngine.Physics::RaycastAll(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                  KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics_RaycastAll_Ray_Single_Int32_QueryTriggerInteraction)
{
    TV_METHOD_INIT(KorvaEngine_Physics_RaycastAll_Ray_Single_Int32_QueryTriggerInteraction);
    (void)method;
    const KorvaEngine_Vector3 origin = KorvaEngine_Ray_get_origin(&ray, TV_METHOD(KorvaEngine.Ray::get_origin()));
    const KorvaEngine_Vector3 direction = KorvaEngine_Ray_get_direction(&ray, TV_METHOD(KorvaEngine.Ray::get_direction()));
    // No default is added here, so this matches the full vector overload once the ray has been
    // split.
    return KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(
        origin, direction, maxDistance, layermask, queryTriggerInteraction,
        TV_METHOD(KorvaEngine.Physics::RaycastAll(KorvaEngine.Vector3, KorvaEngine.Vector3, System.Single, System.Int32,
                                                  KorvaEngine.QueryTriggerInteraction)));
}

TV_BODY(KorvaEngine_Physics2D_Internal_Raycast)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_Internal_Raycast);
    (void)method;
    // This helper returns nothing, unlike its 3D counterpart. The outcome can be seen only in the
    // record that raycastHit points to, so the caller must supply one and prepare it beforehand.
    KorvaEngine_Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &direction, distance, layerMask, minDepth, maxDepth, raycastHit,
                                                         TV_METHOD(KorvaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(
                                                             KorvaEngine.Vector2&, KorvaEngine.Vector2&, System.Single, System.Int32,
                                                             System.Single, System.Single, KorvaEngine.RaycastHit2D&)));
}

TV_BODY(KorvaEngine_Physics2D_Raycast_Vector2_Vector2)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_Raycast_Vector2_Vector2);
    (void)method;
    // The depth limits run from minus to plus infinity, so no finite depth is shut out. The mask
    // is the same constant that the 3D casts use, so layer 2 is skipped here as well.
    return KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single(
        origin, direction, std::numeric_limits<float>::infinity(), kPhysicsDefaultMask, -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::infinity(),
        TV_METHOD(KorvaEngine.Physics2D::Raycast(KorvaEngine.Vector2, KorvaEngine.Vector2, System.Single, System.Int32, System.Single,
                                                 System.Single)));
}

TV_BODY(KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single);
    (void)method;
    // Keep the order distance, mask, minimum depth, maximum depth. The integer mask sits among
    // floats and C++ converts between them implicitly, so swapped arguments could still compile.
    return KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single(
        origin, direction, distance, kPhysicsDefaultMask, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
        TV_METHOD(KorvaEngine.Physics2D::Raycast(KorvaEngine.Vector2, KorvaEngine.Vector2, System.Single, System.Int32, System.Single,
                                                 System.Single)));
}

TV_BODY(KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32);
    (void)method;
    return KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single(
        origin, direction, distance, layerMask, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
        TV_METHOD(KorvaEngine.Physics2D::Raycast(KorvaEngine.Vector2, KorvaEngine.Vector2, System.Single, System.Int32, System.Single,
                                                 System.Single)));
}

TV_BODY(KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single);
    (void)method;
    // Only the lower depth limit is the caller's. With minDepth 2 the range passed on is 2 to
    // infinity, open at the far end.
    return KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single(
        origin, direction, distance, layerMask, minDepth, std::numeric_limits<float>::infinity(),
        TV_METHOD(KorvaEngine.Physics2D::Raycast(KorvaEngine.Vector2, KorvaEngine.Vector2, System.Single, System.Int32, System.Single,
                                                 System.Single)));
}

TV_BODY(KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single);
    (void)method;
    // The record is zeroed because it is the only sign of a miss. Without the braces, a call that
    // wrote nothing would leave a garbage collider pointer for the caller to follow.
    KorvaEngine_RaycastHit2D hit{};
    // The local's address serves as the out argument, and the local outlives the call, so the hit
    // can be written into it directly.
    KorvaEngine_Physics2D_Internal_Raycast(
        origin, direction, distance, layerMask, minDepth, maxDepth, &hit,
        TV_METHOD(KorvaEngine.Physics2D::Internal_Raycast(KorvaEngine.Vector2, KorvaEngine.Vector2, System.Single, System.Int32,
                                                          System.Single, System.Single, KorvaEngine.RaycastHit2D&)));
    // The record is returned by value, so the caller gets its own copy and nothing refers to this
    // stack frame afterwards.
    return hit;
}

TV_BODY(KorvaEngine_Physics2D_GetRayIntersectionAll_Ray)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_GetRayIntersectionAll_Ray);
    (void)method;
    // This family takes no depth limits and no trigger argument; distance and mask are the only
    // defaults to fill in.
    return KorvaEngine_Physics2D_GetRayIntersectionAll_Ray_Single_Int32(
        ray, std::numeric_limits<float>::infinity(), kPhysicsDefaultMask,
        TV_METHOD(KorvaEngine.Physics2D::GetRayIntersectionAll(KorvaEngine.Ray, System.Single, System.Int32)));
}

TV_BODY(KorvaEngine_Physics2D_GetRayIntersectionAll_Ray_Single)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_GetRayIntersectionAll_Ray_Single);
    (void)method;
    return KorvaEngine_Physics2D_GetRayIntersectionAll_Ray_Single_Int32(
        ray, distance, kPhysicsDefaultMask,
        TV_METHOD(KorvaEngine.Physics2D::GetRayIntersectionAll(KorvaEngine.Ray, System.Single, System.Int32)));
}

TV_BODY(KorvaEngine_Physics2D_GetRayIntersectionAll_Ray_Single_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Physics2D_GetRayIntersectionAll_Ray_Single_Int32);
    (void)method;
    // The ray is passed whole by its address, not split into origin and direction as the 3D
    // overloads do, because the internal call takes a Ray directly. Both shorter forms end here,
    // and the result goes back without being sorted or filtered.
    return KorvaEngine_Physics2D_INTERNAL_CALL_GetRayIntersectionAll(
        &ray, distance, layerMask,
        TV_METHOD(KorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(KorvaEngine.Ray&, System.Single, System.Int32)));
}
