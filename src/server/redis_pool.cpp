/*
 * Lends hiredis connections to one Redis node and runs commands on them. A lease takes an idle
 * connection or opens one, queues commands, reads their replies in order and gives the connection
 * back when it ends. Failures surface as StorageUnavailable. The generation number, read under the
 * same lock as the address, ties each connection to the node it was opened for.
 */
#include "redis_pool.h"

#include <atomic>

namespace tf::server {

void RedisPool::Lease::append(const Args& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    // This only fills hiredis's output buffer; the first read sends it, so a pipeline goes out in
    // one trip.
    if (redisAppendCommandArgv(c_, static_cast<int>(args.size()), argv.data(), lens.data()) != REDIS_OK)
        fail();
    ++owed_;
}

ReplyPtr RedisPool::Lease::read() {
    void* reply = nullptr;
    if (redisGetReply(c_, &reply) != REDIS_OK || !reply) fail();
    --owed_;
    return ReplyPtr(reply);
}

ReplyPtr RedisPool::Lease::transaction(const std::vector<Args>& commands) {
    append({"MULTI"});
    for (const auto& c : commands) append(c);
    append({"EXEC"});
    std::vector<ReplyPtr> replies;
    // Two commands give four replies: OK for MULTI, QUEUED twice, then EXEC's array. Reading them
    // all first brings owed_ to 0, so a refusal below does not cost the connection.
    for (size_t i = 0; i < commands.size() + 2; ++i) replies.push_back(read());
    for (const auto& r : replies)
        if (r.isError()) refused(r.str());
    ReplyPtr& exec = replies.back();
    if (exec->type != REDIS_REPLY_ARRAY || exec->elements != commands.size())
        throw StorageUnavailable("redis: the transaction did not run");
    // An error raised while EXEC runs shows up only inside its array, not as a top-level reply.
    for (size_t i = 0; i < exec->elements; ++i)
        if (exec->element[i]->type == REDIS_REPLY_ERROR) refused(replyText(exec->element[i]));
    return std::move(exec);
}

ReplyPtr RedisPool::Lease::script(const std::string& body, const std::string& sha, const Args& keysAndArgs,
                                  size_t keys) {
    // The count splits what follows: with keys = 5 and eleven strings, the first five become KEYS
    // and the other six ARGV.
    Args a{"EVALSHA", sha, std::to_string(keys)};
    a.insert(a.end(), keysAndArgs.begin(), keysAndArgs.end());
    ReplyPtr r = run(a);
    // NOSCRIPT means nothing ran, so sending the body cannot apply the script twice.
    if (r.isError() && r.str().rfind("NOSCRIPT", 0) == 0) {
        a[0] = "EVAL";
        a[1] = body;
        r = run(a);
    }
    if (r.isError()) refused(r.str());
    return r;
}

void RedisPool::Lease::replicated(int replicas, int ms) {
    // Keep ms below the 2 s read timeout set in take(), or the read fails before WAIT answers.
    ReplyPtr r = checked({"WAIT", std::to_string(replicas), std::to_string(ms)});
    if (r->type != REDIS_REPLY_INTEGER || r->integer < replicas)
        throw StorageUnavailable("redis: no replica confirmed the write in " + std::to_string(ms) + " ms");
}

void RedisPool::Lease::refused(const std::string& error) {
    // A node that became a replica refuses every write: the primary is elsewhere now.
    if (error.rfind("READONLY", 0) == 0) pool_.trouble();
    throw StorageUnavailable("redis: " + error);
}

void RedisPool::Lease::fail() {
    broken_ = true;
    pool_.trouble();
    throw StorageUnavailable(std::string("redis: ") + (c_->errstr[0] ? c_->errstr : "no answer"));
}

namespace {
std::atomic<std::uint64_t> connectionsOpened{0}, connectionsDropped{0};
}

StoreCounters RedisPool::counted() { return {connectionsOpened.load(), connectionsDropped.load()}; }

redisContext* RedisPool::take(unsigned& generation) {
    RedisAddress to;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
        if (!idle_.empty()) {
            auto* c = idle_.back();
            idle_.pop_back();
            return c;
        }
        to = address_;
    }
    timeval connectTimeout{1, 0}, ioTimeout{2, 0};
    redisContext* c = redisConnectWithTimeout(to.host.c_str(), to.port, connectTimeout);
    if (!c || c->err) {
        std::string why = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        // No lock is held here, so the callback may call moveTo(), which locks mutex_.
        trouble();
        throw StorageUnavailable("redis " + to.text() + ": " + why);
    }
    redisSetTimeout(c, ioTimeout);
    ++connectionsOpened;
    return c;
}

void RedisPool::giveBack(redisContext* c, unsigned generation, bool broken) {
    {
        std::lock_guard lock(mutex_);
        // A connection lent at generation 0 and returned after a move to 1 is closed, but not
        // counted as dropped if healthy.
        if (!broken && !c->err && generation == generation_) {
            idle_.push_back(c);
            return;
        }
    }
    if (broken || c->err) ++connectionsDropped;
    redisFree(c);
}

}  // namespace tf::server
