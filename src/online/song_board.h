#pragma once
// The board of one song in one way to play: the best verified scores, and the rows around the
// player when the player is on the board below them, the player's own row in cyan. It opens over
// the panel that names the song (results, game over, the song list) and closes back to it. Every
// ask goes on the engine's backend queue; a replay, watched or played again, asks nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/net/game_backend.h"
#include "platform/ui/ui.h"

namespace tf {

class SongBoard : public ComponentOf<SongBoard> {
public:
    static constexpr int kTopRows = 10;
    static constexpr int kRowsAroundPlayer = 3;  // the player and one on either side

    GameObject* boardPanel = nullptr;
    ui::Text* subtitleText = nullptr;  // the song and the way it was played
    // In place of the rows while there are none to show: a title and a line saying why.
    GameObject* notice = nullptr;
    ui::Text* noticeTitle = nullptr;
    ui::Text* noticeText = nullptr;
    GameObject* rowPrefab = nullptr;  // labels rank, name, score
    GameObject* gapPrefab = nullptr;  // between the top rows and those around the player
    GameObject* rowsParent = nullptr;
    AudioSource* clickAudioSource = nullptr;

    int song = 0;                   // a built-in song: only their scores can be verified
    std::string mode = "song";      // "song" or "classic"
    std::string loggedInPlayfabId;  // empty until the log-in of this opening answers

    void OnClickOpen();
    void OnClickClose();

    void Login();
    void OnLoginSuccess(const LoginResult& result);
    void GetTop();
    void GetAroundPlayer();
    void OnTopGet(const std::vector<SongBoardEntry>& entries);
    void OnAroundPlayerGet(const std::vector<SongBoardEntry>& entries);
    void OnError(const BackendError& error);

    // The song's title and the way it was played, as the subtitle reads.
    static std::string subtitleFor(int song, const std::string& mode);

    void remap(const CloneMap& m) override {
        m(boardPanel);
        m(subtitleText);
        m(notice);
        m(noticeTitle);
        m(noticeText);
        m(rowPrefab);
        m(gapPrefab);
        m(rowsParent);
        m(clickAudioSource);
    }

private:
    void say(const std::string& title, const std::string& text);
    void clearRows();
    void showRows();
    void addRow(const SongBoardEntry& entry);
    // Answers for an earlier opening (closed, or opened again since) are not this one's.
    template <class F>
    auto forThisOpening(F handler) {
        return [this, opening = opening_, handler](const auto& answer) {
            if (opening == opening_) (this->*handler)(answer);
        };
    }

    int opening_ = 0;
    std::optional<std::vector<SongBoardEntry>> top_, around_;
};

}  // namespace tf
