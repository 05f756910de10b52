// The script the shell runs in every page: a click on (or inside) a link whose target is
// "_blank" and whose address begins with http://, https://, mailto: or tel: hands the address
// to the desktop opener through the "kpsOpen" message handler instead of following it.
#pragma once

#include <string_view>

namespace kps::platform {

inline constexpr std::string_view kLinkStartupScript = R"js((function () {
  function onClick(event) {
    var node = event.target;
    while (node && !(node instanceof HTMLAnchorElement)) node = node.parentElement;
    if (!node) return;
    var href = node.href;
    if (href && /^(https?:\/\/|mailto:|tel:)/.test(href) && node.target === "_blank") {
      event.preventDefault();
      window.webkit.messageHandlers.kpsOpen.postMessage(href);
    }
  }
  function listen() { document.body.addEventListener("click", onClick); }
  if (document.readyState === "interactive" || document.readyState === "complete") listen();
  else document.addEventListener("DOMContentLoaded", listen);
})();)js";

}  // namespace kps::platform
