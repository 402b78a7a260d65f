// Text pictures with SDL_ttf. Only the TTF library is started, never SDL video, so the headless
// runner can use this without a display.
#define SDL_MAIN_HANDLED
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "backends/sdl/sdl_backend.h"
#include "platform/core/log.h"

namespace tf::sdl {
namespace {

std::string fontDir() {
    const char* env = std::getenv("TILEFALL_FONT_DIR");
    return env && *env ? env : TILEFALL_FONT_DIR;
}

ImagePtr blankImage() {
    auto img = std::make_shared<Image>(1, 1);
    img->set(0, 0, 0);
    return img;
}

// Image pixels are bytes R, G, B, A in memory order whatever the machine's endianness.
std::uint32_t whiteWithCoverage(std::uint8_t alpha) {
    const std::uint8_t bytes[4] = {255, 255, 255, alpha};
    std::uint32_t px;
    std::memcpy(&px, bytes, 4);
    return px;
}

class TtfTextRasterizer final : public TextRasterizer {
public:
    TtfTextRasterizer() {
        ready_ = TTF_Init() == 0;
        if (!ready_) Log::error(std::string("text: SDL_ttf did not start: ") + TTF_GetError());
        // Asked for every picture read from or kept on disk, and the same for the whole run.
        if (ready_) identity_ = describe();
    }
    ~TtfTextRasterizer() override {
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        if (ready_) TTF_Quit();
    }

    // Pictures may be drawn ahead on another thread while the game writes its labels.
    ImagePtr render(std::string_view utf8, int pixelSize, bool bold) override {
        if (utf8.empty()) return blankImage();
        std::lock_guard lock(mutex_);
        TTF_Font* font = fontFor(std::max(pixelSize, 1), bold);
        if (!font) return blankImage();
        const std::string text(utf8);  // SDL_ttf wants a terminated string
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) {
            Log::error(std::string("text: could not render \"") + text + "\": " + TTF_GetError());
            return blankImage();
        }
        // Read coverage through a known layout instead of trusting the surface's own format; SDL_ttf
        // hands blended text over in that layout already, so it is converted only if it is not.
        SDL_Surface* argb = rendered;
        if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
            argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(rendered);
            if (!argb) return blankImage();
        }
        auto img = std::make_shared<Image>(argb->w, argb->h);
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(argb->pixels) + std::size_t(y) * argb->pitch);
            std::uint32_t* out = img->pixels() + std::size_t(y) * std::size_t(argb->w);
            for (int x = 0; x < argb->w; ++x) out[x] = whiteWithCoverage(std::uint8_t(row[x] >> 24));
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
        return img;
    }

    std::string identity() const override { return identity_; }

private:
    // The libraries and font files that shape the words; empty where a font is missing.
    std::string describe() const {
        const SDL_version* ttf = TTF_Linked_Version();
        int ftMajor = 0, ftMinor = 0, ftPatch = 0, hbMajor = 0, hbMinor = 0, hbPatch = 0;
        TTF_GetFreeTypeVersion(&ftMajor, &ftMinor, &ftPatch);
        TTF_GetHarfBuzzVersion(&hbMajor, &hbMinor, &hbPatch);
        std::string id = "SDL_ttf " + std::to_string(ttf->major) + "." + std::to_string(ttf->minor) + "." +
                         std::to_string(ttf->patch) + " FreeType " + std::to_string(ftMajor) + "." +
                         std::to_string(ftMinor) + "." + std::to_string(ftPatch) + " HarfBuzz " +
                         std::to_string(hbMajor) + "." + std::to_string(hbMinor) + "." +
                         std::to_string(hbPatch);
        // A font replaced in place (a package update) has another size or time.
        for (const char* file : {"/DejaVuSans.ttf", "/DejaVuSans-Bold.ttf"}) {
            const std::string path = fontDir() + file;
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0) return {};
            id += "\n" + path + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
                  "." + std::to_string(st.st_mtim.tv_nsec);
        }
        return id;
    }

    // A font that failed to open stays cached as null so the error is logged once, not per frame.
    TTF_Font* fontFor(int pixelSize, bool bold) {
        const auto key = std::make_pair(pixelSize, bold);
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
        TTF_Font* font = nullptr;
        if (ready_) {
            const std::string path = fontDir() + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
            font = TTF_OpenFont(path.c_str(), pixelSize);
            if (!font) Log::error("text: could not open font " + path + ": " + TTF_GetError());
        }
        fonts_[key] = font;
        return font;
    }

    std::mutex mutex_;
    bool ready_ = false;
    std::string identity_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace

std::unique_ptr<TextRasterizer> makeTextRasterizer() { return std::make_unique<TtfTextRasterizer>(); }

}  // namespace tf::sdl
