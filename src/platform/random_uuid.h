#pragma once
// Random (version 4) UUIDs from the system's random source, as 36 lower-case characters.

#include <string>

namespace platform {

// Throws std::runtime_error when the system gives no random bytes.
std::string random_uuid();

}  // namespace platform
