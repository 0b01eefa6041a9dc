/*
 * Holds each font or colour through one item on a hidden canvas, found again by a text key. The
 * font and colour calls both end in keep(), which creates the item at first use and later only
 * stamps it with the current pass. begin_pass() advances that pass and deletes items whose stamp
 * is too old.
 */
#include "gui/app/resource_keeper.h"

namespace app {

namespace {

// The text form of a list word, for the key.
std::string flatten(const tk::Arg& a) {
  if (!a.is_list()) return a.text();
  std::string out;
  // The separator keeps word boundaries in the key: {a bc} and {ab c} would otherwise both give
  // "abc".
  for (const tk::Arg& item : a.items()) out += flatten(item) + '\x1f';
  return out;
}

}  // namespace

ResourceKeeper& ResourceKeeper::operator=(ResourceKeeper&& o) noexcept {
  if (this != &o) {
    release();
    interp_ = o.interp_;
    canvas_ = std::move(o.canvas_);
    kept_ = std::move(o.kept_);
    pass_ = o.pass_;
    // Emptied so that the source's destructor does not destroy the canvas now owned here.
    o.interp_ = nullptr;
    o.canvas_.clear();
    o.kept_.clear();
  }
  return *this;
}

void ResourceKeeper::release() noexcept {
  if (interp_ && !canvas_.empty() && interp_->main_window_exists())
    interp_->try_call({"destroy", canvas_});
  interp_ = nullptr;
  canvas_.clear();
  kept_.clear();
}

void ResourceKeeper::begin_pass() noexcept {
  ++pass_;
  for (auto it = kept_.begin(); it != kept_.end();) {
    // An item stamped 5 survives the start of pass 6 (6 < 6 is false) and goes at pass 7.
    if (it->second.pass + 1 < pass_) {
      if (interp_) interp_->try_call({canvas_, "delete", it->second.item});
      it = kept_.erase(it);
    } else {
      ++it;
    }
  }
}

void ResourceKeeper::keep(tk::Interp& interp, std::string key, const tk::Args& item) {
  if (auto it = kept_.find(key); it != kept_.end()) {
    it->second.pass = pass_;
    return;
  }
  if (canvas_.empty()) {
    canvas_ = "." + interp.unique_name("qkeepres");
    interp.call({"canvas", canvas_});  // never shown
    interp_ = &interp;
  }
  tk::Args words{canvas_, "create"};
  words.insert(words.end(), item.begin(), item.end());
  // The call runs before the map is touched, so a value Tk refuses leaves no entry.
  kept_[std::move(key)] = {tk::to_int(interp.call(words)), pass_};
}

void ResourceKeeper::font(tk::Interp& interp, const tk::Arg& description) {
  keep(interp, "f" + flatten(description), {"text", 0, 0, "-text", "", "-font", description});
}

void ResourceKeeper::color(tk::Interp& interp, const std::string& color) {
  if (color.empty()) return;  // no colour: nothing allocated
  keep(interp, "c" + color, {"rectangle", 0, 0, 1, 1, "-fill", color, "-outline", ""});
}

}  // namespace app
