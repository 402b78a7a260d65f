/*
 * Carries melodies between the composer's rows and the outside. On the way out, composerMelody
 * reads the rows into semitone numbers, which become a code with its QR picture or a MIDI file. On
 * the way in, dropped files and the code field both end in Import, which decodes the input, stores
 * the melody and has fillComposer rebuild the rows. Input that cannot be decoded leaves through
 * refuse before the store or the rows are touched.
 */
#include "melody/melody_share_controller.h"

#include <chrono>
#include <ctime>

#include "melody/nota_olusturmali_menu_controller.h"
#include "melody/nota_secim.h"
#include "melody/notes_menu_spawn_controls.h"
#include "melody/stored_melodies.h"
#include "midi/melody_code.h"
#include "midi/melody_midi.h"
#include "midi/qr_code.h"
#include "platform/core/paths.h"
#include "platform/core/scene.h"
#include "platform/core/services.h"
#include "platform/ui/image.h"
#include "progress/sound_manager.h"
#include "progress/warning_panel_controller.h"
#include "progress/wrapped_text.h"

namespace tf {

namespace {

constexpr int kModulePixels = 8;
// QR readers expect a light margin of four modules round the symbol.
constexpr int kQuietModules = 4;

SpritePtr qrSprite(const std::string& text) {
    const midi::QrMatrix m = midi::qrFor(text);
    // An empty matrix means there is no picture; OnClickShare hides the image when it gets null.
    if (m.size == 0) return nullptr;
    // The margin counts on both sides: a 21-module code gives (21 + 8) * 8 = 232 pixels.
    const int side = (m.size + 2 * kQuietModules) * kModulePixels;
    auto image = std::make_shared<Image>(side, side);
    const auto white = Image::pack(Color::white()), black = Image::pack(Color{0, 0, 0, 1});
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Dividing gives the module and subtracting shifts it past the margin: pixel 31 gives
            // 3 - 4 = -1, still margin, and pixel 32 gives 0, the first module.
            const int mx = x / kModulePixels - kQuietModules, my = y / kModulePixels - kQuietModules;
            const bool dark = mx >= 0 && my >= 0 && mx < m.size && my < m.size && m.at(mx, my);
            image->set(x, y, dark ? black : white);
        }
    auto sprite = std::make_shared<Sprite>();
    sprite->image = image;
    sprite->name = "melody-qr";
    return sprite;
}

std::string tidy(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    if (s.rfind("file://", 0) == 0) s = s.substr(7);
    return s;
}

// A slash or backslash is enough to make the text a path. A bare file name needs a MIDI ending
// with something before it: "a.mid" passes, ".mid" alone does not.
bool looksLikePath(const std::string& s) {
    return s.find('/') != std::string::npos || s.find('\\') != std::string::npos ||
           (s.size() > 4 && (s.ends_with(".mid") || s.ends_with(".MID") || s.ends_with(".midi")));
}

}  // namespace

// Passes each object pointer through the clone map, so that a clone can point at its own copies. A
// new pointer field of this kind needs a line here too.
void MelodyShareController::remap(const CloneMap& m) {
    m(composer);
    m(warningPanel);
    m(sharePanel);
    m(qrImage);
    m(codeText);
    m(summary);
    m(exportMessage);
    m(importPanel);
    m(codeField);
    m(importMessage);
}

std::string MelodyShareController::exportFolder() { return (paths::dataDir() / "my-melodies").string(); }

void MelodyShareController::update() {
    for (const auto& file : FileDrops::thisFrame()) {
        // Tested for each file, because a successful Import closes the panel: a second file that
        // is refused needs it open again to show the reason.
        if (!importPanel->activeSelf()) {
            importMessage->set("");
            importPanel->setActive(true);
        }
        Import(file);
    }
}

std::vector<int> MelodyShareController::composerMelody() const {
    std::vector<int> out;
    if (!composer || !composer->noteContent) return out;
    for (int i = 0; i < composer->noteContent->childCount(); ++i) {
        GameObject* row = composer->noteContent->child(i);
        // A row already destroyed can still be among the children, and must not add its note to
        // the melody.
        if (row->destroyed()) continue;
        if (auto* n = row->get<NotaSecim>())
            out.push_back(NotesMenuSpawnControls::SemitoneNumber(n->secilenNota));
    }
    return out;
}

void MelodyShareController::OnClickShare() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    const auto melody = composerMelody();
    if (melody.empty()) {
        WarningPanelController::warningId = 6;
        if (warningPanel) warningPanel->setActive(true);
        return;
    }
    exportMessage->set("");
    try {
        lastCode = midi::melodyCode(melody);
        codeText->set(lastCode);
        qrImage->sprite = qrSprite(lastCode);
        qrImage->gameObject().setActive(qrImage->sprite != nullptr);
    } catch (const midi::CodeError& e) {
        // On failure the old code and picture are cleared so they cannot pass for this melody. The
        // panel still opens, with the reason in place of the code.
        lastCode.clear();
        codeText->set(e.what());
        qrImage->gameObject().setActive(false);
    }
    const int i = NotaOlusturmaliMenuController::selectedValue;
    // The index is static and belongs to the menu, so it is checked against this list. Out of
    // range falls back to piano here and to program 0 in OnClickExport, the General MIDI grand
    // piano, so both agree.
    const std::string on =
        i >= 0 && i < int(instrumentNames.size()) ? instrumentNames[std::size_t(i)] : "piano";
    summary->text = std::to_string(melody.size()) + (melody.size() == 1 ? " note on " : " notes on ") + on;
    sharePanel->setActive(true);
}

void MelodyShareController::OnClickExport() {
    const auto melody = composerMelody();
    if (melody.empty()) return;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm t{};
    localtime_r(&now, &t);
    // The finished name takes 26 characters and a terminating null, well within the buffer.
    char name[64];
    std::strftime(name, sizeof name, "melody-%Y%m%d-%H%M%S.mid", &t);
    const auto file = std::filesystem::path(exportFolder()) / name;
    try {
        std::error_code ec;
        // The overload with an error code does not throw when the folder cannot be made; the code
        // then goes on to the save.
        std::filesystem::create_directories(file.parent_path(), ec);
        const int i = NotaOlusturmaliMenuController::selectedValue;
        midi::saveMelodyMidi(file, melody, i >= 0 && i < int(programs.size()) ? programs[std::size_t(i)] : 0);
        SoundManager::PlaySound(Sound::Yes, 0.25f);
        exportMessage->set("Saved as " + file.string());
    } catch (const std::exception& e) {
        SoundManager::PlaySound(Sound::No, 0.25f);
        exportMessage->set(std::string("Cannot save it: ") + e.what());
    }
}

void MelodyShareController::OnClickCloseShare() {
    SoundManager::PlaySound(Sound::OffClick, 0.25f);
    sharePanel->setActive(false);
}

void MelodyShareController::OnClickOpenImport() {
    SoundManager::PlaySound(Sound::OnClick, 0.25f);
    importMessage->set("");
    importPanel->setActive(true);
}

void MelodyShareController::OnClickImportCode() { Import(codeField->text()); }

void MelodyShareController::OnClickCloseImport() {
    SoundManager::PlaySound(Sound::OffClick, 0.25f);
    codeField->setFocused(false);
    importPanel->setActive(false);
}

// Leaves the panel open and the code field as it is, so the player can correct the text and try
// again.
void MelodyShareController::refuse(const std::string& why) {
    SoundManager::PlaySound(Sound::No, 0.25f);
    importMessage->set(why);
}

void MelodyShareController::Import(const std::string& codeOrPath) {
    const std::string input = tidy(codeOrPath);
    std::vector<int> melody;
    if (looksLikePath(input)) {
        const std::string name = std::filesystem::path(input).filename().string();
        try {
            melody = midi::melodyFromMidi(midi::readMidi(midi::readFileBounded(input)));
        } catch (const midi::MidiError& e) {
            return refuse("Cannot import " + name + ": " + e.what());
        }
    } else {
        try {
            melody = midi::melodyFromCode(input);
        } catch (const midi::CodeError& e) {
            return refuse(e.what());
        }
    }
    // Reached only with a decoded melody. It is stored before the rows are filled, since
    // fillComposer returns early when there is no composer.
    melody_store::write(prefs(), 0, melody);
    fillComposer(melody);
    SoundManager::PlaySound(Sound::Yes, 0.25f);
    // Clears the field only on success, so the next opening of the panel starts empty.
    codeField->setText("");
    codeField->setFocused(false);
    importPanel->setActive(false);
}

void MelodyShareController::fillComposer(const std::vector<int>& melody) {
    if (!composer || !composer->noteContent) return;
    // Counting down keeps the remaining indices right whether destroy removes a child at once or
    // later.
    for (int i = composer->noteContent->childCount() - 1; i >= 0; --i)
        composer->noteContent->scene().destroy(*composer->noteContent->child(i));
    composer->textTimerValue = 0;
    for (int v : melody) {
        // The same rows the note buttons make; a rest is a row with no note ticked.
        int nota = 0;
        // Looks for the note whose semitone number is v. If none of the seven matches, nota stays
        // 0 and the value becomes a rest.
        for (int n = 1; n <= 7; ++n)
            if (NotesMenuSpawnControls::SemitoneNumber(NotaSecim::Nota(n)) == v) nota = n;
        composer->AddNote(nota);
        if (nota == 0) {
            // This relies on AddNote putting its new row last. Marking that row Nil makes
            // composerMelody read it as Nil and not as a note.
            GameObject* row = composer->noteContent->child(composer->noteContent->childCount() - 1);
            if (auto* n = row->get<NotaSecim>()) n->secilenNota = NotaSecim::Nota::Nil;
        }
    }
}

}  // namespace tf
