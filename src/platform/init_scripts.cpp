/*
 * Holds two script texts that are put into web pages. The first wraps the native message handler
 * so that the page sees one kind of request and reply, whether a body is JSON text or raw bytes,
 * and turns link clicks, alerts and confirms into "__shell|" commands for the bridge. The second
 * cancels certain key combinations and the context menu.
 */
#include "platform/init_scripts.h"

namespace vornalith::platform {

// The native postMessage is kept before it is replaced, since the wrapper still calls it for
// messages without an object as body. A fourth string in a native reply is the token of a raw
// result, traded for the bytes before the page sees [true, bytes, count]. The post helper looks
// postMessage up at call time, so it goes through the wrapper too. window.confirm returns a
// promise, not a boolean, so callers must await it; a refused or failed request resolves to false.
// Holding ctrl or shift makes an ordinary link count as one for a new window.
const std::string_view kHostScript = R"JS((function () {
  if (window.top !== window) return;
  var host = window.__VORNALITH_IPC__ || (window.__VORNALITH_IPC__ = {});
  host.osType = "linux";
  if (!Array.isArray(host.queue)) host.queue = [];
  // Until the page's bridge attaches its own handler, events wait in the queue.
  if (typeof host.event !== "function") {
    host.event = function (name, payload) { host.queue.push([name, payload]); };
  }
  var handlers = window.webkit && window.webkit.messageHandlers;
  var core = handlers && handlers.vornalith;
  // Bytes do not survive the script-message reply: raw bodies are posted to "/__ipc__/invoke/<cmd>"
  // and raw results fetched from "/__ipc__/result/<token>". The page keeps one form of request and
  // reply, `[ok, json-text | ArrayBuffer, channelMessages]`.
  if (core && typeof core.postMessage === "function") {
    var nativePost = core.postMessage;
    var postRaw = function (message) {
      var headers = { "X-Vornalith-Headers": encodeURIComponent(JSON.stringify(message.headers || {})) };
      return fetch("/__ipc__/invoke/" + encodeURIComponent(message.cmd), { method: "POST", body: message.body, headers: headers })
        .then(function (response) {
          var ok = response.headers.get("X-Vornalith-Ok") === "1";
          var count = Number(response.headers.get("X-Vornalith-Channel-Messages") || 0);
          var raw = response.headers.get("X-Vornalith-Raw") === "1";
          return (raw ? response.arrayBuffer() : response.text()).then(function (body) { return [ok, body, count]; });
        });
    };
    // The web extension maps a raw result's memory; without it the bytes are fetched.
    var takeRaw = window.__VORNALITH_IPC_RAW__;
    var rawResult = function (token) {
      if (typeof takeRaw !== "function") {
        return fetch("/__ipc__/result/" + token).then(function (response) { return response.arrayBuffer(); });
      }
      return new Promise(function (resolve, reject) {
        takeRaw(token, function (bytes) { bytes ? resolve(bytes) : reject("The raw result is no longer available."); });
      });
    };
    core.postMessage = function (message) {
      if (message && message.body && typeof message.body === "object") return postRaw(message);
      return nativePost.call(core, message).then(function (reply) {
        if (!reply || reply[0] !== true || typeof reply[3] !== "string") return reply;
        return rawResult(reply[3]).then(function (bytes) { return [true, bytes, reply[2]]; },
                                        function (error) { return [false, JSON.stringify(error), reply[2]]; });
      });
    };
  }
  function post(cmd, args) {
    return core ? core.postMessage({ cmd: cmd, args: JSON.stringify(args) }) : Promise.reject("no bridge");
  }
  // Links meant for a new window open in the desktop's browser.
  document.addEventListener("click", function (event) {
    if (event.button !== 0 || event.metaKey || event.altKey) return;
    var link = event.target && event.target.closest ? event.target.closest("a[href]") : null;
    if (!link || !(link.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(link.href, window.location.href); } catch (error) { return; }
    if (["http:", "https:", "mailto:", "tel:"].indexOf(url.protocol) < 0) return;
    event.preventDefault();
    post("__shell|open_link", { url: url.href }).catch(function () {});
  });
  window.alert = function (message) {
    post("__shell|alert", { message: message === undefined ? "" : String(message) }).catch(function () {});
  };
  window.confirm = function (message) {
    return post("__shell|confirm", { message: message === undefined ? "" : String(message) }).then(
      function (reply) { return reply[0] === true && JSON.parse(reply[1]) === true; },
      function () { return false; });
  };
})();)JS";

// Modifiers are pushed in the order alt, ctrl, meta, shift, and entries in the blocked list must
// spell them in that order to match. Ctrl+Shift+G arrives as key "G" and becomes "g|ctrl+shift",
// which is blocked, while Ctrl+Alt+F becomes "f|alt+ctrl" and passes. Only the default action is
// cancelled, so the page's own handlers still receive the event.
const std::string_view kShortcutBlockerScript = R"JS((function () {
  // Key and the whole set of held modifiers must both match.
  var blocked = ["f3|", "f|ctrl", "g|ctrl", "g|ctrl+shift"];
  window.addEventListener("keydown", function (event) {
    var held = [];
    if (event.altKey) held.push("alt");
    if (event.ctrlKey) held.push("ctrl");
    if (event.metaKey) held.push("meta");
    if (event.shiftKey) held.push("shift");
    var combination = String(event.key || "").toLowerCase() + "|" + held.join("+");
    if (blocked.indexOf(combination) >= 0) event.preventDefault();
  }, true);
  window.addEventListener("contextmenu", function (event) { event.preventDefault(); }, true);
})();)JS";

}  // namespace vornalith::platform
