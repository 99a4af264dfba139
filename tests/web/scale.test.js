// The page's render scale in headless Chromium: on a phone's screen at 3 and at 2 the
// adapted scale keeps within the content's bounds and changes only where a stage ends or
// after a second of slow frames, the autoplay still gives the native summary, the steps
// keep up with the page's clock however slow its frames, and a smaller 3D view leaves the
// overlay's text as sharp as at full size. How many frames and steps a second the page
// holds is a figure of bench/web_page.js: it goes by the machine's load.
'use strict';
const {describe, it} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {root, OpenPage, SuiteBrowser} = require('./browser');
const {DecodePng} = require('./png');

const nativeExe = process.env.POSEWAY_EXECUTABLE || path.join(root, 'build/dev/poseway');
const shotPath = process.env.POSEWAY_WEB_SCALED_SHOT || path.join(root, 'build/web/web-phone-scaled.png');
const [floor, ceiling] = JSON.parse(fs.readFileSync(path.join(root, 'content/settings/render.json'), 'utf8')).renderScale;

const Sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function NativeSummary(levels) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'poseway-web-scale-'));
  const file = path.join(tmp, 'summary.json');
  execFileSync(nativeExe, ['--headless', '--autoplay', 'perfect', '--levels', String(levels), '--seed', '1', '--summary', file],
    {stdio: 'ignore'});
  const summary = JSON.parse(fs.readFileSync(file, 'utf8'));
  fs.rmSync(tmp, {recursive: true, force: true});
  return summary;
}

const Pick = (st) => st.map((x) => ({level: x.levelIndex, template: x.templateIndex, outcome: x.outcome,
  panel: x.bodyPanelIndex, matesWon: x.matesWon, followersAtEnd: x.followersAtEnd, frames: x.frames}));

// The sum of squared steps between neighbouring pixels' brightness in a box given as fractions of the picture:
// a picture stretched from fewer pixels spreads each edge over more of them, and the sum drops.
function Sharpness(img, box) {
  const L = (x, y) => {
    const i = (y * img.width + x) * 4;
    return 0.3 * img.rgba[i] + 0.59 * img.rgba[i + 1] + 0.11 * img.rgba[i + 2];
  };
  let sum = 0;
  for (let y = Math.floor(box.top * img.height); y < Math.floor(box.bottom * img.height); ++y) {
    for (let x = Math.floor(box.left * img.width); x < Math.floor(box.right * img.width); ++x) {
      const l = L(x, y);
      sum += (L(x + 1, y) - l) ** 2 + (L(x, y + 1) - l) ** 2;
    }
  }
  return sum;
}

// Before each animation frame the game's loop is called for: the clock and the steps run so far, while
// window.posewayClock.on.
function WatchClock() {
  const raf = window.requestAnimationFrame.bind(window);
  window.posewayClock = {on: false, frames: []};
  window.requestAnimationFrame = (cb) =>
    raf((t) => {
      const c = window.posewayClock;
      if (c.on && !window.poseway.ended) c.frames.push({at: performance.now(), steps: window.poseway.frames()});
      cb(t);
    });
}

// The steps run by the frames after the first but the last, and what they should have been at 60 a
// second: each frame runs its interval since the last, counted up to the quarter of a second that one
// frame may catch up on; longer, its rest is dropped.
function ClockSteps(frames) {
  let seconds = 0, long = 0;
  for (let i = 1; i + 1 < frames.length; ++i) {
    const gap = (frames[i].at - frames[i - 1].at) / 1000;
    if (gap > 0.25) ++long;
    seconds += Math.min(gap, 0.25);
  }
  return {ran: frames[frames.length - 1].steps - frames[1].steps, due: seconds * 60, long,
    seconds: (frames[frames.length - 2].at - frames[0].at) / 1000};
}

// [viewport, device pixel ratio]
const phones = [[{width: 390, height: 844}, 3], [{width: 360, height: 800}, 2]];

describe('web page render scale', {timeout: 900000}, () => {
  const suite = SuiteBrowser();

  for (const [size, ratio] of phones) {
    it(`at ${size.width}x${size.height} at ${ratio} the adapted scale keeps its bounds and changes without flicker`,
      {skip: !fs.existsSync(nativeExe) && `no ${nativeExe}`}, async (t) => {
        const native = NativeSummary(1);
        const s = await OpenPage(suite.browser, '?autoplay=perfect&levels=1&seed=1', ratio, size,
          (page) => page.evaluateOnNewDocument(WatchClock));
        await s.page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
        await s.page.evaluate(() => { window.posewayClock.on = true; });
        await s.page.waitForFunction('window.poseway.ended', {timeout: 600000, polling: 250});
        const frames = await s.page.evaluate(() => window.posewayClock.frames);
        const web = JSON.parse(await s.page.evaluate('window.poseway.summary()'));
        assert.deepEqual(Pick(web.stages), Pick(native.stages));
        const rs = await s.page.evaluate('window.poseway.renderScale()');
        assert.deepEqual([rs.floor, rs.ceiling], [floor, ceiling]);
        assert.ok(rs.scale >= floor && rs.scale <= ceiling, `scale ${rs.scale}`);
        let before = {seconds: -Infinity, scale: ceiling};
        for (const c of rs.changes) {
          assert.ok(c.scale >= floor && c.scale <= ceiling, JSON.stringify(c));
          if (!c.atStageEnd) {
            // Within a stage only down, and a second of frames at least after the last change.
            assert.ok(c.scale < before.scale, JSON.stringify(rs.changes));
            assert.ok(c.seconds - before.seconds >= 1, JSON.stringify(rs.changes));
          }
          before = c;
        }
        // Slow frames run more steps each: the stage keeps real time, but for what a frame over the
        // quarter second dropped (a stall of the machine), and a step's rounding at each of those.
        const clock = ClockSteps(frames);
        t.diagnostic(`${(clock.ran / clock.seconds).toFixed(1)} steps a second over ${frames.length} frames ` +
          `(${(frames.length / clock.seconds).toFixed(1)} a second, ${clock.long} over a quarter second), ` +
          `scale ${rs.scale}, changes ${JSON.stringify(rs.changes)}`);
        assert.ok(Math.abs(clock.ran - clock.due) <= 2 + clock.long,
          `${clock.ran} steps where the clock gave ${clock.due.toFixed(1)} over ${clock.seconds.toFixed(1)} s`);
        assert.deepEqual(s.errors, []);
        await s.page.close();
      });
  }

  it('at 3 with half the render scale the 3D view is coarser and the overlay as sharp, saved as a picture', async () => {
    const Shot = async (scale) => {
      const s = await OpenPage(suite.browser, `?render-scale=${scale}`, 3);
      await s.page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
      await Sleep(2000);
      const png = Buffer.from(await s.page.screenshot({type: 'png'}));
      assert.deepEqual(s.errors, []);
      await s.page.close();
      return png;
    };
    const full = DecodePng(await Shot(1));
    const halfPng = await Shot(0.5);
    const half = DecodePng(halfPng);
    assert.deepEqual([half.width, half.height], [1170, 2532]);
    // "Tap to start", drawn by the overlay; the runner, drawn by the camera.
    const text = {left: 0.3, right: 0.7, top: 0.895, bottom: 0.935};
    const runner = {left: 0.36, right: 0.64, top: 0.72, bottom: 0.81};
    const textRatio = Sharpness(half, text) / Sharpness(full, text);
    const runnerRatio = Sharpness(half, runner) / Sharpness(full, runner);
    assert.ok(textRatio > 0.9, `the text is ${textRatio.toFixed(2)} as sharp as at full size`);
    assert.ok(runnerRatio < 0.8, `the runner is ${runnerRatio.toFixed(2)} as sharp as at full size`);
    fs.mkdirSync(path.dirname(shotPath), {recursive: true});
    fs.writeFileSync(shotPath, halfPng);
  });
});
