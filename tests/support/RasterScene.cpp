#include "support/RasterScene.h"

#include "engine/ColourFormat.h"
#include "engine/PolygonClip.h"

RasterScene::RasterScene()
{
    const ColourFormat display = ColourFormat::Display();
    const ColourFormat alpha = ColourFormat::AlphaTexture();
    mBricks.Allocate(32, 32, 0);
    mChecks.Allocate(16, 16, 0);
    mGlass.Allocate(16, 16, 0);
    mGrille.Allocate(16, 16, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool mortar = (y % 8) < 2 || ((x + (y / 8 % 2) * 8) % 16) < 2;
            mBricks.Texels()[y * 32 + x] = mortar ? display.Pack(200, 200, 190) : display.Pack(160, 60, 40);
        }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool dark = ((x / 4) + (y / 4)) & 1;
            mChecks.Texels()[y * 16 + x] = dark ? display.Pack(40, 40, 120) : display.Pack(220, 220, 240);
            mGlass.Texels()[y * 16 + x] = alpha.Pack(120, 200, 240, 128);
            const bool bar = (x % 8) < 2 || (y % 8) < 2;
            mGrille.Texels()[y * 16 + x] = bar ? alpha.Pack(240, 240, 0, 255) : alpha.Pack(0, 0, 0, 0);
        }
}

void RasterScene::Quad(Rasterizer& r, TextureSurfaceBase* texture, int mode, float x0, float y0, float x1, float y1,
                       float z, float repeat, uint32_t diffuse, uint32_t specular)
{
    const Vertex32 camera[4] = {{x0, y1, z, 0, diffuse, specular, 0, 0},
                                {x1, y1, z, 0, diffuse, specular, repeat, 0},
                                {x1, y0, z, 0, diffuse, specular, repeat, repeat},
                                {x0, y0, z, 0, diffuse, specular, 0, repeat}};
    // The view volume |x| < z, |y| < z, z > near: what leaves it is clipped off.
    Plane planes[5];
    const float n[5][4] = {{0, 0, 1, -r.mNear}, {1, 0, 1, 0}, {-1, 0, 1, 0}, {0, 1, 1, 0}, {0, -1, 1, 0}};
    for (int i = 0; i < 5; ++i) {
        planes[i].normal = {n[i][0], n[i][1], n[i][2]};
        planes[i].d = n[i][3];
    }
    Vertex32 clipped[kMaxClipVertices];
    const int count = ClipPolygon32(clipped, camera, 4, planes, 5, 0);
    for (int i = 0; i < count; ++i) {
        Vertex32& v = clipped[i];
        v.rhw = 1.0f / v.z;
        v.x = r.mCentreX + r.mScaleX * v.x * v.rhw;
        v.y = r.mCentreY - r.mScaleY * v.y * v.rhw;
        v.z = r.ScreenDepth(v.rhw);
    }
    if (count < 3)
        return;
    r.SetBlendMode(mode);
    r.SetTexture(texture, 0);
    r.DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, clipped, count, 0);
}

void RasterScene::Draw(Rasterizer& r)
{
    // A far wall filling the view, cut by all four side planes.
    Quad(r, &mBricks, 1, -300, -300, 300, 300, 200, 4);
    // A nearer wall over its left half, and one behind the far wall that never shows.
    Quad(r, &mChecks, 1, -60, -40, -5, 40, 100, 2);
    Quad(r, &mChecks, 1, 10, -40, 60, 40, 250, 2);
    // Glass over the middle, a grille on the right, the no-repeat kind at the bottom.
    Quad(r, &mGlass, 9, -20, -20, 20, 20, 60, 1);
    Quad(r, &mGrille, 10, 15, -30, 45, 30, 80, 1);
    Quad(r, &mGlass, 11, -50, -45, -10, -25, 90, 1);
}
