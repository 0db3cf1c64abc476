/*
 * Tests that the demo's model description text turns into models and animations the engine can
 * load, and that the builder rejects bad input. The fixture parses the demo's text, writes the
 * built files and their textures where the engine finds them, and then the tests ask the engine
 * for them by name. Two tests also read the character data files, so the built animations are held
 * against the records that refer to them. The last two tests use the builder alone, on short texts
 * of their own. Fatal engine errors are captured as text, and an empty text means that the step
 * succeeded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GEngine.h"
#include "engine/SkeletalAnim.h"
#include "support/FatalCapture.h"
#include "support/ModelFixture.h"
#include "tools/lib/FigureBuilder.h"
#include "world/Skeleton.h"
#include "world/SkinRes.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so callers notice a missing
// file only through what they check afterwards.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class DemoModels : public ModelFixture {
protected:
    // The base fixture comes first, since the files are written through it. A failed parse leaves
    // SetUp at once, and gtest then skips the test body, so no test runs on a half-filled builder.
    void SetUp() override
    {
        ModelFixture::SetUp();
        std::string error;
        ASSERT_TRUE(mBuilder.Parse(ReadText(TROV_SOURCE_DIR "/content/demo/models.txt"), &error)) << error;
        for (const auto& [name, bytes] : mBuilder.BuildAll())
            Write(name, bytes);
        // The textures are written apart from the models: one for the model's own surface and one
        // for each panel of its skeleton. FindSkeleton's result is used unchecked, which relies on
        // Parse refusing a model whose skeleton is unknown. Models sharing a skeleton write its
        // panel textures again.
        for (const FigureBuilder::ModelDesc& model : mBuilder.Models()) {
            WriteTexture(model.texture);
            for (const FigureBuilder::Panel& panel : mBuilder.FindSkeleton(model.skeleton)->panels)
                WriteTexture(panel.texture);
        }
    }
    // Returns null if loading ends in a fatal error. That only records a failure and the test goes
    // on, so a caller must check the pointer before it relies on it.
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
        // FindMaterial gives an index, so 0 is a valid find and only a negative result means that
        // the material is absent.
        EXPECT_GE(figure->FindMaterial("handgun"), 0) << name;
        for (const char* panel : {"NAME", "FACE"})
            EXPECT_GE(figure->FindMaterial(panel), 0) << name << " " << panel;
        // The comparison is 1 for two figures on the same skeleton. The gun below, compared in the
        // same way, must give 0, which shows that the check can tell them apart.
        EXPECT_EQ(mEngine->CompareSkinRes(mEngine->LoadSkinRes("officer", 0), mEngine->LoadSkinRes(name, 0)), 1) << name;
    }
    EXPECT_LT(Model("officer_low")->GetTriangleCount(), Model("officer")->GetTriangleCount());
    SkinRes* gun = Model("gun");
    EXPECT_NE(gun->FindGrip("grip1"), nullptr);
    EXPECT_GE(gun->FindMaterial("muzzle"), 0);
    EXPECT_GE(gun->FindMaterial("flashlight"), 0);
    EXPECT_EQ(mEngine->CompareSkinRes(mEngine->LoadSkinRes("officer", 0), mEngine->LoadSkinRes("gun", 0)), 0);
    // A box has six sides of two triangles each, hence 12.
    EXPECT_EQ(Model("crate")->GetTriangleCount(), 12);
}

// The words of every record of the characters' "Animation" sections, each with its file's name.
std::vector<std::vector<std::string>> AnimationRecords()
{
    std::vector<std::vector<std::string>> records;
    for (const char* file : {"TRV_data.dat", "BG1_data.dat", "FH1_data.dat"}) {
        std::istringstream lines(ReadText(std::string(TROV_SOURCE_DIR "/content/demo/") + file));
        std::string line;
        bool inside = false;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::vector<std::string> words;
            // Words are split at white space only, so a bracketed block of numbers stays one word
            // as long as it is written without spaces.
            for (std::string word; in >> word;)
                words.push_back(word);
            // rfind with position 0 can match only at the start, so this skips comment lines
            // without searching the rest of the word.
            if (words.empty() || words[0].rfind("//", 0) == 0)
                continue;
            // Sections are tracked by the first word of a line alone. The first "}" ends the
            // section, so a nested block inside it would cut it short.
            if (words[0] == "Animation")
                inside = true;
            else if (words[0] == "}")
                inside = false;
            else if (inside && words[0] != "{") {
                // The file name goes last, where record.back() finds it for failure messages. It
                // also makes each record one word longer than its line.
                words.push_back(file);
                records.push_back(words);
            }
        }
    }
    return records;
}

TEST_F(DemoModels, EveryAnimationOfTheCharacterFilesExistsAndFitsTheFigure)
{
    // The set folds names that several records or files share, so each animation is checked once.
    std::set<std::string> names;
    for (const std::vector<std::string>& record : AnimationRecords())
        names.insert(record[0]);
    // Keeps the test from passing on nothing: unreadable data files would yield no records and the
    // loop below would not run.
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
        // Two frames are the least that span any time. The speed checks divide by the frame count
        // less one, which would be zero for a single frame.
        EXPECT_GE(anim->GetFrameCount(), 2u) << name;
    }
    struct Case {
        const char* anim;
        const char* event;
        bool moves;
    } cases[] = {{"StandIdle_0", "breath", false},   {"Walk_F_Slow", "LPLANT", true},
                 {"Walk_F_Fast", "LPLANT", true},    {"Rifle_Fire", "muzzle", false},
                 {"Killed_L", "sound=body_fall", false}};
    for (const Case& c : cases) {
        SkeletalAnim* anim = mEngine->GetAnim(mEngine->LoadAnim(c.anim, 0));
        char events[10][SkeletalAnim::kEventNameSize];
        int count = 0;
        // The last argument is the number of names the array holds. The count is asserted before
        // events[0] is read, because the array is not initialized.
        anim->GetFrameEvents(0, anim->GetFrameCount() - 1, events, &count, 10);
        ASSERT_GE(count, 1) << c.anim;
        EXPECT_STREQ(events[0], c.event) << c.anim;
        Vector3 end;
        anim->GetFrameMotion(anim->GetFrameCount() - 1, 0, end);
        EXPECT_EQ(end.z > 0.0f, c.moves) << c.anim;
    }
}

// The way a movement record ("<base>_<F|B|L|R>_<Fast|Slow>...") is walked, or null for another
// record: such a record's block carries the gait's forward speed, which the move turns that way.
const Vector3* MoveWay(const std::string& name)
{
    // The order matches the letters "FBLR" below, so a letter's position in that string is also
    // its index here. The array is static because the function returns a pointer into it.
    static const Vector3 kWays[] = {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}};
    for (const char* gait : {"_Fast", "_Slow"}) {
        const size_t at = name.find(gait);
        // The length test must come before name[at - 2], whose unsigned index would wrap around
        // for a match at 0 or 1.
        if (at == std::string::npos || at < 2 || name[at - 2] != '_')
            continue;
        // For "Walk_L_Slow" the gait is found at 6, name[4] is '_' and name[5] is 'L'. That is
        // position 2, so the way is (-1, 0, 0).
        const size_t letter = std::string("FBLR").find(name[at - 1]);
        if (letter != std::string::npos)
            return &kWays[letter];
    }
    return nullptr;
}

// The root of each record's animation moves at the target velocity of the record's motion block
// (a movement record's forward speed turned its way), so the character moves as its figure's
// feet do: walks 60 and runs 150 units per second.
TEST_F(DemoModels, EachRecordsRootMovesAsItsMotionBlock)
{
    int moving = 0;
    for (const std::vector<std::string>& record : AnimationRecords()) {
        const std::string& name = record[0];
        // Seven words are six from the line and the added file name, so record[5] is certain to
        // come from the line itself.
        ASSERT_GE(record.size(), 7u) << name;
        float m[9] = {};
        // sscanf returns the number of values converted, so 9 means that all were read. The
        // closing bracket is not covered by that count.
        ASSERT_EQ(std::sscanf(record[5].c_str(), "(%f,%f,%f,%f,%f,%f,%f,%f,%f)", &m[0], &m[1], &m[2], &m[3], &m[4],
                              &m[5], &m[6], &m[7], &m[8]),
                  9)
            << name << " " << record.back();
        SkeletalAnim* anim = mEngine->GetAnim(mEngine->LoadAnim(name.c_str(), 0));
        ASSERT_EQ(CaptureFatal([&] { anim->Load(); }), "") << name;
        const uint32_t last = anim->GetFrameCount() - 1;
        Vector3 end;
        anim->GetFrameMotion(last, 0, end);
        // Frames are a tenth of a second apart, and n frames span n - 1 steps: 11 frames last 1
        // second, in which a walk of 60 must cover 60 units.
        const float seconds = 0.1f * static_cast<float>(last);
        if (const Vector3* way = MoveWay(name)) {
            EXPECT_EQ(m[6], 0.0f) << name;
            EXPECT_EQ(m[7], 0.0f) << name;
            EXPECT_GT(m[8], 0.0f) << name;
            // m[8] is overwritten last because all three products need the forward speed. With 60
            // and the way (-1, 0, 0) the target becomes (-60, 0, 0).
            m[6] = way->x * m[8];
            m[7] = way->y * m[8];
            m[8] = way->z * m[8];
        }
        EXPECT_NEAR(end.x / seconds, m[6], 0.01f) << name << " " << record.back();
        EXPECT_NEAR(end.y / seconds, m[7], 0.01f) << name << " " << record.back();
        EXPECT_NEAR(end.z / seconds, m[8], 0.01f) << name << " " << record.back();
        moving += m[6] != 0.0f || m[8] != 0.0f;
    }
    // Without this, data whose blocks were all zero could pass with animations that stand still.
    EXPECT_GT(moving, 0);
    const struct {
        const char* anim;
        float speed;
    } gaits[] = {{"Walk_F_Slow", 60},  {"Walk_B_Slow", 60},  {"Walk_L_Slow", 60},  {"Walk_R_Slow", 60},
                 {"Walk_F_Fast", 150}, {"Walk_B_Fast", 150}, {"Walk_L_Fast", 150}, {"Walk_R_Fast", 150}};
    // The loop above only shows that data and animations agree with each other. These fixed speeds
    // catch both being wrong together, and the length makes the check independent of direction.
    for (const auto& g : gaits) {
        SkeletalAnim* anim = mEngine->GetAnim(mEngine->LoadAnim(g.anim, 0));
        Vector3 end;
        anim->GetFrameMotion(anim->GetFrameCount() - 1, 0, end);
        EXPECT_NEAR(end.Length() / (0.1f * static_cast<float>(anim->GetFrameCount() - 1)), g.speed, 0.01f) << g.anim;
        // Both feet are planted and lifted once in each cycle.
        char events[16][SkeletalAnim::kEventNameSize];
        int count = 0;
        anim->GetFrameEvents(0, anim->GetFrameCount() - 1, events, &count, 16);
        // A multiset keeps repeats, so a foot event that occurs twice fails just as a missing one
        // does.
        std::multiset<std::string> feet;
        for (int i = 0; i < count; ++i)
            feet.insert(events[i]);
        for (const char* foot : {"LPLANT", "LLIFT", "RPLANT", "RLIFT"})
            EXPECT_EQ(feet.count(foot), 1u) << g.anim << " " << foot;
    }
}

// A panel is a quad of its own material and texture, the texture's top left corner at the top
// left as seen from in front (from +z for one facing +z: the viewer's left is +x, stored as -x).
TEST(FigureBuilder, APanelIsAQuadOfItsOwnTextureUprightAsSeenFromInFront)
{
    FigureBuilder builder;
    std::string error;
    // The panel is centred at (0, 5, 2), faces +z, and is 4 wide and 2 high.
    ASSERT_TRUE(builder.Parse("skeleton s\nbone a - 0 0 0 0 0 0 1 1 1 0\n"
                              "panel LABEL a 0 5 2 0 0 1 4 2 plate\nmodel m s cloth\n",
                              &error))
        << error;
    const GsmModel model = builder.BuildModel(builder.Models()[0]);
    // The model's own surface takes the first place in each list, so the panel's texture, material
    // and group are looked for at index 1.
    ASSERT_EQ(model.textures.size(), 2u);
    EXPECT_EQ(model.textures[1], "models\\plate");
    ASSERT_EQ(model.materials.size(), 2u);
    EXPECT_EQ(model.materials[1].name, "LABEL");
    ASSERT_EQ(model.materials[1].slots.size(), 1u);
    EXPECT_EQ(model.materials[1].slots[0].second, 1);
    ASSERT_EQ(model.groups.size(), 2u);
    // A group holds its material's index, its first triangle and its number of triangles, in that
    // order.
    EXPECT_EQ(model.groups[1][0], 1);
    EXPECT_EQ(model.groups[1][2], 2) << "two triangles";
    // Each corner of the panel's triangles: its texture coordinate and stored position.
    struct Expected {
        // Half the size on either side of the centre gives x from -2 to 2 and y from 4 to 6. The v
        // coordinate runs downwards, so v = 0 goes with y = 6.
        float u, v, x, y;
    } corners[] = {{0, 0, -2, 6}, {1, 0, 2, 6}, {1, 1, 2, 4}, {0, 1, -2, 4}};
    int seen = 0;
    for (int t = model.groups[1][1]; t < model.groups[1][1] + 2; ++t)
        for (uint16_t c : model.triangles[static_cast<size_t>(t)]) {
            // A corner is a pair of indices: first the texture coordinate, then the vertex.
            const auto& corner = model.corners[c];
            const auto& uv = model.texCoords[corner[0]];
            const auto& at = model.vertices[corner[1]];
            for (const Expected& e : corners)
                if (uv[0] == e.u && uv[1] == e.v) {
                    EXPECT_FLOAT_EQ(at[0], e.x) << e.u << "," << e.v;
                    EXPECT_FLOAT_EQ(at[1], e.y) << e.u << "," << e.v;
                    EXPECT_FLOAT_EQ(at[2], 2.0f);
                    ++seen;
                }
        }
    // Two triangles have six corners. A corner whose texture coordinate is not in the table is
    // passed over above, and shows up here as a lower count.
    EXPECT_EQ(seen, 6);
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
        {"skeleton s\nbone a - 0 0 0 0 0 0 1 1 1 0\nanim x s walk 2 1,2\n",
         "line 3: cannot use \"anim x s walk 2 1,2\""},
        {"skeleton s\nbone a - 0 0 0 0 0 0 1 1 1 0\nanim x s walk 2 fast\n",
         "line 3: cannot use \"anim x s walk 2 fast\""},
        {"// only a comment\n\nfrobnicate\n", "line 3: cannot use \"frobnicate\""},
        {"skeleton s\nbone a - 0 0 0 0 0 0 1 1 1 0\npanel p a 0 0 0 0 0 1 4 0 tex\n",
         "line 3: cannot use \"panel p a 0 0 0 0 0 1 4 0 tex\""},
        {"skeleton s\nbone a - 0 0 0 0 0 0 1 1 1 0\npanel p b 0 0 0 0 0 1 4 4 tex\n",
         "line 3: cannot use \"panel p b 0 0 0 0 0 1 4 4 tex\""},
        {"skeleton s\nbone a - 0 0 0 0 0 0 1 1 1 0\npanel p a 0 0 0 0 0 1 4 4\n",
         "line 3: cannot use \"panel p a 0 0 0 0 0 1 4 4\""},
    };
    for (const Case& c : cases) {
        // A new builder for each case keeps a skeleton declared in one text from making a later
        // text valid.
        FigureBuilder builder;
        std::string error;
        EXPECT_FALSE(builder.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}
