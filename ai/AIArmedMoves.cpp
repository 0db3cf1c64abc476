// The armed character's movement actions: engaging from a firing position, advancing, taking
// cover and watching a point.

#include "ai/AIArmedCharacter.h"

bool AIArmedCharacter::IsWalkingPath() const { return mMovement.IsWalkingPath(); }

bool AIArmedCharacter::OrderMove(const AIPoint&, float, const AIPoint&, int, int) { return false; }

void AIArmedCharacter::Engage(AICharacter*, const AIPoint&, float, int, int) { mEngageFlag = 1; }
bool AIArmedCharacter::Advance(const AIPoint&, float, AICharacter*, int, int) { return false; }
bool AIArmedCharacter::TakeCover(const AIPoint&, float, int) { return false; }
bool AIArmedCharacter::WatchPoint(const AIPoint&, float, int) { return false; }
bool AIArmedCharacter::MoveToFirePosition(const AIPoint&, float) { return false; }
bool AIArmedCharacter::HasCoverToward(const AIPoint&) { return false; }
