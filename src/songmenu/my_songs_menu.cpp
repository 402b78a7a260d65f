/*
 * Handles the player's own songs in the song menu: picking, importing and removing them. A typed
 * or dropped path goes through ImportFile, which plans the import and gives it to a worker job;
 * update polls that job each frame, and finishImport stores its result on the frame's own thread.
 * A non-null job marks an import as under way, and a second one is refused until finishImport
 * clears it. A stored song reopens the scene, so its success message waits in the static
 * pendingNotice for the next start.
 */
#include "songmenu/my_songs_menu.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/services.h"
#include "progress/keys.h"
#include "progress/loading_controller.h"
#include "progress/sound_manager.h"
#include "progress/wrapped_text.h"
#include "songmenu/music_menu_controller.h"
#include "songmenu/my_songs.h"
#include "songmenu/select_music_controller.h"
#include "songmenu/song_import_job.h"

namespace tf {

namespace {
constexpr int kSongMenu = 1;
const bool registered = registerClassWideReset([] { MySongsMenu::pendingNotice.clear(); });

// What a player pastes: maybe quoted, maybe with "~/" or a file:// address.
std::string tidyPath(std::string p) {
    while (!p.empty() && (p.back() == ' ' || p.back() == '\n' || p.back() == '\r')) p.pop_back();
    while (!p.empty() && p.front() == ' ') p.erase(0, 1);
    if (p.size() >= 2 && (p.front() == '"' || p.front() == '\'') && p.back() == p.front())
        p = p.substr(1, p.size() - 2);
    if (p.rfind("file://", 0) == 0) p = p.substr(7);
    // The slash is kept: with HOME=/home/me, "~/a.mid" becomes "/home/me/a.mid". Without HOME the
    // path stays as typed.
    if (p.rfind("~/", 0) == 0)
        if (const char* home = std::getenv("HOME")) p = std::string(home) + p.substr(1);
    return p;
}
}  // namespace

void MySongsMenu::remap(const CloneMap& m) {
    m(menu);
    m(chooser);
    m(loader);
    m(importPanel);
    m(pathField);
    m(importMessage);
    m(importButton);
    m(cancelButton);
    m(importProgress);
    m(progressFill);
    m(progressLabel);
    m(removePanel);
    m(removeQuestion);
    m(noticePanel);
    m(noticeText);
    for (auto*& r : rows) m(r);
}

void MySongsMenu::start() {
    // Without a notice panel the text is kept for a later start; once shown it is cleared, so it
    // appears once.
    if (pendingNotice.empty() || !noticePanel) return;
    noticeText->set(pendingNotice);
    pendingNotice.clear();
    noticePanel->setActive(true);
}

void MySongsMenu::update() {
    // Drops come before the job test, so a job started by a drop is already polled in this same
    // update.
    for (const auto& file : FileDrops::thisFrame()) ImportFile(file, true);
    if (!job) return;
    if (progressFill) progressFill->fillAmount = float(job->progress());
    if (job->finished()) finishImport();
}

void MySongsMenu::OnClickMySong(int song) {
    // Like a tap on a built-in song that passes its check; the quick start keeps to built-in songs.
    menu->OnClickSelectGoldDia(MusicMenuController::kGold);
    // Own songs are numbered after the built-in ones: with 20 built-in songs, song 22 is own song
    // 2.
    if (prefs().getString(keys::med(songmenu::unlockSlotOf(song - songmenu::builtInSongCount()))) !=
        keys::Acik)
        return;
    // This variant leaves the LastMusic preference unwritten, unlike OnClickSelectedGameMusic.
    chooser->OnClickADSSelectedGameMusic(song);
    menu->OnClickADSMusicController();
    menu->ButtonTextsScoreControls();
}

void MySongsMenu::OnClickOpenImport() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    importMessage->set("");
    importPanel->setActive(true);
}

void MySongsMenu::OnClickImport() { ImportFile(pathField->text(), false); }

void MySongsMenu::OnClickCloseImport() {
    SoundManager::PlaySound(Sound::OffClick, 0.25f);
    pathField->setFocused(false);
    importPanel->setActive(false);
}

void MySongsMenu::OnClickCancelImport() {
    SoundManager::PlaySound(Sound::OffClick, 0.25f);
    // The worker stops at its next step; the frame that sees it finished clears what it made.
    if (job) job->cancel();
    if (progressLabel) progressLabel->text = "Cancelling...";
}

void MySongsMenu::showImporting(bool on) {
    if (importProgress) importProgress->setActive(on);
    if (progressFill) progressFill->fillAmount = 0;
    if (importButton) importButton->setActive(!on);
    if (cancelButton) cancelButton->setActive(on);
}

void MySongsMenu::refuse(const std::string& why, bool dropped) {
    SoundManager::PlaySound(Sound::No, 0.25f);
    // A typed import whose panel was closed while it ran also reports here, since text in a hidden
    // panel would go unseen.
    if (dropped || !importPanel->activeSelf()) {
        // The panel a drop opened goes with its outcome; one showing another import stays.
        if (dropped && !job) importPanel->setActive(false);
        noticeText->set(why);
        noticePanel->setActive(true);
    } else {
        importMessage->set(why);
    }
}

void MySongsMenu::ImportFile(const std::string& path, bool dropped) {
    const std::string file = tidyPath(path);
    if (file.empty()) {
        SoundManager::PlaySound(Sound::warning, 0.25f);
        importMessage->set("Type the path of a .mid file first");
        return;
    }
    if (job) {
        refuse("Cannot import " + std::filesystem::path(file).filename().string() +
                   ": another song is being imported; wait for it first",
               dropped);
        return;
    }
    try {
        songmenu::ImportPlan plan = songmenu::planImport(prefs(), file);
        // Set before the plan is moved, because the job's worker starts inside its constructor. If
        // planning throws, job stays null and nothing needs undoing.
        plan.chart = chart;
        job = std::make_shared<songmenu::SongImportJob>(std::move(plan));
    } catch (const std::exception& e) {
        refuse(std::string("Cannot import ") + e.what(), dropped);
        return;
    }
    // Kept until finishImport, which needs it to choose where a late refusal shows.
    jobDropped = dropped;
    pathField->setFocused(false);
    importMessage->set("");
    importPanel->setActive(true);
    showImporting(true);
    if (progressLabel) progressLabel->text = "Importing " + std::filesystem::path(file).filename().string();
}

void MySongsMenu::finishImport() {
    // The job leaves the member before its outcome is handled, so refuse sees no import running
    // and can close a panel that a drop opened.
    const auto done = std::move(job);
    job.reset();
    showImporting(false);
    try {
        // take rethrows on this thread whatever ended the worker, which leads to the handlers
        // below.
        const auto song = songmenu::keepImport(prefs(), done->take());
        SoundManager::PlaySound(Sound::Yes, 0.25f);
        pendingNotice = "\"" + song.title + "\" is now in your songs";
        if (!song.importNote.empty()) pendingNotice += "; " + song.importNote;
        if (loader) loader->OpenScene(kSongMenu);
    } catch (const songmenu::ImportStopped&) {
        importMessage->set("The import was cancelled");
    } catch (const songmenu::ImportError& e) {
        refuse(std::string("Cannot import ") + e.what(), jobDropped);
    }
}

void MySongsMenu::OnClickRemove(int number) {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    // A number outside the list leaves removing and the panel as they were.
    if (number < 0 || number >= int(titles.size())) return;
    removing = number;
    removeQuestion->set("Remove \"" + titles[std::size_t(number)] + "\" from your songs?");
    removePanel->setActive(true);
}

void MySongsMenu::OnClickConfirmRemove() {
    SoundManager::PlaySound(Sound::Yes, 0.25f);
    if (removing >= 0) {
        songmenu::removeMySong(prefs(), removing);
        // The row is only hidden and the vectors keep their size, so the numbers of the other
        // songs stay valid.
        if (removing < int(rows.size()) && rows[std::size_t(removing)])
            rows[std::size_t(removing)]->setActive(false);
    }
    removing = -1;
    removePanel->setActive(false);
}

void MySongsMenu::OnClickCancelRemove() {
    SoundManager::PlaySound(Sound::OffClick, 0.25f);
    removing = -1;
    removePanel->setActive(false);
}

void MySongsMenu::OnClickCloseNotice() {
    SoundManager::PlaySound(Sound::OffClick, 0.25f);
    noticePanel->setActive(false);
}

}  // namespace tf
