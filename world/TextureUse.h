#pragma once

#include <cstdint>

class Texture;
class TextureSurfaceBase;

// What the solids need of the engine's texture kind: a texture found by name (not locked), its
// alpha channel, and locks for the solid's lifetime. Each does nothing for a null texture (no
// engine).
Texture* FindTextureByName(const char* name);
// Loads the texture when needed; true when its surface has an alpha channel.
bool TextureHasAlphaChannel(Texture* texture);
void LockTexture(Texture* texture);
// The engine's lightmap switches as the drawing reads them: texture mode 4, a multitexture
// shader for one pass with two stages, the lightmap pass's blend mode (8 for mono lightmaps,
// else the rasteriser's), the scroll offset of a scrolling polygon's texture.
bool LightmapsDrawn();
bool TwoStageTexturing();
int LightmapBlendMode();
float TextureScroll(uint16_t polygonFlags);
// The texture's frame (mip level) of that index, its last one past the count; loads when needed.
// Null for a null texture.
TextureSurfaceBase* GetTextureFrame(Texture* texture, int frame);
void UnlockTexture(Texture* texture);
