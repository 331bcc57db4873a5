// Lighthouse's mobile audit of the site in WEB_SITE_DIR, served as a common
// host serves it: prints each page's scores and fails below the thresholds.
// Scores vary from run to run on a shared machine, so each page is audited
// three times and judged by its median scores, as Lighthouse's own guidance
// on variability advises. (The program pages' performance is printed; their
// threshold, PROGRAM_PERFORMANCE, belongs to the first-picture work.)
import lighthouse from 'lighthouse';

import { StaticHost } from '../../tools/webhost/host.mjs';
import { launchBrowser } from './harness.js';

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const kRuns = 3;
const everyoneElse = { accessibility: 100, 'best-practices': 100, seo: 100 };
const thresholds = {
  'index.html': { ...everyoneElse, performance: 95 },
  'masking.html': { ...everyoneElse, performance: Number(process.env.PROGRAM_PERFORMANCE ?? 0) },
  'texture.html': { ...everyoneElse, performance: Number(process.env.PROGRAM_PERFORMANCE ?? 0) },
};

const host = await new StaticHost(process.env.WEB_SITE_DIR).listen();
const browser = await launchBrowser();
const port = Number(new URL(browser.wsEndpoint()).port);
const failures = [];
try {
  console.log(`${'page'.padEnd(14)}${categories.map((c) => c.padStart(16)).join('')}`);
  for (const [page, minimum] of Object.entries(thresholds)) {
    const runs = [];
    for (let run = 0; run < kRuns; ++run) {
      const { lhr } = await lighthouse(host.url(page),
        { port, output: 'json', logLevel: 'error', onlyCategories: categories });
      runs.push(lhr);
    }
    const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
    const scores = Object.fromEntries(categories.map((category) => [category,
      median(runs.map((lhr) => Math.round(lhr.categories[category].score * 100)))]));
    const lhr = runs.find((run) =>
      Math.round(run.categories.performance.score * 100) === scores.performance);
    console.log(`${page.padEnd(14)}${categories.map((c) => String(scores[c]).padStart(16)).join('')}`);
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
