// A console script as "run" reads it, in a console whose table keeps the console's own store and
// script commands and has every other command only write down its arguments (no game runs, and
// no file is written).

#include <string>
#include <vector>

#include "engine/TextUtils.h"
#include "fuzz/FuzzSupport.h"
#include "game/Console.h"
#include "game/NameTable.h"

namespace {

std::vector<std::string> gRecorded;

int Record(Console*, const char* args)
{
    if (gRecorded.size() > 1000)
        gRecorded.clear();
    gRecorded.emplace_back(args);
    return 1;
}

std::vector<ConsoleCommand> RecordingTable()
{
    const char* kept[] = {"mapkey", "defmacro", "set", "run", "clearcon"};
    std::vector<ConsoleCommand> table;
    for (const ConsoleCommand* row = GetConsoleCommands();; ++row) {
        ConsoleCommand copy = *row;
        bool keep = !row->handler;
        for (const char* name : kept)
            keep = keep || StrEqualNoCase(row->name, name);
        if (!keep)
            copy.handler = &Record;
        table.push_back(copy);
        if (!row->handler)
            return table;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine::Get();
    static const KeyNameTable keys;
    static const std::vector<ConsoleCommand> table = RecordingTable();
    const std::string path = WriteInputFile("fuzz.con", data, size);
    Console console(WindowRect{0, 400, 800, 600}, &keys);
    console.SetCommands(table.data());
    RunReader([&] { console.Execute(("run " + path).c_str()); });
    return 0;
}
