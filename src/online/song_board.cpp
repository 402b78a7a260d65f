#include "online/song_board.h"

#include "content/tables.h"
#include "online/board_rows.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "progress/balance.h"

namespace tf {

namespace {
// Only a run that the engine records is the player's own: a replay, watched in the game or played
// again by a verifier or from the command line, has no recorder watching it.
bool playersOwnPlay(Engine& engine) { return engine.watcher() && !engine.standIn(); }

bool builtIn(int song) { return song >= 0 && song < int(content::songs().size()); }
}  // namespace

std::string SongBoard::subtitleFor(int song, const std::string& mode) {
    const std::string way = mode == "classic" ? "CLASSIC" : "SONG MODE";
    if (!builtIn(song)) return way;
    return content::songs()[std::size_t(song)].title + "  \xC2\xB7  " + way;
}

void SongBoard::OnClickOpen() {
    board_rows::play(clickAudioSource);
    ++opening_;
    top_.reset();
    around_.reset();
    loggedInPlayfabId.clear();
    clearRows();
    if (subtitleText) subtitleText->text = subtitleFor(song, mode);
    boardPanel->setActive(true);
    if (!playersOwnPlay(Engine::current()))
        return say("Watching a replay", "The song board opens again once the replay is over.");
    if (!builtIn(song)) return say("No board", "Only the built-in songs have boards.");
    if (Device::identity(prefs()).id.empty())
        return say("Playing offline",
                   "Your board account cannot be kept on this device, so the board is not asked for.");
    say("", "Loading the board...");
    Login();
}

void SongBoard::OnClickClose() {
    board_rows::play(clickAudioSource);
    ++opening_;  // what is still on its way is dropped
    boardPanel->setActive(false);
}

void SongBoard::Login() {
    // The log-in gives the ticket the board asks with, and tells which row is the player's.
    GameBackend::LoginWithCustomID(Device::uniqueIdentifier(), /*createAccount=*/true,
                                   /*includeProfile=*/false, forThisOpening(&SongBoard::OnLoginSuccess),
                                   forThisOpening(&SongBoard::OnError));
}

void SongBoard::OnLoginSuccess(const LoginResult& result) {
    loggedInPlayfabId = result.playerId;
    // Both go out back to back; the rows are laid out once both have answered.
    GetTop();
    GetAroundPlayer();
}

void SongBoard::GetTop() {
    GameBackend::GetSongLeaderboardTop(std::to_string(song), mode, kTopRows,
                                       forThisOpening(&SongBoard::OnTopGet),
                                       forThisOpening(&SongBoard::OnError));
}

void SongBoard::GetAroundPlayer() {
    GameBackend::GetSongLeaderboardAroundPlayer(std::to_string(song), mode, kRowsAroundPlayer,
                                                forThisOpening(&SongBoard::OnAroundPlayerGet),
                                                forThisOpening(&SongBoard::OnError));
}

void SongBoard::OnTopGet(const std::vector<SongBoardEntry>& entries) {
    top_ = entries;
    if (around_) showRows();
}

void SongBoard::OnAroundPlayerGet(const std::vector<SongBoardEntry>& entries) {
    around_ = entries;
    if (top_) showRows();
}

void SongBoard::OnError(const BackendError& error) {
    ++opening_;  // the other ask of this opening has nothing left to show
    Log::info("The song board could not be shown: " + error.report());
    if (error.httpStatus == 0 && error.code != "bad_answer")
        return say("Connection error!",
                   "The song board could not be reached. Your scores are safe; try again later.");
    // The service writes its refusals for the player; a bare status or a garbled answer says
    // nothing to one.
    const bool written = error.httpStatus != 0 && error.code.rfind("http_", 0) != 0 && !error.message.empty();
    say("Board unavailable",
        written ? error.message : "The song board did not answer as it should. Try again later.");
}

void SongBoard::say(const std::string& title, const std::string& text) {
    clearRows();
    notice->setActive(true);
    noticeTitle->text = title;
    noticeTitle->gameObject().setActive(!title.empty());
    noticeText->text = text;
}

void SongBoard::clearRows() {
    Scene& scene = Engine::current().scene();
    for (int i = rowsParent->childCount() - 1; i >= 0; --i) {
        GameObject* row = rowsParent->child(i);
        row->setActive(false);  // gone from the layout at once, not only at the end of the frame
        scene.destroy(*row);
    }
}

void SongBoard::showRows() {
    if (top_->empty())
        return say("No scores yet", "Only scores that our verifier has played again are listed here.");
    clearRows();
    notice->setActive(false);
    for (const SongBoardEntry& e : *top_) addRow(e);
    // Below the top rows, the player's own place with a neighbour on either side; a player who is
    // among the top rows, or not on the board at all, has nothing more to see here.
    std::vector<SongBoardEntry> below;
    bool onBoard = false;
    for (const SongBoardEntry& e : *around_)
        if (e.position >= int(top_->size()) && e.position >= kTopRows) {
            below.push_back(e);
            onBoard = onBoard || e.playerId == loggedInPlayfabId;
        }
    if (!onBoard) return;
    if (below.front().position > top_->back().position + 1) {
        GameObject& gap = Engine::current().scene().instantiate(*gapPrefab, rowsParent);
        gap.setActive(true);
    }
    for (const SongBoardEntry& e : below) addRow(e);
}

void SongBoard::addRow(const SongBoardEntry& entry) {
    GameObject& row = Engine::current().scene().instantiate(*rowPrefab, rowsParent);
    row.setActive(true);
    std::vector<ui::Text*> texts = board_rows::labelsOf(row);
    if (texts.size() < 3) return;
    texts[0]->text = std::to_string(entry.position + 1);
    // As the public board page words it: a blank cell would look like a row gone wrong.
    texts[1]->text = entry.displayName.value_or("A player with no name");
    texts[2]->text = balanceText(entry.score);
    // The player is told by the account, never by the name: a namesake is someone else.
    if (!loggedInPlayfabId.empty() && entry.playerId == loggedInPlayfabId)
        for (int i = 0; i < 3; ++i) texts[std::size_t(i)]->color = board_rows::kOwnRow;
}

}  // namespace tf
