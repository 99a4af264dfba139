// Sound and vibration on the web page in headless Chromium: the first tap
// unlocks the page's audio, a perfect stage plays a pass sound at each wall,
// vibrations (with navigator.vibrate stubbed) arrive at the passes, mute
// silences both, and a hidden page holds its audio.
'use strict';
const {describe, it} = require('node:test');
const assert = require('node:assert/strict');
const {OpenPage, WaitForLine, SuiteBrowser} = require('./browser');

// Where "Tap to start" stands, as fractions of the viewport.
const startButton = {x: 0.5, y: 0.915};
// Four fixed steps an animation frame: a stage in a quarter of its time.
const fast = 'dt=0.06666666666666667';

async function FirstFrame(s) {
  await s.page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
}

async function Ended(s) {
  await s.page.waitForFunction('window.poseway && window.poseway.ended', {timeout: 240000, polling: 250});
}

// Stands in for navigator.vibrate before the page's scripts run: each call is kept with the
// number of pass sounds started when it came.
async function StubVibrate(page) {
  await page.evaluateOnNewDocument(() => {
    window.vibrations = [];
    Object.defineProperty(navigator, 'vibrate', {
      configurable: true,
      value: (ms) => {
        window.vibrations.push({ms, passes: window.poseway ? window.poseway.sounds().pass : -1});
        return true;
      },
    });
  });
}

describe('web page sound', {timeout: 600000}, () => {
  const suite = SuiteBrowser();

  it('a perfect stage plays a pass sound at each of its ten walls, and the vibrations arrive at the passes', async () => {
    const s = await OpenPage(suite.browser, `?autoplay=perfect&levels=1&${fast}`, 1, undefined, StubVibrate);
    await Ended(s);
    const stages = JSON.parse(await s.page.evaluate('window.poseway.summary()')).stages;
    assert.equal(stages.length, 1);
    assert.equal(stages[0].outcome, 'finish');
    assert.equal(stages[0].bodyPanelIndex, 10, 'over the finish line, past all ten walls');
    const sounds = await s.page.evaluate('window.poseway.sounds()');
    assert.equal(sounds.muted, false);
    assert.equal(sounds.pass, 10);
    assert.equal(sounds.runStart, 1);
    assert.equal(sounds.finish, 1);
    assert.equal(sounds.mateWon, stages[0].matesWon);
    const vibrations = await s.page.evaluate('window.vibrations');
    const passes = vibrations.filter((v) => v.ms === 10);
    // The n-th pulse comes with the n-th pass sound, in the same step.
    assert.deepEqual(passes.map((v) => v.passes), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    assert.equal(vibrations.filter((v) => v.ms === 30).length, stages[0].matesWon);
    assert.equal(vibrations.filter((v) => v.ms === 80).length, 0, 'no stop and no fail');
    assert.deepEqual(s.errors, []);
    await s.page.close();
  });

  it('a miss stage vibrates 80 ms at its stop', async () => {
    const s = await OpenPage(suite.browser, `?autoplay=miss&levels=1&${fast}`, 1, undefined, StubVibrate);
    await Ended(s);
    const sounds = await s.page.evaluate('window.poseway.sounds()');
    assert.equal(sounds.wallStop, 1);
    assert.deepEqual((await s.page.evaluate('window.vibrations')).map((v) => v.ms), [80]);
    await s.page.close();
  });

  it('?mute=1 starts no sound and no vibration, and a page without navigator.vibrate plays on', async () => {
    const s = await OpenPage(suite.browser, `?autoplay=perfect&levels=1&mute=1&${fast}`, 1, undefined, StubVibrate);
    await Ended(s);
    const sounds = await s.page.evaluate('window.poseway.sounds()');
    assert.equal(sounds.muted, true);
    assert.equal(sounds.pass + sounds.runStart + sounds.finish + sounds.tap, 0);
    assert.deepEqual(await s.page.evaluate('window.vibrations'), []);
    await s.page.close();

    const bare = await OpenPage(suite.browser, `?autoplay=perfect&levels=1&${fast}`, 1, undefined, (page) =>
      page.evaluateOnNewDocument(() => { delete Navigator.prototype.vibrate; }));
    await Ended(bare);
    assert.equal((await bare.page.evaluate('window.poseway.sounds()')).pass, 10);
    assert.deepEqual(bare.errors, []);
    await bare.page.close();
  });

  it('a hidden page holds its audio and lets it go on with the game', async () => {
    const s = await OpenPage(suite.browser, '?autoplay=perfect&levels=1');
    await FirstFrame(s);
    await WaitForLine(s, 'Run', 20000);
    await s.page.waitForFunction('window.poseway.audioState() === "running"', {timeout: 10000});
    const SetHidden = (hidden) =>
      s.page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
    await SetHidden(true);
    await s.page.waitForFunction('window.poseway.audioState() === "suspended"', {timeout: 5000});
    await SetHidden(false);
    await s.page.waitForFunction('window.poseway.audioState() === "running"', {timeout: 5000});
    await s.page.close();
  });

  it('the AudioContext waits for the first tap and runs after it', async () => {
    // Headless Chromium plays at once whatever its autoplay flag says; a phone's browser holds a
    // context suspended and lets it resume only inside a tap's handlers. So does this stand-in.
    const s = await OpenPage(suite.browser, '', 1, undefined, (page) => page.evaluateOnNewDocument(() => {
      const Base = window.AudioContext;
      window.AudioContext = function (options) {
        const context = new Base(options);
        context.suspend();
        const resume = context.resume.bind(context);
        context.resume = () => (navigator.userActivation.isActive ? resume()
          : Promise.reject(new DOMException('no tap yet', 'NotAllowedError')));
        return context;
      };
      window.AudioContext.prototype = Base.prototype;
    }));
    await FirstFrame(s);
    await WaitForLine(s, 'LevelIndex 0');
    await s.page.waitForFunction('window.poseway.audioState() === "suspended"', {timeout: 5000});
    await s.page.touchscreen.tap(390 * startButton.x, 844 * startButton.y);
    await WaitForLine(s, 'Run', 5000);
    await s.page.waitForFunction('window.poseway.audioState() === "running"', {timeout: 5000});
    // The tap that started the run was heard, and so was the start.
    const sounds = await s.page.evaluate('window.poseway.sounds()');
    assert.deepEqual([sounds.tap, sounds.runStart], [1, 1]);
    assert.deepEqual(s.errors, []);
    await s.page.close();
  });
  it('the mute button silences the game and its vibration until it is tapped again', async () => {
    const s = await OpenPage(suite.browser, '', 1, undefined, StubVibrate);
    await FirstFrame(s);
    await WaitForLine(s, 'LevelIndex 0');
    // Top right, inside the safe area, below the progress bar: 24 and 220 units of the 1080-unit-wide overlay in from the corner.
    const unit = 390 / 1080;
    const mute = {x: 390 - (24 + 92) * unit, y: (220 + 42) * unit};
    await s.page.touchscreen.tap(mute.x, mute.y);
    await s.page.waitForFunction('window.poseway.sounds().muted', {timeout: 5000});
    assert.ok(!s.lines.includes('Run'), 'the button took the tap, not the start button under it');
    await s.page.touchscreen.tap(390 * startButton.x, 844 * startButton.y);
    await WaitForLine(s, 'Run', 5000);
    assert.equal((await s.page.evaluate('window.poseway.sounds()')).runStart, 0, 'the run started in silence');
    await s.page.touchscreen.tap(mute.x, mute.y);
    await s.page.waitForFunction('!window.poseway.sounds().muted', {timeout: 5000});
    // The tap that turned sound back on is the first one heard.
    assert.equal((await s.page.evaluate('window.poseway.sounds()')).tap, 1);
    assert.deepEqual(await s.page.evaluate('window.vibrations'), []);
    await s.page.close();
  });
});
