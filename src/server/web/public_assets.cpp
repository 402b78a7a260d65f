/*
 * Keeps the bodies of the public page's style sheet and coin picture as string literals and finds
 * them by their exact request path. PublicBoards::handle asks findAsset first for every path it is
 * given, then copies the body and content type into its response; a null result only means the
 * path is not an asset. The table is constant and lasts as long as the program, so the pointers
 * handed out stay valid, need no freeing and can be read from several threads without a lock. The
 * class names in the sheet must match those the page renderer writes.
 */
#include "web/public_assets.h"

namespace tf::server::web {
namespace {

// The game's night-blue menus, its slate panels and gold lettering, in its own font.
const char* const kStyle = R"css(
:root { color-scheme: dark; --gold: #ffe08a; --title: #f5d27a; --text: #dce6ff; --soft: #9aa8c8;
        --panel: rgba(40, 48, 84, 0.82); --edge: rgba(157, 140, 255, 0.35); --me: rgba(255, 224, 138, 0.16); }
* { box-sizing: border-box; }
html { min-height: 100%; background: radial-gradient(ellipse at top, #25306b 0%, #121a45 45%, #0b1030 100%) fixed #0b1030; }
body { margin: 0 auto; max-width: 760px; padding: 0 14px 24px; color: var(--text);
       font-family: "DejaVu Sans", Verdana, "Segoe UI", sans-serif; font-weight: bold; }
header { padding: 18px 0 8px; }
.home { display: inline-flex; align-items: center; gap: 12px; color: var(--title); text-decoration: none;
        font-size: 2rem; text-shadow: 0 2px 0 #7a5a10; }
h1, h2 { color: var(--title); margin: 0 0 12px; font-size: 1.5rem; }
.panel { background: var(--panel); border: 1px solid var(--edge); border-radius: 18px; padding: 16px;
         margin: 14px 0; box-shadow: 0 6px 18px rgba(0, 0, 0, 0.35); }
.board { list-style: none; margin: 0; padding: 0; }
.board li { display: flex; align-items: center; gap: 12px; padding: 10px 6px;
            border-bottom: 1px solid rgba(220, 230, 255, 0.08); min-width: 0; }
.board li:last-child { border-bottom: 0; }
.board li.me { background: var(--me); border-radius: 10px; }
.pos { flex: 0 0 3.2em; text-align: right; color: var(--soft); }
.name { flex: 1 1 auto; min-width: 0; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.unnamed { color: var(--soft); font-weight: normal; font-style: italic; }
.value { flex: 0 0 auto; display: inline-flex; align-items: center; gap: 6px; color: var(--gold); }
.scores .value { min-width: 4.5em; justify-content: flex-end; }
.empty { color: var(--soft); font-weight: normal; margin: 4px 0; }
.empty a { color: #bfe9ff; }
.search label { display: block; color: var(--soft); margin: 8px 0 6px; }
.search .row { display: flex; gap: 8px; }
.search input { flex: 1 1 auto; min-width: 0; font: inherit; color: var(--text); background: #141b44;
                border: 1px solid var(--edge); border-radius: 12px; padding: 10px 12px; }
.search button { flex: 0 0 auto; font: inherit; color: #3a2600; border: 0; border-radius: 12px;
                 padding: 10px 18px; background: linear-gradient(#ffd24d, #f0a020); cursor: pointer;
                 box-shadow: 0 3px 0 #a0640a; }
h1.song { margin: 14px 0 0; font-size: 1.7rem; overflow-wrap: anywhere; }
.songs { list-style: none; margin: 0; padding: 0; display: flex; flex-wrap: wrap; gap: 8px; }
.songs a { display: block; max-width: 100%; color: var(--text); text-decoration: none; background: #141b44;
           border: 1px solid var(--edge); border-radius: 12px; padding: 8px 12px; overflow-wrap: anywhere; }
.songs a:hover, .songs a:focus { color: var(--gold); border-color: var(--gold); }
footer { color: var(--soft); font-weight: normal; font-size: 0.8rem; text-align: center; margin-top: 18px; }
@media (max-width: 420px) {
  body { padding: 0 8px 16px; }
  .home { font-size: 1.6rem; }
  .panel { padding: 10px; border-radius: 14px; }
  .board li { gap: 8px; padding: 9px 2px; }
  .pos { flex-basis: 2.4em; }
}
)css";

// The game's gold coin: a gold disc with a lighter rim and a star.
const char* const kCoin = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">
<defs><radialGradient id="g" cx="40%" cy="35%" r="70%"><stop offset="0" stop-color="#fff2a8"/>
<stop offset="0.55" stop-color="#f7c531"/><stop offset="1" stop-color="#c98a0c"/></radialGradient></defs>
<circle cx="32" cy="32" r="30" fill="#b57808"/><circle cx="32" cy="32" r="26" fill="url(#g)"/>
<circle cx="32" cy="32" r="20" fill="none" stroke="#e3a51c" stroke-width="2"/>
<path d="M32 17l4.4 9.3 10.2 1.3-7.5 7 1.9 10.1L32 39.8l-9 4.9 1.9-10.1-7.5-7 10.2-1.3z" fill="#fff3b0" stroke="#d99a17" stroke-width="1.5"/>
</svg>
)svg";

// The order matters, as findAsset picks entries by index: the style sheet is 0 and the coin is 1.
// An Asset carries no length, so a body has to be text that ends at its first zero byte; a binary
// picture format would be cut short there.
const Asset kAssets[] = {{"text/css; charset=utf-8", kStyle}, {"image/svg+xml", kCoin}};

}  // namespace

// Compares the whole path, so "/static/" alone or "/static/board.css/" gives nullptr and no part
// of the path ever reaches a file system. A new asset needs both an entry in kAssets and a line
// here with its index.
const Asset* findAsset(const std::string& path) {
    // These paths are also written out in the page's head and in its coin images, so a renamed
    // asset must change there too. Browsers may keep an asset for an hour, so a changed body under
    // the same path can take that long to show.
    if (path == "/static/board.css") return &kAssets[0];
    if (path == "/static/coin.svg") return &kAssets[1];
    return nullptr;
}

}  // namespace tf::server::web
