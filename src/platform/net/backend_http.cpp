// The HTTP(S) connection: cpp-httplib on the worker thread, one kept-alive connection, the
// server's certificate checked against the system's CAs (or a given bundle) for https.
#include <httplib.h>

#include <stdexcept>

#include "platform/net/backend_connection.h"
#include "platform/net/backend_transports.h"

namespace tf {

namespace {

// Answers bigger than this are not what the service sends; reading on would only cost memory.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

class HttpTransport : public BackendTransport {
public:
    HttpTransport(const std::string& url, double timeoutSeconds, const std::string& caFile)
        : timeout_(timeoutSeconds) {
        // For "https" the separator is found at 5, so the search for the path starts at 8, past
        // the two slashes of "://" that it would otherwise stop at.
        const auto scheme = url.find("://");
        if (scheme == std::string::npos ||
            (url.compare(0, scheme, "http") != 0 && url.compare(0, scheme, "https") != 0))
            throw std::invalid_argument("the backend URL must start with http:// or https://: " + url);
        const auto slash = url.find('/', scheme + 3);
        const std::string origin = url.substr(0, slash);
        // A base path of "/tilefall/" is kept as "/tilefall", so joining "/v1/ads/x" gives a
        // single slash; a bare "/" becomes empty.
        if (slash != std::string::npos) base_ = url.substr(slash);
        while (!base_.empty() && base_.back() == '/') base_.pop_back();
        client_ = std::make_unique<httplib::Client>(origin);
        if (!client_->is_valid()) throw std::invalid_argument("not a usable backend URL: " + url);
        // The library takes whole seconds and microseconds apart: 5.25 s becomes 5 and 250000.
        // These limits bound single waits on the socket, so exchange() keeps a deadline of its own
        // for the request as a whole.
        const auto seconds = time_t(timeoutSeconds);
        const auto micros = time_t((timeoutSeconds - double(seconds)) * 1e6);
        client_->set_connection_timeout(seconds, micros);
        client_->set_read_timeout(seconds, micros);
        client_->set_write_timeout(seconds, micros);
        client_->set_keep_alive(true);
        // Without it a kept-alive POST waits for the delayed ACK, about 40 ms a request.
        client_->set_tcp_nodelay(true);
        // A redirect comes back with its own 3xx status, which BackendAnswer::ok() counts as a
        // failure, and the request is not repeated elsewhere.
        client_->set_follow_location(false);
        client_->enable_server_certificate_verification(true);
        if (!caFile.empty()) client_->set_ca_cert_path(caFile);
    }

    // An HTTP error such as 404 is still an answer: it keeps its status and leaves problem empty.
    // Only an exchange that brought no complete response returns status 0 with a problem.
    BackendAnswer exchange(const BackendRequest& r) override {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout_);
        httplib::Request req;
        req.method = r.method;
        req.path = base_ + r.pathAndQuery;
        req.headers = {{"Accept", "application/json"}};
        if (!r.authorization.empty()) req.headers.emplace("Authorization", r.authorization);
        if (r.method == "POST") {
            req.headers.emplace("Content-Type", "application/json");
            req.body = r.body;
        }
        std::string body;
        bool tooBig = false;
        // Returning false cancels the transfer. The size is checked before appending, so the body
        // may reach exactly 1048576 bytes but never pass it. With a receiver set, the library
        // leaves its own response body empty, hence the local one.
        req.content_receiver = [&](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
            if (body.size() + n > kMaxAnswerBytes) {
                tooBig = true;
                return false;
            }
            body.append(data, n);
            return std::chrono::steady_clock::now() < deadline;
        };
        // A server that trickles its answer must not hold the worker past the time-out.
        req.progress = [&](std::uint64_t, std::uint64_t) {
            return std::chrono::steady_clock::now() < deadline;
        };
        httplib::Result res = client_->send(req);
        BackendAnswer answer;
        if (!res) {
            // Both stops made by the receiver look like a cancelled request to the library, so the
            // flag and then the clock tell the cause; the library's own error is used only when
            // neither applies.
            answer.problem = tooBig ? "the service's answer is over 1 MiB"
                             : std::chrono::steady_clock::now() >= deadline
                                 ? "no answer from the service in time"
                                 : "could not reach the service: " + httplib::to_string(res.error());
            return answer;
        }
        answer.status = res->status;
        answer.body = std::move(body);
        return answer;
    }

    // Closing the socket from the main thread makes a send blocked on the worker return with an
    // error, so the client's destructor need not sit out the time-out.
    void abort() override { client_->stop(); }

private:
    std::unique_ptr<httplib::Client> client_;
    std::string base_;
    std::chrono::duration<double> timeout_;
};

}  // namespace

// Building the transport opens no connection: a malformed URL throws here, while an unreachable
// server shows only as failed exchanges.
std::unique_ptr<BackendTransport> httpTransport(const std::string& url, double timeoutSeconds,
                                                const std::string& caFile) {
    return std::make_unique<HttpTransport>(url, timeoutSeconds, caFile);
}

}  // namespace tf
