// The book: pages built from the description, spreads, the turn, the address and the page
// box, keys, clicks and swipes, sound and auto-flip. Only the pictures of the shown spread and
// its neighbours are held; the rest are let go, so a book of a thousand pages reads as
// lightly as one of ten.
(function () {
  var turnMs = 700;
  var single = false;     // one page at a time (narrow screens)
  var busy = false;       // a turn is playing
  var held = {};          // page index -> true while its picture is set
  var unlocked = false;   // browsers start sound only after the reader's first click or key
  var flipAudio = null;
  var music = null;
  var book, pageBox, prevButton, nextButton, edgeLeft, edgeRight;

  function buildPages() {
    book.insertAdjacentHTML("beforeend", FB.book.pages.map(function (page, index) {
      return "<section class=\"page " + page.kind + "\" id=\"page-" + index +
        "\" data-index=\"" + index + "\"><img class=\"pic\" draggable=\"false\"><div class=\"layer\">" +
        page.layer + "</div></section>";
    }).join(""));
    FB.pageViews = Array.prototype.slice.call(book.querySelectorAll(".page"));
    FB.pageViews.forEach(function (view, index) {
      var page = FB.book.pages[index];
      var cover = page.kind === "front" || page.kind === "back";
      view.setAttribute("aria-label", cover ? page.label : FB.format(FB.text.page, page.label));
      view.querySelector("img").setAttribute("alt", page.alt);
    });
  }

  // Covers alone, inner pages as spreads (a blank opposite an odd last inner page).
  function buildSpreads() {
    var count = FB.book.count;
    var spreads = [];
    if (single) {
      for (var i = 0; i < count; i++) spreads.push([-1, i]);
    } else if (count > 0) {
      spreads.push([-1, 0]);
      for (var l = 1; l <= count - 2; l += 2) spreads.push([l, l + 1 <= count - 2 ? l + 1 : -1]);
      if (count > 1) spreads.push([count - 1, -1]);
    }
    FB.spreads = spreads;
  }

  FB.spreadOfPage = function (index) {
    for (var s = 0; s < FB.spreads.length; s++) {
      if (FB.spreads[s][0] === index || FB.spreads[s][1] === index) return s;
    }
    return 0;
  };

  FB.firstPageOf = function (s) {
    var spread = FB.spreads[s];
    return spread[0] >= 0 ? spread[0] : spread[1];
  };

  function hold(index) {
    if (index < 0 || held[index]) return;
    held[index] = true;
    var page = FB.book.pages[index];
    var img = FB.pageViews[index].querySelector("img");
    if (typeof page.pic === "string") {
      img.setAttribute("srcset", page.pic + " 1x, " + page.pic2 + " 2x");
      img.setAttribute("src", page.pic);
      return;
    }
    var ref = (window.devicePixelRatio || 1) > 1.2 ? page.pic2 : page.pic;
    FB.source(ref).then(function (address) {
      if (held[index]) FB.setPicture(img, address);
    }, function () {});
  }

  function letGo(index) {
    if (!held[index]) return;
    delete held[index];
    var page = FB.book.pages[index];
    var img = FB.pageViews[index].querySelector("img");
    FB.clearPicture(img);
    FB.releaseSource(page.pic);
    FB.releaseSource(page.pic2);
  }

  // The pictures of spreads from..to (and their neighbours) are held, all others let go.
  function holdAround(from, to) {
    var keep = {};
    [from, to].forEach(function (s) {
      for (var t = s - 1; t <= s + 1; t++) {
        if (t < 0 || t >= FB.spreads.length) continue;
        FB.spreads[t].forEach(function (index) { if (index >= 0) keep[index] = true; });
      }
    });
    Object.keys(held).forEach(function (index) { if (!keep[index]) letGo(Number(index)); });
    Object.keys(keep).forEach(function (index) { hold(Number(index)); });
  }

  function place(page, slot) {
    if (page >= 0) FB.pageViews[page].classList.add(single ? "at-right" : slot);
  }

  function clearPage(view) {
    view.classList.remove("at-left", "at-right", "turning", "shaded", "fading");
    view.style.transition = "";
    view.style.transform = "";
    view.style.transformOrigin = "";
  }

  function clearAll() {
    book.querySelectorAll(".page.at-left, .page.at-right, .page.turning").forEach(clearPage);
  }

  // The address names the shown page, replacing the history entry: Back leaves the book.
  function followAddress() {
    var address = "#p=" + FB.addressOf(FB.firstPageOf(FB.current));
    if (location.hash === address) return;
    try {
      history.replaceState(history.state, "", address);
    } catch (e) { /* an address the browser will not change (some file: pages) */ }
  }

  FB.show = function (s) {
    FB.current = Math.max(0, Math.min(FB.spreads.length - 1, s));
    clearAll();
    var spread = FB.spreads[FB.current];
    place(spread[0], "at-left");
    place(spread[1], "at-right");
    holdAround(FB.current, FB.current);
    pageBox.value = FB.book.pages[FB.firstPageOf(FB.current)].label;
    prevButton.disabled = FB.current === 0;
    nextButton.disabled = FB.current === FB.spreads.length - 1;
    edgeLeft.classList.toggle("off", FB.current === 0);
    edgeRight.classList.toggle("off", FB.current === FB.spreads.length - 1);
    followAddress();
    FB.emit("shown", FB.current);
  };

  function playFlip() {
    if (!unlocked || !FB.book.sound) return;
    var play = function (address) {
      if (!flipAudio) flipAudio = new Audio(address);
      try {
        flipAudio.currentTime = 0;
        var played = flipAudio.play();
        if (played && played.catch) played.catch(function () {});
      } catch (e) { /* no sound is no error */ }
    };
    if (flipAudio) play(); else FB.source(FB.book.sound).then(play, function () {});
  }

  // One half of a turn: the page rotates about the spine between from and to.
  function rotate(page, origin, from, to, shadeIn, done) {
    var view = FB.pageViews[page];
    view.classList.add("turning");
    view.style.transition = "none";
    view.style.transformOrigin = origin;
    view.style.transform = from;
    view.classList.toggle("shaded", !shadeIn);
    void view.offsetWidth; // start the transition from "from"
    view.style.transition = "transform " + turnMs / 2 + "ms " + (shadeIn ? "ease-in" : "ease-out");
    view.style.transform = to;
    view.classList.toggle("shaded", shadeIn);
    setTimeout(done, turnMs / 2 + 20);
  }

  // For readers who ask for less motion: the next spread fades in over the shown one.
  function fadeTo(s) {
    book.setAttribute("data-turn", "fade");
    FB.show(s);
    FB.spreads[s].forEach(function (index) {
      if (index >= 0) FB.pageViews[index].classList.add("fading");
    });
    setTimeout(function () {
      busy = false;
      book.removeAttribute("data-turn");
      FB.spreads[FB.current].forEach(function (index) {
        if (index >= 0) FB.pageViews[index].classList.remove("fading");
      });
    }, 320);
  }

  // Turns to spread s: forward, the right page folds up about the spine and the next left
  // page comes down onto its place; back, the same the other way. On one page at a time the
  // page folds away about its left edge and the next one unfolds.
  FB.turnTo = function (s) {
    s = Math.max(0, Math.min(FB.spreads.length - 1, s));
    if (busy || s === FB.current) return;
    var from = FB.spreads[FB.current];
    var to = FB.spreads[s];
    var forward = s > FB.current;
    holdAround(FB.current, s);
    playFlip();
    busy = true;
    if (FB.reducedMotion()) { fadeTo(s); return; }
    book.setAttribute("data-turn", "3d");
    clearAll();
    var folding, landing, foldOrigin, landOrigin, foldSlot, landSlot;
    var foldTo = forward ? "rotateY(-90deg)" : "rotateY(90deg)";
    var landFrom = forward ? "rotateY(90deg)" : "rotateY(-90deg)";
    if (single) {
      folding = from[1];
      landing = to[1];
      foldOrigin = landOrigin = "left center";
      foldSlot = landSlot = "at-right";
    } else {
      // Forward the right leaf turns over to the left, backward the left one to the right.
      var lift = forward ? 1 : 0, stay = 1 - lift;
      var side = function (i) { return i === 1 ? "at-right" : "at-left"; };
      place(from[stay], side(stay)); // stays
      place(to[lift], side(lift));   // shows as the page above it lifts
      folding = from[lift];
      landing = to[stay];
      foldOrigin = forward ? "left center" : "right center";
      landOrigin = forward ? "right center" : "left center";
      foldSlot = side(lift);
      landSlot = side(stay);
    }
    function finish() { busy = false; book.removeAttribute("data-turn"); FB.show(s); }
    function land() {
      if (folding >= 0) clearPage(FB.pageViews[folding]);
      if (landing < 0) { finish(); return; }
      place(landing, landSlot);
      rotate(landing, landOrigin, landFrom, "rotateY(0deg)", false, finish);
    }
    if (folding < 0) { land(); return; }
    place(folding, foldSlot);
    rotate(folding, foldOrigin, "rotateY(0deg)", foldTo, true, land);
  };

  FB.next = function () { FB.turnTo(FB.current + 1); };
  FB.previous = function () { FB.turnTo(FB.current - 1); };
  FB.goToPage = function (index) {
    FB.turnTo(FB.spreadOfPage(Math.max(0, Math.min(FB.book.count - 1, index))));
  };

  // The book fills the stage: two pages side by side, or one on a narrow (portrait) screen.
  FB.layout = function () {
    var stage = FB.$("stage");
    var w = stage.clientWidth - 24;
    var h = stage.clientHeight - 24;
    var wasSingle = single;
    single = w < h;
    var pw = Math.max(40, Math.floor(Math.min(single ? w : w / 2, h * FB.book.ratio)));
    var ph = Math.floor(pw / FB.book.ratio);
    book.style.setProperty("--pw", pw + "px");
    book.style.setProperty("--ph", ph + "px");
    book.style.setProperty("--turn", turnMs + "ms");
    book.classList.toggle("single", single);
    if (wasSingle !== single || FB.spreads.length === 0) {
      var page = FB.spreads.length ? FB.firstPageOf(FB.current) : FB.startPage;
      buildSpreads();
      if (FB.book.count > 0) FB.show(FB.spreadOfPage(page));
    }
  };

  function unlock() {
    if (unlocked) return;
    unlocked = true;
    if (!FB.book.music) return;
    FB.source(FB.book.music).then(function (address) {
      music = new Audio(address);
      music.loop = true;
      var played = music.play();
      if (played && played.catch) played.catch(function () {});
    }, function () {});
  }

  // The page the address names; -1 for none, or for an address that is no page at all.
  function pageFromHash() {
    var m = /^#p=([^&]+)$/.exec(location.hash);
    if (!m) return -1;
    try {
      return FB.pageOfAddress(decodeURIComponent(m[1]));
    } catch (e) {
      return -1; // a broken escape, "#p=%E0"
    }
  }

  function typing(target) {
    return target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA");
  }

  function onKey(e) {
    if (typing(e.target) || e.altKey || e.ctrlKey || e.metaKey || FB.zoomed()) return;
    var handled = true;
    switch (e.key) {
      case "ArrowRight": case "PageDown": FB.next(); break;
      case " ":
        if (e.target && e.target.tagName === "BUTTON") return; // the button's own key
        FB.next();
        break;
      case "ArrowLeft": case "PageUp": FB.previous(); break;
      case "Home": FB.turnTo(0); break;
      case "End": FB.turnTo(FB.spreads.length - 1); break;
      default: handled = false;
    }
    if (handled) e.preventDefault();
  }

  // A click turns, unless a second click makes it a double click (zoom) or the pointer
  // swiped: the turn waits a moment to know.
  var clickTimer = 0, swiped = false;
  function onClick(e) {
    var link = e.target.closest ? e.target.closest("a.area") : null;
    if (link) {
      var target = link.getAttribute("data-page");
      if (target !== null) {
        e.preventDefault();
        FB.goToPage(parseInt(target, 10));
      }
      return; // web and mail links open as links
    }
    if (swiped) { swiped = false; return; }
    var selection = window.getSelection ? window.getSelection() : null;
    if (selection && !selection.isCollapsed) return; // the reader is selecting text
    if (clickTimer) { clearTimeout(clickTimer); clickTimer = 0; return; }
    var turn;
    if (e.target === edgeLeft) turn = FB.previous;
    else if (e.target === edgeRight) turn = FB.next;
    else {
      var box = book.getBoundingClientRect();
      var x = (e.clientX - box.left) / box.width;
      turn = (single ? x < 0.35 : x < 0.5) ? FB.previous : FB.next;
    }
    clickTimer = setTimeout(function () { clickTimer = 0; turn(); }, 260);
  }

  FB.cancelClick = function () {
    if (clickTimer) { clearTimeout(clickTimer); clickTimer = 0; }
  };

  // Swipes by touch, pen or mouse: a horizontal move of 40 pixels or more turns.
  var downX = 0, downY = 0, downId = null;
  function onPointerDown(e) {
    if (!e.isPrimary) { downId = null; return; }
    downId = e.pointerId;
    downX = e.clientX;
    downY = e.clientY;
  }
  function onPointerUp(e) {
    if (e.pointerId !== downId) return;
    downId = null;
    var dx = e.clientX - downX, dy = e.clientY - downY;
    if (Math.abs(dx) > 40 && Math.abs(dx) > Math.abs(dy)) {
      swiped = true;
      setTimeout(function () { swiped = false; }, 0);
      FB.cancelClick();
      if (dx < 0) FB.next(); else FB.previous();
    }
  }

  FB.startBook = function () {
    book = FB.$("book");
    pageBox = FB.$("pageno");
    prevButton = FB.$("prev");
    nextButton = FB.$("next");
    edgeLeft = FB.$("edge-left");
    edgeRight = FB.$("edge-right");
    buildPages();
    var start = pageFromHash();
    FB.startPage = start >= 0 ? start : 0;
    document.addEventListener("pointerdown", unlock, true);
    document.addEventListener("keydown", unlock, true);
    document.addEventListener("keydown", onKey);
    book.addEventListener("click", onClick);
    book.addEventListener("pointerdown", onPointerDown);
    book.addEventListener("pointerup", onPointerUp);
    prevButton.addEventListener("click", FB.previous);
    nextButton.addEventListener("click", FB.next);
    pageBox.addEventListener("change", function () {
      var index = FB.pageOfAddress(pageBox.value);
      if (index < 0) { FB.show(FB.current); return; }
      FB.goToPage(index);
    });
    pageBox.addEventListener("keydown", function (e) {
      if (e.key === "Escape") { pageBox.value = FB.book.pages[FB.firstPageOf(FB.current)].label; pageBox.blur(); }
    });
    window.addEventListener("hashchange", function () {
      var index = pageFromHash();
      if (index >= 0) FB.goToPage(index);
    });
    // The stage changes size with the window, full screen and the panels.
    if (window.ResizeObserver) new ResizeObserver(function () { FB.layout(); }).observe(FB.$("stage"));
    else window.addEventListener("resize", FB.layout);
    FB.layout();
    if (FB.book.autoflip > 0) {
      var timer = setInterval(function () {
        if (busy || FB.zoomed()) return;
        if (FB.current >= FB.spreads.length - 1) { clearInterval(timer); return; }
        FB.next();
      }, FB.book.autoflip * 1000);
    }
  };
})();
