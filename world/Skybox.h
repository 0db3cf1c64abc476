#pragma once

#include <cstdint>

// A sky box of the scene, found by name. Its six face textures and their drawing come with the
// sky drawing; the scene's table and the cells' references exist from the load on.
class Skybox {
public:
    static constexpr int kNameSize = 32;

    explicit Skybox(const char* name);
    virtual ~Skybox() = default;
    Skybox(const Skybox&) = delete;
    Skybox& operator=(const Skybox&) = delete;

    uint32_t MemoryUsage(uint32_t* secondary) const;
    const char* GetName() const { return mName; }

private:
    char mName[kNameSize] = {};
};
