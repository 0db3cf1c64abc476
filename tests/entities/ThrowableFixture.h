#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "entities/Grenade.h"
#include "entities/MapLogicFixture.h"
#include "entities/SoundSender.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "objects/Server.h"
#include "support/Carriers.h"
#include "support/TempDir.h"
#include "support/TestClasses.h"

// A room as the server's services read it: the world cell number from the map's "cell_index".
// Stands in only while the program has no "cell" class of its own.
class TestRoom : public GameEntity {
public:
    static constexpr uint32_t kClassId = 9961;
    ENTITY_CLASS(TestRoom, GameEntity);
    void Spawn(int, int, ParamList& params) override { mHandle = params.GetInt("cell_index"); }
    IntProperty mHandle;
};

// Each test program is one file, so the header defines the classes once per program.
inline EntityClass TestRoom::kClass = EntityClass::Of<TestRoom>("cell", TestRoom::kClassId, {
    ENTITY_MEMBER(mHandle, kPropertyMode_ServerToClient),
}, gTestClasses);

// A throwable that counts its landings.
class CountingThrowable : public throwable {
public:
    static constexpr uint32_t kClassId = 9962;
    ENTITY_CLASS(CountingThrowable, throwable);
    void OnLanded() override { ++mLandings; }
    int mLandings = 0;
};
inline EntityClass CountingThrowable::kClass = EntityClass::WithoutMembers<CountingThrowable>(
    "testcountingthrowable", CountingThrowable::kClassId, {}, gTestClasses);

// The demo map "office" running with its characters, the stand-in rooms, the effects
// "flashbang_exp" and "csg_exp" recorded by the test effect, and a clock the test steps itself:
// entities made here are updated by Step, not by server ticks.
class ThrowableTest : public MapLogicTest {
protected:
    void BeforeStart() override
    {
        static bool registered = false;
        if (!registered) {
            if (!PluginRegistry::Global().FindId(kPluginType_Entity, "cell"))
                TestRoom::kClass.Register(PluginRegistry::Global());
            CountingThrowable::kClass.Register(PluginRegistry::Global());
            TestEffect::Register();
            registered = true;
        }
        const TempDir& effects = TestFiles();
        std::ofstream(effects.Path() / "effects.dat")
            << "Effects\n{\ndefault TestEffect (tag=default)\nflashbang_exp TestEffect (tag=flashbang_exp)\n"
               "csg_exp TestEffect (tag=csg_exp)\n}\n";
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        const std::string paths = effects.Path().string() + ";" TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data";
        source->Scan(paths.c_str(), seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
    }

    // A folder searched before the demo's; files written here before the start replace the demo's.
    static const TempDir& TestFiles()
    {
        static TempDir files;
        return files;
    }

    static std::string At(const Vector3& p)
    {
        char text[96];
        std::snprintf(text, sizeof text, "Origin=%g %g %g", p.x, p.y, p.z);
        return text;
    }
    template <class T>
    T* MakeAt(const char* className, const Vector3& p, std::initializer_list<std::string> more = {})
    {
        std::vector<std::string> pairs{At(p)};
        pairs.insert(pairs.end(), more.begin(), more.end());
        std::vector<const char*> texts;
        for (const std::string& pair : pairs)
            texts.push_back(pair.c_str());
        return static_cast<T*>(CreateEntity(className, texts.data(), static_cast<int>(texts.size())));
    }
    // The game clock moves by dt and the entity takes one update.
    static void Step(GameEntity* entity, float dt = 0.1f)
    {
        GameApp::mGameTime += dt;
        entity->Update(dt);
    }

    SoundSender* Sounds() { return app->mServer->GetSoundSender(); }
    // How many sound slots the server holds now; the slots are emptied.
    int TakeSounds(std::vector<int>* indices = nullptr)
    {
        int count = 0;
        for (int i = 0; i < SoundSender::kSlots; ++i)
            if (int16_t slot = Sounds()->GetSlot(i)) {
                ++count;
                if (indices)
                    indices->push_back(slot - 1);
            }
        Sounds()->EndFrame();
        return count;
    }
    // The effect names waiting in the server's effect slots; the slots are emptied.
    std::vector<std::string> TakeEffects()
    {
        std::vector<std::string> names;
        EffectSender* sender = app->mServer->GetEffectSender();
        for (const EffectRecord& slot : sender->mSlots)
            if (slot.mIndex.Get())
                if (EffectEntry* entry = GetEffectEntry(slot.mIndex.Get() - 1))
                    names.emplace_back(entry->name.Text());
        sender->EndFrame();
        return names;
    }
    // The game events queued in the server's sender (event numbers); the queue is emptied.
    std::vector<int> TakeEvents()
    {
        std::vector<int> events;
        GameEventSender* sender = app->mServer->GetGameEventSender();
        for (int i = 0; i < sender->GetNumQueued(); ++i)
            events.push_back(sender->GetEvent(i) & 0xFF);
        sender->EndFrame();
        return events;
    }
    static int SoundIndex(const char* name)
    {
        int index = 0;
        GetSoundData(name, &index);
        return index;
    }
};

inline void ExpectNear(const Vector3& v, float x, float y, float z, float eps = 1e-3f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
