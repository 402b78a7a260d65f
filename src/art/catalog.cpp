// The catalogue: names to drawers, and the cache of what has been drawn. Drawing happens on the
// first request, under a lock, so any thread may ask; what an earlier run drew is read from disk
// instead (art/picture_cache.h).
#include "art/catalog.h"

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "art/picture_cache.h"
#include "art/registry.h"

namespace tf::art {
namespace detail {

Picture draw(int w, int h, float pixelsPerUnit, const std::function<void(Painter&)>& paint) {
    Picture pic;
    pic.image = std::make_shared<Image>(w, h);
    pic.pixelsPerUnit = pixelsPerUnit;
    Painter painter(*pic.image);
    paint(painter);
    pic.usesText = painter.askedForText();
    pic.image->touch();
    return pic;
}

}  // namespace detail
namespace {

void addCoreArt(detail::Registry& r) {
    r.add("solid",
          [] { return detail::draw(4, 4, kUiPixelsPerUnit, [](Painter& p) { p.clear(Color::white()); }); });
    r.add("soft.dot", [] {
        return detail::draw(64, 64, kWorldPixelsPerUnit * 2, [](Painter& p) {
            p.fillCircle({32, 32}, 31,
                         Fill::radial({32, 32}, 31,
                                      {{0, Color::white()},
                                       {0.35f, withAlpha(Color::white(), 0.75f)},
                                       {1, withAlpha(Color::white(), 0)}}));
        });
    });
}

struct Entry {
    detail::Drawer draw;
    std::shared_ptr<Sprite> cached;
    bool usesText = false;
    std::mutex drawing;  // held while this picture is drawn, so it is drawn once
};

class Catalogue {
public:
    Catalogue() {
        detail::Registry r;
        addCoreArt(r);
        detail::addTileArt(r);
        detail::addFieldArt(r);
        detail::addBirdArt(r);
        detail::addIconArt(r);
        detail::addUiArt(r);
        detail::addBackgroundArt(r);
        detail::addWarningArt(r);
        detail::addMelodyArt(r);
        detail::addInstrumentArt(r);
        detail::addSheetArt(r);
        for (auto& [name, drawer] : r.entries) {
            order_.push_back(name);
            entries_[name].draw = std::move(drawer);
        }
    }

    // The catalogue's lock is not held while a picture is drawn, so different pictures may be
    // drawn on different threads at once; a second request for the same one waits for it.
    SpritePtr get(std::string_view name) {
        Entry* e = nullptr;
        {
            std::lock_guard lock(mutex_);
            e = &find(name);
            if (e->cached) return e->cached;
        }
        std::lock_guard drawing(e->drawing);
        {
            std::lock_guard lock(mutex_);
            if (e->cached) return e->cached;
        }
        detail::Picture pic;
        if (auto kept = detail::loadPicture(name)) {
            pic = std::move(*kept);
        } else {
            pic = e->draw();
            if (keepOnDisk_) detail::storePicture(name, pic);
        }
        const bool usesText = pic.usesText;
        auto sprite = toSprite(name, std::move(pic));
        std::lock_guard lock(mutex_);
        e->usesText = usesText;
        e->cached = sprite;
        return sprite;
    }

    SpritePtr fresh(std::string_view name) {
        detail::Drawer draw;
        {
            std::lock_guard lock(mutex_);
            draw = find(name).draw;
        }
        return toSprite(name, draw());
    }

    std::vector<std::string> names() const { return order_; }
    void keepOnDisk(bool on) { keepOnDisk_ = on; }

    // Pictures keep their image object, so sprites already handed out see the new words too.
    void redrawText() {
        std::lock_guard lock(mutex_);
        for (auto& [name, e] : entries_) {
            if (!e.cached || !e.usesText) continue;
            detail::Picture pic = e.draw();
            Image& img = *e.cached->image;
            if (pic.image->width() != img.width() || pic.image->height() != img.height()) continue;
            std::copy(pic.image->pixels(), pic.image->pixels() + std::size_t(img.width()) * img.height(),
                      img.pixels());
            img.touch();
        }
    }

private:
    Entry& find(std::string_view name) {
        auto it = entries_.find(name);
        if (it == entries_.end()) throw std::out_of_range("no sprite named \"" + std::string(name) + "\"");
        return it->second;
    }

    static std::shared_ptr<Sprite> toSprite(std::string_view name, detail::Picture pic) {
        auto s = std::make_shared<Sprite>();
        s->image = std::move(pic.image);
        s->pixelsPerUnit = pic.pixelsPerUnit;
        s->name = std::string(name);
        for (int i = 0; i < 4; ++i) s->border[i] = pic.border[std::size_t(i)];
        return s;
    }

    std::mutex mutex_;
    std::atomic<bool> keepOnDisk_{false};
    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<std::string> order_;
};

Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

// One picture at a time; the game's own requests wait at most for the picture being drawn, and
// only when they ask for that very one.
class DrawAhead {
public:
    ~DrawAhead() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void start() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) return;
        Catalogue& c = catalogue();
        thread_ = std::thread([this, &c] {
            for (const std::string& name : c.names()) {
                if (stop_) break;
                c.get(name);
            }
        });
    }
    void wait() {
        std::lock_guard lock(mutex_);
        if (thread_.joinable()) thread_.join();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        stop_ = false;
    }

private:
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

DrawAhead& drawAhead() {
    catalogue();  // made first, so it is gone only after the thread has stopped
    static DrawAhead d;
    return d;
}

}  // namespace

void keepPicturesForTheNextStart(bool on) { catalogue().keepOnDisk(on); }

void drawAheadInBackground() {
    // What is drawn ahead nobody waits for, and all of it would be tens of megabytes on disk.
    catalogue().keepOnDisk(false);
    drawAhead().start();
}

void drawTogether(std::initializer_list<std::string_view> names) {
    std::vector<std::thread> threads;
    for (std::string_view name : names) threads.emplace_back([name] { catalogue().get(name); });
    for (std::thread& t : threads) t.join();
}
void waitForDrawingAhead() { drawAhead().wait(); }
void stopDrawingAhead() { drawAhead().stop(); }

SpritePtr sprite(std::string_view name) { return catalogue().get(name); }
std::vector<std::string> spriteNames() { return catalogue().names(); }
SpritePtr renderSprite(std::string_view name) { return catalogue().fresh(name); }
SpritePtr solid() { return sprite("solid"); }
SpritePtr softDot() { return sprite("soft.dot"); }

void forgetTextRasterizer() { setActiveTextRasterizer(nullptr); }

void setTextRasterizer(TextRasterizer* text) {
    setActiveTextRasterizer(text);
    catalogue().redrawText();
}

}  // namespace tf::art
