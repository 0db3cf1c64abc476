#include "characters/CharMoveGoal.h"

CharMoveGoal::CharMoveGoal(Char* owner) : mOwner(owner) {}

CharMoveGoal::~CharMoveGoal() = default;

int CharMoveGoal::Set(const Vector3&, int, int, const Vector3*, int, NotifyProperty*, int, int) { return 0; }

void CharMoveGoal::Clear()
{
    mState = kState_Idle;
    mNotice.Assign(nullptr);
}

void CharMoveGoal::Update(float) {}
