#pragma once

#include <string>
#include <vector>

#include "objects/EntityClass.h"

// A test entity ("recorder", a test class) that takes the character commands "killed", "downed",
// "moveto" and "dialog" it is sent and writes each down with its words, blank-separated; any
// other line goes to the entity's base commands. The map logic's targets reach it by name; the
// codes of the notices it is sent are kept too.
class CommandRecorder : public GameEntity {
public:
    static constexpr uint32_t kClassId = 9960;
    ENTITY_CLASS(CommandRecorder, GameEntity);

    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Writes down the code of each notice delivered to it.
    void Notify(NotifyProperty* notice) override;
    // Registers the class with the program's registry (again: nothing).
    static void Register();

    std::vector<std::string> mCommands;
    std::vector<int> mNotices;
};
