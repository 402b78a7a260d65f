/*
 * Turns a text script of timed input into events and plays them into a headless run. `load` reads
 * a file and hands its text to `parse`, which strips comments, has `read` fill one event per line,
 * sorts the events by time and then checks that each pointer's downs, moves and ups make sense
 * together. The first line refused ends parsing with a message, so a caller gets either a whole
 * script or none. `feed` then walks the sorted events with `next_`, which only moves forward, so
 * it is meant to be called with rising frame numbers.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "backends/headless/headless_runner.h"
#include "backends/sdl/sdl_backend.h"
#include "platform/ui/screen.h"

namespace tf::app {

namespace {

using Kind = ScriptedEvent::Kind;

// The whole word must be a finite number: "1.5" passes, while "1.5s" stops strtod short of the
// end, and "inf", "nan" or an overflowing "1e999" fail the finite test. `out` may be overwritten
// even when the answer is false.
bool number(const std::string& word, double& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

// Dropping \r matters because `load` reads in binary, so a line of a CRLF file still ends in one
// here.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// One line without its time; an empty answer means it was understood.
std::string read(std::istringstream& in, Vec2 canvas, ScriptedEvent& e) {
    // Both stay empty when the line runs out of words, and the form checks below then refuse it.
    std::string what, how;
    in >> what >> how;
    if (what == "key") {
        if (how != "down" && how != "up") return "a key goes \"down\" or \"up\"";
        e.kind = how == "down" ? Kind::KeyDown : Kind::KeyUp;
        // The rest of the line is the key, not just the next word, since names such as "Left Alt"
        // hold spaces.
        std::string rest;
        std::getline(in, rest);
        const std::string asked = trimmed(rest);
        if (asked.empty()) return "which key? (\"key " + how + " D\")";
        e.key = sdl::keyName(asked);
        if (e.key.empty()) return "no key is called \"" + asked + "\"";
        return {};
    }
    if (what == "text") {
        // One quoted string, as typed: \" and \\ stand for the quote and the backslash.
        std::string rest = how;
        // `how` already took the text's first word. Reading on by character keeps the spaces: for
        // "Ann Lee" in quotes, `how` is "Ann with its opening quote, and the loop adds the space
        // and Lee with the closing one.
        for (char c; in.get(c);) rest += c;
        rest = trimmed(rest);
        const std::string form = "text is one quoted string: text \"Ann\"";
        if (rest.size() < 2 || rest.front() != '"') return form;
        std::string typed;
        std::size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            // Steps over the backslash so that the character after it is taken literally and
            // cannot end the string. A backslash before anything else is kept as typed.
            if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) ++i;
            typed += rest[i];
        }
        // The loop ran off the end, so there was no closing quote.
        if (i >= rest.size()) return form;
        if (i + 1 != rest.size()) return "unexpected \"" + rest.substr(i + 1) + "\" after the text";
        if (typed.empty()) return "the text is empty";
        e.kind = Kind::Text;
        e.text = typed;
        return {};
    }
    if (what == "pointer" || what == "wheel") {
        std::vector<std::string> words;
        // A wheel line has no verb, so the word read as `how` is already its X.
        if (what == "wheel" && !how.empty()) words.push_back(how);
        for (std::string w; in >> w;) words.push_back(w);
        double v[3];
        // The count is tested before `words[i]` is touched, so a short line is refused without
        // reading past the end. After the loop all of `v` is set.
        for (std::size_t i = 0; i < 3; ++i)
            if (words.size() != 3 || !number(words[i], v[i]))
                return what == "wheel" ? "a wheel turn is \"wheel X Y LINES\""
                                       : "a pointer event is \"pointer " + how + " ID X Y\"";
        if (what == "pointer") {
            if (how != "down" && how != "move" && how != "up")
                return "a pointer goes \"down\", \"move\" or \"up\"";
            e.kind = how == "down" ? Kind::PointerDown : how == "move" ? Kind::PointerMove : Kind::PointerUp;
            // Checked while still a double, so 2.5 is refused rather than cut to 2, and a huge
            // value never reaches the int conversion.
            if (v[0] != std::floor(v[0]) || v[0] < 0 || v[0] >= InputScript::kMaxPointers)
                return "pointer ids go from 0 to " + std::to_string(InputScript::kMaxPointers - 1);
            e.pointer = int(v[0]);
            e.pos = {float(v[1]), float(v[2])};
        } else {
            e.kind = Kind::Wheel;
            e.pos = {float(v[0]), float(v[1])};
            e.lines = float(v[2]);
        }
        // The edges count as on the canvas: x equal to its width is accepted.
        if (e.pos.x < 0 || e.pos.x > canvas.x || e.pos.y < 0 || e.pos.y > canvas.y)
            return "the point is off the " + std::to_string(int(canvas.x)) + "x" +
                   std::to_string(int(canvas.y)) + " canvas";
        return {};
    }
    // The remaining events are exactly two words long.
    std::string extra;
    if (in >> extra) return "unexpected \"" + extra + "\"";
    if (what == "focus" && (how == "lost" || how == "gained")) {
        e.kind = how == "lost" ? Kind::FocusLost : Kind::FocusGained;
        return {};
    }
    if (what == "window" && (how == "minimised" || how == "restored")) {
        e.kind = how == "minimised" ? Kind::Minimised : Kind::Restored;
        return {};
    }
    return "expected key, pointer, wheel, text, focus or window after the time";
}

}  // namespace

long long InputScript::frameOf(double seconds) {
    // The small slack absorbs rounding in the division: a time meant as frame 6 that comes out a
    // hair above 6 would otherwise round up to 7. At 60 frames a second, 0.5 s gives frame 30 and
    // 0.51 s (30.6) gives 31.
    return std::max(0LL, (long long)std::ceil(seconds / HeadlessRunner::kFrameSeconds - 1e-6));
}

std::optional<InputScript> InputScript::parse(const std::string& text, const std::string& name, Vec2 canvas,
                                              std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    int n = 0;
    auto refuse = [&](int line, const std::string& why) {
        error = name + ":" + std::to_string(line) + ": " + why;
        return std::nullopt;
    };
    for (std::string line; std::getline(lines, line);) {
        ++n;
        // A # starts a comment, except inside a text event's quotes.
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Skips the escaped character, so \" inside a text does not end the quotes and expose
            // a later # as a comment.
            if (quoted && line[i] == '\\') {
                ++i;
            } else if (line[i] == '"') {
                quoted = !quoted;
            } else if (line[i] == '#' && !quoted) {
                line.erase(i);
                break;
            }
        }
        std::istringstream in(line);
        std::string time;
        // Blank and comment-only lines are skipped but still counted in `n`, which keeps reported
        // line numbers right.
        if (!(in >> time)) continue;
        ScriptedEvent e;
        e.line = n;
        if (!number(time, e.at) || e.at < 0)
            return refuse(n, "a line starts with its time in seconds, from 0");
        if (const std::string why = read(in, canvas, e); !why.empty()) return refuse(n, why);
        script.events_.push_back(std::move(e));
    }
    // Lines may be written in any order. Stability keeps events of equal time in file order, so a
    // down and an up at the same moment are not swapped.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.at < b.at; });
    // A pointer moves and lifts only while it is down, as a finger does.
    std::map<int, bool> down;
    // Runs after the sort because what counts is the order of play, not of writing; `e.line` still
    // points at the line in the file. A pointer left down at the end is accepted.
    for (const ScriptedEvent& e : script.events_) {
        if (e.kind == Kind::PointerDown && down[e.pointer])
            return refuse(e.line, "pointer " + std::to_string(e.pointer) + " is down already");
        if ((e.kind == Kind::PointerMove || e.kind == Kind::PointerUp) && !down[e.pointer])
            return refuse(e.line, "pointer " + std::to_string(e.pointer) + " is not down");
        if (e.kind == Kind::PointerDown) down[e.pointer] = true;
        if (e.kind == Kind::PointerUp) down[e.pointer] = false;
    }
    return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& file, Vec2 canvas,
                                             std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file leaves `text` empty, which parses to a script with no events.
    text << in.rdbuf();
    return parse(text.str(), file.string(), canvas, error);
}

void InputScript::feed(HeadlessRunner& runner, long long frame) {
    // Stops at the first event not yet due, which is enough because the events are in time order.
    // If frames were skipped, everything overdue is handed over now, in order.
    for (; next_ < events_.size() && frameOf(events_[next_].at) <= frame; ++next_) {
        const ScriptedEvent& e = events_[next_];
        switch (e.kind) {
            case Kind::KeyDown:
                // As in the window, where these keys also edit the text field that has the focus.
                if (e.key == "Return" || e.key == "Keypad Enter") runner.typeText("", true);
                // The edit reaches the text field before the key press itself is reported.
                if (e.key == "Backspace") runner.backspace();
                runner.keyDown(e.key);
                break;
            case Kind::KeyUp:
                runner.keyUp(e.key);
                break;
            case Kind::PointerDown:
                runner.pointerDownCanvas(e.pos, e.pointer);
                break;
            case Kind::PointerMove:
                runner.pointerMoveCanvas(e.pos, e.pointer);
                break;
            case Kind::PointerUp:
                runner.pointerUpCanvas(e.pos, e.pointer);
                break;
            case Kind::FocusLost:
                runner.loseFocus();
                break;
            case Kind::FocusGained:
                runner.gainFocus();
                break;
            case Kind::Minimised:
                runner.minimise();
                break;
            case Kind::Restored:
                runner.restore();
                break;
            case Kind::Wheel:
                runner.wheel(e.pos, e.lines);
                break;
            case Kind::Text:
                runner.typeText(e.text);
                break;
        }
    }
}

}  // namespace tf::app
