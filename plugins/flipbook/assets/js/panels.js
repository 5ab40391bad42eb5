// The thumbnails and contents panels: a button or a key (T, C) opens one, a click on an entry
// turns there. Entries are made when the panel first opens; a thumbnail's picture loads only
// once the panel shows it, and is let go when scrolled far away.
(function () {
  var panels = {};   // name -> {panel, button, list, built}
  var observer = null;
  var thumbImages = [];

  function entryText(index) {
    var page = FB.book.pages[index];
    return page.name && page.name !== page.label ? page.label + " \u2014 " + page.name : page.label;
  }

  function buildThumbs(list) {
    var html = [];
    for (var i = 0; i < FB.book.count; i++) {
      html.push("<li><button type=\"button\" class=\"thumb\" data-page=\"" + i + "\"><img alt=\"\" " +
        "draggable=\"false\"><span></span></button></li>");
    }
    list.innerHTML = html.join("");
    var buttons = list.querySelectorAll("button");
    thumbImages = [];
    buttons.forEach(function (button, index) {
      button.querySelector("span").textContent = FB.book.pages[index].label;
      button.setAttribute("aria-label", entryText(index));
      var img = button.querySelector("img");
      img.style.aspectRatio = String(FB.book.ratio);
      thumbImages.push(img);
    });
    if (window.IntersectionObserver) {
      observer = new IntersectionObserver(function (entries) {
        entries.forEach(function (entry) {
          var index = parseInt(entry.target.parentNode.getAttribute("data-page"), 10);
          if (entry.isIntersecting) showThumb(index); else hideThumb(index);
        });
      }, { root: list, rootMargin: "200px 0px" });
      thumbImages.forEach(function (img) { observer.observe(img); });
    } else {
      thumbImages.forEach(function (img, index) { showThumb(index); });
    }
  }

  function showThumb(index) {
    var img = thumbImages[index];
    if (img.getAttribute("src") || img.getAttribute("data-want")) return;
    img.setAttribute("data-want", "1");
    FB.source(FB.book.pages[index].thumb).then(function (address) {
      if (img.getAttribute("data-want")) FB.setPicture(img, address);
    }, function () {});
  }

  function hideThumb(index) {
    var img = thumbImages[index];
    if (!img.getAttribute("data-want")) return;
    img.removeAttribute("data-want");
    FB.clearPicture(img);
    FB.releaseSource(FB.book.pages[index].thumb);
  }

  function buildContents(list) {
    var items = [];
    var texts = [];
    var add = function (index, text, extra) {
      items.push("<li" + (extra || "") + "><a href=\"#p=" + FB.addressOf(index) +
        "\" data-page=\"" + index + "\"></a></li>");
      texts.push(text);
    };
    if (FB.book.contentsPage >= 0) add(FB.book.contentsPage, FB.text.contentsPage, " class=\"lead\"");
    for (var i = 0; i < FB.book.count; i++) add(i, entryText(i));
    list.innerHTML = items.join("");
    list.querySelectorAll("a").forEach(function (a, n) { a.textContent = texts[n]; });
  }

  function mark() {
    var spread = FB.spreads[FB.current] || [];
    Object.keys(panels).forEach(function (name) {
      var p = panels[name];
      if (!p.built) return;
      p.list.querySelectorAll("[aria-current]").forEach(function (el) {
        el.removeAttribute("aria-current");
      });
      var first = null;
      spread.forEach(function (index) {
        if (index < 0) return;
        p.list.querySelectorAll("[data-page=\"" + index + "\"]").forEach(function (el) {
          el.setAttribute("aria-current", "page");
          if (!first) first = el;
        });
      });
      if (first && !p.panel.hidden && first.scrollIntoView) first.scrollIntoView({ block: "nearest" });
    });
  }

  FB.togglePanel = function (name, open) {
    var p = panels[name];
    if (open === undefined) open = p.panel.hidden;
    Object.keys(panels).forEach(function (other) {
      if (other !== name && open) close(other);
    });
    if (!open) { close(name); return; }
    if (!p.built) {
      (name === "thumbs" ? buildThumbs : buildContents)(p.list);
      p.built = true;
    }
    p.panel.hidden = false;
    p.button.setAttribute("aria-expanded", "true");
    document.body.classList.add("with-panel");
    mark();
    var current = p.list.querySelector("[aria-current]") || p.list.querySelector("button, a");
    if (current) current.focus({ preventScroll: false });
  };

  function close(name) {
    var p = panels[name];
    if (p.panel.hidden) return;
    var hadFocus = p.panel.contains(document.activeElement);
    p.panel.hidden = true;
    p.button.setAttribute("aria-expanded", "false");
    document.body.classList.remove("with-panel");
    if (name === "thumbs") thumbImages.forEach(function (img, index) { hideThumb(index); });
    if (hadFocus) p.button.focus();
  }

  function onChoose(e) {
    var entry = e.target.closest ? e.target.closest("[data-page]") : null;
    if (!entry) return;
    e.preventDefault();
    FB.goToPage(parseInt(entry.getAttribute("data-page"), 10));
    if (window.innerWidth < 700) close(e.currentTarget.getAttribute("data-panel"));
  }

  FB.startPanels = function () {
    ["thumbs", "contents"].forEach(function (name) {
      var panel = FB.$(name);
      var p = panels[name] = {
        panel: panel, button: FB.$(name + "-button"), list: panel.querySelector(".panel-list"),
        built: false
      };
      p.list.setAttribute("data-panel", name);
      p.list.addEventListener("click", onChoose);
      p.button.addEventListener("click", function () { FB.togglePanel(name); });
      panel.querySelector(".close").addEventListener("click", function () { close(name); });
    });
    document.addEventListener("keydown", function (e) {
      if (e.altKey || e.ctrlKey || e.metaKey || FB.zoomed()) return;
      var t = e.target;
      if (t && (t.tagName === "INPUT" || t.tagName === "TEXTAREA")) return;
      if (e.key === "t" || e.key === "T") { FB.togglePanel("thumbs"); e.preventDefault(); }
      else if (e.key === "c" || e.key === "C") { FB.togglePanel("contents"); e.preventDefault(); }
      else if (e.key === "Escape") { close("thumbs"); close("contents"); }
    });
    FB.listen("shown", mark);
  };
})();
