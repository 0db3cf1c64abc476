/*
 * Keeps one office game alive across inputs and steps it one client frame or server tick at a
 * time. At start, five rounds of server and client steps run, and each side's inbound queue is
 * noted before that side steps, which yields the seeds. Afterwards each step empties the opposite
 * side's queue and may restart the game when its memory has grown too far.
 */
#include "fuzz/FuzzGame.h"

#include "bench/OfficeGame.h"
#include "objects/MessageTransport.h"
#include "objects/NetMessage.h"
#include "engine/ByteOrder.h"
#include "engine/Memory.h"
#include "fuzz/FuzzSupport.h"
#include "support/FatalCapture.h"

namespace {

// Each queued message as a batch payload: batches as they are, others as a batch of one record.
void Note(const InboundQueue& queue, std::vector<std::vector<uint8_t>>& out)
{
    for (int i = 0; i < queue.Count(); ++i) {
        const NetMessage& message = *queue.Get(i);
        std::vector<uint8_t> payload;
        // A lone message gets the eight-byte record header, type then size; a batch already holds
        // such records and is copied as it is.
        if (message.mType != kNetMsg_Batch) {
            payload.resize(8);
            PutU32(payload.data(), message.mType);
            PutU32(payload.data() + 4, message.mSize);
        }
        payload.insert(payload.end(), message.mData, message.mData + message.mSize);
        out.push_back(std::move(payload));
    }
}

} // namespace

FuzzGame::FuzzGame() { Start(); }

void FuzzGame::Start()
{
    FatalCapture capture;
    mApp = StartOfficeGame("trov3-fuzz-game");
    // Taken before the rounds below, so what the initial update allocates counts as growth.
    mStartBytes = GetAllocatedBytes();
    for (int i = 0; i < 5 && mApp->mServer && mApp->mClient; ++i) {
        Note(*mApp->mServer->GetInboundQueue(), mSentToServer);
        StepServer(mApp->mServer, 0.1f);
        EngineGlobals::mObjectRegistry->DispatchMessages();
        Note(*mApp->mClient->GetInboundQueue(), mSentToClient);
        mApp->mClient->Update();
    }
}

FuzzGame& FuzzGame::Get()
{
    static FuzzGame* game = new FuzzGame;
    return *game;
}

void FuzzGame::QueueBatch(InboundQueue* queue, const uint8_t* data, size_t size, int32_t sender)
{
    auto* message = new NetMessage;
    // The recipient is the opposite side: slot 0 for a message from the server, the server for one
    // from anybody else.
    message->Set(NextMessageSequence(), mApp->mClientSlots[0].mSession, sender == kPeer_Server ? 0 : kPeer_Server, sender,
                 kNetMsg_Batch, data, uint32_t(size));
    queue->Append(message);
}

void FuzzGame::Run(void (FuzzGame::*step)())
{
    if (RunReader([&] { (this->*step)(); }).empty())
        return;
    if (mApp->mClient)
        mApp->mClient->GetInboundQueue()->DeleteAll();
    if (mApp->mServer)
        mApp->mServer->GetInboundQueue()->DeleteAll();
}

void FuzzGame::KeepWithinMemory()
{
    if (GetAllocatedBytes() - mStartBytes < kMaxGrowth)
        return;
    StopOfficeGame(mApp);
    // Start appends to both lists, so they must be emptied or they would hold two games' batches.
    mSentToClient.clear();
    mSentToServer.clear();
    Start();
}

void FuzzGame::ClientFrame()
{
    // Game time goes on as in the program's frames, so what the messages started ends.
    GameApp::mGameTime += kFrameSeconds;
    GameApp::mFrameStep = kFrameSeconds;
    EngineGlobals::mObjectRegistry->DispatchMessages();
    mApp->mClient->Update();
    if (mApp->mServer)
        mApp->mServer->GetInboundQueue()->DeleteAll();
    KeepWithinMemory();
}

void FuzzGame::ServerTick()
{
    StepServer(mApp->mServer, kFrameSeconds);
    EngineGlobals::mObjectRegistry->DispatchMessages();
    if (mApp->mClient)
        mApp->mClient->GetInboundQueue()->DeleteAll();
    KeepWithinMemory();
}
