#pragma once
// The device's identifier is the player's leaderboard account: it logs them in, so losing it
// loses their name and their place on the board, and it is as good as a password. It lives in
// `<data dir>/device-id` (mode 0600) with a copy in the preference store, so that either one
// brings back the other.
//
// Nothing found under that name can hang or fool the game: the file is opened without blocking
// and without following a link, and only a regular file is read. A file that holds anything but
// an identifier is set aside as it was found ("device-id.damaged-YYYYMMDD-HHMMSS"), logged at
// error level, and replaced by the store's copy (or, with none, by a new identifier). When no
// identifier can be kept in the file (a folder in its place, a read-only data folder), there is
// none for this launch: the leaderboard stays offline rather than make an account that the next
// launch could not find again.
#include <filesystem>
#include <string>

namespace tf {

class Prefs;

// The store key of the copy. A dot keeps it apart from the game's keys and key families.
inline constexpr const char* kDeviceIdentifierCopyKey = "device.identifier";

struct DeviceIdentity {
    std::string id;       // empty when none can be kept this launch
    std::string problem;  // why not, when empty
};

// Reads, repairs or makes the identifier of the data folder `folder`, keeping `store`'s copy
// current. Logs what it had to mend; never logs the identifier.
DeviceIdentity keepDeviceIdentity(const std::filesystem::path& folder, Prefs& store);

}  // namespace tf
