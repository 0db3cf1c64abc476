// The server tick's results in the demo map "office", compared bit for bit with a recording kept in
// tests/data/golden: seeded crowds of actors (mixed masses, some on the conveyor, some against
// walls and doors) over 300 ticks, seeded traces of each mask against the crowd, and throwables
// bouncing in the lobby. Each tick is kept as a 64-bit hash of its exact bytes, with a few values
// in full precision to show where a difference starts.
//
// To record again (only when a change of results is meant), run this test with
// TROV_RECORD_GOLDEN=1 in the environment: it rewrites the files under tests/data/golden.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/MathUtils.h"
#include "engine/ObjectRegistry.h"
#include "entities/Actor.h"
#include "entities/Throwable.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"
#include "game/WorldTrace.h"
#include "objects/ClassRegistrations.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/PluginRegistry.h"
#include "objects/Server.h"
#include "support/DemoMapPeople.h"
#include "support/TestClasses.h"

namespace {

// At kTick this is 30 seconds of game time. RunCrowd turns its crowd round on ticks 39, 79 and so
// on and writes full values on ticks 99, 199 and 299, so a change here also changes which keys are
// recorded.
constexpr int kTicks = 300;
constexpr float kTick = 0.1f;
constexpr int kTracesPerMask = 1000;
// Must divide kTracesPerMask evenly, since RecordTraces writes a hash when a group is full and
// traces left over would never be recorded. 1000 by 100 gives ten hashes a mask.
constexpr int kTracesPerHash = 100;
constexpr int kThrowables = 200;
// Each mask also seeds its own segments and appears in hex in its keys, so editing one replaces
// its whole part of the recording.
const uint32_t kTraceMasks[] = {0x1008C, 0x31008C, 0x100000, 0x300000, 0xFFFFFFFF};

// The shipped actor, noting the touches the collision pass tells it.
class TouchLogActor : public actor {
public:
    static constexpr uint32_t kClassId = 9963;
    ENTITY_CLASS(TouchLogActor, actor);
    // Points at the running fixture's mTouches between SetUp and TearDown. While it is null, Note
    // drops the touch.
    static inline std::vector<int32_t>* sLog = nullptr;

    void OnTouch(actor* other) override
    {
        // Noted before the base handler runs, so the log keeps the order of the calls even if that
        // handler sets off more touches. A null actor is logged as -2 to keep it apart from the
        // world's -1.
        Note(other ? int32_t(other->GetRecord()->mIndex) : -2);
        actor::OnTouch(other);
    }
    void OnTouchWorld() override
    {
        Note(-1);
        actor::OnTouchWorld();
    }

private:
    // Appends two numbers a touch, the touched actor's index and then what it met, so the log's
    // length is twice the number of touches.
    void Note(int32_t what)
    {
        if (!sLog)
            return;
        sLog->push_back(int32_t(GetRecord()->mIndex));
        sLog->push_back(what);
    }
};
EntityClass TouchLogActor::kClass =
    EntityClass::WithoutMembers<TouchLogActor>("touchlogactor", TouchLogActor::kClassId, {}, gTestClasses);

// FNV-1a over exact bytes.
class Hash {
public:
    // Each byte changes the value that the next one starts from, so order counts. Because it sees
    // bytes and not numbers, 0.0f and -0.0f give different hashes although they compare equal.
    void Add(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            mValue ^= p[i];
            mValue *= 0x100000001b3ull;
        }
    }
    // Takes the three components one at a time, so that nothing else in the object's memory, such
    // as padding, can reach the hash.
    void Add(const Vector3& v)
    {
        Add(&v.x, sizeof v.x);
        Add(&v.y, sizeof v.y);
        Add(&v.z, sizeof v.z);
    }
    // The size of T is part of the result: widening a hashed field changes the hash even when its
    // value stays the same. T must hold no padding and no pointers, whose bytes may differ between
    // runs.
    template <class T>
    void AddValue(T v)
    {
        Add(&v, sizeof v);
    }
    std::string Text() const
    {
        char text[24];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mValue));
        return text;
    }

private:
    // The 64-bit starting value of FNV-1a. Assigning Hash{} returns to it, which is how
    // RecordTraces begins a new group.
    uint64_t mValue = 0xcbf29ce484222325ull;
};

// Hexadecimal floats lose nothing, where rounded decimals could hide a difference in the last bit:
// 1.5f is written as 0x1.8p+0 or an equal spelling. Widening to double is exact too.
std::string Exact(const Vector3& v)
{
    char text[128];
    std::snprintf(text, sizeof text, "%a %a %a", double(v.x), double(v.y), double(v.z));
    return text;
}

// Key to value, in the order recorded.
using Recording = std::vector<std::pair<std::string, std::string>>;

std::string GoldenPath(const std::string& name)
{
    return std::string(TROV_SOURCE_DIR) + "/tests/data/golden/" + name + ".txt";
}

// Unset, empty and "0" all mean compare. Any other text records, even "false".
bool RecordRequested()
{
    const char* record = std::getenv("TROV_RECORD_GOLDEN");
    return record && *record && std::strcmp(record, "0") != 0;
}

// Writes the recording when asked to, else compares it with the stored one and names the first
// key that differs.
void CompareWithGolden(const std::string& name, const Recording& now)
{
    const std::string path = GoldenPath(name);
    // A recording run compares nothing, so it passes whenever the file can be opened.
    if (RecordRequested()) {
        std::ofstream out(path, std::ios::trunc);
        ASSERT_TRUE(out) << path;
        for (const auto& [key, value] : now)
            out << key << ' ' << value << '\n';
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path << " is missing; record it with TROV_RECORD_GOLDEN=1";
    std::map<std::string, std::string> stored;
    std::string line;
    while (std::getline(in, line)) {
        // A key holds exactly one space, so it ends at the second one; the value after it may hold
        // more, as the lines made by Exact do. "crowd10 t99a0 0x1p+3 ..." splits after "t99a0". A
        // line with fewer than two spaces is skipped.
        const size_t split = line.find(' ', line.find(' ') + 1);
        if (split != std::string::npos)
            stored[line.substr(0, split)] = line.substr(split + 1);
    }
    // The loop below looks up only the new keys, so this is what catches a stored key that is no
    // longer produced. Keys must be unique, because the map would fold duplicates into one and the
    // sizes would differ.
    ASSERT_EQ(stored.size(), now.size()) << path;
    // Walks the new recording in its own order, not the map's sorted one, so the key named in a
    // failure is the earliest that differs.
    for (const auto& [key, value] : now) {
        const auto found = stored.find(key);
        ASSERT_NE(found, stored.end()) << key;
        ASSERT_EQ(found->second, value) << name << ": first difference at " << key;
    }
}

// Launches the map, builds a seeded crowd or a grid of throwables, and advances it with Step. The
// results of every tick go into a Recording, which is compared once at the end of the test.
class ServerTickGolden : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        // The class registry is global and outlasts the fixture, so the static flag keeps later
        // tests in the same process from registering the classes again.
        static bool registered = false;
        if (!registered) {
            RegisterAllClasses();
            TouchLogActor::kClass.Register(PluginRegistry::Global());
            registered = true;
        }
        UseDemoSources();
        // Has to come before LaunchMap, so that whatever the map's start draws from the engine's
        // generator repeats from run to run. The crowd draws from mRandom instead.
        SeedRandom(7);
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        // The recording is of the crowds alone.
        RemoveDemoMapPeople();
        TouchLogActor::sLog = &mTouches;
    }
    void TearDown() override
    {
        // Cleared before the base class tears the app down, so a touch told during that time
        // cannot write to the log.
        TouchLogActor::sLog = nullptr;
        GameAppFixture::TearDown();
    }

    // Messages and the client run at the old time, then the clock moves, then the server ticks at
    // the new time. Another order would change the recorded results. The step is fixed, so the
    // machine's speed has no part in them.
    void Step()
    {
        EngineGlobals::mObjectRegistry->DispatchMessages();
        if (app->mClient)
            app->mClient->Update();
        GameApp::mGameTime += kTick;
        GameApp::mFrameStep = kTick;
        app->mServer->Tick();
    }

    // Both ends are included: Uniform(8, 16) takes a remainder by 9. The C++ standard fixes the
    // output of mt19937 but not that of its distributions, so the plain remainder gives the same
    // numbers with every library. high must not be below low.
    int Uniform(int low, int high) { return low + int(mRandom() % uint32_t(high - low + 1)); }

    // A crowd in four kinds: free in the rooms, on the conveyor belt, against the lobby's wall and
    // front door, and against the hall's doors.
    void MakeCrowd(int count)
    {
        const float masses[] = {0.0f, 1.0f, 10.0f, 50.0f, 100.0f, 500.0f};
        for (int i = 0; i < count; ++i) {
            Vector3 at;
            Vector3 v;
            // The belt, the wall and the doors take the first few; the rest spread over the rooms.
            switch (i < 40 ? i % 4 : 0) {
            // i % 3 picks one of three room areas. Among the first forty, i = 0, 4 and 8 already
            // cover all three.
            case 0:
                if (i % 3 == 0)
                    at.Set(float(Uniform(420, 1140)), 40.0f, float(Uniform(110, 210)));
                else if (i % 3 == 1)
                    at.Set(float(Uniform(30, 350)), 40.0f, float(Uniform(30, 290)));
                else
                    at.Set(float(Uniform(420, 750)), 40.0f, float(Uniform(260, 450)));
                v.Set(float(Uniform(-40, 40)), 0.0f, float(Uniform(-40, 40)));
                break;
            case 1:
                at.Set(float(Uniform(440, 584)), 30.0f, float(Uniform(464, 496)));
                v.Set(float(Uniform(-5, 5)), 0.0f, float(Uniform(-5, 5)));
                break;
            case 2:
                at.Set(float(Uniform(360, 380)), 40.0f, float(Uniform(40, 280)));
                v.Set(float(Uniform(20, 60)), 0.0f, float(Uniform(-10, 10)));
                break;
            default:
                // Only i % 4 == 3 below 40 comes here, so i % 8 is 3 or 7 and the actors alternate
                // between the two ranges of x.
                at.Set(float(i % 8 < 4 ? Uniform(560, 608) : Uniform(968, 1032)), 40.0f,
                       float(Uniform(200, 256)));
                // Sends the actor towards z = 228 from either side: one at z = 210 gets 40, one at
                // z = 240 gets -40.
                v.Set(float(Uniform(-10, 10)), 0.0f, at.z < 228.0f ? 40.0f : -40.0f);
                break;
            }
            char origin[96];
            char velocity[96];
            char radius[32];
            char height[32];
            char mass[32];
            std::snprintf(origin, sizeof origin, "Origin=%g %g %g", at.x, at.y, at.z);
            std::snprintf(velocity, sizeof velocity, "PosVel=%g %g %g", v.x, v.y, v.z);
            std::snprintf(radius, sizeof radius, "BoundRadius=%d", Uniform(8, 16));
            std::snprintf(height, sizeof height, "BoundHeight=%d", Uniform(16, 24));
            std::snprintf(mass, sizeof mass, "Mass=%g", masses[Uniform(0, 5)]);
            actor* a = AsActor(CreateEntityArgs("touchlogactor", "TargetName=crowd", origin, velocity, radius,
                                                height, mass, "HeightOffGround=20", nullptr));
            ASSERT_NE(a, nullptr);
            // Two actors in three have their friction multiplier set to 0, so that the recording
            // covers both kinds of movement.
            if (i % 3)
                a->mFricMult = 0.0f;
            mCrowd.push_back(a);
        }
    }

    // Covers the actors in spawn order, then this tick's touches in the order they were told. The
    // same touches in another order give another hash.
    std::string CrowdTickHash() const
    {
        Hash h;
        for (const actor* a : mCrowd) {
            h.Add(a->mPos.Get());
            h.Add(a->mPosVel.Get());
            h.AddValue(a->mFalling.Get());
        }
        for (int32_t t : mTouches)
            h.AddValue(t);
        h.AddValue(int32_t(mTouches.size()));
        return h.Text();
    }

    void RunCrowd(int count)
    {
        mRandom.seed(uint32_t(count));
        MakeCrowd(count);
        // A failed ASSERT in MakeCrowd returns from MakeCrowd alone, so the size is checked here
        // to stop the test as well.
        ASSERT_EQ(int(mCrowd.size()), count);
        Recording rec;
        const std::string name = "crowd" + std::to_string(count);
        for (int tick = 0; tick < kTicks; ++tick) {
            mTouches.clear();
            Step();
            // Seven times in the run, from tick 39 to tick 279, the crowd turns back horizontally
            // while its vertical speed is kept. This comes after Step and before the hash, so that
            // tick's hash already holds the turned velocities.
            if (tick % 40 == 39)
                for (actor* a : mCrowd) {
                    const Vector3 v = a->mPosVel.Get();
                    a->mPosVel.Set(-v.x, v.y, -v.z);
                }
            rec.emplace_back(name + " tick" + std::to_string(tick), CrowdTickHash());
            if (tick % 100 == 99)
                for (int i = 0; i < count; i += count / 5)
                    rec.emplace_back(name + " t" + std::to_string(tick) + "a" + std::to_string(i),
                                     Exact(mCrowd[size_t(i)]->mPos.Get()) + " " +
                                         Exact(mCrowd[size_t(i)]->mPosVel.Get()));
        }
        RecordTraces(name, rec);
        CompareWithGolden(name, rec);
    }

    // Seeded segments over the map's rooms, against the crowd where it stands now.
    void RecordTraces(const std::string& name, Recording& rec)
    {
        for (uint32_t mask : kTraceMasks) {
            // Starting again for each mask keeps its segments independent of how many numbers the
            // crowd or the other masks drew.
            mRandom.seed(mask);
            Hash h;
            for (int i = 0; i < kTracesPerMask; ++i) {
                // Braced initialisers are evaluated left to right, so x, y and z draw their
                // numbers in a fixed order.
                const Vector3 start{float(Uniform(0, 1551)), float(Uniform(1, 127)), float(Uniform(0, 551))};
                const Vector3 end{float(Uniform(0, 1551)), float(Uniform(1, 127)), float(Uniform(0, 551))};
                const TraceResult r = WorldTraceNoCount(start, end, nullptr, mask, 0);
                h.Add(r.mPoint);
                h.Add(r.mNormal);
                h.AddValue(r.mDistance);
                h.AddValue(r.mInside);
                h.AddValue(r.mSurfaceFlags);
                h.AddValue(r.mMaterial);
                h.AddValue(r.mSkinValue);
                // The entity's index stands in for its pointer, whose value may change from run to
                // run; -1 means nothing was hit.
                h.AddValue(r.mHitEntity ? int32_t(r.mHitEntity->GetRecord()->mIndex) : -1);
                if (i % kTracesPerHash == kTracesPerHash - 1) {
                    char key[64];
                    std::snprintf(key, sizeof key, " trace%x_%d", mask, i / kTracesPerHash);
                    rec.emplace_back(name + key, h.Text());
                    // Starting afresh keeps a difference inside its own group of a hundred, so the
                    // failing key shows which traces to look at.
                    h = Hash{};
                }
            }
        }
    }

    std::mt19937 mRandom;
    std::vector<actor*> mCrowd;
    std::vector<int32_t> mTouches;
};

TEST_F(ServerTickGolden, TenActorsAndTheirTraces) { RunCrowd(10); }
TEST_F(ServerTickGolden, FiftyActorsAndTheirTraces) { RunCrowd(50); }
// The first forty actors are shared out among the four kinds, ten each, and the other 160 all go
// to the rooms.
TEST_F(ServerTickGolden, TwoHundredActorsAndTheirTraces) { RunCrowd(200); }

// Thrown about the lobby; one that comes to rest is thrown again between ticks.
TEST_F(ServerTickGolden, TwoHundredThrowablesBouncingInTheLobby)
{
    std::vector<throwable*> items;
    for (int i = 0; i < kThrowables; ++i) {
        char origin[64];
        // A grid of 20 columns and 10 rows with five heights by turns: item 47 starts at x = 20 +
        // 7 * 17 = 139, y = 20 + 2 * 20 = 60, z = 20 + 2 * 28 = 76.
        std::snprintf(origin, sizeof origin, "Origin=%d %d %d", 20 + (i % 20) * 17, 20 + (i % 5) * 20,
                      20 + (i / 20) * 28);
        items.push_back(AsThrowable(CreateEntityArgs("throwable", origin, "bouncesound=grenade_bounce*", nullptr)));
        ASSERT_NE(items.back(), nullptr);
    }
    EntityHandleProperty nobody;
    Recording rec;
    for (int tick = 0; tick < kTicks; ++tick) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (!items[i]->mFalling.Get()) {
                items[i]->mFalling = 1;
                items[i]->mPos.Set(items[i]->mPos.Get().x, 60.0f, items[i]->mPos.Get().z);
                // The throw depends on the index alone, so no generator is needed. Item 47 gets x
                // = (5 - 3) * 40 = 80 and z = (2 - 2) * 40 = 0. The casts to int matter: i is
                // unsigned, and i % 7 - 3 would wrap round instead of going below zero.
                items[i]->Launch(Vector3{float(int(i % 7) - 3) * 40.0f, 120.0f, float(int(i % 5) - 2) * 40.0f},
                                 nobody);
            }
        }
        Step();
        Hash h;
        for (const throwable* t : items) {
            h.Add(t->mPos.Get());
            h.Add(t->mPosVel.Get());
            h.AddValue(t->mFalling.Get());
        }
        rec.emplace_back("throwables tick" + std::to_string(tick), h.Text());
        if (tick % 100 == 99)
            for (size_t i = 0; i < items.size(); i += 40)
                rec.emplace_back("throwables t" + std::to_string(tick) + "i" + std::to_string(i),
                                 Exact(items[i]->mPos.Get()) + " " + Exact(items[i]->mPosVel.Get()));
    }
    CompareWithGolden("throwables", rec);
}

}  // namespace
