/*
 * Turns a text description of box figures into the bytes of model and animation files. Parse
 * collects skeletons, models and animations line by line, where a line can refer only to what
 * stands above it. BuildAll then builds each model and animation from its skeleton and serialises
 * it. Geometry is worked out in design space and passes through Stored on its way into a model.
 * BuildAll needs a Parse that returned true, because the builders use the skeleton they look up
 * without a further test.
 */
#include "tools/lib/FigureBuilder.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace {
constexpr float kPi = 3.14159265f;
// Half the base width of a mark's triangle, and the distance from its position to its tip.
constexpr float kMarkSize = 0.5f;
// Time step between frames when the root is moved: a speed of 48 units per second gives 4.8 units
// per frame.
constexpr float kFrameSeconds = 0.1f;
// Index of the "body" material, which BuildModel must therefore add before the others.
constexpr uint16_t kBodyMaterial = 0;

// Corner cycles of the six faces of a box whose corner i has x, y, z at its maximum when bits
// 0, 1, 2 are set; each with its outward axis and sign.
struct FaceCycle {
    // Neighbouring corners around the face, in either direction; BuildModel reverses the cycle
    // where it runs the wrong way.
    int corners[4];
    int axis;
    float sign;
};
const FaceCycle kFaces[6] = {
    {{0, 2, 6, 4}, 0, -1}, {{1, 3, 7, 5}, 0, 1}, {{0, 1, 5, 4}, 1, -1},
    {{2, 3, 7, 6}, 1, 1},  {{0, 1, 3, 2}, 2, -1}, {{4, 5, 7, 6}, 2, 1},
};
// Texture corners in the order in which the corners of a face or panel are numbered, so corner k
// simply uses entry k. Marks use the first three.
const float kFaceUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

struct V3 {
    float x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Scale(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// A zero vector comes back unchanged, which avoids a division by zero.
V3 Unit(V3 a)
{
    float l = std::sqrt(Dot(a, a));
    return l > 0 ? Scale(a, 1.0f / l) : a;
}

// Design-space points go into the file with x negated: the engine mirrors the first axis.
std::array<float, 3> Stored(V3 p) { return {-p.x, p.y, p.z}; }

// Quaternion in x, y, z, w order for a turn about a unit axis. An angle of 1.5 about x gives
// roughly (0.68, 0, 0, 0.73).
std::array<float, 4> AxisAngle(V3 axis, float angle)
{
    float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

// Stops at the first value it cannot read; the values before it have already been stored.
bool ReadFloats(std::istringstream& in, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]))
            return false;
    return true;
}

// Geometry being assembled for one model.
struct Mesh {
    GsmModel& model;
    // Stamped into each corner made from now on, so BuildModel sets it at the start of each bone.
    uint16_t colour = 0;

    // Adds a corner whose third field is its own index, so no two corners share that value even
    // when they share a vertex.
    uint16_t Corner(uint16_t texCoord, uint16_t vertex)
    {
        auto index = static_cast<uint16_t>(model.corners.size());
        model.corners.push_back({texCoord, vertex, index, colour});
        return index;
    }
    uint16_t Triangle(uint16_t a, uint16_t b, uint16_t c)
    {
        auto index = static_cast<uint16_t>(model.triangles.size());
        model.triangles.push_back({a, b, c});
        return index;
    }
};

// The panel's four corners, top left first, clockwise as seen from in front (the way it faces),
// with the texture's corners (0, 0) to (1, 1) on them.
std::array<uint16_t, 4> PanelCorners(Mesh& mesh, const FigureBuilder::Panel& panel)
{
    const float* at = panel.at.position;
    const V3 p{at[0], at[1], at[2]};
    const V3 n = Unit({panel.at.normal[0], panel.at.normal[1], panel.at.normal[2]});
    // The viewer's right and up as they face the panel.
    const V3 right = Unit(std::fabs(n.y) < 0.9f ? Cross(n, {0, 1, 0}) : Cross(n, {0, 0, 1}));
    // With the normal (0, 0, 1), right is (-1, 0, 0) and up is (0, 1, 0). A normal close to the y
    // axis takes z as its helper above, since a cross product with a nearly parallel vector would
    // be close to zero.
    const V3 up = Cross(right, n);
    const V3 r = Scale(right, 0.5f * panel.width);
    const V3 u = Scale(up, 0.5f * panel.height);
    // A panel 4 wide and 2 high at the origin facing +z starts at (2, 1, 0). In this order the
    // cross product of the first two edges points along n, the same winding that the box faces are
    // given.
    const V3 points[4] = {Add(Sub(p, r), u), Add(Add(p, r), u), Sub(Add(p, r), u), Sub(Sub(p, r), u)};
    std::array<uint16_t, 4> corners{};
    for (int k = 0; k < 4; ++k) {
        mesh.model.vertices.push_back(Stored(points[k]));
        corners[k] = mesh.Corner(static_cast<uint16_t>(k), static_cast<uint16_t>(mesh.model.vertices.size() - 1));
    }
    return corners;
}

// Rotation of one bone in one frame of a motion kind, phase from 0 to 1 over the animation.
std::array<float, 4> MotionRotation(const std::string& kind, const std::string& bone, float phase, int frame)
{
    const V3 x{1, 0, 0};
    const V3 z{0, 0, 1};
    // Zero at phase 0, 0.5 and 1, so a motion built on it starts and ends in the same pose and can
    // repeat.
    const float s = std::sin(phase * 2 * kPi);
    std::string lower = bone;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A limb's side from "r_..." or "Biped R ..."; its part from the end of the name.
    const bool right = lower.rfind("r_", 0) == 0 || lower.rfind("biped r ", 0) == 0;
    // Names without a right-hand prefix count as left, including those on the middle of the body.
    const float side = right ? 1.0f : -1.0f;
    auto ends = [&](const std::string& suffix) {
        return lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    // Matches the part after a space or an underscore, with "calf" standing for the shin after a
    // space: "Biped L Calf" and "l_shin" both match "shin". A bare "shin" does not match.
    auto is = [&](const char* part) {
        const std::string p = part;
        return ends(p == "shin" ? " calf" : " " + p) || ends("_" + p);
    };
    if (kind == "walk" || kind == "run") {
        float a = kind == "run" ? 0.8f : 0.5f;
        // The sides swing in opposition: at phase 0.25 a walking right thigh is at 0.5 and the
        // left at -0.5.
        if (is("thigh"))
            return AxisAngle(x, a * s * side);
        // The absolute value keeps the knee bending one way only, twice per cycle, up to 0.4 when
        // walking and 0.64 when running.
        if (is("shin"))
            return AxisAngle(x, a * 0.8f * std::fabs(s));
        // The minus sign swings each arm against the leg on its own side.
        if (is("shoulder"))
            return AxisAngle(x, -0.6f * a * s * side);
    } else if (kind == "idle") {
        if (lower == "biped spine2")
            return AxisAngle(x, 0.04f * s);
    } else if (kind == "fire" || kind == "aim" || kind == "reload") {
        if (is("shoulder"))
            return AxisAngle(x, right ? -1.4f : -1.3f);
        // A kick in the second frame only; the elbow is back at rest in the next one. This test
        // and the others on bone itself are case-sensitive, unlike those on the lowered name.
        if (kind == "fire" && bone == "r_elbow" && frame == 1)
            return AxisAngle(x, -0.25f);
        if (kind == "reload" && bone == "l_elbow")
            return AxisAngle(x, -0.6f * std::fabs(s));
    } else if (kind == "crouch" || kind == "kneel") {
        // Crouching and kneeling are held poses: phase plays no part in them.
        if (is("thigh"))
            return AxisAngle(x, kind == "kneel" ? -1.5f : -1.2f);
        if (is("shin"))
            return AxisAngle(x, 1.5f);
    } else if (kind == "hands") {
        if (is("shoulder"))
            return AxisAngle(z, 2.8f * side);
    } else if (kind == "fall" || kind == "lie") {
        // Falling turns steadily from upright to about a quarter turn, while lying holds that turn
        // in each frame.
        if (lower == "biped pelvis")
            return AxisAngle(x, kind == "lie" ? -1.57f : -1.57f * phase);
    } else if (kind == "use") {
        // Half a sine wave raises the arm to -1.2 at mid-animation and brings it back by the last
        // frame.
        if (bone == "r_shoulder")
            return AxisAngle(x, -1.2f * std::sin(phase * kPi));
    }
    // Other bones, and unknown kinds, get the identity rotation, so a misspelt kind gives a still
    // figure and no error.
    return {0, 0, 0, 1};
}

// A forward speed ("48") or a velocity ("-36,0,0"), in units per second.
bool ReadMotion(const std::string& text, std::array<float, 3>& velocity)
{
    char* end = nullptr;
    const float first = std::strtof(text.c_str(), &end);
    if (end == text.c_str())
        return false;
    // "48" is used up entirely and becomes a velocity along z.
    if (*end == 0) {
        velocity = {0, 0, first};
        return true;
    }
    char tail = 0;
    // The whole text is scanned again as three numbers. The extra character catches leftovers:
    // "-36,0,0" converts 3 fields, but "-36,0,0x" converts 4 and is refused.
    return std::sscanf(text.c_str(), "%f,%f,%f%c", &velocity[0], &velocity[1], &velocity[2], &tail) == 3;
}

// Change in height for the skeleton's first bone, which BuildAnimation adds on top of its resting
// position.
float MotionHeight(const std::string& kind, float phase)
{
    if (kind == "crouch")
        return -14.0f;
    if (kind == "kneel")
        return -18.0f;
    if (kind == "fall")
        return -30.0f * phase;
    if (kind == "lie")
        return -34.0f;
    return 0.0f;
}
}

// Stops at the first line it cannot use and reports it with a number counted from 1; error may be
// null. Entries are appended, so a second call adds to the first.
bool FigureBuilder::Parse(const std::string& text, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Comments are cut before the words are read, so "//" ends a line even inside a quoted
        // name.
        size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.resize(comment);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word))
            continue;
        bool ok = true;
        // Looked up afresh for each line, because adding a skeleton may move the vector's
        // elements.
        SkeletonDesc* current = mSkeletons.empty() ? nullptr : &mSkeletons.back();
        // Finds bones of the current skeleton that are already stored. A bone is stored after its
        // parent is looked up, so a parent's index is always below its child's. With duplicate
        // names the first one wins.
        auto boneIndex = [&](const std::string& name) {
            for (size_t i = 0; current && i < current->bones.size(); ++i)
                if (current->bones[i].name == name)
                    return static_cast<int>(i);
            return -1;
        };
        if (word == "skeleton") {
            SkeletonDesc skeleton;
            ok = static_cast<bool>(in >> skeleton.name);
            mSkeletons.push_back(skeleton);
        } else if (word == "bone" && current) {
            Bone bone;
            std::string parent;
            std::string colour;
            // Reading through std::quoted allows spaces in bone names, as in "Biped R Calf".
            ok = (in >> std::quoted(bone.name) >> std::quoted(parent)) && ReadFloats(in, bone.offset, 3) &&
                 ReadFloats(in, bone.centre, 3) &&
                 ReadFloats(in, bone.half, 3) && (in >> colour);
            bone.parent = parent == "-" ? -1 : boneIndex(parent);
            // A parent of "-" makes a root; any other name must belong to an earlier bone.
            ok = ok && (parent == "-" || bone.parent >= 0);
            // Base 0 lets the colour be written as 0xRRGGBB.
            bone.colour = static_cast<uint32_t>(std::strtoul(colour.c_str(), nullptr, 0));
            current->bones.push_back(bone);
        } else if ((word == "grip" || word == "gripper" || word == "mark") && current) {
            Point point;
            std::string bone;
            ok = (in >> point.name >> std::quoted(bone)) && ReadFloats(in, point.position, 3);
            // Only a mark has a direction to face, so only it carries a normal.
            if (word == "mark")
                ok = ok && ReadFloats(in, point.normal, 3);
            point.bone = boneIndex(bone);
            ok = ok && point.bone >= 0;
            (word == "grip" ? current->grips : word == "gripper" ? current->grippers : current->marks).push_back(point);
        } else if (word == "panel" && current) {
            Panel panel;
            std::string bone;
            // A width or height of zero or less would collapse or flip the panel, so the line is
            // refused.
            ok = (in >> panel.at.name >> std::quoted(bone)) && ReadFloats(in, panel.at.position, 3) &&
                 ReadFloats(in, panel.at.normal, 3) && (in >> panel.width >> panel.height >> panel.texture) &&
                 panel.width > 0 && panel.height > 0;
            panel.at.bone = boneIndex(bone);
            ok = ok && panel.at.bone >= 0;
            current->panels.push_back(panel);
        } else if (word == "model") {
            ModelDesc model;
            std::string flag;
            ok = static_cast<bool>(in >> model.name >> model.skeleton >> model.texture);
            // The flag is optional: anything but "low", or nothing, gives the full model.
            model.lowDetail = (in >> flag) && flag == "low";
            // The skeleton must be defined above the model, which BuildModel relies on when it
            // dereferences the lookup.
            ok = ok && FindSkeleton(model.skeleton);
            mModels.push_back(model);
        } else if (word == "anim") {
            AnimDesc anim;
            std::string motion;
            ok = (in >> anim.name >> anim.skeleton >> anim.kind >> anim.frames >> motion) && anim.frames > 0 &&
                 ReadMotion(motion, anim.velocity) && FindSkeleton(anim.skeleton);
            std::string event;
            while (ok && in >> event) {
                // An event is FRAME=NAME, split at the first equals sign: "3=step" is stored as
                // frame 3 and "step". Frames count from 0, and an event past the last frame never
                // appears in the animation.
                size_t eq = event.find('=');
                ok = eq != std::string::npos;
                if (ok)
                    anim.events.emplace_back(std::atoi(event.substr(0, eq).c_str()), event.substr(eq + 1));
            }
            mAnims.push_back(anim);
        } else {
            // Unknown words end here, and so do bones, points and panels that come before any
            // skeleton.
            ok = false;
        }
        if (!ok) {
            if (error)
                *error = "line " + std::to_string(number) + ": cannot use \"" + line + "\"";
            return false;
        }
    }
    return true;
}

// Returns the first skeleton of that name, or null. The pointer is good only until another
// skeleton is added.
const FigureBuilder::SkeletonDesc* FigureBuilder::FindSkeleton(const std::string& name) const
{
    for (const SkeletonDesc& skeleton : mSkeletons)
        if (skeleton.name == name)
            return &skeleton;
    return nullptr;
}

// Models and animations both get their skeleton from here, so their bones agree in order, index
// and resting position. A root's parent is written as 0xFFFF.
ModelSkeleton FigureBuilder::BuildSkeleton(const SkeletonDesc& skeleton) const
{
    ModelSkeleton out;
    out.channels.push_back({0, skeleton.name});
    for (const Bone& bone : skeleton.bones) {
        ModelBone b;
        b.name = bone.name;
        b.parent = bone.parent < 0 ? 0xFFFF : static_cast<uint16_t>(bone.parent);
        b.position = Stored({bone.offset[0], bone.offset[1], bone.offset[2]});
        out.bones.push_back(b);
    }
    return out;
}

// Vertices are made bone by bone, but triangles material by material: all boxes first, then each
// mark, then each panel. That keeps the vertices of a bone and the triangles of a material each in
// one unbroken range. The skeleton must exist, as Parse ensures.
GsmModel FigureBuilder::BuildModel(const ModelDesc& desc) const
{
    const SkeletonDesc& skeleton = *FindSkeleton(desc.skeleton);
    GsmModel model;
    model.skeleton = BuildSkeleton(skeleton);
    model.textures.push_back("models\\" + desc.texture);
    model.materials.push_back({"body", {{1, 0}}, 1, {1, 1, 1}, 0.0f});
    for (const auto& uv : kFaceUV)
        model.texCoords.push_back({uv[0], uv[1]});

    Mesh mesh{model};
    // Vertices run bone by bone (box, marks, then panels), so each bone's vertices form one span.
    std::vector<std::array<uint16_t, 3>> markCorners(skeleton.marks.size());
    // Corners are kept by mark and panel number until their triangles are made after the bone
    // loop.
    std::vector<std::array<uint16_t, 4>> panelCorners(skeleton.panels.size());
    std::vector<std::vector<uint16_t>> groups;
    for (size_t b = 0; b < skeleton.bones.size(); ++b) {
        const Bone& bone = skeleton.bones[b];
        const auto first = static_cast<uint16_t>(model.vertices.size());
        mesh.colour = SurfaceColourOf(bone.colour);
        // A bone with a zero half-size gets no box, but still takes part as a joint and can carry
        // marks and panels.
        if (bone.half[0] > 0 && bone.half[1] > 0 && bone.half[2] > 0) {
            V3 corners[8];
            for (int i = 0; i < 8; ++i) {
                // Bits of i choose the side on each axis: corner 5 is at maximum x, minimum y and
                // maximum z.
                corners[i] = {bone.centre[0] + ((i & 1) ? bone.half[0] : -bone.half[0]),
                              bone.centre[1] + ((i & 2) ? bone.half[1] : -bone.half[1]),
                              bone.centre[2] + ((i & 4) ? bone.half[2] : -bone.half[2])};
                model.vertices.push_back(Stored(corners[i]));
            }
            for (const FaceCycle& face : kFaces) {
                // Low detail leaves out the top and bottom, so a box has 8 triangles in place of
                // 12.
                if (desc.lowDetail && face.axis == 1)
                    continue;
                int cycle[4] = {face.corners[0], face.corners[1], face.corners[2], face.corners[3]};
                V3 n = Cross(Sub(corners[cycle[1]], corners[cycle[0]]), Sub(corners[cycle[2]], corners[cycle[0]]));
                float outward = face.axis == 0 ? n.x : face.axis == 1 ? n.y : n.z;
                // Reverses a cycle whose cross product points inwards. For the first face, 0, 2,
                // 6, 4 gives a positive x where the outward sign is -1, so it becomes 0, 4, 6, 2.
                if (outward * face.sign < 0)
                    std::swap(cycle[1], cycle[3]);
                uint16_t c[4];
                // Each face has four corners of its own over the eight shared vertices, so each
                // one can show the whole texture.
                for (int k = 0; k < 4; ++k)
                    c[k] = mesh.Corner(static_cast<uint16_t>(k), static_cast<uint16_t>(first + cycle[k]));
                uint16_t t0 = mesh.Triangle(c[0], c[1], c[2]);
                uint16_t t1 = mesh.Triangle(c[0], c[2], c[3]);
                for (int k = 0; k < 4; ++k)
                    groups.push_back({t0, t1});
            }
        }
        for (size_t m = 0; m < skeleton.marks.size(); ++m) {
            const Point& mark = skeleton.marks[m];
            if (mark.bone != static_cast<int>(b))
                continue;
            V3 p{mark.position[0], mark.position[1], mark.position[2]};
            V3 n = Unit({mark.normal[0], mark.normal[1], mark.normal[2]});
            // The y axis serves as helper unless the normal nearly coincides with it; then x does.
            V3 u = Unit(std::fabs(n.y) < 0.9f ? Cross({0, 1, 0}, n) : Cross({1, 0, 0}, n));
            V3 v = Cross(n, u);
            // For a mark at the origin facing +z, the points are (-0.5, -0.25, 0), (0.5, -0.25, 0)
            // and (0, 0.5, 0). Their mean is the mark's position.
            V3 points[3] = {Add(p, Add(Scale(u, -kMarkSize), Scale(v, -0.5f * kMarkSize))),
                            Add(p, Add(Scale(u, kMarkSize), Scale(v, -0.5f * kMarkSize))), Add(p, Scale(v, kMarkSize))};
            std::array<uint16_t, 3> corners{};
            for (int k = 0; k < 3; ++k) {
                model.vertices.push_back(Stored(points[k]));
                corners[k] = mesh.Corner(static_cast<uint16_t>(k), static_cast<uint16_t>(model.vertices.size() - 1));
            }
            markCorners[m] = corners;
        }
        for (size_t k = 0; k < skeleton.panels.size(); ++k)
            if (skeleton.panels[k].at.bone == static_cast<int>(b))
                panelCorners[k] = PanelCorners(mesh, skeleton.panels[k]);
        const auto count = static_cast<uint16_t>(model.vertices.size() - first);
        // A bone that added no vertices gets no span.
        if (count > 0)
            model.spans.push_back({static_cast<uint16_t>(b), first, count, 0});
    }
    // Must come before the marks and panels add their triangles, since the count so far is taken
    // as the body's range.
    model.groups.push_back({kBodyMaterial, 0, static_cast<uint16_t>(model.triangles.size()), 0});
    for (size_t m = 0; m < skeleton.marks.size(); ++m) {
        const Point& mark = skeleton.marks[m];
        // Each mark gets a material under its own name and a group of one triangle; its texture
        // index 0 is the body's texture.
        model.materials.push_back({mark.name, {{1, 0}}, 1, {1, 1, 1}, 0.0f});
        const std::array<uint16_t, 3>& c = markCorners[m];
        uint16_t t = mesh.Triangle(c[0], c[1], c[2]);
        model.groups.push_back({static_cast<uint16_t>(model.materials.size() - 1), t, 1, 0});
        for (int k = 0; k < 3; ++k)
            groups.push_back({t});
    }
    for (size_t k = 0; k < skeleton.panels.size(); ++k) {
        const Panel& panel = skeleton.panels[k];
        // Each panel adds its texture even if another panel names the same one, so the index is
        // always that of the last entry.
        model.textures.push_back("models\\" + panel.texture);
        const auto texture = static_cast<uint16_t>(model.textures.size() - 1);
        model.materials.push_back({panel.at.name, {{1, texture}}, 1, {1, 1, 1}, 0.0f});
        const std::array<uint16_t, 4>& c = panelCorners[k];
        uint16_t t0 = mesh.Triangle(c[0], c[1], c[2]);
        uint16_t t1 = mesh.Triangle(c[0], c[2], c[3]);
        model.groups.push_back({static_cast<uint16_t>(model.materials.size() - 1), t0, 2, 0});
        for (int i = 0; i < 4; ++i)
            groups.push_back({t0, t1});
    }
    model.normalGroups = groups;
    auto grip = [](const Point& point) {
        GsmGrip record;
        record.name = point.name;
        std::array<float, 3> at = Stored({point.position[0], point.position[1], point.position[2]});
        // The position goes into elements 9 to 11; the rest of the transform keeps the defaults of
        // GsmGrip.
        record.transform[9] = at[0];
        record.transform[10] = at[1];
        record.transform[11] = at[2];
        record.bone = static_cast<uint16_t>(point.bone);
        return record;
    };
    for (const Point& point : skeleton.grips)
        model.grips.push_back(grip(point));
    for (const Point& point : skeleton.grippers)
        model.grippers.push_back(grip(point));
    return model;
}

GsaAnimation FigureBuilder::BuildAnimation(const AnimDesc& desc) const
{
    const SkeletonDesc& skeleton = *FindSkeleton(desc.skeleton);
    GsaAnimation anim;
    anim.skeleton = BuildSkeleton(skeleton);
    for (int k = 0; k < desc.frames; ++k) {
        // Five frames give phases 0, 0.25, 0.5, 0.75 and 1. A single frame stays at 0, which
        // avoids dividing by zero.
        const float phase = desc.frames > 1 ? static_cast<float>(k) / static_cast<float>(desc.frames - 1) : 0.0f;
        GsaFrame frame;
        const float t = kFrameSeconds * static_cast<float>(k);
        // The velocity is used with its signs as written, without Stored: at 48 forward, the third
        // frame is at z = 9.6.
        frame.rootPosition = {desc.velocity[0] * t, desc.velocity[1] * t, desc.velocity[2] * t};
        for (size_t b = 0; b < skeleton.bones.size(); ++b) {
            const Bone& bone = skeleton.bones[b];
            // Taken from the built skeleton, where x is already negated, so it must not pass
            // through Stored again.
            std::array<float, 3> position = anim.skeleton.bones[b].position;
            if (b == 0)
                position[1] += MotionHeight(desc.kind, phase);
            // Positions and rotations are flat lists in bone order, three and four floats per
            // bone.
            frame.positions.insert(frame.positions.end(), position.begin(), position.end());
            std::array<float, 4> q = MotionRotation(desc.kind, bone.name, phase, k);
            frame.rotations.insert(frame.rotations.end(), q.begin(), q.end());
        }
        for (const auto& [at, name] : desc.events)
            if (at == k)
                frame.events.push_back(name);
        anim.frames.push_back(frame);
    }
    return anim;
}

// Gives file names with their contents, models before animations, each in the order of the text;
// writing them to disk is left to the caller.
std::vector<std::pair<std::string, std::vector<uint8_t>>> FigureBuilder::BuildAll() const
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const ModelDesc& model : mModels)
        files.emplace_back(model.name + ".gsm", BuildGsm(BuildModel(model)));
    for (const AnimDesc& anim : mAnims)
        files.emplace_back(anim.name + ".gsa", BuildGsa(BuildAnimation(anim)));
    return files;
}
