/*
 * Parses the text notation of a piece into a Score. Parser::run reads the lines once: directives
 * fill the score, while note lines only collect tokens for their part. After the last line, play()
 * expands each part's repeats and macros and moves a beat cursor along the tokens to place notes
 * and pedal marks. So a macro may be defined below its use, but a part must be declared above its
 * notes. The first problem ends the parse with a ScoreError that carries the line.
 */
#include "soundgen/score.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "content/tables.h"

namespace tf::soundgen {
namespace {

// Slack, in bars, for beat sums that are not exact in binary, such as three lengths of 1/3.
constexpr double kEpsilon = 1e-6;
constexpr int kMaxParts = 16;       // one MIDI channel each
constexpr int kMaxMacroDepth = 16;  // deeper means a macro that uses itself
constexpr int kMaxRepeat = 64;
// Sane bounds for the directives. Tempo and bar length decide how long a beat lasts, and with it
// how many samples the renderer allocates.
constexpr double kMinTempo = 1, kMaxTempo = 1000;
constexpr double kMinBeatsPerBar = 1.0 / 64, kMaxBeatsPerBar = 64;
// Tokens of one part after repeats and @names are expanded, and notes of the whole piece: far above
// any song, far below what would exhaust memory. Nested repeats multiply, so the cap is checked as
// they grow, not after.
constexpr std::size_t kMaxExpandedTokens = 100000;
constexpr std::size_t kMaxNotes = 50000;

// One word of a note line. For a token out of a macro, `line` is where the macro was used, not
// where it was defined.
struct Token {
    std::string text;
    int line = 0;
    std::string macro;  // set when the token came out of @macro
};

struct PartSource {
    std::vector<Token> tokens;
};

class Parser {
public:
    // `text_` is only a view, so the caller's text must live until run() has returned.
    Parser(std::string_view text, std::string source) : text_(text), source_(std::move(source)) {}

    Score run() {
        int lineNo = 0;
        size_t pos = 0;
        // With `<=` an empty text still counts as one line. A final newline adds one empty line,
        // which does nothing.
        while (pos <= text_.size()) {
            size_t end = text_.find('\n', pos);
            if (end == std::string_view::npos) end = text_.size();
            ++lineNo;
            parseLine(stripComment(text_.substr(pos, end - pos)), lineNo);
            pos = end + 1;
        }
        // Problems of the whole file are reported at its first line.
        if (!tempo_) fail(1, "missing 'tempo' line");
        if (score_.parts.empty()) fail(1, "no 'part' declared");
        score_.tempo = *tempo_;
        // Waits until the whole file is read, so that each @name can be found wherever it is
        // defined.
        for (size_t p = 0; p < score_.parts.size(); ++p) play(int(p));
        if (score_.notes.empty()) fail(1, "no notes");
        // play() limits each part, but a loop is rounded up to whole bars and can pass the limit
        // even when its parts do not.
        if (score_.loop && score_.loopLengthBeats() * score_.secondsPerBeat() > content::kMaxRenderSeconds)
            fail(loopLine_,
                 "the loop would last more than " + formatBeat(content::kMaxRenderSeconds) + " seconds");
        // Ties address notes by index while the parts are played, so sorting has to wait until
        // here. Notes that start together keep the order of their parts.
        std::stable_sort(score_.notes.begin(), score_.notes.end(),
                         [](const ScoreNote& a, const ScoreNote& b) { return a.startBeat < b.startBeat; });
        // Moves the score out, so a Parser is good for one run.
        return std::move(score_);
    }

private:
    [[noreturn]] void fail(int line, const std::string& problem) const {
        throw ScoreError(source_, line, problem);
    }
    [[noreturn]] void fail(const Token& t, const std::string& problem) const {
        fail(t.line, t.macro.empty() ? problem : "in @" + t.macro + ": " + problem);
    }

    // '#' starts a comment only at the start of a word, so F#4 stays a note.
    static std::string_view stripComment(std::string_view line) {
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
                return line.substr(0, i);
        }
        // Needed only for a line without a comment; a comment cut off above takes its '\r' along.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    static std::vector<std::string> words(std::string_view s) {
        std::vector<std::string> out;
        size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            size_t start = i;
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            if (i > start) out.emplace_back(s.substr(start, i - start));
        }
        return out;
    }

    // Splits note tokens; a chord "[C4 E4 G4]:2" is one token despite its spaces.
    std::vector<Token> tokenize(std::string_view s, int line) const {
        std::vector<Token> out;
        size_t i = 0;
        while (i < s.size()) {
            char c = s[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            // Set before a chord's brackets are skipped, so the token contains them.
            size_t start = i;
            if (c == '(') {
                out.push_back({"(", line, {}});
                ++i;
                continue;
            }
            if (c == '[') {
                size_t close = s.find(']', i);
                if (close == std::string_view::npos) fail(line, "chord '[' without ']'");
                // Goes on behind the ']' so that the loop below can pick up a suffix such as
                // ":2~".
                i = close + 1;
            }
            if (c == ')') ++i;  // ")x2" is one token, but "C4)x2" is two
            // Brackets end a word even without a space: "C4(D4)x2" gives "C4", "(", "D4" and
            // ")x2".
            while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '(' &&
                   s[i] != '[' && s[i] != ')')
                ++i;
            out.push_back({std::string(s.substr(start, i - start)), line, {}});
        }
        return out;
    }

    // The whole word must be a number. "inf" and "nan" get through here, so callers have to test
    // the range.
    static std::optional<double> number(std::string_view s) {
        if (s.empty()) return std::nullopt;
        double v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
        return v;
    }

    // Takes "-3" but not "+3", since from_chars knows no plus sign.
    static std::optional<int> integer(std::string_view s) {
        if (s.empty()) return std::nullopt;
        int v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
        return v;
    }

    // "1", "0.5", "3/2"
    static std::optional<double> duration(std::string_view s) {
        size_t slash = s.find('/');
        std::optional<double> v;
        if (slash == std::string_view::npos) {
            v = number(s);
        } else {
            // "3/2" gives 1.5. A divisor of zero or below leaves `v` empty, which is refused
            // below.
            auto a = number(s.substr(0, slash)), b = number(s.substr(slash + 1));
            if (a && b && *b > 0) v = *a / *b;
        }
        // Written as "not above 0" so that NaN is refused too. Lengths must be positive for the
        // cursor in play() to move forward.
        if (!v || !(*v > 0) || !std::isfinite(*v)) return std::nullopt;
        return v;
    }

    // `i` must be at least 1, because the messages name the word before the number. A setting at
    // the end of the line without a value is caught by the first check.
    int intArg(const std::vector<std::string>& w, size_t i, int line, int lo, int hi) const {
        if (i >= w.size()) fail(line, "'" + w[i - 1] + "' needs a number");
        auto v = integer(w[i]);
        if (!v || *v < lo || *v > hi)
            fail(line, "'" + w[i - 1] + "' must be a whole number from " + std::to_string(lo) + " to " +
                           std::to_string(hi) + ", not '" + w[i] + "'");
        return *v;
    }

    // A number above `lo` (and at least `lo` when lo > 0) up to `hi`.
    double positiveArg(const std::vector<std::string>& w, int line, double lo, double hi) const {
        if (w.size() != 2) fail(line, "'" + w[0] + "' takes one number");
        auto v = number(w[1]);
        // The negated comparisons also refuse NaN, for which every ordinary comparison is false.
        // With `lo` at 0, zero itself is still refused.
        if (!v || !(*v > 0) || *v < lo || !(*v <= hi))
            fail(line, "'" + w[0] + "' must be a number " + (lo > 0 ? "from " + formatBeat(lo) : "above 0") +
                           " up to " + formatBeat(hi) + ", not '" + w[1] + "'");
        return *v;
    }

    // Adds `times` copies of `tokens` to `out`, refusing at `at` to grow past the cap.
    void append(std::vector<Token>& out, const std::vector<Token>& tokens, int times, const Token& at) const {
        // Tested before anything is copied. `times` is at most 64 and `tokens` has itself stayed
        // under the cap, so the product cannot overflow.
        if (out.size() + tokens.size() * std::size_t(times) > kMaxExpandedTokens)
            fail(at, "more than " + std::to_string(kMaxExpandedTokens) +
                         " notes and marks in one part once repeats and @names are expanded");
        for (int k = 0; k < times; ++k) out.insert(out.end(), tokens.begin(), tokens.end());
    }

    static bool validName(std::string_view n) {
        if (n.empty()) return false;
        for (char c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
        return true;
    }

    void parseLine(std::string_view line, int lineNo) {
        auto w = words(line);
        if (w.empty()) return;
        const std::string& head = w[0];
        // Tested before the directives, so a part named "tempo" can still have a "tempo:" line.
        // The colon must end the word: "lead:C4" is not taken as a note line.
        if (head.size() > 1 && head.back() == ':') {
            std::string name = head.substr(0, head.size() - 1);
            auto it = partIndex_.find(name);
            if (it == partIndex_.end())
                fail(lineNo, "unknown part '" + name + "' (declare it with 'part " + name + " ...' first)");
            size_t colon = line.find(':');
            auto tokens = tokenize(line.substr(colon + 1), lineNo);
            // Added to what the part already has, so its notes may be spread over many lines, with
            // other parts in between.
            auto& dst = sources_[it->second].tokens;
            dst.insert(dst.end(), tokens.begin(), tokens.end());
        } else if (head == "title") {
            // Taken from the line rather than from `w` to keep the spaces inside the title.
            size_t at = line.find("title") + 5;
            auto rest = line.substr(at);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
                rest.remove_prefix(1);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
                rest.remove_suffix(1);
            score_.title = std::string(rest);
        } else if (head == "tempo") {
            if (tempo_) fail(lineNo, "'tempo' given twice");
            tempo_ = positiveArg(w, lineNo, kMinTempo, kMaxTempo);
        } else if (head == "bar") {
            if (!score_.parts.empty()) fail(lineNo, "'bar' must come before the parts");
            score_.beatsPerBar = positiveArg(w, lineNo, kMinBeatsPerBar, kMaxBeatsPerBar);
        } else if (head == "loop") {
            if (w.size() != 1) fail(lineNo, "'loop' takes nothing after it");
            score_.loop = true;
            // Remembered because the length of the loop is known only after the parts have been
            // played.
            loopLine_ = lineNo;
        } else if (head == "maxseconds") {
            score_.maxSeconds = positiveArg(w, lineNo, 0, content::kMaxRenderSeconds);
        } else if (head == "part") {
            parsePart(w, lineNo);
        } else if (head == "define") {
            parseDefine(line, w, lineNo);
        } else {
            fail(lineNo, "unknown line '" + head + "' (expected a directive or '<part>: notes')");
        }
    }

    void parsePart(const std::vector<std::string>& w, int lineNo) {
        if (w.size() < 2 || !validName(w[1])) fail(lineNo, "'part' needs a name (letters, digits, '-', '_')");
        if (partIndex_.count(w[1])) fail(lineNo, "part '" + w[1] + "' declared twice");
        if (int(score_.parts.size()) >= kMaxParts) fail(lineNo, "more than 16 parts");
        ScorePart part;
        part.name = w[1];
        // Settings come in pairs of name and value, in any order. One given twice keeps its last
        // value.
        for (size_t i = 2; i < w.size(); i += 2) {
            const std::string& key = w[i];
            if (key == "program")
                part.program = intArg(w, i + 1, lineNo, 0, 127);
            else if (key == "bank") {
                part.bank = intArg(w, i + 1, lineNo, 0, 128);
                if (part.bank != 0 && part.bank != 128)
                    fail(lineNo, "bank must be 0 (instruments) or 128 (drum kits)");
            } else if (key == "velocity")
                part.velocity = intArg(w, i + 1, lineNo, 1, 127);
            else if (key == "reverb")
                part.reverb = intArg(w, i + 1, lineNo, 0, 127);
            else if (key == "chorus")
                part.chorus = intArg(w, i + 1, lineNo, 0, 127);
            else if (key == "pan")
                part.pan = intArg(w, i + 1, lineNo, 0, 127);
            else
                fail(lineNo, "unknown part setting '" + key + "'");
        }
        // partIndex_, score_.parts and sources_ share one numbering, so the three must grow
        // together. The size is read before the push, which makes it the new part's index.
        partIndex_[part.name] = int(score_.parts.size());
        score_.parts.push_back(part);
        sources_.emplace_back();
    }

    void parseDefine(std::string_view line, const std::vector<std::string>& w, int lineNo) {
        // The '=' has to stand as a word of its own, so "define riff=C4" is refused.
        if (w.size() < 3 || w[2] != "=" || !validName(w[1]))
            fail(lineNo, "expected 'define <name> = <notes>'");
        if (macros_.count(w[1])) fail(lineNo, "@" + w[1] + " defined twice");
        size_t eq = line.find('=');
        // Stored unexpanded, so a macro may use another one that is defined further down.
        macros_[w[1]] = tokenize(line.substr(eq + 1), lineNo);
    }

    // Replaces @macros and (...)xN groups by the tokens they stand for.
    void expand(const std::vector<Token>& in, size_t& i, std::vector<Token>& out, int depth, bool inGroup,
                const Token* opener) const {
        // `i` is shared with the recursive calls: a nested call for a group leaves it just behind
        // the closing token, and the loop goes on from there.
        while (i < in.size()) {
            const Token& t = in[i];
            if (t.text == "(") {
                ++i;
                std::vector<Token> group;
                // The depth stays the same, because brackets cannot nest without end as macros
                // can.
                expand(in, i, group, depth, true, &t);
                // A group that reaches the end of its tokens fails, so after a return the token
                // before `i` is the one that closed it.
                const Token& close = in[i - 1];
                auto times = integer(std::string_view(close.text).substr(2));
                if (close.text.size() < 3 || close.text[1] != 'x' || !times || *times < 1 ||
                    *times > kMaxRepeat)
                    fail(close, "a group ends with ')xN', N from 1 to 64, not '" + close.text + "'");
                // The group is already expanded, so nested counts multiply: "((C4)x4)x4" adds 16
                // notes.
                append(out, group, *times, close);
                continue;
            }
            if (t.text[0] == ')') {
                if (!inGroup) fail(t, "')' without '('");
                ++i;
                return;
            }
            if (t.text[0] == '@') {
                std::string name = t.text.substr(1);
                auto it = macros_.find(name);
                if (it == macros_.end()) fail(t, "unknown @" + name);
                if (depth >= kMaxMacroDepth) fail(t, "@" + name + " uses itself");
                // A copy, because the tokens are marked with the place of this use and the
                // definition must stay as it is for the next.
                std::vector<Token> body = it->second;
                for (auto& b : body) {
                    b.line = t.line;
                    // Inside nested macros the outermost name is kept, the one that stands on the
                    // reported line.
                    if (b.macro.empty()) b.macro = t.macro.empty() ? name : t.macro;
                }
                size_t j = 0;
                // The body gets its own index and counts as outside a group, so a macro has to
                // close the brackets it opens and cannot close its user's.
                expand(body, j, out, depth + 1, false, nullptr);
                ++i;
                continue;
            }
            // Single tokens go through append() too, so they count towards the cap.
            append(out, {t}, 1, t);
            ++i;
        }
        if (inGroup) fail(*opener, "'(' without ')xN'");
    }

    // Turns one part's tokens into notes.
    void play(int partIdx) {
        const ScorePart& part = score_.parts[size_t(partIdx)];
        std::vector<Token> tokens;
        size_t i = 0;
        expand(sources_[size_t(partIdx)].tokens, i, tokens, 0, false, nullptr);

        // `length`, `velocity` and `transpose` hold until the next change: in "C4:2 D4" both notes
        // last 2 beats. The first note of a part without a duration gets 1.
        double cursor = 0, length = 1;
        int velocity = part.velocity;
        int transpose = 0;
        bool pedalDown = false;
        std::map<int, std::pair<size_t, const Token*>> openTies;  // key -> note index, token that tied it

        // A tie must be taken up by the very next note or chord. A rest passes an empty list, so
        // any tie still open fails there.
        auto closeUnusedTies = [&](const std::vector<int>& keys) {
            for (auto& [key, tie] : openTies) {
                if (std::find(keys.begin(), keys.end(), key) == keys.end())
                    fail(*tie.second, "tie '~' on " + tie.second->text + " is not followed by the same note");
            }
        };

        for (const Token& t : tokens) {
            const std::string& s = t.text;
            if (s == "|" || s == "||") {
                // In bars of 4 beats, beat 8 gives 2 and passes, while beat 7 gives 1.75 and
                // fails. The line is only a check and does not move the cursor.
                double bars = cursor / score_.beatsPerBar;
                if (std::abs(bars - std::round(bars)) > kEpsilon)
                    fail(t, "bar line at beat " + formatBeat(cursor) + " of part '" + part.name +
                                "' is not on a bar boundary (bars have " + formatBeat(score_.beatsPerBar) +
                                " beats)");
                continue;
            }
            if (s == "Ped") {
                // Pressing again while down lifts and presses in one moment, as pianists re-pedal.
                if (pedalDown) score_.pedals.push_back({partIdx, cursor, false});
                score_.pedals.push_back({partIdx, cursor, true});
                pedalDown = true;
                continue;
            }
            if (s == "*") {
                if (!pedalDown) fail(t, "'*' lifts the pedal, but it is not down (press it with 'Ped')");
                score_.pedals.push_back({partIdx, cursor, false});
                pedalDown = false;
                continue;
            }
            if (s[0] == 't' && s.size() > 1) {
                // Skips the '+' that integer() would refuse: "t+5" gives 5 and "t-3" gives -3.
                // Each mark replaces the one before instead of adding to it.
                auto v = integer(std::string_view(s).substr(s[1] == '+' ? 2 : 1));
                if (!v || *v < -48 || *v > 48) fail(t, "transpose must be t-48 to t+48, not '" + s + "'");
                transpose = *v;
                continue;
            }
            // The digit is required, so other words starting with 'v' go on to be reported as bad
            // notes.
            if (s[0] == 'v' && s.size() > 1 && std::isdigit(static_cast<unsigned char>(s[1]))) {
                auto v = integer(std::string_view(s).substr(1));
                if (!v || *v < 1 || *v > 127) fail(t, "velocity must be v1 to v127, not '" + s + "'");
                velocity = *v;
                continue;
            }

            // A note, chord or rest, with an optional ":duration" and tie "~".
            std::string_view body = s;
            bool tie = false;
            // The tie comes last, as in "C4:2~", so it is taken off before the duration is read.
            if (!body.empty() && body.back() == '~') {
                tie = true;
                body.remove_suffix(1);
            }
            std::string_view pitchPart = body, durPart;
            size_t close = body.rfind(']');
            // In a chord the search starts at the ']', so only a duration for the whole chord
            // counts. In "[C4:2 E4]" the colon stays inside and "C4:2" is reported as a bad note.
            size_t colon = body.find(':', close == std::string_view::npos ? 0 : close);
            if (colon != std::string_view::npos) {
                pitchPart = body.substr(0, colon);
                durPart = body.substr(colon + 1);
                auto d = duration(durPart);
                if (!d) fail(t, "bad duration '" + std::string(durPart) + "' in '" + s + "'");
                length = *d;
            }

            std::vector<int> keys;
            auto addKey = [&](std::string_view name, bool inChord) {
                int key = parseNoteName(name);
                if (key < 0) {
                    if (inChord) fail(t, "bad note '" + std::string(name) + "' in chord '" + s + "'");
                    fail(t,
                         "bad note '" + std::string(name) + "' (notes look like C4, F#3, Bb5; r is a rest)");
                }
                // parseNoteName has checked the written note, but transposing can still leave the
                // range: C-1 is key 0, and with t-1 it would be -1.
                key += transpose;
                if (key < 0 || key > 127)
                    fail(t, "'" + std::string(name) + "' transposed is outside the MIDI range");
                keys.push_back(key);
            };
            if (pitchPart == "r") {
                if (tie) fail(t, "a rest cannot be tied");
            } else if (!pitchPart.empty() && pitchPart.front() == '[') {
                if (pitchPart.back() != ']') fail(t, "bad chord '" + s + "'");
                for (const auto& n : words(pitchPart.substr(1, pitchPart.size() - 2))) addKey(n, true);
                if (keys.empty()) fail(t, "empty chord '" + s + "'");
            } else {
                addKey(pitchPart, false);
            }

            // Must run before openTies is emptied, or a tie left hanging would go unnoticed.
            closeUnusedTies(keys);
            // The old ties are set aside so that openTies afterwards holds only the keys this
            // token ties onward.
            auto stillOpen = std::move(openTies);
            openTies.clear();
            for (int key : keys) {
                auto tied = stillOpen.find(key);
                size_t index;
                if (tied != stillOpen.end()) {
                    // A tied note lengthens the first one instead of striking again: "C4:1~ C4:1~
                    // C4:2" is one note of 4 beats, with the velocity of its start. An index is
                    // kept because a pointer would not survive growth of the vector.
                    index = tied->second.first;
                    score_.notes[index].lengthBeats += length;
                } else {
                    if (score_.notes.size() >= kMaxNotes)
                        fail(t, "more than " + std::to_string(kMaxNotes) + " notes in the piece");
                    index = score_.notes.size();
                    score_.notes.push_back({partIdx, key, velocity, cursor, length});
                }
                if (tie) openTies[key] = {index, &t};
            }
            // Once for the whole token, so the notes of a chord start together and a rest leaves a
            // gap.
            cursor += length;
            // Checked at each step so the error names the token that crosses the limit. The
            // negated form also catches a sum that has become infinite.
            if (!(cursor * score_.secondsPerBeat() <= content::kMaxRenderSeconds))
                fail(t, "part '" + part.name + "' runs past " + formatBeat(content::kMaxRenderSeconds) +
                            " seconds here; no sound may be longer");
        }
        // The last token has no successor that could have found its tie missing. For a chord, the
        // lowest tied key is reported.
        if (!openTies.empty()) {
            const Token* tok = openTies.begin()->second.second;
            fail(*tok, "tie '~' on " + tok->text + " at the end of part '" + part.name + "'");
        }
        // A pedal left down is lifted where its part ends, so each press in the score has its
        // release.
        if (pedalDown) score_.pedals.push_back({partIdx, cursor, false});
        // The longest part sets the length. Closing rests count, so they can lengthen a loop.
        score_.lengthBeats = std::max(score_.lengthBeats, cursor);
    }

    static std::string formatBeat(double b) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", b);
        return buf;
    }

    std::string_view text_;
    std::string source_;
    Score score_;
    std::optional<double> tempo_;
    int loopLine_ = 1;
    std::map<std::string, int> partIndex_;
    std::vector<PartSource> sources_;
    std::map<std::string, std::vector<Token>> macros_;
};

}  // namespace

ScoreError::ScoreError(const std::string& source, int line, const std::string& problem)
    : std::runtime_error(source + ":" + std::to_string(line) + ": " + problem), line_(line) {}

// Rounds up to whole bars, and to one at least: 9 beats in bars of 4 are 2.25 bars, which gives 3
// bars or 12 beats. The slack keeps a sum a hair above 8 from growing a third bar.
double Score::loopLengthBeats() const {
    double bars = std::ceil(lengthBeats / beatsPerBar - kEpsilon);
    return std::max(1.0, bars) * beatsPerBar;
}

Score parseScore(std::string_view text, const std::string& source) { return Parser(text, source).run(); }

// Gives the MIDI key, or -1 for anything that is not a note in range. C4 is (4 + 1) * 12 + 0 = 60,
// and Bb3 is 48 + 11 - 1 = 58.
int parseNoteName(std::string_view name) {
    // Counted from C, where the octave number changes, although the letters start at A.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int key = kSemitone[name[0] - 'A'];
    size_t i = 1;
    // An accidental may cross the octave: Cb4 is 59, the same key as B3.
    if (name[i] == '#')
        key += 1, ++i;
    else if (name[i] == 'b')
        key -= 1, ++i;
    std::string_view octaveText = name.substr(i);
    // Two characters are enough for the usable octaves, from "-1" to "9".
    if (octaveText.empty() || octaveText.size() > 2) return -1;
    int octave = 0;
    auto [p, ec] = std::from_chars(octaveText.data(), octaveText.data() + octaveText.size(), octave);
    if (ec != std::errc() || p != octaveText.data() + octaveText.size()) return -1;
    int midi = (octave + 1) * 12 + key;
    // Within an accepted octave the ends still need this check: G9 is 127, while G#9 would be 128.
    return midi >= 0 && midi <= 127 ? midi : -1;
}

}  // namespace tf::soundgen
