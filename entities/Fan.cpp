#include "entities/Fan.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "engine/MathUtils.h"
#include "entities/Light.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "game/tables/TableResources.h"

EntityClass fan::kClass = EntityClass::Of<fan>("fan", kClassId, {
    ENTITY_MEMBER(mState, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mRunAngleVel, kPropertyMode_Local),
    ENTITY_MEMBER(mSpinUpTime, kPropertyMode_Local),
    ENTITY_MEMBER(mSpinDownTime, kPropertyMode_Local),
});
EntityClass discoball::kClass = EntityClass::Of<discoball>("discoball", kClassId, {
    ENTITY_UNNAMED(mRefLightPos, kPropertyMode_ServerToClient, 1),
    ENTITY_UNNAMED(mRefLightColor, kPropertyMode_ServerToClient),
    ENTITY_UNNAMED(mRefLights, kPropertyMode_Local),
    ENTITY_UNNAMED(mFacets, kPropertyMode_Local),
    ENTITY_UNNAMED(mFacetLight, kPropertyMode_Local),
    ENTITY_UNNAMED(mCoronas, kPropertyMode_Local),
    ENTITY_MEMBER(mCoronaIndex, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mNumRefLights, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mUseLights, kPropertyMode_Local),
    ENTITY_MEMBER(mCoronaUpdateTime, kPropertyMode_Local),
    ENTITY_MEMBER(mCoronaUpdateIndex, kPropertyMode_Local),
});

const EntityCommand fan::kCommands[6] = {
    {"Run", &fan::CommandRun},         {"Stop", &fan::CommandStop},         {"SpinUp", &fan::CommandSpinUp},
    {"On", &fan::CommandSpinUp},       {"SpinDown", &fan::CommandSpinDown}, {"Off", &fan::CommandSpinDown},
};

namespace {

constexpr float kTwoPi = 6.2831853f;


float ReadFloat(const ParamList& params, const char* key, float fallback)
{
    int found = 0;
    const float value = params.GetFloat(key, &found);
    return found ? value : fallback;
}

// v turned by `angle` about the y axis.
Vector3 TurnAboutY(const Vector3& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vector3{v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

Vector3 Unit(const Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? Scaled(v, 1.0f / length) : Vector3{};
}

float Lerp(float a, float b) { return RandomFloat(std::fmin(a, b), std::fmax(a, b)); }

} // namespace

fan::fan() = default;

void fan::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    mState = static_cast<uint8_t>(params.GetInt("State"));
    int found = 0;
    const float run = params.GetAngle("RunAngleVel", &found);
    mRunAngleVel = found ? run : kDefaultRunAngleVel;
    mSpinUpTime = ReadFloat(params, "SpinUp", kDefaultSpinUp);
    mSpinDownTime = ReadFloat(params, "SpinDown", kDefaultSpinDown);
    mBoundRadius = 0.0f;
    switch (mState.Get()) {
    case kFan_Stopped: Stop(); break;
    case kFan_SpinningUp: SpinUp(); break;
    case kFan_Running: Run(); break;
    case kFan_SpinningDown: SpinDown(); break;
    default: break;
    }
}

void fan::Run()
{
    mState = kFan_Running;
    mAngleTargetVel = mRunAngleVel.Get();
    mAngleVel = mRunAngleVel.Get();
    mAngleAccel = 0.0f;
}

void fan::Stop()
{
    mState = kFan_Stopped;
    mAngleTargetVel = 0.0f;
    mAngleVel = 0.0f;
    mAngleAccel = 0.0f;
}

void fan::SpinUp()
{
    // An infinite acceleration would never settle: no time means at once.
    if (!(mSpinUpTime.Get() > 0.0f)) {
        Run();
        return;
    }
    mState = kFan_SpinningUp;
    mAngleTargetVel = mRunAngleVel.Get();
    mAngleAccel = (mRunAngleVel.Get() - mAngleVel.Get()) / mSpinUpTime.Get();
}

void fan::SpinDown()
{
    if (!(mSpinDownTime.Get() > 0.0f)) {
        Stop();
        return;
    }
    mState = kFan_SpinningDown;
    mAngleTargetVel = 0.0f;
    mAngleAccel = -mAngleVel.Get() / mSpinDownTime.Get();
}

void fan::Update(float dt)
{
    if (mState.Get() == kFan_SpinningUp && !(mAngleVel.Get() < mRunAngleVel.Get()))
        Run();
    else if (mState.Get() == kFan_SpinningDown && mAngleVel.Get() <= 0.0f)
        Stop();
    actor::Update(dt);
}

void fan::Trigger()
{
    if (mState.Get() == kFan_SpinningUp || mState.Get() == kFan_Running)
        SpinDown();
    else
        SpinUp();
}

int fan::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 6, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void fan::CommandRun(GameEntity* self, char**, int, NotifyProperty*) { static_cast<fan*>(self)->Run(); }
void fan::CommandStop(GameEntity* self, char**, int, NotifyProperty*) { static_cast<fan*>(self)->Stop(); }
void fan::CommandSpinUp(GameEntity* self, char**, int, NotifyProperty*) { static_cast<fan*>(self)->SpinUp(); }
void fan::CommandSpinDown(GameEntity* self, char**, int, NotifyProperty*) { static_cast<fan*>(self)->SpinDown(); }

discoball::discoball() = default;

void discoball::Spawn(int solidId, int lightId, ParamList& params)
{
    fan::Spawn(solidId, lightId, params);
    mUseLights.Set(params.GetString("lights"));
    static const char* const kCoronaNames[] = {"corona_small", "corona_med", "corona_large"};
    const int corona = params.GetInt("coronaname");
    mCoronaIndex = 0;
    if (corona >= 1 && corona <= 3) {
        int index = 0;
        GetSpriteData(kCoronaNames[corona - 1], &index);
        mCoronaIndex = static_cast<int16_t>(index + 1);
    }
    mNumRefLights = 0;
}

bool discoball::MayUse(const char* lightName) const
{
    char list[kLightListChars + 1];
    std::strncpy(list, mUseLights.Get(), kLightListChars);
    list[kLightListChars] = '\0';
    if (list[0] == '\0')
        return true;
    char* rest = nullptr;
    for (char* word = strtok_r(list, " ,\t", &rest); word; word = strtok_r(nullptr, " ,\t", &rest))
        if (strcasecmp(word, lightName ? lightName : "") == 0)
            return true;
    return false;
}

void discoball::PostSpawn()
{
    int taken = 0;
    EntityIterator lights;
    while (taken < kMaxRefLights) {
        auto* lamp = static_cast<light*>(lights.NextOfClassId(light::kClassId));
        if (!lamp)
            break;
        if (!MayUse(lamp->GetName()) || !lamp->mLight.GetLight() || !lamp->mLight.IsSpot())
            continue;
        const Vector3 p = lamp->mLight.GetPosition();
        const Vector3 toBall = Unit(Minus(mOrigin.Get(), p));
        if (lamp->mSpotDir.Get().Dot(toBall) < 0.0f)
            continue;
        const TraceResult sight = WorldTrace(mPos.Get(), p, this, kTraceMask_World | kSightFilter, 0);
        if (sight.mDistance < kTraceNoHit)
            continue;
        mRefLightPos[taken] = p;
        mRefLightColor[taken] = lamp->mLight.GetColor();
        ++taken;
    }
    mNumRefLights = static_cast<uint8_t>(taken);
}

int discoball::RefLightCount() const { return mNumRefLights.Get() > kMaxRefLights ? kMaxRefLights : mNumRefLights.Get(); }

void discoball::CreateSceneObjects()
{
    actor::CreateSceneObjects();
    if (mCoronaIndex.Get() != 0)
        for (SpriteProperty& corona : mCoronas) {
            corona.SetSprite(mCoronaIndex.Get() - 1);
            corona.SetPosition(mPos.Get());
        }
    SwitchOffFrom(0, kLights);
    float around = 0.0f;
    for (int i = 0; i < kFacets; ++i) {
        const float tilt = RandomFloat(-kMaxTilt, kMaxTilt);
        const Vector3 tilted{0.0f, -std::sin(tilt), std::cos(tilt)};
        mFacets[i] = TurnAboutY(tilted, around);
        around += kFacetStep;
        if (around > kTwoPi)
            around -= kTwoPi;
        mFacetLight[i] = static_cast<int16_t>(kUnassigned);
    }
    for (int n = 0; n < kShuffles; ++n) {
        const int a = RandomInt(0, kFacets - 1);
        int b = RandomInt(0, kFacets - 1);
        while (b == a)
            b = RandomInt(0, kFacets - 1);
        const Vector3 swap = mFacets[a].Get();
        mFacets[a] = mFacets[b].Get();
        mFacets[b] = swap;
    }
    mCoronaUpdateTime = GameApp::mGameTime;
    mCoronaUpdateIndex = 0;
}

void discoball::SwitchOffFrom(int first, int last)
{
    for (int i = first; i < last && i < kLights; ++i)
        mRefLights[i].SetEnabled(0);
}

float discoball::FacetShare(float c)
{
    const float q = 1.0f - (1.0f - c) / (1.0f - kHalfCone);
    return q > 1.0f ? 1.0f : q;
}

void discoball::FlickerCorona()
{
    if (!(mCoronaUpdateTime.Get() < GameApp::mGameTime))
        return;
    mCoronaUpdateTime = GameApp::mGameTime + RandomFloat(0.0f, kMaxFlickerDelay);
    const int k = mCoronaUpdateIndex.Get() % kCoronas;
    Vector3 a = mPos.Get(), b = mPos.Get();
    mSolid.GetBounds(&a, &b);
    const Vector3 origin = mOrigin.Get();
    const Vector3 lo = Scaled(Plus(a, origin), 0.5f), hi = Scaled(Plus(b, origin), 0.5f);
    SpriteProperty& corona = mCoronas[k];
    corona.SetPosition(Vector3{Lerp(lo.x, hi.x), Lerp(lo.y, hi.y), Lerp(lo.z, hi.z)});
    corona.SetScale(RandomFloat(0.25f, 0.75f));
    const Vector3 colour = mRefLightColor[RandomInt(0, RefLightCount() - 1)].Get();
    corona.SetColorRGB(colour.x, colour.y, colour.z);
    corona.SetAlpha(RandomFloat(0.25f, 0.75f));
    mCoronaUpdateIndex = static_cast<uint8_t>(k == kCoronas - 1 ? 0 : k + 1);
}

void discoball::Reflect()
{
    const int detail = GetTableResources().GetDetailLevel();
    const int limit = detail == 0 ? 0 : detail == 1 ? 4 : kLights;
    const int lights = RefLightCount();
    const Vector3 origin = mOrigin.Get();
    mPlaced = 0;
    for (int i = 0; i < kFacets && mPlaced < limit; ++i) {
        const Vector3 f = TurnAboutY(mFacets[i].Get(), mAngle.Get());
        if (static_cast<uint16_t>(mFacetLight[i].Get()) == kUnassigned)
            mFacetLight[i] = static_cast<int16_t>(i % lights);
        const int s = mFacetLight[i].Get() % lights;
        const Vector3 d = Unit(Minus(origin, mRefLightPos[s].Get()));
        const float c = -d.Dot(f);
        const float q = FacetShare(c);
        if (!(c >= kMinFacing && q > 0.0f))
            continue;
        const Vector3 r = Unit(Minus(d, Scaled(f, 2.0f * d.Dot(f))));
        const uint32_t mask = (s & 3) == 0 ? kBeamMaskWithSkins : kBeamMask;
        const TraceResult hit = ClientWorldTrace(origin, Plus(origin, Scaled(r, kBeamReach)), this, mask, 0);
        if (hit.mDistance >= kTraceNoHit) {
            mRefLights[mPlaced].SetEnabled(0);
            break;
        }
        const Vector3 at = Plus(origin, Scaled(r, std::sqrt(hit.mDistance) - kShortOfHit));
        mRefLights[mPlaced].Place(at, Scaled(mRefLightColor[s].Get(), q), q * 8.0f + 12.0f, nullptr);
        mRefLights[mPlaced].SetEnabled(1);
        ++mPlaced;
    }
    // All the rest: lights placed at a higher detail level must not stay on.
    SwitchOffFrom(mPlaced, kLights);
}

void discoball::UpdateSceneObjects(float dt)
{
    actor::UpdateSceneObjects(dt);
    if (RefLightCount() == 0 || mState.Get() == kFan_Stopped) {
        SwitchOffFrom(0, kLights);
        for (ShortProperty& facetLight : mFacetLight)
            facetLight = static_cast<int16_t>(kUnassigned);
        mPlaced = 0;
        return;
    }
    FlickerCorona();
    for (SpriteProperty& corona : mCoronas)
        corona.FrameUpdate(dt, 0);
    Reflect();
}

int discoball::GetRenderObjects(RenderObject** out, int capacity)
{
    if (mVisible.Get() == 0)
        return 0;
    int count = 0;
    if (mState.Get() != kFan_Stopped && mCoronaIndex.Get() != 0)
        for (SpriteProperty& corona : mCoronas)
            count += corona.GetRenderSprite(out + count, capacity - count);
    return count + actor::GetRenderObjects(out + count, capacity - count);
}
