#pragma once
// Paints a draw list with an SDL renderer, scaled and letterboxed into the window. Keeps one
// GPU texture per picture and uploads it again only when the picture's pixels change.
#include <memory>

#include "platform/ui/draw_list.h"

struct SDL_Renderer;

namespace tf::sdl {

struct Letterbox;

class QuadPainter {
public:
    explicit QuadPainter(SDL_Renderer* renderer);
    ~QuadPainter();
    QuadPainter(const QuadPainter&) = delete;
    QuadPainter& operator=(const QuadPainter&) = delete;

    // `now` in seconds drives the eviction of textures that were not drawn for a while.
    void paint(const DrawList& list, int outputWidth, int outputHeight, double now);

private:
    void paintBars(const DrawList& list, const Letterbox& box, int outputWidth, int outputHeight, double now);
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tf::sdl
