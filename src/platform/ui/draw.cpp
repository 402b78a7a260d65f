/*
 * Flattens a scene into textured quads in canvas pixels, appended to the caller's draw list.
 * paintScene gathers sprites and particle systems, sorts them, maps them from world to canvas,
 * keys the backdrop and then hands over to paintOverlay for the UI. paintOverlay and uiHitTest
 * both work from the list collectUi builds, one forwards and the other backwards, so what is hit
 * agrees with what is drawn on top. UI rectangles keep y up until uiQuad and toClip flip them.
 * Scratch lists are kept per thread between calls, and they hold raw pointers that are good only
 * during the call that filled them.
 */
#include "platform/ui/draw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/ui/camera.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text_cache.h"
#include "platform/ui/ui.h"

namespace tf {

namespace {

// The flip starts from the rectangle's top edge, since a clip is anchored at its top left: on a
// 960 high canvas, y 100 and height 50 give a clip y of 810.
ClipRect toClip(const Rect& uiRect) {
    ClipRect c;
    c.x = int(std::floor(uiRect.x));
    c.y = int(std::floor(canvasHeight() - (uiRect.y + uiRect.h)));
    c.w = int(std::ceil(uiRect.w));
    c.h = int(std::ceil(uiRect.h));
    return c;
}

// Rectangles that don't meet give a size of zero, never a negative one: spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and a width of 0.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// A quad from a UI rectangle (y up) and an image region.
void uiQuad(DrawList& out, const Image* img, float sx, float sy, float sw, float sh, Rect r, Color tint,
            const Rect& clip) {
    // Callers rely on this to drop degenerate pieces, such as the empty cells of a nine-slice.
    if (r.w <= 0 || r.h <= 0 || tint.a <= 0) return;
    DrawQuad q;
    q.image = img;
    q.sx = sx, q.sy = sy, q.sw = sw, q.sh = sh;
    q.dx = r.x;
    q.dy = canvasHeight() - (r.y + r.h);
    q.dw = r.w;
    q.dh = r.h;
    q.tint = tint;
    q.clip = toClip(clip);
    out.quads.push_back(q);
}

// Filled is tested first, so a filled image ignores its borders and preserveAspect. Without a
// picture the source size is zero and the quad becomes a solid rectangle of the image's colour.
void paintImage(DrawList& out, const ui::Image& im, Rect r, const Rect& clip) {
    const Image* img = im.sprite ? im.sprite->image.get() : nullptr;
    const float iw = img ? float(img->width()) : 0, ih = img ? float(img->height()) : 0;
    if (im.type == ui::Image::Type::Filled) {
        // The same fraction cuts both source and destination, so the picture is revealed rather
        // than squeezed. Horizontal grows from the left, the other method from the bottom: at 0.25
        // a 200 pixel high picture shows its rows 150 to 200 in the lowest quarter of the box.
        const float f = std::clamp(im.fillAmount, 0.f, 1.f);
        if (f <= 0) return;
        if (im.fillMethod == ui::Image::FillMethod::Horizontal)
            uiQuad(out, img, 0, 0, iw * f, ih, {r.x, r.y, r.w * f, r.h}, im.color, clip);
        else
            uiQuad(out, img, 0, ih * (1 - f), iw, ih * f, {r.x, r.y, r.w, r.h * f}, im.color, clip);
        return;
    }
    if (im.type == ui::Image::Type::Sliced && img && im.sprite->sliced()) {
        const float* b = im.sprite->border;  // left, bottom, right, top in image pixels
        const float l = b[0], bo = b[1], rr = b[2], t = b[3];
        // Borders keep their pixel size until the box is too small for them, then all shrink
        // together. Borders of 30 + 30 in a box 40 wide scale by 2/3 to 20 each, leaving the
        // middle column no width. The inner max avoids dividing by zero when one axis has no
        // border.
        const float scale = std::min({1.f, r.w / std::max(1.f, l + rr), r.h / std::max(1.f, t + bo)});
        const float xs[4] = {r.x, r.x + l * scale, r.x + r.w - rr * scale, r.x + r.w};
        // Listed from the top down although y points up, so that index j names the same row here
        // and in `vs`, whose image rows also run downwards.
        const float ys[4] = {r.y + r.h, r.y + r.h - t * scale, r.y + bo * scale, r.y};  // top to bottom
        const float us[4] = {0, l, iw - rr, iw};
        const float vs[4] = {0, t, ih - bo, ih};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                uiQuad(out, img, us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j],
                       {xs[i], ys[j + 1], xs[i + 1] - xs[i], ys[j] - ys[j + 1]}, im.color, clip);
        return;
    }
    if (im.preserveAspect && img && iw > 0 && ih > 0) {
        // The smaller ratio fits the whole picture inside: 200 x 100 in a 100 x 100 box gives k =
        // 0.5, so 100 x 50 about the same centre.
        const float k = std::min(r.w / iw, r.h / ih);
        const Vec2 c = r.center();
        r = Rect::centered(c, {iw * k, ih * k});
    }
    uiQuad(out, img, 0, 0, iw, ih, r, im.color, clip);
}

// `y` is the bottom edge of the line with y up, and `k` the scale the caller chose, so that the
// lines of one block share a size.
void paintLine(DrawList& out, const Image* img, const ui::Text& t, Rect r, float y, float k,
               const Rect& clip) {
    const float w = float(img->width()) * k, h = float(img->height()) * k;
    float x = r.x;
    if (t.align == ui::Text::Align::Center) x = r.x + (r.w - w) / 2;
    if (t.align == ui::Text::Align::Right) x = r.x + r.w - w;
    // Drawn first so that the text covers it, 2 pixels right and 2 down. Its alpha is multiplied
    // by the text's, so a fading label takes its shadow with it.
    if (t.shadow.a > 0) {
        Color s = t.shadow;
        s.a *= t.color.a;
        uiQuad(out, img, 0, 0, float(img->width()), float(img->height()), {x + 2, y - 2, w, h}, s, clip);
    }
    uiQuad(out, img, 0, 0, float(img->width()), float(img->height()), {x, y, w, h}, t.color, clip);
}

// Breaks a label into lines no wider than its box, at spaces; a word wider than the box gets a
// line of its own (and shrinks).
std::vector<std::string> wrapped(TextCache& cache, const ui::Text& t, float width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    const std::string& s = t.text;
    // The bound includes s.size() so that a trailing space still yields its last, empty word; i
    // then becomes size + 1 and the loop ends.
    while (i <= s.size()) {
        const std::size_t space = std::min(s.find(' ', i), s.size());
        const std::string word = s.substr(i, space - i);
        const std::string candidate = line.empty() ? word : line + " " + word;
        const Image* img = cache.get(candidate, t.fontSize, t.bold);
        // Width is measured on the picture of the whole joined line. The test for an empty line
        // lets an overlong word through, which paintText then shrinks.
        if (!line.empty() && img && float(img->width()) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        i = space + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Wrapped labels are drawn as a block of lines and return early; the caret belongs to the
// single-line path.
void paintText(DrawList& out, TextCache& cache, const ui::Text& t, Rect r, const Rect& clip) {
    if (t.wrap) {
        std::vector<const Image*> imgs;
        float height = 0, widest = 0;
        for (const std::string& line : wrapped(cache, t, r.w))
            if (const Image* img = cache.get(line, t.fontSize, t.bold)) {
                // These pointers are used after further lookups, so this relies on the cache
                // keeping earlier pictures alive until the block is painted.
                imgs.push_back(img);
                height += float(img->height());
                widest = std::max(widest, float(img->width()));
            }
        if (imgs.empty()) return;
        // One scale for the whole block, never above 1: a widest line of 250 in a box 200 wide
        // gives 0.8, and a height of 120 in 100 gives 0.83, so 0.8 is used.
        const float k = std::min({1.f, r.w / std::max(1.f, widest), r.h / std::max(1.f, height)});
        float y = r.y + (r.h + height * k) / 2;  // top of the block, y up
        for (const Image* img : imgs) {
            // Steps down before painting because paintLine wants the line's bottom edge.
            y -= float(img->height()) * k;
            paintLine(out, img, t, r, y, k, clip);
        }
        return;
    }
    // Empty text has no picture but still reaches the caret below, with a drawn width of 0.
    const Image* img = t.text.empty() ? nullptr : cache.get(t.text, t.fontSize, t.bold);
    float drawnWidth = 0;
    if (img) {
        const float w = float(img->width()), h = float(img->height());
        // Labels shrink to fit their box rather than spill out of it.
        const float k = std::min({1.f, r.w / std::max(1.f, w), r.h / std::max(1.f, h)});
        paintLine(out, img, t, r, r.y + (r.h - h * k) / 2, k, clip);
        drawnWidth = w * k;
    }
    if (t.caret) {
        // The text cursor of a field being typed into: just after the text, never part of it.
        float x = r.x + drawnWidth;
        // The right end of centred text: 80 pixels of text in a box 200 wide end at (200 + 80) / 2
        // = 140.
        if (t.align == ui::Text::Align::Center) x = r.x + (r.w + drawnWidth) / 2;
        if (t.align == ui::Text::Align::Right) x = r.x + r.w;
        const float h = std::min(r.h, float(t.fontSize) * 1.15f);
        uiQuad(out, nullptr, 0, 0, 1, 1, {x + 3, r.y + (r.h - h) / 2, 3, h}, t.color, clip);
    }
}

Rect scaledAboutCentre(Rect r, Vec2 s) {
    if (s.x == 1 && s.y == 1) return r;
    return Rect::centered(r.center(), {r.w * s.x, r.h * s.y});
}

// `rect` includes the object's own scale. `clip` comes from the masks above it, not from a mask of
// its own. Both have y up.
struct UiItem {
    GameObject* obj;
    Rect rect;
    Rect clip;
};

// Every active UI object of every canvas, in drawing order, with its rectangle and clip.
void collectUi(Scene& scene, std::vector<UiItem>& items) {
    thread_local std::vector<std::pair<ui::Canvas*, GameObject*>> canvases;
    canvases.clear();
    scene.forEachActive([&](GameObject& o) {
        if (auto* c = o.getByRole<ui::Canvas>(DrawRole::Canvas); c && c->enabled()) {
            // Nested canvases draw with their parents.
            for (GameObject* p = o.parent(); p; p = p->parent())
                if (p->getByRole<ui::Canvas>(DrawRole::Canvas)) return;
            canvases.push_back({c, &o});
        }
    });
    // Stable, so canvases with equal sortingOrder stay in the order the scene visits them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto& a, auto& b) { return a.first->sortingOrder < b.first->sortingOrder; });
    const Rect screen{0, 0, canvasWidth(), canvasHeight()};
    struct Walk {
        std::vector<UiItem>& items;
        const Rect& screen;
        // `parentRect`: the parent's own rectangle, where it has one, worked out on the way down
        // rather than again from the top for every child.
        void operator()(GameObject& o, Rect clip, const Rect* parentRect) const {
            if (!o.activeInHierarchy()) return;
            Rect own, r = screen;
            const auto* rt = o.getByRole<ui::RectTransform>(DrawRole::RectTransform);
            // `own` stays unscaled and is what the children are laid out in; the scale on the next
            // line affects only this object's item and mask. An object without a RectTransform
            // takes the whole screen, and its children get no parent rectangle.
            if (rt) r = own = parentRect ? rt->rectIn(*parentRect) : rt->rect();
            r = scaledAboutCentre(r, o.transform.localScale);
            // Added before its children, so they draw over it, and before its own mask narrows the
            // clip, so a mask limits its descendants and not itself.
            items.push_back({&o, r, clip});
            if (o.getByRole<ui::Mask>(DrawRole::Mask)) clip = intersect(clip, r);
            for (int i = 0; i < o.childCount(); ++i) (*this)(*o.child(i), clip, rt ? &own : nullptr);
        }
    };
    const Walk walk{items, screen};
    for (auto& [c, o] : canvases) walk(*o, screen, nullptr);
}

// A list of UI items kept between frames, so that collecting them allocates nothing. Overlays
// may be painted from inside another paint, so each use takes a list of its own.
class UiItems {
public:
    // Takes over a spare list with its capacity; a nested use finds that list gone and takes
    // another or starts empty. Clearing drops the pointers left from the last use.
    UiItems() {
        if (spare().empty()) return;
        items_ = std::move(spare().back());
        spare().pop_back();
        items_.clear();
    }
    ~UiItems() { spare().push_back(std::move(items_)); }
    UiItems(const UiItems&) = delete;
    UiItems& operator=(const UiItems&) = delete;
    std::vector<UiItem>& operator*() { return items_; }
    std::vector<UiItem>* operator->() { return &items_; }

private:
    static std::vector<std::vector<UiItem>>& spare() {
        thread_local std::vector<std::vector<UiItem>> lists;
        return lists;
    }
    std::vector<UiItem> items_;
};

}  // namespace

std::uint64_t backdropKeyOf(Color clear, const std::vector<DrawQuad>& layers) {
    // A word at a time (multiply and fold, as in FNV but per word): asked every frame.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) {
        // The multiplication carries changes only towards the high bits, so the shift folds them
        // back down for the next word.
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    };
    auto mixFloat = [&](float f) { mix(std::bit_cast<std::uint32_t>(f)); };
    auto mixColour = [&](Color c) { mixFloat(c.r), mixFloat(c.g), mixFloat(c.b), mixFloat(c.a); };
    mixColour(clear);
    mixFloat(canvasWidth()), mixFloat(canvasHeight());
    for (const DrawQuad& q : layers) {
        // The version is what makes a repainted picture change the key, so touch() must follow any
        // change of pixels. Real ids start at 1, leaving 0 for no image.
        mix(q.image ? q.image->id() : 0);
        mix(q.image ? q.image->version() : 0);
        for (float f : {q.sx, q.sy, q.sw, q.sh, q.dx, q.dy, q.dw, q.dh, q.rotation}) mixFloat(f);
        mixColour(q.tint);
        mix(q.additive);
        // The 32-bit casts stop a negative coordinate from spreading its sign into the other half
        // of the word.
        mix(std::uint64_t(std::uint32_t(q.clip.x)) << 32 | std::uint32_t(q.clip.y));
        mix(std::uint64_t(std::uint32_t(q.clip.w)) << 32 | std::uint32_t(q.clip.h));
    }
    // 0 is kept to mean that there are no layers.
    return h == 0 ? 1 : h;
}

// Layers without an image, such as plain shades, are passed over in the search for a picture. When
// none is found the returned quad has a null image.
BarFill barFill(const DrawList& list, Rect view, int outputWidth, int outputHeight, float scale) {
    const DrawQuad* picture = nullptr;
    for (const DrawQuad& q : list.backdrop)
        if (q.image) {
            picture = &q;
            break;
        }
    if (!picture && !list.quads.empty()) {
        const DrawQuad& q = list.quads.front();
        // Allows one pixel of slack at each edge. A turned quad is refused because these four
        // numbers describe it before rotation.
        const bool covers = q.dx <= 1 && q.dy <= 1 && q.dx + q.dw >= canvasWidth() - 1 &&
                            q.dy + q.dh >= canvasHeight() - 1 && q.rotation == 0;
        if (q.image && covers) picture = &q;
    }
    BarFill fill;
    if (!picture || view.w <= 0 || view.h <= 0) return fill;
    // Enlarged about the output's centre until the game's area covers the whole output.
    const float k = std::max(float(outputWidth) / view.w, float(outputHeight) / view.h);
    const float cx = float(outputWidth) / 2, cy = float(outputHeight) / 2;
    DrawQuad q = *picture;
    q.dx = cx + (view.x + picture->dx * scale - cx) * k;
    q.dy = cy + (view.y + picture->dy * scale - cy) * k;
    q.dw = picture->dw * scale * k;
    q.dh = picture->dh * scale * k;
    constexpr float kDim = 0.45f;
    q.tint = Color{picture->tint.r * kDim, picture->tint.g * kDim, picture->tint.b * kDim, 1};
    q.additive = false;
    // The copied clip was in canvas pixels, while the quad is now in output pixels.
    q.clip = {};
    fill.quad = q;
    return fill;
}

// Appends without clearing, so the caller empties `out` between frames. The text cache's frame
// advances here and not in paintOverlay, so overlays painted afterwards belong to the same frame.
void paintScene(Scene& scene, DrawList& out, TextCache& text) {
    text.nextFrame();
    // World: sprites and particles by sorting order, then hierarchy order.
    struct WorldItem {
        int order;
        // Visiting order, which breaks ties so that the unstable sort below still gives one fixed
        // result. Exactly one of the two pointers after it is set.
        int seq;
        SpriteRenderer* sprite;
        ParticleSystem* particles;
    };
    // Kept between frames so that a frame allocates nothing.
    thread_local std::vector<WorldItem> world;
    world.clear();
    int seq = 0;
    scene.forEachActive([&](GameObject& o) {
        if (!o.hasRole(DrawRole::Sprite) && !o.hasRole(DrawRole::Particles)) return;
        for (auto& c : o.components()) {
            if (!c->enabled()) continue;
            const DrawRole role = c->role();
            if (role == DrawRole::Sprite) {
                auto* s = static_cast<SpriteRenderer*>(c.get());
                if (s->sprite) world.push_back({s->sortingOrder, seq++, s, nullptr});
            } else if (role == DrawRole::Particles) {
                auto* p = static_cast<ParticleSystem*>(c.get());
                if (!p->particles().empty()) world.push_back({p->sortingOrder, seq++, nullptr, p});
            }
        }
    });
    std::sort(world.begin(), world.end(),
              [](auto& a, auto& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
    // The camera's mapping, worked out once for the frame rather than once a sprite.
    const float ppu = Camera::pixelsPerUnit();
    const Vec2 centre{canvasWidth() / 2, canvasHeight() / 2};
    const auto toCanvas = [&](Vec2 w) { return Vec2{centre.x + w.x * ppu, centre.y - w.y * ppu}; };
    // Backdrop layers go to the backdrop only while nothing else has been drawn beneath them.
    bool underEverything = true;
    for (auto& w : world) {
        // Once false it stays false. With a backdrop layer, a plain sprite and another backdrop
        // layer, the third goes to `quads`; in the backdrop it would slip beneath the sprite.
        underEverything = underEverything && w.sprite && w.sprite->backdropLayer;
        std::vector<DrawQuad>& dest = underEverything ? out.backdrop : out.quads;
        if (w.sprite) {
            const SpriteRenderer& s = *w.sprite;
            const Image* img = s.sprite->image.get();
            const Vec2 scale = s.transform().lossyScale();
            const Vec2 size = s.size() * Vec2{std::fabs(scale.x), std::fabs(scale.y)};
            const Vec2 c = toCanvas(s.transform().position());
            DrawQuad q;
            q.image = img;
            q.tint = s.color;
            q.rotation = s.transform().localRotation;
            q.additive = s.additive;
            if (s.drawMode == SpriteRenderer::DrawMode::Simple) {
                q.sx = 0, q.sy = 0, q.sw = float(img->width()), q.sh = float(img->height());
                q.dw = size.x * ppu, q.dh = size.y * ppu;
                q.dx = c.x - q.dw / 2, q.dy = c.y - q.dh / 2;
                dest.push_back(q);
            } else {
                // Tiled: repeat the picture at its own size from the bottom up, cutting the last row.
                const Vec2 tile = s.sprite->worldSize() * Vec2{std::fabs(scale.x), std::fabs(scale.y)};
                const float left = c.x - size.x * ppu / 2, bottom = c.y + size.y * ppu / 2;
                // The slack keeps rounding from adding a sliver of a tile at the end. A height of
                // 2.5 with tiles of 1 gives rows of 1, 1 and 0.5.
                for (float y = 0; y < size.y - 1e-4f; y += tile.y) {
                    const float th = std::min(tile.y, size.y - y);
                    for (float x = 0; x < size.x - 1e-4f; x += tile.x) {
                        const float tw = std::min(tile.x, size.x - x);
                        q.sx = 0;
                        q.sw = float(img->width()) * tw / tile.x;
                        q.sh = float(img->height()) * th / tile.y;
                        // A cut row keeps the bottom of the picture, so it joins the row beneath
                        // it without a jump.
                        q.sy = float(img->height()) - q.sh;
                        q.dx = left + x * ppu;
                        q.dw = tw * ppu;
                        q.dh = th * ppu;
                        q.dy = bottom - (y + th) * ppu;
                        dest.push_back(q);
                    }
                }
            }
        } else {
            const ParticleSystem& p = *w.particles;
            const Image* img = p.sprite ? p.sprite->image.get() : nullptr;
            // Size and colour run from start to end values as age / life goes from 0 to 1.
            // Particles always go to `quads`, and without a sprite each is a solid square.
            for (auto& part : p.particles()) {
                const float k = part.age / part.life;
                const float sz = lerp(p.sizeStart, p.sizeEnd, k) * ppu;
                const Vec2 c = toCanvas(part.pos);
                DrawQuad q;
                q.image = img;
                if (img) q.sw = float(img->width()), q.sh = float(img->height());
                q.dx = c.x - sz / 2, q.dy = c.y - sz / 2, q.dw = sz, q.dh = sz;
                q.tint = lerp(p.startColor, p.endColor, k);
                q.additive = true;
                out.quads.push_back(q);
            }
        }
    }

    // Can be worked out before the UI is painted because the overlay adds only to `quads`.
    if (!out.backdrop.empty()) out.backdropKey = backdropKeyOf(out.clearColor, out.backdrop);

    paintOverlay(scene, out, text);
}

void paintOverlay(Scene& scene, DrawList& out, TextCache& text) {
    UiItems items;
    collectUi(scene, *items);
    for (auto& it : *items) {
        if (!it.obj->hasRole(DrawRole::UiImage) && !it.obj->hasRole(DrawRole::UiText)) continue;
        // An object holding both an image and a text paints them in component order.
        for (auto& c : it.obj->components()) {
            if (!c->enabled()) continue;
            if (c->role() == DrawRole::UiImage)
                paintImage(out, static_cast<ui::Image&>(*c), it.rect, it.clip);
            else if (c->role() == DrawRole::UiText)
                paintText(out, text, static_cast<ui::Text&>(*c), it.rect, it.clip);
        }
    }
}

GameObject* uiHitTest(Scene& scene, Vec2 canvasPos) {
    UiItems items;
    collectUi(scene, *items);
    const Vec2 p{canvasPos.x, canvasHeight() - canvasPos.y};
    // Backwards through the drawing order, so the first match is the topmost.
    for (auto it = items->rbegin(); it != items->rend(); ++it) {
        if (!it->obj->hasRole(DrawRole::UiImage) && !it->obj->hasRole(DrawRole::UiText)) continue;
        // Testing the clip as well keeps parts hidden by a mask from being hit.
        if (!it->rect.contains(p) || !it->clip.contains(p)) continue;
        // The graphics are the UI's images and texts.
        for (auto& c : it->obj->components()) {
            const DrawRole role = c->role();
            if (role != DrawRole::UiImage && role != DrawRole::UiText) continue;
            const auto& g = static_cast<const ui::Graphic&>(*c);
            // An object with no enabled raycast target lets the search go on to what lies beneath.
            // Colour is not consulted, so a fully transparent graphic can still be hit.
            if (g.enabled() && g.raycastTarget) return it->obj;
        }
    }
    return nullptr;
}

}  // namespace tf
