/*
 * Compiles a line-based description of box-shaped rooms, doorways, blocks, mirrors, movable solids
 * and entities into scene data. Parsing only collects descriptions; Validate then turns rooms and
 * passages into a list of air boxes that do not overlap and carves the blocks out of them.
 * BuildWorld splits space around that air into a BSP tree, puts polygons on the air's outer faces,
 * and adds culling trees and portals. What no air box covers is solid. Faces are matched by exact
 * float comparison, so coordinates that should meet must be copied or computed in the same way.
 */
#include "tools/lib/SceneCompiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

namespace {

// Half the side of the cube the BSP starts from. Room faces must lie inside it, since planes
// outside the region are not tried as splits.
constexpr float kWorldExtent = 1e6f;
constexpr float kTexelScale = 1.0f / 64.0f;
constexpr uint16_t kMirrorFlag = 0x0040;
constexpr uint16_t kHiddenFlag = 0x0020;
constexpr uint16_t kMirrorAlpha = 160;
constexpr size_t kTreeLeafPolygons = 4;
constexpr float kPortalBoxMargin = 1.0f;
// One lightmap texel spans 16 units; texture coordinates are 1/64 of a unit, so one unit of u
// spans 64 units of the face.
constexpr float kLightmapTexel = 16.0f;
constexpr uint16_t kLightmapStep = 64;
// A polygon stores its lightmap sides in one byte each.
constexpr int kMaxLightmapSide = 255;
constexpr uint16_t kNoLightmapFlag = 0x0008;

// The low and high corner on x, y, z. Boxes that reach the compiler have lo below hi on each axis,
// which ParseBox demands.
struct Box {
    float lo[3] = {0, 0, 0};
    float hi[3] = {0, 0, 0};
};

// A rectangle on a face: ranges along the face's two axes.
struct Rect {
    float u0, u1, v0, v1;
};

struct CellDesc {
    std::string name;
    Box box;
    std::string floor, wall, ceiling, sky;
};

// A piece of empty space. cell is an index into mCells; a doorway's passage has room false and
// carries the cell of the doorway's first room.
struct AirBox {
    Box box;
    int cell;
    bool room;
};

// passage fills the gap between the rooms, axis is the one it runs along, and aLow tells that room
// a lies on the low side.
struct DoorwayDesc {
    std::string name;
    int a = 0, b = 0;
    Box passage;
    int axis = 0;
    bool aLow = true;
};

// side is 1 for the wall at the room's high coordinate and 0 for the low one; rect uses world
// coordinates along the wall's FaceAxes.
struct MirrorDesc {
    std::string name;
    int cell = 0;
    int axis = 0;
    int side = 0;
    Rect rect{};
    std::string texture = "default";
};

// A static block inside a room: carved out of the room's air, so it is part of the world.
struct BlockDesc {
    std::string name;
    int cell = 0;
    Box box;
    std::string texture = "default";
    // The low 12 bits of its solid's contents word (the surface code traces report); -1 keeps
    // the world's.
    int code = -1;
};

struct SolidDesc {
    std::string name;
    Box box;
    std::string texture;
    bool hidden = false;
};

// solid holds a name that is looked up after parsing, so the solid may be described below the
// entity. line is kept for the error when the lookup fails.
struct EntityDesc {
    std::string classname;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string solid;
    int line = 0;
};

// The two axes of a face across `axis`: horizontal then vertical for walls, x then z for floors.
void FaceAxes(int axis, int& u, int& v)
{
    u = axis == 0 ? 2 : 0;
    v = axis == 1 ? 2 : 1;
}

// The comparisons are strict, so boxes that only share a face do not overlap. Passages depend on
// this, as they touch both of their rooms.
bool Overlaps(const Box& a, const Box& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(a.lo[i] < b.hi[i] && a.hi[i] > b.lo[i]))
            return false;
    return true;
}

// Shared faces count as inside, so a block may stand against a wall or on the floor.
bool Contains(const Box& outer, const Box& inner)
{
    for (int i = 0; i < 3; ++i)
        if (inner.lo[i] < outer.lo[i] || inner.hi[i] > outer.hi[i])
            return false;
    return true;
}

// The parts of a that b leaves: up to six boxes, none overlapping b or each other.
std::vector<Box> Subtract(Box a, const Box& b)
{
    if (!Overlaps(a, b))
        return {a};
    std::vector<Box> out;
    // After each axis, a shrinks to b's range on it, so later pieces cannot overlap earlier ones.
    // Taking x 4..6, y 0..3, z 4..6 from a cube 0..10 gives x 0..4, x 6..10, then y 3..10, then z
    // 0..4 and z 6..10: five boxes. What remains of a is the overlap and is dropped.
    for (int axis = 0; axis < 3; ++axis) {
        if (a.lo[axis] < b.lo[axis]) {
            Box below = a;
            below.hi[axis] = b.lo[axis];
            out.push_back(below);
            a.lo[axis] = b.lo[axis];
        }
        if (b.hi[axis] < a.hi[axis]) {
            Box above = a;
            above.lo[axis] = b.hi[axis];
            out.push_back(above);
            a.hi[axis] = b.hi[axis];
        }
    }
    return out;
}

// Cuts full-width strips below and above s first, then the sides at the height of the overlap. A
// wall 0..100 by 0..96 with an opening 34..66 by 0..64 leaves three pieces: 0..100 by 64..96,
// 0..34 by 0..64 and 66..100 by 0..64.
std::vector<Rect> Subtract(const Rect& r, const Rect& s)
{
    if (s.u1 <= r.u0 || s.u0 >= r.u1 || s.v1 <= r.v0 || s.v0 >= r.v1)
        return {r};
    const float cu0 = std::max(r.u0, s.u0), cu1 = std::min(r.u1, s.u1);
    const float cv0 = std::max(r.v0, s.v0), cv1 = std::min(r.v1, s.v1);
    std::vector<Rect> out;
    if (r.v0 < cv0)
        out.push_back({r.u0, r.u1, r.v0, cv0});
    if (cv1 < r.v1)
        out.push_back({r.u0, r.u1, cv1, r.v1});
    if (r.u0 < cu0)
        out.push_back({r.u0, cu0, cv0, cv1});
    if (cu1 < r.u1)
        out.push_back({cu1, r.u1, cv0, cv1});
    return out;
}

// out is written even when the result is false, and is then no valid rectangle. Touching edges do
// not count as an intersection.
bool Intersect(const Rect& a, const Rect& b, Rect& out)
{
    out = {std::max(a.u0, b.u0), std::min(a.u1, b.u1), std::max(a.v0, b.v0), std::min(a.v1, b.v1)};
    return out.u0 < out.u1 && out.v0 < out.v1;
}

Vector3 Axis(int axis, float value)
{
    Vector3 v;
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
    return v;
}

float Component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The four corners of a rectangle on the plane across `axis` at `coord`, wound so that a viewer
// on the side the normal points to sees them counter-clockwise (x right, y up on the screen).
std::vector<Vector3> Corners(int axis, float coord, float sign, const Rect& rect)
{
    int ua, va;
    FaceAxes(axis, ua, va);
    const Vector3 normal = Axis(axis, sign);
    const Vector3 forward{-normal.x, -normal.y, -normal.z};
    const Vector3 up = Axis(va, 1.0f);
    const Vector3 right = Cross(up, forward);
    // Tells whether the viewer's right runs up or down the u axis. Turning the face round flips
    // it, and with it hw, so both sides of a wall keep the same winding for their own viewer.
    const float rightSign = Component(right, ua);
    Vector3 centre = Axis(axis, coord);
    (ua == 0 ? centre.x : ua == 1 ? centre.y : centre.z) = (rect.u0 + rect.u1) * 0.5f;
    (va == 0 ? centre.x : va == 1 ? centre.y : centre.z) = (rect.v0 + rect.v1) * 0.5f;
    const float hw = (rect.u1 - rect.u0) * 0.5f * rightSign;
    const float hh = (rect.v1 - rect.v0) * 0.5f;
    std::vector<Vector3> corners;
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& s : signs) {
        Vector3 p = centre;
        (ua == 0 ? p.x : ua == 1 ? p.y : p.z) += s[0] * hw;
        (va == 0 ? p.x : va == 1 ? p.y : p.z) += s[1] * hh;
        corners.push_back(p);
    }
    return corners;
}

// Points on the plane satisfy normal * p + d = 0: coord 5 with sign -1 gives a normal component of
// -1 and d = 5, and -5 + 5 = 0.
ScenePlane PlaneThrough(int axis, float coord, float sign)
{
    ScenePlane plane;
    plane.normal = Axis(axis, sign);
    plane.d = -sign * coord;
    return plane;
}

// Rounds up so that the texels cover the whole length: 40 units give 3 texels, 8 give 1, and 5000
// would give 313 but are held to 255.
uint8_t LightmapSide(float length)
{
    return uint8_t(std::clamp(int(std::ceil(length / kLightmapTexel)), 1, kMaxLightmapSide));
}

// Adds polygons to one solid, sharing vertices and planes.
class SolidBuilder {
public:
    explicit SolidBuilder(SceneSolidData& solid) : mSolid(solid) {}

    // Planes are shared only when all four numbers are equal, so the two directions of one wall
    // are two planes. BSP splits and polygons use the same table.
    uint16_t Plane(const ScenePlane& plane)
    {
        const auto key = std::make_tuple(plane.normal.x, plane.normal.y, plane.normal.z, plane.d);
        auto it = mPlanes.find(key);
        if (it != mPlanes.end())
            return it->second;
        const uint16_t index = uint16_t(mSolid.planes.size());
        mSolid.planes.push_back(plane);
        mPlanes[key] = index;
        return index;
    }

    // Appends the polygon and returns its index, which callers collect per cell.
    uint16_t AddPolygon(int axis, float coord, float sign, const Rect& rect, const std::string& texture,
                        uint16_t flags, uint16_t alpha)
    {
        const std::vector<Vector3> corners = Corners(axis, coord, sign, rect);
        int ua, va;
        FaceAxes(axis, ua, va);
        ScenePolygonData polygon;
        polygon.texture = texture;
        polygon.flags = flags;
        polygon.alpha = alpha;
        // Taken before the corners are added, because the polygon owns the run of cornerCount
        // entries that starts here.
        polygon.firstCorner = uint32_t(mSolid.vertexIndices.size());
        polygon.cornerCount = uint8_t(corners.size());
        polygon.plane = Plane(PlaneThrough(axis, coord, sign));
        for (const Vector3& corner : corners) {
            mSolid.vertexIndices.push_back(Vertex(corner));
            // texCoords holds pairs, so half its size is the index of the pair pushed next. Pairs
            // are not shared between corners, unlike vertices.
            mSolid.texCoordIndices.push_back(uint32_t(mSolid.texCoords.size() / 2));
            // Texture coordinates come from the world position, not from the polygon's own corner,
            // so the pattern runs on unbroken where one wall is cut into several pieces. A corner
            // at 128 gets 2.0.
            mSolid.texCoords.push_back(Component(corner, ua) * kTexelScale);
            mSolid.texCoords.push_back(Component(corner, va) * kTexelScale);
        }
        // The lightmap plane's coordinates are the face's own: s along u, t along v, from the
        // rectangle's low corner.
        const Vector3 s = Axis(ua, 1.0f), t = Axis(va, 1.0f), origin = Axis(axis, coord);
        const float frame[9] = {s.x, s.y, s.z, t.x, t.y, t.z, origin.x, origin.y, origin.z};
        std::copy(frame, frame + 9, polygon.lightmapFrame);
        polygon.lightmapOriginS = rect.u0;
        polygon.lightmapOriginT = rect.v0;
        polygon.lightmapStepU = kLightmapStep;
        polygon.lightmapStepV = kLightmapStep;
        polygon.lightmapWidth = LightmapSide(rect.u1 - rect.u0);
        polygon.lightmapHeight = LightmapSide(rect.v1 - rect.v0);
        // Glass and hidden faces are never lit.
        if (flags & (kMirrorFlag | kHiddenFlag))
            polygon.flags |= kNoLightmapFlag;
        mSolid.polygons.push_back(polygon);
        return uint16_t(mSolid.polygons.size() - 1);
    }

private:
    uint32_t Vertex(const Vector3& p)
    {
        const auto key = std::make_tuple(p.x, p.y, p.z);
        auto it = mVertices.find(key);
        if (it != mVertices.end())
            return it->second;
        const uint32_t index = uint32_t(mSolid.vertices.size());
        mSolid.vertices.push_back(p);
        mVertices[key] = index;
        return index;
    }

    // The builder writes into the caller's solid, which must outlive it and must not be moved
    // meanwhile.
    SceneSolidData& mSolid;
    std::map<std::tuple<float, float, float, float>, uint16_t> mPlanes;
    std::map<std::tuple<float, float, float>, uint32_t> mVertices;
};

// Holds the state of one compilation. The lists only grow, so an object serves a single Run.
class Compiler {
public:
    bool Run(const std::string& text, SceneData& out, std::string& error);

private:
    // Returns false so that a caller can report and leave in one statement. The prefix comes from
    // mLine, the line read last unless Validate sets it.
    bool Fail(const std::string& message)
    {
        mError = "line " + std::to_string(mLine) + ": " + message;
        return false;
    }
    int FindCell(const std::string& name) const;
    bool ParseBox(std::istringstream& in, Box& box);
    bool ParseLine(const std::string& line);
    bool AddDoorway(std::istringstream& in);
    bool AddBlock(std::istringstream& in);
    bool AddStairs(std::istringstream& in);
    // Reads the settings after a block's or a flight's box.
    bool ReadBlockSettings(std::istringstream& in, BlockDesc& block, const char* what);
    // The contents word of a solid leaf over the region: the code of a block it overlaps, else
    // the world's.
    uint16_t SolidContents(const Box& region) const;
    bool Validate();
    bool CarveBlocks();
    // The texture of the block whose face lies on that side of a room's air at coord.
    const std::string& BlockTexture(int cell, int axis, int side, float coord) const;
    uint16_t BuildBsp(const Box& region, const std::vector<int>& boxes);
    void BuildWorld(SceneSolidData& world);
    void AddLeafPolygons(SolidBuilder& builder, const Box& region, int air, std::vector<uint16_t>& cellPolygons);
    SceneTreeData BuildTree(const SceneSolidData& solid, std::vector<uint16_t> polygons) const;
    void BuildPortals(SceneSolidData& world);
    SceneSolidData BuildMovable(const SolidDesc& desc) const;

    std::vector<CellDesc> mCells;
    std::vector<DoorwayDesc> mDoorways;
    std::vector<MirrorDesc> mMirrors;
    std::vector<SolidDesc> mSolids;
    std::vector<BlockDesc> mBlocks;
    std::vector<EntityDesc> mEntities;
    std::vector<AirBox> mAir;
    // Points into mEntities while an entity is open. It stays valid because lines up to "end" are
    // taken as pairs, so no other entity can be added meanwhile.
    EntityDesc* mOpenEntity = nullptr;
    int mLine = 0;
    std::string mError;

    // BSP output.
    struct Leaf {
        uint16_t node;
        Box region;
        // The index in mAir of the box the leaf lies in, or -1 for a solid leaf.
        int air;
    };
    // This and mBuilder are set only while BuildWorld runs; BuildBsp needs both.
    std::vector<SceneNodeData>* mNodes = nullptr;
    SolidBuilder* mBuilder = nullptr;
    std::vector<Leaf> mLeaves;
};

// Returns -1 for an unknown name. Statements look cells up as they are parsed, so a cell must be
// described above the lines that use it.
int Compiler::FindCell(const std::string& name) const
{
    for (size_t i = 0; i < mCells.size(); ++i)
        if (mCells[i].name == name)
            return int(i);
    return -1;
}

// A flat or inverted box is refused, as the overlap tests and the BSP need a volume. Words after
// the six numbers stay in the stream for the caller's settings.
bool Compiler::ParseBox(std::istringstream& in, Box& box)
{
    in >> box.lo[0] >> box.lo[1] >> box.lo[2] >> box.hi[0] >> box.hi[1] >> box.hi[2];
    if (!in)
        return false;
    for (int i = 0; i < 3; ++i)
        if (box.lo[i] >= box.hi[i])
            return false;
    return true;
}

bool Compiler::ParseLine(const std::string& raw)
{
    // Cuts comments before anything else is read, so an entity's value cannot contain '#'.
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::string word;
    if (!(in >> word))
        return true;
    if (mOpenEntity) {
        if (word == "end") {
            mOpenEntity = nullptr;
            return true;
        }
        std::string value;
        std::getline(in, value);
        // A value of blanks alone gives npos here and is erased whole; the next line then computes
        // npos + 1 = 0 and leaves it empty. Blanks inside a value are kept.
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
        if (word == "@solid") {
            mOpenEntity->solid = value;
        } else if (word == "@cell") {
            // Replaces the name by the cell's number, stored under the key cell_index, so
            // reordering the cells changes the compiled value.
            const int cell = FindCell(value);
            if (cell < 0)
                return Fail("unknown cell '" + value + "'");
            mOpenEntity->pairs.emplace_back("cell_index", std::to_string(cell));
        } else {
            mOpenEntity->pairs.emplace_back(word, value);
        }
        return true;
    }
    if (word == "cell") {
        CellDesc cell;
        in >> cell.name;
        if (!ParseBox(in, cell.box))
            return Fail("a cell needs a name and a box with positive sizes");
        if (FindCell(cell.name) >= 0)
            return Fail("cell '" + cell.name + "' is defined twice");
        cell.wall = cell.floor = cell.ceiling = "default";
        while (in >> word) {
            // A setting without '=' is taken as a key with an empty value.
            const size_t eq = word.find('=');
            const std::string key = word.substr(0, eq), value = eq == std::string::npos ? "" : word.substr(eq + 1);
            if (key == "floor")
                cell.floor = value;
            else if (key == "wall")
                cell.wall = value;
            else if (key == "ceiling")
                cell.ceiling = value;
            else if (key == "sky")
                cell.sky = value;
            else
                return Fail("unknown cell setting '" + word + "'");
        }
        mCells.push_back(cell);
        return true;
    }
    if (word == "doorway")
        return AddDoorway(in);
    if (word == "mirror") {
        MirrorDesc mirror;
        std::string cell, face;
        in >> mirror.name >> cell >> face >> mirror.rect.u0 >> mirror.rect.u1 >> mirror.rect.v0 >> mirror.rect.v1;
        mirror.cell = FindCell(cell);
        // The face must name a vertical wall; floors and ceilings cannot carry a mirror. The
        // stream is tested here too, so a missing number ends in the same message.
        if (!in || mirror.cell < 0 || face.size() != 2 || (face[0] != '-' && face[0] != '+') ||
            (face[1] != 'x' && face[1] != 'z'))
            return Fail("a mirror needs a name, a known cell, a face (-x, +x, -z, +z) and a rectangle");
        while (in >> word) {
            if (word.rfind("texture=", 0) != 0)
                return Fail("unknown mirror setting '" + word + "'");
            mirror.texture = word.substr(8);
        }
        mirror.axis = face[1] == 'x' ? 0 : 2;
        mirror.side = face[0] == '+' ? 1 : 0;
        mMirrors.push_back(mirror);
        return true;
    }
    if (word == "block")
        return AddBlock(in);
    if (word == "stairs")
        return AddStairs(in);
    if (word == "solid") {
        SolidDesc solid;
        in >> solid.name;
        if (!ParseBox(in, solid.box))
            return Fail("a solid needs a name and a box with positive sizes");
        solid.texture = "default";
        while (in >> word) {
            if (word == "hidden")
                solid.hidden = true;
            else if (word.rfind("texture=", 0) == 0)
                solid.texture = word.substr(8);
            else
                return Fail("unknown solid setting '" + word + "'");
        }
        mSolids.push_back(solid);
        return true;
    }
    if (word == "entity") {
        EntityDesc entity;
        entity.line = mLine;
        if (!(in >> entity.classname))
            return Fail("an entity needs a class name");
        entity.pairs.emplace_back("classname", entity.classname);
        mEntities.push_back(entity);
        // Taken after the push, since the push may move the vector's elements.
        mOpenEntity = &mEntities.back();
        return true;
    }
    return Fail("unknown statement '" + word + "'");
}

// Builds the passage through the gap between two rooms. With room a at x 0..100 and room b at x
// 116..200, the passage is x 100..116; a centre of 50 and a width of 32 make it z 34..66. It
// stands on the higher of the two floors.
bool Compiler::AddDoorway(std::istringstream& in)
{
    DoorwayDesc door;
    std::string a, b;
    float centre, width, height;
    in >> door.name >> a >> b >> centre >> width >> height;
    door.a = FindCell(a);
    door.b = FindCell(b);
    if (!in || door.a < 0 || door.b < 0 || door.a == door.b || width <= 0 || height <= 0)
        return Fail("a doorway needs a name, two known rooms, a centre, a width and a height");
    const Box& ra = mCells[size_t(door.a)].box;
    const Box& rb = mCells[size_t(door.b)].box;
    for (int axis : {0, 2}) {
        const bool aLow = ra.hi[axis] < rb.lo[axis];
        // Touching rooms leave no gap and count as not apart on this axis, because both
        // comparisons are strict.
        if (!aLow && !(rb.hi[axis] < ra.lo[axis]))
            continue;
        const int across = axis == 0 ? 2 : 0;
        Box& p = door.passage;
        p.lo[axis] = aLow ? ra.hi[axis] : rb.hi[axis];
        p.hi[axis] = aLow ? rb.lo[axis] : ra.lo[axis];
        p.lo[across] = centre - width * 0.5f;
        p.hi[across] = centre + width * 0.5f;
        p.lo[1] = std::max(ra.lo[1], rb.lo[1]);
        p.hi[1] = p.lo[1] + height;
        // Rooms that are apart on both axes also fail here: they share no range across the
        // passage, so trying the other axis would not help.
        const bool fits = p.lo[across] >= std::max(ra.lo[across], rb.lo[across]) &&
                          p.hi[across] <= std::min(ra.hi[across], rb.hi[across]) &&
                          p.hi[1] <= std::min(ra.hi[1], rb.hi[1]);
        if (!fits)
            return Fail("doorway '" + door.name + "' does not fit into both rooms' walls");
        door.axis = axis;
        door.aLow = aLow;
        mDoorways.push_back(door);
        return true;
    }
    return Fail("rooms of doorway '" + door.name + "' are not side by side across a wall");
}

bool Compiler::ReadBlockSettings(std::istringstream& in, BlockDesc& block, const char* what)
{
    std::string word;
    while (in >> word) {
        if (word.rfind("texture=", 0) == 0) {
            block.texture = word.substr(8);
            continue;
        }
        if (word.rfind("code=", 0) == 0) {
            char* end = nullptr;
            // Base 0 accepts decimal, 0x and leading-zero octal: 0x12 is 18 and 010 is 8. An empty
            // number, trailing characters or a value above 0xFFF falls through to the error below.
            const long code = std::strtol(word.c_str() + 5, &end, 0);
            if (*end == '\0' && end != word.c_str() + 5 && code >= 0 && code <= 0xFFF) {
                block.code = int(code);
                continue;
            }
        }
        return Fail(std::string("unknown ") + what + " setting '" + word + "'");
    }
    return true;
}

bool Compiler::AddBlock(std::istringstream& in)
{
    BlockDesc block;
    std::string room;
    in >> block.name >> room;
    block.cell = FindCell(room);
    if (block.cell < 0 || !ParseBox(in, block.box))
        return Fail("a block needs a name, a known room and a box with positive sizes");
    if (!ReadBlockSettings(in, block, "block"))
        return false;
    if (!Contains(mCells[size_t(block.cell)].box, block.box))
        return Fail("block '" + block.name + "' is not inside room '" + room + "'");
    mBlocks.push_back(block);
    return true;
}

// Turns one statement into a block per step, so later stages know only blocks. For x 0..64, +x,
// height 32 and 4 steps, step 0 is x 0..16 and 8 high, step 3 is x 48..64 and 32 high. The height
// counts from the room's floor.
bool Compiler::AddStairs(std::istringstream& in)
{
    BlockDesc flight;
    std::string room, toward;
    float x0, z0, x1, z1, top;
    int steps = 0;
    in >> flight.name >> room >> x0 >> z0 >> x1 >> z1 >> toward >> top >> steps;
    flight.cell = FindCell(room);
    const bool rising = toward.size() == 2 && (toward[0] == '-' || toward[0] == '+') &&
                        (toward[1] == 'x' || toward[1] == 'z');
    if (!in || flight.cell < 0 || !rising || x0 >= x1 || z0 >= z1 || top <= 0 || steps < 1)
        return Fail("stairs need a name, a known room, a footprint, a rising direction (-x, +x, -z, +z), "
                    "a height and a step count");
    if (!ReadBlockSettings(in, flight, "stairs"))
        return false;
    const Box& roomBox = mCells[size_t(flight.cell)].box;
    const int axis = toward[1] == 'x' ? 0 : 2;
    const bool up = toward[0] == '+';
    const float lo = axis == 0 ? x0 : z0, hi = axis == 0 ? x1 : z1;
    for (int k = 0; k < steps; ++k) {
        // Step k stands from the floor to the k+1-th rise, the last one at the flight's top.
        BlockDesc step = flight;
        step.name = flight.name + "_" + std::to_string(k);
        step.box.lo[0] = x0;
        step.box.hi[0] = x1;
        step.box.lo[2] = z0;
        step.box.hi[2] = z1;
        // The end of step k and the start of step k + 1 come from the same expression, so they are
        // equal to the bit and no sliver of air is left between steps.
        const float a = lo + (hi - lo) * float(k) / float(steps), b = lo + (hi - lo) * float(k + 1) / float(steps);
        // For a falling axis the range is mirrored within lo..hi: in the example above, step 0
        // towards -x is 64 - 16 = 48 to 64.
        step.box.lo[axis] = up ? a : lo + hi - b;
        step.box.hi[axis] = up ? b : lo + hi - a;
        step.box.lo[1] = roomBox.lo[1];
        step.box.hi[1] = roomBox.lo[1] + top * float(k + 1) / float(steps);
        if (!Contains(roomBox, step.box))
            return Fail("stairs '" + flight.name + "' are not inside room '" + room + "'");
        mBlocks.push_back(step);
    }
    return true;
}

// Keeps the top four bits of the world's contents word and puts the block's code in the low
// twelve. Blocks without a code are passed over, and the first match in list order wins.
uint16_t Compiler::SolidContents(const Box& region) const
{
    for (const BlockDesc& block : mBlocks)
        if (block.code >= 0 && Overlaps(region, block.box))
            return uint16_t((kCompiledSolidContents & 0xF000) | block.code);
    return kCompiledSolidContents;
}

// Replaces the room boxes by what each block in turn leaves of them. The pieces keep their cell,
// so a room may afterwards own many air boxes and an index into mAir no longer equals a cell
// index.
bool Compiler::CarveBlocks()
{
    for (const BlockDesc& block : mBlocks) {
        std::vector<AirBox> air;
        for (const AirBox& box : mAir) {
            // Passages are never cut; a block that reaches into one is an error, though it may
            // touch it.
            if (!box.room) {
                if (Overlaps(box.box, block.box))
                    return Fail("block '" + block.name + "' stands in a doorway");
                air.push_back(box);
                continue;
            }
            for (const Box& piece : Subtract(box.box, block.box))
                air.push_back({piece, box.cell, true});
        }
        mAir.swap(air);
    }
    return true;
}

// The air's high face meets the low face of a block and the other way round, hence the swapped lo
// and hi. Blocks are tried in list order by this coordinate alone, and the room's wall texture
// serves when none matches.
const std::string& Compiler::BlockTexture(int cell, int axis, int side, float coord) const
{
    for (const BlockDesc& block : mBlocks)
        if (block.cell == cell && (side ? block.box.lo[axis] : block.box.hi[axis]) == coord)
            return block.texture;
    return mCells[size_t(cell)].wall;
}

// Runs once, after the last line. The overlap check has to come before carving, while each box is
// still a whole room or passage, and BuildBsp relies on its result.
bool Compiler::Validate()
{
    if (mOpenEntity)
        return Fail("entity without end");
    if (mCells.empty() || mCells.size() > kCompiledCellCount)
        return Fail("a scene needs 1 to 13 cells");
    for (size_t i = 0; i < mCells.size(); ++i)
        mAir.push_back({mCells[i].box, int(i), true});
    // The passage belongs to the first room, so its surfaces take that room's textures and its
    // leaves that room's cell number.
    for (const DoorwayDesc& door : mDoorways)
        mAir.push_back({door.passage, door.a, false});
    for (size_t i = 0; i < mAir.size(); ++i)
        for (size_t k = i + 1; k < mAir.size(); ++k)
            if (Overlaps(mAir[i].box, mAir[k].box))
                return Fail("rooms and doorways overlap (" + mCells[size_t(mAir[i].cell)].name + ", " +
                            mCells[size_t(mAir[k].cell)].name + ")");
    if (!CarveBlocks())
        return false;
    for (EntityDesc& entity : mEntities) {
        if (entity.solid.empty())
            continue;
        bool found = false;
        for (const SolidDesc& solid : mSolids)
            found = found || solid.name == entity.solid;
        if (!found) {
            // Points the message at the entity's own line, as mLine otherwise stands at the end of
            // the text.
            mLine = entity.line;
            return Fail("unknown solid '" + entity.solid + "'");
        }
    }
    return true;
}

// Returns the index of the node for region. boxes must list the air boxes that overlap the region,
// no two of them overlapping; the recursion keeps this true for both halves.
uint16_t Compiler::BuildBsp(const Box& region, const std::vector<int>& boxes)
{
    // The node is reserved before its children, so the root is the first one. Only the index is
    // kept, because pushing more nodes may move the vector.
    const uint16_t index = uint16_t(mNodes->size());
    mNodes->push_back(SceneNodeData());
    if (boxes.empty()) {
        (*mNodes)[index].contents = SolidContents(region);
        mLeaves.push_back({index, region, -1});
        return index;
    }
    // One box alone is not enough: if it fills only part of the region, the rest is solid and must
    // still be split off.
    if (boxes.size() == 1 && Contains(mAir[size_t(boxes[0])].box, region)) {
        (*mNodes)[index].cell = uint16_t(mAir[size_t(boxes[0])].cell);
        mLeaves.push_back({index, region, boxes[0]});
        return index;
    }
    // The face plane that cuts the fewest boxes, then the most even split.
    int bestAxis = -1;
    float bestValue = 0.0f;
    size_t bestScore = SIZE_MAX;
    for (int b : boxes) {
        for (int axis = 0; axis < 3; ++axis) {
            for (float v : {mAir[size_t(b)].box.lo[axis], mAir[size_t(b)].box.hi[axis]}) {
                // Only planes strictly inside the region are tried, so both halves are smaller
                // than it and the recursion ends. One always exists here, because a lone box does
                // not fill the region and several boxes do not overlap.
                if (!(region.lo[axis] < v && v < region.hi[axis]))
                    continue;
                size_t cut = 0, front = 0, back = 0;
                for (int o : boxes) {
                    const Box& ob = mAir[size_t(o)].box;
                    cut += ob.lo[axis] < v && v < ob.hi[axis];
                    front += ob.hi[axis] > v;
                    back += ob.lo[axis] < v;
                }
                // One cut box weighs as much as an imbalance of 1000. No cut with 5 boxes in front
                // and 2 behind scores 3, while one cut with an even split scores 1000. On a tie
                // the plane found first stays.
                const size_t score = cut * 1000 + (front > back ? front - back : back - front);
                if (score < bestScore) {
                    bestScore = score;
                    bestAxis = axis;
                    bestValue = v;
                }
            }
        }
    }
    Box frontRegion = region, backRegion = region;
    frontRegion.lo[bestAxis] = bestValue;
    backRegion.hi[bestAxis] = bestValue;
    std::vector<int> frontBoxes, backBoxes;
    for (int b : boxes) {
        // A box the plane cuts goes into both lists, and each half later gets a leaf for its part
        // of it.
        if (mAir[size_t(b)].box.hi[bestAxis] > bestValue)
            frontBoxes.push_back(b);
        if (mAir[size_t(b)].box.lo[bestAxis] < bestValue)
            backBoxes.push_back(b);
    }
    // The normal points up the axis, so front is the side with the higher coordinates.
    const uint16_t plane = mBuilder->Plane(PlaneThrough(bestAxis, bestValue, 1.0f));
    const uint16_t front = BuildBsp(frontRegion, frontBoxes);
    const uint16_t back = BuildBsp(backRegion, backBoxes);
    // This reference is taken after both recursive calls, as their pushes could have left an
    // earlier one dangling.
    SceneNodeData& node = (*mNodes)[index];
    node.plane = plane;
    node.front = front;
    node.back = back;
    node.cell = 0xFFFF;
    return index;
}

// Puts polygons on the faces of one air leaf. Each face starts as a full rectangle, loses the
// parts open to other air, then the parts covered by mirrors, and the remainder gets the wall,
// floor, ceiling or block texture.
void Compiler::AddLeafPolygons(SolidBuilder& builder, const Box& region, int air, std::vector<uint16_t>& cellPolygons)
{
    const AirBox& box = mAir[size_t(air)];
    const CellDesc& cell = mCells[size_t(box.cell)];
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const float coord = side ? region.hi[axis] : region.lo[axis];
            // A face where the BSP cut through the air box has air on both sides and gets no
            // polygon.
            if (coord != (side ? box.box.hi[axis] : box.box.lo[axis]))
                continue;
            // A room's air that ends inside the room ends at a block.
            const bool atBlock = box.room && coord != (side ? cell.box.hi[axis] : cell.box.lo[axis]);
            const bool ceiling = axis == 1 && side == 1;
            // A ceiling of "none" leaves the room open at the top. The underside of a block and
            // the top of a passage are still drawn.
            if (ceiling && box.room && !atBlock && cell.ceiling == "none")
                continue;
            int ua, va;
            FaceAxes(axis, ua, va);
            std::vector<Rect> pieces{{region.lo[ua], region.hi[ua], region.lo[va], region.hi[va]}};
            for (size_t n = 0; n < mAir.size(); ++n) {
                const Box& other = mAir[n].box;
                // Looks for air whose opposite face lies on the same plane: a passage at its room,
                // or another piece of a carved room. The hole may be larger than the face or miss
                // it, which Subtract copes with.
                if (int(n) == air || (side ? other.lo[axis] : other.hi[axis]) != coord)
                    continue;
                const Rect hole{other.lo[ua], other.hi[ua], other.lo[va], other.hi[va]};
                std::vector<Rect> next;
                for (const Rect& piece : pieces)
                    for (const Rect& rest : Subtract(piece, hole))
                        next.push_back(rest);
                pieces.swap(next);
            }
            const std::string& texture =
                atBlock ? BlockTexture(box.cell, axis, side, coord)
                : axis != 1 ? cell.wall
                            : (side == 0 ? cell.floor : (cell.ceiling == "none" ? cell.wall : cell.ceiling));
            // Normals point into the air, so the high face looks down the axis.
            const float sign = side ? -1.0f : 1.0f;
            for (const MirrorDesc& mirror : mMirrors) {
                const float mirrorCoord = mirror.side ? mCells[size_t(mirror.cell)].box.hi[mirror.axis]
                                                      : mCells[size_t(mirror.cell)].box.lo[mirror.axis];
                if (mirror.cell != box.cell || mirror.axis != axis || mirror.side != side || mirrorCoord != coord)
                    continue;
                std::vector<Rect> next;
                // The glass is cut from each piece separately, so a mirror that crosses a leaf
                // border or lies partly over an opening becomes several polygons or a smaller one.
                for (const Rect& piece : pieces) {
                    Rect glass;
                    if (Intersect(piece, mirror.rect, glass))
                        cellPolygons.push_back(
                            builder.AddPolygon(axis, coord, sign, glass, mirror.texture, kMirrorFlag, kMirrorAlpha));
                    for (const Rect& rest : Subtract(piece, mirror.rect))
                        next.push_back(rest);
                }
                pieces.swap(next);
            }
            for (const Rect& piece : pieces)
                cellPolygons.push_back(builder.AddPolygon(axis, coord, sign, piece, texture, 0, 255));
        }
    }
}

// Builds a tree of bounding boxes over the given polygons; only nodes without children hold
// polygons.
SceneTreeData Compiler::BuildTree(const SceneSolidData& solid, std::vector<uint16_t> polygons) const
{
    SceneTreeData node;
    // Starts inside out so that the first corner sets both ends. For an empty list the box stays
    // that way.
    node.min.Set(1e8f, 1e8f, 1e8f);
    node.max.Set(-1e8f, -1e8f, -1e8f);
    std::vector<Vector3> centres;
    for (uint16_t p : polygons) {
        const ScenePolygonData& polygon = solid.polygons[p];
        Vector3 sum;
        for (uint32_t k = 0; k < polygon.cornerCount; ++k) {
            const Vector3& v = solid.vertices[solid.vertexIndices[polygon.firstCorner + k]];
            node.min.Set(std::min(node.min.x, v.x), std::min(node.min.y, v.y), std::min(node.min.z, v.z));
            node.max.Set(std::max(node.max.x, v.x), std::max(node.max.y, v.y), std::max(node.max.z, v.z));
            // The sum of the corners stands in for the centre. It sorts the same way as the
            // average because each polygon here has four corners.
            sum.AddTo(v);
        }
        centres.push_back(sum);
    }
    if (polygons.size() <= kTreeLeafPolygons) {
        node.polygons = polygons;
        return node;
    }
    const Vector3 size{node.max.x - node.min.x, node.max.y - node.min.y, node.max.z - node.min.z};
    // Splits along the longest side; x wins a tie, then y.
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    std::vector<size_t> order(polygons.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Component(centres[a], axis) < Component(centres[b], axis); });
    std::vector<uint16_t> low, high;
    // Halves by count, not by position, so neither side is empty even when all centres coincide,
    // and the recursion ends. Five polygons split into 2 and 3.
    for (size_t i = 0; i < order.size(); ++i)
        (i < order.size() / 2 ? low : high).push_back(polygons[order[i]]);
    node.children.push_back(BuildTree(solid, low));
    node.children.push_back(BuildTree(solid, high));
    return node;
}

// Fills the portal lists of the cells, which must already have been created. A doorway gives one
// portal to each of its rooms, a mirror one to its own room.
void Compiler::BuildPortals(SceneSolidData& world)
{
    for (const DoorwayDesc& door : mDoorways) {
        const int ua = door.axis == 0 ? 2 : 0;
        const Rect rect{door.passage.lo[ua], door.passage.hi[ua], door.passage.lo[1], door.passage.hi[1]};
        // The opening lies where the passage (part of room A) meets room B.
        const float coord = door.aLow ? door.passage.hi[door.axis] : door.passage.lo[door.axis];
        Box box = door.passage;
        // With a passage of x 100..116 and room a on the low side, the opening is at 116 and the
        // box runs from 99 to 117.
        box.lo[door.axis] -= kPortalBoxMargin;
        box.hi[door.axis] += kPortalBoxMargin;
        const struct {
            int owner, target;
            // Each portal's normal points back towards its owner, so the two portals of a doorway
            // share the opening but face opposite ways.
            float sign;
        } sides[2] = {{door.a, door.b, door.aLow ? -1.0f : 1.0f}, {door.b, door.a, door.aLow ? 1.0f : -1.0f}};
        for (const auto& side : sides) {
            ScenePortalData portal;
            portal.name = door.name;
            portal.target = uint32_t(side.target);
            portal.plane = PlaneThrough(door.axis, coord, side.sign);
            portal.points = Corners(door.axis, coord, side.sign, rect);
            portal.boxMin.Set(box.lo[0], box.lo[1], box.lo[2]);
            portal.boxMax.Set(box.hi[0], box.hi[1], box.hi[2]);
            world.cells[size_t(side.owner)].portals.push_back(portal);
        }
    }
    for (const MirrorDesc& mirror : mMirrors) {
        const Box& room = mCells[size_t(mirror.cell)].box;
        const float coord = mirror.side ? room.hi[mirror.axis] : room.lo[mirror.axis];
        const float sign = mirror.side ? -1.0f : 1.0f;
        ScenePortalData portal;
        portal.name = mirror.name;
        // Marks a mirror, which leads to no other cell.
        portal.target = 0xFFFF;
        portal.plane = PlaneThrough(mirror.axis, coord, sign);
        portal.points = Corners(mirror.axis, coord, sign, mirror.rect);
        Box box;
        int ua, va;
        FaceAxes(mirror.axis, ua, va);
        // The glass is flat, so the margin is what gives its box a thickness.
        box.lo[mirror.axis] = coord - kPortalBoxMargin;
        box.hi[mirror.axis] = coord + kPortalBoxMargin;
        box.lo[ua] = mirror.rect.u0;
        box.hi[ua] = mirror.rect.u1;
        box.lo[va] = mirror.rect.v0;
        box.hi[va] = mirror.rect.v1;
        portal.boxMin.Set(box.lo[0], box.lo[1], box.lo[2]);
        portal.boxMax.Set(box.hi[0], box.hi[1], box.hi[2]);
        world.cells[size_t(mirror.cell)].portals.push_back(portal);
    }
}

// The order matters: the BSP produces the leaves, the leaves produce polygons, and the trees need
// the complete polygon list of each cell.
void Compiler::BuildWorld(SceneSolidData& world)
{
    world.world = true;
    world.cellCount = kCompiledCellCount;
    SolidBuilder builder(world);
    mBuilder = &builder;
    mNodes = &world.nodes;
    Box everything;
    for (int i = 0; i < 3; ++i) {
        everything.lo[i] = -kWorldExtent;
        everything.hi[i] = kWorldExtent;
    }
    std::vector<int> all;
    for (size_t i = 0; i < mAir.size(); ++i)
        all.push_back(int(i));
    world.root = BuildBsp(everything, all);

    world.cells.resize(kCompiledCellCount);
    std::vector<std::vector<uint16_t>> cellPolygons(kCompiledCellCount);
    for (const Leaf& leaf : mLeaves) {
        if (leaf.air < 0)
            continue;
        const int cell = mAir[size_t(leaf.air)].cell;
        // A leaf's polygons are added in one go, so a start and a count describe them. Air leaves
        // have no children, and their back and front hold these two numbers.
        const uint16_t first = uint16_t(world.polygons.size());
        AddLeafPolygons(builder, leaf.region, leaf.air, cellPolygons[size_t(cell)]);
        SceneNodeData& node = world.nodes[leaf.node];
        node.back = first;
        node.front = uint16_t(world.polygons.size() - first);
        world.cells[size_t(cell)].leaves.push_back(leaf.node);
    }
    // Fills each of the fixed number of cells. Those beyond the described ones get a name such as
    // "unused3" for index 2 and a tree without polygons.
    for (size_t i = 0; i < kCompiledCellCount; ++i) {
        SceneCellData& cell = world.cells[i];
        if (i < mCells.size()) {
            cell.name = mCells[i].name;
            cell.skybox = mCells[i].sky;
        } else {
            cell.name = "unused" + std::to_string(i + 1);
        }
        cell.tree = BuildTree(world, cellPolygons[i]);
    }
    BuildPortals(world);
    // The builder is local to this method, so its pointer must not outlive it.
    mBuilder = nullptr;
    mNodes = nullptr;
}

// Builds a box seen from outside, with its normals pointing away from the solid, opposite to those
// of the world's rooms.
SceneSolidData Compiler::BuildMovable(const SolidDesc& desc) const
{
    SceneSolidData solid;
    SolidBuilder builder(solid);
    const uint16_t flags = desc.hidden ? kHiddenFlag : 0;
    // A chain of the six outward planes: in front of any of them is outside, behind all is inside.
    const uint16_t outside = 6, inside = 7;
    solid.nodes.resize(8);
    int n = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side, ++n) {
            const float coord = side ? desc.box.hi[axis] : desc.box.lo[axis];
            const float sign = side ? 1.0f : -1.0f;
            int ua, va;
            FaceAxes(axis, ua, va);
            const Rect face{desc.box.lo[ua], desc.box.hi[ua], desc.box.lo[va], desc.box.hi[va]};
            builder.AddPolygon(axis, coord, sign, face, desc.texture, flags, 255);
            SceneNodeData& node = solid.nodes[size_t(n)];
            node.plane = solid.polygons.back().plane;
            node.front = outside;
            // Each node passes points behind its face to the next; the sixth, n == 5, passes them
            // to the inside leaf.
            node.back = n == 5 ? inside : uint16_t(n + 1);
        }
    }
    solid.nodes[outside] = SceneNodeData();
    solid.nodes[inside] = SceneNodeData();
    solid.nodes[inside].contents = kCompiledSolidContents;
    // In a leaf these are a count and a start, as in BuildWorld: six polygons from index 0.
    solid.nodes[inside].front = 6;
    solid.nodes[inside].back = 0;
    solid.root = 0;
    return solid;
}

// Stops at the first bad line. On failure out is left untouched, and on success error is.
bool Compiler::Run(const std::string& text, SceneData& out, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    bool ok = true;
    while (ok && std::getline(lines, line)) {
        ++mLine;
        ok = ParseLine(line);
    }
    ok = ok && Validate();
    if (!ok) {
        error = mError;
        return false;
    }
    out = SceneData();
    // Solid 0 is the world, so the movable solid at index i of mSolids becomes number i + 1.
    out.solids.resize(1);
    BuildWorld(out.solids[0]);
    for (const SolidDesc& solid : mSolids)
        out.solids.push_back(BuildMovable(solid));
    for (const EntityDesc& entity : mEntities) {
        SceneEntityData data;
        data.pairs = entity.pairs;
        // An entity that names no solid keeps the default number. If two solids share a name, the
        // later one is taken.
        for (size_t i = 0; i < mSolids.size(); ++i)
            if (!entity.solid.empty() && mSolids[i].name == entity.solid)
                data.number = uint32_t(i + 1);
        out.entities.push_back(data);
    }
    return true;
}

} // namespace

bool CompileScene(const std::string& description, SceneData& out, std::string& error)
{
    // A new object for each call, so that nothing from an earlier description remains.
    Compiler compiler;
    return compiler.Run(description, out, error);
}
