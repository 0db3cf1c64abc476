/*
 * Times message delivery through a registry installed as the global one: events are posted in turn
 * to 64 receivers until a queue's worth is waiting, then one dispatch hands them out, and this
 * repeats until kMessages have been posted.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIEvent.h"
#include "engine/UIObject.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kReceivers = 64;

class Receiver : public UIObject {
public:
    int HandleMessage(int code, void*, int) override
    {
        mSum += code;
        return 1;
    }
    long mSum = 0;
};

// Posting and delivering 100,000 messages in frames of a full queue each.
void PostAndDeliver100000(benchmark::State& state)
{
    ObjectRegistry registry;
    EngineGlobals::mObjectRegistry = &registry;
    {
        // The inner scope destroys the receivers while the registry is still installed.
        std::vector<std::unique_ptr<Receiver>> receivers;
        for (int i = 0; i < kReceivers; ++i)
            receivers.push_back(std::make_unique<Receiver>());
        for (auto _ : state) {
            for (int posted = 0; posted < kMessages;) {
                // This loop does not check kMessages, so the item count is exact only while
                // kMaxPostedMessages divides 100,000. Message 130 goes to receiver 130 % 64 = 2.
                for (int i = 0; i < ObjectRegistry::kMaxPostedMessages; ++i, ++posted)
                    registry.PostMessage(new UIEvent(*receivers[posted % kReceivers], posted));
                registry.DispatchMessages();
            }
        }
        benchmark::DoNotOptimize(receivers[0]->mSum);
    }
    EngineGlobals::mObjectRegistry = nullptr;
    state.SetItemsProcessed(state.iterations() * kMessages);
}

BENCHMARK(PostAndDeliver100000)->Unit(benchmark::kMillisecond);

}  // namespace
