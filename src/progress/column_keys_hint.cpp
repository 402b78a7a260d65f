/*
 * Rebuilds the label on each enable from the stored column keys, joined by single spaces between
 * the two texts.
 */
#include "progress/column_keys_hint.h"

#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/settings.h"

namespace tf {

void ColumnKeysHint::onEnable() {
    if (!label) return;
    std::string keys;
    for (const std::string& k : Settings::load(prefs()).columnKeys) keys += (keys.empty() ? "" : " ") + k;
    label->text = before + keys + after;
}

}  // namespace tf
