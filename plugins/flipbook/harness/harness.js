// Drives a web book in the frame as a reader would and reports what it saw to the test's
// server: GET /harness/report?{"suite": ..., "results": [{name, ok, detail}]}. The suite to
// run is named in the address: run.html?suite=NAME&book=ADDRESS.
/* eslint-env browser */
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var frame = document.getElementById("f");
  var results = [];
  var win, doc;

  function wait(ms) { return new Promise(function (resolve) { setTimeout(resolve, ms); }); }

  async function until(test, ms) {
    var end = Date.now() + (ms || 10000);
    while (Date.now() < end) {
      try { if (test()) return true; } catch (e) { /* not yet */ }
      await wait(25);
    }
    return false;
  }

  function check(name, ok, detail) {
    results.push({ name: name, ok: !!ok, detail: ok ? "" : String(detail === undefined ? "" : detail) });
  }

  var opened = 0;
  // A fresh load each time, even where only the #fragment differs.
  function open(address) {
    var hash = address.indexOf("#");
    var path = hash < 0 ? address : address.slice(0, hash);
    address = path + (path.indexOf("?") < 0 ? "?" : "&") + "load=" + (++opened) +
      (hash < 0 ? "" : address.slice(hash));
    return new Promise(function (resolve) {
      frame.onload = function () {
        win = frame.contentWindow;
        doc = frame.contentDocument;
        resolve();
      };
      frame.src = address;
    });
  }

  function $(selector) { return doc.querySelector(selector); }
  function $$(selector) { return Array.prototype.slice.call(doc.querySelectorAll(selector)); }
  function key(name, target) {
    (target || doc).dispatchEvent(new win.KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true }));
  }
  function shown() {
    return $$("#book .page.at-left, #book .page.at-right").map(function (p) {
      return Number(p.getAttribute("data-index"));
    }).sort(function (a, b) { return a - b; }).join(",");
  }
  async function settled(expected, ms) {
    var ok = await until(function () { return !$("#book").hasAttribute("data-turn") && shown() === expected; }, ms || 10000);
    return ok;
  }
  function bookCentre() {
    var r = $("#book").getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, r: r };
  }
  function mouse(type, x, y, target, extra) {
    var init = Object.assign({ bubbles: true, cancelable: true, clientX: x, clientY: y, view: win }, extra || {});
    (target || doc.elementFromPoint(x, y)).dispatchEvent(new win.MouseEvent(type, init));
  }
  function pointer(type, x, y, target, id) {
    (target || doc.elementFromPoint(x, y)).dispatchEvent(new win.PointerEvent(type, {
      bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: id || 1,
      isPrimary: (id || 1) === 1, pointerType: "mouse" }));
  }
  function held() { return $$("#book img.pic[src]").length; }
  // The pages whose pictures are held, all within `from`..`to`.
  function heldWithin(from, to) {
    return $$("#book img.pic[src]").every(function (img) {
      var index = Number(img.closest(".page").getAttribute("data-index"));
      return index >= from && index <= to;
    });
  }

  var suites = {};

  // Turning by key, click, swipe and the page box, and the address that follows.
  suites.turning = async function () {
    await open(params.get("book"));
    check("cover alone", await settled("0"), shown());
    check("box names the cover", $("#pageno").value === "Front cover", $("#pageno").value);
    var before = win.history.length;
    key("ArrowRight");
    check("arrow key turns to pages 1 and 2", await settled("1,2"), shown());
    check("address follows", win.location.hash === "#p=1", win.location.hash);
    check("box shows the printed number", $("#pageno").value === "1", $("#pageno").value);
    var c = bookCentre();
    mouse("click", c.r.right - 20, c.y);
    check("a click on the right turns forward", await settled("3,4"), shown());
    pointer("pointerdown", c.x + 100, c.y);
    pointer("pointerup", c.x - 100, c.y);
    mouse("click", c.x - 100, c.y); // the click that ends a mouse drag turns nothing more
    check("a swipe to the left turns forward", await settled("5,6"), shown());
    await wait(500);
    check("and only once", shown() === "5,6", shown());
    $("#pageno").value = "3";
    $("#pageno").dispatchEvent(new win.Event("change", { bubbles: true }));
    check("the page box turns to printed page 3", await settled("3,4"), shown());
    check("#p= is the printed number", win.location.hash === "#p=3", win.location.hash);
    key("End");
    check("End shows the back cover", await settled(String($$("#book .page").length - 1)), shown());
    check("the back cover has a name", win.location.hash === "#p=back", win.location.hash);
    key("Home");
    check("Home shows the front cover", await settled("0"), shown());
    check("turns replace the history entry", win.history.length === before,
      before + " -> " + win.history.length);
    await open(params.get("book") + "#p=4");
    check("an address opens its page", await settled("3,4"), shown());
    await open(params.get("book") + "#p=%E0%A4%A");
    check("a broken address opens the cover", await settled("0"), shown());
  };

  // Zoom, thumbnails, contents, full screen, copy link, accessible names.
  suites.tools = async function () {
    await open(params.get("book") + "#p=1");
    await settled("1,2");
    var c = bookCentre();
    mouse("click", c.x + 60, c.y);
    mouse("click", c.x + 60, c.y);
    mouse("dblclick", c.x + 60, c.y);
    var zoom = $("#zoom");
    check("a double click zooms", await until(function () { return !zoom.hidden && zoom.getAttribute("data-ready"); }),
      zoom.hidden + " " + $("#zoom img").getAttribute("src") + " " + $("#zoom img").complete + " " + $("#zoom img").naturalWidth);
    var scale = parseFloat(zoom.getAttribute("data-scale"));
    check("at the 2x picture", scale >= 1.9, scale);
    zoom.dispatchEvent(new win.WheelEvent("wheel", { deltaY: -400, clientX: 300, clientY: 300, bubbles: true, cancelable: true }));
    var wheeled = parseFloat(zoom.getAttribute("data-scale"));
    check("the wheel zooms further", wheeled > scale, scale + " -> " + wheeled);
    zoom.dispatchEvent(new win.WheelEvent("wheel", { deltaY: -40000, clientX: 300, clientY: 300, bubbles: true, cancelable: true }));
    var most = parseFloat(zoom.getAttribute("data-scale"));
    check("but not past the largest picture", most < 50, most);
    var img = $("#zoom img");
    var x0 = img.style.transform;
    pointer("pointerdown", 400, 400, zoom, 1);
    pointer("pointermove", 300, 350, zoom, 1);
    pointer("pointerup", 300, 350, zoom, 1);
    check("dragging pans", img.style.transform !== x0, x0);
    key("-");
    key("-");
    var before = parseFloat(zoom.getAttribute("data-scale"));
    pointer("pointerdown", 300, 300, zoom, 1);
    pointer("pointerdown", 340, 300, zoom, 2);
    pointer("pointermove", 280, 300, zoom, 1);
    pointer("pointermove", 360, 300, zoom, 2);
    pointer("pointerup", 280, 300, zoom, 1);
    pointer("pointerup", 360, 300, zoom, 2);
    var pinched = parseFloat(zoom.getAttribute("data-scale"));
    check("a pinch zooms", pinched > before, before + " -> " + pinched);
    key("Escape");
    check("Escape leaves the zoom", zoom.hidden);
    await wait(400);
    check("and the double click turned no page", shown() === "1,2", shown());

    key("t");
    var thumbs = $("#thumbs");
    check("T opens the thumbnails", !thumbs.hidden);
    var count = $$("#book .page").length;
    check("a thumbnail a page", $$("#thumbs .thumb").length === count, $$("#thumbs .thumb").length);
    check("the shown spread is marked", $$("#thumbs [aria-current]").map(function (b) {
      return b.getAttribute("data-page"); }).join(",") === "1,2");
    check("thumbnails load when shown", await until(function () {
      return $$("#thumbs img[src]").length > 0; }), "none loaded");
    $("#thumbs .thumb[data-page=\"5\"]").click();
    check("a thumbnail turns there", await settled("5,6"), shown());
    key("Escape");
    check("Escape closes the panel", thumbs.hidden);

    $("#contents-button").click();
    var contents = $("#contents");
    check("the contents button opens the contents", !contents.hidden);
    var names = $$("#contents a").map(function (a) { return a.textContent; }).join("|");
    check("the contents list the page names", names.indexOf("3 \u2014 Lighthouse") >= 0, names);
    check("and the contents page first", $("#contents li.lead a") !== null &&
      $("#contents li.lead a").getAttribute("href") === "#p=1", names);
    $("#contents a[data-page=\"3\"]").click();
    check("a name turns there", await settled("3,4"), shown());
    $("#contents-button").click();
    check("the button closes it again", contents.hidden);

    var asked = 0;
    win.document.documentElement.requestFullscreen = function () { asked++; return Promise.resolve(); };
    $("#fullscreen-button").click();
    key("f");
    check("full screen is asked for by button and key", asked === 2, asked);
    // In full screen the controls step aside after a while without a pointer move.
    Object.defineProperty(doc, "fullscreenElement", { configurable: true, get: function () { return doc.documentElement; } });
    doc.activeElement.blur();
    doc.dispatchEvent(new win.Event("fullscreenchange"));
    check("full screen shows the book alone", doc.body.classList.contains("full"));
    check("the controls step aside when the pointer rests", await until(function () {
      return doc.body.classList.contains("idle"); }, 5000));
    doc.dispatchEvent(new win.PointerEvent("pointermove", { bubbles: true, clientX: 10, clientY: 10 }));
    check("and come back when it moves", !doc.body.classList.contains("idle"));
    delete doc.fullscreenElement;
    doc.dispatchEvent(new win.Event("fullscreenchange"));

    var copied = null;
    try {
      Object.defineProperty(win.navigator, "clipboard", { configurable: true,
        value: { writeText: function (text) { copied = text; return Promise.resolve(); } } });
    } catch (e) { copied = "cannot stub: " + e; }
    $("#copy-button").click();
    await until(function () { return copied !== null; });
    check("Copy link copies the shown page's address", copied !== null && /#p=3$/.test(copied), copied);
    check("and says so", await until(function () { return $("#status").textContent.indexOf("#p=3") >= 0; }),
      $("#status").textContent);

    var unnamed = $$("button, input, a[href]").filter(function (el) {
      var name = el.getAttribute("aria-label") || el.textContent.trim() || el.getAttribute("title");
      return !name && !el.closest("[hidden]");
    }).map(function (el) { return el.outerHTML.slice(0, 80); });
    check("every control has an accessible name", unnamed.length === 0, unnamed.join(" "));
    var noAlt = $$("#book img.pic").filter(function (img) { return !img.getAttribute("alt"); });
    check("every page picture has a text alternative", noAlt.length === 0, noAlt.length);
    check("a page's alternative holds its notes' text",
      $("#page-3 img").getAttribute("alt").indexOf("up the lighthouse") >= 0, $("#page-3 img").getAttribute("alt"));
    var unreachable = $$("#controls button, #controls input").filter(function (el) { return el.tabIndex < 0; });
    check("every control is reachable by Tab", unreachable.length === 0, unreachable.length);
  };

  // Less motion: the turn is a cross-fade, no page rotates.
  suites.motion = async function () {
    await open(params.get("book"));
    await settled("0");
    key("ArrowRight");
    await wait(60);
    var rotated = $$("#book .page").filter(function (p) { return p.style.transform.indexOf("rotate") >= 0; });
    check("the turn fades", $("#book").getAttribute("data-turn") === "fade", $("#book").getAttribute("data-turn"));
    check("no page rotates", rotated.length === 0, rotated.length);
    check("and lands on the next spread", await settled("1,2"), shown());
  };

  // A thousand pages: few pictures held, thumbnails only when shown, End and Home quick.
  suites.big = async function () {
    await open(params.get("book"));
    check("the first spread shows", await settled("0"), shown());
    check("few pictures held at the start", held() <= 6, held());
    check("no thumbnail before the panel opens", $$("#thumbs img[src]").length === 0);
    key("End");
    check("End reaches the back cover", await settled("999", 10000), shown());
    check("pictures far from the shown spread are let go", held() <= 6 && heldWithin(994, 999), held());
    key("Home");
    check("Home comes back", await settled("0", 10000), shown());
    check("still few pictures held", held() <= 6 && heldWithin(0, 4), held());
    key("t");
    await until(function () { return $$("#thumbs img[src]").length > 0; });
    await wait(300);
    var loaded = $$("#thumbs img[src]").length;
    check("only the thumbnails in view load", loaded > 0 && loaded < 100, loaded);
  };

  // A protected book: the password opens it, a wrong one says so.
  suites.locked = async function () {
    await open(params.get("book"));
    var form = $("#unlock");
    check("the book asks for its password", form && !form.hidden);
    check("nothing of the book before", $$("#book .page").length === 0 &&
      doc.title.indexOf("Browser") < 0, doc.title);
    $("#password").value = "wrong one";
    form.dispatchEvent(new win.Event("submit", { bubbles: true, cancelable: true }));
    var error = $("#unlock-error");
    check("a wrong password says so", await until(function () {
      return /Wrong password/.test(error.textContent); }, 20000), error.textContent);
    check("and opens nothing", $$("#book .page").length === 0);
    $("#password").value = params.get("password");
    form.dispatchEvent(new win.Event("submit", { bubbles: true, cancelable: true }));
    check("the right password opens the book", await until(function () { return form.hidden; }, 20000),
      error.textContent);
    check("its title shows", doc.title === params.get("title"), doc.title);
    check("its first spread shows", await settled("0"), shown());
    check("its pictures are opened", await until(function () {
      var img = $("#page-0 img"); return /^blob:/.test(img.getAttribute("src")) && img.naturalWidth > 0; }, 10000),
      $("#page-0 img").getAttribute("src"));
    key("ArrowRight");
    check("and it turns", await settled("1,2"), shown());
  };

  async function run() {
    var suite = suites[params.get("suite")];
    try {
      if (!suite) throw new Error("no suite " + params.get("suite"));
      await suite();
    } catch (e) {
      check("the suite ran to its end", false, e && e.stack ? e.stack : e);
    }
    var report = JSON.stringify({ suite: params.get("suite"), agent: navigator.userAgent, results: results });
    fetch("/harness/report?" + encodeURIComponent(report)).catch(function () {
      new Image().src = "/harness/report?" + encodeURIComponent(report);
    });
  }
  run();
})();
