// The preset effects' numbers. Sizes and speeds assume a board cell about one world unit wide;
// ParticleSystem::Main.StartSizeMultiplier rescales the particles afterwards.
#include "engine/particles/ParticlePresets.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleTextures.h"

namespace engine::ParticlePresets {
namespace {

void Reset(ParticleSystem& ps) {
    ps.Main = {};
    ps.Emission = {};
    ps.Shape = {};
    ps.ColorOverLifetime = {};
    ps.SizeOverLifetime = {};
    ps.Renderer.Enabled = true;
    ps.Renderer.Sprite = ParticleTextures::SoftCircleSprite();
}

/// Halfway to white: the hot core of a coloured effect.
Color Lighter(Color c) {
    return {Lerp(c.r, 1.0f, 0.5f), Lerp(c.g, 1.0f, 0.5f), Lerp(c.b, 1.0f, 0.5f), c.a};
}

} // namespace

void Explosion(ParticleSystem& ps, Color colour) {
    Reset(ps);
    auto& m = ps.Main;
    m.Duration = 0.5f;
    m.StartLifetime = {0.35f, 0.7f};
    m.StartSpeed = {1.5f, 4.0f};
    m.StartSize = {0.15f, 0.35f};
    m.StartColor = {colour, Lighter(colour)};
    m.GravityModifier = 0.3f;
    m.Drag = 3.0f;
    m.Space = SimulationSpace::World;
    m.MaxParticles = 40;
    m.PlayOnAwake = true;
    ps.Emission.RateOverTime = 0.0f;
    ps.Emission.Bursts = {{0.0f, 28}};
    ps.Shape.Type = ParticleShapeType::Circle;
    ps.Shape.Radius = 0.2f;
    ps.ColorOverLifetime.Keys = {{0.0f, Color::White()}, {0.5f, Color(1, 1, 1, 0.8f)}, {1.0f, Color(1, 1, 1, 0)}};
    ps.SizeOverLifetime = Curve::Linear(1.0f, 0.25f);
}

void Sparks(ParticleSystem& ps, Color colour) {
    Reset(ps);
    auto& m = ps.Main;
    m.Duration = 0.3f;
    m.StartLifetime = {0.2f, 0.45f};
    m.StartSpeed = {3.0f, 7.0f};
    m.StartSize = {0.07f, 0.14f};
    m.StartColor = {Lighter(colour), Color::White()};
    m.GravityModifier = 0.8f;
    m.Drag = 4.0f;
    m.Space = SimulationSpace::World;
    m.MaxParticles = 24;
    m.PlayOnAwake = true;
    ps.Emission.RateOverTime = 0.0f;
    ps.Emission.Bursts = {{0.0f, 18}};
    ps.Shape.Type = ParticleShapeType::Circle;
    ps.Shape.Radius = 0.05f;
    ps.Shape.EmitFromEdge = true;
    // Bright until late, then gone: small particles need full strength to read as sparks.
    ps.ColorOverLifetime.Keys = {{0.0f, Color::White()}, {0.6f, Color::White()}, {1.0f, Color(1, 1, 1, 0)}};
    ps.SizeOverLifetime = Curve::Linear(1.0f, 0.3f);
}

void Glow(ParticleSystem& ps, Color colour) {
    Reset(ps);
    auto& m = ps.Main;
    m.Duration = 1.2f;
    m.Looping = true;
    m.Prewarm = true;
    m.StartLifetime = 1.2f;
    m.StartSpeed = 0.0f;
    m.StartSize = {0.9f, 1.1f};
    m.StartRotation = {0.0f, 360.0f};
    m.AngularVelocity = {-30.0f, 30.0f};
    m.StartColor = colour;
    m.Space = SimulationSpace::Local;
    m.MaxParticles = 8;
    m.PlayOnAwake = true;
    // A slow pulse: 15 steps a second look as smooth as 60 and cost a quarter.
    m.AmbientRate = 15.0f;
    // Three overlapping blobs at a time: each fades in and out, so the sum pulses softly.
    ps.Emission.RateOverTime = 2.5f;
    ps.Shape.Type = ParticleShapeType::Point;
    ps.ColorOverLifetime.Keys = {{0.0f, Color(1, 1, 1, 0)}, {0.5f, Color(1, 1, 1, 0.55f)}, {1.0f, Color(1, 1, 1, 0)}};
    ps.SizeOverLifetime = Curve::Linear(0.85f, 1.15f);
}

void StarBurst(ParticleSystem& ps, Color colour) {
    Reset(ps);
    auto& m = ps.Main;
    m.Duration = 1.0f;
    m.StartLifetime = {0.7f, 1.0f};
    m.StartSpeed = {2.0f, 4.5f};
    m.StartSize = {0.18f, 0.35f};
    m.StartRotation = {0.0f, 360.0f};
    m.AngularVelocity = {-270.0f, 270.0f};
    m.StartColor = {colour, Lighter(colour)};
    m.GravityModifier = 0.4f;
    m.Drag = 1.5f;
    m.Space = SimulationSpace::World;
    m.MaxParticles = 24;
    m.PlayOnAwake = true;
    ps.Emission.RateOverTime = 0.0f;
    ps.Emission.Bursts = {{0.0f, 16}};
    ps.Shape.Type = ParticleShapeType::Circle;
    ps.Shape.Radius = 0.1f;
    ps.ColorOverLifetime.Keys = {{0.0f, Color::White()}, {0.7f, Color::White()}, {1.0f, Color(1, 1, 1, 0)}};
    // Pops in, then shrinks a little as it fades.
    ps.SizeOverLifetime.Keys = {{0.0f, 0.5f}, {0.15f, 1.0f}, {1.0f, 0.7f}};
    ps.Renderer.Sprite = ParticleTextures::StarSprite();
}

} // namespace engine::ParticlePresets
