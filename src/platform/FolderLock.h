#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// An exclusive hold on a folder for as long as this object lives: flock on a lock file in it.
// The file holds the holder's process id, so the next one to ask can say who has it. The kernel
// lets go when the process ends, however it ends, so a lock file left behind blocks nobody, even
// another user's that this one cannot write. A lock file is deleted only by a holder that made it
// and then found nothing to guard (ForgetFile); Acquire checks that the file it locked still has
// its name, so two processes never hold two different files.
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

    // Deletes the lock file now if this lock made it (the lock itself goes with the object): for
    // a holder that refuses the folder after all and must leave it as it found it.
    void ForgetFile();

    FolderLock(Passkey, int fd, std::filesystem::path createdFile);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
    // Empty unless Acquire made the file.
    std::filesystem::path createdFile_;
};

}  // namespace platform
