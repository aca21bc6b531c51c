// Installing and updating the page: the service worker (web/sw.js) that keeps the whole build for
// play with no network, and the moment a new build is taken. Linked in front of the generated
// loader with web/brightleaf.js, so the run dependencies are in scope.
//
// A new build is fetched in the background (the browser's own check when the page opens, and
// ours every hour and when the page comes back into view); its worker then waits. It is taken
// only at the next start of the app: before `main` runs, a waiting worker is asked to take over
// and the page loads again, now from the new build. A game in progress is never interrupted.

var brightleafOffline = {
  registration: null,
  // The build's version (version.js, written by web/stamp.py, as the app reads it); empty for a
  // page built by hand.
  version: typeof brightleafBuild !== 'undefined' && brightleafBuild.version ? String(brightleafBuild.version) : '',
  // How long the start waits for a waiting build to take over before it runs the one it has.
  takeoverMs: 3000,
  checkEveryMs: 60 * 60 * 1000,

  supported: function () {
    return typeof navigator !== 'undefined' && 'serviceWorker' in navigator && typeof window !== 'undefined' &&
      window.isSecureContext;
  },

  // Calls `start` once the app may run with the build in hand; a waiting build reloads the page instead.
  beforeStart: function (start) {
    if (!this.supported()) {
      start();
      return;
    }
    var self = this;
    navigator.serviceWorker.getRegistration().then(function (reg) {
      if (reg && reg.waiting && navigator.serviceWorker.controller) {
        self.takeUpdate(reg.waiting, start);
        return;
      }
      self.registerAfterFirstFrame();
      start();
    }, function (e) {
      console.warn('brightleaf: the service worker cannot be asked: ' + e);
      start();
    });
  },

  takeUpdate: function (worker, start) {
    console.log('brightleaf: taking the new build before the app starts');
    var started = false;
    var fallback = setTimeout(function () {
      // The new build did not take over: play on with the one in hand.
      console.warn('brightleaf: the new build did not take over; starting the current one');
      started = true;
      start();
    }, this.takeoverMs);
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (started) return;
      clearTimeout(fallback);
      location.reload();
    });
    worker.postMessage('brightleaf-take-update');
  },

  // The first visit's caching of the whole build waits until the app has drawn, so it never
  // slows the first frame down.
  registerAfterFirstFrame: function () {
    var self = this;
    var before = Module['onRuntimeInitialized'];
    Module['onRuntimeInitialized'] = function () {
      if (before) before();
      requestAnimationFrame(function () {
        requestAnimationFrame(function () { self.register(); });
      });
    };
  },

  register: function () {
    var self = this;
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      self.registration = reg;
    }, function (e) {
      // No network and nothing installed yet, or a page served without sw.js: the app still plays.
      console.warn('brightleaf: the page cannot be installed for offline play: ' + e);
    });
    setInterval(function () { self.checkForUpdate(); }, self.checkEveryMs);
    document.addEventListener('visibilitychange', function () {
      if (!document.hidden) self.checkForUpdate();
    });
  },

  // Fetches a new build in the background, when there is one and a network; never waits the app.
  checkForUpdate: function () {
    if (!this.registration) return Promise.resolve(false);
    return this.registration.update().then(function () { return true; }, function () { return false; });
  },
};

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  addRunDependency('brightleaf-build');
  brightleafOffline.beforeStart(function () {
    removeRunDependency('brightleaf-build');
  });
});

Module['brightleafOffline'] = brightleafOffline;
