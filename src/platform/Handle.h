#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace platform {

// Shared by an object and every handle to it; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

// Base of game objects and components: a name and a life that handles can watch.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::shared_ptr<LifeToken>& life() const { return life_; }
    bool alive() const { return life_->alive; }

protected:
    void EndLife() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

// A weak reference to a game object or component that tests false once its target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : life_(target ? target->life() : nullptr), target_(target) {}
    Handle(T& target) : Handle(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    T* get() const { return life_ && life_->alive ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        life_.reset();
        target_ = nullptr;
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    std::shared_ptr<LifeToken> life_;
    T* target_ = nullptr;
};

}  // namespace platform
