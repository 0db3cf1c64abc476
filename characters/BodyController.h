#pragma once

#include "objects/NotifyProperty.h"

class Char;
class CharBody;

// A part of a character's body run by its CharBody: the two animation channels, the turn, the
// spine, the blood drops and the face. The server runs Spawn once the kind's tables are loaded
// and ServerUpdate every frame; the client runs CreateSceneObjects once and Update every frame.
// Every operation is empty here.
class BodyController {
public:
    // body and owner outlive the controller; either may be null in a bare character.
    BodyController(CharBody* body, Char* owner) : mBody(body), mChar(owner) {}
    virtual ~BodyController() = default;
    BodyController(const BodyController&) = delete;
    BodyController& operator=(const BodyController&) = delete;

    virtual void Spawn() {}
    virtual void ServerUpdate(float dt) { (void)dt; }
    virtual void CreateSceneObjects() {}
    virtual void Update(float dt) { (void)dt; }

    CharBody* GetBody() const { return mBody; }
    Char* GetChar() const { return mChar; }

    // The notice of the command that started what the controller does now; empty when none.
    NotifyProperty mNotify;

protected:
    CharBody* mBody;
    Char* mChar;
};
