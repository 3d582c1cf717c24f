#pragma once

#include <string>

// Who the user is: the device's id and the shown name. Stored under "user".
struct UserModel {
    std::string id;
    std::string name;

    bool operator==(const UserModel&) const = default;

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("name", name);
    }
};
