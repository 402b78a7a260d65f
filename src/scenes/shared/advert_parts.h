#pragma once
// What the scenes with adverts share: the unit identifiers, the room the banner takes at the
// bottom, the chance of a random advert, and the "play it once" control of locked items.
#include <string>

#include "online/ads_window.h"
#include "platform/core/scene.h"
#include "platform/net/ads.h"
#include "platform/ui/ui.h"

namespace tf::advert_parts {

// The menus with a banner keep this much free at the bottom, so that the banner covers nothing.
inline constexpr float kBannerSpace = ads::kBannerHeight;

// The random advert shown on leaving a sub-panel of a menu (the song menu's music buttons, the
// melody maker's note panel): about one time in five, rare enough not to wear a player down.
inline constexpr float kRandomAdvertChance = 0.2f;

// content/ads_window.tsv as the data asset.
ADSWindow unitIdentifiers();

// A "watch an advert to play it once" button: the advert picture, with `label` beside it when
// one is given.
ui::Button& playOnceButton(Scene& scene, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                           std::string label = "");

}  // namespace tf::advert_parts
