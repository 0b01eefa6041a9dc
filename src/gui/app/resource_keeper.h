#pragma once
// Keeps the fonts and colours of the page view allocated between rebuilds.
//
// Tk frees a font or a colour as soon as no widget or canvas item uses it, and allocates it
// again at its next use: a colour costs a round trip to the X server, a font is opened again
// through fontconfig. A rebuild deletes every item before drawing them all again, so without a
// second user each distinct font cost about 1.2 ms and each colour about 0.3 ms per rebuild,
// at every pointer motion of a drag. Here a hidden canvas holds one item per font and colour
// drawn in the last two passes (like a hidden label keeps a photo's display copy).
//
// Ownership: owns its hidden canvas (destroyed with the keeper, never throws). The Interp must
// outlive it. `font`/`color` throw tk::Error when Tk refuses the value (call them after the
// drawing that used the value succeeded).

#include <cstdint>
#include <map>
#include <string>

#include "gui/tk/interp.h"

namespace app {

class ResourceKeeper {
 public:
  ResourceKeeper() = default;
  ResourceKeeper(ResourceKeeper&& o) noexcept { *this = std::move(o); }
  ResourceKeeper& operator=(ResourceKeeper&& o) noexcept;
  ResourceKeeper(const ResourceKeeper&) = delete;
  ResourceKeeper& operator=(const ResourceKeeper&) = delete;
  ~ResourceKeeper() { release(); }

  // Marks the start of a drawing pass: what neither this pass nor the previous one used is let
  // go.
  void begin_pass() noexcept;
  // A Tk font description, as a list word (e.g. {Arial -24 bold}).
  void font(tk::Interp& interp, const tk::Arg& description);
  void color(tk::Interp& interp, const std::string& color);
  std::size_t size() const { return kept_.size(); }

 private:
  void release() noexcept;
  void keep(tk::Interp& interp, std::string key, const tk::Args& item);
  struct Kept {
    int item = 0;
    std::uint64_t pass = 0;
  };
  tk::Interp* interp_ = nullptr;
  std::string canvas_;                // the hidden canvas, created at first use
  std::map<std::string, Kept> kept_;  // "f" + font or "c" + colour → its item
  std::uint64_t pass_ = 1;
};

}  // namespace app
