#pragma once

#include <cmath>
#include <string>

#include "characters/Char.h"
#include "characters/CharItem.h"
#include "entities/MapLogicFixture.h"
#include "game/GameApp.h"
#include "game/GameServices.h"

// The demo office with the officers and people each item test makes: an element officer of the
// demo's kind with its real items, driven through its console commands, the state tables and the
// animations' events, a tick of 100 ms at a time.
class ItemTest : public MapLogicTest {
protected:
    static constexpr float kHalfPi = 1.5707964f;
    static constexpr float kDegree = 0.017453292f;

    // An officer standing at the origin ("x y z"), heading and aiming `heading` (radians), with the
    // element number (8 to 11; 0 with `controlled` for the player's).
    Char* Officer(const std::string& name, const char* origin, float heading, int id = 8, int controlled = 0)
    {
        return Person("TRV", name, origin, heading, id, Char::kCharType_Officer, controlled);
    }
    Char* Person(const char* kind, const std::string& name, const char* origin, float heading, int id, int type,
                 int controlled = 0)
    {
        Char* c = Make<Char>(kind, {"TargetName=" + name, "Position=" + std::to_string(id),
                                    "Type=" + std::to_string(type), std::string("Origin=") + origin, "Mass=50",
                                    "BoundHeightA=16", "BoundHeightB=20", "BoundBoxHeight=30", "BoundRadius=18",
                                    "CollideWorld=1", "CollideActors=1", "RenderOffset=0 -35.5 0",
                                    "HeightOffGround=36", "Visible=1", "CharRadius=10"});
        if (!c)
            return nullptr;
        c->mIsClientControlled = static_cast<uint8_t>(controlled);
        c->mCharHeading = heading;
        c->SetHeading(heading);
        c->SetAimAngles(heading, 0.0f);
        Tick();
        return c;
    }
    // Runs the character's console command.
    static void Command(Char* c, const std::string& line) { c->ExecuteCommandString(line.c_str(), nullptr); }
    // "transitem <item>", then ticks until the item is out and ready (at most 3 s); the item.
    CharItem* TakeOut(Char* c, const char* item)
    {
        const int index = c->mInventory.FindItemIndex(item);
        if (index < 0)
            return nullptr;
        Command(c, std::string("transitem ") + item);
        for (int i = 0; i < 30 && !(c->mInventory.GetState() == kItemState_Ready &&
                                    c->mInventory.GetCurrentItem() == index);
             ++i)
            Tick();
        return c->mInventory.GetCurrentItem() == index ? c->mInventory.GetItem(index) : nullptr;
    }
    // Ticks until the inventory is ready again (at most `seconds`); the seconds it took.
    float UntilReady(Char* c, float seconds)
    {
        const float start = GameApp::mGameTime;
        for (int i = 0; i < int(seconds * 10.0f + 0.5f) && c->mInventory.GetState() != kItemState_Ready; ++i)
            Tick();
        return GameApp::mGameTime - start;
    }
    template <class T = GameEntity>
    static T* Find(const char* className, const char* name)
    {
        return static_cast<T*>(FindEntity(className, name));
    }
};
