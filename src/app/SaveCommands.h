#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace app {

// `isleforge save dump [--key K [--pretty]]`: every stored key with its kind and size, or one value
// as stored. `pretty` indents a JSON text for people, with the handler texts inside a snapshot
// parsed as well; a text that is not JSON is printed as stored. The save is opened for reading
// only and never changed; 1 when it is absent, damaged or not an isleforge save.
int DumpSave(const std::filesystem::path& saveDir, const std::optional<std::string>& key, bool pretty,
             std::ostream& out, std::ostream& err);

// `isleforge save reset --yes`: deletes the save; 1 while a game has it open. A missing save is
// said to be missing, not deleted.
int ResetSave(const std::filesystem::path& saveDir, std::ostream& out, std::ostream& err);

}  // namespace app
