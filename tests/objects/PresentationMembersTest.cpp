/*
 * Drives the sprite, light, line-list and decal members in a started office game and checks what
 * they leave in render objects, in the scene and on the polygons of solids. Positions are fixed
 * points of that map, so distances and hits depend on its geometry. Time-dependent tests advance
 * GameApp::mGameTime by hand and then call Draw or FrameUpdate with a matching step. Tests that
 * need an entity spawn it on the server and let the game run 0.3 s before they ask for the
 * client's copy.
 */
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "engine/DDSurface.h"
#include "engine/Texture.h"
#include "engine/TextureSurface.h"
#include "entities/Actor.h"
#include "entities/LitActor.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/Lines3D.h"
#include "game/OfficeGameFixture.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/DecalProperty.h"
#include "objects/EntityHandle.h"
#include "objects/LightProperty.h"
#include "objects/Lines3DProperty.h"
#include "objects/SpriteProperty.h"
#include "world/Decal.h"
#include "world/DynamicSolid.h"
#include "world/Frustum.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/Sprite3D.h"
#include "world/WorldSolid.h"
#include "support/DemoMapPeople.h"

namespace {

// The sprite, light, line-list and decal members on the running office game's client side.
class PresentationMembers : public OfficeGameFixture {
protected:
    // The lobby without the officers who stand between the eye and the far walls.
    void AfterStart() override { RemoveDemoMapPeople({"Petrov", "host0", "guard0"}); }
    Scene* GetRunningScene() const { return app->GetScene(app->mScene); }
    // An unknown name is reported as a failure but does not stop the test, so callers still check
    // the entry or sprite they get from the index.
    int SpriteIndex(const char* name) const
    {
        int index = -1;
        EXPECT_NE(GetSpriteData(name, &index), nullptr) << name;
        return index;
    }
    // Pieces of the decal on the polygons of a solid.
    static int PiecesOf(Solid& solid, uint32_t decal)
    {
        // A decal may be split over several polygons, and one polygon may carry pieces of other
        // decals, so the chains are walked and compared by handle.
        int count = 0;
        for (uint32_t i = 0; i < solid.GetPolygonCount(); ++i)
            for (DecalPiece* p = FirstDecalPiece(solid.GetPolygon(i)); p; p = p->mNext)
                count += p->mHandle == decal ? 1 : 0;
        return count;
    }
};

TEST_F(PresentationMembers, SpriteMemberMakesTheKindOfTheEntrysType)
{
    SpriteEntry* entry = GetSpriteEntry(SpriteIndex("default"));
    ASSERT_NE(entry, nullptr);
    // The entry is changed in place, because SetSprite reaches it again by index. The old type
    // goes back at the end so that the table is left as it was found.
    const int savedType = entry->type;
    struct Case {
        int type;
        bool (*isKind)(Sprite3D*);
    };
    // Type 3 is compared with typeid, since a dynamic_cast would also accept classes derived from
    // XformSprite. Types 7 and 8 make the same class and differ only in plane count, 2 against 3.
    // Type 9 gives a facing sprite, as type 0 does.
    const Case cases[] = {
        {0, [](Sprite3D* s) { return dynamic_cast<FacingSprite*>(s) != nullptr; }},
        {1, [](Sprite3D* s) { return dynamic_cast<UprightSprite*>(s) != nullptr; }},
        {2, [](Sprite3D* s) { return dynamic_cast<CoronaSprite*>(s) != nullptr; }},
        {3, [](Sprite3D* s) { return typeid(*s) == typeid(XformSprite); }},
        {4, [](Sprite3D* s) { return dynamic_cast<ShadowSprite*>(s) != nullptr; }},
        {5, [](Sprite3D* s) { return dynamic_cast<VolumeSprite*>(s) != nullptr; }},
        {6, [](Sprite3D* s) { return dynamic_cast<TextSprite*>(s) != nullptr; }},
        {7, [](Sprite3D* s) { auto* c = dynamic_cast<ConeVolumeSprite*>(s); return c && c->mPlaneCount == 2; }},
        {8, [](Sprite3D* s) { auto* c = dynamic_cast<ConeVolumeSprite*>(s); return c && c->mPlaneCount == 3; }},
        {9, [](Sprite3D* s) { return dynamic_cast<FacingSprite*>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        entry->type = c.type;
        // A new member is needed for each type: one that already holds a sprite of this index
        // would keep it and ignore the changed type.
        SpriteProperty member;
        member.SetSprite(SpriteIndex("default"));
        ASSERT_NE(member.GetSprite(), nullptr);
        EXPECT_TRUE(c.isKind(member.GetSprite()));
    }
    entry->type = savedType;
}

TEST_F(PresentationMembers, SpriteMemberKeepsTheSpriteOfTheSameEntryAndForwards)
{
    SpriteProperty member;
    char text[128];
    // Before SetSprite the member has no sprite, yet its getters must answer: empty text, no
    // render object, frame 0 and no entry.
    member.ToString(text, sizeof text);
    EXPECT_STREQ(text, "");
    RenderObject* out[1] = {};
    EXPECT_EQ(member.GetRenderSprite(out, 1), 0);
    EXPECT_EQ(member.GetFrame(), 0);
    EXPECT_EQ(member.GetEntry(), nullptr);

    const int flash = SpriteIndex("flash_rifle");
    member.SetSprite(flash);
    Sprite3D* first = member.GetSprite();
    // Setting the same index again must not rebuild the sprite, so the pointer stays equal.
    member.SetSprite(flash);
    EXPECT_EQ(member.GetSprite(), first);
    member.SetSprite(SpriteIndex("spark"));
    EXPECT_NE(member.GetSprite(), nullptr);
    member.SetSprite(flash);
    // The second argument is the room in the array; with 0 nothing is handed out even though a
    // sprite exists.
    EXPECT_EQ(member.GetRenderSprite(out, 0), 0);
    EXPECT_EQ(member.GetRenderSprite(out, 1), 1);
    EXPECT_EQ(out[0], member.GetSprite());

    // The entry has three frames, so stepping goes 0, 1, 2 and back to 0. SetFrame does not wrap
    // but clamps: 1000 becomes 2.
    EXPECT_EQ(member.NextFrameAndGet(), 1);
    EXPECT_EQ(member.NextFrameAndGet(), 2);
    EXPECT_EQ(member.NextFrameAndGet(), 0);
    member.SetFrame(1000);
    EXPECT_EQ(member.GetFrame(), 2);
    member.ToString(text, sizeof text);
    EXPECT_STREQ(text, "Sprite name=flash_rifle, sprite index=1, tex name=spr_flash2, tex index=2");

    // SetColor takes only the low 24 bits and keeps the sprite's alpha, so the 0x12 on top is
    // dropped and 0xFF stays.
    member.SetColor(0x12345678u);
    EXPECT_EQ(member.GetSprite()->mColour, 0xFF345678u);
    // 0.5 times 255 is 127.5, cut down to 127, or 0x7F. The colour below is left alone.
    member.SetAlpha(0.5f);
    EXPECT_EQ(member.GetSprite()->mColour, 0x7F345678u);
    // The counterpart of SetAlpha: the three colour bytes are replaced, 0.5 again giving 0x7F, and
    // the alpha set before survives.
    member.SetColorRGB(1.0f, 0.0f, 0.5f);
    EXPECT_EQ(member.GetSprite()->mColour, 0x7FFF007Fu);
    // This answer follows the entry: 0 for flash_rifle, 1 for blood_drop.
    EXPECT_EQ(member.GetFlag1(), 0);
    member.SetSprite(SpriteIndex("blood_drop"));
    EXPECT_EQ(member.GetFlag1(), 1);
}

TEST_F(PresentationMembers, LineListMemberHandsItsPointsToTheLineList)
{
    Lines3DProperty member;
    RenderObject* out[1] = {};
    EXPECT_EQ(member.GetRenderObjects(out, 0), 0);
    ASSERT_EQ(member.GetRenderObjects(out, 1), 1);
    EXPECT_EQ(out[0], member.GetLines());

    std::vector<Vector3> many(150);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {float(i), 0, 0};
    // The line list takes at most 100 points. Of the 150 given it keeps the first hundred, so the
    // last one kept has x 99.
    member.SetPolyline(0xFF00FF00u, many.data(), int(many.size()));
    EXPECT_EQ(member.GetLines()->GetPointCount(), 100);
    EXPECT_FLOAT_EQ(member.GetLines()->GetPoints()[99].x, 99.0f);
    EXPECT_EQ(member.GetLines()->mColor, 0xFF00FF00u);

    // The 32 points are the ends of 16 segments of 22.5 degrees. Point 0 lies at angle 0 on the z
    // axis, point 1 has x = 10 * sin(22.5) = 3.83, and point 31 closes the circle at 360 degrees.
    // The points are relative to the centre, which goes into mOffset.
    member.SetCircle(0xFFFFFF00u, 10.0f, Vector3{100, 50, 100});
    const Lines3D& circle = *member.GetLines();
    ASSERT_EQ(circle.GetPointCount(), 32);
    EXPECT_NEAR(circle.GetPoints()[0].z, 10.0f, 1e-5f);
    EXPECT_NEAR(circle.GetPoints()[1].x, 10.0f * 0.3826834f, 1e-4f);
    EXPECT_NEAR(circle.GetPoints()[31].z, 10.0f, 1e-4f);
    EXPECT_FLOAT_EQ(circle.mOffset.y, 50.0f);

    BBox box{{0, 0, 0}, {1, 2, 3}};
    member.SetBox(0xFFFFFFFFu, box);
    // Twelve edges with two points each. Four edges run along each axis, so the lengths add up to
    // 4 * (1 + 2 + 3) = 24, which a missing or doubled edge would change.
    ASSERT_EQ(member.GetLines()->GetPointCount(), 24);
    float length = 0.0f;
    for (int i = 0; i < 24; i += 2)
        length += member.GetLines()->GetPoints()[i].Distance(member.GetLines()->GetPoints()[i + 1]);
    EXPECT_FLOAT_EQ(length, 4 * (1.0f + 2.0f + 3.0f));
}

TEST_F(PresentationMembers, LightMemberMakesMovesAndDeletesItsOwnLight)
{
    // A member without a light answers zeros, and its setters must be callable with nothing to act
    // on.
    LightProperty none;
    EXPECT_EQ(none.IsSpot(), 0);
    EXPECT_FLOAT_EQ(none.GetSpotAngle(), 0.0f);
    EXPECT_FLOAT_EQ(none.GetPosition().x, 0.0f);
    none.SetEnabled(1);
    none.SetFlag4();

    Scene* scene = GetRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_GT(scene->GetLightCount(), 0);
    {
        LightProperty mapLight;
        // Light numbers given to AttachSceneLight start at 1, while GetLight counts from 0. A
        // member that already has a light keeps it, so the second call with 2 changes nothing.
        mapLight.AttachSceneLight(1);
        EXPECT_EQ(mapLight.GetLight(), scene->GetLight(0));
        mapLight.AttachSceneLight(2);
        EXPECT_EQ(mapLight.GetLight(), scene->GetLight(0));
        // Place must not move a light that belongs to the scene, so its x does not become 1.
        mapLight.Place(Vector3{1, 2, 3}, Vector3{1, 1, 1}, 50.0f, nullptr);
        EXPECT_NE(mapLight.GetPosition().x, 1.0f);
    }
    EXPECT_NE(scene->GetLight(0), nullptr); // the scene's light outlives the member

    LightProperty own;
    // With no light attached, the first Place makes a dynamic one, already enabled; a second Place
    // gives it the new position.
    own.Place(Vector3{100, 64, 100}, Vector3{1, 0.5f, 0}, 200.0f, nullptr);
    ASSERT_NE(own.GetLight(), nullptr);
    EXPECT_TRUE(own.GetLight()->IsDynamic());
    EXPECT_EQ(own.IsEnabled(), 1);
    own.Place(Vector3{150, 64, 100}, Vector3{1, 0.5f, 0}, 200.0f, nullptr);
    EXPECT_FLOAT_EQ(own.GetPosition().x, 150.0f);
    own.SetEnabled(0);
    EXPECT_EQ(own.IsEnabled(), 0);
    own.SetFlag4();
    EXPECT_TRUE(own.GetLight()->GetParams().flags & kLightFlag_NoDynamicPass);
}

TEST_F(PresentationMembers, ALitActorsClientCopyShinesWithTheReplicatedValues)
{
    // The values are given as text to the server's entity only. What is checked below has reached
    // the client's copy through replication.
    ParamList params;
    params.Add("classname", "LitActor");
    params.Add("Origin", "100 64 100");
    params.Add("LightColor", "1 0.5 0");
    params.Add("LightRange", "200");
    EntityRecord* record = app->mServer->SpawnEntity(0, 0, params);
    ASSERT_NE(record, nullptr);
    Seconds(0.3f);
    // The cast is unchecked and relies on the classname given above; change the two together.
    auto* copy = static_cast<LitActor*>(ClientCopyOf(record->mEntity));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->mLight.GetLight(), nullptr);
    EXPECT_EQ(copy->mLight.IsEnabled(), 1);
    EXPECT_FLOAT_EQ(copy->mLight.GetPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(copy->mLight.GetColor().y, 0.5f);
    EXPECT_FLOAT_EQ(copy->mLight.GetRange(), 200.0f);
}

TEST_F(PresentationMembers, DecalMemberCapsItsFrameAndAnimatesItsTexture)
{
    DecalProperty member;
    char text[32];
    // No sprite has been applied yet: the index prints as -1, there are no frames, and removing or
    // updating must do nothing harmful.
    member.ToString(text, sizeof text);
    EXPECT_STREQ(text, "sprite index=-1");
    EXPECT_EQ(member.GetFrameCount(), 0);
    member.RemoveDecal();
    member.FrameUpdate(0.1f, 0);

    // Straight down onto the lobby floor.
    member.ApplyByName(nullptr, "smoke_puff", Vector3{192, 2, 160}, Vector3{0, -1, 0}, Vector3{0, 0, 1}, 8.0f, 0, 0,
                       0);
    ASSERT_NE(member.GetDecal(), 0u);
    ASSERT_EQ(member.GetFrameCount(), 4);
    // Four frames give a highest index of 3, and SetFrame clamps to it.
    member.SetFrame(1000);
    EXPECT_EQ(member.GetFrame(), 3);
    member.SetFrame(0);
    Scene* scene = GetRunningScene();
    // The record is the scene's own entry for the decal. The pointer is kept so that the texture
    // change made by FrameUpdate can be seen in it.
    const DecalRecord* record = scene->GetDecal(member.GetDecal());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mode, 16); // "blend" sprites multiply
    EXPECT_GT(PiecesOf(*scene->GetWorldSolid(), member.GetDecal()), 0);

    const Texture* first = record->texture;
    // The clock and the step passed to FrameUpdate move together, as they would in a running
    // frame. A quarter of a second brings the decal from frame 0 to frame 1.
    GameApp::mGameTime += 0.25f;
    member.FrameUpdate(0.25f, 0);
    EXPECT_EQ(member.GetFrame(), 1);
    EXPECT_NE(record->texture, first);
    // Not looping: it holds the last frame.
    GameApp::mGameTime += 5.0f;
    member.FrameUpdate(5.0f, 0);
    EXPECT_EQ(member.GetFrame(), 3);

    // The handle is copied first because RemoveDecal sets the member's own to 0, and the scene
    // must still be asked about the old one.
    const uint32_t handle = member.GetDecal();
    member.RemoveDecal();
    EXPECT_EQ(member.GetDecal(), 0u);
    EXPECT_EQ(scene->GetDecal(handle), nullptr);
}

TEST_F(PresentationMembers, ADecalWithoutNormalAwayFromSurfacesLandsInTheCellOfItsPosition)
{
    DecalProperty member;
    member.ApplyByName(nullptr, "semtex", Vector3{192, 64, 160}, Vector3{0, 0, 0}, Vector3{0, 1, 0}, 4.0f, 0, 0, 0);
    // The normal is zero, so it gives no direction towards a surface. The decal still gets one
    // target, the world cell that contains the point.
    ASSERT_EQ(member.GetTargetCount(), 1);
    const WorldSolid* world = GetRunningScene()->GetWorldSolid();
    EXPECT_EQ(member.GetTarget(0).cell, world->FindCellAt(Vector3{192, 64, 160}));
    EXPECT_NE(member.GetDecal(), 0u);
}

TEST_F(PresentationMembers, ProbesMeetingOneSolidFiveTimesListItOnce)
{
    // The locked front door's leaf stands at x 386..390 between the lobby and the hall.
    DecalProperty member;
    // The decal starts at x 380 and faces along +x, so the near side of the leaf is 6 units ahead,
    // within the size of 20.
    member.ApplyByName(nullptr, "semtex", Vector3{380, 48, 160}, Vector3{1, 0, 0}, Vector3{0, 1, 0}, 20.0f, 0, 0, 0);
    ASSERT_EQ(member.GetTargetCount(), 1);
    DynamicSolid* leaf = member.GetTarget(0).solid;
    ASSERT_NE(leaf, nullptr);
    // The leaf is a moving solid with polygons of its own, so the pieces are looked for there and
    // not on the world solid.
    EXPECT_GT(PiecesOf(*leaf, member.GetDecal()), 0);
}

TEST_F(PresentationMembers, ADecalOnATargetThatIsNeitherSolidNorSkinIsRefused)
{
    ParamList params;
    params.Add("classname", "actor");
    params.Add("Origin", "100 64 100");
    EntityRecord* record = app->mServer->SpawnEntity(0, 0, params);
    ASSERT_NE(record, nullptr);
    Seconds(0.3f);
    GameEntity* copy = ClientCopyOf(record->mEntity);
    ASSERT_NE(copy, nullptr);
    EntityHandle target;
    // The target is named through the client's copy, since the decal member works on the client
    // side.
    target.SetFromRecord(copy);
    DecalProperty member;
    member.ApplyByName(&target, "semtex", Vector3{100, 64, 100}, Vector3{0, -1, 0}, Vector3{0, 0, 1}, 4.0f, 0, 0, 0);
    // An explicit target is not replaced by whatever surface lies nearby: the refusal leaves
    // neither a decal nor a target.
    EXPECT_EQ(member.GetDecal(), 0u);
    EXPECT_EQ(member.GetTargetCount(), 0);
}

TEST_F(PresentationMembers, ACoronaFadesByWhatTheEyeSeesAndVanishesOutOfRange)
{
    // "lamp_corona" is 40 wide: out of range at 400 units.
    SpriteProperty member;
    // The corona's range is ten times its width, 40 * 10 = 400.
    member.SetSprite(SpriteIndex("lamp_corona"));
    auto* corona = dynamic_cast<CoronaSprite*>(member.GetSprite());
    ASSERT_NE(corona, nullptr);
    Frustum view;
    view.mEye = {100, 48, 160};
    // Draw comes before FrameUpdate because it decides whether the corona is visible, and the fade
    // then moves towards that answer by the given seconds.
    auto frame = [&](float seconds) {
        GameApp::mGameTime += seconds;
        corona->Draw(&view);
        member.FrameUpdate(seconds, 0);
    };
    // In the lobby, in plain view: seen at once, full after 0.15 s.
    member.SetPosition({300, 48, 160});
    // 0.13 s is just over the 0.125 s between traces, so this Draw is due for a new one.
    GameApp::mGameTime += 0.13f;
    corona->Draw(&view);
    EXPECT_EQ(corona->mVisible, 1);
    // Half of the 0.15 s fade time, so the fade stands at 0.5; the next frame supplies the other
    // half.
    member.FrameUpdate(0.075f, 0);
    EXPECT_NEAR(corona->mFade, 0.5f, 1e-3f);
    frame(0.075f);
    EXPECT_NEAR(corona->mFade, 1.0f, 1e-3f);
    // Behind the back office's wall: the trace every 0.125 s finds it hidden; gone in 0.15 s.
    member.SetPosition({450, 48, 300});
    // Two frames make 0.15 s, longer than one trace interval, so a trace falls within them
    // wherever the last one stood. The two frames after that cover a whole fade and bring it to 0.
    frame(0.075f);
    frame(0.075f);
    EXPECT_EQ(corona->mVisible, 0);
    EXPECT_LT(corona->mFade, 1.0f);
    frame(0.075f);
    frame(0.075f);
    EXPECT_FLOAT_EQ(corona->mFade, 0.0f);
    // Seen again it comes back as fast.
    member.SetPosition({300, 48, 160});
    frame(0.13f);
    frame(0.075f);
    EXPECT_EQ(corona->mVisible, 1);
    EXPECT_NEAR(corona->mFade, 1.0f, 1e-3f);
    // 400 units or more away it is not drawn and forgets its fade.
    view.mEye = {300, 48, 560};
    // The eye is exactly 400 units away along z, 560 - 160, and that already counts as out of
    // range. The fade drops from 1 to 0 within 0.01 s, so it is reset and not run down.
    frame(0.01f);
    EXPECT_EQ(corona->mVisible, 0);
    EXPECT_FLOAT_EQ(corona->mFade, 0.0f);
}

TEST_F(PresentationMembers, AShadowLiesOnTheFloorWithinSixtyUnitsOnly)
{
    SpriteProperty member;
    member.SetSprite(SpriteIndex("shadow_blob"));
    auto* shadow = dynamic_cast<ShadowSprite*>(member.GetSprite());
    ASSERT_NE(shadow, nullptr);
    // The floor is at y 0. From 30 units up it is within the trace's reach, so the corners drop
    // from 30 to 0.
    member.SetPosition({192, 30, 160});
    EXPECT_NEAR(shadow->mCorners[0].y, 0.0f, 1e-3f);
    EXPECT_NEAR(shadow->mPlane.normal.y, 1.0f, 1e-4f);
    // 100 units up the trace does not reach the floor: it lies where it is, facing up.
    member.SetPosition({192, 100, 160});
    EXPECT_NEAR(shadow->mCorners[0].y, 100.0f, 1e-3f);
    EXPECT_NEAR(shadow->mPlane.normal.y, 1.0f, 1e-4f);
    // Flat on the floor it still has height, and it is placed in the lobby.
    EXPECT_NEAR(shadow->GetBounds().max.y - shadow->GetBounds().min.y, 2.0f, 1e-3f);
    EXPECT_GT(shadow->GetCellCount(), 0);
}

} // namespace

namespace {

TEST_F(PresentationMembers, ATextSpriteWritesItsLinesOntoItsOwnTexture)
{
    UseDisplay(); // the font's glyphs are a sprite
    SpriteProperty member;
    member.SetSprite(SpriteIndex("door_label"));
    auto* text = dynamic_cast<TextSprite*>(member.GetSprite());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->mTexture, nullptr);
    TextureSurfaceBase* level = text->mTexture->GetLevel(0);
    ASSERT_NE(level, nullptr);
    // The texels are copied because the text is written into this same texture and the old content
    // is needed for comparison.
    const std::vector<uint16_t> blank(level->Texels(), level->Texels() + level->GetWidth() * level->GetHeight());
    member.SetText("EXIT");
    EXPECT_EQ(text->mRenders, 1);
    const uint16_t* texels = text->mTexture->GetLevel(0)->Texels();
    int inked = 0;
    // The bitmap font's glyphs: every changed texel is the ink makefonts gives "Hel_11pt_Blue".
    const uint16_t ink = PackDisplayColor(0xF89860);
    for (size_t i = 0; i < blank.size(); ++i) {
        inked += texels[i] != blank[i] ? 1 : 0;
        if (texels[i] != blank[i]) {
            EXPECT_EQ(texels[i], ink) << i;
        }
    }
    // Without this the colour check in the loop would also pass for a text that drew nothing.
    EXPECT_GT(inked, 10);
    // The text differs only in case, which does not count as a change, so the texture is not drawn
    // again and the counter stays at 1.
    member.SetText("exit");
    EXPECT_EQ(text->mRenders, 1);
}

} // namespace
