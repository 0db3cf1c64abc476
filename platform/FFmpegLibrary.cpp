/*
 * Opens the FFmpeg shared libraries at run time and fills a table of function pointers from them.
 * LoadFFmpeg runs Load once and keeps its answer; Load opens the libraries in order, then resolves
 * each listed name through Take and Find.
 */
#include "platform/FFmpegLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

#define TROV_STRINGIFY(x) #x
// The extra macro level lets the version macro expand before # quotes it: with a major of 59,
// "avutil" becomes "libavutil.so.59".
#define TROV_SONAME(lib, major) "lib" lib ".so." TROV_STRINGIFY(major)

// The libraries of the headers compiled against; each one's own dependencies stay out of the
// program's global symbol scope.
const char* const kLibraries[] = {
    TROV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    TROV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    TROV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    TROV_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
};
constexpr int kLibraryCount = int(sizeof kLibraries / sizeof kLibraries[0]);

void* Find(void* const* handles, const char* name)
{
    for (int i = 0; i < kLibraryCount; ++i)
        if (void* symbol = dlsym(handles[i], name))
            return symbol;
    std::fprintf(stderr, "FFmpeg: no function %s\n", name);
    return nullptr;
}

template <class Pointer>
bool Take(Pointer& pointer, void* const* handles, const char* name)
{
    pointer = reinterpret_cast<Pointer>(Find(handles, name));
    return pointer != nullptr;
}

const FFmpegFunctions* Load()
{
    void* handles[kLibraryCount] = {};
    for (int i = 0; i < kLibraryCount; ++i) {
        handles[i] = dlopen(kLibraries[i], RTLD_LAZY | RTLD_LOCAL);
        if (!handles[i]) {
            std::fprintf(stderr, "FFmpeg: %s\n", dlerror());
            return nullptr;
        }
    }
    // Never unloaded: the decoders' threads and tables live as long as the process.
    static FFmpegFunctions functions;
    bool complete = true;
// Take stands left of && so that it still runs after a failure, and every missing function gets
// reported, not just the first.
#define TROV_FFMPEG_TAKE(name) complete = Take(functions.name, handles, #name) && complete;
    TROV_FFMPEG_FUNCTIONS(TROV_FFMPEG_TAKE)
#undef TROV_FFMPEG_TAKE
    return complete ? &functions : nullptr;
}

}  // namespace

const FFmpegFunctions* LoadFFmpeg()
{
    // Concurrent first callers wait for this initialisation. A null result is kept too, so a
    // failed load is not tried again.
    static const FFmpegFunctions* const loaded = Load();
    return loaded;
}
