#pragma once
// The player's own songs in the song menu: choosing one, importing a MIDI file (typed, or dropped
// on the window) and removing one. Beside MusicMenuController, which keeps the built-in songs:
// an own song is always unlocked, and it hands its choice on exactly as a built-in one does.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class LoadingController;
class MusicMenuController;
class SelectMusicController;
class WrappedText;

class MySongsMenu : public ComponentOf<MySongsMenu> {
public:
    // Said once the menu has opened again after an import (the list is rebuilt by reopening it).
    inline static std::string pendingNotice;

    MusicMenuController* menu = nullptr;
    SelectMusicController* chooser = nullptr;
    LoadingController* loader = nullptr;
    GameObject* importPanel = nullptr;
    ui::InputField* pathField = nullptr;
    WrappedText* importMessage = nullptr;  // why the last import was refused
    GameObject* removePanel = nullptr;
    WrappedText* removeQuestion = nullptr;
    GameObject* noticePanel = nullptr;
    WrappedText* noticeText = nullptr;
    std::vector<GameObject*> rows;    // row of each own song, by its number; null for removed ones
    std::vector<std::string> titles;  // by number
    int removing = -1;

    void start() override;
    void update() override;

    void OnClickMySong(int song);
    void OnClickOpenImport();
    void OnClickImport();
    void OnClickCloseImport();
    void OnClickRemove(int number);
    void OnClickConfirmRemove();
    void OnClickCancelRemove();
    void OnClickCloseNotice();

    // An import from a path: on success the menu reopens with the new song in its list, on
    // refusal the reason shows (in the import panel, or as a notice for a dropped file).
    void ImportFile(const std::string& path, bool dropped);

    void remap(const CloneMap& m) override;
};

}  // namespace tf
