/*
 * Wraps Tk's label so that its size is given in pixels although it shows text. The options in the
 * core are the source for two routines: apply_image settles the picture, its relation to the text
 * and the size together, and restyle sets the colours. Setters store the new value first and then
 * call the routine concerned, or configure Tk directly for text and font.
 */
#include "gui/ui/label.h"

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct Label::LabelCore : Widget::Core {
  LabelCore(tk::Interp& i, std::string p, std::string parent, const LabelOptions& o)
      : Core(i, std::move(p), std::move(parent)), opts(o) {}
  LabelOptions opts;
  void restyle() override {
    interp->call({path, "configure", "-background",
                  resolve_color(opts.fg_color, "frame.top_fg", *this), "-foreground",
                  resolve_color(opts.text_color, "label.text", *this)});
  }
  void apply_image() {
    // Tk counts a label's width in characters unless it shows an image, so a sized text label gets
    // the blank one with the text centred over it. With width 80, height 0 and no picture, the
    // width is px(80) pixels and the height still fits the text. A real picture uses "none", which
    // hides the text; with neither size nor picture the image is cleared.
    const bool sized = opts.width > 0 || opts.height > 0;
    std::string image = !opts.image.empty() ? opts.image
                        : sized             ? detail::blank_image(*interp)
                                            : "";
    interp->call({path, "configure", "-image", image, "-compound",
                  opts.image.empty() && sized ? "center" : "none", "-width", px(opts.width),
                  "-height", px(opts.height)});
  }
};

Label::LabelCore& Label::core() const {
  return static_cast<LabelCore&>(*core_);
}

Label::Label(const Widget& parent, const LabelOptions& o)
    : Widget(std::make_unique<LabelCore>(parent.interp(), child_path(parent, "ql"), parent.path(),
                                         o)) {
  ensure_styles(interp());
  interp().call({"label",
                 path(),
                 "-text",
                 o.text,
                 "-font",
                 tk_font(o.font.value_or(Font{})),
                 "-anchor",
                 o.anchor,
                 "-justify",
                 o.justify,
                 "-wraplength",
                 o.wraplength > 0 ? px(o.wraplength) : detail::default_wraplength(interp()),
                 "-borderwidth",
                 0,
                 "-highlightthickness",
                 0,
                 "-padx",
                 0,
                 "-pady",
                 0});
  core().apply_image();
  core_->restyle();
}

void Label::set_text(const std::string& text) {
  core().opts.text = text;
  configure({"-text", text});
}

std::string Label::text() const {
  return cget("-text");
}

void Label::set_text_color(const Color& c) {
  core().opts.text_color = c;
  core_->restyle();
}

void Label::set_fg_color(const Color& c) {
  core().opts.fg_color = c;
  core_->restyle();
}

void Label::set_font(const Font& f) {
  core().opts.font = f;
  configure({"-font", tk_font(f)});
}

void Label::set_width(int width) {
  core().opts.width = width;
  // A change from or to 0 can add or drop the blank image, so setting -width alone would not be
  // enough.
  core().apply_image();
}

void Label::set_image(const std::string& image) {
  core().opts.image = image;
  // The text stays configured in Tk while a picture hides it, so an empty name is enough to bring
  // it back.
  core().apply_image();
}

}  // namespace ui
