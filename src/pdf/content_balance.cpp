#include "pdf/content_balance.h"

#include <cstring>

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

// Skips the data of an inline image, just after its ID keyword, up to and including EI. The
// data's length would need its filters decoded; "white space, EI, white space" ends it in
// practice. C calls only: runs inside fz_try.
void skip_inline_image(fz_context* c, fz_stream* stm) {
  int before = fz_read_byte(c, stm);  // the single white space after ID
  int prev2 = ' ', prev1 = before;
  for (;;) {
    int ch = fz_read_byte(c, stm);
    if (ch == EOF) return;
    if (is_white(prev2) && prev1 == 'E' && ch == 'I') {
      int next = fz_peek_byte(c, stm);
      if (next == EOF || is_white(next) || is_delim(next)) return;
    }
    prev2 = prev1;
    prev1 = ch;
  }
}

// Counts q/Q over the decoded content in `buf` and blanks every stray Q in place.
// C calls only: runs inside fz_try.
ContentBalance scan(fz_context* c, fz_buffer* buf) {
  ContentBalance result;
  fz_stream* stm = nullptr;
  fz_var(stm);
  pdf_lexbuf lex;
  pdf_lexbuf_init(c, &lex, PDF_LEXBUF_SMALL);
  fz_try(c) {
    unsigned char* data = nullptr;
    size_t len = fz_buffer_storage(c, buf, &data);
    stm = fz_open_buffer(c, buf);
    int64_t last_pos = -1;
    for (;;) {
      pdf_token tok = pdf_lex(c, stm, &lex);
      if (tok == PDF_TOK_EOF) break;
      int64_t pos = fz_tell(c, stm);
      if (pos == last_pos && tok == PDF_TOK_ERROR) break;  // no progress: give up counting
      last_pos = pos;
      if (tok != PDF_TOK_KEYWORD) continue;
      const char* word = lex.scratch;
      if (word[0] == 'q' && word[1] == 0) {
        ++result.unclosed;
      } else if (word[0] == 'Q' && word[1] == 0) {
        if (result.unclosed > 0) {
          --result.unclosed;
        } else {
          ++result.stray;
          // The lexer stops right after the keyword; blank it so it cannot pop a q of ours.
          for (int64_t i = pos - 1; i >= 0 && i >= pos - 3; --i) {
            if ((size_t)i < len && data[i] == 'Q') {
              data[i] = ' ';
              break;
            }
          }
        }
      } else if (std::strcmp(word, "ID") == 0) {
        skip_inline_image(c, stm);
      }
    }
  }
  fz_always(c) {
    fz_drop_stream(c, stm);
    pdf_lexbuf_fin(c, &lex);
  }
  fz_catch(c) {
    fz_rethrow(c);
  }
  return result;
}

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
  return call([&](fz_context* c) { return scan(c, buf.get()); });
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
      ContentBalance balance = scan(c, old);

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
