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

// The user's own folder in the temporary folder (TMPDIR, else /tmp), made with mode 0700; "" when
// a folder of that name belongs to another user.
std::string UserTmpDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/trov3-" +
                      std::to_string(static_cast<unsigned long>(getuid()));
    mkdir(dir.c_str(), 0700);
    struct stat info;
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return "";
    return dir;
}

enum class LockState { Taken, HeldElsewhere, Unusable };

struct LockAttempt {
    LockState state = LockState::Unusable;
    int fd = -1;  // open unless Unusable
    std::string path;
    int error = 0;  // why the last folder tried could not hold the lock; 0 when none was tried
};

// Opens the lock file of `name` in the folder and tries its lock. False when the folder cannot
// hold the lock (the file cannot be made there, or not locked).
bool TryLockIn(const std::string& directory, const char* name, LockAttempt& attempt)
{
    attempt.path = directory + "/" + name;
    int fd = open(attempt.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        attempt = {LockState::Taken, fd, attempt.path, 0};
        return true;
    }
    if (fd >= 0 && errno == EWOULDBLOCK) {
        attempt = {LockState::HeldElsewhere, fd, attempt.path, 0};
        return true;
    }
    attempt.error = errno;
    if (fd >= 0)
        close(fd);
    return false;
}

// Takes the lock of `name` in XDG_RUNTIME_DIR, or in the user's temporary folder when that is not
// set or cannot hold the lock, so every copy settles on the same folder.
LockAttempt LockInFirstUsableFolder(const char* name)
{
    LockAttempt attempt;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg && TryLockIn(xdg, name, attempt))
        return attempt;
    std::string own = UserTmpDirectory();
    if (!own.empty())
        TryLockIn(own, name, attempt);
    return attempt;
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
    LockAttempt attempt = LockInFirstUsableFolder(name);
    if (attempt.state == LockState::Unusable) {
        std::fprintf(stderr, "No single-copy lock can be made (%s): another copy may run at the same time\n",
                     attempt.error ? std::strerror(attempt.error) : "no runtime folder");
        return true;
    }
    if (attempt.state == LockState::HeldElsewhere) {
        close(attempt.fd);
        return false;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    ReleaseSingleInstance();
    gLockFile = attempt.fd;
    StartListening(attempt.fd, attempt.path);
    return true;
}

bool ActivateRunningInstance(const char* name, const char* className)
{
    LockAttempt attempt = LockInFirstUsableFolder(name);
    // A lock this takes was free: no copy runs to ask.
    if (attempt.fd >= 0)
        close(attempt.fd);
    if (attempt.state != LockState::HeldElsewhere)
        return false;
    sockaddr_un address;
    if (!MakeAddress(ReadSocketPath(attempt.path), address))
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
