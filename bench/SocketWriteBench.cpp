/*
 * Times handing one prepared NetMessage to the UDP transport again and again, for payloads of 0 to
 * 4984 bytes. The receiver binds first because the transport needs its port, given as an offset
 * from kBasePort. If either step fails the benchmark is skipped with an error.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "objects/NetMessage.h"
#include "objects/SocketWrite.h"
#include "platform/Sockets.h"

// Datagrams sent through the UDP transport to a receiver on 127.0.0.1.

namespace {

void BM_SocketWriteSend(benchmark::State& state)
{
    LoopbackReceiver receiver;
    SocketWrite transport;
    if (!receiver.Bind(0) || !transport.Connect("127.0.0.1", receiver.GetPort() - SocketWrite::kBasePort)) {
        state.SkipWithError("no loopback socket");
        return;
    }
    std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
    NetMessage message;
    message.Set(1, 2, 1, kPeer_Server, kNetMsg_Batch, payload.data(), uint32_t(payload.size()));
    int sent = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(transport.Send(&message, 0));
        // The receiver's buffer is emptied now and then, outside the measured time.
        if (++sent % 512 == 0) {
            state.PauseTiming();
            receiver.Drain();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    // The header is counted with the payload, so the run with an empty payload still reports a
    // byte rate.
    state.SetBytesProcessed(state.iterations() * int64_t(SocketWrite::kDatagramHeaderSize + payload.size()));
}
BENCHMARK(BM_SocketWriteSend)->Arg(0)->Arg(64)->Arg(1024)->Arg(4984);

}  // namespace
