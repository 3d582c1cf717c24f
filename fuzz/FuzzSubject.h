#pragma once

// What one fuzz target of a shared harness works on: a data handler's name, or a designer file of
// assets/. Each target links the harness with a generated source that defines this, so the
// harness is compiled once for all its targets.
namespace fuzzing {
extern const char* const kSubject;
}  // namespace fuzzing
