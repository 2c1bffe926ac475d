// The stored forms of the 2D classes fed hostile bytes: plain, and converting
// through the current tree and those of the older versions. After the read
// and the repairs every limit must hold, and a box's corners that pass the
// polygon check must be accepted by the library, whose checks are assertions.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Fuzz/Physics2DFuzzInput.h"
#include "Runtime/Physics2D/Fuzz/Physics2DStoredForms.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonValidity.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr uint64_t kPhysics2DFuzzBlockSize = 256;

template <class T> void ReadForm(const Physics2DFuzzForm& form, T& object, CacheReaderBase& source, uint64_t size)
{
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
    TypeTree tree(MemLabel::TypeTree);
    BuildPhysics2DFormTree(form, object, tree);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree, source, 0, size, flags, MemLabel::BaseObject);
    transfer.TransferRoot(object);
    transfer.EndRead();
}

void Check(bool condition)
{
    if (!condition)
        abort();
}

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
    const Vector2f corners[4] = {{offset.x - 0.5f * size.x, offset.y - 0.5f * size.y},
                                 {offset.x + 0.5f * size.x, offset.y - 0.5f * size.y},
                                 {offset.x + 0.5f * size.x, offset.y + 0.5f * size.y},
                                 {offset.x - 0.5f * size.x, offset.y + 0.5f * size.y}};
    if (!IsValidPolygon(corners, 4))
        return;
    b2Vec2 points[4];
    for (int i = 0; i < 4; ++i)
        points[i].Set(corners[i].x, corners[i].y);
    b2PolygonShape shape;
    shape.Set(points, 4);
}
} // namespace

KORVA_FUZZ_ENTRY(Physics2DStoredFormFuzzer)(const uint8_t* data, size_t size)
{
    StartEngineClassFuzzing();
    if (size == 0)
        return 0;
    const Physics2DFuzzForm form = Physics2DFuzzFormAt(data[0]);
    std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kPhysics2DFuzzBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kPhysics2DFuzzBlockSize);

    Object* object = ProduceUnregisteredObject(*FindClassByClassID(Physics2DFuzzClassID(form.klass)));
    if (object == nullptr)
        return 0;
    object->ResetToDefaults();
    switch (form.klass)
    {
    case Physics2DFuzzClass::kRigidbody:
    {
        Rigidbody2D& body = static_cast<Rigidbody2D&>(*object);
        ReadForm(form, body, source, bytes.size());
        body.CheckConsistency();
        Check(Within(body.GetMass(), 1e-4f, 1e6f) && Within(body.GetGravityScale(), -1e6f, 1e6f));
        Check(Within(body.GetLinearDrag(), 0.0f, 1e6f) && Within(body.GetAngularDrag(), 0.0f, 1e6f));
        Check(body.GetBodyType() >= 0 && body.GetBodyType() < 4 && body.GetSleepMode() >= 0 && body.GetSleepMode() < 3);
        break;
    }
    case Physics2DFuzzClass::kBox:
    {
        BoxCollider2D& box = static_cast<BoxCollider2D&>(*object);
        ReadForm(form, box, source, bytes.size());
        box.CheckConsistency();
        Check(Within(box.GetDensity(), 0.0f, 1e6f));
        CheckBox(box);
        break;
    }
    case Physics2DFuzzClass::kCircle:
    {
        CircleCollider2D& circle = static_cast<CircleCollider2D&>(*object);
        ReadForm(form, circle, source, bytes.size());
        circle.CheckConsistency();
        Check(Within(circle.GetRadius(), 0.0001f, 1e6f) && Within(circle.GetDensity(), 0.0f, 1e6f));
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
        settings.GetIgnoreLayerCollision(data[0] & 31, 31);
        break;
    }
    }
    DestructAndFreeObject(object);
    return 0;
}

KORVA_FUZZ_CLEANUP(Physics2DStoredFormFuzzer)()
{
    StopEngineClassFuzzing();
}
