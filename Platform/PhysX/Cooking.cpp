// Cooking into the kit's own format, meshes made from cooked bytes, mass
// properties from shapes, and the controller manager.
//
// Cooked triangle mesh, little-endian 32-bit words: "KTRI", version 1, point
// count, triangle count, the points (3 floats each), the triangles (3 indices
// each), then the source triangle of each triangle (the remap table). Cooked
// convex mesh: "KCVX", version 1, point count (4 to 256), the hull's points.

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cstring>

#include "Platform/PhysX/Internal/Scene.h"

namespace physx
{
namespace
{
// The word is stored low byte first, so its bytes in the stream read as the four letters in order.
constexpr PxU32 kCookedTriangleMagic = 0x4952544Bu; // "KTRI"
constexpr PxU32 kCookedConvexMagic = 0x5856434Bu;   // "KCVX"
// The create functions refuse any other number, so a change of layout needs a new one.
constexpr PxU32 kCookedVersion = 1;
// Caps the hull when cooking and is the largest count createConvexMesh accepts; the two uses must
// stay in step or cooked hulls would be refused on loading.
constexpr PxU32 kCookedHullLimit = 256;
// Counts beyond these are refused before anything is read.
constexpr PxU32 kCookedMaxPoints = 1u << 24;
// At 12 bytes per triangle this is 201,326,592 bytes, so the byte counts still fit the 32 bits the
// streams take.
constexpr PxU32 kCookedMaxTriangles = 1u << 24;
constexpr float kCookedMaxCoordinate = 1e16f;

// The concrete object behind PxCooking. The interface's methods cast themselves to it, so a
// PxCooking may come only from PxCreateCooking.
struct CookingObject : PxCooking
{
    explicit CookingObject(const PxCookingParams& cookingParams) : params(cookingParams) {}
    PxCookingParams params;
};

// Holds a pointer to the scene without owning it; the scene must outlive the manager.
struct ControllerManagerObject : PxControllerManager
{
    explicit ControllerManagerObject(PxScene& owner) : scene(&owner) {}
    PxScene* scene;
};

// A stream that takes fewer bytes than asked counts as failed, with no second try for the rest.
bool CookedWrite(PxOutputStream& stream, const void* data, size_t size)
{
    return stream.write(data, static_cast<PxU32>(size)) == size;
}

bool CookedWriteWord(PxOutputStream& stream, PxU32 word)
{
    return CookedWrite(stream, &word, sizeof(word));
}

// A short read returns false, and word may then be partly overwritten.
bool CookedReadWord(PxInputStream& stream, PxU32& word)
{
    return stream.read(&word, sizeof(word)) == sizeof(word);
}

// Reads count items in pieces, so a count the bytes cannot back costs no more
// than the bytes there are.
template <class T> bool CookedReadArray(PxInputStream& stream, kit::Vector<T>& into, size_t count)
{
    // Counted in items, not bytes: 10,000 items are read as 4,096, 4,096 and 1,808. A false count
    // grows the vector by one piece at most before the missing bytes are noticed.
    constexpr size_t kPiece = 4096;
    into.clear();
    while (into.size() < count)
    {
        const size_t take = std::min(kPiece, count - into.size());
        const size_t at = into.size();
        into.resize(at + take);
        const PxU32 bytes = static_cast<PxU32>(take * sizeof(T));
        // On failure the vector keeps a partly filled last piece, so the caller has to throw it
        // away.
        if (stream.read(into.data() + at, bytes) != bytes)
            return false;
    }
    return true;
}

bool CookedPointsValid(const kit::Vector<PxVec3>& points)
{
    // The test for finite values is needed beside the bounds, because a comparison with NaN is
    // false and would let it through.
    for (const PxVec3& point : points)
        if (!point.isFinite() || std::fabs(point.x) > kCookedMaxCoordinate || std::fabs(point.y) > kCookedMaxCoordinate ||
            std::fabs(point.z) > kCookedMaxCoordinate)
            return false;
    return true;
}

// A stride of 0 means tightly packed points. The offset is worked out in size_t so a large index
// times a large stride does not wrap at 32 bits, and memcpy allows data of any alignment.
PxVec3 CookedPoint(const PxBoundedData& points, PxU32 index)
{
    const PxU32 stride = points.stride != 0 ? points.stride : sizeof(PxVec3);
    PxVec3 point;
    std::memcpy(&point, static_cast<const char*>(points.data) + size_t(index) * stride, sizeof(point));
    return point;
}

// The description's points, refused with an error when one is not finite or too far out.
bool CookedDescPoints(const PxBoundedData& described, kit::Vector<PxVec3>& points, const char* cook)
{
    // Copies the points first and checks the copy, so later steps work on the values that were
    // checked. The cook argument names the calling function in the error.
    points.resize(described.count);
    for (PxU32 i = 0; i < described.count; ++i)
        points[i] = CookedPoint(described, i);
    if (CookedPointsValid(points))
        return true;
    KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "%s: a point is not finite or beyond the kit's bounds", cook);
    return false;
}

// Widens 16-bit indices to 32 so callers handle one type. Without a stride a triangle takes 6 or
// 12 bytes: corner 2 of triangle 5 in 16-bit data is at byte 5 * 6 + 2 * 2 = 34. The index is not
// checked against the point count here.
PxU32 CookedIndex(const PxBoundedData& triangles, bool sixteenBit, PxU32 triangle, int corner)
{
    const PxU32 stride = triangles.stride != 0 ? triangles.stride : (sixteenBit ? 6u : 12u);
    const char* at = static_cast<const char*>(triangles.data) + size_t(triangle) * stride;
    if (sixteenBit)
    {
        PxU16 index;
        std::memcpy(&index, at + corner * 2, sizeof(index));
        return index;
    }
    PxU32 index;
    std::memcpy(&index, at + corner * 4, sizeof(index));
    return index;
}

// Hull vertices of the points; with more than the limit, the hull of its
// support points along the limit's number of spread directions.
kit::Vector<PxVec3> CookedHull(const kit::Vector<PxVec3>& points, PxU32 limit)
{
    kit::Vector<PxVec3> hull;
    btConvexHullComputer computer;
    // Reads points[0], so the list may not be empty; cookConvexMesh asks for at least four. The
    // two zeros turn off Bullet's shrinking and keep the hull at its full size.
    if (computer.compute(&points[0].x, sizeof(PxVec3), static_cast<int>(points.size()), 0.0f, 0.0f) < 0)
        return hull;
    for (int i = 0; i < computer.vertices.size(); ++i)
        hull.push_back(kit::FromBullet(computer.vertices[i]));
    if (hull.size() <= limit)
        return hull;
    kit::Vector<PxVec3> support;
    // The golden angle in radians. Turning by it at each step spreads the directions over the
    // sphere without lining them up.
    const float golden = 2.39996323f;
    for (PxU32 i = 0; i < limit; ++i)
    {
        // Heights run evenly from top to bottom: a limit of 4 gives 0.75, 0.25, -0.25 and -0.75.
        // The radius then makes each direction unit length, with max guarding the root against a
        // value rounded below zero.
        const float y = 1.0f - 2.0f * (i + 0.5f) / limit;
        const float radius = std::sqrt(std::max(0.0f, 1.0f - y * y));
        const PxVec3 direction(std::cos(golden * i) * radius, y, std::sin(golden * i) * radius);
        // Finds the hull vertex farthest along the direction; on a tie the first one stays.
        size_t best = 0;
        for (size_t j = 1; j < hull.size(); ++j)
            if (hull[j].dot(direction) > hull[best].dot(direction))
                best = j;
        // Neighbouring directions can pick the same vertex. Exact comparison is enough because the
        // values are copies from one list, and the result may hold fewer points than the limit.
        if (std::find(support.begin(), support.end(), hull[best]) == support.end())
            support.push_back(hull[best]);
    }
    hull.clear();
    // A second hull drops chosen points that are not corners. If they span too little, the caller
    // sees fewer than four vertices and refuses them.
    if (computer.compute(&support[0].x, sizeof(PxVec3), static_cast<int>(support.size()), 0.0f, 0.0f) < 0)
        return hull;
    for (int i = 0; i < computer.vertices.size(); ++i)
        hull.push_back(kit::FromBullet(computer.vertices[i]));
    return hull;
}

// Volume at unit density and the local inertia of a shape of the given mass.
bool MassOfShape(const kit::Shape& shape, PxReal& volume)
{
    const kit::Geometry& g = shape.geometry;
    switch (g.type)
    {
    case PxGeometryType::eSPHERE:
        // 4/3 pi r cubed: a radius of 0.5 gives about 0.524.
        volume = 4.18879020f * g.radius * g.radius * g.radius;
        return true;
    case PxGeometryType::eBOX:
        // The extents are halves, so doubling all three gives the factor 8: halves of 1 make a
        // volume of 8.
        volume = 8.0f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
        return true;
    case PxGeometryType::eCAPSULE:
        // A cylinder of length 2 * halfHeight plus the two round ends, which make one sphere.
        // Radius 0.5 and half height 1 give about 1.571 + 0.524 = 2.094.
        volume = 3.14159265f * g.radius * g.radius * (2.0f * g.halfHeight) + 4.18879020f * g.radius * g.radius * g.radius;
        return true;
    case PxGeometryType::eCONVEXMESH:
    {
        // A hull is measured by its axis-aligned bounding box in its own space, an upper estimate
        // of its volume. It is used as a weight against the other shapes and, with a density, for
        // the mass itself.
        btVector3 low, high;
        shape.built.shape->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 size = high - low;
        volume = size.x() * size.y() * size.z();
        return volume > 0.0f;
    }
    // Other types, such as planes and triangle meshes, have no usable volume; the volume is left
    // as the caller set it.
    default:
        return false;
    }
}

// Whether the shape adds to the mass, with its volume at unit density.
bool MassCounts(const kit::Shape& shape, bool includeNonSimShapes, PxReal& volume)
{
    // Both passes of MassFromShapes ask this same question, so the volumes they add up and the
    // masses they share out cover the same shapes.
    if (!includeNonSimShapes && (shape.flags & PxShapeFlag::eSIMULATION_SHAPE) == 0)
        return false;
    return MassOfShape(shape, volume);
}

// Works in two passes: the first finds the total volume and the centre of mass, which the second
// needs to place each shape's inertia. A mass above zero is used as given; otherwise the mass is
// density times total volume, so callers pass 0 for the one they do not use.
bool MassFromShapes(PxRigidBody& body, PxReal mass, PxReal density, bool includeNonSimShapes)
{
    kit::Actor& actor = kit::ActorOf(body);
    PxReal total = 0.0f;
    PxVec3 centre(0);
    for (const kit::Shape* shape : actor.shapes)
    {
        PxReal volume = 0.0f;
        if (!MassCounts(*shape, includeNonSimShapes, volume))
            continue;
        total += volume;
        // Weights each position by volume, as density is taken to be uniform. Boxes of volume 8 at
        // x = 0 and x = 2 give (0 * 8 + 2 * 8) / 16 = 1.
        centre = centre + shape->localPose.p * volume;
    }
    // With nothing to measure, the body still gets a positive mass and inertia so it can be
    // simulated; false tells the caller these are defaults. This also keeps the division below
    // away from zero.
    if (total <= 0.0f)
    {
        body.setMass(mass > 0.0f ? mass : 1.0f);
        body.setCMassLocalPose(PxTransform());
        body.setMassSpaceInertiaTensor(PxVec3(1.0f));
        return false;
    }
    centre = centre * (1.0f / total);
    const PxReal bodyMass = mass > 0.0f ? mass : density * total;
    // The shapes' inertias about the centre of mass, diagonal in the actor's axes.
    btVector3 inertia(0, 0, 0);
    for (const kit::Shape* shape : actor.shapes)
    {
        PxReal volume = 0.0f;
        if (!MassCounts(*shape, includeNonSimShapes, volume))
            continue;
        // Shares the mass by volume: with a body mass of 4, two equal boxes get 2 each.
        const PxReal shapeMass = bodyMass * volume / total;
        btVector3 local(0, 0, 0);
        shape->built.shape->calculateLocalInertia(shapeMass, local);
        const btMatrix3x3 rotation(kit::ToBullet(shape->localPose.q));
        // Turns the shape's inertia into the actor's axes. A quarter turn about z, for example,
        // swaps the x and y values.
        const btMatrix3x3 rotated = rotation.scaled(local) * rotation.transpose();
        const btVector3 offset = kit::ToBullet(shape->localPose.p - centre);
        // Adds the parallel axis term, mass times squared distance from each axis. A shape of mass
        // 2 set off by 1 along x adds 2 to y and z and nothing to x. The off-diagonal terms are
        // left out.
        inertia += btVector3(rotated[0][0], rotated[1][1], rotated[2][2]) + btVector3(offset.y() * offset.y() + offset.z() * offset.z(),
                                                                                      offset.x() * offset.x() + offset.z() * offset.z(),
                                                                                      offset.x() * offset.x() + offset.y() * offset.y()) *
                                                                                shapeMass;
    }
    body.setMass(bodyMass);
    // The pose has no rotation, which matches an inertia given in the actor's own axes.
    body.setCMassLocalPose(PxTransform(centre));
    body.setMassSpaceInertiaTensor(kit::FromBullet(inertia));
    return true;
}
} // namespace

// Only an exact version match is accepted. The foundation serves for reporting the error, and the
// params are copied into the new object.
PxCooking* PxCreateCooking(PxU32 version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (version != PX_PHYSICS_VERSION)
    {
        foundation.report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "Wrong version: cooking version is 0x%08x",
                          PX_PHYSICS_VERSION);
        return nullptr;
    }
    return kit::New<CookingObject>(params);
}

// Takes effect from the next cook; cookConvexMesh reads the skin width from here.
void PxCooking::setParams(const PxCookingParams& params)
{
    static_cast<CookingObject*>(this)->params = params;
}

// The reference points into the object, so it ends with release and shows later setParams calls.
const PxCookingParams& PxCooking::getParams() const
{
    return static_cast<const CookingObject*>(this)->params;
}

// Casts back to the type kit::New made, so kit::Delete destroys the whole object. The pointer may
// not be used afterwards.
void PxCooking::release()
{
    kit::Delete(static_cast<CookingObject*>(this));
}

// All checks come before the first write, so a refused mesh leaves the stream untouched. A write
// that fails midway returns false with part of the data already written.
bool PxCooking::cookTriangleMesh(const PxTriangleMeshDesc& desc, PxOutputStream& stream) const
{
    // The count limits are those createTriangleMesh applies, so what is cooked here is not refused
    // there for its size.
    if (desc.points.data == nullptr || desc.triangles.data == nullptr || desc.points.count == 0 || desc.triangles.count == 0 ||
        desc.points.count > kCookedMaxPoints || desc.triangles.count > kCookedMaxTriangles)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "cookTriangleMesh: user-provided triangle mesh descriptor is invalid!");
        return false;
    }
    kit::Vector<PxVec3> points;
    if (!CookedDescPoints(desc.points, points, "cookTriangleMesh"))
        return false;
    const bool sixteenBit = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const bool flip = (desc.flags & PxMeshFlag::eFLIPNORMALS) != 0;
    kit::Vector<PxU32> triangles;
    kit::Vector<PxU32> remap;
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        PxU32 corner[3] = {CookedIndex(desc.triangles, sixteenBit, t, 0), CookedIndex(desc.triangles, sixteenBit, t, 1),
                           CookedIndex(desc.triangles, sixteenBit, t, 2)};
        // Must come before the area is computed, which uses these indices to read points.
        if (corner[0] >= desc.points.count || corner[1] >= desc.points.count || corner[2] >= desc.points.count)
        {
            KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "cookTriangleMesh: triangle %u has an index out of range", t);
            return false;
        }
        // Swapping two corners reverses the winding and with it the normal: (0, 1, 2) becomes (0,
        // 2, 1).
        if (flip)
            std::swap(corner[1], corner[2]);
        // Degenerate triangles are left out; the remap table keeps the source's numbers.
        const PxVec3 area = (points[corner[1]] - points[corner[0]]).cross(points[corner[2]] - points[corner[0]]);
        // Repeated indices are caught directly; the zero cross product also catches different
        // indices whose points coincide or lie on one line.
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2] || area.dot(area) == 0.0f)
            continue;
        triangles.insert(triangles.end(), corner, corner + 3);
        // If triangle 1 of three is left out, the table holds 0 and 2, so a hit on cooked triangle
        // 1 can be traced back to source triangle 2.
        remap.push_back(t);
    }
    // A file with no triangles would be refused by createTriangleMesh, so it is refused here,
    // where the cause is known.
    if (remap.empty())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "cookTriangleMesh: the mesh has no triangle with an area");
        return false;
    }
    if (remap.size() < desc.triangles.count)
        KORVA_KIT_REPORT(PxErrorCode::eDEBUG_WARNING, "cookTriangleMesh: %u degenerate triangles left out",
                         static_cast<unsigned>(desc.triangles.count - remap.size()));
    // The order is the one createTriangleMesh reads in; change both together, along with the
    // version. The chain stops at the first write that fails.
    return CookedWriteWord(stream, kCookedTriangleMagic) && CookedWriteWord(stream, kCookedVersion) &&
           CookedWriteWord(stream, static_cast<PxU32>(points.size())) && CookedWriteWord(stream, static_cast<PxU32>(remap.size())) &&
           CookedWrite(stream, points.data(), points.size() * sizeof(PxVec3)) &&
           CookedWrite(stream, triangles.data(), triangles.size() * sizeof(PxU32)) &&
           CookedWrite(stream, remap.data(), remap.size() * sizeof(PxU32));
}

bool PxCooking::cookConvexMesh(const PxConvexMeshDesc& desc, PxOutputStream& stream) const
{
    const CookingObject& cooking = *static_cast<const CookingObject*>(this);
    // Four points are the fewest that can enclose a volume, so fewer points or a lower vertex
    // limit are refused at once.
    if (desc.points.data == nullptr || desc.points.count < 4 || desc.points.count > kCookedMaxPoints || desc.vertexLimit < 4)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "cookConvexMesh: user-provided convex mesh descriptor is invalid!");
        return false;
    }
    kit::Vector<PxVec3> points;
    if (!CookedDescPoints(desc.points, points, "cookConvexMesh"))
        return false;
    kit::Vector<PxVec3> hull = CookedHull(points, std::min<PxU32>(desc.vertexLimit, kCookedHullLimit));
    // Covers a failed hull, which comes back empty, as well as points that collapse to fewer than
    // four corners.
    if (hull.size() < 4)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINTERNAL_ERROR, "cookConvexMesh: the points span no volume; no hull was made");
        return false;
    }
    if ((desc.flags & PxConvexFlag::eINFLATE_CONVEX) != 0)
    {
        // The hull grows by the skin width, each vertex away from the centre.
        PxVec3 centre(0);
        for (const PxVec3& point : hull)
            centre = centre + point;
        centre = centre * (1.0f / hull.size());
        for (PxVec3& point : hull)
        {
            // Moves a vertex outward by the skin width whatever its distance: with the centre at 0
            // and a width of 0.1, (2, 0, 0) becomes (2.1, 0, 0). A vertex right at the centre has
            // no direction and stays, which avoids dividing by zero.
            const PxVec3 away = point - centre;
            const PxReal length = away.magnitude();
            if (length > 0.0f)
                point = point + away * (cooking.params.skinWidth / length);
        }
    }
    return CookedWriteWord(stream, kCookedConvexMagic) && CookedWriteWord(stream, kCookedVersion) &&
           CookedWriteWord(stream, static_cast<PxU32>(hull.size())) && CookedWrite(stream, hull.data(), hull.size() * sizeof(PxVec3));
}

PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    PxU32 magic = 0, version = 0, pointCount = 0, triangleCount = 0;
    // The counts are read only once magic and version match, and are checked before anything is
    // allocated for them.
    if (!CookedReadWord(stream, magic) || !CookedReadWord(stream, version) || magic != kCookedTriangleMagic || version != kCookedVersion ||
        !CookedReadWord(stream, pointCount) || !CookedReadWord(stream, triangleCount) || pointCount == 0 || triangleCount == 0 ||
        pointCount > kCookedMaxPoints || triangleCount > kCookedMaxTriangles)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createTriangleMesh: the cooked data is not a triangle mesh of this kit");
        return nullptr;
    }
    kit::TriangleMesh* mesh = kit::New<kit::TriangleMesh>();
    // Reads the arrays in the order they were written and stops at the first that comes up short.
    bool valid = CookedReadArray(stream, mesh->points, pointCount) && CookedReadArray(stream, mesh->triangles, size_t(triangleCount) * 3) &&
                 CookedReadArray(stream, mesh->remap, triangleCount) && CookedPointsValid(mesh->points);
    // Bullet follows these indices without checking them, so one past the last point would read
    // outside the array.
    for (size_t i = 0; valid && i < mesh->triangles.size(); ++i)
        valid = mesh->triangles[i] < pointCount;
    if (!valid)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createTriangleMesh: the cooked data is cut short or has an index out of range");
        // Nothing of Bullet's has been made yet, so only the half-filled mesh has to go.
        kit::Delete(mesh);
        return nullptr;
    }
    // Bullet wants int indices. The values are below the point limit of 2^24, so the conversion
    // loses nothing.
    mesh->bulletIndices.assign(mesh->triangles.begin(), mesh->triangles.end());
    // Bullet keeps pointers into points and bulletIndices rather than copying them, so neither
    // vector may be resized while the mesh lives.
    mesh->vertexArray = new btTriangleIndexVertexArray(static_cast<int>(triangleCount), mesh->bulletIndices.data(), 3 * sizeof(int),
                                                       static_cast<int>(pointCount), &mesh->points[0].x, sizeof(PxVec3));
    // Builds the bounding tree now, so the cost falls on creation. The shape refers to
    // vertexArray, which must outlive it.
    mesh->shape = new btBvhTriangleMeshShape(mesh->vertexArray, true, true);
    return mesh;
}

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    PxU32 magic = 0, version = 0, pointCount = 0;
    // The same range cookConvexMesh writes, 4 up to the hull limit.
    if (!CookedReadWord(stream, magic) || !CookedReadWord(stream, version) || magic != kCookedConvexMagic || version != kCookedVersion ||
        !CookedReadWord(stream, pointCount) || pointCount < 4 || pointCount > kCookedHullLimit)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createConvexMesh: the cooked data is not a convex mesh of this kit");
        return nullptr;
    }
    kit::ConvexMesh* mesh = kit::New<kit::ConvexMesh>();
    // Keeps just the points; no Bullet shape is made at this stage.
    if (!CookedReadArray(stream, mesh->points, pointCount) || !CookedPointsValid(mesh->points))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createConvexMesh: the cooked data is cut short or a point is not valid");
        kit::Delete(mesh);
        return nullptr;
    }
    return mesh;
}

bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidBody& body, PxReal mass, const PxVec3* massLocalPose, bool includeNonSimShapes)
{
    // Written as a negated whole so that NaN, infinity, zero and negative masses all end up here.
    if (!(std::isfinite(mass) && mass > 0.0f))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidBodyExt::setMassAndUpdateInertia: the mass must be greater than zero");
        return false;
    }
    // The density of 0 is never used, since the mass is known to be positive. If no shape counts,
    // the result is false and a given centre of mass is ignored.
    const bool made = MassFromShapes(body, mass, 0.0f, includeNonSimShapes);
    // A given centre of mass replaces the shapes' (the inertia stays about the shapes' centre).
    if (made && massLocalPose != nullptr && massLocalPose->isFinite())
        body.setCMassLocalPose(PxTransform(*massLocalPose, body.getCMassLocalPose().q));
    return made;
}

bool PxRigidBodyExt::updateMassAndInertia(PxRigidBody& body, PxReal density, const PxVec3*, bool includeNonSimShapes)
{
    if (!(std::isfinite(density) && density > 0.0f))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidBodyExt::updateMassAndInertia: the density must be greater than zero");
        return false;
    }
    // A mass of 0 selects the density branch: a box with half extents of 0.5 has volume 1, so a
    // density of 2 gives a mass of 2.
    return MassFromShapes(body, 0.0f, density, includeNonSimShapes);
}

PxControllerManager* PxCreateControllerManager(PxScene& scene)
{
    return kit::New<ControllerManagerObject>(scene);
}

PxScene& PxControllerManager::getScene() const
{
    return *static_cast<const ControllerManagerObject*>(this)->scene;
}

// Frees the manager alone; the scene it points to is left as it is.
void PxControllerManager::release()
{
    kit::Delete(static_cast<ControllerManagerObject*>(this));
}

} // namespace physx
