#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/GEngine.h"
#include "engine/SkeletalAnim.h"
#include "support/FatalCapture.h"
#include "support/ModelFixture.h"
#include "tools/lib/FigureBuilder.h"
#include "world/Skeleton.h"
#include "world/SkinRes.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class DemoModels : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        std::string error;
        ASSERT_TRUE(mBuilder.Parse(ReadText(TROV_SOURCE_DIR "/content/demo/models.txt"), &error)) << error;
        for (const auto& [name, bytes] : mBuilder.BuildAll())
            Write(name, bytes);
        for (const FigureBuilder::ModelDesc& model : mBuilder.Models())
            WriteTexture(model.texture);
    }
    SkinRes* Model(const char* name)
    {
        SkinRes* res = nullptr;
        EXPECT_EQ(CaptureFatal([&] { res = mEngine->GetSkinRes(mEngine->LoadSkinRes(name, 1)); }), "") << name;
        return res;
    }
    FigureBuilder mBuilder;
};

TEST_F(DemoModels, FiguresShareOneSkeletonAndTheirAttachments)
{
    for (const char* name : {"officer", "suspect", "hostage", "officer_low", "suspect_low", "hostage_low"}) {
        SkinRes* figure = Model(name);
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->GetTemplate()->GetBoneCount(), 20) << name;
        for (const char* gripper : {"grip1", "grip2", "grip3"})
            EXPECT_NE(figure->FindGripper(gripper), nullptr) << name << " " << gripper;
        EXPECT_GE(figure->FindMaterial("handgun"), 0) << name;
        EXPECT_EQ(mEngine->CompareSkinRes(mEngine->LoadSkinRes("officer", 0), mEngine->LoadSkinRes(name, 0)), 1) << name;
    }
    EXPECT_LT(Model("officer_low")->GetTriangleCount(), Model("officer")->GetTriangleCount());
    SkinRes* gun = Model("gun");
    EXPECT_NE(gun->FindGrip("grip1"), nullptr);
    EXPECT_GE(gun->FindMaterial("muzzle"), 0);
    EXPECT_GE(gun->FindMaterial("flashlight"), 0);
    EXPECT_EQ(mEngine->CompareSkinRes(mEngine->LoadSkinRes("officer", 0), mEngine->LoadSkinRes("gun", 0)), 0);
    EXPECT_EQ(Model("crate")->GetTriangleCount(), 12);
}

TEST_F(DemoModels, EveryAnimationOfTheCharacterFilesExistsAndFitsTheFigure)
{
    // The first word of every line of the characters' "Animation" sections.
    std::set<std::string> names;
    for (const char* file : {"TRV_data.dat", "BG1_data.dat", "FH1_data.dat"}) {
        std::istringstream lines(ReadText(std::string(TROV_SOURCE_DIR "/content/demo/") + file));
        std::string line;
        bool inside = false;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string word;
            if (!(words >> word) || word.rfind("//", 0) == 0)
                continue;
            if (word == "Animation")
                inside = true;
            else if (word == "}")
                inside = false;
            else if (inside && word != "{")
                names.insert(word);
        }
    }
    ASSERT_GE(names.size(), 10u);
    Skeleton* figure = Model("officer")->GetTemplate();
    for (const std::string& name : names) {
        SkeletalAnim* anim = mEngine->GetAnim(mEngine->LoadAnim(name.c_str(), 0));
        EXPECT_EQ(CaptureFatal([&] {
                      anim->Load();
                      anim->CheckSkeleton(*figure);
                  }),
                  "")
            << name;
        EXPECT_GE(anim->GetFrameCount(), 2u) << name;
    }
    struct Case {
        const char* anim;
        const char* event;
        bool moves;
    } cases[] = {{"StandIdle_0", "breath", false}, {"Walk_F_Slow", "footstep", true}, {"Walk_F_Fast", "footstep", true},
                 {"Rifle_Fire", "muzzle", false}};
    for (const Case& c : cases) {
        SkeletalAnim* anim = mEngine->GetAnim(mEngine->LoadAnim(c.anim, 0));
        char events[10][SkeletalAnim::kEventNameSize];
        int count = 0;
        anim->GetFrameEvents(0, anim->GetFrameCount() - 1, events, &count, 10);
        ASSERT_GE(count, 1) << c.anim;
        EXPECT_STREQ(events[0], c.event) << c.anim;
        Vector3 end;
        anim->GetFrameMotion(anim->GetFrameCount() - 1, 0, end);
        EXPECT_EQ(end.z > 0.0f, c.moves) << c.anim;
    }
}

TEST(FigureBuilder, RefusesLinesItCannotUse)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"bone a - 0 0 0 0 0 0 1 1 1 0\n", "line 1: cannot use \"bone a - 0 0 0 0 0 0 1 1 1 0\""},
        {"skeleton s\nbone a missing 0 0 0 0 0 0 1 1 1 0\n", "line 2: cannot use \"bone a missing 0 0 0 0 0 0 1 1 1 0\""},
        {"skeleton s\nbone a - 0 0 0\n", "line 2: cannot use \"bone a - 0 0 0\""},
        {"model m nowhere tex\n", "line 1: cannot use \"model m nowhere tex\""},
        {"skeleton s\nbone a - 0 0 0 0 0 0 1 1 1 0\nanim x s walk 0 1\n", "line 3: cannot use \"anim x s walk 0 1\""},
        {"// only a comment\n\nfrobnicate\n", "line 3: cannot use \"frobnicate\""},
    };
    for (const Case& c : cases) {
        FigureBuilder builder;
        std::string error;
        EXPECT_FALSE(builder.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}
