#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/KeyValueStore.h"
#include "platform/SqliteKeyValueStore.h"

// A save folder of its own per run, removed at the end.
struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const std::string& prefix)
        : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The game's save file in `dir`, as the desktop game opens it.
inline std::unique_ptr<platform::KeyValueStore> OpenSave(const std::filesystem::path& dir) {
    std::string error;
    return platform::SqliteKeyValueStore::Open(platform::SqliteKeyValueStore::SaveFile(dir), &error);
}
