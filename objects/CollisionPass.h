#pragma once

#include <cstdint>

#include "engine/Vector3.h"

class actor;
class EntityList;
class GameEntity;

// Most contacts one collision pass records; later ones are neither kept nor notified.
constexpr int kMaxCollisionContacts = 128;
// Deepest recursion of ResolveCollisions, and passes per resolution.
constexpr int kMaxCollisionDepth = 4;
constexpr int kCollisionPasses = 4;
// Pushes of the push-out operations.
constexpr int kMaxWorldPushes = 4;

// Separates the server's actors that moved (or, drawn as solids, turned) this tick from the world
// and from each other, then tells every actor that touched something (OnTouch both ways for an
// actor pair, OnTouchWorld for a world touch). Runs between the entities' updates and BeginFrame.
void CollisionPass();
// One actor's resolution: up to kCollisionPasses passes against the world and the actors of at
// least `minMass` (pushing the other actor too while `minMass` is below the immovable mass),
// recursing for the pushed actors; deeper than kMaxCollisionDepth it traces and stops.
void ResolveCollisions(actor* mover, int depth, float minMass);
// WorldCollideSweep; within a resolution a query asked before in it is answered from memory, the
// world staying as it is while actors are resolved.
int CollisionWorldSweep(const Vector3& centre, float radius, float up, float down, float* sqDist, Vector3* point);
// 1 when this pass's contact list holds the pair in either order (a null `first` is the world).
int CollisionContactKnown(const actor* first, const actor* second);
// The parts of a separating push that `a` and `b` take by their masses: both 0 when both are
// immovable, the whole push for the other one of an immovable actor, else the lighter takes the
// larger share (half of the mass ratio goes to the heavier).
void CollisionMassShares(const actor* a, const actor* b, float* shareA, float* shareB);

// Pushes an upright cylinder (a sphere) at `point` out of the world geometry, at most
// kMaxWorldPushes times; `result` gets the last pushed point. Answers 0 when it did not touch the
// world, 1 when it was pushed free, 2 when it still touches.
int PushCylinderOutOfWorld(const Vector3& point, float radius, float up, float down, Vector3* result);
int PushSphereOutOfWorld(const Vector3& point, float radius, Vector3* result);

// Pushes `p` out of each actor of `actors` that collides with actors, but `self` (and, with
// `immovableOnly`, but those that can move), in list order; 1 when any was touched.
int PushOutOfActors(const EntityList& actors, Vector3& p, const GameEntity* self, float radius, float up, float down,
                    bool immovableOnly);

// The heading (0 to 2 pi) in which a falling character at `start` has room to lie down, searched
// from its "CharHeading" round in 5 degree steps; `pitch` gets the slope toward the chosen place,
// within -pi/4 .. pi/4.
float FindFallDirection(actor* character, const Vector3& start, float radius, float up, float down,
                        float* pitch);
