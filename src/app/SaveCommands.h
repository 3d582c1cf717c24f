#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace app {

// `isleforge save dump [--key K]`: every stored key with its kind and size, or one value as stored.
int DumpSave(const std::filesystem::path& saveDir, const std::optional<std::string>& key, std::ostream& out,
             std::ostream& err);

// `isleforge save reset --yes`: deletes the save.
int ResetSave(const std::filesystem::path& saveDir, std::ostream& out, std::ostream& err);

}  // namespace app
