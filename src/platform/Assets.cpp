/*
 * Holds the registry's code that needs no template: resetting variables by name and ending the
 * program on a type clash. The reset goes through the type-erased entry, so one call can mix
 * variables of different types.
 */
#include "platform/Assets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace platform {

namespace {

std::string ReadableTypeName(const std::type_info& type) {
#if defined(__GNUG__)
    int status = 0;
    // The demangler returns a malloc'd buffer, hence std::free as the deleter; on failure the raw
    // name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled != nullptr) {
        return demangled.get();
    }
#endif
    return type.name();
}

}  // namespace

Assets::~Assets() = default;

std::size_t Assets::ResetVariables(std::span<const std::string_view> names) {
    std::size_t reset = 0;
    for (const std::string_view name : names) {
        const auto it = variables_.find(name);
        if (it == variables_.end()) {
            continue;
        }
        it->second->Reset();
        // Counts hits, not distinct variables: a name listed twice is reset and counted twice.
        ++reset;
    }
    return reset;
}

void Assets::FailTypeMismatch(std::string_view kind, std::string_view name, const std::type_info& registered,
                              const std::type_info& asked) {
    // Going on would hand out an object of the wrong type; stop here with both names instead.
    std::fprintf(stderr, "Assets: %.*s \"%.*s\" is registered as %s but was asked for as %s\n",
                 static_cast<int>(kind.size()), kind.data(), static_cast<int>(name.size()), name.data(),
                 ReadableTypeName(registered).c_str(), ReadableTypeName(asked).c_str());
    std::abort();
}

}  // namespace platform
