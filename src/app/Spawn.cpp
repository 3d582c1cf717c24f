/*
 * Starts child processes with posix_spawn, their output and errors joined on one descriptor, and
 * answers how many cores are usable. EnvironmentWith returns owned strings that fit Spawn's
 * `environment` parameter. Both read the process's global `environ`, so it must not change
 * meanwhile.
 */
#include "app/Spawn.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace app {

bool Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>* environment, int output,
           pid_t& pid, std::string& error) {
    if (arguments.empty()) {
        error = "nothing to start";
        return false;
    }
    // Only pointers are stored, so the callers' strings must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (environment != nullptr) {
        for (const std::string& entry : *environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The result is itself the error number, errno is not used, and argv[0] is taken as a path
    // without a PATH search.
    const int code = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                                 environment != nullptr ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (code != 0) {
        error = "cannot start " + arguments[0] + ": " + std::strerror(code);
        return false;
    }
    return true;
}

std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value) {
    std::vector<std::string> environment;
    // With the "=", replacing "PATH" leaves "PATH_INFO=x" alone.
    const std::string prefix = name + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) environment.emplace_back(*entry);
    }
    environment.push_back(prefix + value);
    return environment;
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may answer 0 when the count is unknown.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace app
