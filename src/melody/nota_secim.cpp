/*
 * Keeps the note chosen in a row of toggles. A change reaches it by two paths: start hooks the
 * row's toggles to Select, which looks for the ticked one and switches off the one remembered in
 * lastSelect, while NotaSecimToggle hands its own toggle to ManuelSelected. Both write secilenNota
 * from the toggle's tag.
 */
#include "melody/nota_secim.h"

#include "platform/ui/ui.h"

namespace tf {

namespace {
constexpr std::string_view kLabelName = "Text";

ui::Toggle* toggleOf(GameObject* child) { return child ? child->get<ui::Toggle>() : nullptr; }
bool isOn(GameObject* child) {
    ui::Toggle* t = toggleOf(child);
    return t && t->isOn();
}
}  // namespace

void NotaSecim::start() {
    GameObject& row = gameObject();
    for (int i = 0; i < row.childCount(); ++i) {
        GameObject* child = row.child(i);
        if (child->name == kLabelName) continue;
        // The listener holds this picker's address, so the picker must live as long as its toggles
        // can raise changes.
        if (ui::Toggle* t = toggleOf(child)) t->onValueChanged.addListener([this](bool s) { Select(s); });
    }
}

// Switching off the previous toggle raises its value-changed, so this walk runs again, nested,
// before the outer walk records its child; the outer walk then carries on over the rest.
void NotaSecim::Select(bool /*state*/) {
    GameObject& row = gameObject();
    for (int i = 0; i < row.childCount(); ++i) {
        GameObject* child = row.child(i);
        if (child->name == kLabelName || !isOn(child)) continue;
        secilenNota = TagToNota(child->tag);
        if (lastSelect)
            if (ui::Toggle* previous = toggleOf(lastSelect)) previous->setIsOn(false);
        lastSelect = child;
    }
}

NotaSecim::Nota NotaSecim::TagToNota(std::string_view tag) {
    if (tag == "Nil") return Nota::Nil;
    if (tag == "Do") return Nota::Do;
    if (tag == "Re") return Nota::Re;
    if (tag == "Mi") return Nota::Mi;
    if (tag == "Fa") return Nota::Fa;
    if (tag == "Sol") return Nota::Sol;
    if (tag == "La") return Nota::La;
    if (tag == "Si") return Nota::Si;
    // An unknown tag gives a sounding note, not a rest; only "Nil" gives the rest.
    return Nota::Do;
}

void NotaSecim::ManuelSelected(GameObject* toggleChild) {
    if (!toggleChild) return;
    // A toggle that has just been switched off gives Nil whatever its tag says.
    secilenNota = isOn(toggleChild) ? TagToNota(toggleChild->tag) : TagToNota("Nil");
}

void NotaSecim::transformStart(GameObject& row) {
    for (int i = 0; i < row.childCount(); ++i) {
        GameObject* child = row.child(i);
        if (child->name == kLabelName) continue;
        lastSelect = child;
        // No null test is needed here, because isOn is true only for a child that has a toggle.
        if (isOn(child)) toggleOf(lastSelect)->setIsOn(false);
    }
}

void NotaSecimToggle::ValueChanged(bool /*isOn*/) {
    GameObject& toggle = gameObject();
    // Changes raised while the toggle is hidden do not touch the row's note.
    if (!toggle.activeInHierarchy()) return;
    GameObject* row = toggle.parent();
    if (NotaSecim* picker = row ? row->get<NotaSecim>() : nullptr) picker->ManuelSelected(&toggle);
}

}  // namespace tf
