#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// An exclusive hold on a folder for as long as this object lives: flock on a lock file in it.
// The file holds the holder's process id, so the next one to ask can say who has it. The kernel
// lets go when the process ends, however it ends, so a lock file left behind blocks nobody; it
// is never deleted (deleting it would let two processes lock two different files).
class FolderLock {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    enum class Outcome { Acquired, Held, Failed };

    // Null when the lock is held elsewhere (Held: `error` names the holding process, as far as
    // it is known) or the lock file cannot be made (Failed). Another lock in this same process
    // counts as elsewhere too.
    static std::unique_ptr<FolderLock> Acquire(const std::filesystem::path& lockFile, std::string* error,
                                               Outcome* outcome = nullptr);

    FolderLock(Passkey, int fd);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

}  // namespace platform
