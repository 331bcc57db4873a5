// Lighthouse's mobile audit of the site in WEB_SITE_DIR, served as a common
// host serves it: prints each page's scores and fails below the thresholds:
// 100 for accessibility, best practices and SEO everywhere, and for
// performance 95 on the index and 90 on the program pages.
// Scores vary from run to run on a shared machine, so each page is audited
// nine times and judged by its median scores, as Lighthouse's own guidance
// on variability advises, after two runs of it that warm up the browser (the
// first loads of a page in a freshly started browser compile its scripts and
// the software GPU's shaders cold, and score up to 15 points lower).
import lighthouse from 'lighthouse';

import { StaticHost } from '../../tools/webhost/host.mjs';
import { launchBrowser } from './harness.js';

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const kRuns = 9;
const kWarmUps = 2;
const everyoneElse = { accessibility: 100, 'best-practices': 100, seo: 100 };
const thresholds = {
  'index.html': { ...everyoneElse, performance: 95 },
  'masking.html': { ...everyoneElse, performance: 90 },
  'texture.html': { ...everyoneElse, performance: 90 },
};

const host = await new StaticHost(process.env.WEB_SITE_DIR).listen();
const browser = await launchBrowser();
const port = Number(new URL(browser.wsEndpoint()).port);
const failures = [];
const audit = (page) => lighthouse(host.url(page),
  { port, output: 'json', logLevel: 'error', onlyCategories: categories });
try {
  console.log(`${'page'.padEnd(14)}${categories.map((c) => c.padStart(16)).join('')}`);
  for (const [page, minimum] of Object.entries(thresholds)) {
    for (let run = 0; run < kWarmUps; ++run) {
      await audit(page);
    }
    const runs = [];
    for (let run = 0; run < kRuns; ++run) {
      runs.push((await audit(page)).lhr);
    }
    const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
    const scores = Object.fromEntries(categories.map((category) => [category,
      median(runs.map((lhr) => Math.round(lhr.categories[category].score * 100)))]));
    const lhr = runs.find((run) =>
      Math.round(run.categories.performance.score * 100) === scores.performance);
    const performances = runs.map((run) => Math.round(run.categories.performance.score * 100));
    console.log(`${page.padEnd(14)}${categories.map((c) => String(scores[c]).padStart(16)).join('')}` +
      `    performance by run: ${performances.join(' ')}`);
    for (const [category, score] of Object.entries(scores)) {
      if (score < minimum[category]) {
        const missed = Object.values(lhr.audits)
          .filter((audit) => audit.score !== null && audit.score < 1 &&
            lhr.categories[category].auditRefs.some((ref) => ref.id === audit.id && ref.weight > 0))
          .map((audit) => `${audit.id} (${audit.displayValue ?? audit.score})`);
        failures.push(`${page} ${category} ${score} < ${minimum[category]}: ${missed.join(', ')}`);
      }
    }
  }
} finally {
  await browser.close();
  await host.close();
}
if (failures.length > 0) {
  console.error(failures.join('\n'));
  process.exit(1);
}
