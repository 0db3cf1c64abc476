/*
 * Serialises skeletal models and animations into byte vectors, field by field in file order. Both
 * builders append to a ByteSink, which fixes the byte order, and both call WriteSkeletonBlock
 * right after their header, so a change there alters both formats. The files carry no offsets: a
 * reader finds each block by the counts and lengths before it, so the order of the writes is the
 * format. Counts are cut to 16 bits without a check, so the lists they count must stay within
 * 65535 entries.
 */
#include "tools/lib/ModelWriters.h"

#include <cstring>
#include <fstream>

namespace {
const uint8_t kGsmOlderTag[16] = {0xc3, 0xea, 0x07, 0x6c, 0x99, 0x0d, 0xd2, 0x11,
                                  0x87, 0x2b, 0x00, 0x20, 0xaf, 0xe6, 0x36, 0xee};
const uint8_t kGsmTag[16] = {0x72, 0xf6, 0x63, 0x1e, 0x5e, 0x47, 0xd2, 0x11,
                             0x87, 0x99, 0x00, 0x20, 0xaf, 0xe6, 0x36, 0xee};
const uint8_t kGsaTag[16] = {0xcf, 0xd0, 0x09, 0xa8, 0x2a, 0x1f, 0xd2, 0x11,
                             0x87, 0x49, 0x00, 0x20, 0xaf, 0xe6, 0x36, 0xee};

template <size_t N>
void Words(ByteSink& out, const std::array<uint16_t, N>& words)
{
    for (uint16_t w : words)
        out.U16(w);
}

// Despite the name, a record may have any fixed number of words; only the number of records is
// stored, so the reader must know N.
template <size_t N>
void QuadList(ByteSink& out, const std::vector<std::array<uint16_t, N>>& records)
{
    out.U16(static_cast<uint16_t>(records.size()));
    for (const auto& r : records)
        Words(out, r);
}

void Grips(ByteSink& out, const std::vector<GsmGrip>& grips)
{
    out.U16(static_cast<uint16_t>(grips.size()));
    for (const GsmGrip& grip : grips) {
        out.Name(grip.name);
        out.Floats(grip.transform.data(), 12);
        out.U16(grip.bone);
    }
}
}

// The low byte goes first whatever the host's own order: 0x1234 becomes 34 12. U32 builds on this
// by sending its low half first.
void ByteSink::U16(uint16_t v)
{
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void ByteSink::U32(uint32_t v)
{
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
}

void ByteSink::F32(float v)
{
    uint32_t bits;
    // Copies the bit pattern, as a cast would convert the value: 1.0 is 0x3F800000 and is stored
    // as 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteSink::Floats(const float* v, int count)
{
    for (int i = 0; i < count; ++i)
        F32(v[i]);
}

void ByteSink::Bytes(const void* data, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), p, p + count);
}

void ByteSink::Name(const std::string& text)
{
    // The length counts bytes, not characters, and an empty name is just a zero word.
    U16(static_cast<uint16_t>(text.size()));
    Bytes(text.data(), text.size());
}

// Channels come before the bones they refer to by number, so a channel's bone index can only be
// checked by a reader after the whole block is read.
void WriteSkeletonBlock(ByteSink& out, const ModelSkeleton& skeleton)
{
    out.U16(static_cast<uint16_t>(skeleton.channels.size()));
    for (const ModelChannel& channel : skeleton.channels) {
        out.U16(channel.bone);
        out.Name(channel.name);
    }
    out.U16(static_cast<uint16_t>(skeleton.bones.size()));
    for (const ModelBone& bone : skeleton.bones) {
        out.U16(0);
        out.Name(bone.name);
        out.U16(bone.parent);
        out.Floats(bone.position.data(), 3);
        out.Floats(bone.rotation.data(), 4);
    }
}

std::vector<uint8_t> BuildGsm(const GsmModel& model)
{
    ByteSink out;
    if (model.olderTag) {
        // The older tag is followed directly by the skeleton; only the other tag has a version
        // word, so model.version is ignored here.
        out.Bytes(kGsmOlderTag, 16);
    } else {
        out.Bytes(kGsmTag, 16);
        out.U16(model.version);
    }
    WriteSkeletonBlock(out, model.skeleton);
    QuadList(out, model.spans);
    out.U16(static_cast<uint16_t>(model.vertices.size()));
    for (const auto& v : model.vertices)
        out.Floats(v.data(), 3);

    // Built in a sink of its own because the byte size stands in front of the data. One vertex
    // with two sources takes 2 + 2 * (2 + 4) = 14 bytes, so the file gets count 1, size 14, then
    // those bytes.
    ByteSink blended;
    for (const GsmBlendedVertex& vertex : model.blended) {
        blended.U16(static_cast<uint16_t>(vertex.sources.size()));
        for (const auto& [index, weight] : vertex.sources) {
            blended.U16(index);
            blended.F32(weight);
        }
    }
    out.U16(static_cast<uint16_t>(model.blended.size()));
    out.U32(static_cast<uint32_t>(blended.Data().size()));
    out.Bytes(blended.Data().data(), blended.Data().size());

    out.U16(static_cast<uint16_t>(model.texCoords.size()));
    for (const auto& uv : model.texCoords)
        out.Floats(uv.data(), 2);
    QuadList(out, model.corners);
    out.U16(static_cast<uint16_t>(model.triangles.size()));
    for (const auto& t : model.triangles) {
        Words(out, t);
        out.U16(0);
    }
    QuadList(out, model.groups);

    // Counts the 16-bit words that follow, starting with 1 for the group count itself. Groups of 3
    // and 2 triangles give 1 + (1 + 3) + (1 + 2) = 8.
    uint32_t wordCount = 1;
    for (const auto& group : model.normalGroups)
        wordCount += 1 + static_cast<uint32_t>(group.size());
    out.U32(wordCount);
    out.U16(static_cast<uint16_t>(model.normalGroups.size()));
    for (const auto& group : model.normalGroups) {
        out.U16(static_cast<uint16_t>(group.size()));
        for (uint16_t t : group)
            out.U16(t);
    }

    out.U16(static_cast<uint16_t>(model.textures.size()));
    for (const std::string& path : model.textures) {
        out.Name(path);
        out.U16(0);
    }
    out.U16(static_cast<uint16_t>(model.materials.size()));
    const float zeros[4] = {};
    for (const GsmMaterial& material : model.materials) {
        out.U16(0);
        out.Name(material.name);
        out.U16(static_cast<uint16_t>(material.slots.size()));
        for (const auto& [mode, texture] : material.slots) {
            out.U16(mode);
            out.U16(texture);
        }
        out.U16(material.secondValue);
        out.Floats(material.colour.data(), 3);
        out.Floats(zeros, 4);
        out.F32(material.transparency);
        out.U8(0);
        out.Floats(zeros, 3);
    }
    Grips(out, model.grips);
    Grips(out, model.grippers);
    // Data returns a reference, so without the move the whole file would be copied.
    return std::move(out.Data());
}

std::vector<uint8_t> BuildGsa(const GsaAnimation& animation)
{
    ByteSink out;
    out.Bytes(kGsaTag, 16);
    out.U16(animation.version);
    out.U16(0);
    out.U16(0);
    out.U16(0);
    WriteSkeletonBlock(out, animation.skeleton);
    const size_t boneCount = animation.skeleton.bones.size();
    // The table has no count of its own: its length is the bone count just written. Missing
    // entries become 0 and surplus ones are left out, which keeps the blocks after it in place.
    for (size_t b = 0; b < boneCount; ++b)
        out.U16(b < animation.boneTable.size() ? animation.boneTable[b] : 0);
    out.U16(static_cast<uint16_t>(animation.drivenBones.size()));
    for (uint16_t bone : animation.drivenBones)
        out.U16(bone);
    if (animation.omitFrameCount)
        return std::move(out.Data());
    out.U16(static_cast<uint16_t>(animation.frames.size()));
    for (const GsaFrame& frame : animation.frames) {
        out.Floats(frame.rootPosition.data(), 3);
        out.Floats(frame.rootRotation.data(), 4);
        // Neither list is preceded by a count, so the vectors must already have the lengths that
        // the skeleton and driven bones imply, or the events and later frames are read from the
        // wrong place.
        out.Floats(frame.positions.data(), static_cast<int>(frame.positions.size()));
        out.Floats(frame.rotations.data(), static_cast<int>(frame.rotations.size()));
        // Frames below this version end after the rotations, without even an event count, and
        // their events are dropped.
        if (animation.version < 0x402)
            continue;
        out.U16(static_cast<uint16_t>(frame.events.size()));
        for (const std::string& text : frame.events) {
            // Unlike Name, the length includes the terminating zero, which is written too: "hit"
            // gives 4 and four bytes.
            out.U16(static_cast<uint16_t>(text.size() + 1));
            out.Bytes(text.c_str(), text.size() + 1);
        }
    }
    return std::move(out.Data());
}

// Red moves from the lowest byte to the highest field: 0x0000FF80 has red 16, green 31 and blue 0,
// giving 16 << 10 | 31 << 5 = 0x43E0.
uint16_t SurfaceColourOf(uint32_t colourWord)
{
    uint32_t r = (colourWord & 0xFF) >> 3;
    uint32_t g = ((colourWord >> 8) & 0xFF) >> 3;
    uint32_t b = ((colourWord >> 16) & 0xFF) >> 3;
    return static_cast<uint16_t>(r << 10 | g << 5 | b);
}

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
