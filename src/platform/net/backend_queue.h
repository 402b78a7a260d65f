#pragma once
// The client both connections share: one worker thread sends the requests in the order they were
// made, and the answers wait in a list until the engine's delivery point runs their callbacks on
// the main thread. The callbacks never leave the main thread; the worker sees only the requests.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/net/backend_client.h"

namespace tf {

struct BackendRequest {
    std::string method;         // "GET" or "POST"
    std::string pathAndQuery;   // "/v1/leaderboard/around?statistic=Velvet-Lark&max=10"
    std::string body;           // JSON for POST, "" for GET
    std::string authorization;  // "Bearer <ticket>" or ""
};

// Carries one request to the service and brings its answer back; runs on the worker thread.
class BackendTransport {
public:
    virtual ~BackendTransport() = default;
    virtual BackendAnswer exchange(const BackendRequest& request) = 0;
    // Called from the main thread while the client shuts down: cut a request in flight short.
    virtual void abort() {}
};

class QueuedBackendClient : public BackendClient {
public:
    QueuedBackendClient(std::unique_ptr<BackendTransport> transport, double timeoutSeconds,
                        bool waitForAnswers);
    ~QueuedBackendClient() override;

    void setSessionTicket(std::string ticket) override;
    void get(std::string pathAndQuery, Callback done) override;
    void post(std::string path, std::string jsonBody, Callback done) override;
    void deliverAnswers() override;
    void sceneChanged() override;

    // Answers the game still waits for; for tests.
    std::size_t waiting() const { return waiting_.size(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Job {
        std::uint64_t id;
        BackendRequest request;
        Clock::time_point deadline;
    };
    struct Waiting {
        Callback done;
        Clock::time_point deadline;
    };
    void submit(BackendRequest request, Callback done);
    void work();

    std::unique_ptr<BackendTransport> transport_;
    const std::chrono::duration<double> timeout_;
    const bool waitForAnswers_;
    std::string authorization_;

    // Main thread only.
    std::map<std::uint64_t, Waiting> waiting_;
    std::uint64_t nextId_ = 1;

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_, arrived_;
    std::deque<Job> queue_;
    std::vector<std::pair<std::uint64_t, BackendAnswer>> answers_;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace tf
