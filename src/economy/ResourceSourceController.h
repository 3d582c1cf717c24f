#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/RecordOwner.h"
#include "core/StationRecords.h"
#include "platform/Component.h"

namespace ResourceSource {

class ResourceGenerator;

// A resource field on a slot: a forest, a stone mine, a corn farm. It owns its nodes and the
// record that put it there. Levels are not saved: every node is full whenever the field is built.
class ResourceSourceController : public platform::Component, public RecordOwner<ResourceSourceData> {
public:
    // Its nodes, in the order the template lists them. Farming bots choose one from here.
    std::vector<ResourceGenerator*> generators;
    // The saved record (slot and key), shared with the resource field handler.
    std::shared_ptr<ResourceSourceData> data;

    // Called by the handler once the field stands on its slot: fills every node and takes the
    // field's item type from the first one.
    void Init(const std::shared_ptr<ResourceSourceData>& targetData) override;

    // The item type of the field (its first node's); empty before Init.
    const std::string& ResourceType() const { return _resourceType; }
    // Someone tagged "Player" stands in the zone of one of its nodes.
    bool HasWorker() const;

private:
    std::string _resourceType;
};

}  // namespace ResourceSource
