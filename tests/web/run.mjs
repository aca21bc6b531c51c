// The page in headless Chromium at a phone's size, played by touch as a child would:
//   node tests/web/run.mjs [build/web] [native brightleaf binary]
// The native binary (default build/dev/src/brightleaf) renders the screens the canvas is compared with.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
