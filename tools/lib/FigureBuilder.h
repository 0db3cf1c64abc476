#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/ModelWriters.h"

// Builds the demo's skinned models and animations from a short text description: skeletons of
// named bones with one box each, attachment points, marked triangles and textured panels, models
// over a skeleton,
// and animations made by a few motion kinds. See content/demo/models.txt for the format.
class FigureBuilder {
public:
    struct Bone {
        std::string name;
        int parent = -1;
        float offset[3] = {};
        float centre[3] = {};
        float half[3] = {};
        uint32_t colour = 0;
    };
    struct Point {
        std::string name;
        int bone = 0;
        float position[3] = {};
        float normal[3] = {0, 0, 1};
    };
    // A textured quad of its own material (a part the game paints on): its centre, facing and
    // size in the bone's frame, the texture spread over it the right way up as seen from in front.
    struct Panel {
        Point at;
        float width = 0;
        float height = 0;
        std::string texture;
    };
    struct SkeletonDesc {
        std::string name;
        std::vector<Bone> bones;
        std::vector<Point> grips;
        std::vector<Point> grippers;
        std::vector<Point> marks;
        std::vector<Panel> panels;
    };
    struct ModelDesc {
        std::string name;
        std::string skeleton;
        std::string texture;
        bool lowDetail = false;
    };
    struct AnimDesc {
        std::string name;
        std::string skeleton;
        std::string kind;
        int frames = 2;
        // The root's velocity in units per second.
        std::array<float, 3> velocity = {0, 0, 0};
        std::vector<std::pair<int, std::string>> events;
    };

    // Reads the description; false with a message in *error on a line it cannot use.
    bool Parse(const std::string& text, std::string* error);

    // The file name (with extension) and bytes of every model and animation described.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> BuildAll() const;

    GsmModel BuildModel(const ModelDesc& model) const;
    GsaAnimation BuildAnimation(const AnimDesc& anim) const;
    ModelSkeleton BuildSkeleton(const SkeletonDesc& skeleton) const;

    const SkeletonDesc* FindSkeleton(const std::string& name) const;
    const std::vector<ModelDesc>& Models() const { return mModels; }
    const std::vector<AnimDesc>& Anims() const { return mAnims; }

private:
    std::vector<SkeletonDesc> mSkeletons;
    std::vector<ModelDesc> mModels;
    std::vector<AnimDesc> mAnims;
};
