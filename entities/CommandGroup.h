#pragma once

#include "objects/EntityClass.h"
#include "objects/StringPairProperty.h"

// Forwards every command it receives, "trigger" and "set" included, to the entities its target
// list names, so that one command opens several doors or fires several triggers.
class info_commandgroup : public GameEntity {
public:
    // The working copy of the target list holds this many characters; a longer list keeps the
    // names that fit whole.
    static constexpr int kMaxListChars = 127;

    ENTITY_CLASS(info_commandgroup, GameEntity);
    info_commandgroup();

    void Spawn(int a, int b, ParamList& params) override;
    // Every entity of every listed name gets the command with the same words and notice.
    // Answers 1 when one of them took it. A group reached again while it forwards forwards
    // nothing and answers 0.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;

    StringPairProperty mTarget;

private:
    bool mForwarding = false;
};
