// The page's side of the browser build (emcc --pre-js: this runs inside the program's JavaScript,
// before the program starts).
//
// Preferences. The program keeps them where it does on the desktop, in
// $XDG_DATA_HOME/clinic/prefs.txt, in the same format (FilePreferenceStore), with the files it
// keeps beside it: the previous generation (prefs.txt.previous) and files set aside as damaged.
// The page restores those files from the browser's localStorage before main runs and copies each
// back whenever the program has renamed a file onto it: the copy is made inside that rename,
// before it, so a write has reached the browser's storage when it returns, and a copy the storage
// refuses (it is full) fails the rename, which the program sees as a failed write. The stored
// text is the file's bytes, one character each.
//
// Two tabs of the page share the storage. The program reads the file again under its lock before
// every write: opening the lock file brings the storage's copy into the program's file system
// first, in the same turn as the write that follows, so a write merges with what another tab
// stored. The storage event of another tab's write brings its copy in too, which the program
// takes in at its next frame.
//
// Pictures. The program keeps its rasters where it does on the desktop, in
// $XDG_CACHE_HOME/clinic/rasters (RasterFileCache), and in the browser only those its first frame
// drew. A second after that frame the page stores the folder's files the frame used in the
// browser's IndexedDB, as one record, and the next visit reads it while the program downloads and
// compiles, so that its first frame reads its rasters instead of making them again. A record
// that cannot be read in time, or a name that is not a raster's, is left out: the frame then
// makes what it needs, as on a first visit.
//
// Arguments. The page's query string becomes flags: clinic.html?scene=Scenes/Tavrel/MainStage&seed=3
// runs `clinic --scene=Scenes/Tavrel/MainStage --seed=3`. A test driver may also set, before the
// page loads, window.clinicRun = {args: [...], files: {"/run/script.txt": "..."}}: more flags,
// and files written into the program's file system before it starts.
//
// Reports, in window.clinicPage: state ("loading", "running", "exited" or "failed"),
// exitStatus, started and firstFrame (milliseconds from navigation start to the program's start,
// after the download, and to the first frame it drew reaching the screen), output (the program's printed lines), audioState() (the sound's
// AudioContext state, "suspended" until the first gesture: the end of a touch, a click or a
// key), screen() (the program's screen: width and height in pixels, dpi and dragThreshold in
// pixels), held() (true while the game waits for the phone to be turned), landscapeLocked,
// exists(path) and readFile(path, "utf8" or "base64") on the program's file system, and offline
// (true once the service worker holds every file, so that the page loads again without a
// network), rastersKept (true once the first frame's rasters are in the browser's storage) and
// rasters (how many rasters the stored record placed before main, and how many the program stored
// in its folder).

(function () {
  var kDataHome = '/userdata';
  var kCacheHome = '/usercache';
  var kPrefsFile = kDataHome + '/clinic/prefs.txt';
  var kStoragePrefix = 'clinic:';

  var page = {
    state: 'loading',
    exitStatus: null,
    started: null,
    firstFrame: null,
    rastersKept: false,
    rasters: {placed: 0, stored: 0},
    output: [],
    screen: function () {
      return Module['clinicScreen'] || null;
    },
    held: function () {
      return Boolean(Module['clinicHeld']);
    },
    audioState: function () {
      var sdl = Module['SDL2'];
      return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
    },
    exists: function (path) {
      return FS.analyzePath(path).exists;
    },
    readFile: function (path, encoding) {
      if (!FS.analyzePath(path).exists) return null;
      var bytes = FS.readFile(path);
      if (encoding === 'base64') {
        var text = '';
        for (var i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
      }
      return new TextDecoder().decode(bytes);
    },
  };
  window.clinicPage = page;

  function SetState(state) {
    page.state = state;
    document.body.classList.remove('loading', 'running', 'exited', 'failed');
    document.body.classList.add(state);
  }

  function Print(line) {
    page.output.push(line);
    console.log(line);
  }
  Module['print'] = Print;
  Module['printErr'] = Print;

  // --- arguments ---
  var args = [];
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    args.push(value === '' ? '--' + key : '--' + key + '=' + value);
  });
  var run = window.clinicRun || {};
  args = args.concat(run.args || []);
  Module['arguments'] = args;

  // --- preferences ---
  function Storage() {
    try {
      return window.localStorage;
    } catch (e) {
      return null;  // storage turned off: the preferences last as long as the page
    }
  }

  var kPrefsFolder = kPrefsFile.substring(0, kPrefsFile.lastIndexOf('/'));
  var kLockFile = kPrefsFile + '.lock';
  var kPreviousFile = kPrefsFile + '.previous';
  var kTemporary = kPrefsFile + '.tmp-';

  function Text(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return text;
  }
  function Bytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  // The files of the preference folder the storage keeps: the file, its previous generation and
  // those set aside; not the lock file nor the temporary files of writes.
  function Kept(path) {
    return PATH.dirname(path) === kPrefsFolder && path.indexOf(kPrefsFile) === 0 &&
        path !== kLockFile && path.indexOf(kTemporary) !== 0;
  }

  // Stores the bytes of `from` under the name of `path`; a refusal (a full storage) throws the
  // file system's "no space" error, so that the rename it belongs to fails.
  function Keep(path, from) {
    var storage = Storage();
    if (!storage) return;
    try {
      storage.setItem(kStoragePrefix + path, Text(FS.readFile(from)));
    } catch (e) {
      console.warn('clinic: cannot keep ' + path + ' in the browser storage: ' + e);
      throw new FS.ErrnoError(typeof ERRNO_CODES !== 'undefined' ? ERRNO_CODES.ENOSPC : 51);
    }
  }

  var syncing = false;
  // Brings the storage's copies of the file and its previous generation into the file system when
  // they differ, each as a new file renamed into place (so the program sees a new file).
  function TakeInStorage() {
    var storage = Storage();
    if (!storage) return;
    [kPrefsFile, kPreviousFile].forEach(function (path) {
      var text = storage.getItem(kStoragePrefix + path);
      if (text === null) return;
      if (FS.analyzePath(path).exists && Text(FS.readFile(path)) === text) return;
      var temporary = kTemporary + 'page';
      syncing = true;
      try {
        FS.writeFile(temporary, Bytes(text));
        FS.rename(temporary, path);
      } finally {
        syncing = false;
      }
    });
  }

  function RestorePreferences() {
    ENV['XDG_DATA_HOME'] = kDataHome;
    FS.mkdirTree(kPrefsFolder);
    var storage = Storage();
    if (storage) {
      for (var i = 0; i < storage.length; ++i) {
        var key = storage.key(i);
        var path = key.indexOf(kStoragePrefix) === 0 ? key.substring(kStoragePrefix.length) : '';
        if (Kept(path)) FS.writeFile(path, Bytes(storage.getItem(key)));
      }
    }

    var rename = FS.rename;
    FS.rename = function (from, to) {
      from = PATH.normalize(from);
      to = PATH.normalize(to);
      if (!syncing && Kept(to)) Keep(to, from);
      rename(from, to);
      if (PATH.dirname(to) === kRasterFolder) ++page.rasters.stored;
      if (!syncing && from === kPrefsFile && Kept(to) && storage) storage.removeItem(kStoragePrefix + kPrefsFile);
    };
    var open = FS.open;
    FS.open = function (path) {
      // Every file the program opens comes here: the name is checked before it is normalised.
      if (typeof path === 'string' && path.indexOf('.lock') !== -1 && PATH.normalize(path) === kLockFile)
        TakeInStorage();
      return open.apply(this, arguments);
    };
    window.addEventListener('storage', function (event) {
      if (event.key === kStoragePrefix + kPrefsFile || event.key === kStoragePrefix + kPreviousFile) TakeInStorage();
    });
  }

  function WriteRunFiles() {
    var files = run.files || {};
    Object.keys(files).forEach(function (path) {
      FS.mkdirTree(PATH.dirname(path));
      FS.writeFile(path, files[path]);
    });
  }

  // --- the first frame's rasters, kept between visits ---
  var kRasterFolder = kCacheHome + '/clinic/rasters';
  var kRasterName = /^[0-9a-f]{16}-[0-9]{1,5}x[0-9]{1,5}-[0-9a-f]{16}\.raster$/;
  var kRasterDatabase = 'clinic-rasters';
  var kRasterRecord = 'start';
  var kRasterWait = 500;            // ms the program's start may wait for the record
  var kRasterMaxBytes = 32 << 20;   // a larger set is not kept
  var keptRasters = '';             // the names the record brought, sorted and joined

  function OpenRasters() {
    return new Promise(function (resolve, reject) {
      var request = indexedDB.open(kRasterDatabase, 1);
      request.onupgradeneeded = function () { request.result.createObjectStore('rasters'); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
      request.onblocked = function () { reject(new Error('blocked')); };
    });
  }

  // The stored record's files, [[name, bytes], ...]: none when there is no storage, no record, a
  // damaged one, or it takes longer than kRasterWait.
  var startRasters = new Promise(function (resolve) {
    setTimeout(function () { resolve([]); }, kRasterWait);
    // A page without IndexedDB (or with it turned off) throws in OpenRasters: no record.
    OpenRasters().then(function (db) {
      var request = db.transaction('rasters', 'readonly').objectStore('rasters').get(kRasterRecord);
      request.onsuccess = function () {
        var record = request.result;
        var files = record && Array.isArray(record.files) ? record.files : [];
        resolve(files.filter(function (file) {
          return Array.isArray(file) && typeof file[0] === 'string' && kRasterName.test(file[0]) &&
              file[1] instanceof Uint8Array;
        }));
        db.close();
      };
      request.onerror = function () {
        resolve([]);
        db.close();
      };
    }).catch(function () { resolve([]); });
  });
  // Before main: the record's files, dated 0 so that those the program reads (which it dates
  // anew) tell themselves from those it no longer needs.
  function RestoreRasters() {
    ENV['XDG_CACHE_HOME'] = kCacheHome;
    FS.mkdirTree(kRasterFolder);
    addRunDependency('clinic-rasters');
    startRasters.then(function (files) {
      files.forEach(function (file) {
        var path = kRasterFolder + '/' + file[0];
        FS.writeFile(path, file[1]);
        FS.utime(path, 0, 0);
      });
      keptRasters = files.map(function (file) { return file[0]; }).sort().join();
      page.rasters.placed = files.length;
      removeRunDependency('clinic-rasters');
    });
  }

  // After the first frame: the rasters it read or made (dated anew), stored unless the record
  // holds them already.
  function KeepRasters() {
    var names;
    try {
      names = FS.readdir(kRasterFolder).filter(function (name) {
        return kRasterName.test(name) && FS.stat(kRasterFolder + '/' + name).mtime.getTime() > 0;
      }).sort();
    } catch (e) {
      return;
    }
    if (names.length === 0) return;
    // The record's set, each read: nothing to store. (One the program made again, as its bytes
    // in the record were damaged, has been stored in the folder.)
    if (page.rasters.stored === 0 && names.join() === keptRasters) {
      page.rastersKept = true;
      return;
    }
    var files = names.map(function (name) { return [name, FS.readFile(kRasterFolder + '/' + name)]; });
    var bytes = files.reduce(function (sum, file) { return sum + file[1].length; }, 0);
    if (bytes > kRasterMaxBytes) return;
    OpenRasters().then(function (db) {
      var transaction = db.transaction('rasters', 'readwrite');
      transaction.objectStore('rasters').put({files: files}, kRasterRecord);
      transaction.oncomplete = function () {
        page.rastersKept = true;
        db.close();
      };
      transaction.onerror = transaction.onabort = function () { db.close(); };
    }).catch(function (e) { console.warn('clinic: the pictures are not kept for the next visit: ' + e); });
  }

  // --- the first drawn frame: the first draw call, then the next frame the browser shows ---
  function WatchFirstFrame(canvas) {
    var getContext = canvas.getContext.bind(canvas);
    var seen = false;
    function Drawn() {
      if (seen) return;
      seen = true;
      requestAnimationFrame(function () {
        page.firstFrame = performance.now();
        // A second later, when the browser is idle between frames (where it can tell).
        setTimeout(function () {
          if (window.requestIdleCallback) requestIdleCallback(KeepRasters, {timeout: 2000});
          else KeepRasters();
        }, 1000);
      });
    }
    canvas.getContext = function (type, attributes) {
      var context = getContext(type, attributes);
      if (context && !context.clinicWatched) {
        context.clinicWatched = true;
        ['drawArrays', 'drawElements', 'putImageData', 'drawImage'].forEach(function (name) {
          var draw = context[name];
          if (typeof draw !== 'function') return;
          context[name] = function () {
            Drawn();
            return draw.apply(context, arguments);
          };
        });
      }
      return context;
    };
  }
  WatchFirstFrame(Module['canvas']);

  // --- phones: sound, full screen and landscape, from the player's gestures ---
  // A phone's browser starts sound, full screen and the orientation lock only inside the handler
  // of an input that counts as a gesture: the end of a touch (touchend, pointerup), a click, a
  // mouse button or a key; a touchstart does not count. SDL keeps from the page the mouse events
  // a touch would bring, so the page listens itself, on the window before the canvas sees the
  // events, and tries again at every gesture until each holds, and again once one is lost (full
  // screen left, the sound suspended by the system).
  var kGestures = ['touchend', 'pointerup', 'click', 'mousedown', 'keydown'];
  var fullscreenAsked = false;
  page.landscapeLocked = false;

  // Safari on an iPad has only the prefixed names (on an iPhone none: the turn picture asks).
  function FullscreenElement() {
    return document.fullscreenElement || document.webkitFullscreenElement || null;
  }

  function LockLandscape() {
    if (!FullscreenElement() || page.landscapeLocked) return;
    if (!screen.orientation || !screen.orientation.lock) return;
    // Refused where the browser has no lock (or the rotation is locked): the turn picture asks.
    return screen.orientation.lock('landscape')
        .then(function () { page.landscapeLocked = true; })
        .catch(function () {});
  }

  function Gesture() {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (context && context.state !== 'running' && context.state !== 'closed') {
      try {
        Promise.resolve(context.resume()).catch(function () {});
      } catch (e) {}
    }
    if (!window.matchMedia('(pointer: coarse)').matches) return;
    if (FullscreenElement()) {
      LockLandscape();
      return;
    }
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request || fullscreenAsked) return;
    fullscreenAsked = true;
    var asked;
    try {
      asked = request.call(root, {navigationUI: 'hide'});
    } catch (e) {
      asked = Promise.reject(e);
    }
    Promise.resolve(asked)
        .then(LockLandscape)
        .catch(function () {})
        .then(function () { fullscreenAsked = false; });
  }
  kGestures.forEach(function (type) { window.addEventListener(type, Gesture, true); });
  ['fullscreenchange', 'webkitfullscreenchange'].forEach(function (type) {
    document.addEventListener(type, function () {
      if (!FullscreenElement()) page.landscapeLocked = false;
    });
  });

  // --- held upright: the game waits while the picture asking to turn the phone shows ---
  // The program reads Module.clinicHeld at each frame and pauses the game (its clock, routines,
  // adverts and sound) while it is true (DesktopBackend::PollInput); the picture is shown by
  // the page's style for the same query.
  var turn = window.matchMedia('(orientation: portrait) and (pointer: coarse)');
  function Hold() {
    Module['clinicHeld'] = turn.matches;
  }
  Hold();
  if (turn.addEventListener) turn.addEventListener('change', Hold);
  else if (turn.addListener) turn.addListener(Hold);

  // --- offline: the service worker keeps the game's files (scripts/web/sw.js) ---
  // page.offline becomes true once the worker is active, with every file in its cache. The
  // worker is registered, or the server asked for a new build, once the program has started:
  // the install then finds this page's downloads in the browser's HTTP cache instead of
  // downloading them again, and a new build is in place for the next visit. A new build's worker
  // is registered under a name of its own: an update of the same name waits until the running
  // worker has stopped (in Chromium half a minute after the page's last request, or later).
  page.offline = false;
  function KeepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    var container = navigator.serviceWorker;
    var controlled = Boolean(container.controller);
    (controlled ? Promise.resolve() : container.register('sw.js'))
        .then(function () { return container.ready; })
        .then(function () { page.offline = true; })
        .catch(function (e) { console.warn('clinic: no offline copy: ' + e); });
    if (!controlled) return;
    fetch('sw.js', {cache: 'no-cache'})
        .then(function (response) { return response.ok ? response.text() : ''; })
        .then(function (text) {
          var build = /const kVersion = '([0-9a-f]+)'/.exec(text);
          if (!build) return;
          return caches.has('clinic-' + build[1]).then(function (have) {
            if (!have) return container.register('sw.js?build=' + build[1]);
          });
        })
        .catch(function () {});  // offline: nothing new
  }

  // --- the run ---
  Module['preRun'] = (Module['preRun'] || []).concat([RestorePreferences, RestoreRasters, WriteRunFiles]);
  Module['onRuntimeInitialized'] = function () {
    page.started = performance.now();
    SetState('running');
    KeepOffline();
  };
  Module['onExit'] = function (status) {
    page.exitStatus = status;
    SetState('exited');
  };
  Module['onAbort'] = function (what) {
    Print('clinic: stopped: ' + what);
    SetState('failed');
  };
  window.addEventListener('error', function (event) {
    if (page.state === 'loading' || page.state === 'running') {
      Print('clinic: ' + (event.message || event.error));
      SetState('failed');
    }
  });
  SetState('loading');
})();
