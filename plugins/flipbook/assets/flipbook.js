// Folivo flip-book: turns the pages of index.html. No network, no libraries.
(function () {
  "use strict";
  var book = document.getElementById("book");
  var pages = Array.prototype.slice.call(book.querySelectorAll(".page"));
  var count = pages.length;
  var ratio = parseFloat(book.getAttribute("data-ratio")) || 467 / 594;
  var autoFlip = parseInt(book.getAttribute("data-autoflip"), 10) || 0;
  var soundFile = book.getAttribute("data-sound") || "";
  var musicFile = book.getAttribute("data-music") || "";
  var pageBox = document.getElementById("pageno");
  var prevButton = document.getElementById("prev");
  var nextButton = document.getElementById("next");
  var edgeLeft = document.getElementById("edge-left");
  var edgeRight = document.getElementById("edge-right");
  var turnMs = 700;

  var single = false;   // one page at a time (narrow screens)
  var spreads = [];     // [left page index or -1, right page index or -1]
  var current = 0;      // index into spreads
  var busy = false;     // a turn is playing
  var unlocked = false; // browsers start sound only after the reader's first click or key
  var flipAudio = null;
  var music = null;

  // Covers alone, inner pages as spreads (a blank opposite an odd last inner page).
  function buildSpreads() {
    spreads = [];
    if (single) {
      for (var i = 0; i < count; i++) spreads.push([-1, i]);
      return;
    }
    if (count === 0) return;
    spreads.push([-1, 0]);
    for (var l = 1; l <= count - 2; l += 2) {
      spreads.push([l, l + 1 <= count - 2 ? l + 1 : -1]);
    }
    if (count > 1) spreads.push([count - 1, -1]);
  }

  function spreadOfPage(index) {
    for (var s = 0; s < spreads.length; s++) {
      if (spreads[s][0] === index || spreads[s][1] === index) return s;
    }
    return 0;
  }

  function firstPageOf(s) {
    var sp = spreads[s];
    return sp[0] >= 0 ? sp[0] : sp[1];
  }

  // Pictures of the shown spread and its neighbours; the rest wait until the reader comes near.
  function loadAround(s) {
    for (var t = s - 1; t <= s + 1; t++) {
      if (t < 0 || t >= spreads.length) continue;
      spreads[t].forEach(function (index) {
        if (index < 0) return;
        var img = pages[index].querySelector("img[data-src]");
        if (!img) return;
        img.setAttribute("srcset", img.getAttribute("data-srcset"));
        img.setAttribute("src", img.getAttribute("data-src"));
        img.removeAttribute("data-srcset");
        img.removeAttribute("data-src");
      });
    }
  }

  function place(page, slot) {
    if (page < 0) return;
    pages[page].classList.add(single ? "at-right" : slot);
  }

  function clearPage(p) {
    p.classList.remove("at-left", "at-right", "turning", "shaded");
    p.style.transition = "";
    p.style.transform = "";
    p.style.transformOrigin = "";
  }

  function show(s) {
    current = Math.max(0, Math.min(spreads.length - 1, s));
    pages.forEach(clearPage);
    place(spreads[current][0], "at-left");
    place(spreads[current][1], "at-right");
    loadAround(current);
    var first = firstPageOf(current);
    pageBox.value = String(first + 1);
    prevButton.disabled = current === 0;
    nextButton.disabled = current === spreads.length - 1;
    edgeLeft.classList.toggle("off", current === 0);
    edgeRight.classList.toggle("off", current === spreads.length - 1);
  }

  // One half of a turn: the page rotates about the spine between from and to.
  function rotate(page, origin, from, to, shadeIn, done) {
    var p = pages[page];
    p.classList.add("turning");
    p.style.transition = "none";
    p.style.transformOrigin = origin;
    p.style.transform = from;
    p.classList.toggle("shaded", !shadeIn);
    void p.offsetWidth; // start the transition from "from"
    p.style.transition = "transform " + turnMs / 2 + "ms " + (shadeIn ? "ease-in" : "ease-out");
    p.style.transform = to;
    p.classList.toggle("shaded", shadeIn);
    setTimeout(done, turnMs / 2 + 20);
  }

  function playFlip() {
    if (!unlocked || !soundFile) return;
    if (!flipAudio) flipAudio = new Audio(soundFile);
    try {
      flipAudio.currentTime = 0;
      var played = flipAudio.play();
      if (played && played.catch) played.catch(function () {});
    } catch (e) { /* no sound is no error */ }
  }

  // Turns to spread s: forward, the right page folds up about the spine and the next left
  // page comes down onto its place; back, the same the other way. On one page at a time the
  // page folds away about its left edge and the next one unfolds.
  function turnTo(s) {
    s = Math.max(0, Math.min(spreads.length - 1, s));
    if (busy || s === current) return;
    var from = spreads[current];
    var to = spreads[s];
    var forward = s > current;
    var folding, landing, foldOrigin, landOrigin, foldTo, landFrom, foldSlot, landSlot;
    loadAround(s);
    playFlip();
    busy = true;
    pages.forEach(clearPage);
    if (single) {
      folding = from[1];
      landing = to[1];
      foldOrigin = landOrigin = "left center";
      foldTo = forward ? "rotateY(-90deg)" : "rotateY(90deg)";
      landFrom = forward ? "rotateY(90deg)" : "rotateY(-90deg)";
      foldSlot = landSlot = "at-right";
    } else {
      // Forward the right leaf turns over to the left, backward the left one to the right.
      const lift = forward ? 1 : 0, stay = 1 - lift;
      const side = (i) => (i === 1 ? "at-right" : "at-left");
      place(from[stay], side(stay)); // stays
      place(to[lift], side(lift));   // shows as the page above it lifts
      folding = from[lift];
      landing = to[stay];
      foldOrigin = forward ? "left center" : "right center";
      landOrigin = forward ? "right center" : "left center";
      foldTo = forward ? "rotateY(-90deg)" : "rotateY(90deg)";
      landFrom = forward ? "rotateY(90deg)" : "rotateY(-90deg)";
      foldSlot = side(lift);
      landSlot = side(stay);
    }
    function finish() { busy = false; show(s); }
    function land() {
      if (folding >= 0) clearPage(pages[folding]);
      if (landing < 0) { finish(); return; }
      place(landing, landSlot);
      rotate(landing, landOrigin, landFrom, "rotateY(0deg)", false, finish);
    }
    if (folding < 0) { land(); return; }
    place(folding, foldSlot);
    rotate(folding, foldOrigin, "rotateY(0deg)", foldTo, true, land);
  }

  function next() { turnTo(current + 1); }
  function previous() { turnTo(current - 1); }
  function goToPage(index) { turnTo(spreadOfPage(Math.max(0, Math.min(count - 1, index)))); }

  // The book fills the stage: two pages side by side, or one on a narrow (portrait) screen.
  function layout() {
    var stage = document.getElementById("stage");
    var w = stage.clientWidth - 24;
    var h = stage.clientHeight - 24;
    var wasSingle = single;
    single = w < h;
    var pw = Math.max(40, Math.floor(Math.min(single ? w : w / 2, h * ratio)));
    var ph = Math.floor(pw / ratio);
    book.style.setProperty("--pw", pw + "px");
    book.style.setProperty("--ph", ph + "px");
    book.style.setProperty("--turn", turnMs + "ms");
    book.classList.toggle("single", single);
    if (wasSingle !== single || spreads.length === 0) {
      var page = spreads.length ? firstPageOf(current) : 0;
      buildSpreads();
      if (count > 0) show(spreadOfPage(page));
    }
  }

  function unlock() {
    if (unlocked) return;
    unlocked = true;
    if (musicFile) {
      music = new Audio(musicFile);
      music.loop = true;
      var played = music.play();
      if (played && played.catch) played.catch(function () {});
    }
  }

  function pageFromHash() {
    var m = /^#p=(\d+)$/.exec(location.hash);
    return m ? parseInt(m[1], 10) : -1;
  }

  document.addEventListener("pointerdown", unlock, true);
  document.addEventListener("keydown", unlock, true);

  document.addEventListener("keydown", function (e) {
    if (e.target === pageBox || e.altKey || e.ctrlKey || e.metaKey) return;
    var handled = true;
    switch (e.key) {
      case "ArrowRight": case "PageDown": case " ": next(); break;
      case "ArrowLeft": case "PageUp": previous(); break;
      case "Home": turnTo(0); break;
      case "End": turnTo(spreads.length - 1); break;
      default: handled = false;
    }
    if (handled) e.preventDefault();
  });

  book.addEventListener("click", function (e) {
    var link = e.target.closest ? e.target.closest("a.area") : null;
    if (link) {
      var target = link.getAttribute("data-page");
      if (target !== null) {
        e.preventDefault();
        goToPage(parseInt(target, 10));
      }
      return; // web and mail links open as links
    }
    var selection = window.getSelection ? window.getSelection() : null;
    if (selection && !selection.isCollapsed) return; // the reader is selecting text
    if (e.target === edgeLeft) { previous(); return; }
    if (e.target === edgeRight) { next(); return; }
    var box = book.getBoundingClientRect();
    var x = (e.clientX - box.left) / box.width;
    if (single ? x < 0.35 : x < 0.5) previous(); else next();
  });

  var touchX = 0, touchY = 0;
  book.addEventListener("touchstart", function (e) {
    touchX = e.changedTouches[0].clientX;
    touchY = e.changedTouches[0].clientY;
  }, { passive: true });
  book.addEventListener("touchend", function (e) {
    var dx = e.changedTouches[0].clientX - touchX;
    var dy = e.changedTouches[0].clientY - touchY;
    if (Math.abs(dx) > 40 && Math.abs(dx) > Math.abs(dy)) {
      if (dx < 0) next(); else previous();
    }
  });

  prevButton.addEventListener("click", previous);
  nextButton.addEventListener("click", next);
  pageBox.addEventListener("change", function () {
    var n = parseInt(pageBox.value, 10);
    if (isNaN(n)) { show(current); return; }
    goToPage(n - 1);
  });
  window.addEventListener("hashchange", function () {
    var p = pageFromHash();
    if (p >= 0) goToPage(p);
  });
  window.addEventListener("resize", layout);

  layout();
  var start = pageFromHash();
  if (start >= 0 && count > 0) show(spreadOfPage(Math.min(count - 1, start)));

  if (autoFlip > 0) {
    var timer = setInterval(function () {
      if (busy) return;
      if (current >= spreads.length - 1) { clearInterval(timer); return; }
      next();
    }, autoFlip * 1000);
  }
})();
