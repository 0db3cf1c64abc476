#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "objects/EntityClass.h"
#include "objects/EntityHandleProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/VectorProperty.h"

// The replicated copy of each team element's last order (room, door, point and a valid flag) and
// of the characters the player's officer sees. The director creates one at AI start and is its
// only writer; the clients receive every change.
class AISender : public GameEntity {
public:
    ENTITY_CLASS(AISender, GameEntity);
    AISender();

    // The server's spawn and the client's first update both reset: the last cells and doors
    // empty, the valid flags 0; points and player handles stay.
    void Spawn(int a, int b, ParamList& params) override;
    void CreateSceneObjects() override;
    void Reset();

    // Element 0 red, 1 blue, 2 the whole team: its last cell, door and point become these, each
    // marked changed. Any other element changes nothing.
    void SetElementLast(const EntityHandle& cell, const EntityHandle& door, const Vector3& point, int element);
    // The element's valid flag := valid; a 0 also clears red's and blue's. Any other element
    // changes nothing.
    void SetValid(uint8_t valid, int element);

    EntityHandleProperty mRedLastCell;
    EntityHandleProperty mBlueLastCell;
    EntityHandleProperty mAllLastCell;
    EntityHandleProperty mRedLastDoor;
    EntityHandleProperty mBlueLastDoor;
    EntityHandleProperty mAllLastDoor;
    ByteProperty mRedValid;
    ByteProperty mBlueValid;
    ByteProperty mAllValid;
    VectorProperty mRedLastPoint;
    VectorProperty mBlueLastPoint;
    VectorProperty mAllLastPoint;
    EntityHandleProperty mPlayerSuspect;
    EntityHandleProperty mPlayerHostage;
    EntityHandleProperty mPlayerCivilian;
};
