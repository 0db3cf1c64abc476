#pragma once

class GameEntity;

// Cross-fades the music and the ambient loop of the cell the player is in. Least form: it keeps
// the cell and mode it was last given and plays nothing.
class CellSoundMixer {
public:
    CellSoundMixer() = default;
    virtual ~CellSoundMixer() = default;
    CellSoundMixer(const CellSoundMixer&) = delete;
    CellSoundMixer& operator=(const CellSoundMixer&) = delete;

    // Every frame in which the player view is the main view and the eye lies in a cell.
    virtual void Update(GameEntity* cell, int dynamic);

    GameEntity* GetCell() const { return mCell; }
    int GetDynamic() const { return mDynamic; }

private:
    GameEntity* mCell = nullptr;
    int mDynamic = 0;
};
