// The page around the show: the start screen, the canvas, the keys, and the song through the
// page's module player. The show itself is vexil.js / vexil.wasm (createVexil).
//
// ?test=1 is the deterministic test mode: the show runs headless on its virtual clock, the
// song is rendered in step on the main thread and dropped, and the per-tick trace is kept in
// window.vexil.trace when the show ends. &ticks=N ends it after tick N.
import { ChiptuneJsPlayer } from './chiptune3/chiptune3.js';
import libopenmptFactory from './chiptune3/libopenmpt.worklet.js';

const params = new URLSearchParams(location.search);
const TEST = params.has('test');
const TICK_LIMIT = parseInt(params.get('ticks') || '0', 10) || 0;

const canvas = document.getElementById('screen');
const stage = document.getElementById('stage');
const startScreen = document.getElementById('start');
const hint = document.getElementById('hint');
const ctx2d = canvas.getContext('2d', { alpha: false });
const image = ctx2d.createImageData(320, 200);

// What a test may read.
const vexil = window.vexil = {
  state: 'loading',  // loading, start, running, ended
  runs: 0,
  tick: 0,           // the last tick shown
  position: 0,       // and the song words then
  row: 0,
  presents: 0,
  exitCode: null,
  trace: null,       // test mode: the trace lines of the last run
  log: [],
  loadMs: 0,
};

let mpt = null;     // libopenmpt on the main thread
let player = null;  // the worklet's player, made at the first gesture
let keys = 0;

// --- the canvas, letterboxed 4:3 at any size ---
function fit() {
  const w = stage.clientWidth, h = stage.clientHeight;
  const width = Math.min(w, h * 4 / 3);
  canvas.style.width = Math.floor(width) + 'px';
  canvas.style.height = Math.floor(width * 3 / 4) + 'px';
}
window.addEventListener('resize', fit);
document.addEventListener('fullscreenchange', fit);
fit();

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else stage.requestFullscreen().catch(() => {});
}

const screen = {
  open() { return true; },
  close() {},
  present(rgba, tick, position, row) {
    image.data.set(rgba);
    ctx2d.putImageData(image, 0, 0);
    vexil.tick = tick;
    vexil.position = position;
    vexil.row = row;
    vexil.presents++;
  },
  takeKeys() { const k = keys; keys = 0; return k; },
};

// --- the song ---
function cString(text) {
  const bytes = new TextEncoder().encode(text + '\0');
  const p = mpt._malloc(bytes.length);
  mpt.HEAPU8.set(bytes, p);
  return p;
}

const clockPlayers = new Map();
let nextHandle = 1;
const reports = [];  // the worklet's positions, stamped with when they are heard

const sound = {
  version() {
    if (!mpt) return 'unknown';
    const key = cString('library_version');
    const text = mpt.UTF8ToString(mpt._openmpt_get_string(key));
    mpt._free(key);
    return text;
  },
  clockLoad(bytes) {
    const p = mpt._malloc(bytes.length);
    mpt.HEAPU8.set(bytes, p);
    const mod = mpt._openmpt_module_create_from_memory(p, bytes.length, 0, 0, 0);
    mpt._free(p);
    if (!mod) return 0;
    mpt._openmpt_module_set_repeat_count(mod, -1);  // the song goes on from its restart position
    const name = cString('dither'), value = cString('0');
    mpt._openmpt_module_ctl_set(mod, name, value);
    mpt._free(name); mpt._free(value);
    const handle = nextHandle++;
    clockPlayers.set(handle, { mod, buf: 0, frames: 0 });
    return handle;
  },
  clockRender(handle, rate, frames) {
    const c = clockPlayers.get(handle);
    if (!c) return -1;
    if (frames > c.frames) {
      if (c.buf) mpt._free(c.buf);
      c.buf = mpt._malloc(frames * 4);
      c.frames = frames;
    }
    const got = frames > 0 ? mpt._openmpt_module_read_interleaved_stereo(c.mod, rate, frames, c.buf) : 0;
    if (frames > 0 && got === 0) return -1;
    return (mpt._openmpt_module_get_current_order(c.mod) << 16) | mpt._openmpt_module_get_current_row(c.mod);
  },
  clockFree(handle) {
    const c = clockPlayers.get(handle);
    if (!c) return;
    mpt._openmpt_module_destroy(c.mod);
    if (c.buf) mpt._free(c.buf);
    clockPlayers.delete(handle);
  },
  liveAvailable() { return player !== null; },
  livePlay(bytes, gain) {
    reports.length = 0;
    player.setVol(gain);
    player.play(bytes.buffer);
  },
  liveGain(gain) { if (player) player.setVol(gain); },
  liveStop() { if (player) player.stop(); reports.length = 0; },
  // The position heard now: the last report whose audio has reached the
  // speakers (order << 16 | row), -1 before the first.
  liveHeard() {
    const now = player.context.currentTime;
    let found = -1, drop = 0;
    for (let i = 0; i < reports.length && reports[i].t <= now; ++i) { found = i; }
    if (found < 0) return -1;
    const r = reports[found];
    drop = found;
    if (drop > 0) reports.splice(0, drop);
    return (r.order << 16) | r.row;
  },
};

function makePlayer() {
  return new Promise((resolve) => {
    const p = new ChiptuneJsPlayer({ repeatCount: -1 });
    p.onInitialized(() => resolve(p));
    p.onProgress((d) => {
      const c = p.context;
      reports.push({ t: c.currentTime + (c.baseLatency || 0) + (c.outputLatency || 0), order: d.order, row: d.row });
      if (reports.length > 4096) reports.splice(0, 2048);
    });
    p.onError((e) => console.warn('vexil: the player says', e && e.type));
  });
}

// --- keys ---
document.addEventListener('keydown', (e) => {
  if (e.key === 'f' || e.key === 'F') { toggleFullscreen(); e.preventDefault(); return; }
  if (vexil.state === 'running') {
    if (e.key === 'Escape') keys |= 1;
    e.preventDefault();
    return;
  }
  if (vexil.state === 'start' && !e.repeat && e.key !== 'Escape') { e.preventDefault(); start(); }
});
stage.addEventListener('dblclick', toggleFullscreen);
startScreen.addEventListener('click', () => { if (vexil.state === 'start') start(); });

// --- the show ---
async function start() {
  vexil.state = 'running';
  startScreen.classList.remove('shown');
  try {
    if (!TEST) {
      if (!player) player = await makePlayer();
      await player.context.resume();
    }
    const args = TEST ? ['-headless', '-data', '/data', '-trace', '/trace.jsonl'] : ['-data', '/data'];
    let instance = null;
    const t0 = performance.now();
    vexil.runs++;
    vexil.tick = vexil.presents = vexil.position = vexil.row = 0;
    vexil.trace = null;
    vexil.exitCode = null;
    const done = (code) => {
      if (TEST && instance) {
        try { vexil.trace = instance.FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch (e) { vexil.trace = ''; }
      }
      if (player) player.stop();
      vexil.exitCode = code;
      backToStart();
    };
    instance = await createVexil({
      arguments: args,
      print: (text) => vexil.log.push(text),
      printErr: (text) => vexil.log.push(text),
      vexilScreen: screen,
      vexilSound: sound,
      vexilTickLimit: TICK_LIMIT,
      onExit: done,
    });
    vexil.loadMs = performance.now() - t0;
  } catch (e) {
    console.error('vexil: the show could not start', e);
    backToStart();
  }
}

function backToStart() {
  vexil.state = 'ended';
  setTimeout(() => {
    vexil.state = 'start';
    hint.textContent = 'click or press a key to start again';
    startScreen.classList.add('shown');
  }, 0);
}

(async () => {
  mpt = await libopenmptFactory();
  vexil.state = 'start';
  hint.textContent = TEST ? 'test mode: click to run' : 'click or press a key to start';
  startScreen.classList.add('shown');
})();
