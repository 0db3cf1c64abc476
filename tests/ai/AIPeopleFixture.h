#pragma once

// A compiled map with people placed by the test and the director made over them: its records
// are the real ones, bound to the map's Chars.

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"
#include "ai/navigation/AIWorldFixture.h"
#include "characters/Char.h"
#include "game/EntityServices.h"
#include "support/FatalCapture.h"

// One person: its kind, "Type", "Position" and where it stands (world x and z, on the floor).
struct AIPerson {
    const char* kind;
    int type;
    int position;
    float x;
    float z;
};

inline AIPerson AIOfficerAt(int slot, float x, float z) { return {"TRV", Char::kCharType_Officer, slot, x, z}; }
inline AIPerson AISuspectAt(float x, float z) { return {"BG1", Char::kCharType_Suspect, 21, x, z}; }
inline AIPerson AIHostageAt(float x, float z) { return {"FH1", Char::kCharType_Hostage, 20, x, z}; }

class AIPeopleFixture : public AIWorldFixture {
protected:
    void StartWithPeople(const std::string& map, const std::vector<AIPerson>& people)
    {
        mSavedParams = gAIParams;
        gAIPassState = AIPassState{};
        StartMap(map);
        for (const AIPerson& p : people)
            ASSERT_NE(Add(p), nullptr) << p.kind;
        // The figures settle and their bounds follow.
        for (int i = 0; i < 2; ++i)
            TickAfter(20);
        const std::string fatal =
            CaptureFatal([&] { ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr)); });
        ASSERT_EQ(fatal, "");
        ASSERT_NE(ai, nullptr);
    }
    void TearDown() override
    {
        gAIParams = mSavedParams;
        gAIPassState = AIPassState{};
        AIWorldFixture::TearDown();
    }
    // The record's Char looks along the direction.
    static void Face(AICharacter& c, AIDirection d) { c.mChar->mAimHeading = d.ToAngle(); }
    // A point in AI units from world coordinates.
    static AIPoint At(float x, float y, float z)
    {
        AIPoint p;
        p.FromWorld(x, y, z);
        return p;
    }

    AI_Entity* ai = nullptr;

private:
    // With the demo's figure and its bounds, so that traces meet the body.
    Char* Add(const AIPerson& p)
    {
        const std::string kind = p.kind;
        const char* skin = kind == "TRV" ? "trv_elem" : kind == "BG1" ? "bg1_jacket" : "fh1_suit";
        const std::string pairs[] = {"TargetName=p" + std::to_string(mPeople++),
                                     "Type=" + std::to_string(p.type),
                                     "Position=" + std::to_string(p.position),
                                     "Origin=" + std::to_string(p.x) + " 0 " + std::to_string(p.z),
                                     std::string("Skin=") + skin,
                                     "CollideActors=1",
                                     "Visible=1",
                                     "BoundRadius=18",
                                     "BoundHeightA=16",
                                     "BoundHeightB=20",
                                     "BoundBoxHeight=30",
                                     "HeightOffGround=36",
                                     "RenderOffset=0 -35.5 0"};
        const char* texts[std::size(pairs)];
        for (size_t i = 0; i < std::size(pairs); ++i)
            texts[i] = pairs[i].c_str();
        return AsChar(CreateEntity(p.kind, texts, int(std::size(pairs))));
    }

    int mPeople = 0;
    AIParameters mSavedParams;
};
