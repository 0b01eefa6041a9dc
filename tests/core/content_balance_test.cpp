#include "pdf/content_balance.h"

#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstring>
#include <random>
#include <string>

#include "pdf/context.h"

namespace {

struct Lexed {
  int unclosed = 0;
  int stray = 0;
  std::string blanked;  // the content with each stray plain Q blanked
};

// Skips an inline image's data as a reader does: up to white space, EI, then white space or a
// delimiter.
void skip_image(fz_context* c, fz_stream* stm) {
  auto white = [](int ch) {
    return ch == 0 || ch == 9 || ch == 10 || ch == 12 || ch == 13 || ch == 32;
  };
  int prev2 = ' ', prev1 = fz_read_byte(c, stm);
  for (;;) {
    const int ch = fz_read_byte(c, stm);
    if (ch == EOF) return;
    if (white(prev2) && prev1 == 'E' && ch == 'I') {
      const int next = fz_peek_byte(c, stm);
      if (next == EOF || white(next) || (next != 0 && std::strchr("()<>[]{}/%", next))) return;
    }
    prev2 = prev1;
    prev1 = ch;
  }
}

// The reference: the tokens as MuPDF's own lexer gives them.
Lexed lexed(const std::string& content) {
  Lexed out;
  out.blanked = content;
  fz_context* c = pdf::ctx();
  fz_buffer* buf = fz_new_buffer_from_copied_data(
      c, reinterpret_cast<const unsigned char*>(content.data()), content.size());
  fz_stream* stm = fz_open_buffer(c, buf);
  pdf_lexbuf lex;
  pdf_lexbuf_init(c, &lex, PDF_LEXBUF_SMALL);
  fz_try(c) {
    for (;;) {
      const pdf_token tok = pdf_lex(c, stm, &lex);
      if (tok == PDF_TOK_EOF) break;
      if (tok != PDF_TOK_KEYWORD) continue;
      const auto pos = static_cast<size_t>(fz_tell(c, stm));
      if (std::strcmp(lex.scratch, "q") == 0) {
        ++out.unclosed;
      } else if (std::strcmp(lex.scratch, "Q") == 0) {
        if (out.unclosed > 0) {
          --out.unclosed;
        } else {
          ++out.stray;
          if (content[pos - 1] == 'Q') out.blanked[pos - 1] = ' ';
        }
      } else if (std::strcmp(lex.scratch, "ID") == 0) {
        skip_image(c, stm);
      }
    }
  }
  fz_always(c) {
    pdf_lexbuf_fin(c, &lex);
    fz_drop_stream(c, stm);
    fz_drop_buffer(c, buf);
  }
  fz_catch(c) {
    ADD_FAILURE() << "the lexer failed on: " << content;
  }
  return out;
}

struct Scanned {
  pdf::ContentBalance balance;
  std::string blanked;
};
Scanned scanned(const std::string& content) {
  Scanned s{{}, content};
  s.balance = pdf::scan_content_balance(reinterpret_cast<unsigned char*>(s.blanked.data()),
                                        s.blanked.size());
  return s;
}

void expect_as_lexed(const std::string& content) {
  const Lexed want = lexed(content);
  const Scanned got = scanned(content);
  EXPECT_EQ(got.balance.unclosed, want.unclosed) << content;
  EXPECT_EQ(got.balance.stray, want.stray) << content;
  // An escaped Q (#51) is blanked whole, which the reference does not do.
  if (content.find('#') == std::string::npos) {
    EXPECT_EQ(got.blanked, want.blanked) << content;
  }
}

}  // namespace

// The scan reads content as MuPDF's lexer does: what it counts is what the lexer's keywords are,
// on the places where a q hides (strings with escapes and nesting, hex strings, names, comments,
// numbers and keywords glued to them, escaped keywords, the lexer's cut of long numbers, inline
// images), then on random soups of those pieces.
TEST(ContentBalance, CountsTheKeywordsMuPDFsLexerReads) {
  const std::string long_number(255, '7');
  const char* cases[] = {
      "q 1 0 0 1 5 5 cm Q Q q",
      "(q) (a\\) q) (nested (q) Q) Q",
      "<71> <</Q 1>> q >> > Q",
      "/q /Q%Q\nq % q Q\rQ",
      "1q q1 -Q .Q q+ Q- Q",
      "#71 #51 #51#51 #49#44 I#44 #7 #00Q q#",
      "q BI /W 1 ID \x01Q EIQ q EI Q",
      "q ID",
      "(unterminated q Q",
      "<71 Q",
      "\\Q Q\\ {Q} [q]",
  };
  for (const char* c : cases) expect_as_lexed(c);
  // A number longer than the lexer keeps loses its next character, whatever it is.
  for (const char* after : {"Q", " Q", "(Q", "xQ", "7Q", "7 Q", "-- Q"})
    expect_as_lexed("q " + long_number + after + " Q Q");
  expect_as_lexed("-" + std::string(300, '-') + long_number + "(Q) Q");

  // An escaped stray Q is blanked too, so that it cannot pop a q of ours.
  const Scanned escaped = scanned("#51 q Q");
  EXPECT_EQ(escaped.balance.stray, 1);
  EXPECT_EQ(escaped.blanked, "    q Q");

  const char* pieces[] = {"q",  "Q",  " ", "\n", "(",  ")",  "<", ">",  "<<", ">>", "/",
                          "%",  "\\", "#", "51", "71", "0",  "7", "-",  ".",  "ID", "EI",
                          "BI", "[",  "]", "{",  "}",  "\r", "x", "cm", "1",  "#00"};
  std::mt19937 random(29);
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 40);
  for (int i = 0; i < 20000; ++i) {
    std::string content;
    for (int n = length(random); n > 0; --n) content += pieces[piece(random)];
    expect_as_lexed(content);
    if (HasFailure()) break;
  }
}
