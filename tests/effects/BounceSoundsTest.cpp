/*
 * Checks how a shell casing turns the bounce text of its parameters into sound table indices. The
 * fixture writes a small sound table to a temporary directory and makes that directory the game's
 * file source. The test then parses each text into a fresh casing and compares its count and
 * indices with lookups by name in the same table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/ThrownSkin.h"
#include "game/GameAppFixture.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "objects/ClassRegistrations.h"
#include "support/DirectorySource.h"
#include "support/FatalCapture.h"
#include "support/TempDir.h"

// The bounce sounds a thrown model reads from "BounceSound": one name, or a numbered series.

namespace {

class BounceSounds : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        RegisterAllClasses();
        // The default line comes first and so is entry 0, the index an unknown name is expected to
        // give.
        mData.Write("sounds.dat", "Sounds\n{\n"
                                  "default snd_default\n"
                                  "tink1   snd_a\n"
                                  "tink2   snd_b\n"
                                  "tink4   snd_c\n"
                                  "tink9   snd_d\n"
                                  "tink10  snd_e\n"
                                  "clack   snd_f\n"
                                  "}\n");
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(mData.Path()));
        // The old list is gone before the new one is handed over, so nothing may read a file
        // between these two steps.
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
    }

    TempDir mData;
};

TEST_F(BounceSounds, AStarTakesEveryDigitOneToNineThatExistsAndAPlainNameOne)
{
    struct Case {
        std::string bounce;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"tink*", {"tink1", "tink2", "tink4", "tink9"}},  // past the gap at 3; never 10
        {"clack", {"clack"}},
        {"tink2", {"tink2"}},
        {"none*", {}},
        {"*", {}},
        // Cut at 79 characters, the star with it: one plain name the table lacks (its entry 0).
        {std::string(79, 'x') + "tink*", {std::string(79, 'x')}},
    };
    for (const Case& c : cases) {
        ParamList params;
        params.Add("BounceSound", c.bounce.c_str());
        ShellCasing shell;
        const Vector3 at{};
        ASSERT_EQ(CaptureFatal([&] { shell.Parse(&at, &at, params); }), "") << c.bounce;
        // The count is asserted first because the loop below uses it as the bound for its indices.
        ASSERT_EQ(shell.GetBounceSoundCount(), static_cast<int>(c.sounds.size())) << c.bounce;
        for (size_t i = 0; i < c.sounds.size(); ++i) {
            int index = 0;
            GetSoundData(c.sounds[i].c_str(), &index);
            EXPECT_EQ(shell.GetBounceSound(static_cast<int>(i)), index) << c.bounce << " " << i;
        }
    }
}

}  // namespace
