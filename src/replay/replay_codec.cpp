// The replay file: "TFRP", a format version, the size of the record, the record deflated (zlib),
// and a CRC-32 of all that came before. The record is the run's header and its frames. Numbers are
// LEB128 varints (signed ones zigzagged), floats their raw bits, little-endian. Frames are runs: a
// count of frames that repeat the last length and bring nothing, then one frame that brings
// something (a new length, as a step from the last one, input, a new screen size). From format 3 on
// the music's clock follows: the count of its readings, each one's frame as a step from the last
// one's, then each one's value as a step in samples from the last whole one (doubled; an odd code
// says the value follows as it is, not being a whole number of samples).
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/audio/audio_clip.h"
#include "platform/store/atomic_file.h"
#include "replay/replay.h"

namespace tf::replay {

namespace {

constexpr char kMagic[4] = {'T', 'F', 'R', 'P'};
// Longest string, in bytes, that Reader::str accepts; the build name and the typed text are
// clipped to it on writing so that they can be read back.
constexpr std::size_t kMaxString = 64;
constexpr std::size_t kMaxList = 4096;  // melody notes, hit sounds, events of one frame
constexpr std::size_t kMaxKeyNames = 256;
// The record inflated: a deflated file can't claim more than this, so a small hostile file can't
// take much memory either.
constexpr std::size_t kMaxRecordBytes = 16u << 20;

// One byte of these opens each frame that is not part of a plain run, and says which parts follow
// it. The parts come in the order of the bits, lowest first, so 5 means a length step and then key
// events.
enum FrameBits : std::uint8_t {
    kLength = 1,
    kPointers = 2,
    kKeys = 4,
    kScreen = 8,
    kWindow = 16,
    kWheel = 32,
};

class Writer {
public:
    std::string out;
    void byte(std::uint8_t b) { out.push_back(char(b)); }
    // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. The loop runs at least once, so zero still takes one byte.
    void uvar(std::uint64_t v) {
        do {
            std::uint8_t b = v & 0x7f;
            v >>= 7;
            byte(v ? b | 0x80 : b);
        } while (v);
    }
    // Zigzag keeps small negative numbers short by folding the sign into the lowest bit: 0, -1, 1,
    // -2 become 0, 1, 2, 3.
    void svar(std::int64_t v) { uvar((std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63)); }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(std::uint8_t(v >> (8 * i)));
    }
    void f32(float f) {
        const auto v = std::bit_cast<std::uint32_t>(f);
        for (int i = 0; i < 4; ++i) byte(std::uint8_t(v >> (8 * i)));
    }
    void f64(double d) { u64(std::bit_cast<std::uint64_t>(d)); }
    void str(std::string_view s) {
        uvar(s.size());
        out.append(s);
    }
};

// Every read is checked against the end and every count against its bound; the first failure
// sticks, and the caller learns why.
class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool ok() const { return why.empty(); }
    // Doubles as the error state: empty means nothing has failed so far, so a message given to
    // fail must not be empty.
    std::string why;
    bool atEnd() const { return at_ == b_.size(); }
    std::size_t at() const { return at_; }

    // Keeps the first message, since a later failure may only follow from it, and returns false so
    // that a caller can leave with it in one statement.
    bool fail(std::string w) {
        if (why.empty()) why = std::move(w);
        return false;
    }
    std::uint8_t byte() {
        if (at_ >= b_.size()) {
            fail("the file ends too early (truncated?)");
            return 0;
        }
        return std::uint8_t(b_[at_++]);
    }
    std::uint64_t uvar() {
        std::uint64_t v = 0;
        // Shifts 0 to 63 allow ten bytes, as many as 64 bits need; a tenth byte that still asks
        // for more is an error, so the loop ends on any input.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            if (!ok()) return 0;
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        fail("a number in the file is too long");
        return 0;
    }
    // Undoes Writer::svar: code 5 halves to 2, and its low bit gives a mask of all ones, which
    // turns 2 into -3.
    std::int64_t svar() {
        const std::uint64_t u = uvar();
        return std::int64_t(u >> 1) ^ -std::int64_t(u & 1);
    }
    int int32() {
        const std::int64_t v = svar();
        if (v < INT32_MIN || v > INT32_MAX) fail("a number in the file is out of range");
        return ok() ? int(v) : 0;
    }
    // Gives 0 after a failure, so a caller can pass the result straight to resize and its loop
    // then runs no rounds. The bound is checked before any memory is taken.
    std::size_t count(std::size_t most, const char* what) {
        const std::uint64_t n = uvar();
        if (n > most) fail(std::string("too many ") + what);
        return ok() ? std::size_t(n) : 0;
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t(byte()) << (8 * i);
        return v;
    }
    float f32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(byte()) << (8 * i);
        const float f = std::bit_cast<float>(v);
        if (!std::isfinite(f)) fail("a number in the file is not finite");
        return ok() ? f : 0;
    }
    double f64() {
        const double d = std::bit_cast<double>(u64());
        if (!std::isfinite(d)) fail("a number in the file is not finite");
        return ok() ? d : 0;
    }
    std::string str() {
        const std::size_t n = count(kMaxString, "characters in a name");
        if (!ok() || n > b_.size() - at_) {
            fail("the file ends too early (truncated?)");
            return {};
        }
        std::string s(b_.substr(at_, n));
        at_ += n;
        return s;
    }
    bool flag() {
        const std::uint8_t b = byte();
        if (b > 1) fail("a yes/no value in the file is neither");
        return b == 1;
    }

private:
    std::string_view b_;
    std::size_t at_ = 0;
};

// The length that gets code 0. It is compared exactly, because 1/60 s is not a whole number of
// microseconds and rounding would turn it into 0.016667.
constexpr double kHeadlessFrame = 1.0 / 60.0;

// Code 0 is kHeadlessFrame and any other code is the length in whole microseconds plus one, so
// 0.02 s is 20001 and a length of zero is 1. The length must not be negative.
std::uint64_t lengthCode(double seconds) {
    if (seconds == kHeadlessFrame) return 0;
    return std::uint64_t(std::llround(seconds * 1e6)) + 1;
}

double lengthOf(std::uint64_t code) { return code == 0 ? kHeadlessFrame : double(code - 1) / 1e6; }

// Field order is the format: readHeader takes the same fields in the same order with the matching
// calls, and nothing in the record marks where one ends, so the two must change together. A
// changed layout also needs a new format version, or older files would be misread.
void writeHeader(Writer& w, const Replay& r) {
    w.u64(r.content);
    w.str(r.build.substr(0, std::min(r.build.size(), kMaxString)));
    const Choices& c = r.choices;
    w.uvar(std::uint64_t(c.scene));
    w.byte(std::uint8_t(c.mode));
    w.svar(c.song);
    w.f32(c.rpm);
    w.svar(c.musicButton);
    w.uvar(c.hitSounds.size());
    for (const auto& s : c.hitSounds) w.str(s);
    w.byte(c.vibrate);
    w.svar(c.instrument);
    w.uvar(c.melody.size());
    for (std::int32_t n : c.melody) w.svar(n);
    w.svar(c.pointsBonus);
    w.svar(c.diamondBonus);
    w.f32(c.speedBonus);
    w.byte(c.timeActive);
    w.byte(c.readyGame);
    w.byte(c.loseGameScene);
    w.f32(c.fallSpeed);
    w.svar(c.lives);
    const Start& s = r.start;
    w.svar(s.gold);
    w.svar(s.diamonds);
    w.svar(s.best);
    w.byte(s.tutorialSeen);
    w.byte(s.countIn);
    w.svar(s.audioOffsetMs);
    for (const auto& k : s.columnKeys) w.str(k);
    w.f64(s.clock.gameTime);
    w.f64(s.clock.realTime);
    w.f64(s.clock.fixedTime);
    w.f64(s.clock.fixedAccumulator);
    w.uvar(std::uint64_t(s.clock.frameCount));
    w.f32(s.clock.timeScale);
    w.u64(s.random.a);
    w.u64(s.random.b);
    w.u64(s.effectsRandom.a);
    w.u64(s.effectsRandom.b);
    w.uvar(std::uint64_t(s.screenWidth));
    w.uvar(std::uint64_t(s.screenHeight));
    // The claim's frame count is not written; decode fills it in from the frames it has read.
    const Result& x = r.claim;
    w.svar(x.score);
    w.svar(x.hits);
    w.svar(x.misses);
    w.svar(x.lives);
    w.byte(x.gameOver);
    w.byte(x.paused);
    w.f64(x.gameSeconds);
}

bool readHeader(Reader& in, Replay& r) {
    r.content = in.u64();
    r.build = in.str();
    Choices& c = r.choices;
    c.scene = int(in.uvar());
    if (in.ok() && c.scene != 5 && c.scene != 3) return in.fail("the file is not a replay of a scored game");
    const std::uint8_t mode = in.byte();
    if (in.ok() && mode > std::uint8_t(Mode::Song))
        return in.fail("the file names a mode this game does not have");
    c.mode = Mode(mode);
    c.song = in.int32();
    if (in.ok() && c.song < 0) return in.fail("the file names no song");
    c.rpm = in.f32();
    c.musicButton = in.int32();
    c.hitSounds.resize(in.count(kMaxList, "hit sounds"));
    for (auto& s : c.hitSounds) s = in.str();
    c.vibrate = in.flag();
    c.instrument = in.int32();
    c.melody.resize(in.count(kMaxList, "melody notes"));
    for (auto& n : c.melody) n = in.int32();
    c.pointsBonus = in.int32();
    c.diamondBonus = in.int32();
    c.speedBonus = in.f32();
    c.timeActive = in.flag();
    c.readyGame = in.flag();
    c.loseGameScene = in.flag();
    c.fallSpeed = in.f32();
    c.lives = in.int32();
    Start& s = r.start;
    s.gold = in.int32();
    s.diamonds = in.int32();
    s.best = in.int32();
    s.tutorialSeen = in.flag();
    s.countIn = in.flag();
    s.audioOffsetMs = in.int32();
    for (auto& k : s.columnKeys) k = in.str();
    s.clock.gameTime = in.f64();
    s.clock.realTime = in.f64();
    s.clock.fixedTime = in.f64();
    s.clock.fixedAccumulator = in.f64();
    // Dropping the top bit keeps the count from turning negative in the signed type.
    s.clock.frameCount = (long long)(in.uvar() & 0x7fffffffffffffffull);
    s.clock.timeScale = in.f32();
    // Braces evaluate their items from left to right, which call arguments in parentheses need not
    // do, so the two numbers are read in the order they were written.
    s.random = {in.u64(), in.u64()};
    s.effectsRandom = {in.u64(), in.u64()};
    s.screenWidth = int(in.uvar());
    s.screenHeight = int(in.uvar());
    if (in.ok() &&
        (s.screenWidth < 16 || s.screenHeight < 16 || s.screenWidth > 8192 || s.screenHeight > 8192))
        return in.fail("the file's screen size is out of range");
    Result& x = r.claim;
    x.score = in.int32();
    x.hits = in.int32();
    x.misses = in.int32();
    x.lives = in.int32();
    x.gameOver = in.flag();
    x.paused = in.flag();
    x.gameSeconds = in.f64();
    return in.ok();
}

// The layout for 5 frames of 1/60 s with input on frame 3 alone: the count 5, a run of 3, the bits
// and input of frame 3, then a closing run of 1. The inputs must be in rising frame order, one to
// a frame, since next moves on only when its input's frame comes up.
void writeFrames(Writer& w, const Replay& r) {
    w.uvar(r.frameSeconds.size());
    std::vector<std::string> names;
    std::size_t next = 0;  // next input
    std::uint64_t lastLength = lengthCode(kHeadlessFrame);
    std::uint64_t plain = 0;
    for (std::size_t f = 0; f < r.frameSeconds.size(); ++f) {
        const std::uint64_t length = lengthCode(r.frameSeconds[f]);
        const FrameInput* in =
            next < r.inputs.size() && r.inputs[next].frame == f ? &r.inputs[next++] : nullptr;
        if (!in && length == lastLength) {
            ++plain;
            continue;
        }
        w.uvar(plain);
        plain = 0;
        std::uint8_t bits = length != lastLength ? kLength : 0;
        const KeyInput* k = in ? &in->keys : nullptr;
        if (in && !in->pointers.empty()) bits |= kPointers;
        if (k && !k->keyEvents.empty()) bits |= kKeys;
        if (in && in->screenWidth > 0) bits |= kScreen;
        if (k && (k->backspace || k->enter || k->focusLost || k->focusGained || k->minimised || k->restored ||
                  !k->text.empty()))
            bits |= kWindow;
        if (k && !k->wheel.empty()) bits |= kWheel;
        w.byte(bits);
        // A step between codes, not seconds: going from 1/60 s (0) to 0.02 s (20001) writes 20001,
        // and going back writes -20001.
        if (bits & kLength) w.svar(std::int64_t(length) - std::int64_t(lastLength));
        lastLength = length;
        if (bits & kPointers) {
            w.uvar(in->pointers.size());
            for (const PointerInput& p : in->pointers) {
                w.svar(p.id);
                w.byte(std::uint8_t(p.phase));
                w.f32(p.pos.x);
                w.f32(p.pos.y);
            }
        }
        if (bits & kKeys) {
            w.uvar(k->keyEvents.size());
            for (const KeyEvent& e : k->keyEvents) {
                // The table grows in the order keys are first seen, on both sides alike. An index
                // inside it is a known name; an index equal to its size announces a new one, whose
                // text follows. The first key is thus 0 with its text, and later uses of it are 0
                // alone.
                const auto at = std::find(names.begin(), names.end(), e.name);
                w.uvar(std::uint64_t(at - names.begin()));
                if (at == names.end()) {
                    names.push_back(e.name);
                    w.str(e.name);
                }
                w.byte(std::uint8_t((e.down ? 1 : 0) | (e.repeat ? 2 : 0)));
            }
        }
        if (bits & kScreen) {
            w.uvar(std::uint64_t(in->screenWidth));
            w.uvar(std::uint64_t(in->screenHeight));
        }
        if (bits & kWindow) {
            w.byte(std::uint8_t((k->backspace ? 1 : 0) | (k->enter ? 2 : 0) | (k->focusLost ? 4 : 0) |
                                (k->focusGained ? 8 : 0) | (k->minimised ? 16 : 0) | (k->restored ? 32 : 0)));
            w.str(k->text.substr(0, std::min(k->text.size(), kMaxString)));
        }
        if (bits & kWheel) {
            w.uvar(k->wheel.size());
            for (const WheelInput& wh : k->wheel) {
                w.f32(wh.pos.x);
                w.f32(wh.pos.y);
                w.f32(wh.lines);
            }
        }
    }
    // Written even when it is 0, because readFrames takes a run's count before it checks whether
    // all the frames are in.
    w.uvar(plain);
}

bool readFrames(Reader& in, Replay& r) {
    const std::size_t frames = in.count(kMaxFrames, "frames");
    if (!in.ok()) return false;
    r.frameSeconds.reserve(frames);
    std::vector<std::string> names;
    std::uint64_t length = lengthCode(kHeadlessFrame);
    // Each round takes a plain run and then, unless that completed the count, one frame with
    // something in it. frameSeconds never outgrows frames, which keeps the subtraction in the run
    // check from wrapping.
    while (in.ok()) {
        const std::uint64_t plain = in.uvar();
        if (!in.ok()) break;
        if (plain > frames - r.frameSeconds.size()) return in.fail("the file holds more frames than it says");
        r.frameSeconds.insert(r.frameSeconds.end(), std::size_t(plain), lengthOf(length));
        if (r.frameSeconds.size() == frames) break;
        const std::uint8_t bits = in.byte();
        if (bits & ~std::uint8_t(kLength | kPointers | kKeys | kScreen | kWindow | kWheel))
            return in.fail("a frame in the file is damaged");
        if (bits & kLength) {
            const std::int64_t step = in.svar();
            if (!in.ok()) break;
            // The step is bounded before it is added, so the sum can neither overflow nor fall
            // below code 0.
            if (step < -std::int64_t(length) || step > 10'000'001)
                return in.fail("a frame in the file lasts too long");
            length = std::uint64_t(std::int64_t(length) + step);
            // Longer than a second is not a frame the engine would take whole (it caps at 0.1 s).
            if (length > 10'000'001) return in.fail("a frame in the file lasts too long");
        }
        FrameInput fi;
        fi.frame = std::uint32_t(r.frameSeconds.size());
        r.frameSeconds.push_back(lengthOf(length));
        if (bits & kPointers) {
            fi.pointers.resize(in.count(kMaxList, "pointer events in a frame"));
            for (PointerInput& p : fi.pointers) {
                p.id = in.int32();
                const std::uint8_t phase = in.byte();
                if (phase > std::uint8_t(PointerInput::Phase::Up))
                    return in.fail("a pointer event in the file is damaged");
                p.phase = PointerInput::Phase(phase);
                p.pos = {in.f32(), in.f32()};
            }
        }
        if (bits & kKeys) {
            fi.keys.keyEvents.resize(in.count(kMaxList, "key events in a frame"));
            for (KeyEvent& e : fi.keys.keyEvents) {
                const std::size_t n = in.count(names.size(), "key names");
                if (!in.ok()) break;
                if (n == names.size()) {
                    if (names.size() >= kMaxKeyNames) return in.fail("too many key names");
                    names.push_back(in.str());
                }
                e.name = names[n];
                const std::uint8_t b = in.byte();
                if (b > 3) return in.fail("a key event in the file is damaged");
                e.down = b & 1;
                e.repeat = b & 2;
            }
        }
        if (bits & kScreen) {
            fi.screenWidth = int(in.count(8192, "pixels across"));
            fi.screenHeight = int(in.count(8192, "pixels down"));
            if (in.ok() && (fi.screenWidth < 16 || fi.screenHeight < 16))
                return in.fail("the file's screen size is out of range");
        }
        if (bits & kWindow) {
            const std::uint8_t b = in.byte();
            if (b > 63) return in.fail("a window event in the file is damaged");
            fi.keys.backspace = b & 1;
            fi.keys.enter = b & 2;
            fi.keys.focusLost = b & 4;
            fi.keys.focusGained = b & 8;
            fi.keys.minimised = b & 16;
            fi.keys.restored = b & 32;
            fi.keys.text = in.str();
        }
        if (bits & kWheel) {
            fi.keys.wheel.resize(in.count(kMaxList, "wheel events in a frame"));
            for (WheelInput& wh : fi.keys.wheel) {
                wh.pos = {in.f32(), in.f32()};
                wh.lines = in.f32();
            }
        }
        // A frame that only changes its length gets no entry, so inputs holds just the frames with
        // something to hand out, in rising order, as Playback::next needs.
        if (bits & (kPointers | kKeys | kScreen | kWindow | kWheel)) r.inputs.push_back(std::move(fi));
    }
    return in.ok();
}

// The whole number of samples a clock reading is, if it is one.
std::optional<std::int64_t> wholeSamples(double seconds) {
    if (!(seconds >= 0 && seconds <= kMaxClockSeconds)) return std::nullopt;
    const std::int64_t n = std::llround(seconds * kAudioRate);
    // Dividing back and comparing makes sure readClock, which does the same division, arrives at
    // an equal value; a reading that is merely close to a whole sample is refused.
    return double(n) / kAudioRate == seconds ? std::optional(n) : std::nullopt;
}

// All the frame steps come first and then all the values. Readings on frames 3, 3 and 7 give steps
// 3, 0 and 4; values of 480 and 960 samples give codes 960 and 960, each step doubled. The
// readings are expected in frame order.
void writeClock(Writer& w, const Replay& r) {
    w.uvar(r.clock.size());
    std::uint32_t frame = 0;
    for (const ClockReading& c : r.clock) {
        w.uvar(c.frame - std::min(frame, c.frame));
        frame = c.frame;
    }
    std::int64_t last = 0;
    for (const ClockReading& c : r.clock) {
        if (const auto n = wholeSamples(c.seconds)) {
            w.svar((*n - last) * 2);
            last = *n;
        } else {
            // Whole-sample codes are even, so 1 can't be mistaken for one. last stays as it was,
            // and readClock leaves it alone too, so the next step still counts from the last whole
            // reading.
            w.svar(1);
            w.f64(c.seconds);
        }
    }
}

bool readClock(Reader& in, Replay& r) {
    const std::size_t frames = r.frameSeconds.size();
    const std::size_t n = in.count(std::min(kMaxReadingsInAFrame * frames, 2 * kMaxFrames), "clock readings");
    if (!in.ok()) return false;
    r.clock.resize(n);
    std::uint64_t frame = 0;
    std::size_t inThisFrame = 0;
    for (ClockReading& c : r.clock) {
        const std::uint64_t step = in.uvar();
        if (!in.ok()) return false;
        // frame is at most frames here, so the subtraction can't wrap; a step may still land on
        // frames itself, which the check after the addition turns away.
        if (step > frames - frame) return in.fail("a clock reading in the file is past the last frame");
        frame += step;
        inThisFrame = step == 0 ? inThisFrame + 1 : 1;
        if (frame >= frames) return in.fail("a clock reading in the file is past the last frame");
        if (inThisFrame > kMaxReadingsInAFrame) return in.fail("too many clock readings in a frame");
        c.frame = std::uint32_t(frame);
    }
    std::int64_t last = 0;
    for (ClockReading& c : r.clock) {
        const std::int64_t code = in.svar();
        if (!in.ok()) return false;
        if (code == 1) {
            c.seconds = in.f64();
        } else if (code % 2 == 0 && code / 2 <= std::int64_t(kMaxClockSeconds * kAudioRate) &&
                   code / 2 >= -std::int64_t(kMaxClockSeconds * kAudioRate)) {
            // The step is bounded above and last was found in range after the whole reading
            // before, so the sum can't overflow.
            last += code / 2;
            c.seconds = double(last) / kAudioRate;
        } else {
            return in.fail("a clock reading in the file is damaged");
        }
        if (in.ok() && !(c.seconds >= 0 && c.seconds <= kMaxClockSeconds))
            return in.fail("a clock reading in the file is out of range");
    }
    return in.ok();
}

}  // namespace

const char* modeName(Mode m) { return m == Mode::Song ? "song" : "classic"; }

std::optional<Mode> modeFromName(std::string_view name) {
    if (name == "classic") return Mode::Classic;
    if (name == "song") return Mode::Song;
    return std::nullopt;
}

// Gives the length a replay would hand back: clamped to 0 to 10 s and rounded to a microsecond, so
// 0.0123456 becomes 0.012346, while 1/60 s passes exactly. The argument order of min and max makes
// NaN come out as 0.
double representableFrameSeconds(double seconds) {
    if (seconds == kHeadlessFrame) return seconds;
    return lengthOf(lengthCode(std::max(0.0, std::min(seconds, 10.0))));
}

std::string encode(const Replay& r) {
    Writer record;
    writeHeader(record, r);
    writeFrames(record, r);
    if (r.clockRecorded) writeClock(record, r);
    // compressBound gives room for the worst case; compress2 then replaces packedSize with the
    // length used, and the resize cuts the rest off.
    uLongf packedSize = compressBound(uLong(record.out.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(record.out.data()), uLong(record.out.size()),
              Z_BEST_COMPRESSION);
    packed.resize(packedSize);
    Writer w;
    w.out.append(kMagic, 4);
    // A replay without a recorded clock goes out in the oldest format, whose record ends after the
    // frames; decode decides by the version whether to look for a clock.
    w.byte(r.clockRecorded ? kFormatVersion : kOldestFormatVersion);
    w.uvar(record.out.size());
    w.out += packed;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(w.out.data()), uInt(w.out.size()));
    for (int i = 0; i < 4; ++i) w.byte(std::uint8_t(crc >> (8 * i)));
    return std::move(w.out);
}

// The checks run from cheap to costly, and nothing is inflated until the checksum holds. On
// nullopt why holds the reason; on success it is left untouched.
std::optional<Replay> decode(std::string_view bytes, std::string& why) {
    if (bytes.size() > kMaxFileBytes) {
        why = "the file is too large to be a replay";
        return std::nullopt;
    }
    // Nine bytes are magic 4, version 1 and checksum 4, which makes the cuts further down stay
    // inside the data.
    if (bytes.size() < 9 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        why = "the file is not a replay";
        return std::nullopt;
    }
    const int version = std::uint8_t(bytes[4]);
    if (version < kOldestFormatVersion || version > kFormatVersion) {
        why = "the replay was written in format " + std::to_string(version) +
              ", which this game does not read (it reads formats " + std::to_string(kOldestFormatVersion) +
              " to " + std::to_string(kFormatVersion) + ")";
        return std::nullopt;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= std::uint32_t(std::uint8_t(bytes[bytes.size() - 4 + i])) << (8 * i);
    if (crc32(0L, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())) != stored) {
        why = "the replay is damaged or truncated (its checksum does not match)";
        return std::nullopt;
    }
    Reader sizeOf(body.substr(5));
    const std::size_t recordSize = sizeOf.count(kMaxRecordBytes, "bytes in its record");
    std::string record(recordSize, '\0');
    uLongf inflated = uLongf(recordSize);
    const std::string_view packed = body.substr(5 + sizeOf.at());
    // inflated goes in as the room there is, which zlib does not write past, and comes out as the
    // bytes produced; a record shorter than its stated size is refused as well.
    if (!sizeOf.ok() ||
        uncompress(reinterpret_cast<Bytef*>(record.data()), &inflated,
                   reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK ||
        inflated != recordSize) {
        why = "the replay is damaged: " +
              (sizeOf.ok() ? std::string("its record does not inflate to its size") : sizeOf.why);
        return std::nullopt;
    }
    Reader in(record);
    Replay r;
    r.clockRecorded = version >= 3;
    // The parts are read in the order encode wrote them, each only if the one before held. Bytes
    // left over count as damage. readClock needs the frames already in r, as it checks each
    // reading against their number.
    if (readHeader(in, r) && readFrames(in, r) && (!r.clockRecorded || readClock(in, r)) && !in.atEnd())
        in.fail("the file goes on after the replay");
    if (in.ok() && r.frameSeconds.empty()) in.fail("the replay holds no frames");
    if (!in.ok()) {
        why = "the replay is damaged: " + in.why;
        return std::nullopt;
    }
    r.claim.frames = (long long)r.frameSeconds.size();
    return r;
}

std::optional<Replay> readFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot open " + path;
        return std::nullopt;
    }
    std::string bytes;
    // One byte over the limit is enough for decode to refuse a file that is too large, without
    // reading the rest of it.
    bytes.resize(kMaxFileBytes + 1);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    auto r = decode(bytes, why);
    if (!r) why = path + ": " + why;
    return r;
}

bool writeFile(const std::string& path, const Replay& r) {
    return writeFileAtomically(path, encode(r)).empty();
}

}  // namespace tf::replay
