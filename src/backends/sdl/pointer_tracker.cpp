/*
 * Keeps a list of the pointers now held and appends Down, Move and Up events in canvas pixels to
 * the caller's vector. The finger and mouse calls all go through press, move and release, which
 * look the pointer up in that list first. Moves and releases without a known press are dropped, so
 * an Up always follows a Down of the same id.
 */
#include "backends/sdl/pointer_tracker.h"

#include <algorithm>

namespace tf::sdl {

using Phase = PointerInput::Phase;

void PointerTracker::fingerDown(std::int64_t finger, Vec2 window, std::vector<PointerInput>& out) {
    press(false, finger, window, out);
}
void PointerTracker::fingerMove(std::int64_t finger, Vec2 window, std::vector<PointerInput>& out) {
    move(false, finger, window, out);
}
void PointerTracker::fingerUp(std::int64_t finger, Vec2 window, std::vector<PointerInput>& out) {
    release(false, finger, window, out);
}
void PointerTracker::mouseDown(Vec2 window, std::vector<PointerInput>& out) { press(true, 0, window, out); }
void PointerTracker::mouseMove(Vec2 window, std::vector<PointerInput>& out) { move(true, 0, window, out); }
void PointerTracker::mouseUp(Vec2 window, std::vector<PointerInput>& out) { release(true, 0, window, out); }

void PointerTracker::releaseAll(std::vector<PointerInput>& out) {
    // The stored positions are already canvas pixels, so no mapping is needed. With the list
    // emptied, a release that arrives late finds nothing and sends no second Up.
    for (const Held& h : held_) out.push_back({h.id, Phase::Up, h.pos});
    held_.clear();
}

PointerTracker::Held* PointerTracker::find(bool mouse, std::int64_t finger) {
    // There is one mouse, so its finger number is ignored. The pointer returned leads into held_
    // and is good only until that vector changes.
    auto it = std::find_if(held_.begin(), held_.end(),
                           [&](const Held& h) { return h.mouse == mouse && (mouse || h.finger == finger); });
    return it == held_.end() ? nullptr : &*it;
}

int PointerTracker::freeFingerId() const {
    // With ids 1 and 3 held, the next finger gets 2. The search ends because only finitely many
    // ids are held.
    for (int id = 1;; ++id)
        if (std::none_of(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; })) return id;
}

void PointerTracker::press(bool mouse, std::int64_t finger, Vec2 window, std::vector<PointerInput>& out) {
    // A second press without a release in between (a lost event) continues the same pointer.
    if (find(mouse, finger)) return move(mouse, finger, window, out);
    Held h{mouse, finger, mouse ? kMouseId : freeFingerId(), windowToCanvas(box_, window)};
    held_.push_back(h);
    out.push_back({h.id, Phase::Down, h.pos});
}

void PointerTracker::move(bool mouse, std::int64_t finger, Vec2 window, std::vector<PointerInput>& out) {
    Held* h = find(mouse, finger);
    if (!h) return;  // a mouse without its button held, or a finger whose press we never saw
    h->pos = windowToCanvas(box_, window);
    out.push_back({h->id, Phase::Move, h->pos});
}

void PointerTracker::release(bool mouse, std::int64_t finger, Vec2 window, std::vector<PointerInput>& out) {
    Held* h = find(mouse, finger);
    if (!h) return;
    out.push_back({h->id, Phase::Up, windowToCanvas(box_, window)});
    // Erasing invalidates h, so the Up event has to be built before this.
    held_.erase(held_.begin() + (h - held_.data()));
}

}  // namespace tf::sdl
