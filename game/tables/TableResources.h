#pragma once

#include <cstdint>

// The slot of a resource in its manager in the low 16 bits, its magic in the high 16.
using ResourceHandle = uint32_t;

// The resource and setting operations the game tables call while they load and release entries.
// The tables keep the names they read and ask this provider for handles. The default provider
// asks the engine for sprites, animations and the device's answers; sound data is the running
// engine's once its sound has started; the kinds not in place yet answer 0 (no resource) and their
// locks do nothing; the detail level is the running game's preference (2 without a game). Tests
// install their own.
class TableResources {
public:
    virtual ~TableResources() = default;

    // A 2D picture (portraits, loading-screen pictures), not locked.
    virtual ResourceHandle LoadSprite(const char* name);
    // A skeletal animation, not loaded now, not locked.
    virtual ResourceHandle LoadAnim(const char* name);
    // A texture, not locked.
    virtual ResourceHandle LoadTexture(const char* name);
    virtual void LockTexture(ResourceHandle texture);
    virtual void UnlockTexture(ResourceHandle texture);
    // Loads the texture's surface when needed; whether its level 0 has an alpha channel.
    virtual bool TextureHasAlpha(ResourceHandle texture);
    // Gives the texture an alpha channel made from its darkness, or from its luminance.
    virtual void MakeDarkenAlpha(ResourceHandle texture);
    virtual void MakeLuminanceAlpha(ResourceHandle texture);
    // Whether the device emulates modulation with alpha; whether the software rasteriser draws.
    virtual bool DeviceEmulatesModulate();
    virtual bool IsSoftwareRasterizer();
    // Sound data by name, not locked; preparing it for playback; unlocking; length in seconds.
    virtual ResourceHandle LoadSoundRes(const char* name);
    virtual void PrepareSoundRes(ResourceHandle sound);
    virtual void UnlockSoundRes(ResourceHandle sound);
    virtual float GetSoundResLength(ResourceHandle sound);
    // The game's "detail" preference: 0 low, 1 medium, 2 high.
    virtual int GetDetailLevel();
};

// The provider the tables use now; never null.
TableResources& GetTableResources();

// Installs a provider (null restores the default) and returns the previous one. The provider
// must outlive its use.
TableResources* SetTableResources(TableResources* resources);
