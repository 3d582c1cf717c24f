#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/Channel.h"
#include "platform/ValueList.h"
#include "platform/Variable.h"

namespace platform {

// The app-lifetime registry of named shared things: variables, channels, value lists and shared
// asset objects (the snapshot store and its handlers, steps, GameSettings...). They outlive
// scenes. Each kind has its own names, so a channel and a variable may share one.
//
// The getters create on first use and hand out the same object afterwards; references stay
// valid for the registry's life. Asking for an existing name with another type is a programming
// error and stops the program with both types named. The Find functions never create and
// answer null for a missing name or another type, so names read from data can be checked.
class Assets {
public:
    Assets() = default;
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;
    ~Assets();

    // The initial value counts only when this call creates the variable.
    template <class T>
    Variable<T>& Var(std::string_view name, std::type_identity_t<T> initial = {}) {
        return GetOrCreate<VariableBox<T>>(
                   variables_, "variable", name,
                   [&] { return std::make_unique<VariableBox<T>>(name, std::move(initial)); })
            .variable;
    }
    // Resolves a saved variable name back to its variable.
    template <class T>
    Variable<T>* FindVar(std::string_view name) const {
        auto* box = FindAs<VariableBox<T>>(variables_, name);
        return box != nullptr ? &box->variable : nullptr;
    }

    template <class... A>
    Channel<A...>& Chan(std::string_view name) {
        return GetOrCreate<Box<Channel<A...>>>(channels_, "channel", name,
                                               [] { return std::make_unique<Box<Channel<A...>>>(); })
            .value;
    }
    template <class... A>
    Channel<A...>* FindChan(std::string_view name) const {
        auto* box = FindAs<Box<Channel<A...>>>(channels_, name);
        return box != nullptr ? &box->value : nullptr;
    }

    template <class T>
    ValueList<T>& List(std::string_view name) {
        return GetOrCreate<Box<ValueList<T>>>(
                   lists_, "value list", name,
                   [&] { return std::make_unique<Box<ValueList<T>>>(std::string(name)); })
            .value;
    }
    template <class T>
    ValueList<T>* FindList(std::string_view name) const {
        auto* box = FindAs<Box<ValueList<T>>>(lists_, name);
        return box != nullptr ? &box->value : nullptr;
    }

    // A default-constructed object on first use.
    template <class T>
    T& Object(std::string_view name) {
        return *GetOrCreate<ObjectBox<T>>(objects_, "object", name, [] {
                    return std::make_unique<ObjectBox<T>>(std::make_unique<T>());
                }).object;
    }
    // Registers a ready-made object (possibly of a derived class, stored as T). A taken name or
    // a null object registers nothing, leaves the registered one alone, and answers null.
    template <class T>
    T* Add(std::string_view name, std::unique_ptr<T> object) {
        if (object == nullptr || objects_.contains(name)) {
            return nullptr;
        }
        T* const stored = object.get();
        objects_.emplace(std::string(name), std::make_unique<ObjectBox<T>>(std::move(object)));
        return stored;
    }
    template <class T>
    T* Find(std::string_view name) const {
        auto* box = FindAs<ObjectBox<T>>(objects_, name);
        return box != nullptr ? box->object.get() : nullptr;
    }

    // Puts the named variables, of any type, back to their initial values, notifying where that
    // is a change (the counting variables at every game-scene start). Names not registered yet
    // are skipped: such a variable starts at its initial value anyway. Returns how many were reset.
    std::size_t ResetVariables(std::span<const std::string_view> names);
    std::size_t ResetVariables(std::initializer_list<std::string_view> names) {
        return ResetVariables(std::span<const std::string_view>(names.begin(), names.size()));
    }

private:
    struct Entry {
        virtual ~Entry() = default;
        virtual const std::type_info& type() const = 0;
    };
    struct VariableEntry : Entry {
        virtual void Reset() = 0;
    };
    template <class T>
    struct VariableBox final : VariableEntry {
        VariableBox(std::string_view name, T initial) : variable(std::string(name), std::move(initial)) {}
        static const std::type_info& Stored() { return typeid(Variable<T>); }
        const std::type_info& type() const override { return Stored(); }
        void Reset() override { variable.Reset(); }
        Variable<T> variable;
    };
    template <class T>
    struct Box final : Entry {
        template <class... P>
        explicit Box(P&&... params) : value(std::forward<P>(params)...) {}
        static const std::type_info& Stored() { return typeid(T); }
        const std::type_info& type() const override { return Stored(); }
        T value;
    };
    template <class T>
    struct ObjectBox final : Entry {
        explicit ObjectBox(std::unique_ptr<T> o) : object(std::move(o)) {}
        static const std::type_info& Stored() { return typeid(T); }
        const std::type_info& type() const override { return Stored(); }
        std::unique_ptr<T> object;
    };

    template <class E>
    using Table = std::map<std::string, std::unique_ptr<E>, std::less<>>;

    [[noreturn]] static void FailTypeMismatch(std::string_view kind, std::string_view name,
                                              const std::type_info& registered, const std::type_info& asked);

    template <class Wanted, class E, class Make>
    static Wanted& GetOrCreate(Table<E>& table, std::string_view kind, std::string_view name, Make&& make) {
        auto it = table.find(name);
        if (it == table.end()) {
            it = table.emplace(std::string(name), make()).first;
        }
        auto* wanted = dynamic_cast<Wanted*>(it->second.get());
        if (wanted == nullptr) {
            FailTypeMismatch(kind, name, it->second->type(), Wanted::Stored());
        }
        return *wanted;
    }

    template <class Wanted, class E>
    static Wanted* FindAs(const Table<E>& table, std::string_view name) {
        const auto it = table.find(name);
        return it != table.end() ? dynamic_cast<Wanted*>(it->second.get()) : nullptr;
    }

    Table<VariableEntry> variables_;
    Table<Entry> channels_;
    Table<Entry> lists_;
    // Last, so shared objects go first and may still use variables and channels while they die.
    Table<Entry> objects_;
};

}  // namespace platform
