// The drop scene: a static floor, five crates falling onto it into a stack and
// a kinematic, interpolated lift that a script moves to (3, t) at every fixed
// step, run frame by frame as the player's loop runs it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

namespace
{
struct DropScene
{
    GameObject* lift = nullptr;
    std::vector<GameObject*> crates;
};
} // namespace

class Physics2DDropScene : public Physics2DSceneTest
{
protected:
    DropScene Build()
    {
        DropScene scene;
        GameObject& floor = Make("Floor", Vector3f(0, -0.5f, 0), "Rigidbody2D", "BoxCollider2D");
        Get<Rigidbody2D>(floor).SetBodyType(Rigidbody2D::kStatic);
        Get<BoxCollider2D>(floor).SetSize(Vector2f(10, 1));
        for (int k = 0; k < 5; ++k)
            scene.crates.push_back(&Make("Crate", Vector3f(0, 1.0f + 2.0f * k, 0), "Rigidbody2D", "BoxCollider2D"));
        scene.lift = &Make("Lift", Vector3f(3, 0, 0), "Rigidbody2D", "BoxCollider2D");
        Rigidbody2D& lift = Get<Rigidbody2D>(*scene.lift);
        lift.SetBodyType(Rigidbody2D::kKinematic);
        lift.SetInterpolate(1);
        m_Clock.Set(0.0);
        m_Time->ResetTime();
        return scene;
    }

    // One frame: every fixed step the frame hands out moves the lift first, as
    // its script's FixedUpdate does; then the interpolation.
    void Run(DropScene& scene, double now, std::vector<float>& targets)
    {
        m_Clock.Set(now);
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
            const float t = static_cast<float>(m_Time->GetFixedTime());
            targets.push_back(t);
            Get<Rigidbody2D>(*scene.lift).MovePosition(Vector2f(3.0f, t));
            Manager().Simulate();
        }
        Manager().UpdateInterpolation();
    }
};

TEST_F(Physics2DDropScene, TheCratesComeToRestInAStackAndTheLiftFollowsItsScript)
{
    DropScene scene = Build();
    std::vector<float> targets;
    for (int frame = 1; frame <= 150; ++frame)
    {
        Run(scene, 0.02 * frame, targets);
        ASSERT_FALSE(targets.empty());
        // The body reaches every target exactly; a frame that ends on a step
        // (t = 0) draws the interpolated lift at the step's previous pose.
        const b2Vec2 body = Get<Rigidbody2D>(*scene.lift).GetBody()->GetPosition();
        EXPECT_NEAR(body.x, 3.0f, 1e-5f) << "frame " << frame;
        EXPECT_NEAR(body.y, targets.back(), 1e-5f) << "frame " << frame;
        const Vector3f lift = scene.lift->GetTransform().GetPosition();
        EXPECT_NEAR(lift.x, 3.0f, 1e-5f) << "frame " << frame;
        if (targets.size() >= 2)
        {
            EXPECT_NEAR(lift.y, targets[targets.size() - 2], 1e-5f) << "frame " << frame;
        }
    }
    for (int k = 0; k < 5; ++k)
    {
        const Vector3f crate = scene.crates[k]->GetTransform().GetPosition();
        EXPECT_NEAR(crate.y, 0.5f + k, 0.02f * (k + 1)) << "crate " << k;
        EXPECT_NEAR(crate.x, 0.0f, 0.01f) << "crate " << k;
    }
}

TEST_F(Physics2DDropScene, AtTwoFramesAStepTheLiftIsDrawnHalfwayBetweenItsLastTwoTargets)
{
    DropScene scene = Build();
    std::vector<float> targets;
    int between = 0;
    for (int frame = 1; frame <= 100; ++frame)
    {
        const size_t before = targets.size();
        Run(scene, 0.01 * frame, targets);
        const float y = scene.lift->GetTransform().GetPosition().y;
        if (targets.size() >= 2 && targets.size() == before)
        {
            // A frame without a step, 0.01 s after the last one.
            EXPECT_NEAR(y, 0.5f * (targets[targets.size() - 1] + targets[targets.size() - 2]), 1e-4f) << "frame " << frame;
            ++between;
        }
        else if (targets.size() >= 2)
        {
            EXPECT_NEAR(y, targets[targets.size() - 2], 1e-4f) << "frame " << frame << ": a frame that ends on a step";
        }
    }
    EXPECT_GE(between, 40);
}
