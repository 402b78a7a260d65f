#include "soundgen/synth.h"

#include <fluidsynth.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace tf::soundgen {
namespace {

// FluidSynth mixes in blocks of this many frames and starts notes only at block starts.
constexpr int64_t kBlock = 64;

std::atomic<bool> quietWarnings = false;  // set while warnings are expected and harmless

void forwardLog(int level, const char* message, void*) {
    if (level <= FLUID_ERR)
        Log::error(std::string("fluidsynth: ") + message);
    else if (!quietWarnings)
        Log::debug(std::string("fluidsynth: ") + message);
}

// Owns the soundfont, loaded once per process. Every render gets a fresh synthesizer that shares
// it: a reset synthesizer still carries the reverb tail and the effects' modulation phase of the
// clip before, so reusing one would make each clip depend on what was rendered earlier. A
// fresh one costs about half a millisecond; loading the soundfont costs fifty.
// A synthesizer for one render, playing the host's soundfont.
struct BorrowedSynth {
    fluid_synth_t* synth;
    fluid_sfont_t* sfont;
    BorrowedSynth(fluid_settings_t* settings, fluid_sfont_t* font)
        : synth(new_fluid_synth(settings)), sfont(font) {
        if (!synth) throw std::runtime_error("fluidsynth: cannot create a synthesizer");
        fluid_synth_add_sfont(synth, sfont);
    }
    ~BorrowedSynth() {
        // Stop every voice first, then hand the soundfont back before the synthesizer goes,
        // since deleting a synthesizer deletes the soundfonts it still holds.
        fluid_synth_system_reset(synth);
        quietWarnings = true;  // removal re-selects programs on every channel and warns
        fluid_synth_remove_sfont(synth, sfont);
        quietWarnings = false;
        delete_fluid_synth(synth);
    }
    BorrowedSynth(const BorrowedSynth&) = delete;
    BorrowedSynth& operator=(const BorrowedSynth&) = delete;
};

// FluidSynth's log functions are process-wide: two hosts are never set up at once.
std::mutex setupMutex;

class SoundFontHost {
public:
    SoundFontHost() {
        std::lock_guard setup(setupMutex);
        fluid_set_log_function(FLUID_PANIC, forwardLog, nullptr);
        fluid_set_log_function(FLUID_ERR, forwardLog, nullptr);
        fluid_set_log_function(FLUID_WARN, forwardLog, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);

        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", kAudioRate);
        fluid_settings_setnum(settings_, "synth.gain", 0.5);
        fluid_settings_setint(settings_, "synth.polyphony", 256);
        fluid_settings_setint(settings_, "synth.cpu-cores", 1);
        fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
        fluid_settings_setint(settings_, "synth.reverb.active", 1);
        fluid_settings_setnum(settings_, "synth.reverb.room-size", 0.45);
        fluid_settings_setnum(settings_, "synth.reverb.damp", 0.4);
        fluid_settings_setnum(settings_, "synth.reverb.width", 0.8);
        fluid_settings_setnum(settings_, "synth.reverb.level", 0.6);
        fluid_settings_setint(settings_, "synth.chorus.active", 1);
        fluid_settings_setnum(settings_, "synth.chorus.level", 1.2);
        // A MIDI file's player follows the samples rendered, not the wall clock.
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "player.reset-synth", 0);
        owner_ = new_fluid_synth(settings_);
        if (!owner_) throw std::runtime_error("fluidsynth: cannot create a synthesizer");
        std::string path = soundFontPath().string();
        int id = fluid_synth_sfload(owner_, path.c_str(), 0);
        if (id == FLUID_FAILED) {
            delete_fluid_synth(owner_);
            delete_fluid_settings(settings_);
            throw std::runtime_error("cannot load soundfont " + path +
                                     " (Debian package timgm6mb-soundfont, or set TILEFALL_SOUNDFONT)");
        }
        sfont_ = fluid_synth_get_sfont_by_id(owner_, id);
    }
    ~SoundFontHost() {
        delete_fluid_synth(owner_);
        delete_fluid_settings(settings_);
    }
    SoundFontHost(const SoundFontHost&) = delete;
    SoundFontHost& operator=(const SoundFontHost&) = delete;

    std::vector<float> render(const std::vector<ScorePart>& parts, const std::vector<SynthEvent>& events,
                              int64_t frames) {
        const BorrowedSynth borrowed(settings_, sfont_);
        fluid_synth_t* synth = borrowed.synth;

        int sfid = fluid_sfont_get_id(sfont_);
        for (size_t ch = 0; ch < parts.size(); ++ch) {
            const ScorePart& p = parts[ch];
            int c = int(ch);
            if (fluid_synth_program_select(synth, c, sfid, p.bank, p.program) != FLUID_OK)
                throw std::runtime_error("soundfont has no program " + std::to_string(p.program) +
                                         " in bank " + std::to_string(p.bank));
            fluid_synth_cc(synth, c, 7, 100);
            fluid_synth_cc(synth, c, 10, p.pan);
            fluid_synth_cc(synth, c, 91, p.reverb);
            fluid_synth_cc(synth, c, 93, p.chorus);
        }

        int64_t padded = (frames + kBlock - 1) / kBlock * kBlock;
        std::vector<float> out(size_t(padded) * 2, 0.0f);
        int64_t written = 0;
        auto writeTo = [&](int64_t end) {
            end = std::min(end, padded);
            while (written < end) {
                int n = int(std::min<int64_t>(end - written, 1 << 16));
                float* dst = out.data() + written * 2;
                fluid_synth_write_float(synth, n, dst, 0, 2, dst, 1, 2);
                written += n;
            }
        };
        for (const SynthEvent& e : events) {
            // Events take effect at the start of FluidSynth's next block; applying each one at the
            // block start nearest its frame keeps every note within half a block (0.67 ms) of its
            // time, and exactly on time when the note grid is a multiple of 64 frames.
            int64_t at = (e.frame + kBlock / 2) / kBlock * kBlock;
            writeTo(at);
            switch (e.kind) {
                case SynthEvent::On:
                    fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
                    break;
                case SynthEvent::Off:
                    fluid_synth_noteoff(synth, e.channel, e.key);
                    break;
                case SynthEvent::PedalDown:
                    fluid_synth_cc(synth, e.channel, 64, 127);
                    break;
                case SynthEvent::PedalUp:
                    fluid_synth_cc(synth, e.channel, 64, 0);
                    break;
            }
        }
        writeTo(padded);
        out.resize(size_t(frames) * 2);
        return out;
    }

    std::vector<float> renderMidi(const std::string& bytes, int64_t maxFrames, int64_t tailFrames,
                                  const RenderWatch& keepGoing) {
        const BorrowedSynth borrowed(settings_, sfont_);
        fluid_synth_t* synth = borrowed.synth;
        // Made after the synthesizer it drives, so it goes first.
        struct Player {
            fluid_player_t* player = nullptr;
            ~Player() {
                if (!player) return;
                fluid_player_stop(player);
                delete_fluid_player(player);
            }
        } release;
        release.player = new_fluid_player(synth);
        if (!release.player) throw std::runtime_error("fluidsynth: cannot create a MIDI player");
        if (fluid_player_add_mem(release.player, bytes.data(), bytes.size()) != FLUID_OK ||
            fluid_player_play(release.player) != FLUID_OK)
            throw std::runtime_error("FluidSynth cannot play it");

        std::vector<float> out;
        int64_t written = 0;
        auto block = [&](int64_t n) {
            out.resize(size_t(written + n) * 2, 0.0f);
            float* dst = out.data() + written * 2;
            fluid_synth_write_float(synth, int(n), dst, 0, 2, dst, 1, 2);
            written += n;
        };
        constexpr int64_t kStep = 4096;
        while (fluid_player_get_status(release.player) == FLUID_PLAYER_PLAYING && written < maxFrames) {
            block(std::min(kStep, maxFrames - written));
            if (keepGoing && !keepGoing(written)) throw RenderStopped();
        }
        fluid_player_stop(release.player);
        // Notes still held at the end are let go, and their release rings out.
        for (int ch = 0; ch < 16; ++ch) fluid_synth_all_notes_off(synth, ch);
        block(tailFrames);
        return out;
    }

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* owner_ = nullptr;
    fluid_sfont_t* sfont_ = nullptr;
};

std::mutex synthMutex;

// First use loads the soundfont; a failed load is retried next time.
SoundFontHost& sharedHost() {
    static SoundFontHost host;
    return host;
}

// A watched render is a long one (a player's song being imported, on a worker): it gets a
// soundfont of its own, so the window's short renders never wait seconds behind it.
std::mutex watchedMutex;
SoundFontHost& watchedHost() {
    static SoundFontHost host;
    return host;
}

}  // namespace

std::vector<float> synthesizeMidiFile(const std::string& bytes, int64_t maxFrames, int64_t tailFrames,
                                      const RenderWatch& keepGoing) {
    std::lock_guard lock(keepGoing ? watchedMutex : synthMutex);
    return (keepGoing ? watchedHost() : sharedHost()).renderMidi(bytes, maxFrames, tailFrames, keepGoing);
}

std::filesystem::path soundFontPath() {
    if (const char* env = std::getenv("TILEFALL_SOUNDFONT"); env && *env) return env;
    return "/usr/share/sounds/sf2/TimGM6mb.sf2";
}

std::uintmax_t soundFontSize() {
    std::error_code ec;
    auto size = std::filesystem::file_size(soundFontPath(), ec);
    if (ec)
        throw std::runtime_error("cannot read soundfont " + soundFontPath().string() + ": " + ec.message());
    return size;
}

std::vector<float> synthesize(const std::vector<ScorePart>& parts, const std::vector<SynthEvent>& events,
                              int64_t frames) {
    std::lock_guard lock(synthMutex);
    return sharedHost().render(parts, events, frames);
}

}  // namespace tf::soundgen
