#pragma once

#include <memory>

// What a data handler needs of the object it builds for a record: something on it that takes the
// record itself (not a copy) and keeps changing it in place, so the next save sees its state.
// The handlers look this up on the new object instead of knowing the station classes.
template <class Record>
class RecordOwner {
public:
    virtual ~RecordOwner() = default;
    virtual void Init(const std::shared_ptr<Record>& record) = 0;
};
