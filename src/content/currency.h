#pragma once

namespace tf::content {

// What a price is paid in: "gold" / "dia" in the content tables.
enum class Currency { Gold, Diamonds };

}  // namespace tf::content
