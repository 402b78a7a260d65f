/*
 * Passes requests from the main thread to one worker and brings the answers back. submit() files
 * the callback in waiting_ and the request in queue_ under the same id, work() runs the exchange
 * and leaves its result in answers_, and deliverAnswers() matches the ids and runs the callbacks.
 * mutex_ guards queue_, answers_ and stop_; waiting_ is touched by the main thread alone and needs
 * no lock.
 */
#include "platform/net/backend_queue.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tf {

QueuedBackendClient::QueuedBackendClient(std::unique_ptr<BackendTransport> transport, double timeoutSeconds,
                                         bool waitForAnswers)
    : transport_(std::move(transport)), timeout_(timeoutSeconds), waitForAnswers_(waitForAnswers) {
    worker_ = std::thread([this] { work(); });
}

// The order matters: stop_ is set first so the worker quits once its exchange returns, abort()
// then hurries that exchange, and the join comes before the transport and the lists are destroyed.
// Callbacks still waiting are dropped without running.
QueuedBackendClient::~QueuedBackendClient() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    transport_->abort();
    worker_.join();
}

// Each request copies this value when submitted, so a new ticket does not alter requests already
// queued, and the worker never reads the member.
void QueuedBackendClient::setSessionTicket(std::string ticket) {
    authorization_ = ticket.empty() ? std::string() : "Bearer " + ticket;
}

void QueuedBackendClient::get(std::string pathAndQuery, Callback done) {
    submit({"GET", std::move(pathAndQuery), "", authorization_}, std::move(done));
}

void QueuedBackendClient::post(std::string path, std::string jsonBody, Callback done) {
    submit({"POST", std::move(path), std::move(jsonBody), authorization_}, std::move(done));
}

void QueuedBackendClient::submit(BackendRequest request, Callback done) {
    // The clock starts here, not when the worker sends: with a 5 s time-out, a request that queues
    // for 2 s has 3 s left before its caller is told it failed.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout_);
    const std::uint64_t id = nextId_++;
    waiting_[id] = {std::move(done), deadline};
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({id, std::move(request), deadline});
    }
    wake_.notify_one();
}

void QueuedBackendClient::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Its caller has had the time-out already; sending it now would change things behind
        // the player's back.
        if (Clock::now() >= job.deadline) continue;
        // The lock is released for the exchange so that a slow service cannot block submit() on
        // the main thread.
        lock.unlock();
        BackendAnswer answer = transport_->exchange(job.request);
        // The one promise callers rely on: a body that is not JSON never counts as an answer.
        if (answer.problem.empty() && answer.status != 0 && !answer.body.empty() &&
            !nlohmann::json::accept(answer.body)) {
            answer.problem = "the service's answer (HTTP " + std::to_string(answer.status) + ", " +
                             std::to_string(answer.body.size()) + " bytes) is not JSON";
            // Cleared only after the message has quoted it. An empty body skips this check, so a
            // 204 keeps its status.
            answer.status = 0;
        }
        lock.lock();
        answers_.emplace_back(job.id, std::move(answer));
        arrived_.notify_all();
    }
}

void QueuedBackendClient::deliverAnswers() {
    if (waiting_.empty()) return;
    std::vector<std::pair<std::uint64_t, BackendAnswer>> arrived;
    {
        std::unique_lock lock(mutex_);
        if (waitForAnswers_) {
            // Wait for every answer still due, each at most until its own deadline.
            while (true) {
                // The minimum means nothing is left to wait for. Requests past their deadline are
                // left out, or the loop would spin on a time already gone. The wait releases the
                // lock so the worker can add answers, and every wake-up checks again.
                auto latest = Clock::time_point::min();
                for (const auto& [id, w] : waiting_) {
                    const bool in = std::any_of(answers_.begin(), answers_.end(),
                                                [&, id = id](const auto& a) { return a.first == id; });
                    if (!in && Clock::now() < w.deadline) latest = std::max(latest, w.deadline);
                }
                if (latest == Clock::time_point::min()) break;
                arrived_.wait_until(lock, latest);
            }
        }
        arrived.swap(answers_);
    }
    // Callbacks may send new requests: take each one out before running it.
    std::vector<std::pair<Callback, BackendAnswer>> due;
    for (auto& [id, answer] : arrived) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) continue;  // timed out already, or its scene is gone
        due.emplace_back(std::move(it->second.done), std::move(answer));
        waiting_.erase(it);
    }
    // Expiry is checked after the arrived answers are taken out, so an answer already in hand wins
    // even if its deadline has just passed.
    const auto now = Clock::now();
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (now < it->second.deadline) {
            ++it;
            continue;
        }
        BackendAnswer late;
        late.problem = "no answer from the service within " +
                       std::to_string(int(std::lround(timeout_.count() * 1000))) + " ms";
        due.emplace_back(std::move(it->second.done), std::move(late));
        it = waiting_.erase(it);
    }
    // waiting_ is no longer being iterated here, so a callback may submit or clear requests
    // freely.
    for (auto& [done, answer] : due)
        if (done) done(answer);
}

// Only the callbacks go. A queued request is still sent if its deadline allows, so a POST made
// just before the change can reach the service; its answer then finds no id and is discarded.
void QueuedBackendClient::sceneChanged() { waiting_.clear(); }

}  // namespace tf
