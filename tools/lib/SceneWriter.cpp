/*
 * Lays scene data out as one byte vector and can save it to disk. WriteScene reserves a zeroed
 * header, appends the solids, the entity blocks and the lightmap section in that order, then goes
 * back to fill in the header once the sizes are known. The Write helpers append to one shared
 * Bytes buffer, so the order of their calls is the file's layout. Counts go out ahead of the
 * arrays they describe, and no index is checked.
 */
#include "tools/lib/SceneWriter.h"

#include <cstring>
#include <fstream>

#include "engine/ByteOrder.h"

namespace {

constexpr size_t kHeaderSize = 152;
constexpr size_t kNameSize = 32;

class Bytes {
public:
    std::vector<uint8_t> data;

    void U8(uint8_t v) { data.push_back(v); }
    void U16(uint16_t v)
    {
        uint8_t b[2];
        PutU16(b, v);
        data.insert(data.end(), b, b + 2);
    }
    void U32(uint32_t v)
    {
        uint8_t b[4];
        PutU32(b, v);
        data.insert(data.end(), b, b + 4);
    }
    void F32(float v)
    {
        uint8_t b[4];
        PutF32(b, v);
        data.insert(data.end(), b, b + 4);
    }
    void Vec(const Vector3& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Plane(const ScenePlane& p)
    {
        Vec(p.normal);
        F32(p.d);
    }
    // A zero-terminated text in a fixed field (cut to size - 1 characters).
    void Name(const std::string& text, size_t size = kNameSize)
    {
        // One byte is kept back for the terminator, so size must be at least 1. With the default
        // 32, a text of 40 characters gives 31 characters and one zero; an empty text gives 32
        // zeros.
        const size_t n = std::min(text.size(), size - 1);
        data.insert(data.end(), text.begin(), text.begin() + long(n));
        data.insert(data.end(), size - n, 0);
    }
    void Zeros(size_t n) { data.insert(data.end(), n, 0); }
};

// Writes the tree depth first: a node's box, both counts and its polygon indices, then each
// child's whole subtree. There are no offsets or end marks, so the 16-bit child count alone tells
// where a subtree ends.
void WriteTree(Bytes& out, const SceneTreeData& node)
{
    out.Vec(node.min);
    out.Vec(node.max);
    out.U16(uint16_t(node.children.size()));
    out.U16(uint16_t(node.polygons.size()));
    for (uint16_t p : node.polygons)
        out.U16(p);
    for (const SceneTreeData& child : node.children)
        WriteTree(out, child);
}

// The fixed part takes 76 bytes: two 32-byte names around three words. The leaf indices, the
// portals and the tree follow without padding, so an odd number of leaves leaves the portals off a
// 4-byte boundary.
void WriteCell(Bytes& out, const SceneCellData& cell)
{
    out.Name(cell.name);
    out.U32(uint32_t(cell.leaves.size()));
    out.U32(uint32_t(cell.portals.size()));
    out.U32(0);
    out.Name(cell.skybox);
    for (uint16_t leaf : cell.leaves)
        out.U16(leaf);
    // A portal is 84 fixed bytes and then 12 for each point, so its length depends on the point
    // count written inside it.
    for (const ScenePortalData& portal : cell.portals) {
        out.Name(portal.name);
        out.U32(portal.target);
        out.Plane(portal.plane);
        out.U32(portal.noTint);
        out.U32(uint32_t(portal.points.size()));
        out.Vec(portal.boxMin);
        out.Vec(portal.boxMax);
        for (const Vector3& p : portal.points)
            out.Vec(p);
    }
    WriteTree(out, cell.tree);
}

// Appends one solid: a header of ten words (40 bytes), then its arrays in a fixed order. When
// marks is given, it receives nine offsets for an ordinary solid; a world solid adds one for each
// cell and one after the names.
void WriteSolid(Bytes& out, const SceneSolidData& solid, std::vector<size_t>* marks)
{
    auto mark = [&]() {
        if (marks)
            marks->push_back(out.data.size());
    };
    out.U32(solid.root);
    out.U32(uint32_t(solid.vertices.size()));
    // The vector holds single floats but the count is of u, v pairs: 8 floats are written as 4.
    out.U32(uint32_t(solid.texCoords.size() / 2));
    out.U32(uint32_t(solid.vertexIndices.size()));
    out.U32(uint32_t(solid.planes.size()));
    out.U32(uint32_t(solid.nodes.size()));
    out.U32(uint32_t(solid.polygons.size()));
    // Solids other than the world get zero here even if their cells or names are filled, which
    // matches the early return below that leaves those blocks out.
    out.U32(solid.world ? solid.cellCount : 0);
    out.U32(solid.world ? uint32_t(solid.names.size()) : 0);
    out.U32(0);
    mark();
    // A polygon record is 72 bytes, padding included. Vertex colours come straight after their own
    // record, so records with colours break the even spacing.
    for (const ScenePolygonData& p : solid.polygons) {
        out.Name(p.texture);
        out.F32(p.lightmapOriginS);
        out.F32(p.lightmapOriginT);
        out.U16(p.flags);
        out.U16(p.alpha);
        out.U8(p.lightmapWidth);
        out.U8(0);
        out.U8(p.lightmapHeight);
        out.U8(0);
        out.U16(p.lightmapStepU);
        out.U16(p.lightmapStepV);
        out.U32(p.firstCorner);
        out.U16(p.plane);
        out.U8(p.cornerCount);
        out.U8(0);
        // This byte tells that colour words follow the record. Their number is not written, so
        // vertexColours should hold exactly cornerCount words.
        out.U8(p.vertexColours.empty() ? 0 : 1);
        out.Zeros(3);
        out.U16(p.lightBlocker);
        out.Zeros(6);
        for (uint32_t colour : p.vertexColours)
            out.U32(colour);
    }
    mark();
    for (const SceneNodeData& n : solid.nodes) {
        out.U16(n.plane);
        out.U16(n.contents);
        out.U16(n.front);
        out.U16(n.back);
        out.U16(0);
        out.U16(n.cell);
        out.U16(n.lightBlocker);
        out.U16(0);
    }
    mark();
    for (const ScenePlane& p : solid.planes)
        out.Plane(p);
    mark();
    for (const Vector3& v : solid.vertices)
        out.Vec(v);
    mark();
    for (float f : solid.texCoords)
        out.F32(f);
    mark();
    for (uint32_t i : solid.vertexIndices)
        out.U32(i);
    mark();
    // The header has no count for this array; it has one only for vertexIndices, so the two should
    // be equally long.
    for (uint32_t i : solid.texCoordIndices)
        out.U32(i);
    mark();
    // Nine floats (36 bytes) for each polygon, kept apart from the records above but in the same
    // polygon order.
    for (const ScenePolygonData& p : solid.polygons)
        for (float f : p.lightmapFrame)
            out.F32(f);
    mark();
    if (!solid.world)
        return;
    for (const SceneCellData& cell : solid.cells) {
        WriteCell(out, cell);
        mark();
    }
    for (const std::string& name : solid.names)
        out.Name(name);
    mark();
}

} // namespace

std::vector<uint8_t> WriteScene(const SceneData& scene, std::vector<size_t>* boundaries)
{
    Bytes out;
    // Holds the header's place so that later offsets already count from the start of the file.
    out.Zeros(kHeaderSize);
    if (boundaries)
        boundaries->push_back(kHeaderSize);
    for (const SceneSolidData& solid : scene.solids)
        WriteSolid(out, solid, boundaries);
    for (const SceneEntityData& entity : scene.entities) {
        out.U32(uint32_t(entity.pairs.size()));
        out.U32(entity.number);
        for (const auto& [key, value] : entity.pairs) {
            // Both lengths include the terminating zero: a key of 4 characters is written as 5.
            // They are 16-bit, so a text may have at most 65534 characters.
            out.U16(uint16_t(key.size() + 1));
            out.U16(uint16_t(value.size() + 1));
            out.data.insert(out.data.end(), key.begin(), key.end());
            out.U8(0);
            out.data.insert(out.data.end(), value.begin(), value.end());
            out.U8(0);
        }
        if (boundaries)
            boundaries->push_back(out.data.size());
    }
    const uint32_t entityEnd = uint32_t(out.data.size());
    out.data.insert(out.data.end(), scene.lightmapSection.begin(), scene.lightmapSection.end());
    // Taken after the last insertion, since growing the vector may move its storage and leave an
    // earlier pointer dangling.
    uint8_t* h = out.data.data();
    PutU32(h, 0x4D53434E);
    PutU32(h + 4, scene.version);
    // The size leaves out the header but includes the lightmap section.
    PutU32(h + 8, uint32_t(out.data.size() - kHeaderSize));
    PutU32(h + 12, uint32_t(scene.entities.size()));
    PutU32(h + 16, uint32_t(scene.solids.size()));
    PutU32(h + 60, scene.lightmapRecordCount);
    PutU32(h + 64, scene.lightmapOffset ? scene.lightmapOffset : entityEnd);
    return out.data;
}

bool WriteSceneFile(const std::string& path, const SceneData& scene)
{
    const std::vector<uint8_t> bytes = WriteScene(scene);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}
