#pragma once
// The message of the engine exception that a call throws, for tests that
// check what the caller is told.

#include <functional>
#include <string>

#include "core/errors/exception.h"

// Empty when the call throws nothing; other exceptions pass on.
inline std::string ThrownMessage(const std::function<void()> &fn) {
  try {
    fn();
  } catch (const QuorvelEngine::CException &ex) {
    return ex.GetMessage();
  }
  return std::string();
}
