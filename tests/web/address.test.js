// The page's address in headless Chromium: a parameter the page does not know and a bad
// value are refused as the command line refuses them, with one plain line on the page, the
// detail in small print under it and on the console, and the game does not start.
'use strict';
const {describe, it} = require('node:test');
const assert = require('node:assert/strict');
const {OpenPage, SuiteBrowser} = require('./browser');

const sentence = "The page's address has a bad option.";

// [address, the detail's start, what else it must hold]
const cases = [
  ['?unknown=1', 'unknown: expected a known parameter (', 'safe-area'],
  ['?seed=3&Seed=4', 'Seed: expected a known parameter (', 'seed'],
  ['?seed=abc', '--seed: expected a whole number', '"abc"'],
  ['?autoplay=best', '--autoplay: expected perfect, miss, idle or fall', '"best"'],
  // The phone's own screen, 390x844 here, not the command line's default.
  ['?safe-area=0,400,0,444', '--safe-area: expected L,T,R,B', 'the 390x844 screen'],
  ['?render-scale=0.2', '--render-scale: expected auto, or a number from 0.5 to 1', '"0.2"'],
];

describe('web page address', {timeout: 300000}, () => {
  const suite = SuiteBrowser();

  for (const [address, start, holds] of cases) {
    it(`refuses ${address} on the page and on the console`, async () => {
      const s = await OpenPage(suite.browser, address);
      await s.page.waitForSelector('#loading small', {timeout: 60000});
      const shown = await s.page.evaluate(() => {
        const el = document.getElementById('loading');
        return {
          line: el.firstChild.textContent,
          detail: el.querySelector('small').textContent,
          red: getComputedStyle(el).color,
          smaller: parseFloat(getComputedStyle(el.querySelector('small')).fontSize) <
            parseFloat(getComputedStyle(el).fontSize),
        };
      });
      assert.equal(shown.line, sentence);
      assert.ok(shown.detail.startsWith(start) && shown.detail.includes(holds), shown.detail);
      assert.equal(shown.red, 'rgb(255, 138, 128)');
      assert.equal(shown.smaller, true);
      assert.ok(s.lines.includes(shown.detail), 'on the console: ' + s.lines.join(' | '));
      assert.equal(await s.page.evaluate('window.poseway.firstFrame'), false);
      assert.deepEqual(s.errors, []);
      await s.page.close();
    });
  }

  it('takes a safe area that leaves part of the screen', async () => {
    const s = await OpenPage(suite.browser, '?safe-area=0,400,0,443');
    await s.page.waitForFunction('window.poseway && window.poseway.firstFrame', {timeout: 60000});
    assert.equal(await s.page.$('#loading small'), null);
    await s.page.close();
  });
});
