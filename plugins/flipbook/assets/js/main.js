// Start: read the description; a protected book first asks for its password.
(function () {
  function start(book) {
    FB.book = book;
    if (FB.data.sealed) {
      document.title = book.title;
      FB.$("title").textContent = book.title;
    }
    document.body.classList.remove("locked");
    FB.startBook();
    FB.startZoom();
    FB.startPanels();
    FB.startChrome();
    noteFirstSpread();
  }

  // When the first spread's pictures are on screen: an attribute of the page, and a message
  // to a page that frames the book (the benchmark's), which learns nothing but the time.
  function noteFirstSpread() {
    var spread = FB.spreads[FB.current] || [];
    var waits = [];
    spread.forEach(function (index) {
      if (index < 0) return;
      var img = FB.pageViews[index].querySelector("img");
      waits.push(new Promise(function (resolve) {
        var check = function () {
          if (img.complete && img.naturalWidth > 0) {
            (img.decode ? img.decode() : Promise.resolve()).then(resolve, resolve);
          } else {
            setTimeout(check, 10);
          }
        };
        check();
      }));
    });
    Promise.all(waits).then(function () {
      var ms = Math.round(performance.now());
      document.documentElement.setAttribute("data-first-spread-ms", String(ms));
      if (window.parent !== window) window.parent.postMessage({ folivoFirstSpreadMs: ms }, "*");
    });
  }

  function askPassword() {
    var form = FB.$("unlock");
    var field = FB.$("password");
    var error = FB.$("unlock-error");
    document.body.classList.add("locked");
    form.hidden = false;
    if (!FB.canUnlock()) {
      error.textContent = FB.text.noCrypto;
      field.disabled = true;
      return;
    }
    field.focus();
    form.addEventListener("submit", function (e) {
      e.preventDefault();
      error.textContent = FB.text.opening;
      form.classList.add("busy");
      FB.unlock(field.value).then(function (book) {
        field.value = "";
        form.hidden = true;
        start(book);
      }, function () {
        form.classList.remove("busy");
        error.textContent = FB.text.wrong;
        field.select();
      });
    });
  }

  var element = FB.$("book-data");
  FB.data = JSON.parse(element.textContent);
  FB.text = FB.data.text || {};
  if (FB.data.sealed) askPassword(); else start(FB.data.book);
})();
