// The page's side of the browser backend (src/platform/web): the player data in IndexedDB, the
// one-copy rule between tabs, persistent storage, sound, and the automation driver on `window`.
// Linked in front of the generated loader, so FS, IDBFS and the run dependencies are in scope.

var brightleafDataDir = '/data';

// The data folder lives in memory and is mirrored into IndexedDB. A durable write of the store
// (an fsync, a rename, an unlink) is put into IndexedDB from inside that call in one transaction
// that is committed at once, so a tab closed right after a result still keeps it; a whole-folder
// sync follows for everything else (folders, files written without an fsync).
//
// The browser may refuse to store (its quota, a private window): at once (no IndexedDB, a throwing
// call: the durable step fails) or when the transaction ends, after the step has returned. Then
// the paths of that transaction are kept as refused, the app is told (it shows the could-not-save
// note), and the next transaction writes them again with its own; the files themselves are still
// whole in memory, so the next save that is taken stores every play.
var brightleafStore = {
  db: null,
  failed: 0,
  writes: 0,
  committed: 0,
  syncing: false,
  syncAgain: false,
  refused: {},  // path: true, for those whose last write the browser refused
  refusing: false,  // the app was told of a refusal, and not yet that it is all stored
  syncRun: 0,

  open: function (done) {
    var self = this;
    IDBFS.getDB(brightleafDataDir, function (err, db) {
      if (err) console.error('brightleaf: IndexedDB cannot be opened: ' + err);
      self.db = db || null;
      if (db) self.watchAborts(db);
      done();
    });
  },

  // The folder sync waits for its transaction to complete or for a request to fail; one the
  // browser aborts when it ends (a quota reached) would keep it waiting for ever, and no folder
  // sync would run again: that abort ends the sync as failed.
  watchAborts: function (db) {
    var self = this;
    db.transaction = function () {
      var tx = Object.getPrototypeOf(db).transaction.apply(db, arguments);
      tx.addEventListener('abort', function () {
        if (!tx.brightleafMirror && self.syncing) self.synced(self.syncRun, tx.error || 'aborted');
      });
      return tx;
    };
  },

  // Puts `paths` (those that exist) and those refused before into IndexedDB and deletes the others
  // there: 0, or -1 when the browser refuses at once.
  mirror: function (paths) {
    var self = this;
    var all = paths.slice();
    for (var p in self.refused) if (all.indexOf(p) < 0) all.push(p);
    self.refused = {};
    var tx;
    try {
      if (!self.db) throw new Error('IndexedDB is not available');
      tx = self.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      tx.brightleafMirror = true;
      var store = tx.objectStore(IDBFS.DB_STORE_NAME);
      all.forEach(function (path) {
        var lookup = FS.analyzePath(path);
        if (lookup.exists && FS.isFile(lookup.object.mode)) {
          var stat = FS.stat(path);
          store.put({ timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) }, path);
        } else if (!lookup.exists) {
          store.delete(path);
        }
      });
    } catch (e) {
      if (tx) {
        try { tx.abort(); } catch (ignored) {}
      }
      // The durable step fails: the store hears it from the call itself.
      console.error('brightleaf: IndexedDB refused a write: ' + e);
      all.forEach(function (p) { self.refused[p] = true; });
      return -1;
    }
    ++self.writes;
    tx.oncomplete = function () {
      ++self.committed;
      if (self.refusing && Object.keys(self.refused).length === 0) {
        self.refusing = false;
        self.tell(0);
      }
    };
    tx.onerror = tx.onabort = function () {
      // A failing request aborts the transaction: both events come; it is counted once.
      if (tx.brightleafFailed) return;
      tx.brightleafFailed = true;
      ++self.failed;
      console.error('brightleaf: a save did not reach IndexedDB: ' + (tx.error || 'aborted'));
      all.forEach(function (p) { self.refused[p] = true; });
      self.refusing = true;
      self.tell(1);
    };
    if (tx.commit) tx.commit();
    this.sync();
    return 0;
  },

  // Tells the app of a refusal that came after its save had returned (1), and once every refused
  // write has been taken since (0).
  tell: function (refusing) {
    if (Module['calledRun'] && Module['_brightleaf_storage_answered']) Module['_brightleaf_storage_answered'](refusing);
  },

  sync: function () {
    var self = this;
    if (self.syncing) {
      self.syncAgain = true;
      return;
    }
    self.syncing = true;
    var run = ++self.syncRun;
    FS.syncfs(false, function (err) { self.synced(run, err); });
  },

  // The end of folder sync `run` (once, from its callback or from its transaction's abort).
  synced: function (run, err) {
    if (run !== this.syncRun || !this.syncing) return;
    this.syncing = false;
    if (err) console.error('brightleaf: the data folder did not reach IndexedDB: ' + err);
    if (this.syncAgain) {
      this.syncAgain = false;
      this.sync();
    }
  },

  // True when every write so far is in IndexedDB.
  settled: function () {
    return !this.syncing && !this.syncAgain && this.committed + this.failed === this.writes;
  },
};

// One tab at a time writes the player data: the first holds a Web Lock for as long as it is
// open; a later tab finds it taken, is told so by the app and saves nothing.
var brightleafLock = {
  held: false,
  take: function (done) {
    if (!(typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request)) {
      // Without Web Locks (an old browser) every tab writes, as before the lock existed.
      this.held = true;
      done();
      return;
    }
    var self = this;
    navigator.locks
      .request('brightleaf-data', { ifAvailable: true }, function (lock) {
        self.held = !!lock;
        done();
        // Held until the tab goes away.
        return lock ? new Promise(function () {}) : null;
      })
      .catch(function (e) {
        console.error('brightleaf: the data lock cannot be asked for: ' + e);
        self.held = true;
        done();
      });
  },
};

// A file the app hands to the grown-up (the corner's export): the share sheet where the browser
// shares files (a phone), else a download under its name. 1 downloaded, 2 shared, 0 neither.
var brightleafFiles = {
  offer: function (name, type, bytes) {
    var file;
    try {
      file = new File([bytes], name, { type: type });
    } catch (e) {
      console.error('brightleaf: the file ' + name + ' cannot be made: ' + e);
      return 0;
    }
    var nav = typeof navigator !== 'undefined' ? navigator : null;
    if (nav && nav.share && nav.canShare && nav.canShare({ files: [file] })) {
      var self = this;
      nav.share({ files: [file], title: name }).catch(function (e) {
        // Closed by the grown-up: nothing more. Refused by the browser: a download instead.
        if (e && e.name === 'AbortError') return;
        self.download(file);
      });
      return 2;
    }
    return this.download(file);
  },

  download: function (file) {
    try {
      var url = URL.createObjectURL(file);
      var a = document.createElement('a');
      a.href = url;
      a.download = file.name;
      a.style.display = 'none';
      document.body.appendChild(a);
      a.click();
      a.remove();
      // The download has its own copy once it has started.
      setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
      return 1;
    } catch (e) {
      console.error('brightleaf: the file ' + file.name + ' cannot be downloaded: ' + e);
      return 0;
    }
  },
};

// Sound through Web Audio (src/platform/web/WebAudio.cpp). Each sound is fetched and decoded when
// it is first played; the browser allows audio only after a touch, a click or a key, so the audio
// starts with the first one, and sounds asked for before that are skipped, not played late.
var brightleafAudio = {
  ctx: null,
  buffers: {},
  voices: {},
  nextId: 1,
  unlocked: false,

  context: function () {
    if (!this.ctx) {
      var C = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
      if (!C) return null;
      this.ctx = new C();
    }
    return this.ctx;
  },

  unlock: function () {
    var ctx = brightleafAudio.context();
    if (!ctx) return;
    brightleafAudio.unlocked = true;
    if (ctx.state !== 'running') ctx.resume();
  },

  load: function (url) {
    var self = this;
    if (!self.buffers[url]) {
      self.buffers[url] = fetch(url)
        .then(function (r) {
          if (!r.ok) throw new Error('HTTP status ' + r.status);
          return r.arrayBuffer();
        })
        .then(function (bytes) {
          return new Promise(function (ok, fail) { self.ctx.decodeAudioData(bytes, ok, fail); });
        });
      self.buffers[url].catch(function (e) {
        console.error('brightleaf: sound ' + url + ' cannot be played: ' + e);
        delete self.buffers[url];
      });
    }
    return self.buffers[url];
  },

  // repeat: extra plays after the first, or -1 to loop until stopped.
  play: function (url, repeat, volume) {
    var self = this;
    var id = self.nextId++;
    var ctx = self.context();
    if (!ctx || !self.unlocked) return id;
    var voice = { playing: true, volume: volume, source: null, gain: null };
    self.voices[id] = voice;
    self.load(url).then(function (buffer) {
      if (!voice.playing) return;
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      var gain = ctx.createGain();
      gain.gain.value = voice.volume;
      source.connect(gain);
      gain.connect(ctx.destination);
      source.onended = function () { self.end(id); };
      if (repeat !== 0) {
        source.loop = true;
        if (repeat > 0) source.start(0, 0, buffer.duration * (repeat + 1));
        else source.start();
      } else {
        source.start();
      }
      voice.source = source;
      voice.gain = gain;
    }, function () { self.end(id); });
    return id;
  },

  end: function (id) {
    var voice = this.voices[id];
    if (!voice) return;
    voice.playing = false;
    delete this.voices[id];
  },

  stop: function (id) {
    var voice = this.voices[id];
    if (!voice) return;
    if (voice.source) {
      try { voice.source.stop(); } catch (e) {}
    }
    this.end(id);
  },

  volume: function (id, volume) {
    var voice = this.voices[id];
    if (!voice) return;
    voice.volume = volume;
    if (voice.gain) voice.gain.gain.value = volume;
  },

  playing: function (id) {
    return !!this.voices[id];
  },

  stopAll: function () {
    for (var id in this.voices) this.stop(Number(id));
  },
};

if (typeof document !== 'undefined') {
  ['touchend', 'mouseup', 'keydown'].forEach(function (type) {
    document.addEventListener(type, brightleafAudio.unlock, { capture: true, passive: true });
  });
  // Nothing sounds from a hidden page.
  document.addEventListener('visibilitychange', function () {
    var ctx = brightleafAudio.ctx;
    if (!ctx || !brightleafAudio.unlocked) return;
    if (document.hidden) ctx.suspend();
    else ctx.resume();
  });
}

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir(brightleafDataDir);
  FS.mount(IDBFS, {}, brightleafDataDir);
  addRunDependency('brightleaf-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('brightleaf: the saved data cannot be read: ' + err);
    brightleafStore.open(function () {
      removeRunDependency('brightleaf-data');
    });
  });
  addRunDependency('brightleaf-lock');
  brightleafLock.take(function () {
    removeRunDependency('brightleaf-lock');
  });
  // Asks the browser not to clear the player data when space runs low.
  if (typeof navigator !== 'undefined' && navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then(
      function (granted) { Module['storagePersisted'] = granted; },
      function () { Module['storagePersisted'] = false; });
  }
});

Module['brightleafStore'] = brightleafStore;
Module['brightleafAudio'] = brightleafAudio;
Module['brightleafLock'] = brightleafLock;
Module['brightleafFiles'] = brightleafFiles;

if (typeof window !== 'undefined') {
  // The automation driver's commands (docs/automation.md), one JSON text in, one JSON text out.
  window.brightleafDrive = function (command) {
    if (!Module['calledRun']) return JSON.stringify({ ok: false, error: 'the app has not started yet' });
    var out = Module.ccall('brightleaf_drive', 'number', ['string'], [String(command)]);
    var text = UTF8ToString(out);
    Module._free(out);
    return text;
  };
  // Draws the whole canvas from scratch, as a screenshot shows it (pictures compared with the native app).
  window.brightleafRepaint = function () {
    if (Module['calledRun']) Module._brightleaf_repaint();
  };
  window.brightleafModule = Module;
}
