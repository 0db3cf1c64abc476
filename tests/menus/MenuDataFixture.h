#pragma once

#include <string>

#include "engine/BitmapSurface.h"
#include "engine/DDSurface.h"
#include "engine/ObjectRegistry.h"
#include "engine/FileManager.h"
#include "engine/Sprite.h"
#include "game/GameAppFixture.h"
#include "menus/MenuButton.h"
#include "menus/MenuScreen.h"
#include "support/DirectorySource.h"
#include "tools/lib/MenuArtWriter.h"

// The game application on the fake display with a menu file of the test's own: "Main" with a
// hover page and three buttons, "Second" with three pages (the first holding two buttons) and a
// button back. The files come from the test's directory first, then from the demo.
class MenuDataFixture : public GameAppFixture {
protected:
    static constexpr const char* kMenuFile = "TestMenu.dat";
    static constexpr uint32_t kButtonColour = 0x3080C0;
    static constexpr uint32_t kTipColour = 0xE0E040;
    static constexpr uint32_t kPageBColour = 0x40E040;
    static constexpr uint32_t kPageCColour = 0xE04040;
    static constexpr uint32_t kBackground = 0x204060;
    // Record indexes of "Main" (the page first) and of "Second".
    enum { kMain_Tip = 0, kMain_Go = 1, kMain_Hint = 2, kMain_Act = 3 };
    enum { kSecond_PageA = 0, kSecond_PageB = 1, kSecond_PageC = 2, kSecond_Back = 3 };
    // Where pages sit: page i in slot (pages - 1 - i).
    enum { kSlot_PageC = 0, kSlot_PageB = 1, kSlot_PageA = 2 };

    void SetUp() override
    {
        GameAppFixture::SetUp();
        // The menus' 800 x 600 window, as the main menu sets it.
        EngineGlobals::mClientWidth = 800;
        EngineGlobals::mClientHeight = 600;
        UseDisplay();
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(dir.Path()));
        files->AddPathsFrom("vedidadu.ini", "Trov3Demo");
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
        const auto strip = [&](const char* name, int w, int h, int frames, uint32_t colour) {
            dir.Write(std::string(name) + ".bmp", EncodeBmp24(menu_art::DrawStrip(w, h, frames, colour)));
        };
        strip("strip4", 40, 20, 4, kButtonColour);
        strip("tipbadge", 20, 20, 1, kTipColour);
        strip("badgeB", 20, 20, 1, kPageBColour);
        strip("badgeC", 20, 20, 1, kPageCColour);
        dir.Write("main_bg.bmp", EncodeBmp24(menu_art::DrawStrip(800, 600, 1, kBackground)));
        dir.Write(kMenuFile, kMenuText);
    }

    void TearDown() override
    {
        GameAppFixture::TearDown();
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }

    static MenuButton* Button(MenuScreen* screen, int slot) { return dynamic_cast<MenuButton*>(screen->GetWidget(slot)); }
    static MenuScreen* Page(MenuScreen* screen, int slot) { return dynamic_cast<MenuScreen*>(screen->GetWidget(slot)); }
    // A button's centre: buttons are 40 x 20 at their record's place.
    static WindowPoint Centre(const MenuButton* button) { return {button->GetPosition().x + 20, button->GetPosition().y + 10}; }

    DDSurface* Screen() { return app->GetSprite(app->mScreenSprite)->GetSurface(); }
    void ClearScreen() { Screen()->FillRect(0, nullptr, 1.0f); }
    // A one-frame strip's panel on the screen.
    static uint32_t PanelOnScreen(uint32_t colour) { return OnScreen(menu_art::FrameColour(colour, 0, 1)); }
    static uint32_t OnScreen(uint32_t rgb)
    {
        const uint32_t r = (rgb >> 16) & 0xF8, g = (rgb >> 8) & 0xFC, b = rgb & 0xF8;
        return r | g << 8 | b << 16;
    }
    void Deliver() { EngineGlobals::mObjectRegistry->DispatchMessages(); }

    static constexpr const char* kMenuText = R"(// The test's menus.
Lines before the list are not read
{
Main
{
	Tip
	{
		Sprites
		{
		tipbadge tipbadge 1 500 500
		}
	}
	Background
	{
	main_bg
	}
	Buttons
	{
	go   strip4 4 100 100 None None Second
	hint strip4 4 100 200 None Tip  None
	act  strip4 4 100 300 None None None DoIt
	}
}
Second
{
	PageA
	{
		Buttons
		{
		a1 strip4 4 10 400 None None None
		a2 strip4 4 60 400 None None None
		}
	}
	PageB
	{
		Sprites
		{
		bbadge badgeB 1 600 100
		}
	}
	PageC
	{
		Sprites
		{
		cbadge badgeC 1 600 100
		}
	}
	Buttons
	{
	back strip4 4 100 100 None None Main
	}
}
}
)";

    TempDir dir;
};
