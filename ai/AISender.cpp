/*
 * Holds the last order of red, blue and the whole team as networked properties that go from server
 * to client. Reset empties cells and doors and clears the valid flags. SetElementLast fills one
 * element's cell, door and point but leaves its flag alone, so announcing a new order also takes a
 * SetValid call. Both setters pick the properties by the same index.
 */
#include "ai/AISender.h"

EntityClass AISender::kClass = EntityClass::Of<AISender>("AISender", 10030, {
    ENTITY_MEMBER(mRedLastCell, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBlueLastCell, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mAllLastCell, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mRedLastDoor, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBlueLastDoor, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mAllLastDoor, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mRedLastPoint, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBlueLastPoint, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mAllLastPoint, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mRedValid, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBlueValid, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mAllValid, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mPlayerSuspect, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mPlayerHostage, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mPlayerCivilian, kPropertyMode_ServerToClient, 1),
});

AISender::AISender() = default;

void AISender::Spawn(int, int, ParamList&) { Reset(); }

void AISender::CreateSceneObjects() { Reset(); }

void AISender::Reset()
{
    // The struct holds references, so the assignments below reach the member properties themselves
    // and go through their own assignment, not a copy's.
    struct Flags {
        EntityHandleProperty& cell;
        EntityHandleProperty& door;
        ByteProperty& valid;
    };
    const Flags elements[3] = {{mRedLastCell, mRedLastDoor, mRedValid},
                               {mBlueLastCell, mBlueLastDoor, mBlueValid},
                               {mAllLastCell, mAllLastDoor, mAllValid}};
    for (const Flags& e : elements) {
        e.cell = EntityHandle{};
        e.door = EntityHandle{};
        e.valid = 0;
    }
}

void AISender::SetElementLast(const EntityHandle& cell, const EntityHandle& door, const Vector3& point, int element)
{
    struct Last {
        EntityHandleProperty& cell;
        EntityHandleProperty& door;
        VectorProperty& point;
    };
    const Last lasts[3] = {{mRedLastCell, mRedLastDoor, mRedLastPoint},
                           {mBlueLastCell, mBlueLastDoor, mBlueLastPoint},
                           {mAllLastCell, mAllLastDoor, mAllLastPoint}};
    if (element < 0 || element > 2)
        return;
    lasts[element].cell = cell;
    lasts[element].door = door;
    lasts[element].point = point;
}

void AISender::SetValid(uint8_t valid, int element)
{
    ByteProperty* const flags[3] = {&mRedValid, &mBlueValid, &mAllValid};
    if (element < 0 || element > 2)
        return;
    *flags[element] = valid;
    // Red and blue fall with whichever element is cleared, but the whole-team flag falls only with
    // element 2: SetValid(0, 0) leaves mAllValid as it was, SetValid(0, 2) leaves all three at 0.
    if (valid == 0) {
        mRedValid = 0;
        mBlueValid = 0;
    }
}
