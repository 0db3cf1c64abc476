#pragma once

// What every harness shares: one engine on the fake platform whose data files come from memory,
// the fatal-error hook turned into a return, and a private folder for readers that open paths.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/ObjectRegistry.h"
#include "platform/FakePlatform.h"
#include "support/EngineStub.h"
#include "support/MemorySource.h"

class FuzzEngine {
public:
    // The process's one engine, made on first use: the application of EngineGlobals, with a
    // display object for surfaces and textures and the memory source as its only file source.
    static FuzzEngine& Get();

    // Serves the bytes as the data file `name`; "default.bmp" is always there for the fallback.
    void Serve(const char* name, const uint8_t* data, size_t size);
    // Deletes every resource the input loaded, so the next input starts from none.
    void Reset();

    FakePlatform mPlatform;
    ObjectRegistry mRegistry;
    EngineStub* mEngine = nullptr;
    MemorySource* mFiles = nullptr;

private:
    FuzzEngine();
};

// Runs the reader with the fatal-error hook installed; a fatal text ends it as a normal outcome.
// Returns the text, "" when none was raised.
std::string RunReader(const std::function<void()>& reader);

// Writes the bytes to `name` in the process's own temporary folder and returns the path, for the
// readers that take a path.
std::string WriteInputFile(const char* name, const uint8_t* data, size_t size);
