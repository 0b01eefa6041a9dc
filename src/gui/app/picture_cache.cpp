#include "gui/app/picture_cache.h"

#include <cmath>

#include "gui/tk/interp.h"
#include "pdf/image_file.h"
#include "platform/utf8_path.h"

namespace app {

void PictureCache::begin_pass() noexcept {
  ++pass_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.pass + 1 < pass_) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

PictureCache::Result PictureCache::get(tk::Interp& interp, const std::string& path, double width,
                                       double height) noexcept {
  if (path.empty()) return {};
  std::error_code ec;
  const std::filesystem::path file = platform::path_from_utf8(path);
  if (!std::filesystem::exists(file, ec)) return {};
  // A size that truncates to nothing, or one no picture may have, never reaches the decoder
  // (and never an int conversion that would overflow).
  const double w = std::trunc(width);
  const double h = std::trunc(height);
  if (!(w >= 1 && h >= 1 && w <= pdf::kMaxImageSide && h <= pdf::kMaxImageSide)) {
    return {Status::unreadable, nullptr};
  }
  const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (ec) return {Status::unreadable, nullptr};  // a folder, a file gone meanwhile
  const auto mtime = std::filesystem::last_write_time(file, ec);
  if (ec) return {Status::unreadable, nullptr};
  Key key{path, bytes, static_cast<std::int64_t>(mtime.time_since_epoch().count()),
          static_cast<int>(w), static_cast<int>(h)};
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    std::shared_ptr<tk::Photo> photo;
    ++decodes_;
    try {
      pdf::RgbImage image = pdf::load_scaled_image(file, std::get<3>(key), std::get<4>(key));
      photo = std::make_shared<tk::Photo>(interp, image.pixels.data(), image.width, image.height,
                                          image.stride());
      photo->keep_displayable();
    } catch (const std::exception&) {
      // Unknown format, damaged file, too large, no memory: the placeholder stands in.
      photo.reset();
    }
    try {
      it = entries_.emplace(std::move(key), Entry{photo, 0}).first;
    } catch (const std::exception&) {
      return {photo ? Status::picture : Status::unreadable, photo};
    }
  }
  it->second.pass = pass_;
  return {it->second.photo ? Status::picture : Status::unreadable, it->second.photo};
}

}  // namespace app
