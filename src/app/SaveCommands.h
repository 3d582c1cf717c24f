#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace app {

// `isleforge save dump [--key K [--pretty]]`: every stored key with its kind and size, or one value
// as stored. `pretty` indents a JSON text for people, with the handler texts inside a snapshot
// parsed as well; a text that is not JSON is printed as stored.
int DumpSave(const std::filesystem::path& saveDir, const std::optional<std::string>& key, bool pretty,
             std::ostream& out, std::ostream& err);

// `isleforge save reset --yes`: deletes the save.
int ResetSave(const std::filesystem::path& saveDir, std::ostream& out, std::ostream& err);

}  // namespace app
