#pragma once
// How long after a frame begins it is on screen, as the window's last frames went: painting it
// takes a while, and with vsync the present waits for the display, so a frame may show most of a
// refresh after its clock was read. The median of the last frames, so that one stalled frame does
// not move every tile after it.
#include <algorithm>
#include <array>
#include <cstddef>

namespace tf::app {

class FrameShownDelay {
public:
    // Beyond this a frame was held up by something other than the display (a minimised window, a
    // busy machine): tiles drawn that far ahead would be further off than late ones.
    static constexpr double kMostSeconds = 0.05;

    void add(double seconds) {
        last_[next_ % last_.size()] = std::clamp(seconds, 0.0, kMostSeconds);
        ++next_;
    }
    double seconds() const {
        const std::size_t n = std::min(next_, last_.size());
        if (n == 0) return 0;
        std::array<double, kFrames> sorted = last_;
        std::nth_element(sorted.begin(), sorted.begin() + n / 2, sorted.begin() + n);
        return sorted[n / 2];
    }

private:
    static constexpr std::size_t kFrames = 15;
    std::array<double, kFrames> last_{};
    std::size_t next_ = 0;
};

}  // namespace tf::app
