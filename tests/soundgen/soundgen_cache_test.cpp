// The sound cache: hits give the same samples without rendering; damaged files are rendered again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "soundgen/soundgen.h"
#include "soundgen/wav_file.h"

namespace tf::soundgen {
namespace {

namespace fs = std::filesystem;

// Each test works in a scratch folder of its own, with the sound cache pointed inside it, so the
// number of cache files starts from nothing. A requested clip can come from memory, from a WAV
// file on disk or from a fresh render, and the tests tell these apart by how cacheStats() changes
// between two readings, never by its absolute values. Calling forgetClipsInMemory() between two
// requests is what sends the second one to the disk.
class SoundgenCache : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps test processes running at the same time apart, and the counter
        // keeps the tests within one process apart.
        dir_ = fs::temp_directory_path() /
               ("tf-soundgen-cache-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
        paths::overrideCacheDir(dir_ / "cache");
        forgetClipsInMemory();
        notes_ = write("chime.notes", "tempo 120\npart a program 8\na: C5:0.5 E5 G5\n");
    }
    void TearDown() override {
        forgetClipsInMemory();
        fs::remove_all(dir_);
    }
    fs::path write(const std::string& name, const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller reads it.
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    std::vector<fs::path> cacheFiles() const {
        std::vector<fs::path> out;
        // Iterating throws if the folder does not exist, so call this only after something has
        // been cached. The order of the entries is unspecified.
        for (const auto& e : fs::directory_iterator(dir_ / "cache" / "sounds")) out.push_back(e.path());
        return out;
    }
    fs::path dir_, notes_;
};

TEST_F(SoundgenCache, SecondLoadComesFromDiskWithIdenticalSamples) {
    CacheStats before = cacheStats();
    ClipPtr first = renderScoreFile(notes_);
    EXPECT_EQ(cacheStats().renders, before.renders + 1);

    // The first clip is still held here, so the differing pointers below show that the second was
    // built anew from the file.
    forgetClipsInMemory();
    ClipPtr second = renderScoreFile(notes_);
    CacheStats after = cacheStats();
    EXPECT_EQ(after.renders, before.renders + 1);
    EXPECT_EQ(after.diskHits, before.diskHits + 1);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(second->samples, first->samples);
    EXPECT_EQ(second->name, "chime");
}

TEST_F(SoundgenCache, ClipStillHeldIsSharedFromMemory) {
    ClipPtr first = renderScoreFile(notes_);
    CacheStats before = cacheStats();
    // No forgetting in between: while the first clip is alive, the same object must come back.
    ClipPtr second = renderScoreFile(notes_);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(cacheStats().memoryHits, before.memoryHits + 1);
}

TEST_F(SoundgenCache, ChangedNoteDataIsRenderedAfresh) {
    ClipPtr before = renderScoreFile(notes_);
    // Only the last note differs, G5 becoming A5, under the same file name. The cache must
    // therefore notice the content, and the older entry stays beside the new one, giving two
    // files.
    write("chime.notes", "tempo 120\npart a program 8\na: C5:0.5 E5 A5\n");
    int renders = cacheStats().renders;
    ClipPtr after = renderScoreFile(notes_);
    EXPECT_EQ(cacheStats().renders, renders + 1);
    EXPECT_NE(after->samples, before->samples);
    EXPECT_EQ(cacheFiles().size(), 2u);
}

TEST_F(SoundgenCache, DamagedCacheFileIsRenderedAgain) {
    const ClipPtr original = renderScoreFile(notes_);
    ASSERT_EQ(cacheFiles().size(), 1u);
    const fs::path file = cacheFiles()[0];
    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Damage {
        const char* name;
        std::string bytes;
    };
    std::string flipped = good;
    // Flipping one bit keeps the file size and leaves the header alone, so a length check could
    // not notice this damage.
    flipped[flipped.size() / 2] ^= 0x40;
    const Damage damages[] = {
        {"truncated in the samples", good.substr(0, good.size() / 2)},
        {"truncated in the header", good.substr(0, 20)},
        {"empty", ""},
        {"one sample byte changed", flipped},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << d.bytes;
        // The original clip is still held, so without this the request could be met from memory
        // and the damaged file would never be read.
        forgetClipsInMemory();
        int renders = cacheStats().renders;
        ClipPtr again = renderScoreFile(notes_);
        EXPECT_EQ(cacheStats().renders, renders + 1);
        EXPECT_EQ(again->samples, original->samples);
        std::ifstream in(file, std::ios::binary);
        std::string now(std::istreambuf_iterator<char>(in), {});
        EXPECT_TRUE(decodeWav(now).has_value()) << "the cache file was not repaired";
    }
}

TEST_F(SoundgenCache, CacheHoldsOnlyCompleteWavFiles) {
    // Three distinct requests must make three entries; the two tones differ only in the last
    // argument, so that has to count in telling entries apart.
    renderScoreFile(notes_);
    renderTone(0, 60, 100, 0.5f);
    renderTone(0, 60, 100, 0.5f, 128);
    auto files = cacheFiles();
    EXPECT_EQ(files.size(), 3u);
    for (const auto& f : files) EXPECT_EQ(f.extension(), ".wav") << f;  // no temporary files left over
}

TEST_F(SoundgenCache, ParallelRequestsAllGetIntactClips) {
    std::vector<fs::path> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(write("p" + std::to_string(i) + ".notes",
                              "tempo 120\npart a\na: C" + std::to_string(3 + i) + ":0.5\n"));
    // The slots exist before any thread starts and each thread writes only its own, so no lock is
    // needed. Eight requests share four files: threads 1 and 5 both ask for p1.
    std::vector<ClipPtr> clips(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < clips.size(); ++t)
        threads.emplace_back([&, t] { clips[t] = renderScoreFile(files[t % files.size()]); });
    for (auto& t : threads) t.join();
    for (size_t t = 0; t < clips.size(); ++t) {
        ASSERT_TRUE(clips[t]);
        EXPECT_EQ(clips[t]->samples, clips[t % files.size()]->samples);
    }
    // Requests for the same score made at the same time must end in one file, not two.
    EXPECT_EQ(cacheFiles().size(), files.size());
}

TEST_F(SoundgenCache, UnwritableCacheStillGivesTheClip) {
    fs::create_directories(dir_ / "cache");
    // A plain file under the folder's name makes creating the folder fail whatever the user's
    // permissions are.
    std::ofstream(dir_ / "cache" / "sounds") << "a file where the folder should be";
    Log::Capture log;
    ClipPtr clip = renderScoreFile(notes_);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->frames(), 0);
    EXPECT_EQ(log.count(LogLevel::Error, "sound cache"), 1);
}

TEST(SoundgenWav, RoundTripAndRefusals) {
    // Eight samples make four stereo frames. The extremes are 32767 and -32767, the same limits to
    // which quantize() clamps.
    std::vector<int16_t> pcm = {0, 1, -1, 32767, -32767, 1234, -4321, 7};
    std::string bytes = encodeWav(pcm);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(decodeWav(bytes), pcm);
    EXPECT_FALSE(decodeWav(bytes + "x"));           // longer than its header says
    EXPECT_FALSE(decodeWav(encodeWav({1, 2, 3})));  // odd sample count: not whole frames
    EXPECT_EQ(quantize(dequantize(pcm)), pcm);
    EXPECT_EQ(quantize({2.0f, -2.0f}), (std::vector<int16_t>{32767, -32767}));  // clamped, never wraps
}

}  // namespace
}  // namespace tf::soundgen
