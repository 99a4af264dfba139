// The web page in headless Chromium with a phone's viewport and touch: it
// loads from the file and draws, a tap starts the run, a drag steers, the
// autoplay's summary equals the native one, and a hidden or turned page stands still.
'use strict';
const {describe, it} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {root, OpenPage, WaitForLine, SuiteBrowser} = require('./browser');
const {DecodePng, DistinctColours} = require('./png');

const nativeExe = process.env.POSEWAY_EXECUTABLE || path.join(root, 'build/dev/poseway');
const shotPath = process.env.POSEWAY_WEB_SHOT || path.join(root, 'build/web/web-phone.png');
// Where "Tap to start" stands, as fractions of the viewport.
const startButton = {x: 0.5, y: 0.915};

const Sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function FirstFrame(s) {
  await s.page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
}

// A new page that has drawn its first frame and announced the first level.
async function OpenLevel(browser, scale = 1) {
  const s = await OpenPage(browser, '', scale);
  await FirstFrame(s);
  await WaitForLine(s, 'LevelIndex 0');
  return s;
}

// Real touch input through the DevTools protocol, one finger; a touch lives in one protocol session.
const sessions = new WeakMap();
async function Touch(page, type, x, y) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  await sessions.get(page).send('Input.dispatchTouchEvent', {
    type,
    touchPoints: type === 'touchEnd' ? [] : [{x, y, id: 1}],
  });
}

async function Tap(page, x, y) {
  await Touch(page, 'touchStart', x, y);
  await Sleep(60);
  await Touch(page, 'touchEnd', x, y);
}

async function TouchDrag(page, from, to, steps = 12) {
  await Touch(page, 'touchStart', from.x, from.y);
  for (let i = 1; i <= steps; ++i) {
    await Sleep(20);
    await Touch(page, 'touchMove', from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
  }
  await Sleep(20);
  await Touch(page, 'touchEnd', to.x, to.y);
}

async function Screen(page) {
  return DecodePng(Buffer.from(await page.screenshot({type: 'png'})));
}

// The centre of the player's saturated blue in the lower part of the screen (where the run camera
// keeps the runner; the sky above is a paler blue), or null.
function RunnerX(img) {
  let sum = 0, n = 0;
  for (let y = Math.floor(img.height * 0.45); y < img.height; ++y) {
    for (let x = 0; x < img.width; ++x) {
      const i = (y * img.width + x) * 4;
      const r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
      if (b > 150 && b > r + 80 && b > g + 50) {
        sum += x;
        ++n;
      }
    }
  }
  return n > 200 ? sum / n : null;
}

describe('web page', {timeout: 600000}, () => {
  const suite = SuiteBrowser();

  it('loads from the file, shows a loading line, then draws its first frame in WebGL 2, its 3D view multisampled',
    async () => {
    // Every multisampled renderbuffer the page makes, to find the 3D view's among them.
    const s = await OpenPage(suite.browser, '', 1, undefined, (page) => page.evaluateOnNewDocument(() => {
      window.posewaySampled = [];
      const storage = WebGL2RenderingContext.prototype.renderbufferStorageMultisample;
      WebGL2RenderingContext.prototype.renderbufferStorageMultisample = function(target, samples, format, w, h) {
        window.posewaySampled.push({samples, colour: format === this.RGBA8, width: w, height: h});
        return storage.call(this, target, samples, format, w, h);
      };
    }));
    const loadingAtStart = await s.page.evaluate(() => {
      const el = document.getElementById('loading');
      return {text: el.textContent, shown: getComputedStyle(el).display !== 'none'};
    });
    assert.deepEqual(loadingAtStart, {text: 'Loading…', shown: true});
    await FirstFrame(s);
    await WaitForLine(s, 'LevelIndex 0');
    const init = s.lines.indexOf('FacebookHelper.Init...');
    const ready = s.lines.indexOf('Ready');
    const level = s.lines.indexOf('LevelIndex 0');
    assert.ok(init >= 0 && init < ready && ready < level, 'console order: ' + s.lines.join(' | '));
    const state = await s.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return {
        webgl2: c.getContext('webgl2') !== null,
        antialias: c.getContext('webgl2').getContextAttributes().antialias,
        width: c.width,
        height: c.height,
        loadingShown: getComputedStyle(document.getElementById('loading')).display !== 'none',
      };
    });
    // The canvas takes no samples of its own: the 3D view takes them at the render scale the page starts at, 1.
    assert.deepEqual(state, {webgl2: true, antialias: false, width: 390, height: 844, loadingShown: false});
    const sampled = await s.page.evaluate(() => window.posewaySampled);
    assert.ok(sampled.some((b) => b.colour && b.samples >= 2 && b.width === 390 && b.height === 844),
      `a multisampled colour buffer of the 3D view's 390x844; made: ${JSON.stringify(sampled)}`);
    await Sleep(300);
    const img = await Screen(s.page);
    assert.ok(DistinctColours(img) > 100, 'the canvas shows a scene, not a flat colour');
    assert.deepEqual(s.errors, []);
    await s.page.close();
  });

  for (const how of ['touch', 'mouse']) {
    it(`a ${how} tap on "Tap to start" starts the run`, async () => {
      const s = await OpenLevel(suite.browser);
      await Sleep(300);
      assert.ok(!s.lines.includes('Run'));
      const x = 390 * startButton.x, y = 844 * startButton.y;
      if (how === 'touch') await Tap(s.page, x, y);
      else await s.page.mouse.click(x, y, {delay: 60});
      await WaitForLine(s, 'Run', 5000);
      // The first tap of a finger asks for fullscreen, which headless Chromium allows.
      if (how === 'touch') await s.page.waitForFunction('document.fullscreenElement !== null', {timeout: 5000});
      await s.page.close();
    });
  }

  it('opened from the home screen, where it has the whole screen already, a tap asks for no fullscreen', async () => {
    const s = await OpenPage(suite.browser, '', 1, undefined, (page) => page.evaluateOnNewDocument(() => {
      Object.defineProperty(navigator, 'standalone', {configurable: true, get: () => true});
    }));
    await FirstFrame(s);
    await WaitForLine(s, 'LevelIndex 0');
    await Sleep(300);
    await Tap(s.page, 390 * startButton.x, 844 * startButton.y);
    await WaitForLine(s, 'Run', 5000);
    await Sleep(300);
    assert.equal(await s.page.evaluate('document.fullscreenElement'), null);
    assert.deepEqual(s.errors, []);
    await s.page.close();
  });

  it('a touch drag to the right moves the runner right on screen, without scrolling or selecting', async () => {
    const s = await OpenLevel(suite.browser);
    await Sleep(300);
    await Tap(s.page, 390 * startButton.x, 844 * startButton.y);
    await WaitForLine(s, 'Run', 5000);
    await Sleep(500);
    const before = RunnerX(await Screen(s.page));
    assert.notEqual(before, null, 'the runner is on screen');
    await TouchDrag(s.page, {x: 120, y: 600}, {x: 260, y: 600});
    await Sleep(300);
    const afterX = RunnerX(await Screen(s.page));
    assert.notEqual(afterX, null, 'the runner is still on screen');
    assert.ok(afterX > before + 25, `runner x ${before.toFixed(1)} -> ${afterX.toFixed(1)}; console: ${s.lines.join(' | ')}`);
    const page = await s.page.evaluate(() => ({
      scrollX: window.scrollX,
      scrollY: window.scrollY,
      zoom: window.visualViewport ? window.visualViewport.scale : 1,
      selected: String(window.getSelection()),
    }));
    assert.deepEqual(page, {scrollX: 0, scrollY: 0, zoom: 1, selected: ''});
    await s.page.close();
  });

  it('taps and a drag in fullscreen, where touches come as not cancelable, bring no warning from the page', async () => {
    const s = await OpenLevel(suite.browser);
    await Sleep(300);
    const warnings = [];
    s.page.on('console', (m) => {
      if (m.type() === 'warn' || m.type() === 'error') warnings.push(`${m.type()}: ${m.text()}`);
    });
    await Tap(s.page, 390 * startButton.x, 844 * startButton.y);
    await WaitForLine(s, 'Run', 5000);
    await s.page.waitForFunction('document.fullscreenElement !== null', {timeout: 5000});
    await s.page.evaluate(() => {
      window.touchCancelable = [];
      window.addEventListener('touchstart', (e) => window.touchCancelable.push(e.cancelable), {capture: true, passive: true});
    });
    await Tap(s.page, 195, 600);
    await TouchDrag(s.page, {x: 120, y: 600}, {x: 260, y: 600});
    await Sleep(300);
    // Fullscreen Chromium sends them so: what makes the page's listeners warn if they cancel them.
    assert.deepEqual(await s.page.evaluate('window.touchCancelable'), [false, false]);
    assert.deepEqual(warnings, []);
    await s.page.close();
  });

  it("carries a phone's own checks from a file:// address: home-screen tags, and pinches are cancelled", async () => {
    const s = await OpenLevel(suite.browser);
    assert.ok(s.page.url().startsWith('file://'), s.page.url());
    const meta = await s.page.evaluate(() =>
      Object.fromEntries([...document.querySelectorAll('meta[name]')].map((m) => [m.name, m.content])));
    for (const [name, expected] of [
      ['apple-mobile-web-app-capable', /^yes$/],
      ['mobile-web-app-capable', /^yes$/],
      ['apple-mobile-web-app-status-bar-style', /^black-translucent$/],
      ['theme-color', /^#[0-9a-f]{6}$/],
      ['viewport', /maximum-scale=1,user-scalable=no/],
    ])
      assert.match(meta[name] || '', expected, name);
    // Safari's gesture events and a trackpad's pinch (a wheel with the control key) are cancelled; a plain wheel is not.
    const cancelled = await s.page.evaluate(() => {
      const events = ['gesturestart', 'gesturechange', 'gestureend'].map((type) => new Event(type, {bubbles: true, cancelable: true}));
      events.push(new WheelEvent('wheel', {bubbles: true, cancelable: true, ctrlKey: true, deltaY: -40}));
      events.push(new WheelEvent('wheel', {bubbles: true, cancelable: true, deltaY: -40}));
      return events.map((e) => {
        document.getElementById('canvas').dispatchEvent(e);
        return e.defaultPrevented;
      });
    });
    assert.deepEqual(cancelled, [true, true, true, true, false]);
    assert.deepEqual(s.errors, []);
    await s.page.close();
  });

  it('a hidden page stands still and resumes where it stopped', async () => {
    const s = await OpenPage(suite.browser, '?autoplay=perfect&levels=1');
    await FirstFrame(s);
    await WaitForLine(s, 'Run', 20000);
    const SetHidden = (hidden) =>
      s.page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
    const Frames = () => s.page.evaluate('window.poseway.frames()');
    await SetHidden(true);
    await Sleep(100);
    const hiddenAt = await Frames();
    await Sleep(1500);
    assert.equal(await Frames(), hiddenAt, 'no steps while hidden');
    await SetHidden(false);
    await Sleep(250);
    const resumed = (await Frames()) - hiddenAt;
    // Running again at its own pace: the hidden spell is not made up for.
    assert.ok(resumed > 0 && resumed < 40, `${resumed} steps in the first 250 ms after showing`);
    await s.page.close();
  });

  it('a phone turned on its side holds the game under "Turn your phone upright", and upright again it plays on', async () => {
    const s = await OpenPage(suite.browser, '?autoplay=perfect&levels=1');
    await FirstFrame(s);
    await WaitForLine(s, 'Run', 20000);
    const Frames = () => s.page.evaluate('window.poseway.frames()');
    const Message = () => s.page.evaluate(() => {
      const el = document.getElementById('turn');
      return {shown: getComputedStyle(el).display !== 'none', text: el.textContent};
    });
    assert.deepEqual(await Message(), {shown: false, text: 'Turn your phone upright'});
    await s.page.setViewport({width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
    await Sleep(200);
    assert.deepEqual(await Message(), {shown: true, text: 'Turn your phone upright'});
    assert.ok(DistinctColours(await Screen(s.page)) > 50, 'the held game shows under the message');
    const heldAt = await Frames();
    await Sleep(1000);
    assert.equal(await Frames(), heldAt, 'no steps while turned');
    await s.page.setViewport({width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
    await Sleep(250);
    assert.equal((await Message()).shown, false);
    const resumed = (await Frames()) - heldAt;
    assert.ok(resumed > 0 && resumed < 40, `${resumed} steps in the first 250 ms upright`);
    assert.deepEqual(s.errors, []);
    await s.page.close();
  });

  it('autoplay gives the native stage summary and log for ?autoplay=perfect&levels=3&seed=1', {skip: !fs.existsSync(nativeExe) && `no ${nativeExe}`}, async () => {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'poseway-web-'));
    const summaryPath = path.join(tmp, 'summary.json');
    const nativeLog = execFileSync(nativeExe,
      ['--headless', '--autoplay', 'perfect', '--levels', '3', '--seed', '1', '--summary', summaryPath],
      {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
    const native = JSON.parse(fs.readFileSync(summaryPath, 'utf8'));
    fs.rmSync(tmp, {recursive: true, force: true});
    // Four fixed steps a frame: the same steps as a real-time run, in a quarter of the time.
    const s = await OpenPage(suite.browser, '?autoplay=perfect&levels=3&seed=1&dt=0.06666666666666667');
    await s.page.waitForFunction('window.poseway && window.poseway.ended', {timeout: 240000, polling: 250});
    const web = JSON.parse(await s.page.evaluate('window.poseway.summary()'));
    const Pick = (st) => st.map((x) => ({level: x.levelIndex, template: x.templateIndex, outcome: x.outcome,
      panel: x.bodyPanelIndex, matesWon: x.matesWon, followersAtEnd: x.followersAtEnd, frames: x.frames}));
    assert.equal(native.stages.length, 3);
    assert.deepEqual(Pick(web.stages), Pick(native.stages));
    // The console holds the game's log lines as standard output does, line for line.
    assert.deepEqual(s.lines, nativeLog.split('\n').filter((l) => l !== ''));
    assert.deepEqual(s.errors, []);
    await s.page.close();
  });

  it('draws at the device pixel ratio of a phone (390x844 at 3), saved as a picture', async () => {
    const s = await OpenLevel(suite.browser, 3);
    await Sleep(800);
    const size = await s.page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    assert.deepEqual(size, [1170, 2532]);
    const png = Buffer.from(await s.page.screenshot({type: 'png'}));
    const img = DecodePng(png);
    assert.deepEqual([img.width, img.height], [1170, 2532]);
    assert.ok(DistinctColours(img) > 100);
    fs.mkdirSync(path.dirname(shotPath), {recursive: true});
    fs.writeFileSync(shotPath, png);
    await s.page.close();
  });
});
