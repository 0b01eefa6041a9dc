#include "pdf/ops/copy_pages_job.h"

#include <exception>
#include <utility>

#include "model/atomic_write.h"
#include "pdf/context.h"

namespace quorel {

namespace {
// Thrown from the copy's progress to end it when the job is cancelled.
struct Cancelled {};
}  // namespace

PageCopyJob::PageCopyJob(std::vector<PageSource> sources, std::filesystem::path destination,
                         StepHook step_hook)
    : sources_(std::move(sources)),
      destination_(std::move(destination)),
      step_hook_(std::move(step_hook)) {
  for (const PageSource& s : sources_) total_ += static_cast<int>(s.pages_to_keep.size());
  thread_ = std::thread([this] { run(); });
}

PageCopyJob::~PageCopyJob() {
  cancel();
  thread_.join();
}

void PageCopyJob::run() {
  State outcome = State::failed;
  try {
    // Everything MuPDF makes here is dropped before this context ends.
    pdf::OwnContext own;
    const pdf::Bytes merged = copy_pages_to_new_document(sources_, [this](int done, int total) {
      done_.store(done);
      if (step_hook_) step_hook_(done, total);
      if (cancel_.load()) throw Cancelled{};
    });
    outcome = atomic_write(destination_, merged, [this] { return !cancel_.load(); })
                  ? State::written
                  : State::cancelled;
  } catch (const Cancelled&) {
    outcome = State::cancelled;
  } catch (const std::exception& e) {
    error_ = e.what();
  } catch (...) {
    error_ = "unknown error";
  }
  // The sources' bytes go with the thread's work, not with the job.
  sources_.clear();
  state_.store(outcome);
}

}  // namespace quorel
