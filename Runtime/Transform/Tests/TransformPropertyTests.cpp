// Random edits of a forest of game objects, each followed by the hierarchy
// invariants, an independent double-precision walk of the world pose, and the
// exact change flags the recording components received.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Transform/Tests/Common/HierarchyInvariants.h"
#include "Runtime/Transform/Tests/Common/TransformReference.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

#ifndef KORVA_TRANSFORM_PROPERTY_STEPS
#define KORVA_TRANSFORM_PROPERTY_STEPS 10000
#endif

namespace
{
const bool s_TransformPropertyEnvironment = (InstallObjectModelTestEnvironment(), true);

constexpr int kObjectCount = 200;
constexpr int kStepCount = KORVA_TRANSFORM_PROPERTY_STEPS;

// The world pose of a transform from its father's, in double precision and top
// down through the Transform objects rather than the slots: the position through
// the accumulated affine map, the rotation as the product of each ancestor's
// rotation under the combined mirror flips of those above it.
struct RefWorld
{
    RefMat3 part;
    RefVec translation;
    RefQuat rotation;
    RefVec flips{1, 1, 1};
    // The largest world coordinate along the chain: float walks lose digits
    // relative to it, not to the result.
    double magnitude = 1.0;
};

RefWorld ChildWorld(const RefWorld& father, const Transform& child)
{
    const RefPose local = RefPose::From(child.GetLocalPosition(), child.GetLocalRotation(), child.GetLocalScale());
    RefWorld world;
    world.translation = father.translation + father.part * local.p;
    world.part = father.part * local.RS();
    const RefQuat& q = local.q;
    const RefQuat flipped{q.x * father.flips.x, q.y * father.flips.y, q.z * father.flips.z, q.w};
    world.rotation = father.rotation * flipped;
    const RefVec sign = RefSigns(local.s);
    world.flips = father.flips * RefVec{sign.y * sign.z, sign.x * sign.z, sign.x * sign.y};
    world.magnitude =
        std::max({father.magnitude, std::fabs(world.translation.x), std::fabs(world.translation.y), std::fabs(world.translation.z)});
    return world;
}

// The largest world coordinate of the transform and its ancestors, at least 1.
double ChainMagnitude(const Transform& t)
{
    double magnitude = 1.0;
    for (const Transform* e = &t; e != nullptr; e = e->GetParent())
    {
        const Vector3f p = e->GetPosition();
        magnitude = std::max(
            {magnitude, std::fabs(static_cast<double>(p.x)), std::fabs(static_cast<double>(p.y)), std::fabs(static_cast<double>(p.z))});
    }
    return magnitude;
}

class TransformProperty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < kObjectCount; ++i)
        {
            GameObject& gameObject = objects.MakeGameObject("node");
            Transform& transform = *gameObject.QueryTransform();
            RecordingComponent& watcher = objects.AddComponent<RecordingComponent>(gameObject);
            m_Transforms.push_back(&transform);
            m_Watchers[&transform] = watcher.GetInstanceID();
            transform.SetLocalTRS(RandomPosition(), RandomRotation(), RandomScaleUnder(nullptr));
        }
        // A random forest to start from.
        for (int i = 1; i < kObjectCount; ++i)
        {
            if (m_Random() % 4 != 0)
                m_Transforms[i]->SetParent(m_Transforms[m_Random() % i], Transform::kLocalPositionStays);
        }
    }

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Random); }
    Vector3f RandomPosition() { return {Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5)}; }
    Quaternionf RandomRotation()
    {
        const Quaternionf q(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        const float length = std::sqrt(Dot(q, q));
        return length < 1e-3f ? Quaternionf::identity() : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    }
    // One magnitude, sometimes mirrored, chosen so that the world scale lands in
    // [0.5, 2]. Reparenting that keeps the world pose stores a local scale of
    // three numbers, so the shear that non-uniform scales make under rotations is
    // lost by design; uneven scales would only test that loss.
    Vector3f RandomScaleUnder(const Transform* parent)
    {
        const float parentMagnitude = parent != nullptr ? std::fabs(parent->GetLossyScale().x) : 1.0f;
        const float s = Uniform(0.5f, 2.0f) / parentMagnitude;
        Vector3f scale(s, s, s);
        if (m_Random() % 8 == 0)
            scale[static_cast<int>(m_Random() % 3)] *= -1.0f;
        if (m_Random() % 16 == 0)
            scale = -scale;
        return scale;
    }
    Transform& Pick() { return *m_Transforms[m_Random() % m_Transforms.size()]; }

    // Reparenting that keeps the local values multiplies world scales and moves
    // world positions, step after step; left alone the numbers end up far from 1
    // and the float walks lose the digits the comparison needs. A transform that
    // has drifted out of range (found by the reference walk) is the next one
    // written, its world scale or its world position, itself one of the edits.
    void NoteDrift(Transform& t, const RefWorld& world) const
    {
        if (m_Drifted != nullptr)
            return;
        const RefVec column{world.part.at(0, 0), world.part.at(1, 0), world.part.at(2, 0)};
        const double magnitude = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z);
        const RefVec& p = world.translation;
        if (magnitude < 0.25 || magnitude > 4.0)
        {
            m_Drifted = &t;
            m_DriftedScale = true;
        }
        else if (std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}) > 50.0)
        {
            m_Drifted = &t;
            m_DriftedScale = false;
        }
    }

    // The flags each element of t's subtree should have received, in chain order.
    std::vector<std::pair<InstanceID, int32_t>> ExpectedFlags(const Transform& t, int32_t own, int32_t descendant) const
    {
        std::vector<std::pair<InstanceID, int32_t>> out;
        std::vector<const Transform*> stack{&t};
        while (!stack.empty())
        {
            const Transform* e = stack.back();
            stack.pop_back();
            out.emplace_back(m_Watchers.at(e), e == &t ? own : descendant);
            for (size_t i = e->GetChildrenCount(); i-- > 0;)
                stack.push_back(&e->GetChild(i));
        }
        return out;
    }

    static std::vector<std::pair<InstanceID, int32_t>> ReceivedFlags()
    {
        std::vector<std::pair<InstanceID, int32_t>> out;
        for (const JournalEntry& entry : GetJournal())
        {
            if (entry.kind == JournalEntry::kTransformChanged)
                out.emplace_back(entry.component, entry.value);
        }
        return out;
    }

    // Every invariant and every world pose; the first failure as text.
    std::string CheckAll() const
    {
        m_Drifted = nullptr;
        for (Transform* root : m_Transforms)
        {
            if (root->GetParent() != nullptr)
                continue;
            const std::string broken = CheckHierarchyInvariants(*root);
            if (!broken.empty())
                return broken;
            std::vector<std::pair<Transform*, RefWorld>> stack{{root, ChildWorld(RefWorld(), *root)}};
            while (!stack.empty())
            {
                const auto [t, world] = stack.back();
                stack.pop_back();
                const std::string wrong = ComparePose(*t, world);
                if (!wrong.empty())
                    return wrong;
                NoteDrift(*t, world);
                for (size_t i = 0; i < t->GetChildrenCount(); ++i)
                    stack.emplace_back(&t->GetChild(i), ChildWorld(world, t->GetChild(i)));
            }
        }
        return std::string();
    }

    static std::string Describe(const Transform& t)
    {
        std::ostringstream out;
        for (const Transform* e = &t; e != nullptr; e = e->GetParent())
        {
            const Vector3f s = e->GetLocalScale();
            const Vector3f p = e->GetLocalPosition();
            out << "\n  scale " << s.x << " " << s.y << " " << s.z << " position " << p.x << " " << p.y << " " << p.z;
        }
        return out.str();
    }

    static std::string ComparePose(const Transform& t, const RefWorld& expected)
    {
        Vector3f position;
        Quaternionf rotation;
        t.GetPositionAndRotation(position, rotation);
        const RefVec& p = expected.translation;
        const double positionError = std::max({std::fabs(position.x - p.x), std::fabs(position.y - p.y), std::fabs(position.z - p.z)});
        const RefQuat& r = expected.rotation;
        const double rotationError =
            std::max({std::fabs(rotation.x - r.x), std::fabs(rotation.y - r.y), std::fabs(rotation.z - r.z), std::fabs(rotation.w - r.w)});
        if (positionError <= 1e-4 * expected.magnitude && rotationError <= 1e-4)
            return std::string();
        std::ostringstream out;
        out << "world pose off by " << positionError << " and " << rotationError << " at depth " << t.GetDepth();
        return out.str();
    }

    FakeSceneRoots scenes;
    TestObjects objects;
    std::mt19937 m_Random{20240611};
    std::vector<Transform*> m_Transforms;
    std::unordered_map<const Transform*, InstanceID> m_Watchers;
    mutable Transform* m_Drifted = nullptr;
    mutable bool m_DriftedScale = false;
};

bool NearPose(const Vector3f& p, const Quaternionf& q, const Vector3f& p0, const Quaternionf& q0, double magnitude)
{
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(p[i] - p0[i]) > 1e-4 * magnitude)
            return false;
    }
    for (int i = 0; i < 4; ++i)
    {
        if (std::fabs(q[i] - q0[i]) > 1e-3)
            return false;
    }
    return true;
}
} // namespace

TEST_F(TransformProperty, RandomEditsKeepTheHierarchyTheWorldPoseAndTheFlagsRight)
{
    ASSERT_EQ(CheckAll(), "");
    for (int step = 0; step < kStepCount; ++step)
    {
        GetJournal().clear();
        Transform& t = m_Drifted != nullptr ? *m_Drifted : Pick();
        std::vector<std::pair<InstanceID, int32_t>> expected;
        const uint32_t operation = m_Drifted != nullptr ? (m_DriftedScale ? 6u : 7u) : m_Random() % 8;
        std::string what;
        if (operation < 3)
        {
            Transform* parent = m_Random() % 10 == 0 ? nullptr : &Pick();
            const uint32_t options = m_Random() % 2 == 0 ? Transform::kWorldPositionStays : Transform::kLocalPositionStays;
            what = options == Transform::kWorldPositionStays ? "SetParent keeping the world pose" : "SetParent keeping the local values";
            const bool refused = parent != nullptr && parent->IsChildOf(t);
            const bool unchanged = parent == t.GetParent();
            Vector3f position, localPosition = t.GetLocalPosition();
            Quaternionf rotation, localRotation = t.GetLocalRotation();
            t.GetPositionAndRotation(position, rotation);
            const double oldMagnitude = ChainMagnitude(t);

            ASSERT_EQ(t.SetParent(parent, options), !refused) << "step " << step;
            ASSERT_EQ(t.GetParent(), refused ? t.GetParent() : parent);
            if (!refused && !unchanged)
            {
                expected = ExpectedFlags(t, 0x4B, 0x5B);
                Vector3f after;
                Quaternionf afterRotation;
                t.GetPositionAndRotation(after, afterRotation);
                if (options == Transform::kWorldPositionStays)
                    ASSERT_TRUE(NearPose(after, afterRotation, position, rotation, std::max(oldMagnitude, ChainMagnitude(t))))
                        << "step " << step << ": world pose not kept: " << position.x << "," << position.y << "," << position.z << " "
                        << rotation.x << "," << rotation.y << "," << rotation.z << "," << rotation.w << " became " << after.x << ","
                        << after.y << "," << after.z << " " << afterRotation.x << "," << afterRotation.y << "," << afterRotation.z << ","
                        << afterRotation.w << " scale " << t.GetLocalScale().x << "," << t.GetLocalScale().y << "," << t.GetLocalScale().z
                        << " parent world kind " << (parent ? parent->GetHierarchy()->GetWorldScaleKind(parent->GetHierarchyIndex()) : 0);
                else
                    ASSERT_TRUE(t.GetLocalPosition() == localPosition && t.GetLocalRotation() == localRotation) << "step " << step;
            }
        }
        else if (operation == 3)
        {
            what = "SetSiblingIndex";
            const int32_t index = static_cast<int32_t>(m_Random() % 6) - 1;
            const Transform* father = t.GetParent();
            const bool inPlace = father != nullptr && index >= 0 && static_cast<size_t>(index) < father->GetChildrenCount() &&
                                 &father->GetChild(static_cast<size_t>(index)) == &t;
            t.SetSiblingIndex(index, true);
            // Only the order changed: what the subtree hears is 0x100 with the
            // descendants' "through an ancestor" bits, and nothing moved.
            if (father != nullptr && !inPlace)
                expected = ExpectedFlags(t, 0x100, 0x111);
        }
        else if (operation == 4)
        {
            what = "SetLocalPosition";
            t.SetLocalPosition(RandomPosition());
            expected = ExpectedFlags(t, 0x1, 0x11);
        }
        else if (operation == 5)
        {
            what = "SetLocalRotation";
            t.SetLocalRotation(RandomRotation());
            expected = ExpectedFlags(t, 0x2, 0x13);
        }
        else if (operation == 6)
        {
            what = "SetLocalScale";
            t.SetLocalScale(RandomScaleUnder(t.GetParent()));
            expected = ExpectedFlags(t, 0xB, 0x1B);
        }
        else
        {
            what = "SetPosition";
            const Vector3f target = RandomPosition();
            t.SetPosition(target);
            expected = ExpectedFlags(t, 0x1, 0x11);
            const Vector3f reached = t.GetPosition();
            const double magnitude = ChainMagnitude(t);
            for (int i = 0; i < 3; ++i)
                ASSERT_NEAR(reached[i], target[i], 1e-4 * magnitude) << "step " << step << Describe(t);
        }

        ASSERT_EQ(ReceivedFlags(), expected) << "step " << step << ": " << what << Describe(t);
        const std::string broken = CheckAll();
        ASSERT_EQ(broken, "") << "step " << step << ": " << what;
    }

    // Every transform written and read back into a fresh one gives the same
    // stored values and links.
    for (Transform* t : m_Transforms)
    {
        MemoryStream stream;
        stream.Write(*t);
        Transform& copy = static_cast<Transform&>(objects.MakeObject(Transform::GetClassRecordStatic()));
        ASSERT_EQ(stream.Read(copy), stream.Bytes().size());
        EXPECT_EQ(copy.GetSerializedLocalPosition(), t->GetLocalPosition());
        EXPECT_EQ(copy.GetSerializedLocalRotation(), t->GetLocalRotation());
        EXPECT_EQ(copy.GetSerializedLocalScale(), t->GetLocalScale());
        EXPECT_EQ(copy.GetGameObjectPtr(), t->GetGameObjectPtr());
        EXPECT_EQ(copy.GetParent(), t->GetParent());
        ASSERT_EQ(copy.GetChildrenCount(), t->GetChildrenCount());
        for (size_t i = 0; i < t->GetChildrenCount(); ++i)
            EXPECT_EQ(&copy.GetChild(i), &t->GetChild(i));
        copy.GetChildrenInternal().clear();
        copy.SetParentInternal(nullptr);
        copy.SetGameObjectInternal(nullptr);
    }

    // The repair case on transforms of the forest: [A, null, A, B] below A's
    // father, B having another father.
    Transform* father = nullptr;
    for (Transform* t : m_Transforms)
    {
        if (t->GetChildrenCount() > 0)
            father = t;
    }
    ASSERT_NE(father, nullptr);
    Transform* other = nullptr;
    for (Transform* t : m_Transforms)
    {
        if (t->GetParent() != nullptr && t->GetParent() != father)
            other = t;
    }
    ASSERT_NE(other, nullptr);
    Transform::TransformList& children = father->GetChildrenInternal();
    const Transform::TransformList kept = children;
    Transform* a = &father->GetChild(0);
    children.clear();
    for (Transform* child : {a, static_cast<Transform*>(nullptr), a, other})
        children.push_back(child);
    LogRecorder log;
    father->CheckConsistency();
    const std::vector<std::string> expectedLog = {
        "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
        "CheckConsistency: Transform child can't be loaded",
        "CheckConsistency: Transform child has another parent",
    };
    EXPECT_EQ(log.Messages(), expectedLog);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], a);
    children = kept;
    EXPECT_EQ(CheckAll(), "");
}
