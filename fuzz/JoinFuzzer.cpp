// A join request as the running game's server takes it from a remote client: the player's name
// and address fields, answered over a new transport. Addresses other than this machine's are not
// tried, so that nothing is sent away; the slots a request took are given back after it.

#include <cstring>

#include "engine/TextUtils.h"
#include "fuzz/FuzzGame.h"
#include "game/GameApp.h"
#include "objects/NetMessage.h"
#include "objects/Server.h"

namespace {

// Only a dotted address of 127.0.0.0/8, when the field ends inside the request.
bool StaysOnThisMachine(const uint8_t* data, size_t size)
{
    if (size <= size_t(kJoinRequestAddressOffset))
        return true;
    const char* address = reinterpret_cast<const char*>(data) + kJoinRequestAddressOffset;
    const size_t room = size - size_t(kJoinRequestAddressOffset);
    const size_t length = strnlen(address, room);
    if (length == room)
        return true;
    if (length < 4 || std::strncmp(address, "127.", 4) != 0)
        return false;
    return std::strspn(address, "0123456789.") == length;
}

void GiveBackRemoteSlots(GameApp& app)
{
    for (int i = 1; i < GameApp::kClientSlotCount; ++i) {
        ClientSlot& slot = app.mClientSlots[i];
        if (!slot.mTransport)
            continue;
        app.mTransports.Remove(slot.mTransport);
        delete slot.mTransport;
        const int32_t entityIndex = slot.mEntityIndex;
        slot = ClientSlot();
        slot.mEntityIndex = entityIndex;
    }
}

} // namespace

// The game starts here, before libFuzzer times each input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzGame::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!StaysOnThisMachine(data, size))
        return -1;
    FuzzGame& game = FuzzGame::Get();
    if (!game.mApp->mServer)
        return 0;
    NetMessage message;
    message.Set(NextMessageSequence(), 0, kPeer_Server, kPeer_None, kNetMsg_JoinRequest, data, uint32_t(size));
    game.mApp->mServer->GetInboundTransport()->Send(&message, 1);
    game.Run(&FuzzGame::ServerTick);
    GiveBackRemoteSlots(*game.mApp);
    return 0;
}
