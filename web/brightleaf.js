// The page's side of the browser backend (src/platform/web): the player data in IndexedDB, the
// one-copy rule between tabs, persistent storage, sound, and the automation driver on `window`.
// Linked in front of the generated loader, so FS, IDBFS and the run dependencies are in scope.

var brightleafDataDir = '/data';

// The data folder lives in memory and is mirrored into IndexedDB. A durable write of the store
// (an fsync, a rename, an unlink) is put into IndexedDB from inside that call in one transaction
// that is committed at once, so a tab closed right after a result still keeps it; a whole-folder
// sync follows for everything else (folders, files written without an fsync).
var brightleafStore = {
  db: null,
  failed: 0,
  writes: 0,
  committed: 0,
  syncing: false,
  syncAgain: false,

  open: function (done) {
    var self = this;
    IDBFS.getDB(brightleafDataDir, function (err, db) {
      if (err) console.error('brightleaf: IndexedDB cannot be opened: ' + err);
      self.db = db || null;
      done();
    });
  },

  // Puts `paths` (those that exist) into IndexedDB and deletes the others there.
  mirror: function (paths) {
    if (!this.db) return -1;
    var self = this;
    var tx;
    try {
      tx = this.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    } catch (e) {
      console.error('brightleaf: IndexedDB refused a write: ' + e);
      return -1;
    }
    var store = tx.objectStore(IDBFS.DB_STORE_NAME);
    paths.forEach(function (path) {
      var lookup = FS.analyzePath(path);
      if (lookup.exists && FS.isFile(lookup.object.mode)) {
        var stat = FS.stat(path);
        store.put({ timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) }, path);
      } else if (!lookup.exists) {
        store.delete(path);
      }
    });
    ++self.writes;
    tx.oncomplete = function () { ++self.committed; };
    tx.onerror = tx.onabort = function () {
      ++self.failed;
      console.error('brightleaf: a save did not reach IndexedDB: ' + (tx.error || 'aborted'));
    };
    if (tx.commit) tx.commit();
    this.sync();
    return 0;
  },

  sync: function () {
    var self = this;
    if (self.syncing) {
      self.syncAgain = true;
      return;
    }
    self.syncing = true;
    FS.syncfs(false, function (err) {
      self.syncing = false;
      if (err) console.error('brightleaf: the data folder did not reach IndexedDB: ' + err);
      if (self.syncAgain) {
        self.syncAgain = false;
        self.sync();
      }
    });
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
