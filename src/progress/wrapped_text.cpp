/*
 * Spreads a message over a fixed set of labels and reads it back from them.
 */
#include "progress/wrapped_text.h"

#include <sstream>

namespace tf {
namespace {
// Counts UTF-8 characters rather than bytes: continuation bytes look like 10xxxxxx and are
// skipped, so "é" counts once.
std::size_t glyphs(const std::string& s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

void WrappedText::set(const std::string& message) {
    std::vector<std::string> out(1);
    std::istringstream words(message);
    std::string word;
    while (words >> word) {
        std::string& line = out.back();
        // The 1 is the joining space: at 34 per line, a line of 30 takes a word of 3 but not one
        // of 4. A longer word than that gets a line to itself, unbroken.
        if (!line.empty() && glyphs(line) + 1 + glyphs(word) > std::size_t(charsPerLine)) {
            out.emplace_back(word);
        } else {
            line += (line.empty() ? "" : " ") + word;
        }
    }
    if (out.size() > lines.size() && !lines.empty()) {
        out.resize(lines.size());
        out.back() += " ...";
    }
    // Labels beyond the message are emptied, so no text of an earlier one remains.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i]) lines[i]->text = i < out.size() ? out[i] : "";
}

std::string WrappedText::text() const {
    std::string all;
    for (const ui::Text* l : lines)
        if (l && !l->text.empty()) all += (all.empty() ? "" : " ") + l->text;
    return all;
}

}  // namespace tf
