// A batch from the client of slot 0 as the server takes it in its tick: entity records (member
// lists, commands, notices) addressed to the demo map's entities, forwarded commands, pings and
// frame ends.

#include "fuzz/FuzzGame.h"
#include "game/GameApp.h"
#include "objects/Server.h"

// The game starts here, before libFuzzer times each input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGame& game = FuzzGame::Get();
    if (!game.mApp->mServer)
        return 0;
    game.QueueBatch(game.mApp->mServer->GetInboundQueue(), data, size, 0);
    game.Run(&FuzzGame::ServerTick);
    return 0;
}
