#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writers of the skeletal model formats the engine reads: the skeleton block that skin (.gsm) and
// animation (.gsa) files share, and the two files around it.

struct ModelChannel {
    uint16_t bone = 0;
    std::string name;
};

struct ModelBone {
    std::string name;
    uint16_t parent = 0xFFFF;
    std::array<float, 3> position{};
    std::array<float, 4> rotation{0, 0, 0, 1};
};

struct ModelSkeleton {
    std::vector<ModelChannel> channels;
    std::vector<ModelBone> bones;
};

// Appends little-endian values to a byte vector.
class ByteSink {
public:
    void U8(uint8_t v) { mBytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void F32(float v);
    void Floats(const float* v, int count);
    void Bytes(const void* data, size_t count);
    // A u16 length and the text's bytes without terminator.
    void Name(const std::string& text);

    std::vector<uint8_t>& Data() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

void WriteSkeletonBlock(ByteSink& out, const ModelSkeleton& skeleton);

struct GsmMaterial {
    std::string name;
    // Mode and texture index of each texture slot; the first is the one drawn.
    std::vector<std::pair<uint16_t, uint16_t>> slots;
    uint16_t secondValue = 1;
    std::array<float, 3> colour{1, 1, 1};
    float transparency = 0.0f;
};

struct GsmGrip {
    std::string name;
    // Three rotation rows, then the translation.
    std::array<float, 12> transform{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    uint16_t bone = 0;
};

struct GsmBlendedVertex {
    std::vector<std::pair<uint16_t, float>> sources;
};

// Everything a .gsm file holds, in file order.
struct GsmModel {
    bool olderTag = false;
    uint16_t version = 0x405;
    ModelSkeleton skeleton;
    // Bone, first vertex, vertex count, unused.
    std::vector<std::array<uint16_t, 4>> spans;
    std::vector<std::array<float, 3>> vertices;
    std::vector<GsmBlendedVertex> blended;
    std::vector<std::array<float, 2>> texCoords;
    // Texture coordinate, vertex, normal group, 5-5-5 colour.
    std::vector<std::array<uint16_t, 4>> corners;
    std::vector<std::array<uint16_t, 3>> triangles;
    // Material, first triangle, triangle count, unused.
    std::vector<std::array<uint16_t, 4>> groups;
    // Triangles of each normal group.
    std::vector<std::vector<uint16_t>> normalGroups;
    // Texture paths (directories separated by backslashes).
    std::vector<std::string> textures;
    std::vector<GsmMaterial> materials;
    std::vector<GsmGrip> grips;
    std::vector<GsmGrip> grippers;
};

std::vector<uint8_t> BuildGsm(const GsmModel& model);

struct GsaFrame {
    std::array<float, 3> rootPosition{};
    std::array<float, 4> rootRotation{0, 0, 0, 1};
    // Three floats per skeleton bone.
    std::vector<float> positions;
    // Four floats per driven bone (every bone when none is listed).
    std::vector<float> rotations;
    std::vector<std::string> events;
};

struct GsaAnimation {
    uint16_t version = 0x402;
    ModelSkeleton skeleton;
    // One per skeleton bone; zeros when empty.
    std::vector<uint16_t> boneTable;
    std::vector<uint16_t> drivenBones;
    std::vector<GsaFrame> frames;
    // Ends the file after the driven bones, as a file of an animation without frames may.
    bool omitFrameCount = false;
};

std::vector<uint8_t> BuildGsa(const GsaAnimation& animation);

// The 16-bit surface colour of a colour word 0x00BBGGRR (each channel's top five bits).
uint16_t SurfaceColourOf(uint32_t colourWord);

// Writes bytes to a file; false when it cannot be written.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);
