#!/usr/bin/env node
// The web page in headless Chromium: its size, the time from navigation to
// the first drawn frame (phone viewport, 390x844 at 3), and for a running
// stage on a phone at 2 (360x800) and at 3 (390x844) the simulation steps a
// second (60 is real time), the render scale the page settled on and the
// median frame work and interval, beside the native offscreen build's frame
// of the same stage at the same pixels, at full scale and at the page's, in
// the same run; then the first stage whole, from the first frame to its
// end: steps and frames a second, and the frames over the quarter second a
// frame may catch up on (their rest is dropped). Build the page with ./scripts/web first; the native figures
// need build/release or build/dev. Pin it for figures that compare, e.g.
//   taskset -c 7,8 node bench/web_page.js [frames]
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const root = path.resolve(__dirname, '..');
const {Launch, OpenPage, pagePath} = require(path.join(root, 'tests/web/browser'));

const frames = Number(process.argv[2] || 600);
const Sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const Median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};

// Times every animation frame's callback (the game's whole frame on the main thread) and the gaps between frames.
function TimeFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  window.posewayFrames = {work: [], gaps: [], last: 0, clock: null};
  window.requestAnimationFrame = (cb) =>
    raf((t) => {
      const f = window.posewayFrames;
      if (f.last) f.gaps.push(t - f.last);
      f.last = t;
      // Before the game's frame: the page's clock and the steps run so far.
      if (f.clock && !window.poseway.ended) f.clock.push({at: performance.now(), steps: window.poseway.frames()});
      const t0 = performance.now();
      cb(t);
      f.work.push(performance.now() - t0);
    });
}

async function FirstFrame(browser) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const s = await OpenPage(browser, '', 3);
    await s.page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
    times.push(await s.page.evaluate('window.poseway.firstFrameAt'));
    await s.page.close();
  }
  return times;
}

async function StageFrames(browser, size, ratio) {
  const page = await browser.newPage();
  await page.setViewport({...size, deviceScaleFactor: ratio, isMobile: true, hasTouch: true});
  await page.evaluateOnNewDocument(TimeFrames);
  await page.goto('file://' + pagePath + '?autoplay=perfect&seed=1');
  await page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
  // Into the run (two seconds), then the measured frames.
  await Sleep(2000);
  await page.evaluate(() => {
    window.posewayFrames.work = [];
    window.posewayFrames.gaps = [];
    window.posewayStart = {steps: window.poseway.frames(), at: performance.now()};
  });
  await page.waitForFunction((n) => window.posewayFrames.work.length >= n, {timeout: 600000, polling: 500}, frames);
  const f = await page.evaluate(() => ({
    ...window.posewayFrames,
    steps: (window.poseway.frames() - window.posewayStart.steps) / ((performance.now() - window.posewayStart.at) / 1000),
    scale: window.poseway.renderScale(),
  }));
  await page.close();
  return {size: `${size.width}x${size.height} at ${ratio}`, pixels: `${size.width * ratio}x${size.height * ratio}`, ...f};
}

// The first stage of the perfect autoplay, from the first frame to the end of the run.
async function WholeStage(browser, size, ratio) {
  const page = await browser.newPage();
  await page.setViewport({...size, deviceScaleFactor: ratio, isMobile: true, hasTouch: true});
  await page.evaluateOnNewDocument(TimeFrames);
  await page.goto('file://' + pagePath + '?autoplay=perfect&seed=1&levels=1');
  await page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
  await page.evaluate(() => {
    window.posewayFrames.clock = [];
  });
  await page.waitForFunction('window.poseway.ended', {timeout: 600000, polling: 250});
  const clock = await page.evaluate(() => window.posewayFrames.clock);
  await page.close();
  // A frame runs the steps due since the one before: those of the second frame to the last but one span
  // the clock from the first frame to the last but one.
  const n = clock.length;
  const seconds = (clock[n - 2].at - clock[0].at) / 1000;
  let long = 0;
  for (let i = 1; i < n; ++i) long += clock[i].at - clock[i - 1].at > 250 ? 1 : 0;
  return {steps: (clock[n - 1].steps - clock[1].steps) / seconds, frames: (n - 2) / seconds, seconds, long};
}

// The native build's offscreen frame of the same stage: two headless runs of the perfect autoplay with
// offscreen rendering, 240 and 240 + frames long; their difference leaves out the boot.
function NativeStage(pixels, scale) {
  for (const preset of ['release', 'dev']) {
    const exe = path.join(root, 'build', preset, 'poseway');
    if (!fs.existsSync(exe)) continue;
    const shots = fs.mkdtempSync(path.join(require('os').tmpdir(), 'poseway-bench-'));
    const Run = (n) => {
      const t0 = process.hrtime.bigint();
      execFileSync(exe, ['--headless', '--autoplay', 'perfect', '--seed', '1', '--size', pixels, '--frames', String(n),
        '--screenshot', shots, '--screenshot-every', '1000000', '--render-scale', String(scale)],
        {stdio: 'ignore', env: {...process.env, LP_NUM_THREADS: '2'}});
      return Number(process.hrtime.bigint() - t0) / 1e6;
    };
    const short = Median([Run(240), Run(240), Run(240)]);
    const long = Median([Run(240 + frames), Run(240 + frames), Run(240 + frames)]);
    fs.rmSync(shots, {recursive: true, force: true});
    return {preset, ms: (long - short) / frames};
  }
  return null;
}

(async () => {
  const size = fs.statSync(pagePath).size;
  const browser = await Launch();
  try {
    const first = await FirstFrame(browser);
    const stages = [];
    const phones = [[{width: 360, height: 800}, 2], [{width: 390, height: 844}, 3]];
    for (const [viewport, ratio] of phones) stages.push(await StageFrames(browser, viewport, ratio));
    const whole = [];
    for (const [viewport, ratio] of phones) whole.push(await WholeStage(browser, viewport, ratio));
    console.log(`page: ${path.relative(root, pagePath)}, ${size} bytes (${(size / 1e6).toFixed(2)} MB; limit 3 MB)`);
    console.log(`navigation to first frame, 390x844 at 3: median ${Median(first).toFixed(0)} ms of ${first.length} ` +
      `loads (${first.map((t) => t.toFixed(0)).join(', ')}; goal <= 1000 ms)`);
    for (const st of stages) {
      const scale = st.scale.scale === undefined ? 1 : st.scale.scale;
      console.log(`running stage in the page, ${st.size} (${st.pixels}): ${st.steps.toFixed(1)} steps a second ` +
        `(real time 60), render scale settled at ${scale} (changes ${JSON.stringify(st.scale.changes || [])}), ` +
        `median frame work ${Median(st.work).toFixed(2)} ms, median frame interval ${Median(st.gaps).toFixed(2)} ms, ` +
        `over ${st.work.length} frames`);
      for (const s of scale < 1 ? [1, scale] : [1]) {
        const native = NativeStage(st.pixels, s);
        if (native) console.log(`  native (${native.preset}), ${st.pixels} offscreen GL at render scale ${s}: ${native.ms.toFixed(2)} ms a frame`);
        else console.log('  native: no poseway in build/release or build/dev');
      }
    }
    whole.forEach((w, i) => console.log(`first stage whole in the page, ${stages[i].size}: ${w.steps.toFixed(1)} steps ` +
      `a second, ${w.frames.toFixed(1)} frames a second over ${w.seconds.toFixed(1)} s, ${w.long} frames over 250 ms`));
  } finally {
    await browser.close();
  }
})();
