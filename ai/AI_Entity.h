#pragma once

#include <cstdint>

struct AIPoint;

// The AI director. For now it holds the director's static operations that the navigation map
// and the searches use: the tuning settings' loading and the traces between AI points.
class AI_Entity {
public:
    // What TraceSegment reports it hit: nothing of interest (or nothing), or a surface of code 128.
    static constexpr int kHit_None = 0;
    static constexpr int kHit_Cover = 7;
    // TraceSegment's out distance when nothing is hit.
    static constexpr int32_t kNoHitDistance = 9999999;

    // Reads the AI's 73 tuning keys from the configuration table in their order into gAIParams;
    // an absent key gives its default.
    static void LoadParameters();

    // Traces the world geometry from `from` to `to`, the end lengthened by one world unit on every
    // axis where the two differ; the geometry's content mask 0x80 when traceFlag is set, else 0x9C.
    // `distance` receives the hit's distance in AI units (at least 1 for any distance above 0),
    // or kNoHitDistance; `surfaceFlag` bit 0x400 of the hit's surface code, left as it was for a
    // surface code whose low byte is not 0, 4, 8, 16 or 128. Returns kHit_Cover for code 128.
    static int TraceSegment(const AIPoint& from, const AIPoint& to, int traceFlag, int32_t* distance,
                            int32_t* surfaceFlag);
    // A clear world trace from a to b: the geometry only, or also the entities when geometryOnly
    // is 0.
    static bool LineOfSight(const AIPoint& a, const AIPoint& b, int geometryOnly);
};
