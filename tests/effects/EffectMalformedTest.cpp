/*
 * Feeds unusual parameter texts to effects made by class name and runs them for a few frames.
 * Every class in the first list meets every text in the second at three places, which makes 16 *
 * 14 * 3 = 672 effects. Each is created through the plugin registry, parsed, updated and asked for
 * its render objects by the test itself. The checks cover only creation and the number of objects
 * returned, so other trouble has to show as a crash or a sanitizer report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "effects/Effect.h"
#include "game/OfficeGameFixture.h"
#include "game/tables/ParamList.h"
#include "objects/PluginRegistry.h"
#include "world/RenderObject.h"

// Every effect class with parameters no table should hold, in the running office game: nothing
// crashes, reads out of bounds or computes undefined results (run under the sanitizer build).

namespace {

// These names are looked up in the registry, so each must match a registered effect class or the
// creation check stops the test.
const char* const kClasses[] = {
    "MultiEffects", "SpriteExp",   "LightEffect",  "LightFlash",     "LightFlicker",  "Sparks",
    "SoundEffect",  "DecalEffect", "SmokeEffect",  "ThrowSkinEffect", "ShellCasing",  "MagazineEffect",
    "MeshExplosion", "RainEffect", "MissileEffect", "LaserEffect",
};

// The numbers sit at the edges of their types: -2147483648 cannot be negated in a 32-bit int, and
// multiplying two values of 1e38 overflows a float to infinity.
const char* const kTexts[] = {
    "",
    "count=-5, size=-1, trace=-7",
    "count=2147483647, trace=1000000",
    "count=-2147483648",
    "count=99999999999999999999",
    "duration=0, speed=0, rate=0, life=0, travel_time=0, sound_delay=0, attack=0, decay=0, sustain=0, "
    "release=0, flicker1=0, flicker2=0, minlife=0, maxlife=0, LifeTime=0",
    "duration=-1, speed=-2, rate=-0.000001, attack=-1, decay=-1, sustain=-1, release=-1, factor=-5, "
    "minlife=-1, maxlife=-2, minrange=-5, maxrange=-9",
    "color=nan nan nan, flashcolor=nan 1 1, holdcolor=inf 0 0, target=nan nan nan, drift=inf 0 0, "
    "axes=nan nan nan, minrot=nan nan nan, maxrot=inf inf inf, up=nan nan nan",
    "range=nan, flashrange=inf, spread=nan, factor=nan, angle=nan, anglevel=inf, Elasticity=nan, depth=nan",
    "range=1e38, size=1e38, Elasticity=1e38, BoundRadius=1e38, anglevel=1e38, angle=1e38, rise=1e38, "
    "offset=1e38, color=1e38 -1e38 1e38",
    "sprite=no_such, mesh=no_such, Skin=no_such, sound=no_such, splash=no_such, hit_effect=no_such, "
    "hit_sound=no_such, flameA=no_such, flameB=no_such, corona=no_such, BounceSound=no_such*, "
    "ThrowSound=no_such, 0=no_such, 1=no_such",
    "target=x:y, blocker=999, hit_target=1, hit_effect=dust_grey, sound_delay=0.1, travel_time=0.05",
    "target=4294967295:4294967295, blocker=-3, fade=1, sprite=explosion, BounceSound=*, Skin=",
    "blocker=2, count=4096, sprite=, mesh=, 0=rain",
};

class EffectMalformed : public OfficeGameFixture {};

TEST_F(EffectMalformed, NoClassBreaksOnAnyParameterText)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An ordinary place, one made of NaN, and a very distant one whose zero direction has no
    // length to normalise by.
    const Vector3 places[][2] = {
        {{200.0f, 40.0f, 160.0f}, {0.0f, 1.0f, 0.0f}},
        {{nan, nan, nan}, {nan, nan, nan}},
        {{1e30f, -1e30f, 1e30f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const char* name : kClasses) {
        for (const char* text : kTexts) {
            for (const auto& place : places) {
                std::unique_ptr<Effect> effect(
                    PluginRegistry::Global().CreateAs<Effect>(kPluginType_Effect, name, 0));
                ASSERT_NE(effect, nullptr) << name;
                ParamList params;
                params.ParseText(text);
                effect->Parse(&place[0], &place[1], params);
                RenderObject* out[8] = {};
                for (int frame = 0; frame < 6; ++frame) {
                    // The test owns these effects, so it moves the clock by the same 0.05 s it
                    // passes to the update.
                    GameApp::mGameTime += 0.05f;
                    effect->Update(0.05f);
                    const int n = effect->GetRenderObjects(out, 8);
                    ASSERT_GE(n, 0) << name << " " << text;
                    ASSERT_LE(n, 8) << name << " " << text;
                    // With room for no objects the answer must be 0, even when the call before it
                    // returned some.
                    EXPECT_EQ(effect->GetRenderObjects(out, 0), 0) << name << " " << text;
                }
            }
        }
        // Whatever they spawned runs in the client's frames.
        Seconds(0.3f);
    }
}

}  // namespace
