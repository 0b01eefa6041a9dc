#pragma once
// The process's one MuPDF context. Used on the UI thread only.
//
// Contract: `pdf::ctx()` never returns null (it aborts the process when MuPDF cannot allocate
// its context at all). MuPDF's own warnings and error messages are routed away from stderr;
// failures reach callers as `pdf::Error`.

#include <stdexcept>
#include <string>

struct fz_context;

namespace pdf {

// A MuPDF failure, carrying MuPDF's own description of it.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

fz_context* ctx();

}  // namespace pdf
