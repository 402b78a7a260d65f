#pragma once
// The melody maker's doors for melodies from outside and to outside: a melody shared as a code
// with its QR code or saved as a MIDI file, and a code or a MIDI file brought in (typed, pasted or
// dropped on the window). What comes in lands in the composer's rows, where the player can edit
// it, and is kept as the last melody.
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace tf {

class NotesMenuSpawnControls;
class WrappedText;

class MelodyShareController : public ComponentOf<MelodyShareController> {
public:
    NotesMenuSpawnControls* composer = nullptr;
    GameObject* warningPanel = nullptr;  // the menu's warning panel, for an empty melody
    GameObject* sharePanel = nullptr;
    ui::Image* qrImage = nullptr;
    WrappedText* codeText = nullptr;
    ui::Text* summary = nullptr;
    WrappedText* exportMessage = nullptr;
    GameObject* importPanel = nullptr;
    ui::InputField* codeField = nullptr;
    WrappedText* importMessage = nullptr;
    std::string lastCode;  // of the melody the share panel shows
    // By the menu's instrument index (NotaOlusturmaliMenuController::selectedValue).
    std::vector<int> programs;  // General MIDI program
    std::vector<std::string> instrumentNames;

    void update() override;

    void OnClickShare();
    void OnClickExport();
    void OnClickCloseShare();
    void OnClickOpenImport();
    void OnClickImportCode();
    void OnClickCloseImport();

    // A code, or the path of a MIDI file; refused with the reason in the import panel.
    void Import(const std::string& codeOrPath);
    // Where exported melodies go: <data dir>/my-melodies.
    static std::string exportFolder();

    void remap(const CloneMap& m) override;

private:
    std::vector<int> composerMelody() const;
    void fillComposer(const std::vector<int>& melody);
    void refuse(const std::string& why);
};

}  // namespace tf
