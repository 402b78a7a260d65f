#include "progress/first_run_values.h"

#include <functional>
#include <string>

#include "platform/core/services.h"
#include "progress/keys.h"

namespace tf {

namespace {

// Writes first[0..count) when none of the family's keys exists yet, all in one transaction so
// that a kill halfway can never leave a family that is partly there.
bool ensureFamily(int count, const std::function<std::string(int)>& key,
                  const std::function<const char*(int)>& firstRunValue) {
    Prefs& store = prefs();
    for (int i = 0; i < count; ++i)
        if (store.hasKey(key(i))) return false;
    auto batch = store.batch();
    for (int i = 0; i < count; ++i) store.setString(key(i), firstRunValue(i));
    return true;
}

}  // namespace

bool EnsureMedFamily(int M, int B) {
    return ensureFamily(M + B + 1, keys::med,
                        [M](int slot) { return slot == 0 || slot == M + 1 ? keys::Acik : keys::Kapali; });
}

bool EnsureMenu1EnsFamily(int N) {
    return ensureFamily(N, keys::menu1Ens, [](int i) { return i == 0 ? keys::Yes : keys::No; });
}

}  // namespace tf
