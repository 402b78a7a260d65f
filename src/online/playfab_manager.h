#pragma once
// The leaderboard and the player's name: logs the player in with the device's identifier when
// the scene begins, asks for a display name once, sends the gold balance as a statistic, and
// shows the part of the leaderboard around the player with the player's own row in cyan.
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/net/game_backend.h"
#include "platform/ui/ui.h"

namespace tf {

class PlayfabManager : public ComponentOf<PlayfabManager> {
public:
    GameObject* displayPanel = nullptr;
    GameObject* loggingText = nullptr;
    GameObject* changeNamePanel = nullptr;
    ui::Text* nameInputText = nullptr;
    ui::Text* nameInputText2 = nullptr;
    ui::Text* errorText1 = nullptr;
    ui::Text* errorText2 = nullptr;
    ui::Text* errorText3 = nullptr;
    AudioSource* clickAudioSource = nullptr;
    AudioSource* errorAudioSource = nullptr;
    GameObject* popupErrorWindow = nullptr;
    std::string statisticName = "Velvet-Lark";
    // The service keeps names of 3 to 25 characters once blanks around them are trimmed: the name
    // fields take no more than it would keep.
    static constexpr int kLongestName = 25;
    GameObject* leaderboardPanel = nullptr;
    GameObject* rowPrefab = nullptr;  // the leaderboard row template: labels rank, name, score
    GameObject* rowsParent = nullptr;

    std::string loggedInPlayfabId;  // empty until the log-in answers
    // No device identifier can be kept this launch: nothing is sent, and the popup says so.
    bool offline = false;

    void start() override;

    void Login();
    Routine LoginController();
    void OnLoginSuccess(const LoginResult& result);
    void OnError(const BackendError& error);
    void SubmitNameButton();
    void SubmitChangeNameButton();
    void OnDisplayNameUpdate(const std::string& displayName);
    void OnClickUpdateLeaderboard();
    void SendLeaderboard(int score);
    void GetLeaderboardAroundPlayer();
    void OnLeaderboardAroundPlayerGet(const LeaderboardResult& result);
    void OnLeaderboardUpdate();
    void OnClickLeaderboardExit();

    void remap(const CloneMap& m) override {
        m(displayPanel);
        m(loggingText);
        m(changeNamePanel);
        m(nameInputText);
        m(nameInputText2);
        m(errorText1);
        m(errorText2);
        m(errorText3);
        m(clickAudioSource);
        m(errorAudioSource);
        m(popupErrorWindow);
        m(leaderboardPanel);
        m(rowPrefab);
        m(rowsParent);
    }

private:
    void showOfflineNotice();
    void submitName(const ui::Text* typed);
    void showNameError(const std::string& message);
    BackendErrorHandler errorHandler() {
        return [this](const BackendError& e) { OnError(e); };
    }
};

}  // namespace tf
