// A batch from the server as the local client takes it in its frame: entity records of every
// class and member kind the demo map has, new entities, removals, notices and the control
// messages.

#include "fuzz/FuzzGame.h"
#include "game/GameApp.h"
#include "objects/Client.h"

// The game starts here, before libFuzzer times each input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzGame& game = FuzzGame::Get();
    if (!game.mApp->mClient)
        return 0;
    game.QueueBatch(game.mApp->mClient->GetInboundQueue(), data, size, kPeer_Server);
    game.Run(&FuzzGame::ClientFrame);
    return 0;
}
