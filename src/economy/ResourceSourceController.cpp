/*
 * Fills a resource field's nodes when its record arrives and tells whether one of them has a
 * worker, skipping null node entries.
 */
#include "economy/ResourceSourceController.h"

#include <algorithm>

#include "economy/ResourceGenerator.h"

namespace ResourceSource {

void ResourceSourceController::Init(const std::shared_ptr<ResourceSourceData>& targetData) {
    data = targetData;
    for (ResourceGenerator* generator : generators) {
        if (generator != nullptr) generator->Initialize();
    }
    // A copy: a later change of the node's key does not show until Init runs again.
    _resourceType =
        !generators.empty() && generators.front() != nullptr ? generators.front()->ItemType() : std::string();
}

bool ResourceSourceController::HasWorker() const {
    return std::any_of(generators.begin(), generators.end(), [](const ResourceGenerator* generator) {
        return generator != nullptr && generator->HasWorker();
    });
}

}  // namespace ResourceSource
