#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace app {

// Starts `arguments[0]` with the arguments as they are (no shell reads them), its standard input
// from /dev/null and its standard output and error into `output` (an open descriptor, which the
// child gets a copy of). With `environment`, that is the child's whole environment; else ours.
// False with the reason in `error`.
bool Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>* environment, int output,
           pid_t& pid, std::string& error);

// Our environment with `name` set to `value` (replacing what it held).
std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value);

// The cores this process may run on (its affinity, as `taskset` sets it); at least 1.
int UsableCores();

}  // namespace app
