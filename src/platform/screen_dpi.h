#pragma once
// The resolution the system gives the interface, in dots per inch.
//
// Windows: the system's setting (Display > Scale: 96 at 100 %, 144 at 150 %), which the program
// sees because its manifest declares it aware of the resolution. Elsewhere none: the toolkit
// reads the X server's resolution itself (`tk scaling`), and that is what the program uses.

#include <optional>

namespace platform {

std::optional<double> screen_dpi() noexcept;

}  // namespace platform
