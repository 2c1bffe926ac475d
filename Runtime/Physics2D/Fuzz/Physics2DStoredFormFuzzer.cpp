// The stored forms of the 2D classes fed hostile bytes: plain, and converting
// through the current tree and those of the older versions. After the read
// and the repairs every limit must hold, and a box's corners that pass the
// polygon check must be accepted by the library, whose checks are assertions.
// The values read are then given to the components of a small live scene,
// made for each input, whose world takes two fixed steps: whatever the front
// end passes on from stored data must be a state the library accepts.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Fuzz/Physics2DFuzzInput.h"
#include "Runtime/Physics2D/Fuzz/Physics2DStoredForms.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/PolygonValidity.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/GameObjectTestSupport.h"

namespace
{
// Turns one input into a stored 2D object, checks it, then runs it through live physics. The first
// byte picks class and form, and the remaining bytes are cut into blocks, read into a detached
// object and repaired before any limit is checked. Only then are its values copied through setters
// into the scene, or into the world's gravity and library tuning for the settings, and the scene
// is stepped. Gravity, tuning and the installed manager outlive an input, so the entry resets the
// first two and the scene puts the manager back. A failed check aborts the process.
constexpr uint64_t kPhysics2DFuzzBlockSize = 256;

// The default argument is evaluated at the call, so the message points to the failing check and
// not to this function. Unlike assert, the test stays in builds that define NDEBUG.
void Check(bool condition, int line = __builtin_LINE())
{
    if (condition)
        return;
    std::fprintf(stderr, "Physics2DStoredFormFuzzer: the check at line %d failed\n", line);
    abort();
}

// The cast holds because the object is made from T's own class record. The caller gets a reference
// to use, not to free: the scene's destructor finds components through their game objects.
template <class T> T& AddFuzzComponent(GameObject& gameObject)
{
    T& component = *static_cast<T*>(MakeRegisteredObject(T::GetClassRecordStatic()));
    gameObject.AddComponentInternal(component);
    return component;
}

// A dynamic body with a box on its own game object and a circle on a child,
// over a static floor: made inactive, filled, then activated as loading does.
struct Physics2DFuzzScene
{
    // The parent link and all components are in place before anything is activated, so the circle
    // on the child can find the body on the root. The entry checks that its fixture really landed
    // there.
    Physics2DFuzzScene()
    {
        // The components register with the installed manager, which steps them.
        previousManager = GetPhysics2DManagerPtr();
        SetPhysics2DManager(&manager);
        root = MakeInactiveGameObject("Body");
        child = MakeInactiveGameObject("Part");
        floor = MakeInactiveGameObject("Floor");
        child->GetTransform().SetParent(&root->GetTransform(), Transform::kLocalPositionStays);
        child->GetTransform().SetLocalPosition(Vector3f(0.5f, 0.25f, 0.0f));
        floor->GetTransform().SetLocalPosition(Vector3f(0.0f, -3.0f, 0.0f));
        rigidbody = &AddFuzzComponent<Rigidbody2D>(*root);
        box = &AddFuzzComponent<BoxCollider2D>(*root);
        circle = &AddFuzzComponent<CircleCollider2D>(*child);
        polygon = &AddFuzzComponent<PolygonCollider2D>(*child);
        // The floor gets no Rigidbody2D, so it stays put. With no offset, a height of 1 centred at
        // y = -3 puts its top at -2.5.
        AddFuzzComponent<BoxCollider2D>(*floor).SetSize(Vector2f(10.0f, 1.0f));
        floor->Activate();
        root->Activate();
        child->Activate();
    }
    // Runs when the entry returns, so the leftovers of an input are caught in that same input and
    // not in a later one.
    ~Physics2DFuzzScene()
    {
        root->Deactivate(0);
        floor->Deactivate(0);
        // The components are gathered while their game objects can still be asked for them; the
        // game objects themselves go at the end of the list.
        std::vector<Object*> objects;
        for (GameObject* gameObject : {child, root, floor})
            for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
                objects.push_back(gameObject->GetComponentAtIndex(i));
        objects.insert(objects.end(), {child, root, floor});
        DestroyTellingGameObjectsFirst(objects);
        // The manager is a member and dies after this body ends, so the global pointer must leave
        // it here.
        SetPhysics2DManager(previousManager);
        // Nothing of the scene stays in the world for the next input, and the
        // ground body is where it was made.
        const b2World& world = *GetPhysics2DWorldPtr();
        const b2Body& ground = *GetPhysics2DGroundBody();
        // The one body allowed is the ground body. The comparisons of its pose are exact because
        // nothing may move it even slightly.
        Check(world.GetBodyCount() == 1 && world.GetJointCount() == 0 && ground.GetFixtureList() == nullptr);
        Check(ground.GetPosition() == b2Vec2(0.0f, 0.0f) && ground.GetAngle() == 0.0f);
    }
    // The Transform is added here because the constructor parents and places the objects through
    // GetTransform before adding other components.
    static GameObject* MakeInactiveGameObject(const char* name)
    {
        GameObject& gameObject = *static_cast<GameObject*>(MakeRegisteredObject(GameObject::GetClassRecordStatic()));
        gameObject.SetName(name);
        gameObject.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        Transform& transform = AddFuzzComponent<Transform>(gameObject);
        transform.ResetAndNotify();
        transform.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return &gameObject;
    }
    // The second step starts from the poses and contacts that the first one left, which a single
    // step would not cover.
    void Step()
    {
        manager.Simulate();
        manager.Simulate();
    }

    Physics2DManager manager;
    Physics2DManager* previousManager = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    GameObject* floor = nullptr;
    Rigidbody2D* rigidbody = nullptr;
    BoxCollider2D* box = nullptr;
    CircleCollider2D* circle = nullptr;
    PolygonCollider2D* polygon = nullptr;
};

// Values go through the setters of an already active body, so each change meets a body that exists
// in the world.
void ApplyRigidbody(const Rigidbody2D& read, Physics2DFuzzScene& scene)
{
    Rigidbody2D& live = *scene.rigidbody;
    live.SetUseAutoMass(read.GetUseAutoMass());
    // The stored mass is passed on only when automatic mass is off, and after the flag itself is
    // set.
    if (!read.GetUseAutoMass())
        live.SetMass(read.GetMass());
    live.SetBodyType(read.GetBodyType());
    live.SetGravityScale(read.GetGravityScale());
    live.SetLinearDrag(read.GetLinearDrag());
    live.SetConstraints(read.GetConstraints());
    live.SetSleepMode(read.GetSleepMode());
    live.SetInterpolate(read.GetInterpolate());
    live.SetSimulated(read.GetSimulated());
    // These requests are constants, so every rigid body input has a move, a rotation and a force
    // pending when the steps run, whatever its bytes say.
    live.MovePosition(Vector2f(0.5f, 0.5f));
    live.MoveRotation(45.0f);
    live.AddForce(Vector2f(3.0f, 1.0f), 1);
}

// Covers what the three collider classes share; the caller sets the size, radius or paths
// afterwards.
void ApplyCollider(const Collider2D& read, Collider2D& live)
{
    live.SetDensity(read.GetDensity());
    live.SetOffset(read.GetOffset());
    live.SetIsTrigger(read.GetIsTrigger());
}

template <class T> void ReadForm(const Physics2DFuzzForm& form, T& object, CacheReaderBase& source, uint64_t size)
{
    // The flags must agree with those BuildPhysics2DFormTree uses for a current tree: if only one
    // side skipped the game object reference, tree and read would differ in their fields.
    const uint32_t flags = form.klass == Physics2DFuzzClass::kSettings ? 0u : uint32_t(kTransferSkipGameObjectReference);
    if (form.plain)
    {
        StreamReadTransfer transfer;
        transfer.SetFlags(flags);
        transfer.GetCachedReader().InitRead(source, 0, size);
        object.Transfer(transfer);
        transfer.GetCachedReader().End();
        return;
    }
    // Declared before the transfer, so it is destroyed after the transfer that reads through it.
    TypeTree tree(MemLabel::TypeTree);
    BuildPhysics2DFormTree(form, object, tree);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree, source, 0, size, flags, MemLabel::BaseObject);
    transfer.TransferRoot(object);
    transfer.EndRead();
}

// Both ends are inclusive and NaN or infinity fails: a drag of 0 passes its low bound of 0, while
// a mass of 0 fails 1e-4.
bool Within(float value, float low, float high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

void CheckBox(const BoxCollider2D& box)
{
    const Vector2f size = box.GetSize();
    const Vector2f offset = box.GetOffset();
    // A box's size has no upper limit: any finite length of at least 0.0001.
    const float largest = std::numeric_limits<float>::max();
    Check(Within(size.x, 0.0001f, largest) && Within(size.y, 0.0001f, largest));
    Check(std::isfinite(offset.x) && std::isfinite(offset.y));
    // Finite size and offset can still give an infinite corner: offset 1.708e38 plus half of
    // 3.4020706e38 is about 3.409e38, above the float limit of about 3.403e38.
    const Vector2f corners[4] = {{offset.x - 0.5f * size.x, offset.y - 0.5f * size.y},
                                 {offset.x + 0.5f * size.x, offset.y - 0.5f * size.y},
                                 {offset.x + 0.5f * size.x, offset.y + 0.5f * size.y},
                                 {offset.x - 0.5f * size.x, offset.y + 0.5f * size.y}};
    // A rejected box is no failure. Its values are legal to store, they just make no shape for the
    // library.
    if (!IsValidPolygon(corners, 4))
        return;
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    // No result is examined; an assertion inside Set is what would report a bad shape.
    shape.Set(points, 4);
}
} // namespace

KORVA_FUZZ_ENTRY(Physics2DStoredFormFuzzer)(const uint8_t* data, size_t size)
{
    StartEngineClassFuzzing();
    if (size == 0)
        return 0;
    // Any byte selects a form, as the index wraps at 18: 200 gives 200 % 18 = 2, the converting
    // read of a version 1 rigid body.
    const Physics2DFuzzForm form = Physics2DFuzzFormAt(data[0]);
    std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t*> blocks;
    // One pointer per 256 bytes: 600 bytes give blocks at 0, 256 and 512, the last holding 88. The
    // second condition adds one block for an empty payload, so the table is never empty. The
    // pointers lead into the vector, which must not be resized while the source is in use.
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kPhysics2DFuzzBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kPhysics2DFuzzBlockSize);

    Object* object = ProduceUnregisteredObject(*FindClassByClassID(Physics2DFuzzClassID(form.klass)));
    if (object == nullptr)
        return 0;
    // Each input starts from a fresh scene, default tuning and the default gravity.
    Box2DAdapter::GetLibraryTuning() = Box2DAdapter::LibraryTuning();
    // A settings input changes both gravity and tuning, so without this reset a result would
    // depend on the inputs run before it.
    GetPhysics2DWorldPtr()->SetGravity(b2Vec2(0.0f, -9.81f));
    Physics2DFuzzScene scene;
    b2Body* body = scene.rigidbody->GetBody();
    // Confirms the starting scene, so that a later failure comes from the values read and not from
    // a badly built scene.
    Check(body != nullptr && scene.box->GetFixtures().size() == 1 && scene.circle->GetFixtures().size() == 1 &&
          scene.circle->GetFixtures()[0].fixture->GetBody() == body);
    // Gives a defined value to any field that the read does not fill.
    object->ResetToDefaults();
    switch (form.klass)
    {
    case Physics2DFuzzClass::kRigidbody:
    {
        // Hides the outer b2Body pointer of the same name: in this case, body is the object read
        // from the input.
        Rigidbody2D& body = static_cast<Rigidbody2D&>(*object);
        ReadForm(form, body, source, bytes.size());
        // The raw read may leave any bit pattern, so the limits are promised only from here on.
        body.CheckConsistency();
        Check(Within(body.GetMass(), 1e-4f, 1e6f) && Within(body.GetGravityScale(), -1e6f, 1e6f));
        Check(Within(body.GetLinearDrag(), 0.0f, 1e6f) && Within(body.GetAngularDrag(), 0.0f, 1e6f));
        Check(body.GetBodyType() >= 0 && body.GetBodyType() < 4 && body.GetSleepMode() >= 0 && body.GetSleepMode() < 3);
        ApplyRigidbody(body, scene);
        break;
    }
    case Physics2DFuzzClass::kBox:
    {
        BoxCollider2D& box = static_cast<BoxCollider2D&>(*object);
        ReadForm(form, box, source, bytes.size());
        box.CheckConsistency();
        Check(Within(box.GetDensity(), 0.0f, 1e6f));
        CheckBox(box);
        ApplyCollider(box, *scene.box);
        scene.box->SetSize(box.GetSize());
        break;
    }
    case Physics2DFuzzClass::kCircle:
    {
        CircleCollider2D& circle = static_cast<CircleCollider2D&>(*object);
        ReadForm(form, circle, source, bytes.size());
        circle.CheckConsistency();
        Check(Within(circle.GetRadius(), 0.0001f, 1e6f) && Within(circle.GetDensity(), 0.0f, 1e6f));
        ApplyCollider(circle, *scene.circle);
        scene.circle->SetRadius(circle.GetRadius());
        break;
    }
    case Physics2DFuzzClass::kPolygon:
    {
        PolygonCollider2D& polygon = static_cast<PolygonCollider2D&>(*object);
        ReadForm(form, polygon, source, bytes.size());
        polygon.CheckConsistency();
        for (int path = 0; path < polygon.GetPoints().GetPathCount(); ++path)
            for (const Vector2f& point : polygon.GetPoints().GetPath(path))
                Check(std::isfinite(point.x) && std::isfinite(point.y));
        ApplyCollider(polygon, *scene.polygon);
        scene.polygon->SetPoints(polygon.GetPoints());
        // One collider may own several fixtures, and each shape must fit the library's vertex
        // limit. Paths that yield no fixture leave nothing to check.
        for (const Box2DAdapter::FixtureRecord& record : scene.polygon->GetFixtures())
            Check(static_cast<const b2PolygonShape*>(record.fixture->GetShape())->m_count <= b2_maxPolygonVertices);
        break;
    }
    case Physics2DFuzzClass::kSettings:
    {
        Physics2DSettings& settings = static_cast<Physics2DSettings&>(*object);
        ReadForm(form, settings, source, bytes.size());
        settings.CheckConsistency();
        Check(std::isfinite(settings.GetGravity().x) && std::isfinite(settings.GetGravity().y));
        Check(settings.GetVelocityIterations() >= 1 && settings.GetPositionIterations() >= 1);
        Check(Within(settings.GetMinPenetrationForPenalty(), 0.0001f, 1.0f) && Within(settings.GetVelocityThreshold(), 0.0001f, 1e6f));
        // The result is dropped; the call is there to run the lookup on the matrix just read. The
        // mask keeps the layer within 0 to 31.
        settings.GetIgnoreLayerCollision(data[0] & 31, 31);
        settings.ApplyGravity();
        settings.ApplyLibraryTuning();
        break;
    }
    }
    // The write-back reaches the transform, and only with a finite pose.
    const Vector3f before = scene.root->GetTransform().GetPosition();
    scene.Step();
    const Vector3f position = scene.root->GetTransform().GetPosition();
    Check(std::isfinite(position.x) && std::isfinite(position.y));
    // A small box near the origin, clear of the floor, shows that the steps
    // wrote the falling body back; far out, the float grid is coarser than the
    // two steps' fall.
    const Vector2f offset = scene.box->GetOffset();
    const Vector2f boxSize = scene.box->GetSize();
    // Only box inputs qualify, since they leave the body's own settings at their defaults. An
    // offset above -1 and a half height below 0.5 keep the box's bottom above -1.5, over the
    // floor's top at -2.5, so it must fall.
    if (form.klass == Physics2DFuzzClass::kBox && scene.box->GetCreateState() == Collider2D::kCreated && std::fabs(offset.x) < 1.0f &&
        std::fabs(offset.y) < 1.0f && boxSize.x < 1.0f && boxSize.y < 1.0f)
        Check(position.y < before.y);
    // The object was never registered, so it is freed directly, before the scene's destructor
    // runs.
    DestructAndFreeObject(object);
    return 0;
}

KORVA_FUZZ_CLEANUP(Physics2DStoredFormFuzzer)()
{
    StopEngineClassFuzzing();
}
