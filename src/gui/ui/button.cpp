#include "gui/ui/button.h"

#include <algorithm>

#include "gui/ui/appearance.h"
#include "gui/ui/detail.h"

namespace ui {

struct Button::ButtonCore : Widget::Core {
  ButtonCore(tk::Interp& i, std::string p, std::string parent, ButtonOptions o)
      : Core(i, std::move(p), std::move(parent)), opts(std::move(o)) {}
  ButtonOptions opts;

  void restyle() override {
    const bool see_through = opts.fg_color == "transparent";
    std::string face = resolve_color(opts.fg_color, "button.fg", *this);
    std::string hover = resolve_color(opts.hover_color, "button.hover", *this);
    // On a see-through face the theme's button text (light on blue) would vanish against a
    // light window: such a button takes the label text colour.
    std::string text =
        resolve_color(opts.text_color, see_through ? "label.text" : "button.text", *this);
    std::string border = resolve_color(opts.border_color, "button.border", *this);
    std::string text_off =
        resolve_color(opts.text_color_disabled,
                      see_through ? "label.text_disabled" : "button.text_disabled", *this);
    if (opts.state == State::disabled) {
      // Off: the face fades toward what lies under it, and the text stays readable on it
      // (a grey on a bright orange face could hardly be read).
      if (!see_through)
        face = quorel::rgb_hex(
            quorel::mix(rgb_of(*interp, face), rgb_of(*interp, parent_background()), kFaceFade));
      text_off = disabled_text_on(*interp, face, text_off);
    }
    // The border, or the colour behind the button, until it has the keyboard focus.
    std::string ring = opts.border_width > 0 ? border : parent_background();
    interp->call({path, "configure", "-background", face, "-activebackground", hover, "-foreground",
                  text, "-activeforeground", text, "-disabledforeground", text_off,
                  "-highlightthickness", ring_width(), "-highlightbackground", ring,
                  "-highlightcolor", theme_color("focus.ring")});
  }
  int ring_width() const { return px(std::max(opts.border_width, detail::kFocusRing)); }
  // How far a disabled button's face goes toward its parent's background.
  static constexpr double kFaceFade = 0.55;

  // The classic button measures -width/-height in pixels once it shows an image; the inner
  // area excludes the border ring, the text margin and, drawn by Tk's X11 button only, one more
  // pixel on each side.
  void apply_size() {
#ifdef _WIN32
    constexpr int kExtra = 0;
#else
    constexpr int kExtra = 2;
#endif
    int inset = ring_width();
    int pad = opts.anchor == "center" ? 0 : px(6);
    // 0 keeps the natural size of the text.
    int w = opts.width > 0 ? std::max(1, px(opts.width) - 2 * inset - 2 * pad - kExtra) : 0;
    int h = opts.height > 0 ? std::max(1, px(opts.height) - 2 * inset - kExtra) : 0;
    interp->call({path, "configure", "-width", w, "-height", h, "-padx", pad});
  }
};

Button::ButtonCore& Button::core() const {
  return static_cast<ButtonCore&>(*core_);
}

Button::Button(const Widget& parent, ButtonOptions o)
    : Widget(std::make_unique<ButtonCore>(parent.interp(), child_path(parent, "qb"), parent.path(),
                                          std::move(o))) {
  ensure_styles(interp());
  const ButtonOptions& opts = core().opts;
  interp().call({"button",       path(),
                 "-text",        opts.text,
                 "-font",        tk_font(opts.font.value_or(Font{})),
                 "-image",       detail::blank_image(interp()),
                 "-compound",    "center",
                 "-anchor",      opts.anchor,
                 "-relief",      "flat",
                 "-overrelief",  "flat",
                 "-borderwidth", 0,
                 "-pady",        0,
                 "-wraplength",  detail::default_wraplength(interp()),
                 "-state",       opts.state == State::disabled ? "disabled" : "normal"});
  core().apply_size();
  core_->restyle();
  set_command(std::move(core().opts.command));
}

void Button::set_text(const std::string& text) {
  core().opts.text = text;
  configure({"-text", text});
}

std::string Button::text() const {
  return cget("-text");
}

void Button::set_fg_color(const Color& c) {
  core().opts.fg_color = c;
  core_->restyle();
}

const Color& Button::fg_color() const {
  return core().opts.fg_color;
}

void Button::set_hover_color(const Color& c) {
  core().opts.hover_color = c;
  core_->restyle();
}

void Button::set_text_color(const Color& c) {
  core().opts.text_color = c;
  core_->restyle();
}

void Button::set_border(int width, const Color& color) {
  core().opts.border_width = width;
  core().opts.border_color = color;
  core().apply_size();
  core_->restyle();
}

void Button::set_font(const Font& f) {
  core().opts.font = f;
  configure({"-font", tk_font(f)});
}

void Button::set_state(State s) {
  const State next = s == State::disabled ? State::disabled : State::normal;
  if (next == core().opts.state) return;
  core().opts.state = next;
  configure({"-state", detail::state_name(next)});
  core_->restyle();
}

State Button::state() const {
  return core().opts.state;
}

void Button::set_command(std::function<void()> command) {
  core().opts.command = nullptr;
  tk::Command cmd = detail::void_command(interp(), std::move(command));
  configure({"-command", cmd.name()});
  core_->commands["command"] = std::move(cmd);
}

void Button::invoke() {
  // `invoke` does nothing on a disabled button, like a click.
  interp().call({path(), "invoke"});
}

}  // namespace ui
