// Zoom: a double click or double tap on a page (or the zoom button) shows it at its 2x picture;
// the wheel, a pinch or + and - zoom further, up to the largest picture written, and down to
// the page's shown size; dragging or the arrow keys pan; Escape, a double click or the close
// button leave.
(function () {
  var overlay, img, closeButton, returnFocus = null;
  var index = -1;
  var width = 0, left = 0, top = 0;   // the picture's shown width and position, CSS pixels
  var ratio = 1;                      // height / width
  var fitWidth = 100, maxWidth = 200;
  var pointers = {};                  // pointer id -> {x, y} while pressed
  var pinch = 0;                      // distance between two pointers when a pinch began
  var lastTap = 0;

  FB.zoomed = function () { return index >= 0; };

  function clamp() {
    var w = overlay.clientWidth, h = overlay.clientHeight, ph = width * ratio;
    left = width <= w ? (w - width) / 2 : Math.min(0, Math.max(w - width, left));
    top = ph <= h ? (h - ph) / 2 : Math.min(0, Math.max(h - ph, top));
  }

  function draw() {
    clamp();
    img.style.width = width + "px";
    img.style.height = width * ratio + "px";
    img.style.transform = "translate(" + left + "px," + top + "px)";
    overlay.setAttribute("data-scale", (width / fitWidth).toFixed(3));
  }

  // Zooms to newWidth keeping the picture's point under (x, y) where it is.
  function zoomTo(newWidth, x, y) {
    newWidth = Math.max(fitWidth, Math.min(maxWidth, newWidth));
    var fx = (x - left) / width, fy = (y - top) / (width * ratio);
    width = newWidth;
    left = x - fx * width;
    top = y - fy * width * ratio;
    draw();
  }

  // The width the 2x picture has at one picture pixel a screen pixel; the largest picture
  // written sets how far the reader may zoom, but never less than four times the page.
  function twiceWidth() {
    var book = FB.$("book");
    var pw = parseFloat(getComputedStyle(book).getPropertyValue("--pw")) || 300;
    var dpr = window.devicePixelRatio || 1;
    fitWidth = Math.min(pw, overlay.clientWidth, overlay.clientHeight / ratio);
    var twice = 2 * FB.book.height * FB.book.ratio / dpr;
    // At least four times the shown page, even where that enlarges the largest picture.
    maxWidth = Math.max(fitWidth * 4, twice, img.naturalWidth / dpr);
    return Math.max(fitWidth * 2, twice);
  }

  FB.openZoom = function (pageIndex, x, y) {
    if (pageIndex < 0 || pageIndex >= FB.book.count) return;
    var page = FB.book.pages[pageIndex];
    var ref = page.zoom || page.pic2;
    index = pageIndex;
    ratio = 1 / FB.book.ratio;
    returnFocus = document.activeElement;
    overlay.hidden = false;
    img.alt = page.alt;
    fitWidth = Math.min(overlay.clientWidth, overlay.clientHeight / ratio);
    width = fitWidth;
    left = top = 0;
    draw();
    closeButton.focus();
    var cx = x === undefined ? overlay.clientWidth / 2 : x;
    var cy = y === undefined ? overlay.clientHeight / 2 : y;
    img.onload = function () {
      if (index !== pageIndex) return;
      zoomTo(twiceWidth(), cx, cy);
      overlay.setAttribute("data-ready", "1");
    };
    FB.source(ref).then(function (address) {
      if (index === pageIndex) FB.setPicture(img, address);
    }, function () {});
  };

  FB.closeZoom = function () {
    if (index < 0) return;
    var page = FB.book.pages[index];
    index = -1;
    overlay.hidden = true;
    overlay.removeAttribute("data-ready");
    img.onload = null;
    FB.clearPicture(img);
    FB.releaseSource(page.zoom || page.pic2);
    if (returnFocus && returnFocus.focus) returnFocus.focus();
  };

  function pageAt(target) {
    var view = target.closest ? target.closest(".page") : null;
    return view ? parseInt(view.getAttribute("data-index"), 10) : -1;
  }

  function onWheel(e) {
    e.preventDefault();
    var step = e.deltaMode === 1 ? e.deltaY * 33 : e.deltaY;
    zoomTo(width * Math.pow(1.0015, -step), e.clientX, e.clientY);
  }

  function onPointerDown(e) {
    if (e.target === closeButton) return;
    pointers[e.pointerId] = { x: e.clientX, y: e.clientY };
    if (overlay.setPointerCapture) {
      try { overlay.setPointerCapture(e.pointerId); } catch (err) { /* synthetic pointers */ }
    }
    var ids = Object.keys(pointers);
    if (ids.length === 2) {
      var a = pointers[ids[0]], b = pointers[ids[1]];
      pinch = Math.hypot(a.x - b.x, a.y - b.y) / width;
    }
  }

  function onPointerMove(e) {
    var p = pointers[e.pointerId];
    if (!p) return;
    var ids = Object.keys(pointers);
    if (ids.length >= 2 && pinch > 0) {
      p.x = e.clientX;
      p.y = e.clientY;
      var a = pointers[ids[0]], b = pointers[ids[1]];
      var distance = Math.hypot(a.x - b.x, a.y - b.y);
      zoomTo(distance / pinch, (a.x + b.x) / 2, (a.y + b.y) / 2);
      return;
    }
    left += e.clientX - p.x;
    top += e.clientY - p.y;
    p.x = e.clientX;
    p.y = e.clientY;
    draw();
  }

  function onPointerUp(e) {
    delete pointers[e.pointerId];
    if (Object.keys(pointers).length < 2) pinch = 0;
  }

  function onKey(e) {
    if (index < 0) return;
    var handled = true;
    var cx = overlay.clientWidth / 2, cy = overlay.clientHeight / 2;
    switch (e.key) {
      case "Escape": FB.closeZoom(); break;
      case "+": case "=": zoomTo(width * 1.25, cx, cy); break;
      case "-": zoomTo(width / 1.25, cx, cy); break;
      case "ArrowLeft": left += 60; draw(); break;
      case "ArrowRight": left -= 60; draw(); break;
      case "ArrowUp": top += 60; draw(); break;
      case "ArrowDown": top -= 60; draw(); break;
      case "Tab": e.preventDefault(); closeButton.focus(); break; // focus stays in the dialog
      default: handled = false;
    }
    if (handled) { e.preventDefault(); e.stopPropagation(); }
  }

  FB.startZoom = function () {
    overlay = FB.$("zoom");
    img = overlay.querySelector("img");
    closeButton = overlay.querySelector(".close");
    var book = FB.$("book");
    book.addEventListener("dblclick", function (e) {
      FB.cancelClick();
      FB.openZoom(pageAt(e.target), e.clientX, e.clientY);
    });
    // A double tap where the browser sends no double click.
    book.addEventListener("pointerup", function (e) {
      if (e.pointerType !== "touch") return;
      var now = Date.now();
      if (now - lastTap < 300) {
        FB.cancelClick();
        FB.openZoom(pageAt(e.target), e.clientX, e.clientY);
        lastTap = 0;
      } else {
        lastTap = now;
      }
    });
    overlay.addEventListener("dblclick", FB.closeZoom);
    overlay.addEventListener("wheel", onWheel, { passive: false });
    overlay.addEventListener("pointerdown", onPointerDown);
    overlay.addEventListener("pointermove", onPointerMove);
    overlay.addEventListener("pointerup", onPointerUp);
    overlay.addEventListener("pointercancel", onPointerUp);
    closeButton.addEventListener("click", FB.closeZoom);
    document.addEventListener("keydown", onKey, true);
    FB.$("zoom-button").addEventListener("click", function () {
      var spread = FB.spreads[FB.current];
      FB.openZoom(spread[0] >= 0 ? spread[0] : spread[1]);
    });
    window.addEventListener("resize", function () { if (index >= 0) draw(); });
  };
})();
