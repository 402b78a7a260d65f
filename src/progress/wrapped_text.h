#pragma once
// A message over several label lines, broken between words: labels draw one line each.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class WrappedText : public ComponentOf<WrappedText> {
public:
    std::vector<ui::Text*> lines;
    int charsPerLine = 34;

    // What does not fit in the lines is cut with "...".
    void set(const std::string& message);
    std::string text() const;  // the lines joined by spaces

    void remap(const CloneMap& m) override {
        for (auto*& l : lines) m(l);
    }
};

}  // namespace tf
