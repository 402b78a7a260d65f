/*
 * Turns a list of quads into SDL draw calls for one frame. A quad is mapped from canvas to window
 * pixels, rotated, cut to its clip on the CPU and appended to a shared batch, which goes out when
 * the texture or blending changes and at the end of a list. Picture textures and a few composed
 * backdrops are kept across frames, the latter to replace drawing the still layers one by one.
 * Painting runs back to front, as clear, bars, backdrop and quads, since each step covers what
 * lies under it; unused textures are dropped last.
 */
#define SDL_MAIN_HANDLED
#include "backends/sdl/quad_painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/sdl/edge_colour.h"
#include "backends/sdl/letterbox.h"
#include "backends/sdl/polygon_clip.h"
#include "platform/core/log.h"

namespace tf::sdl {
namespace {

// Pictures drawn within this many seconds keep their texture.
constexpr double kTextureKeepSeconds = 3;

// Owns one texture per picture id, along with the version and size it was made from. The renderer
// must outlive the cache, since the destructor hands the textures back to SDL.
class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache() {
        for (auto& [id, entry] : entries_)
            if (entry.texture) SDL_DestroyTexture(entry.texture);
    }

    // Null when the texture cannot be made; that is not retried until the picture changes.
    SDL_Texture* get(const Image& image, double now) {
        Entry& e = entries_[image.id()];
        e.lastUsed = now;
        // A texture's size is fixed once made, so a picture that changed size gets a new one. When
        // only the pixels changed, the old texture is kept and filled again.
        if (e.texture && (e.width != image.width() || e.height != image.height())) {
            SDL_DestroyTexture(e.texture);
            e = Entry{nullptr, 0, 0, 0, now};
        }
        if (e.version == image.version()) return e.texture;
        // Noted before the texture is made: after a failure the next call finds the same version
        // and returns the null texture at once, so the error is not logged again every frame.
        e.version = image.version();
        if (!e.texture) {
            e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          image.width(), image.height());
            if (!e.texture) {
                Log::error("render: no texture for a " + std::to_string(image.width()) + "x" +
                           std::to_string(image.height()) + " picture: " + SDL_GetError());
                return nullptr;
            }
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
            e.width = image.width();
            e.height = image.height();
        }
        const std::vector<std::uint32_t> pixels = withEdgeColour(image);
        // The pitch is in bytes, four a pixel with no padding between rows: 400 for a picture 100
        // wide.
        SDL_UpdateTexture(e.texture, nullptr, pixels.data(), image.width() * 4);
        return e.texture;
    }

    // Sweeps at most once a second, so a texture can outlive its limit a little: last drawn at
    // 10.0, it survives a sweep at 12.9 and goes in one at 13.9.
    void evictUnused(double now) {
        if (now - lastSweep_ < 1) return;
        lastSweep_ = now;
        std::erase_if(entries_, [&](auto& item) {
            if (now - item.second.lastUsed <= kTextureKeepSeconds) return false;
            if (item.second.texture) SDL_DestroyTexture(item.second.texture);
            return true;
        });
    }

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        double lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    double lastSweep_ = 0;
};

// Clamped first, since a larger value would not fit eight bits: 1.2 gives 255, while 0.5 gives
// 127.5, rounded to 128.
Uint8 channel(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

}  // namespace

struct QuadPainter::State {
    SDL_Renderer* renderer;
    TextureCache textures;
    // Solid quads are drawn with a white texel, so every quad takes the same path.
    SDL_Texture* white = nullptr;
    // Consecutive quads with the same texture and blending go to the GPU in one call.
    struct Batch {
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    } batch;

    // Composed backdrops, a few looks at a time, each at the size the canvas has in the window.
    struct Backdrop {
        SDL_Texture* texture = nullptr;
        std::uint64_t key = 0;
        int width = 0, height = 0;
        double lastUsed = 0;
    };
    // Told apart by key and pixel size, so resizing the window composes a new one; those of the
    // old size stay until newer ones push them out.
    std::vector<Backdrop> backdrops;
    // Once false it stays false, and the still layers are then drawn quad by quad in every frame.
    bool targetsWork = true;

    explicit State(SDL_Renderer* r) : renderer(r), textures(r) {
        targetsWork = SDL_RenderTargetSupported(r) == SDL_TRUE;
        white = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
        // All four bytes are equal, so their order does not matter, and multiplying by white
        // leaves just the quad's tint.
        const std::uint32_t px = 0xffffffffu;
        if (white) SDL_UpdateTexture(white, nullptr, &px, 4);
    }
    ~State() {
        for (Backdrop& b : backdrops) SDL_DestroyTexture(b.texture);
        if (white) SDL_DestroyTexture(white);
    }

    // Quads as the window shows them; `clipArea` keeps them out of the letterbox bars.
    void addAll(const std::vector<DrawQuad>& quads, const Letterbox& box, const SDL_Rect& clipArea,
                double now) {
        for (const DrawQuad& q : quads) {
            SDL_Texture* texture = white;
            if (q.image) {
                // An empty picture has nothing to upload, and its zero size would be a divisor in
                // add().
                if (q.image->width() <= 0 || q.image->height() <= 0) continue;
                // Asked for before the clip test, so a picture that is clipped away entirely still
                // counts as used.
                texture = textures.get(*q.image, now);
            }
            if (!texture) continue;
            // Clip rects are in canvas pixels; nothing may spill into the bars.
            const Vec2 c0 = canvasToWindow(box, {float(q.clip.x), float(q.clip.y)});
            const Vec2 c1 = canvasToWindow(box, {float(q.clip.x + q.clip.w), float(q.clip.y + q.clip.h)});
            const float clip[4] = {std::max(c0.x, float(clipArea.x)), std::max(c0.y, float(clipArea.y)),
                                   std::min(c1.x, float(clipArea.x + clipArea.w)),
                                   std::min(c1.y, float(clipArea.y + clipArea.h))};
            if (clip[0] >= clip[2] || clip[1] >= clip[3]) continue;
            add(q, texture, clip, box);
        }
        // Nothing may stay pending here: callers go on to copy a texture or switch the render
        // target, and leftover quads would land too late or in the wrong place.
        flush();
    }

    // The backdrop of `list` composed into a texture of the canvas' size in the window, made on
    // first use of its look. Null when the renderer cannot draw into textures.
    SDL_Texture* backdrop(const DrawList& list, const Letterbox& box, const SDL_Rect& area, double now) {
        constexpr std::size_t kBackdropsKept = 4;
        if (!targetsWork || area.w <= 0 || area.h <= 0) return nullptr;
        for (Backdrop& b : backdrops)
            if (b.key == list.backdropKey && b.width == area.w && b.height == area.h) {
                b.lastUsed = now;
                return b.texture;
            }
        if (backdrops.size() >= kBackdropsKept) {
            auto oldest = std::min_element(backdrops.begin(), backdrops.end(),
                                           [](auto& x, auto& y) { return x.lastUsed < y.lastUsed; });
            SDL_DestroyTexture(oldest->texture);
            backdrops.erase(oldest);
        }
        SDL_Texture* t =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, area.w, area.h);
        if (!t || SDL_SetRenderTarget(renderer, t) != 0) {
            Log::info(std::string("render: backdrops drawn layer by layer (") + SDL_GetError() + ")");
            if (t) SDL_DestroyTexture(t);
            targetsWork = false;
            return nullptr;
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        const Color& bg = list.clearColor;
        // The layers blend onto the same opaque ground as they would in the window, so the
        // composed picture matches drawing them directly.
        SDL_SetRenderDrawColor(renderer, channel(bg.r), channel(bg.g), channel(bg.b), 255);
        SDL_RenderClear(renderer);
        // Same scale, moved so that the canvas starts at the texture's own corner: with box.x and
        // area.x both 120, the new x is 0.
        const Letterbox inside{box.x - float(area.x), box.y - float(area.y), box.scale, box.width,
                               box.height};
        addAll(list.backdrop, inside, SDL_Rect{0, 0, area.w, area.h}, now);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        // Copied pixel for pixel: nearest sampling gives the same picture and lets software GL take
        // its plain-copy path.
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        backdrops.push_back({t, list.backdropKey, area.w, area.h, now});
        return t;
    }

    // The blend mode belongs to the texture, and one picture may be drawn both ways in a frame, so
    // it is set for each batch just before drawing.
    void flush() {
        if (batch.vertices.empty()) return;
        SDL_SetTextureBlendMode(batch.texture, batch.blend);
        SDL_RenderGeometry(renderer, batch.texture, batch.vertices.data(), int(batch.vertices.size()),
                           batch.indices.data(), int(batch.indices.size()));
        batch.vertices.clear();
        batch.indices.clear();
    }

    // `clip` is in window pixels: left, top, right, bottom.
    void add(const DrawQuad& q, SDL_Texture* texture, const float clip[4], const Letterbox& box) {
        const Vec2 centre = canvasToWindow(box, {q.dx + q.dw / 2, q.dy + q.dh / 2});
        const float hx = q.dw / 2 * box.scale, hy = q.dh / 2 * box.scale;
        // Counter-clockwise on a y-down screen; zero stays exact without trigonometry.
        float c = 1, s = 0;
        if (q.rotation != 0) {
            const float rad = q.rotation * std::numbers::pi_v<float> / 180;
            c = std::cos(rad);
            s = std::sin(rad);
        }
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        if (q.image) {
            // Source pixels become fractions of the picture: sx 64 and sw 32 in a width of 128
            // give u from 0.5 to 0.75.
            u0 = q.sx / q.image->width();
            v0 = q.sy / q.image->height();
            u1 = (q.sx + q.sw) / q.image->width();
            v1 = (q.sy + q.sh) / q.image->height();
        }
        ClipVertex poly[kMaxClippedVertices];
        const float corners[4][4] = {
            {-hx, -hy, u0, v0}, {hx, -hy, u1, v0}, {hx, hy, u1, v1}, {-hx, hy, u0, v1}};
        // Corners go round the quad in order, as clipping needs. At 90 degrees c is 0 and s is 1,
        // so the top right corner (hx, -hy) lands at (-hy, -hx) from the centre, now the top left.
        for (int i = 0; i < 4; ++i) {
            const auto& k = corners[i];
            poly[i] = {centre.x + k[0] * c + k[1] * s, centre.y - k[0] * s + k[1] * c, k[2], k[3]};
        }
        const int count = clipToRect(poly, 4, clip[0], clip[1], clip[2], clip[3]);
        if (count < 3) return;

        const SDL_BlendMode blend = q.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        // Reached only by quads with something left to show, so a clipped one never splits a
        // batch. Pending quads go out first, which keeps the list's drawing order.
        if (texture != batch.texture || blend != batch.blend) {
            flush();
            batch.texture = texture;
            batch.blend = blend;
        }
        const SDL_Color colour{channel(q.tint.r), channel(q.tint.g), channel(q.tint.b), channel(q.tint.a)};
        const int first = int(batch.vertices.size());
        for (int i = 0; i < count; ++i)
            batch.vertices.push_back({{poly[i].x, poly[i].y}, colour, {poly[i].u, poly[i].v}});
        // A fan from the first corner, valid because the clipped shape is convex. Five corners
        // starting at vertex 8 give 8-9-10, 8-10-11 and 8-11-12.
        for (int i = 1; i + 1 < count; ++i)
            batch.indices.insert(batch.indices.end(), {first, first + i, first + i + 1});
    }
};

QuadPainter::QuadPainter(SDL_Renderer* renderer) : state_(std::make_unique<State>(renderer)) {}
QuadPainter::~QuadPainter() = default;

void QuadPainter::paint(const DrawList& list, int outputWidth, int outputHeight, double now) {
    SDL_Renderer* r = state_->renderer;
    const Letterbox box = Letterbox::fit(outputWidth, outputHeight);
    const Vec2 near = canvasToWindow(box, {0, 0});
    const Vec2 far = canvasToWindow(box, {box.width, box.height});
    // The canvas in whole pixels. It is both the size of the backdrop's texture and the place it
    // is copied to, so that copy needs no scaling.
    const SDL_Rect area{int(std::lround(near.x)), int(std::lround(near.y)), int(std::lround(far.x - near.x)),
                        int(std::lround(far.y - near.y))};

    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    const Color& clear = list.clearColor;
    SDL_SetRenderDrawColor(r, channel(clear.r), channel(clear.g), channel(clear.b), 255);
    // Covers the whole window, so the bars have the clear colour when there is no picture to fill
    // them.
    SDL_RenderClear(r);
    if (area.w < outputWidth || area.h < outputHeight) paintBars(list, box, outputWidth, outputHeight, now);
    // The layers that never move are one opaque picture, copied with blending off.
    SDL_Texture* backdrop = list.backdropKey ? state_->backdrop(list, box, area, now) : nullptr;
    if (backdrop) {
        SDL_RenderCopy(r, backdrop, nullptr, &area);
    } else {
        // The bars' picture may have been painted across the canvas area too, so the area gets its
        // plain ground back before the layers blend onto it.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, channel(clear.r), channel(clear.g), channel(clear.b), 255);
        SDL_RenderFillRect(r, &area);
        state_->addAll(list.backdrop, box, area, now);
    }
    state_->addAll(list.quads, box, area, now);
    // Comes after all drawing, when this frame's pictures carry the current time and no pending
    // batch refers to a texture.
    state_->textures.evictUnused(now);
}

// The scene's background, enlarged to cover the whole window and dimmed, shows in the bars.
void QuadPainter::paintBars(const DrawList& list, const Letterbox& box, int outputWidth, int outputHeight,
                            double now) {
    const BarFill fill = barFill(list, {box.x, box.y, box.width * box.scale, box.height * box.scale},
                                 outputWidth, outputHeight, box.scale);
    if (!fill.quad.image) return;
    SDL_Texture* texture = state_->textures.get(*fill.quad.image, now);
    if (!texture) return;
    const DrawQuad& q = fill.quad;
    // Whole source pixels, at least one each way: an sw of 0.4 would otherwise truncate to an
    // empty rectangle.
    const SDL_Rect src{int(q.sx), int(q.sy), std::max(1, int(q.sw)), std::max(1, int(q.sh))};
    const SDL_FRect dst{q.dx, q.dy, q.dw, q.dh};
    SDL_SetTextureColorMod(texture, channel(q.tint.r), channel(q.tint.g), channel(q.tint.b));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(state_->renderer, texture, &src, &dst);
    // The texture is shared with any quad that shows the same picture, so the dimming is taken off
    // again after the copy.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
}

}  // namespace tf::sdl
