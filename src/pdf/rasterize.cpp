#include "pdf/rasterize.h"

namespace pdf {

fz_pixmap* rasterize_page(fz_context* c, fz_page* page, fz_irect box, float scale,
                          fz_cookie* cookie, bool alpha) {
  // Cleared to 0xFF, an alpha plane starts opaque, and drawing over it keeps it so.
  fz_pixmap* out = fz_new_pixmap_with_bbox(c, fz_device_rgb(c), box, nullptr, alpha ? 1 : 0);
  fz_device* dev = nullptr;
  fz_var(dev);
  fz_try(c) {
    fz_clear_pixmap_with_value(c, out, 0xFF);
    dev = fz_new_draw_device(c, fz_scale(scale, scale), out);
    fz_run_page(c, page, dev, fz_identity, cookie);
    fz_close_device(c, dev);
  }
  fz_always(c) {
    fz_drop_device(c, dev);
  }
  fz_catch(c) {
    fz_drop_pixmap(c, out);
    fz_rethrow(c);
  }
  return out;
}

}  // namespace pdf
