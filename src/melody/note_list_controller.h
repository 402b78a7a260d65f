#pragma once
// The saved melodies: three numbered slots and the last record, copied to and from the store.
#include <string>

#include "platform/core/object.h"

namespace tf {

class NoteListController : public ComponentOf<NoteListController> {
public:
    // A stored count above this (or below 0) can only come from a damaged or edited store.
    static constexpr int kMostNotesRead = 10000;

    // Set in the scene.
    GameObject* selectGamePanel = nullptr;
    GameObject* listPanel = nullptr;  // the slot-saving panel, hidden by every save to a slot
    GameObject* loadButton1 = nullptr;
    GameObject* loadButton2 = nullptr;
    GameObject* loadButton3 = nullptr;
    GameObject* warningPanel = nullptr;

    void musicListControl(int listSayi);
    void musicListAra(int listSayi);
    void setListControlSon();
    void getListeControlSon();
    void butonListClic();
    void listeButonActiveControl(std::string listemiz);
    void awakwControl();
    void listGO();

    void remap(const CloneMap& m) override;
};

}  // namespace tf
