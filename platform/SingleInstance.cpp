#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string RuntimeDirectory()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg)
        return xdg;
    std::string dir = "/tmp/trov3-" + std::to_string(static_cast<unsigned long>(getuid()));
    mkdir(dir.c_str(), 0700);
    return dir;
}

} // namespace

bool AcquireSingleInstance(const char* name)
{
    std::string path = RuntimeDirectory() + "/" + name;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true; // the descriptor stays open, and the lock held, until the process ends
    close(fd);
    return false;
}

bool ActivateRunningInstance(const char*) { return false; }
