// Around the book: full screen (button and F), the controls that step aside after a few
// seconds without a pointer move in full screen, and "Copy link".
(function () {
  var idleTimer = 0;

  function fullElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  FB.toggleFullScreen = function () {
    var root = document.documentElement;
    if (fullElement()) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      return;
    }
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) return;
    var asked = request.call(root);
    if (asked && asked.catch) asked.catch(function () {});
  };

  function wake() {
    document.body.classList.remove("idle");
    clearTimeout(idleTimer);
    if (fullElement()) {
      idleTimer = setTimeout(function () {
        if (!FB.$("bar").contains(document.activeElement)) document.body.classList.add("idle");
      }, 3000);
    }
  }

  function onFullScreenChange() {
    var full = !!fullElement();
    FB.$("fullscreen-button").setAttribute("aria-pressed", full ? "true" : "false");
    document.body.classList.toggle("full", full);
    wake();
    FB.layout();
  }

  // The address of the shown page, to the clipboard; where the browser refuses, the reader
  // sees it to copy by hand.
  FB.copyLink = function () {
    var address = location.href;
    var done = function () { FB.say(FB.format(FB.text.copied, address)); };
    var byHand = function () {
      var field = document.createElement("textarea");
      field.value = address;
      field.setAttribute("readonly", "");
      field.style.position = "fixed";
      field.style.opacity = "0";
      document.body.appendChild(field);
      field.select();
      var copied = false;
      try { copied = document.execCommand("copy"); } catch (e) { copied = false; }
      field.remove();
      if (copied) done(); else FB.say(FB.format(FB.text.copyThis, address));
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(address).then(done, byHand);
    } else {
      byHand();
    }
  };

  FB.startChrome = function () {
    FB.$("fullscreen-button").addEventListener("click", FB.toggleFullScreen);
    FB.$("copy-button").addEventListener("click", FB.copyLink);
    document.addEventListener("fullscreenchange", onFullScreenChange);
    document.addEventListener("webkitfullscreenchange", onFullScreenChange);
    document.addEventListener("pointermove", wake);
    document.addEventListener("focusin", wake);
    document.addEventListener("keydown", function (e) {
      if (e.altKey || e.ctrlKey || e.metaKey || FB.zoomed()) return;
      var t = e.target;
      if (t && (t.tagName === "INPUT" || t.tagName === "TEXTAREA")) return;
      if (e.key === "f" || e.key === "F") { FB.toggleFullScreen(); e.preventDefault(); }
    });
  };
})();
