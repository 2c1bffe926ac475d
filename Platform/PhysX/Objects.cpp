// The physics object, materials, geometry, shapes and rigid actors.

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>

#include "Platform/PhysX/Internal/Scene.h"

namespace physx
{
namespace
{
// Implements the public physics, material, mesh, shape and actor calls on top of Bullet's
// collision objects. createShape and setGeometry check the input with ReadGeometry, take
// references to its meshes, build a Bullet shape and have the actor rebuild its collision shape.
// RebuildShape and ApplyFlags take an actor out of its scene before changing it and put it back
// afterwards. Bullet places a dynamic body by its centre of mass, so poses go through massPose in
// GetPose and SetPose. A single physics object exists at a time, held here and reached through
// GetPhysics.
kit::Physics* s_KitPhysics = nullptr;
bool s_KitExtensions = false;

// NaN, infinity, zero and negative values all fail, so a size that passes can go straight into a
// Bullet shape.
bool KitPositive(PxReal value)
{
    return std::isfinite(value) && value > 0.0f;
}
} // namespace

namespace kit
{
// Null before PxCreateBasePhysics succeeds and again once release has begun, so callers must test
// it.
Physics* GetPhysics()
{
    return s_KitPhysics;
}

Physics::~Physics()
{
    // Deletes the materials directly and not through their release(), which would erase from this
    // list while it is being walked.
    for (Material* material : m_Materials)
        Delete(material);
    // The dispatcher goes first because it uses the pools that the configuration owns.
    delete m_QueryDispatcher;
    delete m_QueryConfiguration;
}

// ---- Geometry ----

bool ReadGeometry(const PxGeometry& geometry, Geometry& out)
{
    // Starts from a blank geometry, so the mesh pointers that do not belong to this type stay
    // unset for RetainMeshes and ReleaseMeshes. On a false result the output may be partly filled
    // and must not be used.
    out = Geometry();
    out.type = geometry.getType();
    switch (geometry.getType())
    {
    case PxGeometryType::eSPHERE:
        out.radius = static_cast<const PxSphereGeometry&>(geometry).radius;
        return KitPositive(out.radius);
    case PxGeometryType::ePLANE:
        return true;
    case PxGeometryType::eCAPSULE:
    {
        const auto& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        out.radius = capsule.radius;
        out.halfHeight = capsule.halfHeight;
        // A half height of 0 is allowed and leaves a capsule that is just a sphere.
        return KitPositive(out.radius) && std::isfinite(out.halfHeight) && out.halfHeight >= 0.0f;
    }
    case PxGeometryType::eBOX:
        out.halfExtents = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        return KitPositive(out.halfExtents.x) && KitPositive(out.halfExtents.y) && KitPositive(out.halfExtents.z);
    case PxGeometryType::eCONVEXMESH:
    {
        const auto& convex = static_cast<const PxConvexMeshGeometry&>(geometry);
        out.convexMesh = static_cast<ConvexMesh*>(convex.convexMesh);
        out.scale = convex.scale;
        // A convex mesh needs a positive scale on each axis, while a triangle mesh below only
        // needs finite, nonzero ones, so a mirrored triangle mesh such as (-1, 1, 1) passes.
        return out.convexMesh != nullptr && KitPositive(out.scale.scale.x) && KitPositive(out.scale.scale.y) &&
               KitPositive(out.scale.scale.z);
    }
    case PxGeometryType::eTRIANGLEMESH:
    {
        const auto& mesh = static_cast<const PxTriangleMeshGeometry&>(geometry);
        out.triangleMesh = static_cast<TriangleMesh*>(mesh.triangleMesh);
        out.scale = mesh.scale;
        return out.triangleMesh != nullptr && out.scale.scale.isFinite() && out.scale.scale.x != 0.0f && out.scale.scale.y != 0.0f &&
               out.scale.scale.z != 0.0f;
    }
    case PxGeometryType::eHEIGHTFIELD:
    {
        const auto& field = static_cast<const PxHeightFieldGeometry&>(geometry);
        out.heightField = static_cast<HeightField*>(field.heightField);
        out.heightScale = field.heightScale;
        out.rowScale = field.rowScale;
        out.columnScale = field.columnScale;
        return out.heightField != nullptr && KitPositive(out.heightScale) && KitPositive(out.rowScale) && KitPositive(out.columnScale);
    }
    default:
        return false;
    }
}

// Expects a geometry that ReadGeometry accepted and does not check it again. The caller owns the
// returned shape and must free it; mesh data is used in place, so the mesh references have to be
// held for as long as the shape lives.
BuiltShape BuildShape(const Geometry& geometry)
{
    BuiltShape built;
    switch (geometry.type)
    {
    case PxGeometryType::eSPHERE:
        built.shape = new btSphereShape(geometry.radius);
        break;
    case PxGeometryType::ePLANE:
        // The plane passes through the shape's origin and faces along its local x axis; the local
        // pose turns and moves it.
        built.shape = new btStaticPlaneShape(btVector3(1, 0, 0), 0);
        break;
    case PxGeometryType::eCAPSULE:
        // Bullet wants the distance between the two cap centres. Radius 0.5 and half height 1 give
        // a height of 2 and a total length of 3 along x.
        built.shape = new btCapsuleShapeX(geometry.radius, 2.0f * geometry.halfHeight);
        break;
    case PxGeometryType::eBOX:
    {
        // Bullet keeps the margin inside the box's extents.
        auto* box = new btBoxShape(ToBullet(geometry.halfExtents));
        built.shape = box;
        break;
    }
    case PxGeometryType::eCONVEXMESH:
    {
        const ConvexMesh& mesh = *geometry.convexMesh;
        // Bullet copies the points here, stepping by the size of PxVec3. The address of the first
        // point is taken, so the mesh must have at least one.
        auto* hull = new btConvexHullShape(&mesh.points[0].x, static_cast<int>(mesh.points.size()), sizeof(PxVec3));
        hull->setLocalScaling(ToBullet(geometry.scale.scale));
        // Bullet's default margin would make the hull larger than its points.
        hull->setMargin(0.0f);
        built.shape = hull;
        break;
    }
    case PxGeometryType::eTRIANGLEMESH:
        // Wraps the mesh's own shape with a scale instead of copying it, so several shapes can
        // share one mesh at different sizes.
        built.shape = new btScaledBvhTriangleMeshShape(geometry.triangleMesh->shape, ToBullet(geometry.scale.scale));
        break;
    case PxGeometryType::eHEIGHTFIELD:
    {
        const HeightField& field = *geometry.heightField;
        // Rows run along x and columns along z, with y up. Bullet keeps the pointer to the heights
        // and reads them later, and it expects x to change fastest, which is the order
        // createHeightField stores them in.
        auto* terrain = new btHeightfieldTerrainShape(static_cast<int>(field.rows), static_cast<int>(field.columns), field.heights.data(),
                                                      geometry.heightScale, field.lowest * geometry.heightScale,
                                                      field.highest * geometry.heightScale, 1, PHY_SHORT, false);
        terrain->setLocalScaling(btVector3(geometry.rowScale, 1.0f, geometry.columnScale));
        built.shape = terrain;
        // Bullet centres the field on its bounds; the kit's starts at its origin.
        built.offset.setOrigin(btVector3(0.5f * (field.rows - 1) * geometry.rowScale,
                                         0.5f * (field.lowest + field.highest) * geometry.heightScale,
                                         0.5f * (field.columns - 1) * geometry.columnScale));
        break;
    }
    default:
        break;
    }
    return built;
}

void FreeShape(btCollisionShape* shape)
{
    delete shape;
}

// Adds one reference for each mesh the geometry names. Each call must be matched by one
// ReleaseMeshes with the same geometry.
void RetainMeshes(const Geometry& geometry)
{
    if (geometry.triangleMesh != nullptr)
        ++geometry.triangleMesh->references;
    if (geometry.convexMesh != nullptr)
        ++geometry.convexMesh->references;
    if (geometry.heightField != nullptr)
        ++geometry.heightField->references;
}

// Goes through the public release(), so giving up the last reference deletes the mesh.
void ReleaseMeshes(const Geometry& geometry)
{
    if (geometry.triangleMesh != nullptr)
        geometry.triangleMesh->release();
    if (geometry.convexMesh != nullptr)
        geometry.convexMesh->release();
    if (geometry.heightField != nullptr)
        geometry.heightField->release();
}

TriangleMesh::~TriangleMesh()
{
    // Deleted in this order so that the vertex array still exists while the shape goes.
    delete shape;
    delete vertexArray;
}

Shape::~Shape()
{
    // The collision shape goes before the references, since it may point into mesh data that the
    // last reference frees.
    FreeShape(built.shape);
    ReleaseMeshes(geometry);
}

// ---- Actors ----

Actor::Actor(PxRigidActor* owner, bool isDynamic, const PxTransform& pose) : self(owner), dynamic(isDynamic)
{
    if (dynamic)
    {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &empty, ToBullet(inertia));
        info.m_startWorldTransform = ToBullet(pose);
        info.m_linearDamping = linearDamping;
        info.m_angularDamping = angularDamping;
        body = new btRigidBody(info);
        // Turns the energy threshold into a speed, as setSleepThreshold does, and uses it for both
        // linear and angular motion.
        body->setSleepingThresholds(std::sqrt(2.0f * sleepThreshold), std::sqrt(2.0f * sleepThreshold));
        object = body;
    }
    else
    {
        object = new btCollisionObject();
        object->setCollisionShape(&empty);
        object->setWorldTransform(ToBullet(pose));
    }
    // The way back from a Bullet object to its actor.
    object->setUserPointer(this);
}

Actor::~Actor()
{
    // The actor must already be out of its scene. For a dynamic actor body and object are the same
    // pointer, so deleting the object is enough.
    for (Shape* shape : shapes)
        Delete(shape);
    delete object;
    delete compound;
}

PxTransform Actor::GetPose() const
{
    const PxTransform world = FromBullet(object->getWorldTransform());
    // Undoes massPose: with the centre of mass at (0, 1, 0) and no rotation, a Bullet body at (5,
    // 1, 0) means an actor at (5, 0, 0).
    return dynamic ? world.transform(massPose.getInverse()) : world;
}

void Actor::SetPose(const PxTransform& pose)
{
    const btTransform world = ToBullet(dynamic ? pose.transform(massPose) : pose);
    object->setWorldTransform(world);
    // Sets the interpolation pose as well, so that Bullet does not take the jump for movement and
    // derive a velocity from it.
    object->setInterpolationWorldTransform(world);
    if (body != nullptr && body->getMotionState() == nullptr)
        body->setCenterOfMassTransform(world);
    // Refreshes the broadphase box now; otherwise it would stay at the old place until Bullet next
    // updates it.
    if (scene != nullptr && scene->m_World != nullptr)
        scene->m_World->updateSingleAabb(object);
}

Shape* Actor::ShapeOfChild(int index) const
{
    if (shapes.empty())
        return nullptr;
    // RebuildShape adds the children in the order of the shapes list, so a child index is also a
    // shape index. Without a compound the first shape is the only one in use, whatever the index
    // says.
    if (compound != nullptr && index >= 0 && static_cast<size_t>(index) < shapes.size())
        return shapes[index];
    return shapes[0];
}

PxFilterObjectAttributes Actor::Attributes(const Shape& shape) const
{
    PxFilterObjectAttributes attributes = dynamic ? PxFilterObjectType::eRIGID_DYNAMIC : PxFilterObjectType::eRIGID_STATIC;
    if (IsKinematic())
        attributes |= PxFilterObjectFlag::eKINEMATIC;
    if ((shape.flags & PxShapeFlag::eTRIGGER_SHAPE) != 0)
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}

// Makes the Bullet object match the shapes list. It must run after a change to the list, a local
// pose, a flag, a material, a built shape or massPose, and before an old built shape is freed,
// because the object or its compound may still point at that shape.
void Actor::RebuildShape()
{
    // Taken once at the start, so that the removal here and the adding at the end stay paired.
    const bool inWorld = scene != nullptr;
    if (inWorld)
        scene->RemoveObject(*this);
    btCompoundShape* old = compound;
    compound = nullptr;
    const PxTransform toBody = dynamic ? massPose.getInverse() : PxTransform();
    // A shape can be set directly only when it sits exactly on the body's origin. A moved centre
    // of mass, a local pose or a height field's offset needs a compound to carry the transform.
    const bool identityMass = !dynamic || (massPose.p == PxVec3(0) && massPose.q.w == 1.0f);
    if (shapes.empty())
        object->setCollisionShape(&empty);
    else if (shapes.size() == 1 && identityMass && shapes[0]->localPose.p == PxVec3(0) && shapes[0]->localPose.q.w == 1.0f &&
             shapes[0]->built.offset.getOrigin().isZero())
        object->setCollisionShape(shapes[0]->built.shape);
    else
    {
        compound = new btCompoundShape(false, static_cast<int>(shapes.size()));
        // From right to left: the offset places the Bullet shape in the kit's shape, the local
        // pose places that in the actor, and toBody shifts it to the centre of mass. A shape at
        // (0, 3, 0) with the centre of mass at (0, 1, 0) becomes a child at (0, 2, 0).
        for (Shape* shape : shapes)
            compound->addChildShape(ToBullet(toBody.transform(shape->localPose)) * shape->built.offset, shape->built.shape);
        object->setCollisionShape(compound);
    }
    // Freed only now that the object points at its new shape.
    delete old;
    bool trigger = false;
    bool simulated = false;
    for (Shape* shape : shapes)
    {
        trigger |= (shape->flags & PxShapeFlag::eTRIGGER_SHAPE) != 0;
        simulated |= (shape->flags & PxShapeFlag::eSIMULATION_SHAPE) != 0;
    }
    int collisionFlags = object->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Bullet holds this flag for the whole object. A single trigger shape sets it for the actor,
    // and so does having no simulation shape, which includes having no shapes.
    if (trigger || !simulated)
        collisionFlags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(collisionFlags);
    if (!shapes.empty())
    {
        // Friction, restitution and threshold are also single values per object, so the first
        // shape decides them.
        object->setFriction(shapes[0]->material->getDynamicFriction());
        object->setRestitution(shapes[0]->material->getRestitution());
        object->setContactProcessingThreshold(shapes[0]->contactOffset);
    }
    if (inWorld)
        scene->AddObject(*this);
}

// Passes the stored mass and inertia to Bullet. The actor's own values are kept while it is
// kinematic, so they return when the flag is cleared.
void Actor::ApplyMass()
{
    if (body == nullptr)
        return;
    const bool kinematic = IsKinematic();
    // Bullet takes the mass itself; 0 makes the body immovable, as a kinematic one is.
    const btScalar bodyMass = kinematic ? 0.0f : mass;
    body->setMassProps(bodyMass, kinematic ? btVector3(0, 0, 0) : ToBullet(inertia));
    // setMassProps changes only the local inertia; this brings the world-space one up to date.
    body->updateInertiaTensor();
}

void Actor::ApplyFlags()
{
    if (body == nullptr)
        return;
    const bool inWorld = scene != nullptr;
    // Bullet sorts bodies into static and moving when they are added, so a change of kind needs a
    // removal and a new add.
    if (inWorld)
        scene->RemoveObject(*this);
    int collisionFlags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (IsKinematic())
    {
        collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // A kinematic body must not fall asleep, or its later moves would be missed.
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    else if (body->getActivationState() == DISABLE_DEACTIVATION)
        body->forceActivationState(ACTIVE_TAG);
    body->setCollisionFlags(collisionFlags);
    // Must follow setCollisionFlags: setMassProps sets or clears Bullet's static flag by the mass,
    // and writing the older copy of the flags afterwards would undo that.
    ApplyMass();
    if ((bodyFlags & PxRigidBodyFlag::eENABLE_CCD) != 0)
    {
        btVector3 centre;
        btScalar radius = 0.0f;
        body->getCollisionShape()->getBoundingSphere(centre, radius);
        // A bounding radius of 1 gives 0.5 for both: a step longer than 0.5 is swept with a sphere
        // of radius 0.5.
        body->setCcdMotionThreshold(radius * 0.5f);
        body->setCcdSweptSphereRadius(radius * 0.5f);
    }
    else
        body->setCcdMotionThreshold(0.0f);
    if (inWorld)
        scene->AddObject(*this);
}

// The actor data lives in two unrelated derived classes, so the concrete type picks the cast.
// Anything that is not dynamic is taken as static. The const is dropped so that getters and
// setters can share this one way in.
Actor& ActorOf(const PxRigidActor& actor)
{
    if (actor.getConcreteType() == PxConcreteType::eRIGID_DYNAMIC)
        return const_cast<RigidDynamic&>(static_cast<const RigidDynamic&>(actor)).data;
    return const_cast<RigidStatic&>(static_cast<const RigidStatic&>(actor)).data;
}
} // namespace kit

using kit::ActorOf;

// ---- Creation ----

PxPhysics* PxCreateBasePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, PxProfileZoneManager*)
{
    if (version != PX_PHYSICS_VERSION)
    {
        foundation.report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__,
                          "Wrong version: physics version is 0x%08x, the caller's 0x%08x", PX_PHYSICS_VERSION, version);
        return nullptr;
    }
    if (s_KitPhysics != nullptr)
    {
        foundation.report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__, "The physics object exists already");
        return nullptr;
    }
    // Written as a negated test so that NaN is refused as well.
    if (!(scale.length > 0.0f && scale.mass > 0.0f && scale.speed > 0.0f))
    {
        foundation.report(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, "Scale invalid.");
        return nullptr;
    }
    s_KitPhysics = kit::New<kit::Physics>(foundation, scale);
    return s_KitPhysics;
}

// Must be called before createHeightField, which refuses to work until this is set.
void PxRegisterHeightFields(PxPhysics& physics)
{
    static_cast<kit::Physics&>(physics).m_HeightFields = true;
}

bool PxInitExtensions(PxPhysics&)
{
    s_KitExtensions = true;
    return true;
}

void PxCloseExtensions()
{
    s_KitExtensions = false;
}

void PxPhysics::release()
{
    // Cleared before the delete, so GetPhysics gives null while the object is torn down and a new
    // one can be created later.
    s_KitPhysics = nullptr;
    kit::Delete(static_cast<kit::Physics*>(this));
}

bool PxPhysics::heightFieldsRegistered() const
{
    return static_cast<const kit::Physics*>(this)->m_HeightFields;
}

const PxTolerancesScale& PxPhysics::getTolerancesScale() const
{
    return static_cast<const kit::Physics*>(this)->m_Scale;
}

PxFoundation& PxPhysics::getFoundation()
{
    return static_cast<kit::Physics*>(this)->m_Foundation;
}

// The new scene keeps a reference to this physics object, which therefore has to outlive it.
PxScene* PxPhysics::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createScene: desc.isValid() is false!");
        return nullptr;
    }
    return kit::New<kit::Scene>(*static_cast<kit::Physics*>(this), desc);
}

PxMaterial* PxPhysics::createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
{
    // The negated test also refuses NaN. Friction may be above 1, restitution may not.
    if (!(staticFriction >= 0.0f && dynamicFriction >= 0.0f && restitution >= 0.0f && restitution <= 1.0f))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createMaterial: invalid friction or restitution");
        return nullptr;
    }
    kit::Material* material = kit::New<kit::Material>();
    material->setStaticFriction(staticFriction);
    material->setDynamicFriction(dynamicFriction);
    material->setRestitution(restitution);
    // Listed so that the physics object can delete any material still left when it goes.
    static_cast<kit::Physics*>(this)->m_Materials.push_back(material);
    return material;
}

PxU32 PxPhysics::getNbMaterials() const
{
    return static_cast<PxU32>(static_cast<const kit::Physics*>(this)->m_Materials.size());
}

PxU32 PxPhysics::getMaterials(PxMaterial** buffer, PxU32 size, PxU32 startIndex) const
{
    const auto& materials = static_cast<const kit::Physics*>(this)->m_Materials;
    PxU32 written = 0;
    // Reads one page of the list: with 5 materials, a start of 4 and room for 2, one is written
    // and 1 returned. A start past the end gives 0.
    for (PxU32 i = startIndex; i < materials.size() && written < size; ++i)
        buffer[written++] = materials[i];
    return written;
}

// Takes the material off the physics list first, or the physics destructor would delete it a
// second time. Shapes that use it must be gone or given another, since RebuildShape reads friction
// from their material.
void PxMaterial::release()
{
    if (kit::Physics* physics = kit::GetPhysics())
    {
        auto& materials = physics->m_Materials;
        materials.erase(std::remove(materials.begin(), materials.end(), this), materials.end());
    }
    kit::Delete(static_cast<kit::Material*>(this));
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    if (!pose.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createRigidStatic: invalid pose");
        return nullptr;
    }
    return kit::New<kit::RigidStatic>(pose);
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose)
{
    if (!pose.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createRigidDynamic: invalid pose");
        return nullptr;
    }
    return kit::New<kit::RigidDynamic>(pose);
}

PxHeightField* PxPhysics::createHeightField(const PxHeightFieldDesc& desc)
{
    const kit::Physics& physics = *static_cast<kit::Physics*>(this);
    if (!physics.m_HeightFields)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "createHeightField: height fields are not registered");
        return nullptr;
    }
    // Two samples per side are the least that form a cell. The limit of 0x4000 is 16384 per side,
    // so the sample index stays below 2^28 and fits in 32 bits.
    if (desc.nbRows < 2 || desc.nbColumns < 2 || desc.samples.data == nullptr || desc.nbRows > 0x4000 || desc.nbColumns > 0x4000 ||
        desc.format != PxHeightFieldFormat::eS16_TM)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createHeightField: invalid descriptor");
        return nullptr;
    }
    // A stride of 0 means tightly packed samples.
    const PxU32 stride = desc.samples.stride != 0 ? desc.samples.stride : sizeof(PxHeightFieldSample);
    kit::HeightField* field = kit::New<kit::HeightField>();
    field->rows = desc.nbRows;
    field->columns = desc.nbColumns;
    field->heights.resize(size_t(desc.nbRows) * desc.nbColumns);
    const char* samples = static_cast<const char*>(desc.samples.data);
    // Starts the range from the first sample rather than 0, so a field lying wholly above or below
    // 0 gets its true bounds.
    field->lowest = field->highest = reinterpret_cast<const PxHeightFieldSample*>(samples)->height;
    for (PxU32 row = 0; row < desc.nbRows; ++row)
        for (PxU32 column = 0; column < desc.nbColumns; ++column)
        {
            const PxI16 height =
                reinterpret_cast<const PxHeightFieldSample*>(samples + size_t(row * desc.nbColumns + column) * stride)->height;
            // Swaps the layout: the input has columns changing fastest, the stored field has rows.
            // In a field of 3 rows and 2 columns, the sample at row 1, column 0 moves from index 2
            // to index 1.
            field->heights[size_t(column) * desc.nbRows + row] = height;
            field->lowest = std::min(field->lowest, height);
            field->highest = std::max(field->highest, height);
        }
    return field;
}

PxU32 PxHeightField::getNbRows() const
{
    return static_cast<const kit::HeightField*>(this)->rows;
}

PxU32 PxHeightField::getNbColumns() const
{
    return static_cast<const kit::HeightField*>(this)->columns;
}

// Gives up one reference. Shapes using the field hold their own, so it lives on until the last of
// them lets go.
void PxHeightField::release()
{
    auto* field = static_cast<kit::HeightField*>(this);
    if (--field->references == 0)
        kit::Delete(field);
}

PxU32 PxTriangleMesh::getNbVertices() const
{
    return static_cast<PxU32>(static_cast<const kit::TriangleMesh*>(this)->points.size());
}

const PxVec3* PxTriangleMesh::getVertices() const
{
    return static_cast<const kit::TriangleMesh*>(this)->points.data();
}

PxU32 PxTriangleMesh::getNbTriangles() const
{
    // The remap table has one entry per triangle, so its size is the triangle count.
    return static_cast<PxU32>(static_cast<const kit::TriangleMesh*>(this)->remap.size());
}

const PxU32* PxTriangleMesh::getTriangles() const
{
    return static_cast<const kit::TriangleMesh*>(this)->triangles.data();
}

const PxU32* PxTriangleMesh::getTrianglesRemap() const
{
    return static_cast<const kit::TriangleMesh*>(this)->remap.data();
}

void PxTriangleMesh::release()
{
    auto* mesh = static_cast<kit::TriangleMesh*>(this);
    // Shapes hold references too, so a caller may release the mesh right after creating shapes
    // from it.
    if (--mesh->references == 0)
        kit::Delete(mesh);
}

PxU32 PxConvexMesh::getNbVertices() const
{
    return static_cast<PxU32>(static_cast<const kit::ConvexMesh*>(this)->points.size());
}

const PxVec3* PxConvexMesh::getVertices() const
{
    return static_cast<const kit::ConvexMesh*>(this)->points.data();
}

void PxConvexMesh::release()
{
    auto* mesh = static_cast<kit::ConvexMesh*>(this);
    if (--mesh->references == 0)
        kit::Delete(mesh);
}

// ---- Shapes ----

PxShape* PxRigidActor::createShape(const PxGeometry& geometry, const PxMaterial& material, const PxTransform& localPose)
{
    kit::Actor& actor = ActorOf(*this);
    kit::Geometry read;
    if (!kit::ReadGeometry(geometry, read) || !localPose.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "createShape: invalid geometry or pose");
        return nullptr;
    }
    const bool meshLike =
        read.type == PxGeometryType::eTRIANGLEMESH || read.type == PxGeometryType::ePLANE || read.type == PxGeometryType::eHEIGHTFIELD;
    // Bullet does not simulate these shapes on a moving body, so they are accepted only on static
    // and kinematic actors.
    if (meshLike && actor.dynamic && !actor.IsKinematic())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                         "createShape: triangle mesh, height field or plane geometry shapes configured as eSIMULATION_SHAPE are not "
                         "supported for non-kinematic PxRigidDynamic instances.");
        return nullptr;
    }
    kit::Shape* shape = kit::New<kit::Shape>();
    shape->geometry = read;
    // Taken for the shape's lifetime and given back in its destructor. Nothing after this point
    // fails, so the count stays balanced.
    kit::RetainMeshes(read);
    shape->built = kit::BuildShape(read);
    shape->localPose = localPose;
    shape->material = const_cast<kit::Material*>(static_cast<const kit::Material*>(&material));
    shape->actor = &actor;
    actor.shapes.push_back(shape);
    // Runs after the shape is in the list and fully filled in, because the rebuild reads its pose,
    // flags, material and built shape.
    actor.RebuildShape();
    return shape;
}

PxU32 PxRigidActor::getNbShapes() const
{
    return static_cast<PxU32>(ActorOf(*this).shapes.size());
}

PxU32 PxRigidActor::getShapes(PxShape** buffer, PxU32 size, PxU32 startIndex) const
{
    const kit::Actor& actor = ActorOf(*this);
    PxU32 written = 0;
    for (PxU32 i = startIndex; i < actor.shapes.size() && written < size; ++i)
        buffer[written++] = actor.shapes[i];
    return written;
}

PxGeometryType::Enum PxShape::getGeometryType() const
{
    return static_cast<const kit::Shape*>(this)->geometry.type;
}

bool PxShape::getSphereGeometry(PxSphereGeometry& geometry) const
{
    // The typed getters all work alike: on another geometry type they return false and leave the
    // caller's value untouched.
    const kit::Geometry& g = static_cast<const kit::Shape*>(this)->geometry;
    if (g.type != PxGeometryType::eSPHERE)
        return false;
    geometry = PxSphereGeometry(g.radius);
    return true;
}

bool PxShape::getBoxGeometry(PxBoxGeometry& geometry) const
{
    const kit::Geometry& g = static_cast<const kit::Shape*>(this)->geometry;
    if (g.type != PxGeometryType::eBOX)
        return false;
    geometry = PxBoxGeometry(g.halfExtents);
    return true;
}

bool PxShape::getCapsuleGeometry(PxCapsuleGeometry& geometry) const
{
    const kit::Geometry& g = static_cast<const kit::Shape*>(this)->geometry;
    if (g.type != PxGeometryType::eCAPSULE)
        return false;
    geometry = PxCapsuleGeometry(g.radius, g.halfHeight);
    return true;
}

bool PxShape::getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const
{
    const kit::Geometry& g = static_cast<const kit::Shape*>(this)->geometry;
    if (g.type != PxGeometryType::eCONVEXMESH)
        return false;
    geometry = PxConvexMeshGeometry(g.convexMesh, g.scale);
    return true;
}

bool PxShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const
{
    const kit::Geometry& g = static_cast<const kit::Shape*>(this)->geometry;
    if (g.type != PxGeometryType::eTRIANGLEMESH)
        return false;
    geometry = PxTriangleMeshGeometry(g.triangleMesh, g.scale);
    return true;
}

bool PxShape::getHeightFieldGeometry(PxHeightFieldGeometry& geometry) const
{
    const kit::Geometry& g = static_cast<const kit::Shape*>(this)->geometry;
    if (g.type != PxGeometryType::eHEIGHTFIELD)
        return false;
    geometry = PxHeightFieldGeometry(g.heightField, g.heightScale, g.rowScale, g.columnScale);
    return true;
}

// Swaps the geometry for another of the same type; a refused call leaves the shape as it was.
void PxShape::setGeometry(const PxGeometry& geometry)
{
    auto* shape = static_cast<kit::Shape*>(this);
    kit::Geometry read;
    if (!kit::ReadGeometry(geometry, read) || read.type != shape->geometry.type)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setGeometry: invalid geometry or another geometry type");
        return;
    }
    // The new references come before the old ones go. When both geometries name the same mesh with
    // one reference left, the count goes 1, 2, 1; the other way round it would reach 0 and delete
    // the mesh.
    kit::RetainMeshes(read);
    kit::BuiltShape built = kit::BuildShape(read);
    kit::ReleaseMeshes(shape->geometry);
    btCollisionShape* old = shape->built.shape;
    shape->geometry = read;
    shape->built = built;
    if (shape->actor != nullptr)
        shape->actor->RebuildShape();
    // Last, because the actor's object or compound points at the old shape until the rebuild has
    // replaced it.
    kit::FreeShape(old);
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    auto* shape = static_cast<kit::Shape*>(this);
    if (!pose.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setLocalPose: invalid pose");
        return;
    }
    shape->localPose = pose;
    if (shape->actor != nullptr)
        shape->actor->RebuildShape();
}

PxTransform PxShape::getLocalPose() const
{
    return static_cast<const kit::Shape*>(this)->localPose;
}

void PxShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    const PxShapeFlags flags = static_cast<kit::Shape*>(this)->flags;
    // Goes through setFlags, so the rule against trigger and simulation together holds here too.
    // To turn a simulation shape into a trigger, clear eSIMULATION_SHAPE first and then set
    // eTRIGGER_SHAPE.
    setFlags(value ? PxShapeFlags(flags | flag) : PxShapeFlags(flags & ~flag));
}

void PxShape::setFlags(PxShapeFlags flags)
{
    auto* shape = static_cast<kit::Shape*>(this);
    if ((flags & PxShapeFlag::eTRIGGER_SHAPE) != 0 && (flags & PxShapeFlag::eSIMULATION_SHAPE) != 0)
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                         "PxShape::setFlag(s): shapes cannot simultaneously be trigger shapes and simulation shapes.");
        return;
    }
    // Rebuilds because the trigger and simulation flags decide whether the whole object answers
    // contacts.
    shape->flags = flags;
    if (shape->actor != nullptr)
        shape->actor->RebuildShape();
}

PxShapeFlags PxShape::getFlags() const
{
    return static_cast<const kit::Shape*>(this)->flags;
}

// Only stores the data; pairs that were filtered before are not looked at again here.
void PxShape::setSimulationFilterData(const PxFilterData& data)
{
    static_cast<kit::Shape*>(this)->simulationFilter = data;
}

PxFilterData PxShape::getSimulationFilterData() const
{
    return static_cast<const kit::Shape*>(this)->simulationFilter;
}

void PxShape::setQueryFilterData(const PxFilterData& data)
{
    static_cast<kit::Shape*>(this)->queryFilter = data;
}

PxFilterData PxShape::getQueryFilterData() const
{
    return static_cast<const kit::Shape*>(this)->queryFilter;
}

void PxShape::setMaterials(PxMaterial* const* materials, PxU16 count)
{
    // A shape has one material: the first is taken and the rest are ignored. An empty list or a
    // null first entry leaves the current one in place.
    if (count == 0 || materials == nullptr || materials[0] == nullptr)
        return;
    auto* shape = static_cast<kit::Shape*>(this);
    shape->material = static_cast<kit::Material*>(materials[0]);
    if (shape->actor != nullptr)
        shape->actor->RebuildShape();
}

PxU16 PxShape::getNbMaterials() const
{
    return 1;
}

PxU32 PxShape::getMaterials(PxMaterial** buffer, PxU32 size) const
{
    if (size == 0)
        return 0;
    buffer[0] = static_cast<const kit::Shape*>(this)->material;
    return 1;
}

void PxShape::setContactOffset(PxReal offset)
{
    if (!KitPositive(offset))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxShape::setContactOffset: invalid offset");
        return;
    }
    static_cast<kit::Shape*>(this)->contactOffset = offset;
}

PxReal PxShape::getContactOffset() const
{
    return static_cast<const kit::Shape*>(this)->contactOffset;
}

PxRigidActor* PxShape::getActor() const
{
    const kit::Actor* actor = static_cast<const kit::Shape*>(this)->actor;
    return actor != nullptr ? actor->self : nullptr;
}

void PxShape::release()
{
    auto* shape = static_cast<kit::Shape*>(this);
    if (kit::Actor* actor = shape->actor)
    {
        // Ends the actor's pairs while the shape is still alive, since their states and lost-touch
        // reports point at shapes. This covers all of the actor's pairs, not just those of this
        // shape.
        if (actor->scene != nullptr)
            actor->scene->ForgetActor(*actor);
        actor->shapes.erase(std::remove(actor->shapes.begin(), actor->shapes.end(), shape), actor->shapes.end());
        // The rebuild takes the shape out of Bullet before the delete below frees it.
        actor->RebuildShape();
    }
    kit::Delete(shape);
}

// ---- Actors ----

PxScene* PxActor::getScene() const
{
    return ActorOf(static_cast<const PxRigidActor&>(*this)).scene;
}

// Removes the actor from its scene, cuts its joints loose and deletes it together with its shapes.
void PxActor::release()
{
    auto& rigid = static_cast<PxRigidActor&>(*this);
    kit::Actor& actor = ActorOf(rigid);
    if (actor.scene != nullptr)
        actor.scene->removeActor(rigid);
    // Still in the scene means that the removal was refused; deleting now would leave the scene
    // with a dead actor.
    if (actor.scene != nullptr)
        return;
    while (!actor.joints.empty())
    {
        kit::Joint* joint = actor.joints.back();
        // Popped here because LoseActor does not touch this list, and the loop ends only when it
        // is empty. The joints are not deleted: they stay detached until their own release.
        actor.joints.pop_back();
        joint->LoseActor(actor);
    }
    // The delete needs the real derived type, which the concrete type tells.
    if (mConcreteType == PxConcreteType::eRIGID_DYNAMIC)
        kit::Delete(static_cast<kit::RigidDynamic*>(&rigid));
    else
        kit::Delete(static_cast<kit::RigidStatic*>(&rigid));
}

PxTransform PxRigidActor::getGlobalPose() const
{
    return ActorOf(*this).GetPose();
}

void PxRigidActor::setGlobalPose(const PxTransform& pose, bool autowake)
{
    if (!pose.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::setGlobalPose: pose is not valid.");
        return;
    }
    kit::Actor& actor = ActorOf(*this);
    actor.SetPose(pose);
    // Static actors have no body to wake.
    if (autowake && actor.body != nullptr)
        actor.body->activate(true);
}

void PxRigidBody::setMass(PxReal mass)
{
    // Zero is allowed and makes the body immovable, as Bullet reads a mass of 0.
    if (!(std::isfinite(mass) && mass >= 0.0f))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setMass: mass must be non-negative.");
        return;
    }
    kit::Actor& actor = ActorOf(*this);
    actor.mass = mass;
    actor.ApplyMass();
}

PxReal PxRigidBody::getMass() const
{
    return ActorOf(*this).mass;
}

void PxRigidBody::setCMassLocalPose(const PxTransform& pose)
{
    if (!pose.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setCMassLocalPose pose is not valid.");
        return;
    }
    kit::Actor& actor = ActorOf(*this);
    // Read with the old massPose and set again with the new one, so the actor stays where it is
    // and only Bullet's body origin moves. For an actor at the origin, a centre moved from 0 to
    // (0, 1, 0) puts the body at (0, 1, 0).
    const PxTransform pose0 = actor.GetPose();
    actor.massPose = pose;
    actor.SetPose(pose0);
    // The shapes are placed relative to the centre of mass, so they must shift the other way: in
    // that example a shape at the actor's origin becomes a child at (0, -1, 0).
    actor.RebuildShape();
}

PxTransform PxRigidBody::getCMassLocalPose() const
{
    return ActorOf(*this).massPose;
}

void PxRigidBody::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    // A zero component is allowed; Bullet takes it as no rotation about that axis.
    if (!(inertia.isFinite() && inertia.x >= 0.0f && inertia.y >= 0.0f && inertia.z >= 0.0f))
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setMassSpaceInertiaTensor: components must be non-negative");
        return;
    }
    kit::Actor& actor = ActorOf(*this);
    actor.inertia = inertia;
    actor.ApplyMass();
}

PxVec3 PxRigidBody::getMassSpaceInertiaTensor() const
{
    return ActorOf(*this).inertia;
}

void PxRigidBody::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    kit::Actor& actor = ActorOf(*this);
    if (!velocity.isFinite())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setLinearVelocity: velocity is not valid.");
        return;
    }
    // Bullet's linear velocity is that of the centre of mass, not of the actor's origin.
    actor.body->setLinearVelocity(kit::ToBullet(velocity));
    if (autowake)
        actor.body->activate(true);
}

PxVec3 PxRigidBody::getLinearVelocity() const
{
    return kit::FromBullet(ActorOf(*this).body->getLinearVelocity());
}

void PxRigidBody::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    kit::Actor& actor = ActorOf(*this);
    if (!velocity.isFinite())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setAngularVelocity: velocity is not valid.");
        return;
    }
    actor.body->setAngularVelocity(kit::ToBullet(velocity));
    if (autowake)
        actor.body->activate(true);
}

PxVec3 PxRigidBody::getAngularVelocity() const
{
    return kit::FromBullet(ActorOf(*this).body->getAngularVelocity());
}

void PxRigidBody::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    kit::Actor& actor = ActorOf(*this);
    // Ignored without a report. A kinematic body has no mass in Bullet and does not answer forces.
    if (!force.isFinite() || actor.IsKinematic())
        return;
    const btVector3 value = kit::ToBullet(force);
    switch (mode)
    {
    case PxForceMode::eFORCE:
        // Gathers until the next step, where it acts over the step's time; the impulse below
        // changes the velocity at once. An impulse of 10 on a mass of 2 adds a speed of 5.
        actor.body->applyCentralForce(value);
        break;
    case PxForceMode::eIMPULSE:
        actor.body->applyCentralImpulse(value);
        break;
    case PxForceMode::eVELOCITY_CHANGE:
        // The mass plays no part here: the value is added to the velocity as it is.
        actor.body->setLinearVelocity(actor.body->getLinearVelocity() + value);
        break;
    case PxForceMode::eACCELERATION:
        // Multiplied by the mass so that Bullet's division cancels it: an acceleration of 3 on a
        // mass of 2 is a force of 6.
        actor.body->applyCentralForce(value * actor.mass);
        break;
    }
    if (autowake)
        actor.body->activate(true);
}

void PxRigidBody::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    kit::Actor& actor = ActorOf(*this);
    actor.bodyFlags = value ? PxRigidBodyFlags(actor.bodyFlags | flag) : PxRigidBodyFlags(actor.bodyFlags & ~flag);
    // An old target must not survive, or the body would still have it when it is made kinematic
    // again.
    if (!actor.IsKinematic())
        actor.hasTarget = false;
    actor.ApplyFlags();
}

PxRigidBodyFlags PxRigidBody::getRigidBodyFlags() const
{
    return ActorOf(*this).bodyFlags;
}

void PxRigidDynamic::setKinematicTarget(const PxTransform& destination)
{
    kit::Actor& actor = ActorOf(*this);
    if (!actor.IsKinematic() || !destination.isValid())
    {
        KORVA_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                         "PxRigidDynamic::setKinematicTarget: Body must be kinematic and the target valid!");
        return;
    }
    // Only records the target; the body does not move in this call. A second call replaces the
    // first.
    actor.hasTarget = true;
    actor.target = destination;
}

bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    const kit::Actor& actor = ActorOf(*this);
    if (!actor.hasTarget)
        return false;
    target = actor.target;
    return true;
}

bool PxRigidDynamic::isSleeping() const
{
    const kit::Actor& actor = ActorOf(*this);
    // Only a body that Bullet has put to sleep counts; one that merely wants to sleep is still
    // awake.
    return actor.body->getActivationState() == ISLAND_SLEEPING;
}

void PxRigidDynamic::wakeUp()
{
    // Also restarts Bullet's sleep timer, so the body does not drop off again at once. A kinematic
    // body keeps DISABLE_DEACTIVATION.
    ActorOf(*this).body->activate(true);
}

void PxRigidDynamic::putToSleep()
{
    kit::Actor& actor = ActorOf(*this);
    // A kinematic body has to keep DISABLE_DEACTIVATION, which the forced state below would
    // overwrite.
    if (actor.IsKinematic())
        return;
    // Both velocities are cleared, or the body would move on with them when it wakes.
    actor.body->setLinearVelocity(btVector3(0, 0, 0));
    actor.body->setAngularVelocity(btVector3(0, 0, 0));
    actor.body->forceActivationState(ISLAND_SLEEPING);
}

void PxRigidDynamic::setSleepThreshold(PxReal threshold)
{
    kit::Actor& actor = ActorOf(*this);
    if (!(std::isfinite(threshold) && threshold >= 0.0f))
        return;
    actor.sleepThreshold = threshold;
    // The kit's threshold is a mass-normalised kinetic energy: v^2 / 2.
    actor.body->setSleepingThresholds(std::sqrt(2.0f * threshold), std::sqrt(2.0f * threshold));
}

PxReal PxRigidDynamic::getSleepThreshold() const
{
    return ActorOf(*this).sleepThreshold;
}

void PxRigidDynamic::setLinearDamping(PxReal damping)
{
    kit::Actor& actor = ActorOf(*this);
    if (!(std::isfinite(damping) && damping >= 0.0f))
        return;
    actor.linearDamping = damping;
    // Bullet's damping runs from 0 to 1, so larger values are cut on the way in: 3 is stored as 3
    // but passed as 1. The call sets both dampings, so the stored angular one is passed again.
    actor.body->setDamping(std::min(damping, 1.0f), std::min(actor.angularDamping, 1.0f));
}

void PxRigidDynamic::setAngularDamping(PxReal damping)
{
    kit::Actor& actor = ActorOf(*this);
    if (!(std::isfinite(damping) && damping >= 0.0f))
        return;
    actor.angularDamping = damping;
    actor.body->setDamping(std::min(actor.linearDamping, 1.0f), std::min(damping, 1.0f));
}

void PxRigidDynamic::setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations)
{
    kit::Actor& actor = ActorOf(*this);
    // Out-of-range counts are pulled in rather than refused: 0 becomes 1 and 1000 becomes 255.
    // They are stored on the actor and not passed to Bullet here.
    actor.positionIterations = std::clamp<PxU32>(positionIterations, 1, 255);
    actor.velocityIterations = std::clamp<PxU32>(velocityIterations, 1, 255);
}

void PxRigidDynamic::getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const
{
    const kit::Actor& actor = ActorOf(*this);
    positionIterations = actor.positionIterations;
    velocityIterations = actor.velocityIterations;
}

} // namespace physx
