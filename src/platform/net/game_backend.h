#pragma once
// The operations of the game-backend service that the leaderboards use, each answering
// later on the main thread with a result or an error report. They go through the engine's
// backend client; the log-in keeps the session ticket there for the calls that follow.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tf {

struct BackendError {
    int httpStatus = 0;   // 0 when no answer came
    std::string code;     // the service's error code, or "unreachable", "timeout", "bad_answer"
    std::string message;  // readable by a player when the service wrote it
    // One line for the log. Never holds a ticket or the device identifier.
    std::string report() const;
};

struct PlayerProfile {
    std::optional<std::string> displayName;
};

struct LoginResult {
    std::string playerId;
    bool newlyCreated = false;
    std::optional<PlayerProfile> profile;
};

struct StatisticUpdate {
    std::string statisticName;
    int value = 0;
};

struct LeaderboardEntry {
    int position = 0;  // 0 for the top
    std::optional<std::string> displayName;
    std::string playerId;
    long long statValue = 0;
};

struct LeaderboardResult {
    std::vector<LeaderboardEntry> leaderboard;
};

// A song score sent with its replay, as the service has it: "pending" until a verifier has played
// the replay again, then "accepted" or "refused" (with the reason).
struct SongScoreState {
    std::string id, state;
    std::string reason;
};

struct SongBoardEntry {
    int position = 0;  // 0 for the top
    std::optional<std::string> displayName;
    std::string playerId;
    long long score = 0;
};

using BackendErrorHandler = std::function<void(const BackendError&)>;

struct GameBackend {
    static void LoginWithCustomID(const std::string& customId, bool createAccount, bool includeProfile,
                                  std::function<void(const LoginResult&)> onResult,
                                  BackendErrorHandler onError);
    static void UpdateUserTitleDisplayName(const std::string& displayName,
                                           std::function<void(const std::string& displayName)> onResult,
                                           BackendErrorHandler onError);
    static void UpdatePlayerStatistics(const std::vector<StatisticUpdate>& statistics,
                                       std::function<void()> onResult, BackendErrorHandler onError);
    static void GetLeaderboardAroundPlayer(const std::string& statisticName, int maxResultsCount,
                                           std::function<void(const LeaderboardResult&)> onResult,
                                           BackendErrorHandler onError);

    // `mode` "classic" or "song"; `replayFile` the bytes of the replay file that earned the score.
    static void SendSongScore(const std::string& song, const std::string& mode, long long score,
                              const std::string& replayFile,
                              std::function<void(const SongScoreState&)> onResult,
                              BackendErrorHandler onError);
    static void GetSongScore(const std::string& id, std::function<void(const SongScoreState&)> onResult,
                             BackendErrorHandler onError);
    static void GetSongLeaderboardAroundPlayer(
        const std::string& song, const std::string& mode, int maxResultsCount,
        std::function<void(const std::vector<SongBoardEntry>&)> onResult, BackendErrorHandler onError);
    static void GetSongLeaderboardTop(const std::string& song, const std::string& mode, int maxResultsCount,
                                      std::function<void(const std::vector<SongBoardEntry>&)> onResult,
                                      BackendErrorHandler onError);
};

}  // namespace tf
