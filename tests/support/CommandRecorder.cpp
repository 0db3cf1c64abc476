/*
 * Stands in for a character as the target of commands and notices: four known words are written
 * down and answered with 1, and the rest goes on to GameEntity.
 */
#include "support/CommandRecorder.h"

#include <algorithm>
#include <iterator>

#include "engine/TextUtils.h"
#include "objects/NotifyProperty.h"
#include "objects/PluginRegistry.h"
#include "support/TestClasses.h"

EntityClass CommandRecorder::kClass = EntityClass::WithoutRow<CommandRecorder>("recorder", kClassId, {}, gTestClasses);

void CommandRecorder::Register() { kClass.Register(PluginRegistry::Global()); }

int CommandRecorder::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    static const char* const kTaken[] = {"killed", "downed", "moveto", "dialog"};
    // argc is tested first, so argv[0] is read only when there is a word. Case is ignored in
    // matching, but the stored line keeps the spelling that was sent.
    if (argc < 1 || std::none_of(std::begin(kTaken), std::end(kTaken),
                                 [&](const char* word) { return StrEqualNoCase(argv[0], word); }))
        return GameEntity::HandleCommand(argv, argc, notice);
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i)
            line += ' ';
        line += argv[i];
    }
    mCommands.push_back(line);
    return 1;
}

void CommandRecorder::Notify(NotifyProperty* notice) { mNotices.push_back(static_cast<int>(notice->mCode)); }
