#include "pdf/content_balance.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "pdf/handles.h"

namespace pdf {

namespace {

bool is_white(int ch) {
  return ch == 0 || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}
bool is_delim(int ch) {
  return ch == '(' || ch == ')' || ch == '<' || ch == '>' || ch == '[' || ch == ']' || ch == '{' ||
         ch == '}' || ch == '/' || ch == '%';
}
bool is_regular(int ch) {
  return !is_white(ch) && !is_delim(ch);
}
int hex_value(int ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The content read as MuPDF's lexer (pdf_lex) reads it, token by token, straight from memory:
// only the keywords matter here, and what hides a q from them (strings, names, comments, inline
// images) is stepped over by the lexer's own rules.
class ContentScanner {
 public:
  ContentScanner(unsigned char* data, size_t len) : data_(data), len_(len) {}

  ContentBalance run() {
    ContentBalance result;
    while (at_ < len_) {
      const int ch = data_[at_];
      if (is_white(ch)) {
        ++at_;
      } else if (ch == '%') {
        while (at_ < len_ && data_[at_] != '\n' && data_[at_] != '\r') ++at_;
      } else if (ch == '/') {
        ++at_;
        skip_regular();
      } else if (ch == '(') {
        ++at_;
        skip_string();
      } else if (ch == '<') {
        ++at_;
        if (at_ < len_ && data_[at_] == '<') {
          ++at_;
        } else {  // a hex string: everything up to '>'
          while (at_ < len_ && data_[at_] != '>') ++at_;
          if (at_ < len_) ++at_;
        }
      } else if (ch == '>') {
        ++at_;
        if (at_ < len_ && data_[at_] == '>') ++at_;
      } else if (ch == ')' || ch == '[' || ch == ']' || ch == '{' || ch == '}') {
        ++at_;
      } else if (ch == '+' || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9')) {
        skip_number();  // a number, or a keyword starting like one: neither is q, Q or ID
      } else {
        keyword(result);
      }
    }
    return result;
  }

 private:
  int read() { return at_ < len_ ? data_[at_++] : EOF; }
  int peek() const { return at_ < len_ ? data_[at_] : EOF; }

  void skip_regular() {
    while (at_ < len_ && is_regular(data_[at_])) ++at_;
  }

  // After '(': up to the ')' that balances it; a backslash escapes the byte after it.
  void skip_string() {
    int depth = 1;
    while (at_ < len_) {
      const int ch = data_[at_++];
      if (ch == '\\') {
        if (at_ < len_) ++at_;
      } else if (ch == '(') {
        ++depth;
      } else if (ch == ')' && --depth == 0) {
        return;
      }
    }
  }

  // The lexer keeps at most 255 characters of a number in its buffer; the one read after them is
  // lost, whatever it is, and the rest is read as a new token.
  void skip_number() {
    constexpr int kKept = 255;
    const bool negative = data_[at_] == '-';
    ++at_;
    int kept = 1;
    int ch = read();
    if (negative)
      while (ch == '-') ch = read();
    while (kept < kKept) {
      if (ch == EOF) return;
      if (is_white(ch) || is_delim(ch)) {
        --at_;
        return;
      }
      ++kept;
      ch = read();
    }
  }

  // The text of the keyword from `start` to here, its #xx escapes decoded as the lexer decodes
  // them; only short ones can be q, Q or ID.
  std::string decoded(size_t start) const {
    std::string text;
    for (size_t i = start; i < at_;) {
      const int ch = data_[i++];
      if (ch != '#') {
        text += static_cast<char>(ch);
        continue;
      }
      const int high = i < at_ ? hex_value(data_[i]) : -1;
      const int low = i + 1 < at_ ? hex_value(data_[i + 1]) : -1;
      // "#0" then '0' would make a NUL: the lexer keeps the '#' and reads on from the first 0.
      if (high < 0 || low < 0 || (high == 0 && data_[i + 1] == '0')) {
        text += '#';
        continue;
      }
      text += static_cast<char>(high * 16 + low);
      i += 2;
    }
    return text;
  }

  void keyword(ContentBalance& result) {
    const size_t start = at_;
    skip_regular();
    if (at_ - start > 6) return;
    const bool escaped = std::memchr(data_ + start, '#', at_ - start) != nullptr;
    const std::string word =
        escaped ? decoded(start) : std::string(reinterpret_cast<char*>(data_ + start), at_ - start);
    if (word == "q") {
      ++result.unclosed;
    } else if (word == "Q") {
      if (result.unclosed > 0) {
        --result.unclosed;
      } else {
        ++result.stray;
        // Blanked so that it cannot pop a q of ours.
        std::memset(data_ + start, ' ', at_ - start);
      }
    } else if (word == "ID") {
      skip_inline_image();
    }
  }

  // Skips the data of an inline image, just after its ID keyword, up to and including EI. The
  // data's length would need its filters decoded; "white space, EI, white space" ends it in
  // practice.
  void skip_inline_image() {
    const int before = read();  // the single white space after ID
    int prev2 = ' ', prev1 = before;
    for (;;) {
      const int ch = read();
      if (ch == EOF) return;
      if (is_white(prev2) && prev1 == 'E' && ch == 'I') {
        const int next = peek();
        if (next == EOF || is_white(next) || is_delim(next)) return;
      }
      prev2 = prev1;
      prev1 = ch;
    }
  }

  unsigned char* data_;
  size_t len_;
  size_t at_ = 0;
};

}  // namespace

ContentBalance scan_content_balance(unsigned char* data, size_t len) {
  return ContentScanner(data, len).run();
}

namespace {

// The page's decoded content as one private buffer (empty when there is none).
// C calls only: runs inside fz_try.
fz_buffer* read_contents(fz_context* c, pdf_document* doc, pdf_obj* contents) {
  if (!contents || (!pdf_is_stream(c, contents) && !pdf_is_array(c, contents)))
    return fz_new_buffer(c, 1);
  fz_stream* stm = pdf_open_contents_stream(c, doc, contents);
  fz_buffer* buf = nullptr;
  fz_try(c) {
    buf = fz_read_all(c, stm, 4096);
  }
  fz_always(c) {
    fz_drop_stream(c, stm);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return buf;
}

}  // namespace

ContentBalance measure_content_balance(pdf_document* doc, pdf_obj* contents) {
  BufferRef buf =
      BufferRef::adopt(call([&](fz_context* c) { return read_contents(c, doc, contents); }));
  unsigned char* data = nullptr;
  const size_t len = call([&](fz_context* c) { return fz_buffer_storage(c, buf.get(), &data); });
  return scan_content_balance(data, len);
}

void append_page_content(pdf_document* doc, pdf_obj* page_obj, const std::string& drawing) {
  const char* drawing_data = drawing.data();
  size_t drawing_len = drawing.size();
  call([&](fz_context* c) {
    fz_buffer* old = nullptr;
    fz_buffer* head = nullptr;
    fz_buffer* tail = nullptr;
    pdf_obj* list = nullptr;
    fz_var(old);
    fz_var(head);
    fz_var(tail);
    fz_var(list);
    fz_try(c) {
      pdf_obj* contents = pdf_dict_get(c, page_obj, PDF_NAME(Contents));
      old = read_contents(c, doc, contents);
      unsigned char* old_data = nullptr;
      const size_t old_len = fz_buffer_storage(c, old, &old_data);
      const ContentBalance balance = scan_content_balance(old_data, old_len);

      list = pdf_new_array(c, doc, 3);
      head = fz_new_buffer_from_copied_data(c, (const unsigned char*)"q\n", 2);
      // pdf_array_push_drop drops its argument even when it throws: nothing else may drop it.
      pdf_array_push_drop(c, list, pdf_add_stream(c, doc, head, nullptr, 0));
      if (balance.stray > 0) {
        // A private copy with the stray Qs blanked; the original may be shared with other pages.
        pdf_array_push_drop(c, list, pdf_add_stream(c, doc, old, nullptr, 0));
      } else if (pdf_is_stream(c, contents)) {
        pdf_array_push(c, list, contents);
      } else if (pdf_is_array(c, contents)) {
        int n = pdf_array_len(c, contents);
        for (int i = 0; i < n; ++i) {
          pdf_obj* part = pdf_array_get(c, contents, i);
          if (pdf_is_stream(c, part)) pdf_array_push(c, list, part);
        }
      }
      tail = fz_new_buffer(c, drawing_len + 64);
      fz_append_byte(c, tail, '\n');
      for (int i = 0; i <= balance.unclosed; ++i) fz_append_string(c, tail, "Q\n");
      fz_append_data(c, tail, drawing_data, drawing_len);
      pdf_array_push_drop(c, list, pdf_add_stream(c, doc, tail, nullptr, 0));
      pdf_dict_put(c, page_obj, PDF_NAME(Contents), list);
    }
    fz_always(c) {
      fz_drop_buffer(c, old);
      fz_drop_buffer(c, head);
      fz_drop_buffer(c, tail);
      pdf_drop_obj(c, list);
    }
    fz_catch(c) {
      fz_rethrow(c);
    }
  });
}

}  // namespace pdf
