// One data handler's record text, as the snapshot store hands it to the handler's Load. The
// handler is the target's subject (FuzzSubject.h, its name in data_handlers.json), so each
// handler keeps a corpus of its own record texts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSubject.h"
#include "content/DataHandlers.h"
#include "core/DataManager.h"
#include "platform/Engine.h"

namespace {

DataManagement::DataHandler& Handler() {
    static platform::Engine engine;
    static DataManagement::DataHandler* const handler = [] {
        content::ContentError error;
        DataManagement::DataManager* manager = content::BuildDataHandlers(engine, error);
        if (manager == nullptr) {
            std::fprintf(stderr, "fuzz: %s\n", error.Describe().c_str());
            std::abort();
        }
        for (DataManagement::DataHandler* h : manager->dataHandlers()) {
            if (h->name() == fuzzing::kSubject) return h;
        }
        std::fprintf(stderr, "fuzz: no handler named %s\n", fuzzing::kSubject);
        std::abort();
    }();
    return *handler;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataManagement::DataHandler& handler = Handler();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!handler.Load(text, &error)) return 0;

    // A record the game took must save as a text that reads back to itself, or the next start
    // loses it.
    const std::string saved = handler.GetSaveData();
    if (!handler.Load(saved, &error)) {
        std::fprintf(stderr, "fuzz: the saved record does not read back (%s):\n%s\n", error.c_str(),
                     saved.c_str());
        std::abort();
    }
    const std::string again = handler.GetSaveData();
    if (again != saved) {
        std::fprintf(stderr, "fuzz: the saved record changes on reading:\n%s\n%s\n", saved.c_str(),
                     again.c_str());
        std::abort();
    }
    return 0;
}
