// The WebGL context lost in headless Chromium (WEBGL_lose_context), as a phone loses it when
// backgrounded or short of memory: the game holds while it is gone, draws the course again
// once it is back, and the stage ends as the native one does.
'use strict';
const {describe, it} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {root, OpenPage, SuiteBrowser} = require('./browser');
const {DecodePng, DistinctColours} = require('./png');

const nativeExe = process.env.POSEWAY_EXECUTABLE || path.join(root, 'build/dev/poseway');
const shotPath = process.env.POSEWAY_WEB_RESTORED_SHOT || path.join(root, 'build/web/web-context-restored.png');

const Sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe('web page context loss', {timeout: 400000}, () => {
  const suite = SuiteBrowser();

  it('a context lost in the middle of a perfect stage and restored 2 s later: the course again, and the native summary',
    {skip: !fs.existsSync(nativeExe) && `no ${nativeExe}`}, async () => {
      const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'poseway-context-'));
      const summaryPath = path.join(tmp, 'summary.json');
      const nativeLog = execFileSync(nativeExe,
        ['--headless', '--autoplay', 'perfect', '--levels', '1', '--seed', '1', '--summary', summaryPath],
        {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
      const native = JSON.parse(fs.readFileSync(summaryPath, 'utf8'));
      fs.rmSync(tmp, {recursive: true, force: true});
      assert.equal(native.stages.length, 1);

      const s = await OpenPage(suite.browser, '?autoplay=perfect&levels=1&seed=1&dt=0.06666666666666667');
      await s.page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
      const Frames = () => s.page.evaluate('window.poseway.frames()');
      const middle = Math.floor(native.stages[0].frames / 2);
      await s.page.waitForFunction(`window.poseway.frames() >= ${middle}`, {timeout: 200000, polling: 20});

      await s.page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        window.contextEvents = [];
        for (const type of ['webglcontextlost', 'webglcontextrestored'])
          canvas.addEventListener(type, (e) => window.contextEvents.push(type + (e.defaultPrevented ? ' cancelled' : '')));
        window.loseContext = canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
        window.loseContext.loseContext();
      });
      await s.page.waitForFunction('window.contextEvents.length === 1', {timeout: 5000});
      await Sleep(100);
      const lostAt = await Frames();
      assert.equal(await s.page.evaluate('window.poseway.ended'), false, 'lost before the stage ended');
      await Sleep(2000);
      assert.equal(await Frames(), lostAt, 'no steps while the context is lost');

      await s.page.evaluate(() => window.loseContext.restoreContext());
      await s.page.waitForFunction('window.contextEvents.length === 2', {timeout: 5000});
      // The canvas listener runs after the game's, which cancels the loss so that the browser gives the context back.
      assert.deepEqual(await s.page.evaluate('window.contextEvents'),
        ['webglcontextlost cancelled', 'webglcontextrestored cancelled']);
      await s.page.waitForFunction(`window.poseway.frames() > ${lostAt + 8}`, {timeout: 10000, polling: 20});
      const png = Buffer.from(await s.page.screenshot({type: 'png'}));
      fs.mkdirSync(path.dirname(shotPath), {recursive: true});
      fs.writeFileSync(shotPath, png);
      const img = DecodePng(png);
      assert.ok(DistinctColours(img) > 100, 'the restored canvas shows the course, not a flat colour');
      assert.equal(await s.page.evaluate(() => document.getElementById('canvas').getContext('webgl2').isContextLost()),
        false);

      await s.page.waitForFunction('window.poseway.ended', {timeout: 240000, polling: 250});
      const web = JSON.parse(await s.page.evaluate('window.poseway.summary()'));
      const Pick = (st) => st.map((x) => ({level: x.levelIndex, template: x.templateIndex, outcome: x.outcome,
        panel: x.bodyPanelIndex, matesWon: x.matesWon, followersAtEnd: x.followersAtEnd, frames: x.frames}));
      assert.deepEqual(Pick(web.stages), Pick(native.stages));
      assert.deepEqual(s.lines, nativeLog.split('\n').filter((l) => l !== ''));
      assert.deepEqual(s.errors, []);
      await s.page.close();
    });
});
