#pragma once

#include "ui/UIWindow.h"

class GameEntity;
class RenderObject;

// The in-game window of the local player, made by the client for the player's character once
// that character exists on the client. The client owns it through the application's window list.
class HUD : public UIWindow {
public:
    // The character is the client's copy of the local player's "char" entity; it must outlive
    // the HUD (the client deletes the HUD before its entities).
    explicit HUD(GameEntity* character);
    ~HUD() override;

    // Lays the HUD out for the current window size.
    virtual void OnWindowResize();
    // One game-button change (codes 0 to 51); non-zero when the HUD acted on it.
    virtual int HandleCommand(int button, int pressed);
    // Appends at most `capacity` drawables of the player view to `out`; answers how many.
    virtual int CollectDrawables(RenderObject** out, int capacity);

    GameEntity* GetCharacter() const { return mCharacter; }

private:
    GameEntity* mCharacter;
};
