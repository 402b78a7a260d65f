/*
 * Reads the four advert unit identifiers out of the ads table by name, an absent name giving an
 * empty string, and builds the violet button for one more play.
 */
#include "scenes/shared/advert_parts.h"

#include "content/ads_tables.h"
#include "scenes/shared/widgets.h"

namespace tf::advert_parts {

ADSWindow unitIdentifiers() {
    const auto& t = content::adsWindow();
    auto field = [&](const char* name) {
        auto it = t.find(name);
        return it == t.end() ? std::string() : it->second;
    };
    return {field("AndroidBannerID"), field("AndroidInterstitialID"), field("IOSBannerID"),
            field("IOSInterstitialID")};
}

ui::Button& playOnceButton(Scene& scene, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                           std::string label) {
    const Color violet = Color::hex(0x9D8CFF);
    ui::Button& b =
        widgets::button(scene, parent, "Play Once", anchor, pos, size, label, "ui.button", "ad.icon", violet);
    if (ui::Text* t = widgets::buttonLabel(b)) {
        // The caption scales with the button's height and is cut to a whole size: 50 high gives
        // 22.5, so 22.
        t->fontSize = int(size.y * 0.45f);
    }
    return b;
}

}  // namespace tf::advert_parts
