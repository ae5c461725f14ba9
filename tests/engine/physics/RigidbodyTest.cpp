// Rigid bodies on the fixed step: a launched body's fall, force modes, kinematic bodies, spin.
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsSystem.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine {
namespace {

constexpr float Dt = 0.02f; // one frame of this length is exactly one fixed step

class RigidbodyTest : public ::testing::Test {
protected:
    Rigidbody* Body(Vec3 pos = {}) {
        GameObject* obj = harness.ActiveScene().CreateObject("body");
        obj->GetTransform().SetPosition(pos);
        return obj->AddComponent<Rigidbody>();
    }
    PhysicsSystem& Physics() { return harness.GetEngine().System<PhysicsSystem>(); }
    void Steps(int n) { harness.Step(n, Dt); }

    testing::EngineHarness harness;
};

TEST_F(RigidbodyTest, LaunchedBodyFallsBelowTheLineAfterTheExpectedStepCount) {
    const float force = 500.0f, mass = 1.25f, g = 9.81f, floorY = -10.0f;
    Rigidbody* rb = Body();
    rb->Mass = mass;
    rb->AddForce({0, force, 0});

    // Semi-implicit Euler: v_k = F dt / m - k g dt, so y_n = dt^2 (n F / m - g n (n + 1) / 2).
    // y_n < floorY first when n passes the positive root of that quadratic.
    const double a = g / 2.0, b = g / 2.0 - force / mass, c = floorY / (double(Dt) * Dt);
    const double root = (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
    const int expected = int(std::floor(root)) + 1;
    ASSERT_GT(root - std::floor(root), 0.05) << "the test needs a root away from an integer";
    ASSERT_LT(root - std::floor(root), 0.95);

    int steps = 0;
    float peak = 0.0f;
    while (rb->Position().y >= floorY && steps < 10000) {
        Steps(1);
        ++steps;
        peak = std::max(peak, rb->Position().y);
    }
    EXPECT_EQ(steps, expected);
    // Highest point of the launch: v0^2 / 2g, v0 = F dt / m, less up to v0 dt from stepping.
    const float v0 = force * Dt / mass;
    EXPECT_NEAR(peak, v0 * v0 / (2 * g), v0 * Dt);
    EXPECT_FLOAT_EQ(rb->Position().x, 0.0f);
}

TEST_F(RigidbodyTest, ForceModesScaleByMassAndStepAsDocumented) {
    Physics().SetGravity({0, 0, 0});
    struct Case {
        ForceMode Mode;
        float ExpectedDeltaV; // for (0, 4, 0) on a 2 kg body over one 0.02 s step
    };
    const std::vector<Case> cases = {
        {ForceMode::Force, 4.0f * Dt / 2.0f},
        {ForceMode::Acceleration, 4.0f * Dt},
        {ForceMode::Impulse, 4.0f / 2.0f},
        {ForceMode::VelocityChange, 4.0f},
    };
    for (const Case& c : cases) {
        Rigidbody* rb = Body();
        rb->Mass = 2.0f;
        rb->AddForce({0, 4, 0}, c.Mode);
        EXPECT_EQ(rb->Velocity, Vec3{}) << "applied on the step, not at once";
        Steps(1);
        EXPECT_FLOAT_EQ(rb->Velocity.y, c.ExpectedDeltaV) << int(c.Mode);
        EXPECT_FLOAT_EQ(rb->Position().y, c.ExpectedDeltaV * Dt) << int(c.Mode);
        Steps(1);
        EXPECT_FLOAT_EQ(rb->Velocity.y, c.ExpectedDeltaV) << "a force lasts one step only";
    }
}

TEST_F(RigidbodyTest, RelativeForceFollowsTheBodyRotation) {
    Physics().SetGravity({0, 0, 0});
    Rigidbody* rb = Body();
    rb->SetRotation(Quat::Euler({0, 0, 90}));
    rb->AddRelativeForce({1, 0, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(rb->Velocity.x, 0.0f, 1e-6f);
    EXPECT_NEAR(rb->Velocity.y, 1.0f, 1e-6f);
}

TEST_F(RigidbodyTest, KinematicBodyStaysPutAndDropsForces) {
    Rigidbody* rb = Body({1, 2, 3});
    rb->IsKinematic = true;
    rb->Velocity = {5, 0, 0};
    rb->AngularVelocity = {0, 0, 3};
    rb->AddForce({0, 1000, 0});
    rb->AddTorque({0, 0, 50});
    EXPECT_FALSE(harness.GetEngine().IsBusy());
    Steps(20);
    EXPECT_EQ(rb->Position(), Vec3(1, 2, 3));
    EXPECT_EQ(rb->Rotation(), Quat{});

    // Released, it falls under gravity alone: what was added while kinematic is gone, even when
    // it is released before the next step.
    rb->AddForce({0, 1000, 0}, ForceMode::VelocityChange);
    rb->IsKinematic = false;
    rb->Velocity = {};
    rb->AngularVelocity = {};
    EXPECT_TRUE(harness.GetEngine().IsBusy());
    Steps(1);
    EXPECT_FLOAT_EQ(rb->Velocity.y, -9.81f * Dt);
    EXPECT_EQ(rb->Rotation(), Quat{});
}

TEST_F(RigidbodyTest, TorqueSpinsThroughTheInertia) {
    Physics().SetGravity({0, 0, 0});
    Rigidbody* rb = Body();
    rb->AngularDrag = 0.0f;
    rb->InertiaTensor = {1, 1, 0.5f};
    rb->AddTorque({0, 0, 10}); // 10 N·m for one step on 0.5 kg·m²: 0.4 rad/s
    Steps(1);
    EXPECT_NEAR(rb->AngularVelocity.z, 10.0f * Dt / 0.5f, 1e-6f);
    Steps(49); // 50 steps = 1 s at 0.4 rad/s
    EXPECT_NEAR(rb->GetTransform().EulerAngles().z, 0.4f * Rad2Deg, 0.01f);
    EXPECT_EQ(rb->Position(), Vec3{}) << "torque does not push";

    // The default inertia is that of a unit cube of the mass, and the spin rate is capped.
    Rigidbody* capped = Body();
    capped->Mass = 3.0f;
    capped->AddTorque({0, 2, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(capped->AngularVelocity.y, 2.0f / (3.0f / 6.0f) * (1 - 0.05f * Dt), 1e-5f);
    capped->AddTorque({100, 0, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(capped->AngularVelocity.Length(), capped->MaxAngularVelocity, 1e-4f);
}

TEST_F(RigidbodyTest, InactiveDestroyedAndClonedBodies) {
    Rigidbody* sleeping = Body({0, 5, 0});
    sleeping->Object().SetActive(false);
    GameObject* dying = &Body()->Object();
    EXPECT_EQ(Physics().BodyCount(), 2u);
    harness.ActiveScene().Destroy(dying);
    Steps(10);
    EXPECT_EQ(sleeping->Position(), Vec3(0, 5, 0));
    EXPECT_EQ(Physics().BodyCount(), 1u) << "the destroyed body left the system";

    // A clone of an inactive template is a body of its own once active.
    GameObject* clone = harness.ActiveScene().Clone(sleeping->Object());
    clone->SetActive(true);
    Steps(1);
    EXPECT_EQ(Physics().BodyCount(), 2u);
    EXPECT_LT(clone->GetTransform().Position().y, 5.0f);
    EXPECT_EQ(sleeping->Position(), Vec3(0, 5, 0));
}

TEST_F(RigidbodyTest, BadNumbersAreRefused) {
    Rigidbody* rb = Body();
    rb->Mass = 0.0f; // counts as a tiny mass, never a division by zero
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rb->AddForce({nan, 0, 0});
    rb->AddTorque({0, std::numeric_limits<float>::infinity(), 0});
    Physics().SetGravity({0, nan, 0});
    EXPECT_EQ(Physics().Gravity(), Vec3(0, -9.81f, 0));
    Steps(3);
    Vec3 p = rb->Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LT(p.y, 0.0f);
    EXPECT_EQ(rb->AngularVelocity, Vec3{});
}

} // namespace
} // namespace engine
