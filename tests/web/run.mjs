// The page in headless Chromium at a phone's size, played by touch as a child would:
//   node tests/web/run.mjs [build/web] [native brightleaf binary]
// The native binary (default build/dev/src/brightleaf) renders the screens the canvas is compared with.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { after, afterEach, before, describe, test } from 'node:test';
import { PNG } from 'pngjs';
import {
  canvasPng,
  drive,
  firstGame,
  launchBrowser,
  makeProfile,
  openApp,
  openMenu,
  pixelDifference,
  playRadiridir,
  radiridirItem,
  readPlay,
  readStored,
  root,
  screenType,
  serve,
  settled,
  shownNamed,
  sleep,
  touchNamed,
  touchNode,
  tree,
  waitFor,
} from './lib.mjs';

const pageDir = resolve(process.argv[2] || join(root, 'build/web'));
const nativeBinary = resolve(process.argv[3] || join(root, 'build/dev/src/brightleaf'));
const shotsDir = join(pageDir, '..', 'web-test');

// A pixel matches when no colour channel is off by more than this (of 255); a screen matches when
// at most 0.5 % of its pixels do not.
const CHANNEL_TOLERANCE = 16;
const MAX_OFF_SHARE = 0.005;
const SEED = 7;

// The native app under its automation driver, for the reference pictures.
class NativeDriver {
  constructor(dataDir) {
    this.proc = spawn(nativeBinary, ['--drive', '--data-dir', dataDir, '--window', '720x1280', '--seed', `${SEED}`], {
      stdio: ['pipe', 'pipe', 'ignore'],
    });
    this.lines = createInterface({ input: this.proc.stdout })[Symbol.asyncIterator]();
  }
  async send(cmd) {
    this.proc.stdin.write(JSON.stringify(cmd) + '\n');
    const { value } = await this.lines.next();
    const answer = JSON.parse(value);
    if (!answer.ok) throw new Error(`native ${JSON.stringify(cmd)}: ${answer.error}`);
    return answer;
  }
  close() {
    this.proc.stdin.end();
  }
}

let server;
let browser;

before(async () => {
  server = await serve(pageDir);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.stop();
});

describe('the page on a phone', () => {
  // Every tab a test opens is closed after it, passed or failed, so that the next starts alone.
  const opened = [];
  const openTab = async () => {
    const page = await openApp(browser, server.url);
    opened.push(page);
    return page;
  };
  afterEach(async () => {
    for (const page of opened.splice(0)) await page.close().catch(() => {});
  });

  test('a profile made by touch and keyboard, a Radiridir result by touch, all kept over a reload', async () => {
    const page = await openTab();
    assert.equal(await page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio].join()), '360,640,2');
    assert.deepEqual(
      await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]),
      [720, 1280],
      'the canvas is drawn at the device pixel ratio',
    );
    await makeProfile(page, 'Ada');
    await touchNode(page, await firstGame(page));
    await touchNamed(page, 'play_btn');
    const { right, wrong } = await playRadiridir(page, 2);
    assert.equal(wrong, 3, 'three misses end the game');
    await touchNamed(page, 'continue_btn');
    await waitFor('the brain points counted', async () => shownNamed(await tree(page), 'replay_btn').length > 0, 20000);
    await settled(page);
    const before = await readStored(page, 'BrightleafProfilesData.json');
    const profile = before.userProfiles[0];
    const game8 = profile.games.find((g) => g.id === 'game8');
    assert.equal(game8.plays, 1, `one play stored (${right} right)`);
    assert.ok(profile.xp > 0, 'brain points stored');

    await page.reload();
    await waitFor('the app after the reload', () => page.evaluate(() => typeof window.brightleafDrive === 'function' &&
      JSON.parse(window.brightleafDrive('{"cmd":"screen"}')).ok));
    const again = await readStored(page, 'BrightleafProfilesData.json');
    assert.ok(again, 'the profiles are read back from IndexedDB');
    const kept = again.userProfiles[0];
    assert.equal(kept.name ?? kept.playerName ?? 'Ada', profile.name ?? profile.playerName ?? 'Ada');
    assert.equal(kept.xp, profile.xp, 'brain points kept');
    assert.deepEqual(kept.games.find((g) => g.id === 'game8'), game8, 'the result kept');
    // And the app shows it: it opens on the profile's home with its brain points.
    await waitFor('the home screen', async () => (await screenType(page)) === 'Home Screen');
    const header = await waitFor('the profile header', async () => {
      const t = await tree(page);
      const name = shownNamed(t, 'name_txt')[0];
      const points = shownNamed(t, 'points_txt')[0];
      return name && points ? { name: name.text, points: points.text } : null;
    });
    assert.deepEqual(header, { name: 'Ada', points: `${profile.xp} brain points` });
  });

  test('a second tab is told that another is open, and saves nothing', async () => {
    const first = await openTab();
    const second = await openTab();
    assert.equal(await first.evaluate(() => window.brightleafModule.brightleafLock.held), true);
    assert.equal(await second.evaluate(() => window.brightleafModule.brightleafLock.held), false);
    const note = (t) => shownNamed(t, 'note_txt').find((n) => (n.text || '').includes('already open'));
    await waitFor('the note in the second tab', async () => note(await tree(second)));
    assert.equal(note(await tree(first)), undefined, 'the first tab is not told');
  });

  test('the page going hidden pauses the game, and deactivates the app', async () => {
    // The profile of the first test opens at once on its home.
    const page = await openTab();
    await waitFor('the home screen', async () => (await screenType(page)) === 'Home Screen');
    await touchNode(page, await firstGame(page));
    await touchNamed(page, 'play_btn');
    await waitFor('a question', async () => readPlay(await tree(page)).question);
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const log = (await drive(page, { cmd: 'log' })).lines.map((l) => l.text);
    assert.ok(log.some((l) => l.startsWith('app deactivated')), 'the app is deactivated at once');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
      Object.defineProperty(document, 'hidden', { value: false, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitFor('the pause menu', async () => shownNamed(await tree(page), 'resume_btn').length > 0, 5000);
  });
});

// The way from a profile's home into the grown-ups' corner: the menu, then the gate answered as a
// grown-up would ("What is seven times eight?").
const NUMBER_WORDS = 'zero one two three four five six seven eight nine ten eleven twelve'.split(' ');
async function openCorner(page) {
  await openMenu(page);
  await touchNamed(page, 'corner_btn');
  const question = await waitFor('the gate question', async () => shownNamed(await tree(page), 'question_txt')[0]?.text);
  const words = question.replace('?', '').split(' ');
  const product = NUMBER_WORDS.indexOf(words[2]) * NUMBER_WORDS.indexOf(words[4]);
  for (const digit of String(product)) await touchNamed(page, `key${digit}_btn`);
  await touchNamed(page, 'ok_btn');
  await waitFor('the corner', async () => (await screenType(page)) === 'Grown-ups Corner Screen');
}

// Plays Radiridir once from its result's replay button or the home list, by touch, to the result's
// second page; returns what the result showed.
async function playOnce(page, rightAnswers, { fromHome, waitForNote = false }) {
  if (fromHome) {
    await touchNode(page, await firstGame(page));
    await touchNamed(page, 'play_btn');
  } else {
    await touchNamed(page, 'replay_btn');
  }
  await playRadiridir(page, rightAnswers);
  // A refusal the browser gives when its transaction ends reaches the result a moment later.
  const noteShown = async () => shownNamed(await tree(page), 'save_note_mc').length > 0;
  const note = waitForNote ? await waitFor('the could-not-save note', noteShown, 5000).catch(() => false) : await noteShown();
  await touchNamed(page, 'continue_btn');
  await waitFor('the brain points counted', async () => shownNamed(await tree(page), 'replay_btn').length > 0, 20000);
  return { note };
}

const readText = (page, file) =>
  page.evaluate((f) => {
    try {
      return new TextDecoder().decode(window.brightleafModule.FS.readFile('/data/' + f));
    } catch (e) {
      return null;
    }
  }, file);

const storedPlays = async (page) =>
  ((await readText(page, 'BrightleafPlayHistory.jsonl')) || '').split('\n').filter(Boolean).map((l) => JSON.parse(l));

// The page's local date, as the app names the export's day.
const pageDate = (page) =>
  page.evaluate(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  });

describe('in the child\'s own language', () => {
  // A browser profile of its own: the first child made in it takes the browser's language.
  let b;
  after(async () => {
    if (b) await b.close();
  });

  test('a child whose browser speaks French hears the instructions in the French recordings, the title as in English', async () => {
    b = await launchBrowser();
    const page = await openApp(b, server.url, { language: 'fr-FR' });
    const voices = [];
    page.on('response', (r) => {
      const voice = /\/(voice\/.+\.ogg)$/.exec(new URL(r.url()).pathname);
      if (voice) voices.push(`${voice[1]} ${r.status()}`);
    });
    await makeProfile(page, 'Zoe');
    await touchNode(page, await firstGame(page));
    await waitFor('the French instructions to be fetched', () => voices.includes('voice/fr/game8.instructions.ogg 200'),
      20000).catch((e) => assert.fail(`${e.message}; voices fetched: ${voices.join(', ') || 'none'}`));
    assert.ok(voices.includes('voice/game8.title.ogg 200'), `the title has no French recording: ${voices.join(', ')}`);
    assert.ok(!voices.some((v) => v.startsWith('voice/game8.instructions.')), `not the English: ${voices.join(', ')}`);
    console.log(`in French, the voices fetched: ${voices.join(', ')}`);
  });
});

describe('the grown-up\'s export and a browser that refuses to store', () => {
  // Each test starts from a browser profile of its own.
  let b;
  afterEach(async () => {
    if (b) await b.close();
    b = null;
  });

  test('the export downloads a file named for the child and the day, one row per play', async () => {
    b = await launchBrowser();
    const downloads = mkdtempSync(join(tmpdir(), 'bl-downloads-'));
    try {
      const cdp = await b.target().createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
      const page = await openApp(b, server.url);
      await makeProfile(page, 'Mia');
      await playOnce(page, 2, { fromHome: true });
      await playOnce(page, 4, { fromHome: false });
      await touchNamed(page, 'exit_btn');
      await waitFor('the home screen', async () => (await screenType(page)) === 'Home Screen');
      await openCorner(page);
      await touchNamed(page, 'settings_btn');
      await touchNamed(page, 'child0_btn');
      await touchNamed(page, 'export_btn');

      const name = `Brightleaf \u2013 Mia \u2013 ${await pageDate(page)}.csv`;
      const file = join(downloads, name);
      await waitFor(`the download ${name}`, () => readdirSync(downloads).includes(name), 10000);
      const said = await waitFor('the corner says so', async () => shownNamed(await tree(page), 'export_txt')[0]?.text);
      assert.equal(said, `Downloaded as \u201c${name}\u201d`);

      const rows = readFileSync(file, 'utf8').trim().split('\r\n').map((r) => r.split(','));
      assert.deepEqual(rows[0].slice(0, 5), ['player', 'game', 'date', 'time', 'score']);
      const plays = await storedPlays(page);
      assert.equal(plays.length, 2, 'two plays stored');
      assert.deepEqual(
        rows.slice(1).map((r) => [r[0], r[1], Number(r[4])]),
        plays.map((p) => ['Mia', 'Radiridir', p.score]),
        'one row per play of the child, in order',
      );
    } finally {
      rmSync(downloads, { recursive: true, force: true });
    }
  });

  // The browser refusing as on a full disk: at once (a request throws QuotaExceededError) or when
  // the transaction ends, after the save has returned (it aborts with QuotaExceededError), as a
  // quota reached does. Chromium's quota emulation leaves IndexedDB's small writes alone.
  const refuseStorage = (page, when) =>
    page.evaluate((w) => {
      const quota = () => new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      const refusal = (window.brightleafTestRefusal = { on: true });
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (refusal.on && w === 'at once') throw quota();
        return put.apply(this, args);
      };
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (...args) {
        const tx = transaction.apply(this, args);
        if (refusal.on && w === 'when it ends' && tx.mode === 'readwrite') {
          tx.commit = () => {};
          Object.defineProperty(tx, 'error', { value: quota() });
          queueMicrotask(() => tx.abort());
        }
        return tx;
      };
    }, when);

  for (const when of ['when it ends', 'at once']) {
    test(`saves the browser refuses ${when} show the could-not-save note, play goes on, the next save stores every play`, async () => {
      b = await launchBrowser();
      const page = await openApp(b, server.url);
      await makeProfile(page, 'Leo');
      await settled(page);
      await refuseStorage(page, when);
      const first = await playOnce(page, 2, { fromHome: true, waitForNote: true });
      assert.equal(first.note, true, 'the child is told, as on a full disk');
      const log = (await drive(page, { cmd: 'log' })).lines.map((l) => l.text);
      assert.ok(log.some((l) => l.includes('refused a save')), 'the refusal is in the debug log');
      // Play goes on, and a play while the storage still refuses is told so too.
      const again = await playOnce(page, 1, { fromHome: false, waitForNote: true });
      assert.equal(again.note, true, 'still refused: the note again');

      // Storage is allowed again; the child plays on, and the next result is saved.
      await page.evaluate(() => {
        window.brightleafTestRefusal.on = false;
      });
      const second = await playOnce(page, 3, { fromHome: false });
      assert.equal(second.note, false, 'no note once a save is taken');
      await settled(page);
      assert.deepEqual(await page.evaluate(() => window.brightleafModule.brightleafStore.refused), {}, 'nothing waits to be stored');

      await page.reload();
      await waitFor('the app after the reload', () => page.evaluate(() => typeof window.brightleafDrive === 'function' &&
        JSON.parse(window.brightleafDrive('{"cmd":"screen"}')).ok));
      const plays = await storedPlays(page);
      assert.equal(plays.length, 3, 'every play, the refused ones too, is in the history');
      const profile = (await readStored(page, 'BrightleafProfilesData.json')).userProfiles[0];
      assert.equal(profile.games.find((g) => g.id === 'game8').plays, 3, 'the store counts every play');
    });
  }
});

describe('the canvas matches the native renders', () => {
  const dataDir = mkdtempSync(join(tmpdir(), 'bl-native-'));
  let native;

  before(() => {
    native = new NativeDriver(dataDir);
  });
  after(() => {
    native.close();
    rmSync(dataDir, { recursive: true, force: true });
  });

  async function compare(name, p) {
    await sleep(3000);
    await native.send({ cmd: 'advance', seconds: 3 });
    const file = join(dataDir, `${name}.png`);
    await native.send({ cmd: 'screenshot', path: file });
    const want = PNG.sync.read(readFileSync(file));
    // The canvas drawn afresh: rasters kept from the frames of an entrance may sit up to a pixel
    // off, which depends on the frame times, not on the platform.
    await p.evaluate(() => window.brightleafRepaint());
    const got = await canvasPng(p);
    // Both pictures stay beside the page's build for a look when they differ.
    mkdirSync(shotsDir, { recursive: true });
    writeFileSync(join(shotsDir, `${name}-page.png`), PNG.sync.write(got));
    writeFileSync(join(shotsDir, `${name}-native.png`), PNG.sync.write(want));
    const d = pixelDifference(got, want, CHANNEL_TOLERANCE);
    assert.ok(!d.sizeDiffers, `${name}: ${got.width}x${got.height} in the page, ${want.width}x${want.height} native`);
    assert.ok(d.share <= MAX_OFF_SHARE, `${name}: ${(d.share * 100).toFixed(2)} % of pixels off by more than ${CHANNEL_TOLERANCE}`);
  }

  test('the start screen, the home screen and Radiridir', async () => {
    // A fresh browser profile: the page starts as the native app does, with no profile yet.
    const b = await launchBrowser();
    try {
      const p = await openApp(b, server.url, { query: `?seed=${SEED}` });
      await compare('start', p);
      await native.send({ cmd: 'tap', path: 'start_btn', input: 'touch' });
      await native.send({ cmd: 'advance', seconds: 0.5 });
      await native.send({ cmd: 'tap', path: 'avatar03_btn', input: 'touch' });
      await native.send({ cmd: 'advance', seconds: 0.5 });
      await native.send({ cmd: 'tap', path: 'name_mc/nameField', input: 'touch' });
      await native.send({ cmd: 'type', text: 'Ada' });
      await native.send({ cmd: 'advance', seconds: 0.5 });
      await native.send({ cmd: 'tap', path: 'name_mc/play_btn', input: 'touch' });
      await native.send({ cmd: 'advance', seconds: 3.5 });
      await makeProfile(p, 'Ada');
      await compare('home', p);
      const nativeItem = radiridirItem((await native.send({ cmd: 'tree' })).tree);
      const [x, y, w, h] = nativeItem.bounds;
      await native.send({ cmd: 'tap', x: x + w / 2, y: y + h / 2, input: 'touch' });
      await native.send({ cmd: 'advance', seconds: 1 });
      await touchNode(p, await firstGame(p));
      await waitFor('Radiridir', async () => shownNamed(await tree(p), 'play_btn').length > 0);
      await compare('radiridir', p);
    } finally {
      await b.close();
    }
  });
});
