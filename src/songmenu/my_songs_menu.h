#pragma once
// The player's own songs in the song menu: choosing one, importing a MIDI file (typed, or dropped
// on the window) and removing one. Beside MusicMenuController, which keeps the built-in songs:
// an own song is always unlocked, and it hands its choice on exactly as a built-in one does.
// An import runs on a worker while the menu goes on: its panel shows how far it is, CANCEL stops
// it, and CLOSE hides the panel while it carries on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

namespace songmenu {
class SongImportJob;
}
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
    GameObject* importButton = nullptr;
    GameObject* cancelButton = nullptr;
    GameObject* importProgress = nullptr;  // the bar, shown while an import runs
    ui::Image* progressFill = nullptr;
    ui::Text* progressLabel = nullptr;  // what the import is doing
    // Makes the chart of an imported file, from the scene that knows SONG mode.
    std::function<void(const std::string& bytes)> chart;
    GameObject* removePanel = nullptr;
    WrappedText* removeQuestion = nullptr;
    GameObject* noticePanel = nullptr;
    WrappedText* noticeText = nullptr;
    std::vector<GameObject*> rows;    // row of each own song, by its number; null for removed ones
    std::vector<std::string> titles;  // by number
    int removing = -1;
    std::shared_ptr<songmenu::SongImportJob> job;  // the import under way, if any
    bool jobDropped = false;                       // it came from a file dropped on the window

    void start() override;
    void update() override;

    void OnClickMySong(int song);
    void OnClickOpenImport();
    void OnClickImport();
    void OnClickCloseImport();
    void OnClickCancelImport();
    void OnClickRemove(int number);
    void OnClickConfirmRemove();
    void OnClickCancelRemove();
    void OnClickCloseNotice();

    // Starts an import from a path: on success the menu reopens with the new song in its list, on
    // refusal the reason shows (in the import panel, or as a notice for a dropped file).
    void ImportFile(const std::string& path, bool dropped);
    bool importing() const { return job != nullptr; }

    void remap(const CloneMap& m) override;

private:
    void finishImport();
    void refuse(const std::string& why, bool dropped);
    void showImporting(bool on);
};

}  // namespace tf
