#pragma once
// Small display parts of the song menu: they only show the menu's state and change nothing.
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class MusicMenuController;
class Toast;

// The check badge of a music button: shown while it is the chosen one and may start the game.
class ChosenMusicButtonMark : public ComponentOf<ChosenMusicButtonMark> {
public:
    MusicMenuController* menu = nullptr;
    GameObject* mark = nullptr;
    int index = 0;
    void update() override;
    void remap(const CloneMap& m) override {
        m(menu);
        m(mark);
    }
};

// Greys the start button out until a music button was chosen.
class StartButtonState : public ComponentOf<StartButtonState> {
public:
    MusicMenuController* menu = nullptr;
    ui::Button* button = nullptr;
    void update() override;
    void remap(const CloneMap& m) override {
        m(menu);
        m(button);
    }
};

// Fills a purchase panel with the item it is about to sell, each time it opens, and says what was
// unlocked when it closes on a purchase.
class PurchasePanelInfo : public ComponentOf<PurchasePanelInfo> {
public:
    Toast* toast = nullptr;
    std::string kind;                    // after the item's name in the message: "" for a song, " button"...
    std::vector<std::string> itemNames;  // by label index
    std::vector<ui::Text*> priceLabels;  // the list whose prices the panel sells
    int slotOffset = 0;                  // slot number of label 0
    ui::Text* itemName = nullptr;
    ui::Text* price = nullptr;
    ui::Text* balance = nullptr;
    const char* balanceKey = "";
    void onEnable() override;
    void onDisable() override;
    void remap(const CloneMap& m) override {
        m(toast);
        for (auto*& t : priceLabels) m(t);
        m(itemName);
        m(price);
        m(balance);
    }

private:
    int slot_ = -1;  // the slot on sale, while it was locked when the panel opened
};

// The title of the song a music button will be played with.
class ChosenSongLabel : public ComponentOf<ChosenSongLabel> {
public:
    std::vector<std::string> titles;
    ui::Text* label = nullptr;
    void update() override;
    void remap(const CloneMap& m) override { m(label); }
};

// How many times a hit sound is in the list ("x2"); empty while it is not.
class HitSoundCountLabel : public ComponentOf<HitSoundCountLabel> {
public:
    ClipPtr clip;
    ui::Text* label = nullptr;
    void update() override;
    void remap(const CloneMap& m) override { m(label); }
};

}  // namespace tf
