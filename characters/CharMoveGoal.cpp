#include "characters/CharMoveGoal.h"

CharMoveGoal::CharMoveGoal(Char* owner) : mOwner(owner) {}

CharMoveGoal::~CharMoveGoal() = default;

void CharMoveGoal::Set(const Vector3&, int, int, const Vector3*, int, NotifyProperty*, int) {}

void CharMoveGoal::Clear() { mState = 0; }

void CharMoveGoal::Update(float) {}
