#pragma once

class Texture;

// What the solids need of the engine's texture kind: a texture found by name (not locked), its
// alpha channel, and locks for the solid's lifetime. Each does nothing for a null texture (no
// engine).
Texture* FindTextureByName(const char* name);
// Loads the texture when needed; true when its surface has an alpha channel.
bool TextureHasAlphaChannel(Texture* texture);
void LockTexture(Texture* texture);
void UnlockTexture(Texture* texture);
