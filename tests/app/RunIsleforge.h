#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace app_testing {

// What one run of the command line left behind.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs `isleforge <args>` in-process, with its output and errors captured.
inline Outcome Isleforge(std::vector<std::string> args) {
    args.insert(args.begin(), "isleforge");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::ostringstream out;
    std::ostringstream err;
    const int code = app::Main(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// The arguments as one line, so a failing case in a table says which it was.
inline std::string Joined(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) {
        if (!line.empty()) line += ' ';
        line += a;
    }
    return line;
}

}  // namespace app_testing
