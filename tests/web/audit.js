// Lighthouse's mobile audit of the site in WEB_SITE_DIR, served as a common
// host serves it: each page must score 100 for accessibility, best practices
// and SEO, which do not depend on the machine's speed, so one run a page
// judges them. Performance scores belong to make bench-web, not to a test.
import lighthouse from 'lighthouse';

import { StaticHost } from '../../tools/webhost/host.mjs';
import { launchBrowser } from './harness.js';

const categories = ['accessibility', 'best-practices', 'seo'];
const pages = ['index.html', 'masking.html', 'texture.html', 'how-it-works.html'];

const host = await new StaticHost(process.env.WEB_SITE_DIR).listen();
const browser = await launchBrowser();
const port = Number(new URL(browser.wsEndpoint()).port);
const failures = [];
try {
  console.log(`${'page'.padEnd(18)}${categories.map((c) => c.padStart(16)).join('')}`);
  for (const page of pages) {
    const { lhr } = await lighthouse(host.url(page),
      { port, output: 'json', logLevel: 'error', onlyCategories: categories });
    const score = (category) => Math.round(lhr.categories[category].score * 100);
    console.log(`${page.padEnd(18)}${categories.map((c) => String(score(c)).padStart(16)).join('')}`);
    for (const category of categories.filter((c) => score(c) < 100)) {
      const missed = Object.values(lhr.audits)
        .filter((audit) => audit.score !== null && audit.score < 1 &&
          lhr.categories[category].auditRefs.some((ref) => ref.id === audit.id && ref.weight > 0))
        .map((audit) => `${audit.id} (${audit.displayValue ?? audit.score})`);
      failures.push(`${page} ${category} ${score(category)} < 100: ${missed.join(', ')}`);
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
