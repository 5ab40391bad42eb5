// Folivo web book: what the modules share. The exporter joins the modules in order inside one
// function, so FB and the helpers below are theirs alone; no network, no libraries.
// eslint-disable-next-line no-redeclare
var FB = {
  data: null,      // the description in the page: {text, book} or {text, sealed, chunks}
  book: null,      // {title, count, ratio, autoflip, sound, music, contentsPage, pages}
  text: {},        // the page's words in the reader's language
  pageViews: [],   // the page elements, by page index
  spreads: [],     // [left page index or -1, right page index or -1]
  current: 0,      // index into spreads
  hooks: {}
};

FB.$ = function (id) { return document.getElementById(id); };

// The message with its one "%s" filled in.
FB.format = function (message, value) {
  return String(message || "").replace("%s", String(value));
};

FB.listen = function (name, handler) {
  (FB.hooks[name] = FB.hooks[name] || []).push(handler);
};

FB.emit = function (name, value) {
  (FB.hooks[name] || []).forEach(function (handler) { handler(value); });
};

// A short message for every reader, screen readers included.
FB.say = function (message) {
  var status = FB.$("status");
  status.textContent = message;
  status.classList.add("shown");
  clearTimeout(FB.sayTimer);
  FB.sayTimer = setTimeout(function () { status.classList.remove("shown"); }, 4000);
};

FB.reducedMotion = function () {
  return !!(window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches);
};

// What a page is called in the address: its printed number, or the cover's name.
FB.addressOf = function (index) {
  if (index <= 0) return "front";
  if (index >= FB.book.count - 1) return "back";
  return String(index);
};

// The page an address or a typed number names, or -1.
FB.pageOfAddress = function (text) {
  var t = String(text || "").trim().toLowerCase();
  if (t === "front" || t === (FB.book.pages[0] && FB.book.pages[0].label.toLowerCase())) return 0;
  var last = FB.book.count - 1;
  if (t === "back" || (last > 0 && t === FB.book.pages[last].label.toLowerCase())) return last;
  if (!/^\d+$/.test(t)) return -1;
  var n = parseInt(t, 10);
  return n >= 0 && n <= last ? n : -1;
};

// A picture or a sound: an address, or a sealed piece ({c: name, t: type}) opened by
// FB.openPiece (sealed.js). The answer is an address the element can use.
FB.source = function (ref) {
  if (!ref) return Promise.reject(new Error("none"));
  if (typeof ref === "string") return Promise.resolve(ref);
  return FB.openPiece(ref.c, ref.t);
};

FB.releaseSource = function (ref) {
  if (ref && typeof ref !== "string") FB.closePiece(ref.c);
};

// A picture from script: through srcset as well as src, since a browser may load from script
// only the former (Firefox 153 fails a bare src without asking the server).
FB.setPicture = function (img, address) {
  img.setAttribute("srcset", address + " 1x");
  img.setAttribute("src", address);
};

FB.clearPicture = function (img) {
  img.removeAttribute("srcset");
  img.removeAttribute("src");
};
