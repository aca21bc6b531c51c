// What the browser tests and the load bench share: the page's server, headless Chromium at a
// phone's size, the driver's commands in the page, real touch events and the canvas's pixels.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// A phone held upright: 360×640 CSS pixels at a device pixel ratio of 2 (a 720×1280 canvas).
export const phone = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// BRIGHTLEAF_CHROMIUM names the browser; else the first chromium on PATH, else Debian's.
export function findChromium() {
  if (process.env.BRIGHTLEAF_CHROMIUM) return process.env.BRIGHTLEAF_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = join(dir, name);
      if (dir && existsSync(p)) return p;
    }
  }
  return '/usr/bin/chromium';
}

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'bl-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    ignoreDefaultArgs: ['--headless=new', '--user-data-dir'],
    defaultViewport: null,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Serves `dir` on 127.0.0.1 at a free port (or `port`); resolves to { url, port, stop }, where
// stop() resolves once the server has gone.
export function serve(dir, port = 0) {
  return new Promise((resolvePromise, reject) => {
    const proc = spawn('python3', [join(root, 'web/serve.py'), dir, '--port', `${port}`, '--quiet'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    proc.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) {
        const gone = new Promise((r) => proc.on('exit', r));
        resolvePromise({ url: `http://127.0.0.1:${m[1]}`, port: Number(m[1]), stop: () => (proc.kill(), gone) });
      }
    });
    proc.on('exit', (code) => reject(new Error(`the server stopped (${code}): ${out}`)));
  });
}

export async function waitFor(what, fn, timeoutMs = 20000, everyMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await fn();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A page at the phone's size with touch, open on the app.
export async function openApp(browser, url, { query = '', language = '' } = {}) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  await page.emulate({ viewport: phone, userAgent: await browser.userAgent() });
  // A browser set to another language: the app takes it as the system's (LANG in the page).
  if (language) {
    await page.evaluateOnNewDocument((l) => {
      Object.defineProperty(Navigator.prototype, 'language', { get: () => l });
      Object.defineProperty(Navigator.prototype, 'languages', { get: () => [l] });
    }, language);
  }
  await page.goto(`${url}/brightleaf.html${query}`);
  await waitFor('the app to start', () => page.evaluate(() => typeof window.brightleafDrive === 'function' &&
    JSON.parse(window.brightleafDrive('{"cmd":"screen"}')).ok));
  return page;
}

// One driver command in the page; throws when the answer is not ok.
export async function drive(page, cmd) {
  const answer = JSON.parse(await page.evaluate((c) => window.brightleafDrive(c), JSON.stringify(cmd)));
  if (!answer.ok) throw new Error(`${JSON.stringify(cmd)}: ${answer.error}`);
  return answer;
}

export const screenType = async (page) => (await drive(page, { cmd: 'screen' })).type;
export const tree = async (page) => (await drive(page, { cmd: 'tree' })).tree;

// Every node of a tree answer that is drawn (it and its ancestors visible and not transparent).
export function shown(node, ok = true, out = []) {
  ok = ok && node.visible !== false && (node.alpha ?? 1) > 0.05;
  if (ok) out.push(node);
  for (const kid of node.children || []) shown(kid, ok, out);
  return out;
}

export const shownNamed = (t, name) => shown(t).filter((n) => n.name === name);

export function findAll(node, name, out = []) {
  if (node.name === name) out.push(node);
  for (const kid of node.children || []) findAll(kid, name, out);
  return out;
}

// A finger on the canvas at a stage point, through the browser's own touch events.
export async function touchAt(page, x, y) {
  const p = await page.evaluate(
    (sx, sy) => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { x: r.left + (sx * r.width) / c.width, y: r.top + (sy * r.height) / c.height };
    },
    x,
    y,
  );
  const client = await page.createCDPSession();
  const point = [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await client.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await sleep(60);
  await client.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await client.detach();
}

export async function touchNode(page, node) {
  const [x, y, w, h] = node.bounds;
  await touchAt(page, x + w / 2, y + h / 2);
}

// Waits until a drawn object of this name (or the first that `pick` chooses) has stopped moving:
// the same bounds twice in a row. One that keeps moving in place (a button that pulses) is taken
// once it has been on screen for `settleMs`.
export async function restingNode(page, name, { pick = (t) => shownNamed(t, name)[0], timeoutMs = 10000, settleMs = 1500 } = {}) {
  let last = null;
  let since = 0;
  return waitFor(`${name} on screen`, async () => {
    const node = pick(await tree(page));
    if (!node) {
      last = null;
      return null;
    }
    const here = JSON.stringify(node.bounds);
    if (last === null) since = Date.now();
    const resting = here === last || Date.now() - since >= settleMs;
    last = here;
    return resting ? node : null;
  }, timeoutMs, 150);
}

// Waits for a drawn object of this name and touches its centre.
export async function touchNamed(page, name, timeoutMs = 10000) {
  const node = await restingNode(page, name, { timeoutMs });
  await touchNode(page, node);
  return node;
}

// The canvas's pixels as a PNG (pngjs).
export async function canvasPng(page) {
  const data = await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png'));
  return PNG.sync.read(Buffer.from(data.split(',')[1], 'base64'));
}

// How two pictures of one size differ: the share of pixels with a channel off by more than `tolerance`.
export function pixelDifference(a, b, tolerance) {
  if (a.width !== b.width || a.height !== b.height) return { sizeDiffers: true, share: 1 };
  let off = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    for (let c = 0; c < 3; ++c) {
      if (Math.abs(a.data[i + c] - b.data[i + c]) > tolerance) {
        ++off;
        break;
      }
    }
  }
  return { sizeDiffers: false, share: off / (a.width * a.height) };
}

// The app as a child plays it, shared by the test files.

// A file of the data folder as text, or null.
export function storedText(page, file) {
  return page.evaluate((f) => {
    try {
      return new TextDecoder().decode(window.brightleafModule.FS.readFile('/data/' + f));
    } catch (e) {
      return null;
    }
  }, file);
}

// A JSON file of the data folder, or null.
export async function readStored(page, file) {
  try {
    return JSON.parse(await storedText(page, file));
  } catch (e) {
    return null;
  }
}

export async function settled(page) {
  await waitFor('every save in IndexedDB', () => page.evaluate(() => window.brightleafModule.brightleafStore.settled()));
}

// The way from the start screen to a new profile's home, by touch and the keyboard.
export async function makeProfile(page, name) {
  await touchNamed(page, 'start_btn');
  await touchNamed(page, 'avatar03_btn');
  await touchNamed(page, 'nameField');
  await page.keyboard.type(name, { delay: 30 });
  await touchNamed(page, 'play_btn');
  await waitFor('the home screen', async () => (await screenType(page)) === 'Home Screen');
}

// Radiridir's item of the home list (lists kept off screen hold items too).
export const radiridirItem = (t) =>
  shownNamed(t, 'game_list_item_mc').find((n) => n.bounds[0] >= 0 && shown(n).some((k) => k.text === 'Radiridir'));
export const firstGame = (page) => restingNode(page, 'game_list_item_mc', { pick: radiridirItem });

function solve(question) {
  const left = question.split('=')[0].trim();
  for (const [op, fn] of [
    [' + ', (a, b) => a + b],
    [' - ', (a, b) => a - b],
    [' x ', (a, b) => a * b],
    [' * ', (a, b) => a * b],
    [' \u00f7 ', (a, b) => Math.floor(a / b)],
  ]) {
    if (left.includes(op)) {
      const [a, b] = left.split(op).map(Number);
      return fn(a, b);
    }
  }
  throw new Error(`cannot read the question ${question}`);
}

// The front attacker's question and the defenders with their answers, once all are shown.
export function readPlay(t) {
  const active = findAll(t, 'activeContainer')[0];
  if (!active) return { question: null, defenders: [] };
  const q = shown(active).find((n) => n.name === 'questionLabel' && n.alpha > 0.9);
  const defenders = [];
  for (const layer of findAll(t, 'defenderContainer')) {
    for (const d of layer.children || []) {
      const label = findAll(d, 'answerLabel')[0];
      const figure = findAll(d, 'frames')[0];
      if (label && figure && label.alpha > 0.9 && label.text) defenders.push({ value: Number(label.text), figure });
    }
  }
  return { question: q ? q.text : null, defenders };
}

// Plays Radiridir by touch: `rightAnswers` right, then misses until the result shows.
export async function playRadiridir(page, rightAnswers) {
  let right = 0;
  let wrong = 0;
  await waitFor('the result', async () => {
    const t = await tree(page);
    if (shownNamed(t, 'continue_btn').length) return true;
    const { question, defenders } = readPlay(t);
    if (question && defenders.length >= 2 && wrong < 3) {
      const answer = solve(question);
      const pick = right < rightAnswers ? defenders.find((d) => d.value === answer) : defenders.find((d) => d.value !== answer);
      if (pick) {
        await touchNode(page, pick.figure);
        if (right < rightAnswers) ++right;
        else ++wrong;
        await sleep(700);
      }
    }
    return false;
  }, 90000, 100);
  return { right, wrong };
}

// The home screen's menu button, touched again while the home screen takes no touches yet (just
// after it slid in).
export async function openMenu(page) {
  await waitFor('the main menu', async () => {
    if ((await screenType(page)) === 'Main Menu Screen') return true;
    await touchNamed(page, 'menu_button_mc');
    await sleep(1000);
    return false;
  });
}
