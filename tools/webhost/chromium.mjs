// Debian's Chromium as the tests, the guide's stills and the benchmarks start
// it: headless, WebGL in software (the same on every machine), and nothing
// of its own in the background. `more` adds switches of the caller's.
import puppeteer from 'puppeteer-core';

export function launchChromium(more = []) {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      // Without them, every new tab makes two pages of the desktop's address
      // bar (some 130 files and their scripts) while its own page loads: a
      // phone has no such bar, and on two cores they slowed every page.
      '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup',
      ...more,
    ],
  });
}
