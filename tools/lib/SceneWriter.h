#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/Vector3.h"

// The contents of a scene file (".scn", tag NCSM, version 1.13) as plain data, and the writer that
// lays it out byte for byte as the game's reader expects. The writer writes what it is given:
// counts come from the vectors, every index is taken as it stands.

struct ScenePlane {
    Vector3 normal;
    float d = 0.0f;
};

struct ScenePolygonData {
    std::string texture;
    uint16_t flags = 0;
    uint16_t alpha = 255;
    float lightmapOriginS = 0.0f;
    float lightmapOriginT = 0.0f;
    uint8_t lightmapWidth = 0;
    uint8_t lightmapHeight = 0;
    uint16_t lightmapStepU = 0;
    uint16_t lightmapStepV = 0;
    uint32_t firstCorner = 0;
    uint16_t plane = 0;
    uint8_t cornerCount = 0;
    uint16_t lightBlocker = 0;
    // Written after the record when not empty (one word per corner).
    std::vector<uint32_t> vertexColours;
    float lightmapFrame[9] = {};
};

struct SceneNodeData {
    uint16_t plane = 0xFFFF;
    uint16_t contents = 0;
    // For a leaf: polygon count and first polygon.
    uint16_t front = 0;
    uint16_t back = 0;
    uint16_t cell = 0xFFFF;
    uint16_t lightBlocker = 0;
};

struct SceneTreeData {
    Vector3 min;
    Vector3 max;
    std::vector<uint16_t> polygons;
    std::vector<SceneTreeData> children;
};

struct ScenePortalData {
    std::string name;
    uint32_t target = 0xFFFF;
    ScenePlane plane;
    uint32_t noTint = 0;
    std::vector<Vector3> points;
    Vector3 boxMin;
    Vector3 boxMax;
};

struct SceneCellData {
    std::string name;
    std::vector<uint16_t> leaves;
    std::vector<ScenePortalData> portals;
    std::string skybox;
    SceneTreeData tree;
};

struct SceneSolidData {
    uint32_t root = 0;
    std::vector<ScenePolygonData> polygons;
    std::vector<SceneNodeData> nodes;
    std::vector<ScenePlane> planes;
    std::vector<Vector3> vertices;
    std::vector<float> texCoords; // u, v pairs
    std::vector<uint32_t> vertexIndices;
    std::vector<uint32_t> texCoordIndices;
    // The world solid only: its cells (the header's cell count is cellCount) and names.
    bool world = false;
    uint32_t cellCount = 0;
    std::vector<SceneCellData> cells;
    std::vector<std::string> names;
};

struct SceneEntityData {
    // The index of the entity's movable solid in the scene's solids, 0xFFFFFFFF for none.
    uint32_t number = 0xFFFFFFFF;
    std::vector<std::pair<std::string, std::string>> pairs;
};

struct SceneData {
    uint32_t version = 0x010D;
    std::vector<SceneSolidData> solids;
    std::vector<SceneEntityData> entities;
    // Bytes appended after the entity blocks (a lightmap section), and the header's lightmap
    // record count and offset; an offset of 0 here means the end of the entity blocks.
    std::vector<uint8_t> lightmapSection;
    uint32_t lightmapRecordCount = 0;
    uint32_t lightmapOffset = 0;
};

// The file's bytes. When given, boundaries receives the offset at which each block ends: the
// header, every solid's parts (header, polygons, nodes, planes, vertices, texture coordinates,
// both index arrays, lightmap frames, each cell, the names), every entity block.
std::vector<uint8_t> WriteScene(const SceneData& scene, std::vector<size_t>* boundaries = nullptr);

// Writes the bytes to a file; false when it cannot be written whole.
bool WriteSceneFile(const std::string& path, const SceneData& scene);
