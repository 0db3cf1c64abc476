#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/WindowSystem.h"

namespace {

constexpr const char* kRequestWord = "activate ";
constexpr int kRequestSize = 256;
// How long an accepted request may take to arrive whole.
constexpr int kRequestWaitMs = 200;

int gLockFile = -1;
int gListener = -1;
std::string gSocketPath;

bool IsDirectory(const char* path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// "" when there is no directory to put the lock in.
std::string RuntimeDirectory()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg && IsDirectory(xdg))
        return xdg;
    std::string dir = "/tmp/trov3-" + std::to_string(static_cast<unsigned long>(getuid()));
    mkdir(dir.c_str(), 0700);
    // A folder of that name that another user made is not ours to use.
    struct stat info;
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return "";
    return dir;
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Listens on a socket beside the lock file and writes its path into the lock file. Without it
// the lock still guards; only the activation is lost.
void StartListening(int lockFile, const std::string& lockPath)
{
    std::string path = lockPath + ".sock";
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return;
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return;
    // Holding the lock, this process alone may replace what a copy that ended left behind.
    unlink(path.c_str());
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0) {
        close(listener);
        return;
    }
    std::string text = path + "\n";
    if (ftruncate(lockFile, 0) != 0 ||
        pwrite(lockFile, text.c_str(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        close(listener);
        unlink(path.c_str());
        return;
    }
    gListener = listener;
    gSocketPath = path;
}

// The socket path the lock file names, "" when it names none.
std::string ReadSocketPath(const std::string& lockPath)
{
    int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    char text[sizeof(sockaddr_un::sun_path) + 1];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0)
        return "";
    text[n] = '\0';
    text[std::strcspn(text, "\n")] = '\0';
    return text;
}

// Reads one request line from an accepted connection; "" when none arrives in time.
std::string ReadRequest(int connection)
{
    std::string request;
    char buffer[kRequestSize];
    while (request.size() < kRequestSize && request.find('\n') == std::string::npos) {
        pollfd waiting{connection, POLLIN, 0};
        if (poll(&waiting, 1, kRequestWaitMs) <= 0)
            return "";
        ssize_t n = read(connection, buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<size_t>(n));
    }
    size_t end = request.find('\n');
    return end == std::string::npos ? "" : request.substr(0, end);
}

} // namespace

bool AcquireSingleInstance(const char* name)
{
    std::string directory = RuntimeDirectory();
    std::string path = directory + "/" + name;
    int fd = directory.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "No single-copy lock can be made (%s): another copy may run at the same time\n",
                     directory.empty() ? "no runtime folder" : std::strerror(errno));
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    ReleaseSingleInstance();
    gLockFile = fd;
    StartListening(fd, path);
    return true;
}

bool ActivateRunningInstance(const char* name, const char* className)
{
    std::string directory = RuntimeDirectory();
    if (directory.empty())
        return false;
    sockaddr_un address;
    if (!MakeAddress(ReadSocketPath(directory + "/" + name), address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    std::string request = std::string(kRequestWord) + className + "\n";
    bool sent = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                send(fd, request.c_str(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    close(fd);
    return sent;
}

int AnswerActivationRequests(WindowSystem& windows)
{
    int answered = 0;
    while (gListener >= 0) {
        int connection = accept4(gListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            break;
        std::string request = ReadRequest(connection);
        close(connection);
        if (request.rfind(kRequestWord, 0) != 0)
            continue;
        if (WindowHandle window = windows.FindWindowOfClass(request.substr(std::strlen(kRequestWord)))) {
            windows.ShowWindowNormal(window);
            windows.RaiseWindow(window);
            windows.SetFocus(window);
        }
        ++answered;
    }
    return answered;
}

void ReleaseSingleInstance()
{
    if (gListener >= 0) {
        close(gListener);
        unlink(gSocketPath.c_str());
        gListener = -1;
        gSocketPath.clear();
    }
    if (gLockFile >= 0) {
        close(gLockFile);
        gLockFile = -1;
    }
}
