#include "ai/AISightTests.h"

#include "ai/AI_Entity.h"

namespace {

constexpr int kGeometryOnly = 1;

AISightTests gDefaultTests;
AISightTests* gInstalled = nullptr;

}  // namespace

bool AISightTests::CanSeePoint(const AIPoint& from, int16_t, GameEntity*, int, const AIPoint& to, int,
                               int, int, int, uint8_t*)
{
    return AI_Entity::LineOfSight(from, to, kGeometryOnly);
}

bool AISightTests::TestShot(const AIPoint& from, int16_t, GameEntity*, int, const AIPoint& to,
                            int8_t* lean, int, int, int, int, uint8_t*)
{
    *lean = 0;
    return AI_Entity::LineOfSight(from, to, kGeometryOnly);
}

bool AISightTests::CharacterCanSeePoint(const AIPoint& from, int16_t, GameEntity*, int, const AIPoint& to,
                                        int16_t, int, GameEntity*, int, int, int8_t* lean, uint8_t*)
{
    *lean = 0;
    return AI_Entity::LineOfSight(from, to, kGeometryOnly);
}

bool AISightTests::GetOfficer(int, Officer*) const { return false; }

AISightTests& AISightTests::Current() { return gInstalled ? *gInstalled : gDefaultTests; }

AISightTests* AISightTests::Install(AISightTests* tests)
{
    AISightTests* previous = gInstalled;
    gInstalled = tests;
    return previous;
}
