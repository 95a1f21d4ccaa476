// The page in a real browser: headless chromium driven by puppeteer-core against a static server
// on 127.0.0.1.  node web/test/browser_test.mjs BUILD_WEB_DIR NATIVE_TRACE
// Live run: no console errors, a click starts the show, the canvas moves and is not black, the
// tick runs at 70 Hz within 2 % over 5 s, the song position advances, Esc ends the show; three
// scenes are shot to BUILD_WEB_DIR/shots/. Test mode (?test=1): the whole show on the virtual
// clock, its per-tick trace against the native one. Everything is bounded in time.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { serve } from './serve.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

const dir = process.argv[2] || 'build-web';
const nativeTracePath = process.argv[3] || path.join(dir, 'native_trace.jsonl');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const TICK_HZ = 1193182 / 17045;
const DIGEST_TICKS = 2000;
const TOTAL_LIMIT_MS = 240000;

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

if (!fs.existsSync(CHROMIUM)) {
  console.log(`skipped: no chromium at ${CHROMIUM}`);
  process.exit(0);
}

const server = await serve(dir, 0);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
let browser = null;
// However it goes, the browser and the server end within the limit.
const guard = setTimeout(async () => {
  console.log(`FAIL the browser test ran past ${TOTAL_LIMIT_MS / 1000} s`);
  try { browser && browser.process() && browser.process().kill('SIGKILL'); } catch (e) { /* gone */ }
  server.close();
  process.exit(1);
}, TOTAL_LIMIT_MS);

async function canvasStats(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let lit = 0, h = 2166136261;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] + d[i + 1] + d[i + 2] > 24) ++lit;
      h = Math.imul(h ^ (d[i] | d[i + 1] << 8 | d[i + 2] << 16), 16777619);
    }
    return { lit: lit / (d.length / 4), hash: h >>> 0 };
  });
}

async function newPage(errors) {
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 720 });
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e.message || e)));
  return page;
}

try {
  browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: true, protocolTimeout: 60000,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'],
  });
  const nativeTrace = fs.readFileSync(nativeTracePath, 'utf8').split('\n').filter((l) => l.length > 0);
  const sceneStart = {};
  for (const line of nativeTrace) {
    const t = JSON.parse(line);
    if (sceneStart[t.scene] === undefined) sceneStart[t.scene] = t.tick;
  }

  // --- the live page ---
  const errors = [];
  const page = await newPage(errors);
  const t0 = Date.now();
  await page.goto(base, { waitUntil: 'load', timeout: 30000 });
  await page.waitForFunction(() => window.vexil && window.vexil.state === 'start', { timeout: 30000 });
  const startScreenMs = Date.now() - t0;
  const title = await page.$eval('#start h1', (e) => e.textContent);
  check('the start screen shows the title', /vexil/i.test(title), `"${title}" after ${startScreenMs} ms`);
  await page.keyboard.press('f');
  const full = await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 3000 }).then(() => true, () => false);
  await page.keyboard.press('f');
  const back = await page.waitForFunction(() => !document.fullscreenElement, { timeout: 3000 }).then(() => true, () => false);
  check('F switches fullscreen on and off', full && back && (await page.evaluate(() => vexil.state)) === 'start');
  const before = await page.evaluate(() => vexil.presents);
  const c0 = Date.now();
  await page.click('#start');
  await page.waitForFunction(() => vexil.presents > 1, { timeout: 30000 });
  const firstFrameMs = Date.now() - c0;
  check('a click starts the show', before === 0 && (await page.evaluate(() => vexil.state)) === 'running',
        `first frame ${firstFrameMs} ms after the click`);

  // The tick over 5 s of the page's own clock.
  await page.waitForFunction(() => vexil.tick >= 140, { timeout: 20000 });
  const a = await page.evaluate(() => ({ t: performance.now(), tick: vexil.tick }));
  const s1 = await canvasStats(page);
  await sleep(5000);
  const b = await page.evaluate(() => ({ t: performance.now(), tick: vexil.tick }));
  const s2 = await canvasStats(page);
  const rate = (b.tick - a.tick) / ((b.t - a.t) / 1000);
  check('the tick runs at 70 Hz within 2 %', Math.abs(rate / TICK_HZ - 1) < 0.02,
        `${rate.toFixed(3)} ticks a second (${b.tick - a.tick} ticks in ${((b.t - a.t) / 1000).toFixed(3)} s; ` +
        `${((rate / TICK_HZ - 1) * 100).toFixed(2)} %)`);
  check('the canvas is not black', s1.lit > 0.05 && s2.lit > 0.05,
        `${(s1.lit * 100).toFixed(1)} % and ${(s2.lit * 100).toFixed(1)} % of the pixels lit`);
  check('the canvas changes over time', s1.hash !== s2.hash);

  // Three scenes, shot from the canvas.
  fs.mkdirSync(path.join(dir, 'shots'), { recursive: true });
  const shots = [];
  for (const [scene, into] of [[1, 600], [2, 300], [3, 450]]) {
    const at = sceneStart[scene] + into;
    await page.waitForFunction((t) => vexil.tick >= t, { timeout: 60000, polling: 20 }, at);
    const canvas = await page.$('#screen');
    const file = path.join(dir, 'shots', `scene-${scene}.png`);
    await canvas.screenshot({ path: file });
    const st = await page.evaluate(() => ({ tick: vexil.tick, position: vexil.position, row: vexil.row }));
    shots.push({ scene, file, hash: (await canvasStats(page)).hash, ...st });
    console.log(`     shot ${file}: tick ${st.tick}, song order ${st.position} row ${st.row}`);
  }
  check('the three shots differ', new Set(shots.map((s) => s.hash)).size === 3);
  check('the song position advances with the audio heard', shots[2].position > shots[0].position,
        `order ${shots[0].position} at tick ${shots[0].tick}, order ${shots[2].position} at tick ${shots[2].tick}`);

  // Esc ends the show, and the start screen comes back.
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => vexil.state === 'start', { timeout: 5000 }).catch(() => {});
  const after = await page.evaluate(() => ({ state: vexil.state, code: vexil.exitCode,
    shown: document.getElementById('start').classList.contains('shown'), log: vexil.log.slice(-2).join(' ') }));
  check('Esc ends the show and the start screen returns', after.state === 'start' && after.code === 0 && after.shown,
        `exit code ${after.code}, "${after.log.trim()}"`);
  // A second start from the start screen plays the show again from its first tick.
  await page.keyboard.press('Enter');
  const again = await page.waitForFunction(() => vexil.runs === 2 && vexil.state === 'running' && vexil.tick >= 35,
                                           { timeout: 20000 }).then(() => true, () => false);
  const second = await page.evaluate(() => ({ tick: vexil.tick, runs: vexil.runs }));
  check('a key on the start screen starts the show again', again && second.tick < 350,
        `run ${second.runs} at tick ${second.tick}`);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => vexil.state === 'start', { timeout: 5000 }).catch(() => {});
  check('the live page logs no console errors', errors.length === 0, errors.slice(0, 3).join(' | '));
  await page.close();

  // --- the test mode: the whole show on the virtual clock ---
  const terrors = [];
  const tpage = await newPage(terrors);
  await tpage.goto(base + '?test=1', { waitUntil: 'load', timeout: 30000 });
  await tpage.waitForFunction(() => window.vexil && window.vexil.state === 'start', { timeout: 30000 });
  const r0 = Date.now();
  await tpage.click('#start');
  await tpage.waitForFunction(() => vexil.runs === 1 && vexil.state === 'start', { timeout: 150000, polling: 100 });
  const runMs = Date.now() - r0;
  const webTrace = (await tpage.evaluate(() => vexil.trace || '')).split('\n').filter((l) => l.length > 0);
  const code = await tpage.evaluate(() => vexil.exitCode);
  let first = -1;
  const n = Math.min(webTrace.length, nativeTrace.length);
  for (let i = 0; i < n; ++i) if (webTrace[i] !== nativeTrace[i]) { first = i; break; }
  const digestOk = webTrace.length >= DIGEST_TICKS && (first < 0 || first >= DIGEST_TICKS);
  check(`test mode: the first ${DIGEST_TICKS} ticks' page and DAC digests are the native ones`, digestOk,
        first >= 0 ? `first difference at line ${first + 1}: ${webTrace[first]} vs ${nativeTrace[first]}`
                   : `${n} lines compared`);
  check('test mode: the whole show matches the native trace and ends by itself',
        first < 0 && webTrace.length === nativeTrace.length && code === 0,
        `${webTrace.length} of ${nativeTrace.length} ticks, exit code ${code}, ${runMs} ms in the page`);
  check('the test mode logs no console errors', terrors.length === 0, terrors.slice(0, 3).join(' | '));
  await tpage.close();

  console.log(`     load: start screen ${startScreenMs} ms after navigation, first frame ${firstFrameMs} ms after the click`);
} catch (e) {
  check('the browser test ran to its end', false, String(e && e.stack || e));
} finally {
  clearTimeout(guard);
  if (browser) await browser.close().catch(() => {});
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
