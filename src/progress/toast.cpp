/*
 * Shows a message in a box and hides it after a real-time wait, unless a newer message came
 * meanwhile.
 */
#include "progress/toast.h"

#include "platform/ui/ui.h"

namespace tf {

void Toast::Show(std::string text) {
    if (!box || !label) return;
    label->text = std::move(text);
    box->setActive(true);
    // A newer message gets its own full time.
    startRoutine(hideLater(++shows_));
}

Routine Toast::hideLater(int shownAs) {
    co_await WaitRealSeconds(kShownSeconds);
    // With a second message at 1 s, the first timer wakes at 2.5 s holding 1 while shows_ is 2, so
    // the box stays until 3.5 s.
    if (shownAs == shows_ && box) box->setActive(false);
}

const std::string& Toast::shownText() const {
    static const std::string none;
    return label ? label->text : none;
}

bool Toast::shown() const { return box && box->activeInHierarchy(); }

}  // namespace tf
