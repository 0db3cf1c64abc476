// How a character shows on the client and meets traces, on the real game with the demo office:
// the client copy's scene objects (vest label, starting blood stain, shadow), its per-frame
// update (view offset smoothing, compliance decay), its render objects within a capacity, the
// bounding box, and which trace kinds hit a character that hides or is invisible.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "game/WorldTrace.h"
#include "support/FatalCapture.h"
#include "world/RenderObject.h"
#include "world/Skin.h"
#include "world/SkinRes.h"

namespace {

// The entity pass's skin-actor bit and the bit that tests skins by their boxes.
constexpr uint32_t kSkinBoxTrace = 0x100000 | 0x1000000;
constexpr float kFiveDegrees = 0.08726646f;

// Each test works on a pair: the server's character, kept in mServer, and the client's copy, which
// Make answers. Most tests set the copy's members directly and call its methods themselves, so the
// values they check do not depend on further frames.
class CharRenderTest : public OfficeGameFixture {
protected:
    // A hostage in the open lobby made on the server with the extra keys; answers its client copy
    // (null until the client has one). mServer is the server's character.
    Char* Make(const std::string& name, std::vector<std::string> keys)
    {
        // The defaults go behind the test's own keys. A test that passes an empty Skin expects a
        // character without one, so of a repeated key the first must be the one that counts.
        keys.insert(keys.end(), {"TargetName=" + name, "Skin=fh1_suit", "Type=4", "Origin=200 36 160",
                                 "BoundBoxHeight=30", "BoundRadius=18", "CharRadius=10", "RenderOffset=0 -35.5 0"});
        // These pointers lead into the strings of keys, which must therefore not change until the
        // entity is created.
        std::vector<const char*> texts;
        for (const std::string& key : keys)
            texts.push_back(key.c_str());
        mServer = AsChar(CreateEntity("FH1", texts.data(), static_cast<int>(texts.size())));
        if (!mServer)
            return nullptr;
        TickAfter(20);
        TickAfter(20);
        return AsChar(ClientCopyOf(mServer));
    }
    static int StainPieces(Char* c)
    {
        Skin* skin = c->mSkins[0].GetSkin();
        // -1 for a missing skin fails both checks made of it, more than 0 and equal to 0, so a
        // figure that never got its skin cannot pass as unstained.
        return skin ? static_cast<int>(skin->mDecals.size()) : -1;
    }
    // The texture on the figure's part, and the one its model gave it.
    static Texture* PartTexture(Char* c, const char* part)
    {
        // Looks at the figure's own material, which a label may have replaced; null when the skin
        // or the part is missing.
        Skin* skin = c->mSkins[0].GetSkin();
        SkinMaterial* material = skin ? skin->FindPart(part) : nullptr;
        return material ? material->mTexture : nullptr;
    }
    static Texture* ModelTexture(Char* c, const char* part)
    {
        Skin* skin = c->mSkins[0].GetSkin();
        // Searches the definition instead of the figure's materials, so the answer stays the
        // model's texture after the figure has been relabelled or its part renamed.
        if (skin)
            for (const SkinMaterial& material : skin->GetDefinition()->mMaterials)
                if (std::string(material.mName) == part)
                    return material.mTexture;
        return nullptr;
    }
    // The texels of the texture's level 0 that differ from the other's (of the same size), and
    // where they are.
    static std::vector<uint16_t> Ink(Texture* texture, Texture* blank, std::vector<int>* where)
    {
        TextureSurfaceBase* t = texture->GetLevel(0);
        TextureSurfaceBase* b = blank->GetLevel(0);
        // The helper returns a value, so it cannot use the ASSERT forms, which leave a function
        // with a bare return.
        EXPECT_EQ(t->GetWidth(), b->GetWidth());
        EXPECT_EQ(t->GetHeight(), b->GetHeight());
        std::vector<uint16_t> ink;
        // Indices are added in rising order, so the first one lies in the topmost changed row. The
        // list is only appended to and must be empty when passed in.
        for (int i = 0; i < t->GetWidth() * t->GetHeight(); ++i)
            if (t->Texels()[i] != b->Texels()[i]) {
                ink.push_back(t->Texels()[i]);
                where->push_back(i);
            }
        return ink;
    }

    Char* mServer = nullptr;
};

TEST_F(CharRenderTest, AWoundedCharacterStartsWithOneStainOnItsFigureWhenBloodIsShown)
{
    // One point below full health is already enough for a stain, while the blood preference at 0
    // suppresses it whatever the health.
    const struct {
        int health;
        int blood;
        bool stained;
    } cases[] = {{100, 1, false}, {99, 1, true}, {60, 1, true}, {99, 0, false}};
    int n = 0;
    for (const auto& c : cases) {
        // Set before Make, because the stain is put on while the client copy comes into being.
        app->mPreferences.mBlood = c.blood;
        Char* copy = Make("stained" + std::to_string(n++), {"health=" + std::to_string(c.health)});
        ASSERT_NE(copy, nullptr) << c.health;
        ASSERT_EQ(copy->mHealth.Get(), c.health);
        // The test asks for more than none and fixes no number of pieces for one stain.
        if (c.stained)
            EXPECT_GT(StainPieces(copy), 0) << c.health << " blood " << c.blood;
        else
            EXPECT_EQ(StainPieces(copy), 0) << c.health << " blood " << c.blood;
    }
}

TEST_F(CharRenderTest, TheVestNameIsDrawnInUpperCaseInTheFontOfTheCharactersNumber)
{
    // ink holds the colours of the changed texels and where their places, so shape and colour can
    // be compared separately.
    struct Label {
        int id;
        const char* name;
        const char* font;
        std::vector<uint16_t> ink;
        std::vector<int> where;
    };
    // The checks after the loop use these positions: 0 and 1 share the red font, 2 and 3 the blue
    // one, and 4 is white. All five names have the same letters in different case.
    std::vector<Label> labels = {{8, "petrov", "arial_15pt_red_vest", {}, {}},
                                 {9, "PETROV", "arial_15pt_red_vest", {}, {}},
                                 {10, "Petrov", "arial_15pt_blue_vest", {}, {}},
                                 {11, "PETROV", "arial_15pt_blue_vest", {}, {}},
                                 {0, "pEtRoV", "arial_15pt_white_vest", {}, {}}};
    for (Label& l : labels) {
        EXPECT_STREQ(Char::VestFontFor(l.id), l.font) << l.id;
        // The name goes in as the TargetName, the label's text here, and the Position key becomes
        // mCharID, which picks the font.
        Char* copy = Make(l.name, {"Position=" + std::to_string(l.id)});
        ASSERT_NE(copy, nullptr) << l.id;
        ASSERT_EQ(copy->mCharID.Get(), l.id);
        Texture* panel = ModelTexture(copy, "NAME");
        Texture* label = PartTexture(copy, "NAME");
        ASSERT_TRUE(panel && label) << l.id;
        // Drawing into the model's texture itself would also leave Ink nothing to compare, as both
        // sides would be the same.
        EXPECT_NE(label, panel) << "a texture of its own";
        l.ink = Ink(label, panel, &l.where);
        // Without a least amount of ink, five empty labels would agree with each other and pass
        // the comparison of places below.
        EXPECT_GT(l.ink.size(), 30u) << l.id;
        // Drawn from four texels down: the rows above are the panel's.
        EXPECT_GE(l.where.front(), 4 * panel->GetLevel(0)->GetWidth()) << l.id;
    }
    // The same strokes whatever the name's case; one ink for each font, another for each other.
    for (const Label& l : labels)
        EXPECT_EQ(l.where, labels[0].where) << l.id;
    EXPECT_EQ(labels[0].ink, labels[1].ink);
    EXPECT_EQ(labels[2].ink, labels[3].ink);
    EXPECT_NE(labels[0].ink, labels[2].ink);
    EXPECT_NE(labels[0].ink, labels[4].ink);
    EXPECT_NE(labels[2].ink, labels[4].ink);
}

TEST_F(CharRenderTest, AFigureWithoutANamePanelGetsNoLabel)
{
    Char* named = Make("named", {});
    ASSERT_NE(named, nullptr);
    EXPECT_NE(PartTexture(named, "NAME"), ModelTexture(named, "NAME"));
    // Only the name panel is relabelled (the face paints a copy of its own panel).
    for (const char* part : {"body", "handgun"})
        EXPECT_EQ(PartTexture(named, part), ModelTexture(named, part)) << part;

    // The same figure with its panel under another name, as a model without "NAME" has.
    Char* plain = Make("plain", {});
    ASSERT_NE(plain, nullptr);
    // Make has already labelled this figure, so the test undoes that by hand before calling
    // MakeVestLabel again.
    SkinMaterial* panel = plain->mSkins[0].GetSkin()->FindPart("NAME");
    ASSERT_NE(panel, nullptr);
    // Renames the part on this figure alone; the definition keeps "NAME", which is why
    // ModelTexture can still be asked for it.
    std::snprintf(panel->mName, sizeof panel->mName, "%s", "PLATE");
    // Puts the model's texture back. Left with the label from Make, the part would differ from the
    // model's whether or not the second call drew anything.
    panel->mTexture = ModelTexture(plain, "NAME");
    plain->MakeVestLabel();
    EXPECT_EQ(PartTexture(plain, "PLATE"), ModelTexture(plain, "NAME"));
}

TEST_F(CharRenderTest, AFirstSkinTheSkinTableLacksIsFatalAndNoSkinAtAllIsNot)
{
    Char* bare = Make("bare", {"Skin="});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetSkinIndex(0), actor::kNoSkin);
    // An empty string from CaptureFatal means that no fatal error was raised.
    EXPECT_EQ(CaptureFatal([&] { bare->CreateSceneObjects(); }), "");
    Char* copy = Make("misdressed", {});
    ASSERT_NE(copy, nullptr);
    // An index the skin table does not have, as opposed to kNoSkin, which the bare character has
    // and which is accepted.
    copy->mSkinIndex[0] = 5000;
    EXPECT_EQ(CaptureFatal([&] { copy->CreateSceneObjects(); }), "Client: skin entry");
}

TEST_F(CharRenderTest, TheClientsViewOffsetFollowsAtItsSpeedsAndNeverPassesTheServers)
{
    Char* copy = Make("leaner", {});
    ASSERT_NE(copy, nullptr);
    // The offset to reach and the one to start from are both set by hand, so the steps below count
    // from zero.
    copy->mViewOffset = Vector3{10.0f, 0.0f, kFiveDegrees};
    copy->mClientViewOffset = Vector3{0.0f, 0.0f, 0.0f};
    // Frames of 25 ms: 2 units and 0.0109 radians each.
    const struct {
        int frames;
        float x;
        float roll;
    } steps[] = {{1, 2.0f, 0.0109083f},  {3, 6.0f, 0.0327250f},  {4, 8.0f, 0.0436332f},
                 {5, 10.0f, 0.0545415f}, {7, 10.0f, 0.0763581f}, {8, 10.0f, kFiveDegrees},
                 {12, 10.0f, kFiveDegrees}};
    // The frame counts in the rows are totals, so the second row adds two updates to the first. At
    // 80 units a second x needs five frames for its 10; the roll, at 25 degrees a second, needs
    // eight for its five degrees.
    int done = 0;
    for (const auto& s : steps) {
        for (; done < s.frames; ++done)
            copy->UpdateSceneObjects(0.025f);
        const Vector3 v = copy->mClientViewOffset.Get();
        EXPECT_NEAR(v.x, s.x, 1e-4f) << s.frames;
        // The near check alone would let a slight overshoot through; this one does not.
        EXPECT_LE(v.x, 10.0f) << s.frames;
        EXPECT_NEAR(v.z, s.roll, 1e-6f) << s.frames;
        EXPECT_LE(v.z, kFiveDegrees) << s.frames;
        EXPECT_FLOAT_EQ(v.y, 0.0f);
    }
    // Back the other way, a step that would overshoot lands on the offset.
    copy->mViewOffset = Vector3{9.0f, 0.0f, kFiveDegrees};
    // A full step of 2 from 10 would end at 8, beyond the 9 asked for.
    copy->UpdateSceneObjects(0.025f);
    EXPECT_FLOAT_EQ(copy->mClientViewOffset.Get().x, 9.0f);
    // A roll going down stops at its target too.
    copy->mViewOffset = Vector3{9.0f, 0.0f, 0.0f};
    // Eight frames suffice for the five degrees; the others would show a roll that swings past
    // zero.
    for (int i = 0; i < 20; ++i)
        copy->UpdateSceneObjects(0.025f);
    EXPECT_FLOAT_EQ(copy->mClientViewOffset.Get().z, 0.0f);
}

TEST_F(CharRenderTest, ComplianceDecaysOneLevelAtATimeAtLeastAStepApartAndStopsAtOne)
{
    Char* copy = Make("complier", {});
    ASSERT_NE(copy, nullptr);
    const float start = GameApp::mGameTime;
    copy->mComplianceLevel = 3;
    // Already in the past, so the first update lowers the level at once, from 3 to 2 and no
    // further. The next drop is due about 0.3 seconds later: the level is still 2 at 0.29 and is 1
    // at 0.31.
    copy->mComplianceTime = start - 0.01f;
    const struct {
        float at;
        int level;
    } steps[] = {{0.0f, 2}, {0.2f, 2}, {0.29f, 2}, {0.31f, 1}, {0.7f, 1}, {5.0f, 1}};
    for (const auto& s : steps) {
        // The decay follows the game clock and not the frame time passed to the update, which
        // stays 0.01 while the clock jumps.
        GameApp::mGameTime = start + s.at;
        copy->UpdateSceneObjects(0.01f);
        EXPECT_EQ(copy->mComplianceLevel.Get(), s.level) << s.at;
    }
}

TEST_F(CharRenderTest, TheBoxTopDropsWhenCrouchedOrHeldLongEnough)
{
    Char* copy = Make("boxed", {});
    ASSERT_NE(copy, nullptr);
    // The box is asked of the server's character; the copy just shows that the pair was made.
    Char* c = mServer;
    const Vector3 p = c->mPos.Get();
    const float w = c->mCharBoundRadius.Get();
    const float h = c->mBoundBoxHeight.Get();
    ASSERT_GT(h, 0.0f);
    const float now = GameApp::mGameTime;
    // Crouching lowers the top at once, whatever the hold time. States 1 and 2 lower it only after
    // a while, longer than 2 seconds and no more than 3.1 for state 1 or 4 for state 2; state 3
    // does not within 10. With a height of 30 the top drops from 30 to 22.5 above the position and
    // the bottom stays 30 below it.
    const struct {
        const char* what;
        float viewY;
        int state;
        float heldFor;
        bool low;
    } cases[] = {
        {"standing", 0.0f, 0, 10.0f, false},     {"crouched", -12.0f, 0, 0.0f, true},
        {"complying 2 s", 0.0f, 1, 2.0f, false}, {"complying 3.1 s", 0.0f, 1, 3.1f, true},
        {"secured 2 s", 0.0f, 2, 2.0f, false},   {"secured 4 s", 0.0f, 2, 4.0f, true},
        {"hiding 10 s", 0.0f, 3, 10.0f, false},
    };
    for (const auto& k : cases) {
        c->mViewOffset = Vector3{0.0f, k.viewY, 0.0f};
        c->mState = static_cast<uint8_t>(k.state);
        // Dating the time back stands in for waiting, so no frame has to run.
        c->mComplianceTime = now - k.heldFor;
        BBox box;
        c->GetBoundBox(&box);
        EXPECT_FLOAT_EQ(box.min.x, p.x - w) << k.what;
        EXPECT_FLOAT_EQ(box.max.z, p.z + w) << k.what;
        EXPECT_FLOAT_EQ(box.min.y, p.y - h) << k.what;
        EXPECT_FLOAT_EQ(box.max.y, p.y + (k.low ? 0.75f * h : h)) << k.what;
    }
}

TEST_F(CharRenderTest, TraceKindsOneThreeAndFourHitACharacterThatCollidesWithNoOtherAndNoneAnInvisibleOne)
{
    Char* copy = Make("target", {});
    ASSERT_NE(copy, nullptr);
    // The client's figure, posed where it stands as a drawn frame leaves it.
    Char* c = copy;
    RenderObject* drawn[4];
    // Called for the posing that goes with it; the objects themselves are not used. The traces
    // below need a posed figure to meet.
    ASSERT_GT(c->GetRenderObjects(drawn, 4), 0);
    c->mSkins[0].GetSkin()->TransformVertices(1);
    const Vector3 p = c->mPos.Get();
    // The line runs 200 units along x, straight through the character's position.
    const Vector3 from{p.x - 100.0f, p.y, p.z};
    const Vector3 to{p.x + 100.0f, p.y, p.z};
    const struct {
        const char* what;
        int visible;
        int collide;
        // Indexed by trace kind. Kinds 1, 3 and 4 still hit when the character does not collide;
        // being invisible outweighs both the kind and the collision flag.
        bool hits[6];
    } cases[] = {
        {"colliding", 1, 1, {true, true, true, true, true, true}},
        {"not colliding", 1, 0, {false, true, false, true, true, false}},
        {"invisible", 0, 1, {false, false, false, false, false, false}},
        {"invisible, not colliding", 0, 0, {false, false, false, false, false, false}},
    };
    for (const auto& k : cases) {
        c->mVisible = static_cast<uint8_t>(k.visible);
        c->mCollideActors = static_cast<uint8_t>(k.collide);
        for (uint32_t kind = 0; kind < 6; ++kind) {
            // A fresh result for each trace, as a hit is recognised by a distance below
            // kTraceNoHit and one left from the last kind would count again.
            TraceResult ray;
            c->TraceRay(from, to, kSkinBoxTrace, ray, kind);
            EXPECT_EQ(ray.mDistance < kTraceNoHit, k.hits[kind]) << k.what << " kind " << kind;
            EXPECT_EQ(ray.mHitEntity == c, k.hits[kind]) << k.what << " kind " << kind;
            BBox bounds;
            ASSERT_TRUE(c->mSkins[0].GetBounds(&bounds));
            float entry = -1.0f, exit = -1.0f;
            // The sphere test must agree with the ray for each kind, otherwise one of them would
            // report a character the other passes through. The entry and exit distances are not
            // checked.
            EXPECT_EQ(c->TraceBoundingSphere(from, to, kSkinBoxTrace, kind, &entry, &exit), k.hits[kind] ? 1 : 0)
                << k.what << " kind " << kind;
            // A trace may alter the flag while it runs, but must leave it as it was found, or
            // later traces would see another collision state.
            EXPECT_EQ(c->mCollideActors.Get(), k.collide) << "restored after " << k.what << " kind " << kind;
        }
    }
}

TEST_F(CharRenderTest, RenderObjectsKeepToTheCapacityAndTheShadowComesOnlyWhileCollidingAtDetailTwo)
{
    Char* copy = Make("drawn", {});
    ASSERT_NE(copy, nullptr);
    // Kept so that the shadow can be recognised by its pointer in the lists below.
    RenderObject* shadow[1] = {};
    ASSERT_EQ(copy->mShadow.GetRenderSprite(shadow, 1), 1) << "the \"shadow\" sprite is made";
    // The figure takes the first place, so with room for one it is the shadow that is left out.
    // The shadow also needs detail 2 and a colliding character, and an invisible one gives nothing
    // at all.
    const struct {
        const char* what;
        int detail;
        int collide;
        int visible;
        int capacity;
        int count;
        bool hasShadow;
    } cases[] = {
        {"none asked", 2, 1, 1, 0, 0, false},        {"one asked", 2, 1, 1, 1, 1, false},
        {"two asked", 2, 1, 1, 2, 2, true},          {"plenty", 2, 1, 1, 16, 2, true},
        {"detail 1", 1, 1, 1, 16, 1, false},         {"not colliding", 2, 0, 1, 16, 1, false},
        {"invisible", 2, 1, 0, 16, 0, false},
    };
    for (const auto& k : cases) {
        app->mPreferences.mDetail = k.detail;
        copy->mCollideActors = static_cast<uint8_t>(k.collide);
        copy->mVisible = static_cast<uint8_t>(k.visible);
        // A marker that is compared but never followed, so it need not point to an object.
        RenderObject* guard = reinterpret_cast<RenderObject*>(0x1);
        // One more slot than the largest capacity asked for, so at least one marker lies beyond
        // the end in each row.
        std::vector<RenderObject*> out(17, guard);
        const int n = copy->GetRenderObjects(out.data(), k.capacity);
        EXPECT_EQ(n, k.count) << k.what;
        for (int i = k.capacity; i < 17; ++i)
            EXPECT_EQ(out[static_cast<size_t>(i)], guard) << k.what << ": written past the capacity at " << i;
        bool sawShadow = false;
        for (int i = 0; i < n; ++i)
            sawShadow = sawShadow || out[static_cast<size_t>(i)] == shadow[0];
        EXPECT_EQ(sawShadow, k.hasShadow) << k.what;
        // With nothing returned the first slot still holds the marker, so there is no figure to
        // compare.
        if (n > 0) {
            EXPECT_EQ(out[0], static_cast<RenderObject*>(copy->mSkins[0].GetSkin())) << "the figure first";
        }
    }
}

TEST_F(CharRenderTest, ADownedCharactersSkinsTurnToInstanceModeTwo)
{
    Char* copy = Make("faller", {});
    ASSERT_NE(copy, nullptr);
    copy->UpdateSceneObjects(0.01f);
    EXPECT_FALSE(copy->mSkins[0].GetRenderWord() & SkinProperty::kRender_Mode2) << "standing";
    // Changing the health alone does not touch the skins; the update that follows reads it and
    // sets their mode.
    copy->mHealth = 15;
    copy->UpdateSceneObjects(0.01f);
    // The modes are separate bits, so setting the second is not enough: the first must be off as
    // well, on each entry of mSkins and not just the first.
    for (SkinProperty& skin : copy->mSkins) {
        EXPECT_TRUE(skin.GetRenderWord() & SkinProperty::kRender_Mode2);
        EXPECT_FALSE(skin.GetRenderWord() & SkinProperty::kRender_Mode1);
    }
}

}  // namespace
