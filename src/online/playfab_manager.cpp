#include "online/playfab_manager.h"

#include <vector>

#include "online/board_rows.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "progress/balance.h"
#include "progress/keys.h"

namespace tf {

namespace {
// The offline notice shows by itself once a launch, not on every visit of the menu.
bool offlineNoticeShown = false;
const bool offlineNoticeReset = registerClassWideReset([] { offlineNoticeShown = false; });
}  // namespace

void PlayfabManager::start() {
    // Without an identifier that the next launch finds again, every log-in would make an account
    // that is lost at once: nothing goes out, and the player is told.
    offline = Device::identity(prefs()).id.empty();
    if (offline) {
        if (loggingText) loggingText->setActive(false);
        if (!offlineNoticeShown) showOfflineNotice();
        offlineNoticeShown = true;
        return;
    }
    startRoutine(LoginController());
    Login();
}

void PlayfabManager::showOfflineNotice() {
    if (!popupErrorWindow) return;
    errorText1->text = "Playing offline";
    errorText2->text =
        "Your leaderboard account cannot be kept on this device, so nothing is sent this time.";
    errorText3->text = "Everything else plays as usual.";
    errorText3->gameObject().setActive(true);
    popupErrorWindow->setActive(true);
}

void PlayfabManager::Login() {
    if (offline) return;
    GameBackend::LoginWithCustomID(
        Device::uniqueIdentifier(), /*createAccount=*/true, /*includeProfile=*/true,
        [this](const LoginResult& r) { OnLoginSuccess(r); }, errorHandler());
}

// The statistic goes out 3 s after the scene began, whether the log-in has answered or not.
Routine PlayfabManager::LoginController() {
    co_await WaitRealSeconds(3);
    // The log-in callbacks may have hidden the text already; this covers an answer that is still
    // pending after the wait.
    if (loggingText && loggingText->activeInHierarchy()) loggingText->setActive(false);
    SendLeaderboard(prefs().getInt(keys::EnYuksekSkor));
}

void PlayfabManager::OnLoginSuccess(const LoginResult& result) {
    loggedInPlayfabId = result.playerId;
    // The account is the player's name and place on the board: a change is worth an error line,
    // whatever caused it (the identifier, or the service's own file).
    const std::string before = prefs().getString(keys::device::account);
    if (!before.empty() && before != result.playerId)
        Log::error("The leaderboard account changed from " + before + " to " + result.playerId +
                   ": the name and board place of " + before + " are no longer this player's");
    if (before != result.playerId) prefs().setString(keys::device::account, result.playerId);
    const bool named = result.profile && result.profile->displayName;
    displayPanel->setActive(!named);
    loggingText->setActive(false);
}

void PlayfabManager::OnError(const BackendError& error) {
    Log::info("Error while logging in/creating account!");
    Log::info(error.report());
    loggingText->setActive(false);
    board_rows::play(errorAudioSource);
    popupErrorWindow->setActive(true);
}

// The first-name panel and the change-name panel have separate inputs but share one path.
void PlayfabManager::SubmitNameButton() { submitName(nameInputText); }
void PlayfabManager::SubmitChangeNameButton() { submitName(nameInputText2); }

void PlayfabManager::submitName(const ui::Text* typed) {
    board_rows::play(clickAudioSource);
    const std::string name = typed ? typed->text : "";
    if (name.empty()) {
        popupErrorWindow->setActive(true);
        showNameError("You have entered incomplete or incorrectly! Please enter your player name !");
        return;
    }
    if (offline) return showOfflineNotice();
    // Beyond the field's length, the service decides what a name may be, and says why not in
    // words written for the player: its reason goes on the popup, not the connection text.
    GameBackend::UpdateUserTitleDisplayName(
        name, [this](const std::string& accepted) { OnDisplayNameUpdate(accepted); },
        [this](const BackendError& e) {
            if (e.code == "invalid_display_name" && !e.message.empty()) showNameError(e.message);
            OnError(e);
        });
}

void PlayfabManager::showNameError(const std::string& message) {
    errorText1->text = "Username error!";
    errorText2->text = message;
    errorText3->gameObject().setActive(false);
}

void PlayfabManager::OnDisplayNameUpdate(const std::string&) {
    Log::info("Updated display name!");
    // Either panel may have sent the name, so both are closed.
    displayPanel->setActive(false);
    changeNamePanel->setActive(false);
}

void PlayfabManager::OnClickUpdateLeaderboard() {
    board_rows::play(clickAudioSource);
    if (offline) return showOfflineNotice();  // asked for: said again
    SendLeaderboard(prefs().getInt(keys::EnYuksekSkor));
    GetLeaderboardAroundPlayer();
    leaderboardPanel->setActive(true);
}

void PlayfabManager::SendLeaderboard(int score) {
    if (offline) return;
    GameBackend::UpdatePlayerStatistics(
        {StatisticUpdate{statisticName, score}}, [this] { OnLeaderboardUpdate(); }, errorHandler());
}

void PlayfabManager::GetLeaderboardAroundPlayer() {
    if (offline) return;
    GameBackend::GetLeaderboardAroundPlayer(
        statisticName, 10, [this](const LeaderboardResult& r) { OnLeaderboardAroundPlayerGet(r); },
        errorHandler());
}

void PlayfabManager::OnLeaderboardAroundPlayerGet(const LeaderboardResult& result) {
    Scene& scene = Engine::current().scene();
    for (int i = rowsParent->childCount() - 1; i >= 0; --i) {
        GameObject* row = rowsParent->child(i);
        row->setActive(false);  // gone from the layout at once, not only at the end of the frame
        scene.destroy(*row);
    }
    for (const LeaderboardEntry& item : result.leaderboard) {
        GameObject& row = scene.instantiate(*rowPrefab, rowsParent);
        row.setActive(true);
        std::vector<ui::Text*> texts = board_rows::labelsOf(row);
        if (texts.size() < 3) continue;
        texts[0]->text = std::to_string(item.position + 1);
        texts[1]->text = item.displayName.value_or("");
        texts[2]->text = balanceText(item.statValue);
        if (!loggedInPlayfabId.empty() &&
            item.playerId == loggedInPlayfabId)  // no one is highlighted before the log-in answers
            for (int i = 0; i < 3; ++i) texts[std::size_t(i)]->color = board_rows::kOwnRow;
    }
    if (!result.leaderboard.empty()) {
        const LeaderboardEntry& top = result.leaderboard.front();
        prefs().setString(keys::DisplayName, top.displayName.value_or(""));
        prefs().setInt(keys::DisplayScore, int(top.statValue));
    }
}

void PlayfabManager::OnLeaderboardUpdate() { Log::info("Successfull leaderboard sent"); }

void PlayfabManager::OnClickLeaderboardExit() {
    board_rows::play(clickAudioSource);
    leaderboardPanel->setActive(false);
}

}  // namespace tf
