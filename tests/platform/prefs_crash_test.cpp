// A booking killed at any moment: a child copy of this test binary books hits in a tight loop (or one
// a millisecond) and is SIGKILLed at random moments; after each kill the store must hold whole
// bookings only, and lose no more than the last few.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/core/log.h"
#include "platform/store/prefs.h"
#include "platform/store/prefs_writer.h"
#include "support/prefs_test_support.h"

extern char** environ;

namespace tf {
namespace {

constexpr const char* kChildVariable = "TILEFALL_PREFS_BOOKING_CHILD";
constexpr const char* kPacedVariable = "TILEFALL_PREFS_BOOKING_PACED";

// When each booking was made, as the child's memory saw it end, shared through a file: the parent
// tells from it how old the oldest booking a kill lost was. Indexed by booking number.
struct BookingClock {
    static constexpr std::size_t kSlots = 1 << 16;
    std::atomic<std::int64_t> made;        // bookings made so far, over every round
    std::atomic<std::int64_t> at[kSlots];  // nanoseconds of the steady clock, shared by processes

    static BookingClock* map(const std::filesystem::path& file) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ftruncate(fd, sizeof(BookingClock)) != 0) return nullptr;
        void* p = mmap(nullptr, sizeof(BookingClock), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return p == MAP_FAILED ? nullptr : static_cast<BookingClock*>(p);
    }
};

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Booking number i (from 0) adds this much to both balances; varied so that a lost or repeated
// booking shows in the totals.
int amountOf(int booking) { return 1 + booking % 7; }

long long expectedTotal(int bookings) {
    long long total = 0;
    for (int i = 0; i < bookings; ++i) total += amountOf(i);
    return total;
}

// Runs in the child: books hits as the bank does, one batch each, until killed. Tells the parent
// on stdout once the first booking is in the file.
[[noreturn]] void bookHitsUntilKilled(const char* file) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that died
    const bool paced = std::getenv(kPacedVariable) != nullptr;
    BookingClock* clock = BookingClock::map(std::string(file) + ".clock");
    if (!clock) _exit(6);
    auto prefs = Prefs::open(file);
    if (!prefs->persistent()) _exit(3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int n = 0;; ++n) {
        {
            auto batch = prefs->batch();
            const int booking = prefs->getInt("Bookings");
            const int amount = amountOf(booking);
            prefs->setInt("Skor", prefs->getInt("Skor") + amount);
            prefs->setInt("Bookings", booking + 1);
            prefs->setInt("EnYuksekSkor", prefs->getInt("EnYuksekSkor") + amount);
            clock->at[std::size_t(booking) % BookingClock::kSlots] = nowNanoseconds();
            clock->made = booking + 1;
        }
        if (n == 0) {
            prefs->flush();
            if (write(STDOUT_FILENO, "r", 1) != 1) _exit(4);
        }
        if (paced) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (n % 1024 == 0 && std::chrono::steady_clock::now() > deadline) _exit(5);
    }
}

// The child is this same binary, started with the variable set: it books before the test framework
// even starts, and never returns.
const bool childStarted = [] {
    if (const char* file = std::getenv(kChildVariable)) bookHitsUntilKilled(file);
    return false;
}();

class BookingChild {
public:
    explicit BookingChild(const std::filesystem::path& file, bool paced = false) {
        if (pipe(ready_) != 0) ADD_FAILURE() << "no pipe";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kChildVariable) + "=" + file.string());
        if (paced) env.push_back(std::string(kPacedVariable) + "=1");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready_[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ready_[0]);
        if (posix_spawn(&pid_, self, &actions, nullptr, argv, envp.data()) != 0) ADD_FAILURE() << "no child";
        posix_spawn_file_actions_destroy(&actions);
        close(ready_[1]);
    }
    ~BookingChild() {
        kill();
        close(ready_[0]);
    }

    // True once the child has booked its first hit.
    bool waitUntilBooking(std::chrono::milliseconds timeout) {
        pollfd fd{ready_[0], POLLIN, 0};
        char byte;
        return poll(&fd, 1, int(timeout.count())) == 1 && read(ready_[0], &byte, 1) == 1;
    }

    // Returns true when the child was still running, that is, killed rather than gone by itself.
    bool kill() {
        if (pid_ <= 0) return false;
        killedAt_ = nowNanoseconds();
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    std::int64_t killedAt() const { return killedAt_; }

private:
    pid_t pid_ = -1;
    std::int64_t killedAt_ = 0;
    int ready_[2] = {-1, -1};
};

TEST(PrefsCrash, AKilledBookingLeavesOnlyWholeBatches) {
    test::PrefsTempDir dir;
    const auto file = dir / "prefs.sqlite";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    int previousBookings = 0;
    int roundsThatBooked = 0;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            BookingChild child(file);
            // Every third round is killed without waiting, often while the store is still opening.
            if (round % 3 == 2) {
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            } else {
                ASSERT_TRUE(child.waitUntilBooking(std::chrono::seconds(20)));
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
            }
            EXPECT_TRUE(child.kill()) << "the child stopped before it was killed";
        }

        Log::Capture log;
        auto prefs = Prefs::open(file);
        ASSERT_TRUE(prefs->persistent());
        EXPECT_EQ(log.count(LogLevel::Error), 0);
        const int bookings = prefs->getInt("Bookings");
        EXPECT_GE(bookings, previousBookings);
        EXPECT_EQ(prefs->getInt("Skor"), prefs->getInt("EnYuksekSkor"));
        EXPECT_EQ(prefs->getInt("Skor"), expectedTotal(bookings));
        if (bookings > previousBookings) ++roundsThatBooked;
        previousBookings = bookings;
    }
    EXPECT_GE(roundsThatBooked, kRounds / 2) << "too few rounds got to book anything to test";
}

// What a kill costs now that the writer commits off the game's thread: the bookings it had not
// committed yet, the last moments' worth. Measured both in a tight loop, which keeps the writer's
// queue full, and at one booking a millisecond, still far above a player's pace; the figures are
// printed for the architecture notes.
TEST(PrefsCrash, AKillCostsOnlyTheLastFewBookings) {
    struct Pace {
        const char* name;
        bool paced;
    };
    for (const Pace pace : {Pace{"tight loop", false}, Pace{"one a ms", true}}) {
        SCOPED_TRACE(pace.name);
        test::PrefsTempDir dir;
        const auto file = dir / "prefs.sqlite";
        BookingClock* clock = BookingClock::map(file.string() + ".clock");
        ASSERT_NE(clock, nullptr);
        std::mt19937 random(std::random_device{}());
        int worstLost = 0;
        double worstAgeMs = 0;
        constexpr int kRounds = 8;
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::int64_t killedAt = 0;
            {
                BookingChild child(file, pace.paced);
                ASSERT_TRUE(child.waitUntilBooking(std::chrono::seconds(20)));
                std::this_thread::sleep_for(std::chrono::microseconds(20000 + random() % 30000));
                EXPECT_TRUE(child.kill()) << "the child stopped before it was killed";
                killedAt = child.killedAt();
            }
            const std::int64_t made = clock->made;
            auto prefs = Prefs::open(file);
            ASSERT_TRUE(prefs->persistent());
            const int kept = prefs->getInt("Bookings");
            EXPECT_EQ(prefs->getInt("Skor"), expectedTotal(kept));
            EXPECT_EQ(prefs->getInt("Skor"), prefs->getInt("EnYuksekSkor"));
            // The writer may have committed a booking before the child noted it as made.
            const int lost = int(std::max<std::int64_t>(0, made - kept));
            // The units waiting, and the one being committed.
            EXPECT_LE(lost, int(PrefsWriter::kMostWaiting) + 1);
            if (lost > 0) {
                const std::int64_t oldestLost = clock->at[std::size_t(kept) % BookingClock::kSlots];
                worstAgeMs = std::max(worstAgeMs, double(killedAt - oldestLost) / 1e6);
            }
            worstLost = std::max(worstLost, lost);
            prefs.reset();
            // The next round goes on from what the file kept, as the game would.
            clock->made = kept;
        }
        std::printf(
            "kill cost (%s, %d kills): at most %d bookings lost, the oldest made %.2f ms before the kill\n",
            pace.name, kRounds, worstLost, worstAgeMs);
        munmap(clock, sizeof(BookingClock));
    }
}

}  // namespace
}  // namespace tf
