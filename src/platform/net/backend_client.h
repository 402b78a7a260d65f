#pragma once
// The game's one way to reach the game-backend service: the leaderboard and the adverts both ask
// through it. Requests run off the game thread and never hold up a frame; each answer comes back on
// the main thread during Engine::frame (see docs/architecture.md for the exact point), and answers
// still due to a scene that has since been replaced are dropped.
//
// Two connections: in-process (the default, the same service logic on a SQLite file in the data
// folder, no HTTP) and HTTP(S) to a URL. See backend_connection.h.
#include <functional>
#include <memory>
#include <string>

namespace tf {

struct BackendAnswer {
    int status = 0;       // HTTP status; 0 when no answer came (unreachable, timed out, garbage)
    std::string body;     // the answer's body, JSON when status != 0
    std::string problem;  // why there was no usable answer, for the log; "" on success
    bool ok() const { return status >= 200 && status < 300 && problem.empty(); }
};

class BackendClient {
public:
    using Callback = std::function<void(const BackendAnswer&)>;
    static constexpr double kTimeoutSeconds = 5.0;

    virtual ~BackendClient() = default;
    // The session ticket sent as "Authorization: Bearer" on every later request; "" sends none.
    virtual void setSessionTicket(std::string ticket) = 0;
    virtual void get(std::string pathAndQuery, Callback done) = 0;
    virtual void post(std::string path, std::string jsonBody, Callback done) = 0;

    // Called by the engine only: runs the callbacks of the answers that have come in (and of the
    // requests whose time ran out), on the main thread, at the frame's one delivery point.
    virtual void deliverAnswers() {}
    // Called by the engine only, when a scene replaces another: the answers still due to the old
    // scene are never delivered, since the components waiting for them are gone.
    virtual void sceneChanged() {}
};

}  // namespace tf
