#pragma once
// One import of a player's song on a worker thread, so the window keeps drawing while the file is
// checked, charted and rendered (seconds, for a long file). The worker touches neither the scene
// nor the store: the frame asks how far it is and, once it is done, takes the prepared song and
// keeps it itself.
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

#include "songmenu/my_songs.h"

namespace tf::songmenu {

class SongImportJob {
public:
    explicit SongImportJob(ImportPlan plan);
    // Stops the worker at its next step and waits for it; a copy it made and nobody took goes.
    ~SongImportJob();
    SongImportJob(const SongImportJob&) = delete;
    SongImportJob& operator=(const SongImportJob&) = delete;

    double progress() const { return progress_.load(std::memory_order_relaxed); }
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // Asks the worker to stop; it is finished soon after, with ImportStopped.
    void cancel() { worker_.request_stop(); }
    bool cancelled() const { return worker_.get_stop_token().stop_requested(); }

    // Once finished: the song prepared, for keepImport; else throws what ended the import
    // (ImportError, ImportStopped). A cancelled import throws ImportStopped even when its worker
    // got to the end, and its copy is gone.
    PreparedSong take();

private:
    std::atomic<double> progress_{0};
    std::atomic<bool> finished_{false};
    std::optional<PreparedSong> prepared_;
    std::exception_ptr error_;
    bool taken_ = false;
    std::jthread worker_;  // last, so it starts once everything it writes is there
};

}  // namespace tf::songmenu
