#pragma once

#include "platform/KeyValueStore.h"

namespace testing_support {

// Everything `from` holds written into `to`, kind for kind: what a closed game leaves on the disk
// for the next start.
inline void CopyStore(const platform::KeyValueStore& from, platform::KeyValueStore& to) {
    for (const platform::StoredEntry& entry : from.Entries()) {
        const auto value = from.Get(entry.key);
        if (!value) continue;
        if (value->kind == platform::StoredKind::String)
            to.SetString(entry.key, value->stringValue);
        else
            to.SetInt(entry.key, value->intValue);
    }
}

}  // namespace testing_support
