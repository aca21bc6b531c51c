// The page's load and frame times in headless Chromium, served from 127.0.0.1:
//   node bench/web_load.mjs [build/web]      (scripts/web bench builds first)
// Prints the bytes transferred before the first frame (compressed, as sent), the time from the
// start of the page load to the first frame drawn (median of cold loads), and Radiridir's median
// frame (one step of the page's loop: events, frame, present) at 720×1280 pixels.
import { join, resolve } from 'node:path';
import {
  drive,
  findAll,
  launchBrowser,
  phone,
  root,
  screenType,
  serve,
  shownNamed,
  sleep,
  tree,
  waitFor,
} from '../tests/web/lib.mjs';

const pageDir = resolve(process.argv[2] || join(root, 'build/web'));
const LOADS = 5;
const PLAY_SECONDS = 12;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};

// One cold load in a fresh context: { bytes, firstFrameMs, page, context }.
async function coldLoad(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: phone, userAgent: await browser.userAgent() });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  const finished = new Map();
  let drawn = false;
  cdp.on('Network.loadingFinished', (e) => {
    if (!drawn) finished.set(e.requestId, e.encodedDataLength);
  });
  await page.goto(`${url}/brightleaf.html`, { waitUntil: 'domcontentloaded' });
  const firstFrameMs = await waitFor('the first frame', () => page.evaluate(() => window.brightleafModule?.firstFrameMs), 60000, 5);
  drawn = true;
  let bytes = 0;
  for (const n of finished.values()) bytes += n;
  await cdp.detach();
  return { bytes, firstFrameMs, page, context };
}

async function radiridirFrames(page) {
  const tap = (path) => drive(page, { cmd: 'tap', path, input: 'touch' });
  await tap('start_btn');
  await sleep(500);
  await tap('avatar03_btn');
  await sleep(500);
  await tap('name_mc/nameField');
  await drive(page, { cmd: 'type', text: 'Ada' });
  await sleep(300);
  await tap('name_mc/play_btn');
  await waitFor('home', async () => (await screenType(page)) === 'Home Screen', 20000);
  const item = await waitFor('the game list', async () => findAll(await tree(page), 'game_list_item_mc')[0]);
  const [x, y, w, h] = item.bounds;
  await drive(page, { cmd: 'tap', x: x + w / 2, y: y + h / 2, input: 'touch' });
  await waitFor('the instructions', async () => shownNamed(await tree(page), 'play_btn').length > 0, 20000);
  await tap('play_btn');
  await sleep(1500);
  const from = await page.evaluate(() => window.brightleafModule.stepTimes.length);
  // Taps on the defenders keep the balls flying while the frames are timed.
  const end = Date.now() + PLAY_SECONDS * 1000;
  while (Date.now() < end) {
    const t = await tree(page);
    const figures = findAll(t, 'frames').filter((n) => n.visible !== false);
    if (figures.length) {
      const [fx, fy, fw, fh] = figures[Math.floor(Math.random() * figures.length)].bounds;
      await drive(page, { cmd: 'tap', x: fx + fw / 2, y: fy + fh / 2, input: 'touch' });
    }
    await sleep(800);
  }
  const steps = await page.evaluate((f) => window.brightleafModule.stepTimes.slice(f), from);
  return { median: median(steps), count: steps.length, p90: [...steps].sort((a, b) => a - b)[Math.floor(steps.length * 0.9)] };
}

const server = await serve(pageDir);
const browser = await launchBrowser();
try {
  const loads = [];
  let last;
  for (let i = 0; i < LOADS; ++i) {
    if (last) await last.context.close();
    last = await coldLoad(browser, server.url);
    loads.push(last);
  }
  const bytes = median(loads.map((l) => l.bytes));
  const first = median(loads.map((l) => l.firstFrameMs));
  const canvas = await last.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  const frames = await radiridirFrames(last.page);
  await last.context.close();
  const mb = (n) => (n / 1e6).toFixed(2);
  console.log(`bytes before the first frame: ${bytes} (${mb(bytes)} MB; target <= 6 MB)`);
  console.log(`page load -> first frame: ${first.toFixed(0)} ms median of ${LOADS} cold loads ` +
    `(${loads.map((l) => l.firstFrameMs.toFixed(0)).join(', ')}; target <= 1500 ms)`);
  console.log(`Radiridir frame at ${canvas.join('x')}: median ${frames.median.toFixed(2)} ms, ` +
    `90th percentile ${frames.p90.toFixed(2)} ms over ${frames.count} frames (target <= 8 ms)`);
} finally {
  await browser.close();
  server.stop();
}
