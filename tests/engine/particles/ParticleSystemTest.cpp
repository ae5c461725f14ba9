// Emitter behaviour: play, stop and clear, the emission clock, capacity, size multiplier,
// simulation spaces, motion, activation, stop actions and seeding.
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/loop/Engine.h"
#include "engine/platform/Random.h"
#include "engine/pool/ObjectPool.h"
#include "tests/engine/particles/ParticleFixture.h"

namespace engine::testing {
namespace {

using ParticleSystemTest = ParticleFixture;

// Drives emitters frame by frame, 60 frames to the second, and reads back their count, state,
// positions and ages. Emission happens while a frame runs, so the tests call Play, then Step, and
// only then count; a prewarmed loop is the exception. Most tests start from the fixture's still
// burst, which has a 0.5 s cycle, and change the one or two settings they are about. Later tests
// run the same emitters twice under different engine modes and compare the records. The seeding
// tests build their own engines, because the seed is given when the harness is constructed.
TEST_F(ParticleSystemTest, BurstPlaysClearEmptiesAndLifetimesEnd) {
    ParticleSystem* ps = AddBurst("fx", 12, 0.5f);
    EXPECT_FALSE(ps->IsAlive());
    H.Step();
    EXPECT_EQ(ps->ParticleCount(), 0) << "nothing emits before Play";

    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    H.Step();
    EXPECT_EQ(ps->ParticleCount(), 12);

    // The burst at time 0 has already fired in this cycle, so the emptied emitter has nothing more
    // to emit until Play starts it over.
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    H.Step();
    EXPECT_EQ(ps->ParticleCount(), 0) << "a cleared burst does not come back on its own";

    // Play after Clear starts over even though the cycle had not ended: the burst fires again.
    ps->Play();
    H.Step();
    EXPECT_EQ(ps->ParticleCount(), 12);

    // 0.6 s outlasts both the 0.5 s cycle and the 0.5 s lifetime, so neither the clock nor a
    // particle keeps the system alive.
    H.StepSeconds(0.6f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying()) << "a one-shot stops at the end of its cycle";
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, PlayWhilePlayingKeepsTheClock) {
    ParticleSystem* ps = AddBurst("fx", 5, 2.0f);
    ps->Play();
    H.Step();
    // Unlike Play after Clear, this must not rewind. With a 2 s lifetime nothing dies in these few
    // frames, so a burst fired again would add five to the count.
    ps->Play();
    H.Step(3);
    EXPECT_EQ(ps->ParticleCount(), 5) << "a second Play must not fire the burst again";
}

TEST_F(ParticleSystemTest, StopLetsLiveParticlesFinish) {
    ParticleSystem* ps = AddBurst("fx", 0, 0.3f);
    ps->Main.Looping = true;
    // One particle per frame on average, so about 12 are out after 0.2 s. The loop has no end of
    // its own, which leaves Stop as the thing that ends emission.
    ps->Emission.RateOverTime = 60.0f;
    ps->Play();
    H.StepSeconds(0.2f);
    ASSERT_GT(ps->ParticleCount(), 5);

    ps->Stop();
    // Playing means that the emission clock runs; alive also covers particles that are left over
    // after it has stopped.
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    int previous = ps->ParticleCount();
    for (int i = 0; i < 12; ++i) {
        H.Step();
        EXPECT_LE(ps->ParticleCount(), previous) << "no new particles after Stop";
        previous = ps->ParticleCount();
    }
    // Together with the 12 frames above this makes 0.35 s since Stop, longer than the 0.3 s the
    // youngest particle can live.
    H.StepSeconds(0.15f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, StartDelayHoldsBackTheFirstEmission) {
    ParticleSystem* ps = AddBurst("fx", 4, 2.0f);
    // The cycle begins when the delay is over, so the burst at time 0 comes 0.25 s after Play: not
    // yet at 0.2 s, but out by 0.3 s.
    ps->Main.StartDelay = 0.25f;
    ps->Play();
    H.StepSeconds(0.2f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying()) << "waiting out the delay counts as playing";
    H.StepSeconds(0.1f);
    EXPECT_EQ(ps->ParticleCount(), 4);
}

TEST_F(ParticleSystemTest, BurstsRepeatEachCycleOfALoopAndNeverFireAfterTheDuration) {
    // The 10 s lifetime outlasts the test, so the final count is the sum of all bursts fired.
    ParticleSystem* loop = AddBurst("loop", 3, 10.0f);
    loop->Main.Looping = true;
    loop->Emission.Bursts = {{0.0f, 3}, {0.25f, 2}};
    ParticleSystem* late = AddBurst("late", 3, 10.0f);
    // The cycle covers 0 up to but not including 0.5 s. The burst at 0.1 fires, the one exactly at
    // 0.5 does not, and without looping no later cycle could pick it up.
    late->Emission.Bursts = {{0.1f, 1}, {0.5f, 7}, {0.7f, 7}};
    loop->Play();
    late->Play();
    H.StepSeconds(1.1f);
    // Cycles start at 0, 0.5 and 1.0: bursts at 0, .25, .5, .75 and 1.0.
    EXPECT_EQ(loop->ParticleCount(), 3 + 2 + 3 + 2 + 3);
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_EQ(late->ParticleCount(), 1) << "bursts at or after the 0.5 s duration must not fire";
}

TEST_F(ParticleSystemTest, RateOverTimeFollowsTheGameClock) {
    struct Case {
        float TimeScale;
        bool Unscaled;
        int Expected;
    };
    // Expected is the rate of 20 times one second times the time scale, so a scale of 0.5 gives
    // 10. Unscaled emitters leave the scale out and stay at 20.
    const Case cases[] = {{1.0f, false, 20}, {0.5f, false, 10}, {0.0f, false, 0}, {0.5f, true, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "time scale " << c.TimeScale << (c.Unscaled ? " unscaled" : ""));
        // The 100 s lifetime and the capacity of 1000 keep deaths and the cap from touching the
        // count, which leaves only the emission rate to measure.
        ParticleSystem* ps = AddBurst("rate", 0, 100.0f);
        ps->Main.Looping = true;
        ps->Main.UnscaledTime = c.Unscaled;
        ps->Main.MaxParticles = 1000;
        ps->Emission.RateOverTime = 20.0f;
        Time::SetTimeScale(c.TimeScale);
        ps->Play();
        H.Step(60);
        // One particle of slack on either side, since adding up fractions of a particle per frame
        // may round across the last one.
        EXPECT_GE(ps->ParticleCount(), c.Expected - 1);
        EXPECT_LE(ps->ParticleCount(), c.Expected + 1);
        // The time scale is global, so it is put back before the next case or another test runs.
        Time::SetTimeScale(1.0f);
        Active().Destroy(&ps->Object());
        H.Step();
    }
}

TEST_F(ParticleSystemTest, CapacityCapsLiveParticlesWithoutReallocating) {
    ParticleSystem* ps = AddBurst("fx", 50, 0.1f);
    ps->Main.MaxParticles = 5;
    ps->Main.Looping = true;
    // About 17 new particles are due per frame, far more than the capacity. With lifetimes of six
    // frames, slots are freed and refilled several times during the loop below.
    ps->Emission.RateOverTime = 1000.0f;
    ps->Play();
    H.Step();
    EXPECT_EQ(ps->ParticleCount(), 5);
    // Taken after the first frame, when the storage is in use. From here on particles may come and
    // go, but the block they live in must stay where it is.
    const Particle* storage = ps->Particles().data();
    for (int i = 0; i < 30; ++i) {
        H.Step();
        ASSERT_LE(ps->ParticleCount(), 5);
        ASSERT_EQ(ps->Particles().data(), storage) << "particles moved: the storage was reallocated";
    }
}

TEST_F(ParticleSystemTest, StartSizeMultiplierScalesParticlesEmittedAfterIt) {
    ParticleSystem* ps = AddBurst("fx", 4, 5.0f);
    ps->Main.StartSizeMultiplier = 2.5f;
    ps->Play();
    H.Step();
    ASSERT_EQ(ps->ParticleCount(), 4);
    for (const Particle& p : ps->Particles()) {
        // Start size 0.2 times the multiplier 2.5 is 0.5.
        EXPECT_FLOAT_EQ(ps->CurrentSize(p), 0.5f);
    }

    // Like the effect scaler of the game: multiply, then the next play uses it.
    ps->Main.StartSizeMultiplier *= 2.0f;
    H.Step();
    EXPECT_FLOAT_EQ(ps->CurrentSize(ps->Particles()[0]), 0.5f) << "live particles keep their size";
    ps->Clear();
    ps->Play();
    H.Step();
    ASSERT_EQ(ps->ParticleCount(), 4);
    // The multiplier is now 2.5 * 2 = 5, and 0.2 * 5 = 1. It is read when a particle is born, so
    // it took a new burst to show.
    EXPECT_FLOAT_EQ(ps->CurrentSize(ps->Particles()[0]), 1.0f);

    // The object's scale counts as well.
    ps->GetTransform().SetLocalScale({2, 2, 2});
    // No frame ran since the scale changed and the particle is the same one. The object's scale is
    // therefore applied when the size is asked for, not stored at birth.
    EXPECT_FLOAT_EQ(ps->CurrentSize(ps->Particles()[0]), 2.0f);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheObjectWorldParticlesStay) {
    struct Case {
        SimulationSpace Space;
        Vec3 Expected;
    };
    // Spawned 0.5 to the right of the object; the object then moves to (1, 0.5) and turns 90°.
    const Case cases[] = {{SimulationSpace::Local, {1.0f, 1.0f, 0.0f}}, {SimulationSpace::World, {0.5f, 0.0f, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Space == SimulationSpace::Local ? "local" : "world");
        ParticleSystem* ps = AddBurst("fx", 3, 5.0f);
        ps->Main.Space = c.Space;
        // The offset is in the object's space. In the local case the quarter turn takes (0.5, 0)
        // to (0, 0.5), and the move to (1, 0.5) then gives (1, 1). In the world case the particle
        // stays at (0.5, 0), where it was born.
        ps->Shape.Offset = {0.5f, 0.0f, 0.0f};
        ps->Play();
        H.Step();
        // Moved only after the frame that emitted, so the particles were born at the old place.
        ps->GetTransform().SetPosition({1.0f, 0.5f, 0.0f});
        ps->GetTransform().SetLocalEulerAngles({0, 0, 90});
        H.Step();
        ASSERT_EQ(ps->ParticleCount(), 3);
        for (const Particle& p : ps->Particles()) {
            const Vec3 w = ps->WorldPosition(p);
            EXPECT_NEAR(w.x, c.Expected.x, 1e-4f);
            EXPECT_NEAR(w.y, c.Expected.y, 1e-4f);
        }
        Active().Destroy(&ps->Object());
    }
}

TEST_F(ParticleSystemTest, LocalParticlesRideAlongWhenTheParentMoves) {
    // An electro brick's effects are children of the brick (or of the hint ghost that carries them).
    GameObject* brick = Active().CreateObject("brick");
    ParticleSystem* ps = AddBurst("fx", 2, 5.0f, {0.25f, 0.0f, 0.0f}, &brick->GetTransform());
    ps->Play();
    H.Step();
    GameObject* ghost = Active().CreateObject("ghost");
    ghost->GetTransform().SetPosition({-1.0f, 0.5f, 0.0f});
    // With false the local position (0.25, 0) is kept rather than the world position, so under the
    // ghost at (-1, 0.5) the effect ends up at (-0.75, 0.5).
    ps->GetTransform().SetParent(&ghost->GetTransform(), false);
    H.Step();
    const Vec3 w = ps->WorldPosition(ps->Particles()[0]);
    EXPECT_NEAR(w.x, -0.75f, 1e-4f);
    EXPECT_NEAR(w.y, 0.5f, 1e-4f);
}

TEST_F(ParticleSystemTest, GravityPullsDownAndDragSlowsDown) {
    struct Case {
        const char* Name;
        float Gravity;
        float Drag;
        float Speed;
        float ExpectedVy; // world units per second after one second
    };
    // The object is scaled by 2: speeds are in its units (twice as fast in the world), gravity is
    // the world's whatever the scale.
    const Case cases[] = {
        {"gravity", 1.0f, 0.0f, 0.0f, -9.81f},
        {"half gravity", 0.5f, 0.0f, 0.0f, -4.905f},
        {"drag", 0.0f, 1.0f, 2.0f, 2.0f * 2.0f * std::exp(-1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ParticleSystem* ps = AddBurst("fx", 1, 5.0f);
        ps->Main.GravityModifier = c.Gravity;
        ps->Main.Drag = c.Drag;
        ps->Main.StartSpeed = c.Speed;
        ps->Shape.Type = ParticleShapeType::Cone;
        // A cone with no angle and no radius shoots straight up from one point, so the speed is
        // all in y and x has to stay 0.
        ps->Shape.ConeAngle = 0.0f;
        ps->Shape.Radius = 0.0f;
        ps->GetTransform().SetLocalScale({2, 2, 2});
        ps->Play();
        H.Step(60);
        ASSERT_EQ(ps->ParticleCount(), 1);
        // Velocity is kept in the object's space. Converting it brings in the scale: with drag 1 a
        // speed of 2 falls to 2 / e, about 0.74, in a second, which is about 1.47 in the world.
        const Vec3 v = ps->GetTransform().LocalToWorld().TransformVector(ps->Particles()[0].Velocity);
        // One percent of slack, because the motion is worked out in 60 steps and need not match
        // the exact formula.
        EXPECT_NEAR(v.y, c.ExpectedVy, std::fabs(c.ExpectedVy) * 0.01f);
        EXPECT_NEAR(v.x, 0.0f, 1e-4f);
        Active().Destroy(&ps->Object());
    }
}

TEST_F(ParticleSystemTest, PrewarmedLoopIsFullAtPlay) {
    for (bool prewarm : {false, true}) {
        ParticleSystem* ps = AddBurst("fx", 0, 1.0f);
        ps->Main.Looping = true;
        ps->Main.Prewarm = prewarm;
        ps->Main.Duration = 1.0f;
        ps->Emission.RateOverTime = 10.0f;
        ps->Play();
        // Counted straight after Play, with no frame in between. Ten particles a second living one
        // second settle at 10, or 9 if one is just due at the edge; without prewarm nothing is out
        // yet.
        if (prewarm) {
            EXPECT_GE(ps->ParticleCount(), 9);
            EXPECT_LE(ps->ParticleCount(), 10);
        } else {
            EXPECT_EQ(ps->ParticleCount(), 0);
        }
    }
}

TEST_F(ParticleSystemTest, PlayOnAwakeFromThePoolAndBackComesBackClean) {
    GameObject* tmpl = Active().CreateObject("expBrick");
    // Switched off before the component is added, so PlayOnAwake cannot start the template itself.
    tmpl->SetActive(false);
    auto* proto = tmpl->AddComponent<ParticleSystem>();
    proto->Main.PlayOnAwake = true;
    proto->Main.StartLifetime = 2.0f;
    proto->Main.Duration = 0.5f;
    proto->Emission.RateOverTime = 0.0f;
    proto->Emission.Bursts = {{0.0f, 6}};

    ObjectPool& pool = ObjectPool::Get();
    pool.Prepare(*tmpl, 1);
    GameObject* clone = pool.Spawn(*tmpl);
    ASSERT_NE(clone, nullptr);
    auto* ps = clone->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->Main.Duration, 0.5f) << "a clone copies the settings";
    clone->GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    // Play is not called here: the clone starts by itself because the pool hands it out active and
    // PlayOnAwake was copied.
    H.Step();
    EXPECT_EQ(ps->ParticleCount(), 6);
    EXPECT_EQ(proto->ParticleCount(), 0) << "the inactive template never plays";

    pool.Recycle(clone);
    // Checked without a step in between: recycling must empty the system at once, or old particles
    // would come back with the next spawn.
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    H.Step();

    GameObject* again = pool.Spawn(*tmpl);
    // The pool has to return the very same object, otherwise ps would still point into the first
    // clone and the last check would say nothing about reuse.
    ASSERT_EQ(again, clone);
    H.Step();
    EXPECT_EQ(ps->ParticleCount(), 6) << "the reused effect plays its burst again";
}

TEST_F(ParticleSystemTest, ClonesCopySettingsButNotParticles) {
    ParticleSystem* ps = AddBurst("fx", 3, 5.0f);
    ps->Main.StartSize = 0.7f;
    ps->Play();
    H.Step();
    GameObject* copy = Active().Clone(ps->Object());
    auto* cps = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(cps, nullptr);
    EXPECT_EQ(cps->ParticleCount(), 0);
    // The source is playing and has three live particles, yet the clone starts out stopped and
    // empty. Only what is in its settings carries over.
    EXPECT_FALSE(cps->IsPlaying());
    cps->Play();
    H.Step();
    ASSERT_EQ(cps->ParticleCount(), 3) << "the clone is simulated on its own";
    EXPECT_FLOAT_EQ(cps->Particles()[0].StartSize, 0.7f);
    EXPECT_EQ(ps->ParticleCount(), 3);
}

TEST_F(ParticleSystemTest, StopActionRunsOnceTheSystemIsDone) {
    for (StopAction action : {StopAction::Disable, StopAction::Recycle}) {
        SCOPED_TRACE(action == StopAction::Disable ? "disable" : "recycle");
        // Each round makes its own template. Idle objects are counted per template, so what one
        // round recycles does not show in the count of the other.
        GameObject* tmpl = Active().CreateObject("tmpl");
        tmpl->SetActive(false);
        auto* proto = tmpl->AddComponent<ParticleSystem>();
        proto->Main.StartLifetime = 0.2f;
        proto->Main.Duration = 0.1f;
        proto->Main.OnStop = action;
        proto->Emission.RateOverTime = 0.0f;
        proto->Emission.Bursts = {{0.0f, 2}};
        GameObject* clone = ObjectPool::Get().Spawn(*tmpl);
        auto* ps = clone->GetComponent<ParticleSystem>();
        ps->Play();
        // 0.1 s in, the 0.1 s cycle is at its end but the particles live for 0.2 s. The stop
        // action has to wait for the last of them and not just for the clock.
        H.Step(6);
        EXPECT_TRUE(clone->ActiveSelf()) << "still alive";
        H.StepSeconds(0.3f);
        EXPECT_FALSE(clone->ActiveSelf());
        // Both actions leave the object inactive; the idle count tells them apart. A recycled
        // clone is back in the pool, while a disabled one still belongs to whoever spawned it.
        EXPECT_EQ(ObjectPool::Get().IdleCount(*tmpl), action == StopAction::Recycle ? 1 : 0);
    }
}

// Stopped and emptied by its owner before it ends, it is done as well: the next frame hands it to
// its stop action, though it has nothing left to advance.
TEST_F(ParticleSystemTest, StopActionRunsForASystemStoppedAndClearedByHand) {
    GameObject* object = Active().CreateObject("fx");
    auto* ps = object->AddComponent<ParticleSystem>();
    // Cycle and lifetime are both far longer than the two frames run here, so only Stop and Clear
    // together can finish the system.
    ps->Main.Duration = 5.0f;
    ps->Main.StartLifetime = 5.0f;
    ps->Main.OnStop = StopAction::Disable;
    ps->Play();
    H.Step(2);
    ps->Stop();
    ps->Clear();
    // Neither call runs the action itself, so the owner's object is still active until the next
    // frame.
    EXPECT_TRUE(object->ActiveSelf());
    H.Step();
    EXPECT_FALSE(object->ActiveSelf());
}

// Where nothing is ever drawn particles only age: they are born, live and die on the very frames
// they do where they move, and the system stops on the same frame.
TEST_F(ParticleSystemTest, UnwatchedParticlesLiveAndDieAsWatchedOnesDo) {
    struct Life {
        std::vector<int> Counts;
        std::vector<float> Ages;
        // Index of the frame on which the stop action switched the object off, or -1 while that
        // has not happened.
        int StoppedAt = -1;
    };
    auto run = [&](bool unwatched) {
        H.GetEngine().SetUnwatched(unwatched);
        GameObject* object = Active().CreateObject(unwatched ? "unwatched" : "watched");
        auto* ps = object->AddComponent<ParticleSystem>();
        // Both runs must draw the same random lifetimes, or their records could not be compared.
        ps->Main.RandomSeed = 7;
        ps->Main.Duration = 0.4f;
        ps->Main.StartLifetime = {0.1f, 0.6f};
        ps->Main.StartSpeed = {1.0f, 3.0f};
        ps->Main.GravityModifier = 1.0f;
        ps->Main.OnStop = StopAction::Disable;
        ps->Emission.RateOverTime = 40.0f;
        ps->Emission.Bursts = {{0.0f, 5}};
        ps->Play();
        Life life;
        // The last particle is born before 0.4 s and lives at most 0.6 s, so about 60 frames are
        // enough. The limit of 90 ends the loop even if the system never stops.
        for (int frame = 0; frame < 90 && life.StoppedAt < 0; ++frame) {
            H.Step();
            life.Counts.push_back(ps->ParticleCount());
            for (const Particle& p : ps->Particles()) {
                life.Ages.push_back(p.Age);
            }
            if (!object->ActiveSelf()) {
                life.StoppedAt = frame;
            }
        }
        // The mode belongs to the engine and not to the emitter, so it is switched back for
        // whatever runs next.
        H.GetEngine().SetUnwatched(false);
        return life;
    };
    const Life watched = run(false);
    const Life unwatched = run(true);
    // Rules out that both runs hit the frame limit, where -1 would equal -1.
    ASSERT_GE(watched.StoppedAt, 0);
    EXPECT_EQ(unwatched.StoppedAt, watched.StoppedAt);
    EXPECT_EQ(unwatched.Counts, watched.Counts);
    // Compared without tolerance and in storage order over all frames: the unwatched path has to
    // add up the same floats and remove dead particles in the same way.
    EXPECT_EQ(unwatched.Ages, watched.Ages);
}

// Frames passed without running (nothing but particles ageing in them) leave every particle with
// the age stepping gives, and the same ones dead: for an emitter that still emits, one that has
// stopped, and one whose cycle runs on with nothing left to emit.
TEST_F(ParticleSystemTest, PassedFramesLeaveUnwatchedParticlesAsSteppedFramesDo) {
    struct Seen {
        std::vector<float> Ages;
        std::vector<int> Counts;
        std::vector<bool> Playing;
    };
    auto run = [&](bool pass, int frames) {
        // Both runs are unwatched and do not render. They differ only in whether frames are
        // stepped or passed.
        H.GetEngine().SetUnwatched(true);
        H.GetEngine().SetRenderingEnabled(false);
        std::vector<ParticleSystem*> systems;
        // The last has a burst still ahead when frames start to pass.
        for (auto [duration, rate, later] :
             {std::tuple{0.1f, 30.0f, -1.0f}, {1.2f, 30.0f, -1.0f}, {0.8f, 0.0f, -1.0f}, {0.8f, 0.0f, 0.5f}}) {
            // In order: one that has stopped by frame 10, one that emits for 1.2 s, one whose
            // cycle runs on after its only burst, and one with a second burst at 0.5 s, around
            // frame 30. Passing frames must not jump over that burst.
            auto* ps = Active().CreateObject("fx")->AddComponent<ParticleSystem>();
            ps->Main.RandomSeed = 11;
            ps->Main.Duration = duration;
            ps->Main.StartLifetime = {0.2f, 1.5f};
            ps->Emission.RateOverTime = rate;
            ps->Emission.Bursts = {{0.0f, 8}};
            // A negative time means that there is no second burst.
            if (later > 0.0f) {
                ps->Emission.Bursts.push_back({later, 5});
            }
            ps->Play();
            systems.push_back(ps);
        }
        Engine& e = H.GetEngine();
        int64_t passed = 0;
        // Stepped and passed frames together are the time gone by, so both runs end at the same
        // frame count.
        for (int ran = 0; ran + passed < frames; ++ran) {
            // The first frames run, so that the short emitter has stopped when frames pass; the
            // last frames may pass too, and are looked at as they are left.
            if (pass && ran >= 10) {
                // Returns how many frames it really passed, which may be fewer than asked for; the
                // Step below then runs the next one. The limit keeps it from going beyond the
                // frames still left.
                passed += e.PassQuietFrames(1.0f / 60.0f, frames - ran - passed);
                // Without this a Step would follow after the last frame was passed, and this run
                // would be one frame ahead of the other.
                if (ran + passed >= frames) {
                    break;
                }
            }
            H.Step();
        }
        Seen seen;
        for (size_t i = 0; i < systems.size(); ++i) {
            seen.Playing.push_back(systems[i]->IsPlaying());
            seen.Counts.push_back(systems[i]->ParticleCount());
            for (const Particle& p : systems[i]->Particles()) {
                seen.Ages.push_back(p.Age);
            }
            Active().Destroy(&systems[i]->Object());
        }
        H.Step();
        H.GetEngine().SetUnwatched(false);
        H.GetEngine().SetRenderingEnabled(true);
        if (pass) {
            // If no frames were passed both runs would be the same stepped run, and the comparison
            // would prove nothing.
            EXPECT_GT(passed, frames / 3) << "frames were passed";
        }
        return seen;
    };
    // 40 frames (0.67 s) end while three of the four cycles still run, 95 frames (1.58 s) after
    // the longest cycle is over.
    for (int frames : {40, 95}) {
        SCOPED_TRACE(frames);
        const Seen stepped = run(false, frames);
        const Seen jumped = run(true, frames);
        // Two empty lists would be equal as well, so there must be particles left to compare.
        EXPECT_FALSE(stepped.Ages.empty());
        EXPECT_EQ(jumped.Ages, stepped.Ages);
        EXPECT_EQ(jumped.Counts, stepped.Counts);
        EXPECT_EQ(jumped.Playing, stepped.Playing);
    }
}

TEST_F(ParticleSystemTest, BusyWhileParticlesLive) {
    ParticleSystem* ps = AddBurst("fx", 3, 0.2f);
    H.Step();
    EXPECT_FALSE(H.GetEngine().IsBusy());
    ps->Play();
    // Busy from the call to Play on, before any frame has run or any particle exists.
    EXPECT_TRUE(H.GetEngine().IsBusy());
    // Longer than the 0.5 s cycle, which here outlasts the 0.2 s particles and so decides when the
    // engine is idle again.
    H.StepSeconds(0.7f);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_FALSE(H.GetEngine().IsBusy());

    // Hiding the object ends its effect.
    ps->Main.Looping = true;
    ps->Play();
    H.Step();
    ps->Object().SetActive(false);
    // A loop would keep the engine busy without end; hiding its object ends that at once, with no
    // frame in between.
    EXPECT_FALSE(H.GetEngine().IsBusy());
}

TEST_F(ParticleSystemTest, BadSettingsStayWithinBounds) {
    // Being constexpr, these can be used in the lambdas below without a capture. A lambda with a
    // capture would not convert to the plain function pointer in Case.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* Name;
        void (*Apply)(ParticleSystem&);
        // An upper bound and not the exact count: 0 means that the bad value must prevent any
        // emission, 10 that the capacity still holds.
        int MaxCount;
    };
    const Case cases[] = {
        {"NaN lifetime", [](ParticleSystem& p) { p.Main.StartLifetime = kNaN; }, 0},
        {"negative lifetime", [](ParticleSystem& p) { p.Main.StartLifetime = -1.0f; }, 0},
        {"negative capacity", [](ParticleSystem& p) { p.Main.MaxParticles = -5; }, 0},
        {"huge burst",
         [](ParticleSystem& p) {
             p.Emission.Bursts = {{0.0f, std::numeric_limits<int>::max()}};
         },
         10},
        {"negative burst",
         [](ParticleSystem& p) {
             p.Emission.Bursts = {{0.0f, -4}};
         },
         0},
        {"infinite rate", [](ParticleSystem& p) { p.Emission.RateOverTime = kInf; }, 10},
        {"huge rate, tiny loop",
         [](ParticleSystem& p) {
             p.Emission.RateOverTime = 1e9f;
             p.Main.Looping = true;
             // A loop of no length has no end of cycle to wait for, so this case also checks that
             // a frame comes to an end at all.
             p.Main.Duration = 0.0f;
         },
         10},
        {"NaN duration", [](ParticleSystem& p) { p.Main.Duration = kNaN; }, 10},
        {"NaN speed and size",
         [](ParticleSystem& p) {
             p.Main.StartSpeed = kNaN;
             p.Main.StartSize = {kNaN, kInf};
             p.Main.GravityModifier = kNaN;
             p.Main.Drag = kInf;
         },
         10},
        {"NaN shape",
         [](ParticleSystem& p) {
             p.Shape.Type = ParticleShapeType::Cone;
             p.Shape.Radius = kNaN;
             p.Shape.ConeAngle = kInf;
             p.Shape.Offset = {kNaN, 0, 0};
         },
         10},
    };
    AddCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Burst and capacity are both 10, so with good settings the emitter would be full. A count
        // of 0 can then only come from the value that Apply changed.
        ParticleSystem* ps = AddBurst("fx", 10, 1.0f);
        ps->Main.MaxParticles = 10;
        c.Apply(*ps);
        ps->Play();
        H.Step(5);
        EXPECT_LE(ps->ParticleCount(), c.MaxCount);
        for (const Particle& p : ps->Particles()) {
            const Vec3 w = ps->WorldPosition(p);
            EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
        }
        for (const DrawItem& item : Frame().Items()) {
            // Sizes do not show in the particle positions checked above, but they do reach the
            // corners drawn, so a NaN size would be seen here.
            for (const DrawVertex& v : Frame().Vertices(item)) {
                EXPECT_TRUE(std::isfinite(v.Position.x) && std::isfinite(v.Position.y));
            }
        }
        Active().Destroy(&ps->Object());
        H.Step();
    }
}

// [SECTION] Seeding (each run needs its own engine, so these are plain tests)

struct RunResult {
    std::vector<Vec3> Positions;
    // The number the game would draw next. It differs between two runs of the same seed if
    // something in one of them drew from the global generator.
    float NextGlobalRandom = 0.0f;
};

RunResult RunSeeded(uint64_t seed, bool withParticles) {
    EngineHarness h(seed);
    RunResult result;
    if (withParticles) {
        auto* ps = h.ActiveScene().CreateObject("fx")->AddComponent<ParticleSystem>();
        ps->Main.StartSpeed = {1.0f, 3.0f};
        ps->Main.StartLifetime = 5.0f;
        ps->Shape.Type = ParticleShapeType::Circle;
        ps->Emission.RateOverTime = 0.0f;
        ps->Emission.Bursts = {{0.0f, 8}};
        ps->Play();
        h.Step(10);
        for (const Particle& p : ps->Particles()) {
            result.Positions.push_back(p.Position);
        }
    } else {
        // The same ten frames without an emitter, so the emitter is the only difference between
        // the runs.
        h.Step(10);
    }
    // Read while the harness of this run still exists.
    result.NextGlobalRandom = Random::Value();
    return result;
}

TEST(ParticleSeedTest, SameSeedSameParticlesAndTheGameSequenceUntouched) {
    const RunResult a = RunSeeded(42, true);
    const RunResult b = RunSeeded(42, true);
    const RunResult other = RunSeeded(43, true);
    const RunResult none = RunSeeded(42, false);
    // Makes sure that the comparisons below are not between empty lists.
    ASSERT_EQ(a.Positions.size(), 8u);
    EXPECT_EQ(a.Positions, b.Positions);
    // No RandomSeed is set on the emitter, so its variation has to come from the engine's seed:
    // the same for 42 and 42, different for 43.
    EXPECT_NE(a.Positions, other.Positions);
    EXPECT_EQ(a.NextGlobalRandom, none.NextGlobalRandom) << "effects must not take numbers from the game's generator";
}

TEST(ParticleSeedTest, FixedSeedRepeatsEveryPlay) {
    EngineHarness h(5);
    auto* ps = h.ActiveScene().CreateObject("fx")->AddComponent<ParticleSystem>();
    ps->Main.StartSpeed = {1.0f, 3.0f};
    ps->Main.RandomSeed = 1234;
    ps->Shape.Type = ParticleShapeType::Circle;
    ps->Emission.Bursts = {{0.0f, 4}};
    std::vector<Vec3> first;
    for (int run = 0; run < 2; ++run) {
        // Needed for the second round: Play on a system that is still playing keeps its clock and
        // would not start the seed over.
        ps->Clear();
        ps->Play();
        h.Step();
        std::vector<Vec3> now;
        for (const Particle& p : ps->Particles()) {
            // Velocity holds both random draws, the speed from 1 to 3 and the direction on the
            // circle.
            now.push_back(p.Velocity);
        }
        if (run == 0) {
            first = now;
        } else {
            EXPECT_EQ(now, first);
        }
    }
}

} // namespace
} // namespace engine::testing
