#pragma once

// The demo's "office" running in a game application, for the harnesses of the wire: the server,
// the local client on slot 0, and the queues between them.

#include <cstddef>
#include <cstdint>
#include <vector>

class GameApp;
class InboundQueue;

class FuzzGame {
public:
    static constexpr float kFrameSeconds = 0.1f;
    // What the inputs made may hold this much before the game starts again: a server may have a
    // client keep what it sends (locked posters, say) for the whole mission.
    static constexpr uint32_t kMaxGrowth = 256u << 20;

    // The process's one game, started on first use; the local client has taken its initial update.
    static FuzzGame& Get();

    // Queues a batch of records under the session of slot 0, as its peer would send it.
    void QueueBatch(InboundQueue* queue, const uint8_t* data, size_t size, int32_t sender);
    // One client frame of kFrameSeconds, then what it sent the server is dropped.
    void ClientFrame();
    // One server tick of kFrameSeconds, then what it sent the client is dropped.
    void ServerTick();
    // Runs the frame or tick with the fatal-error hook installed. The program would end at a fatal
    // text; here the messages still queued are dropped, so that the next input is not taken
    // with them.
    void Run(void (FuzzGame::*step)());

    GameApp* mApp = nullptr;
    // What each side sent the other while the game started, as batch payloads (the seeds).
    std::vector<std::vector<uint8_t>> mSentToClient;
    std::vector<std::vector<uint8_t>> mSentToServer;

private:
    FuzzGame();
    void Start();
    void KeepWithinMemory();

    uint32_t mStartBytes = 0;
};
