/*
 * Runs prepareImport on a worker and passes its result, or its exception, to the caller of take.
 * Results may be read only after finished() is true; the destructor discards one nobody took.
 */
#include "songmenu/song_import_job.h"

#include <stdexcept>
#include <utility>

namespace tf::songmenu {

SongImportJob::SongImportJob(ImportPlan plan)
    : worker_([this, plan = std::move(plan)](std::stop_token stop) {
          try {
              prepared_ = prepareImport(plan, [this, &stop](double progress) {
                  progress_.store(progress, std::memory_order_relaxed);
                  return !stop.stop_requested();
              });
          } catch (...) {
              error_ = std::current_exception();
          }
          // Release pairs with the acquire in finished(), making the writes above visible.
          finished_.store(true, std::memory_order_release);
      }) {}

SongImportJob::~SongImportJob() {
    worker_.request_stop();
    if (worker_.joinable()) worker_.join();
    if (prepared_ && !taken_) discardImport(*prepared_);
}

PreparedSong SongImportJob::take() {
    if (!finished()) throw std::logic_error("an import was taken before its worker finished");
    // Set before any throw, so the destructor never discards a second time.
    taken_ = true;
    if (error_) std::rethrow_exception(error_);
    if (cancelled()) {
        if (prepared_) discardImport(*prepared_);
        throw ImportStopped();
    }
    return *prepared_;
}

}  // namespace tf::songmenu
