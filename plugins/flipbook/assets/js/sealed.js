// A protected book: the key comes from the reader's password (PBKDF2-SHA-256), every piece is
// AES-GCM with its own nonce and its name as additional data (the exporter's flipbook_seal).
// Pieces travel in the page (FB.data.chunks) or beside it in data/NAME.js, a script that
// hands its piece to folivoChunk. Opened pieces are object addresses, let go by closePiece.
(function () {
  var key = null;
  var waiting = {};   // piece name -> [resolve, reject] while its script loads
  var opened = {};    // piece name -> Promise of its object address

  function bytesOf(base64) {
    var text = atob(base64);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function utf8(text) { return new TextEncoder().encode(text); }

  function decrypt(sealed, name) {
    return crypto.subtle.decrypt(
      { name: "AES-GCM", iv: sealed.subarray(0, 12), additionalData: utf8(name) },
      key, sealed.subarray(12));
  }

  window.folivoChunk = function (name, base64) {
    var w = waiting[name];
    if (!w) return;
    delete waiting[name];
    w[0](base64);
  };

  function fetchPiece(name) {
    if (FB.data.chunks) {
      var inline = FB.data.chunks[name];
      return inline ? Promise.resolve(inline) : Promise.reject(new Error(name));
    }
    if (!/^[a-z0-9-]+$/.test(name)) return Promise.reject(new Error(name));
    return new Promise(function (resolve, reject) {
      waiting[name] = [resolve, reject];
      var script = document.createElement("script");
      script.src = "data/" + name + ".js";
      script.onload = function () {
        script.remove();
        if (waiting[name]) { delete waiting[name]; reject(new Error(name)); }
      };
      script.onerror = function () {
        script.remove();
        delete waiting[name];
        reject(new Error(name));
      };
      document.head.appendChild(script);
    });
  }

  FB.canUnlock = function () {
    return !!(window.crypto && crypto.subtle && window.TextEncoder);
  };

  // The book's description, or a rejection when the password is wrong.
  FB.unlock = function (password) {
    var sealed = FB.data.sealed;
    return crypto.subtle.importKey("raw", utf8(password), "PBKDF2", false, ["deriveKey"])
      .then(function (base) {
        return crypto.subtle.deriveKey(
          { name: "PBKDF2", salt: bytesOf(sealed.salt), iterations: sealed.iterations,
            hash: "SHA-256" },
          base, { name: "AES-GCM", length: 256 }, false, ["decrypt"]);
      })
      .then(function (derived) {
        key = derived;
        return decrypt(bytesOf(sealed.book), "book");
      })
      .then(function (plain) { return JSON.parse(new TextDecoder().decode(plain)); },
        function (error) { key = null; throw error; });
  };

  FB.openPiece = function (name, type) {
    if (!opened[name]) {
      opened[name] = fetchPiece(name)
        .then(function (base64) { return decrypt(bytesOf(base64), name); })
        .then(function (plain) {
          return URL.createObjectURL(new Blob([plain], { type: type || "" }));
        });
      opened[name].catch(function () {
        delete opened[name];
        FB.say(FB.text.damaged);
      });
    }
    return opened[name];
  };

  FB.closePiece = function (name) {
    var promise = opened[name];
    if (!promise) return;
    delete opened[name];
    promise.then(function (address) { URL.revokeObjectURL(address); }, function () {});
  };
})();
