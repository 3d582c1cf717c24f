#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

namespace {

// "process 1234 (isleforge)", or as much of it as can be found out.
std::string Holder(int fd) {
    char buffer[32] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string pid(buffer, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return "another process";
    std::string name;
    std::ifstream comm("/proc/" + pid + "/comm");
    std::getline(comm, name);
    return "process " + pid + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace

FolderLock::FolderLock(Passkey, int fd, fs::path createdFile)
    : fd_(fd), createdFile_(std::move(createdFile)) {}

FolderLock::~FolderLock() {
    ::close(fd_);
}

std::unique_ptr<FolderLock> FolderLock::Acquire(const fs::path& lockFile, std::string* error,
                                                Outcome* outcome) {
    std::string ignored;
    if (!error) error = &ignored;
    Outcome ignoredOutcome;
    if (!outcome) outcome = &ignoredOutcome;

    for (;;) {
        // Made here or found: a refused start deletes only a lock file it made itself.
        bool created = true;
        int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            // Another user's leftover file cannot be written, but flock needs only an open file.
            if (fd < 0 && errno == EACCES) fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            // Deleted between the two opens by a holder that made it: try again.
            if (fd < 0 && errno == ENOENT) continue;
        }
        if (fd < 0) {
            *error = "cannot make the lock file " + lockFile.string() + ": " + std::strerror(errno);
            *outcome = Outcome::Failed;
            return nullptr;
        }
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int code = errno;
            if (code == EWOULDBLOCK) {
                *error = "in use by " + Holder(fd);
                *outcome = Outcome::Held;
            } else {
                *error = "cannot lock " + lockFile.string() + ": " + std::strerror(code);
                *outcome = Outcome::Failed;
            }
            ::close(fd);
            return nullptr;
        }
        // A holder that made the file may delete it as it lets go; a lock on the deleted file
        // would guard nothing, so the lock counts only on the file the name still leads to.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::lstat(lockFile.c_str(), &named) != 0 ||
            opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(fd);
            continue;
        }
        // Only informative, so a failed write (a read-only file) is no reason to refuse the lock.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
        *outcome = Outcome::Acquired;
        return std::make_unique<FolderLock>(Passkey{}, fd, created ? lockFile : fs::path());
    }
}

void FolderLock::ForgetFile() {
    // Deleted while still held, so nobody can lock the file between the two steps.
    if (!createdFile_.empty()) ::unlink(createdFile_.c_str());
    createdFile_.clear();
}

}  // namespace platform
