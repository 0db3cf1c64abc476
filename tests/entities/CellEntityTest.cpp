/*
 * Checks the cell entities, which stand for the rooms of a map, on the server and in the copies
 * the client holds. The tests find the map's own rooms by a point, or create cells from key=value
 * texts and read back the stored fields, and then change cells through command strings. Sounds and
 * sound environments are compared as table indexes, where 0 means none. Ticks run before a client
 * copy is read.
 */
#include "entities/MapLogicFixture.h"

#include "entities/CellEntity.h"
#include "game/GameServices.h"
#include "game/tables/SoundDataTables.h"

namespace {

int SoundIndex(const char* name)
{
    // Starts at 0, the value the tests take for "no sound", in case the lookup fills nothing in.
    int index = 0;
    GetSoundData(name, &index);
    return index;
}

class CellEntityTest : public MapLogicTest {
protected:
    cell* MakeCell(std::initializer_list<std::string> pairs) { return Make<cell>("cell", pairs); }
};

TEST_F(CellEntityTest, EachRoomOfTheMapAnswersForItsPoints)
{
    struct Room {
        const char* name;
        Vector3 inside;
        int atmosphere;
    };
    // One point inside each room with the atmosphere expected there; only the dock has 1, so a
    // field left at its default would be noticed.
    const Room rooms[] = {{"lobby", {192, 64, 160}, 0},
                          {"hall", {776, 64, 160}, 0},
                          {"backoffice", {584, 64, 392}, 0},
                          {"dock", {972, 80, 392}, 1},
                          {"yard", {1360, 64, 276}, 0}};
    Tick();
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.name);
        // The lookup goes from a point to the cell entity, and the handle check below ties that
        // entity to the scene cell found for the same point.
        cell* c = AsCell(PointInCell(room.inside));
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->GetName(), room.name);
        EXPECT_STREQ(c->mBaseName.Get(), room.name);
        EXPECT_EQ(c->mHandle.Get(), app->FindSceneCell(app->mScene, room.inside));
        EXPECT_EQ(c->mAtmosphere.Get(), room.atmosphere);
        const Vector3& lo = c->mBoundBox1.Get();
        const Vector3& hi = c->mBoundBox2.Get();
        // Only x and z are compared, so the height of the point is not held against the box.
        EXPECT_TRUE(lo.x <= room.inside.x && room.inside.x <= hi.x && lo.z <= room.inside.z && room.inside.z <= hi.z);
        cell* copy = AsCell(ClientPointInCell(room.inside));
        ASSERT_NE(copy, nullptr);
        // Both ways to the client's cell, by point and by server entity, have to end at the same
        // object.
        EXPECT_EQ(copy, AsCell(ClientCopyOf(c)));
        EXPECT_EQ(copy->mNoiseLevel.Get(), c->mNoiseLevel.Get());
    }
    // An x of -100 lies outside the rooms, and the answer is null rather than the nearest cell.
    EXPECT_EQ(PointInCell({-100, 48, 160}), nullptr);
}

TEST_F(CellEntityTest, IndexBoundsMusicAndLevels)
{
    cell* first = MakeCell({"cell_index=0"});
    // The stored handle is the key's index plus one: cell_index=0 becomes handle 1. That leaves 0
    // for a cell without an index, as checked below.
    EXPECT_EQ(first->mHandle.Get(), 1);
    Vector3 lo, hi;
    // The box is taken from the scene node with the same handle, so the expected corners come from
    // the scene and not from fixed numbers.
    ASSERT_TRUE(GetSceneNodeBounds(1, &lo, &hi));
    EXPECT_EQ(first->mBoundBox1.Get().x, lo.x);
    EXPECT_EQ(first->mBoundBox2.Get().z, hi.z);
    cell* none = MakeCell({});
    EXPECT_EQ(none->mHandle.Get(), 0);
    // Without a scene node there are no bounds to take, and the box stays at zero.
    EXPECT_EQ(none->mBoundBox2.Get().x, 0.0f);

    // A worldspawn as the map's, which the mission start removed: its music "amb_office_quiet" and
    // "amb_office_busy".
    ASSERT_NE(Make<GameEntity>("worldspawn", {"music=amb_office_quiet", "dynamicmusic=amb_office_busy"}), nullptr);
    // If this sound resolved to 0, the cases below could not tell the inherited music from no
    // music.
    ASSERT_NE(SoundIndex("amb_office_quiet"), 0);
    struct Case {
        std::vector<std::string> keys;
        int stealth;
        int dynamic;
        int ambient;
    };
    // A cell without music keys takes both worldspawn sounds. A key of its own replaces just that
    // one: with music=office_hum the dynamic music is still amb_office_busy. The word none, in
    // either letter case, and an unknown name give 0 and do not fall back to the worldspawn.
    // Ambient sound has no such default.
    const Case cases[] = {
        {{}, SoundIndex("amb_office_quiet"), SoundIndex("amb_office_busy"), 0},
        {{"music=none", "dynamicmusic=NONE"}, 0, 0, 0},
        {{"music=office_hum", "ambientsound=office_hum"}, SoundIndex("office_hum"), SoundIndex("amb_office_busy"),
         SoundIndex("office_hum")},
        {{"music=no_such_sound", "dynamicmusic="}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // These pointers refer to the strings in the case, which live until the loop ends, well
        // past the creation call.
        std::vector<const char*> texts;
        for (const std::string& k : c.keys)
            texts.push_back(k.c_str());
        auto* room = static_cast<cell*>(CreateEntity("cell", texts.data(), int(texts.size())));
        EXPECT_EQ(room->mStealthMusicIndex.Get(), c.stealth);
        EXPECT_EQ(room->mDynamicMusicIndex.Get(), c.dynamic);
        EXPECT_EQ(room->mAmbientIndex.Get(), c.ambient);
    }

    struct Level {
        const char* text;
        int stored;
    };
    // The level is held within 0 to 100 on both ways in, the creation key and the command: 250 is
    // stored as 100 and -5 as 0.
    for (const Level& l : {Level{"20", 20}, Level{"100", 100}, Level{"250", 100}, Level{"300", 100}, Level{"-5", 0}}) {
        EXPECT_EQ(MakeCell({std::string("noiselevel=") + l.text})->mNoiseLevel.Get(), l.stored) << l.text;
        // Starting from 50, which is none of the expected values, shows that the command really
        // wrote the field.
        cell* c = MakeCell({"noiselevel=50"});
        c->ExecuteCommandString((std::string("setnoiselevel ") + l.text).c_str(), nullptr);
        EXPECT_EQ(c->mNoiseLevel.Get(), l.stored) << l.text;
    }

    cell* outside = MakeCell({"skyboxname=sky_overcast", "associatedcell=yard", "MultiLevels=2", "mustcrouch=1",
                              "useflashlight=1", "lightlevel=70", "Atmosphere=1", "SoundEnvironment=corridor"});
    // No key sets this directly; it follows from the cell having a skybox name.
    EXPECT_EQ(outside->mIsOutside.Get(), 1);
    EXPECT_STREQ(outside->mAssociatedCell.Get(), "yard");
    EXPECT_EQ(outside->mMultiLevels.Get(), 2);
    EXPECT_EQ(outside->mMustCrouch.Get(), 1);
    EXPECT_EQ(outside->mUseFlashlight.Get(), 1);
    EXPECT_EQ(outside->mLightLevel.Get(), 70);
    EXPECT_EQ(outside->mAtmosphere.Get(), 1);
    int corridor = 0;
    GetSoundEnvData("corridor", &corridor);
    // Makes sure the name is known, since otherwise the next comparison would hold with both sides
    // at 0.
    EXPECT_NE(corridor, 0);
    EXPECT_EQ(outside->mSoundEnv.Get(), corridor);
    EXPECT_EQ(MakeCell({"skyboxname="})->mIsOutside.Get(), 0);
    EXPECT_EQ(MakeCell({"SoundEnvironment=nowhere"})->mSoundEnv.Get(), 0);

    // The client takes the sound environment once, at its copy's first update.
    Tick();
    Tick();
    auto* copy = AsCell(ClientCopyOf(outside));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetSoundEnvEntry(), nullptr);
    EXPECT_STREQ(copy->GetSoundEnvEntry()->name.Text(), "corridor");
    // Changes the number on the server after the client has already resolved its entry. The number
    // reaches the copy as 0, while the entry stays at corridor.
    outside->ExecuteCommandString("set SoundEnv 0", nullptr);
    Tick();
    Tick();
    EXPECT_EQ(copy->mSoundEnv.Get(), 0);
    EXPECT_STREQ(copy->GetSoundEnvEntry()->name.Text(), "corridor");
}

TEST_F(CellEntityTest, CommandsChangeTheRoomsSounds)
{
    cell* c = MakeCell({"music=office_hum"});
    const int hum = SoundIndex("office_hum");
    c->ExecuteCommandString("setmusic", nullptr);
    EXPECT_EQ(c->mStealthMusicIndex.Get(), hum) << "without an argument nothing changes";
    // Writes the same field as setmusic, and the result 1 tells that the command was handled.
    EXPECT_EQ(c->ExecuteCommandString("SetStealthMusic none", nullptr), 1);
    EXPECT_EQ(c->mStealthMusicIndex.Get(), 0);
    c->ExecuteCommandString("setmusic amb_office_busy", nullptr);
    EXPECT_EQ(c->mStealthMusicIndex.Get(), SoundIndex("amb_office_busy"));
    c->ExecuteCommandString("setdynamicmusic office_hum", nullptr);
    EXPECT_EQ(c->mDynamicMusicIndex.Get(), hum);
    c->ExecuteCommandString("setambient office_hum", nullptr);
    EXPECT_EQ(c->mAmbientIndex.Get(), hum);
    // An unknown name clears the earlier sound instead of leaving it in place.
    c->ExecuteCommandString("setambient nothing_like_it", nullptr);
    EXPECT_EQ(c->mAmbientIndex.Get(), 0);
    Tick();
    Tick();
    auto* copy = AsCell(ClientCopyOf(c));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mDynamicMusicIndex.Get(), hum);
}

}  // namespace
