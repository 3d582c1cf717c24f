#pragma once

namespace platform {

// A public on/off field whose writes its owner hears, so a system can pick the change up on its
// next pass instead of looking at every owner on every pass. Reads and writes like a bool.
template <class Owner>
class WatchedFlag {
public:
    explicit WatchedFlag(Owner& owner, bool value = false) : owner_(owner), value_(value) {}
    WatchedFlag(const WatchedFlag&) = delete;

    operator bool() const { return value_; }
    WatchedFlag& operator=(bool value) {
        if (value != value_) {
            value_ = value;
            owner_.FlagChanged();
        }
        return *this;
    }
    WatchedFlag& operator=(const WatchedFlag& other) { return *this = other.value_; }

private:
    Owner& owner_;
    bool value_;
};

}  // namespace platform
