#pragma once

namespace tf::soundgen {

// What a price is paid in: "gold" / "dia" in the content tables.
enum class Currency { Gold, Diamonds };

}  // namespace tf::soundgen
