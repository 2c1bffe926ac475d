// Writes the stored-form entry's seed corpus: for every form, an object of
// the class written by its own write transfer (the current forms) or the
// older form written as the versions wrote it, each conversion set.

#include <vector>

#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Fuzz/Physics2DFuzzInput.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
template <class T> std::vector<uint8_t> StreamBytes(T& value, uint32_t flags)
{
    std::vector<uint8_t> bytes;
    WriteObjectBytes(value, bytes, flags);
    return bytes;
}

std::vector<uint8_t> CurrentBytes(Physics2DFuzzClass klass)
{
    Object& object = *MakeRegisteredObject(*FindClassByClassID(Physics2DFuzzClassID(klass)));
    const uint32_t flags = uint32_t(kTransferSkipGameObjectReference);
    switch (klass)
    {
    case Physics2DFuzzClass::kRigidbody:
    {
        Rigidbody2D& body = static_cast<Rigidbody2D&>(object);
        body.SetBodyType(Rigidbody2D::kKinematic);
        body.SetInterpolate(1);
        body.SetConstraints(Rigidbody2D::kFreezePositionX | Rigidbody2D::kFreezeRotation);
        return StreamBytes(body, flags);
    }
    case Physics2DFuzzClass::kBox:
        static_cast<BoxCollider2D&>(object).SetSize(Vector2f(10.0f, 1.0f));
        return StreamBytes(static_cast<BoxCollider2D&>(object), flags);
    case Physics2DFuzzClass::kCircle:
        static_cast<CircleCollider2D&>(object).SetRadius(0.25f);
        return StreamBytes(static_cast<CircleCollider2D&>(object), flags);
    case Physics2DFuzzClass::kPolygon:
    {
        // A square ring, the tessellator's hole.
        PolygonCollider2D& polygon = static_cast<PolygonCollider2D&>(object);
        Polygon2D::Paths paths(MemLabel::Physics2D);
        for (const float half : {3.0f, 1.0f})
        {
            Polygon2D::Path path(MemLabel::Physics2D);
            for (const Vector2f& corner : {Vector2f(-half, -half), Vector2f(half, -half), Vector2f(half, half), Vector2f(-half, half)})
                path.push_back(corner);
            paths.push_back(path);
        }
        Polygon2D points;
        points.SetPaths(paths);
        polygon.SetPoints(points);
        return StreamBytes(polygon, flags);
    }
    default:
        static_cast<Physics2DSettings&>(object).SetGravity(Vector2f(0.0f, -20.0f));
        return StreamBytes(static_cast<Physics2DSettings&>(object), 0);
    }
}

std::vector<uint8_t> OlderBytes(const Physics2DFuzzForm& form)
{
    if (form.klass == Physics2DFuzzClass::kRigidbody)
    {
        Rigidbody2DStoredForm old;
        old.version = form.version;
        old.m_FixedAngle = true;
        old.m_IsKinematic = true;
        return StreamBytes(old, 0);
    }
    if (form.klass == Physics2DFuzzClass::kSettings)
    {
        Physics2DSettingsStoredForm old;
        old.version = form.version;
        old.queriesHitTriggers = false;
        old.deleteStopsCallbacks = true;
        return StreamBytes(old, 0);
    }
    if (form.klass == Physics2DFuzzClass::kPolygon)
    {
        PolygonCollider2DStoredForm old;
        old.oldName = true;
        old.points.m_Paths = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {0, 0}, {2, 0}, {4, 0}}};
        return StreamBytes(old, 0);
    }
    Collider2DStoredForm old;
    old.version = form.version;
    old.m_Center = Vector2f(1.0f, 2.0f);
    return StreamBytes(old, 0);
}

SeedCorpus MakeSeeds()
{
    StartEngineClassFuzzing();
    SeedCorpus seeds;
    for (uint8_t index = 0; index < kPhysics2DFuzzFormCount; ++index)
    {
        const Physics2DFuzzForm& form = kPhysics2DFuzzForms[index];
        const std::vector<uint8_t> bytes = form.version == 0 ? CurrentBytes(form.klass) : OlderBytes(form);
        SeedInput input = {index};
        input.insert(input.end(), bytes.begin(), bytes.end());
        seeds.push_back(input);
    }
    // Found by fuzzing, version-1 boxes: a size above 3.4e38 but finite, at an
    // offset near the float limit, so that corners overflow; a large box far
    // off its body's origin, whose inertia the library's own mass reset lost;
    // and a box 9e18 long, on which the library's time of impact asserted.
    Collider2DStoredForm huge;
    huge.version = 1;
    huge.m_Center = Vector2f(7.39e22f, 1.708e38f);
    huge.m_Size = Vector2f(3.3961514e38f, 3.4020706e38f);
    Collider2DStoredForm far;
    far.version = 1;
    far.m_Density = 3.6477914e12f;
    far.m_Center = Vector2f(3.6477914e12f, 3.6477914e12f);
    far.m_Size = Vector2f(3.6477914e12f, 3.6477914e12f);
    Collider2DStoredForm tall;
    tall.version = 1;
    tall.m_Size = Vector2f(1.0f, 9.223372e18f);
    for (uint8_t index = 0; index < kPhysics2DFuzzFormCount; ++index)
        if (kPhysics2DFuzzForms[index].klass == Physics2DFuzzClass::kBox && kPhysics2DFuzzForms[index].version == 1)
            for (Collider2DStoredForm box : {huge, far, tall})
            {
                const std::vector<uint8_t> bytes = StreamBytes(box, 0);
                SeedInput input = {index};
                input.insert(input.end(), bytes.begin(), bytes.end());
                seeds.push_back(input);
            }
    // Found by fuzzing: a circle far off its body's origin, whose inertia
    // about the centre of mass the library's float sum lost.
    CircleCollider2D& farCircle = *static_cast<CircleCollider2D*>(MakeRegisteredObject(CircleCollider2D::GetClassRecordStatic()));
    farCircle.SetOffset(Vector2f(6.77e22f, 6.77e22f));
    for (uint8_t index = 0; index < kPhysics2DFuzzFormCount; ++index)
        if (kPhysics2DFuzzForms[index].klass == Physics2DFuzzClass::kCircle && kPhysics2DFuzzForms[index].plain)
        {
            const std::vector<uint8_t> bytes = StreamBytes(farCircle, uint32_t(kTransferSkipGameObjectReference));
            SeedInput input = {index};
            input.insert(input.end(), bytes.begin(), bytes.end());
            seeds.push_back(input);
        }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(Physics2DSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
