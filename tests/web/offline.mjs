// The page installed and played with no network, and a new build taken at the next start:
//   node tests/web/offline.mjs [build/web]
// Each test has its own browser profile and server, since it stops servers and swaps builds.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, describe, test } from 'node:test';
import {
  drive,
  findAll,
  firstGame,
  launchBrowser,
  makeProfile,
  openMenu,
  phone,
  playRadiridir,
  readPlay,
  readStored,
  root,
  screenType,
  serve,
  settled,
  shownNamed,
  sleep,
  storedText,
  touchNamed,
  touchNode,
  tree,
  waitFor,
} from './lib.mjs';

const pageDir = resolve(process.argv[2] || join(root, 'build/web'));
const PROFILES = 'BrightleafProfilesData.json';
const HISTORY = 'BrightleafPlayHistory.jsonl';
const temps = [];

after(() => {
  for (const dir of temps) rmSync(dir, { recursive: true, force: true });
});

// The files the service worker keeps, from the build's sw.js.
function workerFiles(dir) {
  const m = readFileSync(join(dir, 'sw.js'), 'utf8').match(/^const FILES = (.*);$/m);
  return JSON.parse(m[1]);
}

// A copy of the build stamped with another version (and banner server): a new build as the
// server would get it.
function stampedCopy(version, promo) {
  const dir = mkdtempSync(join(tmpdir(), 'bl-build-'));
  temps.push(dir);
  for (const f of workerFiles(pageDir)) {
    for (const suffix of ['', '.br', '.gz']) {
      if (!existsSync(join(pageDir, f + suffix))) continue;
      mkdirSync(dirname(join(dir, f)), { recursive: true });
      copyFileSync(join(pageDir, f + suffix), join(dir, f + suffix));
    }
  }
  const args = [join(root, 'web/stamp.py'), dir, '--version', version, ...(promo ? ['--promo', promo] : [])];
  const build = execFileSync('python3', args).toString().trim();
  return { dir, build };
}

// A page at the phone's size; `responses` collects what answered each request.
async function phonePage(browser) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.emulate({ viewport: phone, userAgent: await browser.userAgent() });
  page.responses = [];
  page.on('response', (r) => page.responses.push({ url: r.url(), status: r.status(), fromWorker: r.fromServiceWorker() }));
  return page;
}

// True once the app answers the driver; false while the page is (re)loading.
async function appRunning(page) {
  try {
    return await page.evaluate(() => typeof window.brightleafDrive === 'function' &&
      JSON.parse(window.brightleafDrive('{"cmd":"screen"}')).ok);
  } catch (e) {
    return false;
  }
}

async function startApp(page, url) {
  if (url) await page.goto(url);
  await waitFor('the app to start', () => appRunning(page), 30000);
}

// Waits until the service worker has cached the build and controls the page.
async function installed(page) {
  await waitFor('the service worker in control', () => page.evaluate(() => !!navigator.serviceWorker.controller), 60000);
}

// The menu banner's promotion server on another port (another origin, so it answers with CORS):
// the app's icon as the picture and a link.
function promoServer() {
  const picture = readFileSync(join(pageDir, 'icons/icon-192.png'));
  const server = createServer((req, res) => {
    const body = req.url.endsWith('.jpeg') ? picture : req.url.endsWith('link.html') ? 'www.example.org/summer' : null;
    res.writeHead(body ? 200 : 404, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/octet-stream' });
    res.end(body || '');
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({
    url: `http://127.0.0.1:${server.address().port}`,
    stop: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  })));
}

// The banner's picture is shown: the menu's link_mc holds more than its empty area.
const bannerShown = async (page) => (findAll(await tree(page), 'link_mc')[0]?.children || []).length > 1;

// A new profile, Ada, and her first Radiridir result, saved.
async function firstResult(page) {
  await makeProfile(page, 'Ada');
  await touchNode(page, await firstGame(page));
  await touchNamed(page, 'play_btn');
  await playRadiridir(page, 2);
  await touchNamed(page, 'continue_btn');
  await waitFor('the brain points counted', async () => shownNamed(await tree(page), 'replay_btn').length > 0, 20000);
  await settled(page);
}

const logLines = async (page) => (await drive(page, { cmd: 'log' })).lines.map((l) => l.text);

async function offline(browser, page) {
  const offlineNow = { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
  const client = await page.createCDPSession();
  await client.send('Network.enable');
  await client.send('Network.emulateNetworkConditions', offlineNow);
  // The worker's own fetches are cut as well.
  const target = await browser.waitForTarget((t) => t.type() === 'service_worker');
  const worker = await target.createCDPSession();
  await worker.send('Network.enable');
  await worker.send('Network.emulateNetworkConditions', offlineNow);
}

// Serves `dir`, opens the app in a fresh browser profile and waits until it is installed, then runs
// `body` with { server, browser, page }; a body that swaps the server sets `server` for the end.
async function withInstalledApp(dir, body) {
  const ctx = { server: await serve(dir), browser: await launchBrowser() };
  try {
    ctx.page = await phonePage(ctx.browser);
    await startApp(ctx.page, `${ctx.server.url}/brightleaf.html`);
    await installed(ctx.page);
    await body(ctx);
  } finally {
    await ctx.browser.close();
    await ctx.server.stop();
  }
}

describe('installed on a phone', () => {
  test('after one visit, with no network and no server, the app starts, plays Radiridir with its sounds and keeps the result', async () => {
    await withInstalledApp(pageDir, async ({ server, browser, page }) => {
      // Every game's files, not only those this one plays: the whole build is in the cache.
      const cached = await page.evaluate(async () => {
        const names = await caches.keys();
        return (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname.slice(1));
      });
      assert.deepEqual(cached.sort(), workerFiles(pageDir).sort());
      await offline(browser, page);
      await server.stop();

      page.responses = [];
      const failed = [];
      page.on('requestfailed', (r) => failed.push(r.url()));
      await page.reload();
      await startApp(page);
      await firstResult(page);

      const own = page.responses.filter((r) => r.url.startsWith(server.url));
      const sounds = own.filter((r) => /\/(sounds|voice)\/[^/]+\.ogg$/.test(r.url));
      assert.ok(sounds.length > 0, 'the game asked for its sounds');
      assert.deepEqual(own.filter((r) => !r.fromWorker || r.status !== 200), [], 'every file came from the service worker');
      assert.deepEqual(failed, [], 'nothing failed to load');
      const played = await page.evaluate(() => Object.keys(window.brightleafModule.brightleafAudio.buffers));
      assert.ok(played.length > 0, 'sounds decoded for play');

      const stored = (await readStored(page, PROFILES)).userProfiles[0];
      await page.reload();
      await startApp(page);
      const kept = (await readStored(page, PROFILES)).userProfiles[0];
      assert.equal(kept.games.find((g) => g.id === 'game8').plays, 1, 'the result is kept');
      assert.deepEqual(kept, stored);
      console.log(`offline: ${own.length} requests answered by the service worker, ${sounds.length} of them sounds:`,
        sounds.map((r) => r.url.slice(server.url.length)).join(' '));
    });
  });

  test('Chromium finds the page installable: the manifest, its icons and the service worker are accepted', async () => {
    await withInstalledApp(pageDir, async ({ page }) => {
      const client = await page.createCDPSession();
      const manifest = await client.send('Page.getAppManifest');
      const installability = await client.send('Page.getInstallabilityErrors');
      console.log('Page.getInstallabilityErrors:', JSON.stringify(installability));
      console.log('Page.getAppManifest errors:', JSON.stringify(manifest.errors));
      assert.deepEqual(manifest.errors, []);
      assert.deepEqual(installability.installabilityErrors, []);
      const icons = page.responses.filter((r) => r.url.includes('/icons/') && r.status === 200);
      assert.ok(icons.length > 0, 'the icons were fetched');
      // The installed page at a phone's size, for a look.
      await sleep(2000);
      mkdirSync(join(pageDir, '..', 'web-test'), { recursive: true });
      await page.screenshot({ path: join(pageDir, '..', 'web-test', 'installed.png') });
    });
  });

  test('build B is fetched during a game of build A and taken at the next start; the profile is migrated, intact', async () => {
    const a = stampedCopy('1.0.0-a');
    const b = stampedCopy('1.0.0-b');
    assert.notEqual(a.build, b.build, 'a new version is a new build');
    await withInstalledApp(a.dir, async (ctx) => {
      const { page } = ctx;
      await firstResult(page);
      const before = await readStored(page, PROFILES);
      const history = await storedText(page, HISTORY);
      assert.equal(before.version, '1.0.0-a');
      assert.ok(history && history.includes('game8'), `the play is in the history: ${history}`);
      assert.ok((await logLines(page)).includes('Brightleaf 1.0.0-a starts'));

      // A second game is under way when build B reaches the server.
      await touchNamed(page, 'replay_btn');
      await waitFor('a question', async () => readPlay(await tree(page)).question);
      const gameScreen = await screenType(page);
      await page.evaluate(() => { window.stillTheSamePage = true; });
      await ctx.server.stop();
      ctx.server = await serve(b.dir, ctx.server.port);
      assert.equal(await page.evaluate(() => window.brightleafModule.brightleafOffline.checkForUpdate()), true);
      await waitFor('build B installed and waiting', () => page.evaluate(() =>
        navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))), 60000);
      await sleep(1500);
      assert.equal(await page.evaluate(() => window.stillTheSamePage), true, 'the page was not reloaded');
      assert.equal(await screenType(page), gameScreen, 'the game goes on');
      assert.ok(readPlay(await tree(page)).question, 'still asked questions');
      assert.equal(await page.evaluate(() => window.brightleafModule.brightleafOffline.version), '1.0.0-a');

      // The next start takes B.
      await page.reload();
      await waitFor('build B running', async () => (await appRunning(page)) &&
        (await page.evaluate(() => window.brightleafModule.brightleafOffline.version)) === '1.0.0-b', 30000);
      const log = await logLines(page);
      assert.ok(log.includes('Brightleaf 1.0.0-b starts'), 'the app reports B');
      assert.ok(log.includes('profile store: written by version 1.0.0-a, migrating to 1.0.0-b'), 'the store was migrated');
      await settled(page);
      const now = await readStored(page, PROFILES);
      assert.equal(now.version, '1.0.0-b');
      assert.deepEqual(now.userProfiles, before.userProfiles, 'the profile is intact');
      assert.equal(await storedText(page, HISTORY), history, 'the history is intact');
      await waitFor('the home screen', async () => (await screenType(page)) === 'Home Screen');
      const cacheNames = await page.evaluate(() => caches.keys());
      assert.deepEqual(cacheNames, [`brightleaf-${b.build}`], "build A's cache is gone");
    });
  });

  test('with no network the menu shows no banner at once, and the worker never answers for the banner', async () => {
    const promo = await promoServer();
    const copy = stampedCopy('1.0.0', promo.url);
    try {
      await withInstalledApp(copy.dir, async ({ server, browser, page }) => {
        await makeProfile(page, 'Ada');
        await openMenu(page);
        await waitFor('the banner with a network', () => bannerShown(page));
        const banner = page.responses.filter((r) => r.url.startsWith(promo.url));
        assert.ok(banner.length > 0 && banner.every((r) => !r.fromWorker), 'the banner comes from its server');
        const cached = await page.evaluate(async () => {
          const all = [];
          for (const name of await caches.keys()) all.push(...(await (await caches.open(name)).keys()).map((r) => r.url));
          return all;
        });
        assert.deepEqual(cached.filter((u) => !u.startsWith(server.url)), [], 'nothing but the build is cached');

        await offline(browser, page);
        await server.stop();
        await promo.stop();
        await page.reload();
        await startApp(page);
        await waitFor('the home screen', async () => (await screenType(page)) === 'Home Screen');
        await openMenu(page);
        const failedAt = (lines) => lines.find((l) => l.startsWith('promotion banner: no picture'));
        const failure = await waitFor('the banner given up', async () => failedAt(await logLines(page)));
        console.log('offline banner:', failure);
        assert.match(failure, /no network/, `the fetch failed at once, not by its time limit: ${failure}`);
        assert.equal(await bannerShown(page), false, 'no banner');
        // The menu answers at once: back to the home screen.
        await touchNamed(page, 'back_btn');
        await waitFor('the home screen again', async () => (await screenType(page)) === 'Home Screen');
      });
    } finally {
      await promo.stop();
    }
  });
});
