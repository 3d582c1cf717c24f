#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Json.h"

namespace DataManagement {

// The whole saved island: one JSON text per handler, under the handler's name, in handler order.
// Handler texts stay strings inside the outer text, so reading the outer text never reads a
// handler's record.
class SnapShot {
public:
    platform::StringDictionary Data;

    template <class V>
    void Fields(V& v) {
        v("Data", Data);
    }

    // The compact text, as the platform's writer gives it for this record, written directly:
    // the handler texts make up nearly all of it and only need their quotes escaped.
    std::string ToText() const;

    // An entry that could not be taken from a stored text, with the reason; an empty name is
    // the snapshot itself (a member beside "Data").
    struct DamagedEntry {
        std::string name;
        std::string reason;
    };

    // Reads a stored snapshot into `out`. An entry whose value is not a text is left out and
    // listed in `damaged`, so the other handlers keep theirs; so is a member beside "Data".
    // Entries are not matched to handlers here. False, with the reason in `error`,
    // when the text is not a snapshot at all.
    static bool FromText(std::string_view text, SnapShot& out, std::vector<DamagedEntry>& damaged,
                         std::string* error);
};

}  // namespace DataManagement
