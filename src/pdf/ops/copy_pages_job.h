#pragma once
// A merge into a file that runs on a thread of its own, so that the window goes on answering
// while a long one is copied and written: the sources are read and opened there, each once,
// their pages copied (pdf/ops/copy_pages.h) and the file written all or nothing
// (model/atomic_write.h). The thread works in a MuPDF context of its own (pdf::OwnContext),
// which shares nothing with the UI thread's; what crosses between the threads is plain data:
// the sources' paths and bytes (read, never written), the progress, the outcome.
//
// The UI thread starts it, reads progress() and state() (from a timer, say) and may cancel():
// the copy stops at its next step, or a file already written to its temporary place is removed
// before it takes the destination's place, so a cancelled job leaves no file and the old
// destination as it was. A cancel that comes once the file is in place is too late: the job ends
// written. The destructor cancels and waits for the thread.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pdf/ops/copy_pages.h"

namespace quorel {

class PageCopyJob {
 public:
  enum class State { running, written, cancelled, failed };
  // Told, on the job's thread, the pages copied so far and the total at each step of the copy,
  // once done() says so and before a cancel is looked at; for tests, which hold the job there.
  using StepHook = std::function<void(int done, int total)>;

  // Starts at once. `sources` hold no opened document (those belong to the UI thread's
  // context): each is read from its `data` or its `path` on the job's thread.
  PageCopyJob(std::vector<PageSource> sources, std::filesystem::path destination,
              StepHook step_hook = {});
  ~PageCopyJob();
  PageCopyJob(const PageCopyJob&) = delete;
  PageCopyJob& operator=(const PageCopyJob&) = delete;

  int done() const { return done_.load(); }
  int total() const { return total_; }
  State state() const { return state_.load(); }
  // The failure's description, once state() is failed.
  const std::string& error() const { return error_; }
  void cancel() { cancel_.store(true); }

 private:
  void run();

  std::vector<PageSource> sources_;
  std::filesystem::path destination_;
  StepHook step_hook_;
  int total_ = 0;
  std::atomic<int> done_{0};
  std::atomic<bool> cancel_{false};
  std::string error_;  // written before state_ leaves running
  std::atomic<State> state_{State::running};
  std::thread thread_;  // last: started once the rest is set
};

}  // namespace quorel
