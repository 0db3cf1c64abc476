#pragma once

#include <cstdint>
#include <vector>

#include "engine/Geometry.h"

class Scene;
class SceneLight;
class Solid;
class WorldCell;
class WorldSolid;
struct SolidPolygon;

// Where the builder shows its progress and asks its questions: the game's window, or a tool's
// standard output.
class LightmapBuildHost {
public:
    virtual ~LightmapBuildHost() = default;
    virtual void ShowProgress(const char* text) = 0;
    // Takes one pending key press; 1 when it was Escape.
    virtual int EscapePressed() = 0;
    // A question with Yes and No; 1 for Yes.
    virtual int Ask(const char* text, const char* caption) = 0;
    virtual void Tell(const char* text, const char* caption) = 0;
    // The build is over: the window title is cleared.
    virtual void Finish() = 0;
};

// The host of the running game: the title of a window or the screen sprite in full screen,
// Escape from the window system's queue, the platform's message boxes.
class WindowBuildHost : public LightmapBuildHost {
public:
    void ShowProgress(const char* text) override;
    int EscapePressed() override;
    int Ask(const char* text, const char* caption) override;
    void Tell(const char* text, const char* caption) override;
    void Finish() override;
};

// Computes a loaded scene's lightmaps from its static lights, packs them into the cells' blocks
// and saves the scene file with them. One builder serves one build.
class LightmapBuilder {
public:
    static constexpr uint32_t kDataAreaSize = 0x1000000;
    static constexpr uint32_t kCellBlockSize = 0x800000;
    static constexpr uint32_t kMaxLevels = 15376;
    static constexpr int kMaxSide = 128;
    static constexpr int kProgressEvery = 100;
    static constexpr float kBias = 0.25f;
    static constexpr int kProbes = 5;
    static constexpr int kSubSamples = 4;
    static constexpr float kBoxGrowth = 48.0f;
    static constexpr float kFacingEpsilon = 0.01f;
    static constexpr int kFullLevel = 63;
    static constexpr uint8_t kEscapeKey = 0x1B;

    explicit LightmapBuilder(LightmapBuildHost* host);
    ~LightmapBuilder();
    LightmapBuilder(const LightmapBuilder&) = delete;
    LightmapBuilder& operator=(const LightmapBuilder&) = delete;

    // Builds with the scene's lights and saves; 1 when built, 0 when refused or cancelled (the
    // scene is then as it was loaded).
    int CreateLightmaps(Scene* scene, int supersample);

    // Texel samples taken by the last build (for the benchmarks).
    uint64_t GetSampleCount() const { return mSamples; }

private:
    struct SurfaceMap {
        int cell = 0;
        int surface = 0;
        std::vector<uint8_t> used;
    };
    struct Saved;

    void AssignLightmapSurfaces();
    void AllocateLightmapSurface(int cell);
    int CalculateLightmaps(uint32_t polygonIndex);
    int FindLitSample(float s, float t, Vector3* out, int probes, int countAll);
    int SampleLight(const Vector3& point, const Plane& plane, float bias, float* intensity) const;
    void PackLightmapData();
    void PackCellLightmaps();
    int ShowLightmapProgress(const char* text, int check);
    Vector3 MapPoint(float s, float t) const;
    void SelectPolygon(Solid* solid, uint32_t index);
    bool Cancelled(int lightIndex);

    LightmapBuildHost* mHost;
    Scene* mScene = nullptr;
    WorldSolid* mWorld = nullptr;
    Solid* mSolid = nullptr;
    int mSolidIndex = 0;
    SceneLight* mLight = nullptr;
    SolidPolygon* mPolygon = nullptr;
    Plane mPlane;
    int mWidth = 0;
    int mHeight = 0;
    int mCellIndex = 0;
    const float* mMapping = nullptr;
    std::vector<uint8_t> mLevels;
    int mDone = 0;
    int mTotal = 0;
    int mLastPercent = -1;
    std::vector<uint8_t> mData;
    uint32_t mDataOffset = 1;
    int mSupersample = 1;
    std::vector<SurfaceMap> mMaps;
    uint64_t mSamples = 0;
};
