#pragma once

#include <memory>
#include <string>
#include <vector>

// The steps bought on the upgrade panel, one entry per upgrade by its stable name ("PlayerBag").
struct UpgradeLevelData {
    std::string name;
    int upgradeIndex = 0;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("upgradeIndex", upgradeIndex);
    }
};

struct UpgradeContainer {
    std::vector<std::shared_ptr<UpgradeLevelData>> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};
